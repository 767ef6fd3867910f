#include "telephony/CountryRuleLegend.h"

#include "app/StringTable.h"

#include <QLabel>

QLabel* countryRuleLegend(QWidget* parent, bool editor)
{
    // The doubled ampersands of the resource texts show one ampersand; a plain label shows the
    // text as it is, so the single form is given here.
    const QString local = editor ? StringTable::text(20745) : StringTable::text(20746);
    const QStringList lines{StringTable::text(20747),
                            StringTable::text(20748), local,
                            StringTable::text(20749),
                            StringTable::text(20750),
                            StringTable::text(20751)};
    auto* label = new QLabel(lines.join(u'\n'), parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}
