#pragma once

#include <QHash>
#include <QString>

// Every text the user sees, by its number. The built-in texts are French; a language module
// may replace any of them.
class StringTable
{
public:
    // The text of that number; a null string when there is none.
    static QString text(int id);
    static bool contains(int id);

    // Texts of a language module, consulted before the built-in ones.
    static void setOverrides(const QHash<int, QString>& texts);
};
