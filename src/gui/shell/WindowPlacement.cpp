/*
 * Remembers the window's place and size outside the minimised, maximised and full-screen states,
 * by filtering its move and resize events. At start restore puts the window in place, records that
 * geometry and only then maximises; at close store writes the record with the maximised flag.
 * Calling store before any size was recorded would write the -1 of an invalid QSize, which restore
 * takes for a first start.
 */
#include "shell/WindowPlacement.h"

#include "app/WindowPreferences.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

WindowPlacement::WindowPlacement(QWidget& window)
    : QObject(&window)
    , m_window(window)
{
    window.installEventFilter(this);
}

QRect WindowPlacement::firstStartGeometry(const QRect& available, const QSize& minimum)
{
    // About two thirds of the screen each way, within the screen unless the window's minimum
    // is larger, centred on it; a window larger than the screen starts at its top-left corner.
    QSize size(available.width() * 2 / 3, available.height() * 2 / 3);
    // On a 1920x1080 area the result is 1280x720 at (320, 180). With a minimum of 1000x700 on
    // 800x600, the bound cuts the size to the screen and the second expandedTo brings the minimum
    // back; the position is then raised from (-100, -50) to (0, 0).
    size = size.expandedTo(minimum).boundedTo(available.size()).expandedTo(minimum);
    QRect placed(QPoint(), size);
    placed.moveCenter(available.center());
    placed.moveTopLeft(QPoint(qMax(placed.left(), available.left()), qMax(placed.top(), available.top())));
    return placed;
}

bool WindowPlacement::restore(const WindowPreferences& p)
{
    applyTopMost(m_window, p.topMost);
    // Either negative dimension is enough; the kept position is then ignored too.
    const bool firstStart = p.sizeX < 0 || p.sizeY < 0;
    if (firstStart) {
        // No size kept yet: a first start.
        const QScreen* screen = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
        // The fixed area stands in when Qt reports no screen at all.
        const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        const QRect placed = firstStartGeometry(available, m_window.minimumSize().expandedTo(m_window.minimumSizeHint()));
        m_window.resize(placed.size());
        m_window.move(placed.topLeft());
    } else {
        m_window.move(p.posX, p.posY);
        m_window.resize(QSize(p.sizeX, p.sizeY).expandedTo(m_window.minimumSize()));
    }
    // Recorded directly and before maximising: a hidden window gets its move and resize events
    // later, and the filter ignores them once it is maximised.
    m_normalPos = m_window.pos();
    m_normalSize = m_window.size();
    if (p.maximized)
        m_window.setWindowState(m_window.windowState() | Qt::WindowMaximized);
    return firstStart;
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
    // Read before the flag changes, because that change hides the window.
    const bool wasVisible = window.isVisible();
    // An unchanged flag returns early, which spares a visible window being hidden and shown again.
    if (bool(window.windowFlags() & Qt::WindowStaysOnTopHint) == topMost)
        return;
    window.setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
    // Changing the flag hides a shown window.
    if (wasVisible)
        window.show();
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    // Events in the other states are skipped, since they would overwrite the normal geometry with
    // that of the whole screen.
    if (watched == &m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        && !m_window.isMinimized() && !m_window.isMaximized() && !m_window.isFullScreen()) {
        // pos() includes the window frame and size() does not, which matches the move() and
        // resize() that restore uses.
        if (event->type() == QEvent::Move)
            m_normalPos = m_window.pos();
        else
            m_normalSize = m_window.size();
    }
    // The event is only observed; the base class returns false and the window still handles it.
    return QObject::eventFilter(watched, event);
}
