#include "help/HelpTopics.h"

#include "app/DataFolder.h"
#include "app/StringTable.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

HelpTopics::Opener& opener()
{
    static HelpTopics::Opener open = [](const QUrl& link) { QDesktopServices::openUrl(link); };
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

void setOpener(Opener open)
{
    opener() = std::move(open);
}

} // namespace HelpTopics
