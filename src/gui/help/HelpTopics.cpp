#include "help/HelpTopics.h"

#include "app/DataFolder.h"
#include "app/StringTable.h"

#include <QDesktopServices>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <QUrl>

namespace {

void openOnDesktop(const QUrl& link)
{
    QDesktopServices::openUrl(link);
}

HelpTopics::Opener& opener()
{
    static HelpTopics::Opener open = openOnDesktop;
    return open;
}

} // namespace

namespace HelpTopics {

QString filePath()
{
    QString name = StringTable::text(50);
    if (name.isEmpty())
        name = QStringLiteral("ZorvikFrench.html");
    return DataFolder::file(QStringLiteral("Help/") + name);
}

QString url(const QString& topic)
{
    QUrl link = QUrl::fromLocalFile(filePath());
    if (!topic.isEmpty())
        link.setFragment(topic);
    return link.toString();
}

void open(const QString& topic)
{
    opener()(QUrl(url(topic)));
}

namespace {

// F1 reaches the window as the key press its focused control leaves alone, as in the telephony
// dialogs: a shortcut of the window would also depend on which window the desktop made active
// and would meet the main window's own F1.
class HelpKey : public QObject
{
public:
    HelpKey(QWidget* window, std::function<QString()> topic) : QObject(window), m_topic(std::move(topic))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
                open(m_topic());
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<QString()> m_topic;
};

} // namespace

void attach(QWidget* window, std::function<QString()> topic)
{
    new HelpKey(window, std::move(topic));
}

void setOpener(Opener open)
{
    opener() = open ? std::move(open) : Opener(openOnDesktop);
}

} // namespace HelpTopics
