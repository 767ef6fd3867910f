#include "reminders/AutorunList.h"

#include "app/SettingsStore.h"

namespace {

QString section()
{
    return QString::fromLatin1(AutorunList::Section);
}

QString fileKey(int i)
{
    return QStringLiteral("File%1").arg(i);
}

} // namespace

QStringList AutorunList::read(const SettingsStore& store)
{
    const int count = store.readInt(section(), QStringLiteral("Count"), 0);
    QStringList paths;
    // A count far beyond the values present is a damaged setting, not a reason to loop for long.
    const int stored = static_cast<int>(store.keys(section()).size());
    for (int i = 0; i < count && i < stored; ++i)
        paths.append(store.readString(section(), fileKey(i)));
    return paths;
}

void AutorunList::write(SettingsStore& store, const QStringList& paths)
{
    // Every old "File%d" goes, even one beyond a count that was damaged, so no stale path stays.
    const QStringList keys = store.keys(section());
    for (const QString& key : keys) {
        if (key.startsWith(QStringLiteral("File"), Qt::CaseInsensitive))
            store.removeValue(section(), key);
    }
    store.writeInt(section(), QStringLiteral("Count"), static_cast<int>(paths.size()));
    for (qsizetype i = 0; i < paths.size(); ++i)
        store.writeString(section(), fileKey(static_cast<int>(i)), paths[i]);
}
