/*
 * Compares names through one shared collator, which ignores case and starts out French.
 * setLocaleName replaces it, and compare, sortKey and compareNames all use whichever is current.
 * Contacts already sorted are not reordered by a change, while the document's binary searches
 * follow the new collator, so the locale has to be set before contacts are loaded.
 */
#include "data/Collation.h"

#include <QCollator>
#include <QLocale>

namespace {

QCollator& collator()
{
    // Built on first use, so comparing works even if no locale was ever set.
    static QCollator instance = [] {
        QCollator c{QLocale(QLocale::French, QLocale::France)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return instance;
}

QLocale localeFromName(const QString& name)
{
    const QString lower = name.trimmed().toLower();
    static const struct
    {
        const char16_t* name;
        QLocale::Language language;
    } kNames[] = {{u"french", QLocale::French},   {u"english", QLocale::English},
                  {u"german", QLocale::German},   {u"spanish", QLocale::Spanish},
                  {u"italian", QLocale::Italian}, {u"dutch", QLocale::Dutch},
                  {u"portuguese", QLocale::Portuguese}};
    for (const auto& entry : kNames) {
        if (lower == QStringView(entry.name))
            return QLocale(entry.language);
    }
    const QLocale locale(name);
    // Qt gives the C locale for a name it does not know; French stands in for it.
    return locale.language() == QLocale::C ? QLocale(QLocale::French, QLocale::France) : locale;
}

} // namespace

namespace Collation {

void setLocaleName(const QString& name)
{
    QCollator c{localeFromName(name)};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    c.setIgnorePunctuation(false);
    collator() = c;
}

int compare(const QString& a, const QString& b)
{
    return collator().compare(a, b);
}

QCollatorSortKey sortKey(const QString& text)
{
    return collator().sortKey(text);
}

int compareNames(const QString& name1, const QString& first1, const QString& name2, const QString& first2)
{
    const int byName = compare(name1, name2);
    return byName != 0 ? byName : compare(first1, first2);
}

} // namespace Collation
