/*
 * Expands the installed font families into entries of face and character set, then gives each
 * entry its display name. Naming is a second pass because a name depends on the entries on both
 * sides, so the list has to be complete first. While the list is built, the script names travel in
 * a parallel list with one element per entry. The finished table is kept for the rest of the
 * program's run.
 */
#include "dossier/DossierFonts.h"

#include "richtext/RichTextFormat.h"

#include <QFontDatabase>

namespace {

// The Windows character set standing for each writing system Qt reports.
int charsetOf(QFontDatabase::WritingSystem system)
{
    switch (system) {
    case QFontDatabase::Latin: return RichTextFormat::kAnsiCharset;
    case QFontDatabase::Greek: return 161;
    case QFontDatabase::Cyrillic: return 204;
    case QFontDatabase::Vietnamese: return 163;
    case QFontDatabase::Hebrew: return 177;
    case QFontDatabase::Arabic: return 178;
    case QFontDatabase::Thai: return 222;
    case QFontDatabase::SimplifiedChinese: return 134;
    case QFontDatabase::TraditionalChinese: return 136;
    case QFontDatabase::Japanese: return 128;
    case QFontDatabase::Korean: return 129;
    case QFontDatabase::Symbol: return RichTextFormat::kSymbolCharset;
    // A negative value means the writing system has no character set here, and entries() then
    // leaves it out.
    default: return -1;
    }
}

} // namespace

namespace DossierFonts {

// Only direct neighbours are compared, so entries of one face must stand together. Arial/Latin,
// Arial/Greek, Courier/Latin become "Arial (Latin)", "Arial (Greek)" and plain "Courier".
void nameEntries(QList<DossierFontEntry>& list, const QStringList& scriptNames)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        const bool samePrevious = i > 0 && list[i - 1].face == list[i].face;
        const bool sameNext = i + 1 < list.size() && list[i + 1].face == list[i].face;
        list[i].displayName = samePrevious || sameNext
                                  ? QStringLiteral("%1 (%2)").arg(list[i].face, scriptNames.value(i))
                                  : list[i].face;
    }
}

const QList<DossierFontEntry>& entries()
{
    static const QList<DossierFontEntry> table = [] {
        QList<DossierFontEntry> list;
        QStringList scripts;
        for (const QString& family : QFontDatabase::families()) {
            bool any = false;
            for (const QFontDatabase::WritingSystem system : QFontDatabase::writingSystems(family)) {
                const int charset = charsetOf(system);
                if (charset < 0)
                    continue;
                list.append(DossierFontEntry{family, charset, QString()});
                scripts.append(QFontDatabase::writingSystemName(system));
                any = true;
            }
            if (!any) {
                // A face for none of the code-page scripts still has its place, in the default set.
                list.append(DossierFontEntry{family, 1, QString()});
                // The empty name keeps both lists the same length; without it, every later entry
                // would get the script of another.
                scripts.append(QString());
            }
        }
        nameEntries(list, scripts);
        return list;
    }();
    return table;
}

} // namespace DossierFonts
