#include "telephony/CountryRuleLegend.h"

#include <QLabel>

QLabel* countryRuleLegend(QWidget* parent, bool editor)
{
    // The doubled ampersands of the resource texts show one ampersand; a plain label shows the
    // text as it is, so the single form is given here.
    const QString local = editor ? QStringLiteral("&L = Numéro local (du correspondant)")
                                 : QStringLiteral("&L = numéro local (du correspondant)");
    const QStringList lines{QStringLiteral("&S = Préfixe de sortie du pays source"),
                            QStringLiteral("&Z = Zone longue distance"), local,
                            QStringLiteral("&N = Enlève 1er chiffre du numéro suivant"),
                            QStringLiteral("  ,   = Pause dans la numérotation"),
                            QStringLiteral(" ~   = Attente porteuse avant de continuer")};
    auto* label = new QLabel(lines.join(u'\n'), parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}
