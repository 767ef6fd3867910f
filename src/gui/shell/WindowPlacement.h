#pragma once

#include <QObject>
#include <QRect>
#include <QPoint>
#include <QSize>

class QWidget;
struct WindowPreferences;

// Where the window stands and how large it is while neither minimised nor maximised: what is
// kept at close, so that a maximised window comes back maximised over its normal place.
class WindowPlacement : public QObject
{
public:
    explicit WindowPlacement(QWidget& window);

    // Places the window as the preferences say, always on top if they say so; true on a first
    // start (no size kept yet), when the window was given its first-start place.
    bool restore(const WindowPreferences& preferences);
    void store(WindowPreferences& preferences) const;
    // A first start's window on a screen of that available area.
    static QRect firstStartGeometry(const QRect& available, const QSize& minimum);
    static void applyTopMost(QWidget& window, bool topMost);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    QPoint m_normalPos;
    QSize m_normalSize;
};
