#include "app/FirstStart.h"

#include "app/SettingsStore.h"

#include <QRegularExpression>

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kGfxLists = QStringLiteral("GfxLists");

// The first three numbers of the text cut at any of "-/: .", as the old program's tokenizer
// and atoi gave them; fewer than three tokens give nothing.
bool threeNumbers(const QString& text, int numbers[3])
{
    static const QRegularExpression separators(QStringLiteral("[-/: .]"));
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    if (parts.size() < 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        qint64 value = 0;
        for (QChar c : parts[i]) {
            if (!c.isDigit() || c.unicode() > u'9')
                break;
            value = qMin<qint64>(value * 10 + (c.unicode() - u'0'), 1000000);
        }
        numbers[i] = static_cast<int>(value);
    }
    return true;
}

} // namespace

namespace FirstStart {

QDateTime installTime(const SettingsStore& machine)
{
    const QString date = machine.readString({}, QStringLiteral("InstallDate"));
    const QString time = machine.readString({}, QStringLiteral("InstallTime"));
    int d[3] = {};
    int t[3] = {};
    if (!threeNumbers(date, d) || !threeNumbers(time, t))
        return {};
    const QDateTime result(QDate(d[2], d[0], d[1]), QTime(t[0], t[1], t[2]), Qt::LocalTime);
    return result.isValid() ? result : QDateTime();
}

bool check(SettingsStore& user, const SettingsStore& machine, const QDateTime& now)
{
    const qint64 firstTimeUse = user.readInt(kSettings, QStringLiteral("FirstTimeUse"), 0);
    QDateTime installed = installTime(machine);
    if (!installed.isValid()) {
        // Without an installer's stamp, each user's very first start is a first start. No stamp
        // is written for the installer: a start writes nothing machine-wide, and a stamp of
        // 1970 written by one user's start would deny every later user their first start.
        if (firstTimeUse != 0)
            return false;
        installed = now;
    }
    if (firstTimeUse >= installed.toSecsSinceEpoch())
        return false;

    user.writeInt(kSettings, QStringLiteral("FirstTimeUse"), static_cast<int>(now.toSecsSinceEpoch()));
    static const char* const kLists[] = {"TelephoneList", "AdresseList", "DatesNaissancesList", "AlarmesList",
                                         "AbonneList"};
    for (const char* list : kLists)
        user.removeSection(kGfxLists + u'/' + QLatin1StringView(list));
    user.removeSection(kGfxLists);
    user.sync();
    return true;
}

void recordInstallation(SettingsStore& machine, const QString& folder, const QDateTime& now)
{
    recordAppDirectory(machine, folder);
    machine.writeString({}, QStringLiteral("InstallDate"), now.toString(QStringLiteral("MM-dd-yyyy")));
    machine.writeString({}, QStringLiteral("InstallTime"), now.toString(QStringLiteral("HH:mm:ss")));
    machine.sync();
}

void recordAppDirectory(SettingsStore& machine, const QString& folder)
{
    QString value = folder;
    if (!value.endsWith(QLatin1Char('/')))
        value += QLatin1Char('/');
    machine.writeString({}, QStringLiteral("AppDirectory"), value);
    machine.sync();
}

} // namespace FirstStart
