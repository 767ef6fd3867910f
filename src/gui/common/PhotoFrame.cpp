/*
 * Shows a picture inside a sunken frame: setImage stores it and schedules a repaint, and
 * paintEvent draws the frame first and the picture over it.
 */
#include "common/PhotoFrame.h"

#include <QPainter>

PhotoFrame::PhotoFrame(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Photo"));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void PhotoFrame::setImage(const CImage& image)
{
    m_image = image;
    update();
}

void PhotoFrame::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_image.isEmpty())
        return;
    QPainter painter(this);
    // Two pixels stay clear between the frame's inner edge and the picture.
    const QRect area = contentsRect().adjusted(2, 2, -2, -2);
    m_image.Draw(painter, area,
                 CImage::DrawCentreH | CImage::DrawCentreV | CImage::DrawReduceH | CImage::DrawReduceV |
                     CImage::DrawKeepRatio | CImage::DrawClip | CImage::DrawTransparent);
}
