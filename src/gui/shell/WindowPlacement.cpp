#include "shell/WindowPlacement.h"

#include "app/WindowPreferences.h"

#include <QEvent>
#include <QWidget>

WindowPlacement::WindowPlacement(QWidget& window)
    : QObject(&window)
    , m_window(window)
{
    window.installEventFilter(this);
}

void WindowPlacement::restore(const WindowPreferences& p)
{
    QSize size(p.sizeX, p.sizeY);
    if (p.sizeX < 0 || p.sizeY < 0)
        size = m_window.size();
    applyTopMost(m_window, p.topMost);
    m_window.move(p.posX, p.posY);
    m_window.resize(size.expandedTo(m_window.minimumSize()));
    m_normalPos = QPoint(p.posX, p.posY);
    m_normalSize = m_window.size();
    if (p.maximized)
        m_window.setWindowState(m_window.windowState() | Qt::WindowMaximized);
}

void WindowPlacement::store(WindowPreferences& p) const
{
    p.posX = m_normalPos.x();
    p.posY = m_normalPos.y();
    p.sizeX = m_normalSize.width();
    p.sizeY = m_normalSize.height();
    p.maximized = m_window.isMaximized();
}

void WindowPlacement::applyTopMost(QWidget& window, bool topMost)
{
    const bool wasVisible = window.isVisible();
    if (bool(window.windowFlags() & Qt::WindowStaysOnTopHint) == topMost)
        return;
    window.setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
    // Changing the flag hides a shown window.
    if (wasVisible)
        window.show();
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        && !m_window.isMinimized() && !m_window.isMaximized() && !m_window.isFullScreen()) {
        if (event->type() == QEvent::Move)
            m_normalPos = m_window.pos();
        else
            m_normalSize = m_window.size();
    }
    return QObject::eventFilter(watched, event);
}
