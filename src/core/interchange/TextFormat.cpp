/*
 * Supplies the names, numbering and separators behind the choice of fields in a delimited text
 * file.
 */
#include "interchange/TextFormat.h"

#include "app/StringTable.h"

QStringList TextFormat::typeNames(bool import)
{
    QStringList names = StringTable::text(import ? 1137 : 1136).split(u'|');
    // Only trailing empty names go, since a name's position in the list is its field type.
    while (!names.isEmpty() && names.last().isEmpty())
        names.removeLast();
    return names;
}

QString TextFormat::entryText(const TextFieldEntry& entry, bool exportMode)
{
    const QStringList names = typeNames(!exportMode);
    QString text = entry.type >= 0 && entry.type < names.size() ? names[entry.type] : QString();
    if (exportMode && isNumbered(entry.type))
        text += u' ' + QString::number(entry.number);
    return text;
}

int TextFormat::numberAfterAdding(int type, int number)
{
    // A number out of range restarts at 1 before the step below: a phone numbered 0 gives 2, while
    // 30000 stays at 30000.
    if (number < 1 || number > MaxNumber)
        number = 1;
    if (!isNumbered(type) || type == FirstLine || type == Nickname)
        return number;
    return std::min(number + 1, MaxNumber);
}

QString TextFormat::fieldSeparatorFor(int item, const QString& other)
{
    if (item == 0)
        return QStringLiteral("\t");
    if (item == 1)
        return QStringLiteral("\r\n");
    return other;
}

QString TextFormat::recordSeparatorFor(int item, const QString& other)
{
    if (item == 0)
        return QStringLiteral("\r\n");
    if (item == 1)
        return QStringLiteral("\t");
    return other;
}

// The importer refuses a format without this field; the exporter does not ask for it.
bool TextFormat::hasNameField() const
{
    for (const TextFieldEntry& entry : fields) {
        if (entry.type == Name)
            return true;
    }
    return false;
}
