#pragma once

#include <QCollatorSortKey>
#include <QString>

// The one comparison of names: case ignored, by the collation of the locale chosen at start-up
// (text 52, "french"). Hyphens and apostrophes count like any other symbol.
namespace Collation {

// Accepts a locale name as the C library knows it ("french", "german"...) or a Qt name ("fr_FR").
void setLocaleName(const QString& name);
int compare(const QString& a, const QString& b);
// A key that compares as compare() does, for sorting many names at once.
QCollatorSortKey sortKey(const QString& text);

// Name first, then first name.
int compareNames(const QString& name1, const QString& first1, const QString& name2, const QString& first2);

} // namespace Collation
