#include "help/HelpTopics.h"

#include "app/DataFolder.h"
#include "app/StringTable.h"

#include <QDesktopServices>
#include <QShortcut>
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

void attach(QWidget* window, std::function<QString()> topic)
{
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F1), window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, [topic = std::move(topic)] { open(topic()); });
}

void setOpener(Opener open)
{
    opener() = open ? std::move(open) : Opener(openOnDesktop);
}

} // namespace HelpTopics
