#pragma once

#include <QHash>
#include <QList>
#include <QString>

// Every text the user sees, by its number. The built-in texts are French; a language module
// may replace any of them.
class StringTable
{
public:
    // The text of that number; a null string when there is none.
    static QString text(int id);
    static bool contains(int id);
    // The program's own (French) text of that number, whatever language module is loaded.
    static QString builtInText(int id);
    // The numbers of the built-in texts, in order.
    static QList<int> builtInIds();

    // Texts of a language module, consulted before the built-in ones.
    static void setOverrides(const QHash<int, QString>& texts);
};
