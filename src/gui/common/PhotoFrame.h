#pragma once

#include "images/CImage.h"

#include <QFrame>

// The photo of the current contact, reduced to fit its frame and centred.
class PhotoFrame : public QFrame
{
    Q_OBJECT
public:
    explicit PhotoFrame(QWidget* parent = nullptr);
    void setImage(const CImage& image);
    const CImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CImage m_image;
};
