/*
 * Gives Qt's own dialogs French texts through two translators: a small fixed table underneath and
 * Qt's qtbase catalogue on top. A lookup asks the translator installed last first, and goes on to
 * the table when that one has no text. Both translators are children of the application object.
 */
#include "common/QtFrenchTexts.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The texts of the print dialogs that Qt's French file does not translate, whatever the class
// that asks for them.
class Supplement : public QTranslator
{
public:
    using QTranslator::QTranslator;

    // The context is ignored, so a text matches whichever class asks. A text not in the table
    // gives a null string, on which Qt shows the source text.
    QString translate(const char*, const char* source, const char* = nullptr, int = -1) const override
    {
        static const QHash<QByteArray, QString> texts{
            {"Printer Properties", QStringLiteral("Propriétés de l'imprimante")},
            {"Properties", QStringLiteral("Propriétés")},
            {"P&roperties", QStringLiteral("P&ropriétés")},
            {"Advanced", QStringLiteral("Avancé")},
            {"unknown", QStringLiteral("inconnu")},
            {"Printer", QStringLiteral("Imprimante")},
            {"&Name:", QStringLiteral("&Nom :")},
            {"Location:", QStringLiteral("Emplacement :")},
            {"Type:", QStringLiteral("Type :")},
            {"Output &file:", QStringLiteral("&Fichier de sortie :")},
            {"There are conflicts in some options. Please fix them.",
             QStringLiteral("Certaines options sont incompatibles entre elles. Veuillez les corriger.")},
            {"Conflicts", QStringLiteral("Conflits")},
        };
        return source ? texts.value(QByteArray(source)) : QString();
    }

    // QTranslator judges this by loaded catalogue data; none is loaded here, so the class must say
    // itself that it has texts.
    bool isEmpty() const override { return false; }
};

} // namespace

namespace QtFrenchTexts {

bool install(QCoreApplication& application)
{
    // Installed first, asked last: Qt's own translation wins wherever it has one.
    auto* supplement = new Supplement(&application);
    QCoreApplication::installTranslator(supplement);
    auto* qtTexts = new QTranslator(&application);
    if (!qtTexts->load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Not installed yet, so it can be deleted without being removed from the application.
        delete qtTexts;
        return false;
    }
    QCoreApplication::installTranslator(qtTexts);
    return true;
}

} // namespace QtFrenchTexts
