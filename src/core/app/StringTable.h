#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>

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

    // The text of that number with its fields filled in order from the arguments (numbers or
    // texts): the printf fields the texts carry ("%d", "%s", "%.02d" zero-padded to two
    // digits...) and Qt's numbered ones ("%1" to "%9"). "%%" is one "%". What an argument brings
    // is never looked into again, and a field without an argument stays as it is written.
    template <typename... Args>
    static QString format(int id, const Args&... args)
    {
        return formatText(text(id), QStringList{argument(args)...});
    }
    static QString formatText(QStringView text, const QStringList& arguments);

private:
    static QString argument(const QString& s) { return s; }
    static QString argument(QStringView s) { return s.toString(); }
    static QString argument(QLatin1StringView s) { return s.toString(); }
    static QString argument(const char16_t* s) { return QString::fromUtf16(s); }
    static QString argument(QChar c) { return QString(c); }
    template <std::integral T>
    static QString argument(T n) { return QString::number(n); }
};
