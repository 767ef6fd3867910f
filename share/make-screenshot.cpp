// Draws the screenshot of the README and of the software centres: the main window on a small
// address book, on the offscreen platform, at a fixed size.
//   cmake --build BUILD -t zorvik-screenshot && BUILD/share/zorvik-screenshot share/screenshot.png
#include "Features.h"
#include "app/SettingsStore.h"
#include "data/ContactDocument.h"
#include "data/ContactFile.h"
#include "shell/CZorvikDlg.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// Saves a small sample address book to a temporary folder, opens it in the real main window and
// grabs that window into the PNG named on the command line. The settings file sits in the same
// folder. The book must be on disk before the window is initialised with it, and the event loop
// must run before the grab, so a timer takes the picture and then ends the program. The exit
// status is 0 only when the PNG was written.
constexpr qint32 kFrance = 250;

CTelephone phone(quint16 type, const char* number)
{
    CTelephone p;
    p.type = type;
    p.number = QString::fromLatin1(number);
    p.countryId = kFrance;
    return p;
}

// Serves for streets and e-mail addresses alike, the type telling them apart. The text is decoded
// as UTF-8 because streets hold accents, as in "Marché"; phone numbers need only Latin-1.
CAdresse address(quint16 type, const char* text)
{
    CAdresse a;
    a.type = type;
    a.text = QString::fromUtf8(text);
    a.countryId = kFrance;
    return a;
}

ContactDocument sampleBook()
{
    ContactDocument book;
    CListe friends;
    friends.name = QStringLiteral("Amis");
    friends.bit = 1;
    book.lists.append(friends);
    struct Person
    {
        const char* name;
        const char* firstName;
        const char* profession;
        const char* company;
        const char* number;
        const char* mobile;
        const char* street;
        const char* email;
    };
    const Person people[] = {
        {"Martin", "Jean", "Architecte", "Atelier Martin", "01 42 60 31 12", "06 12 34 56 78",
         "12 rue des Lilas\n75001 PARIS", "jean.martin@exemple.fr"},
        {"Moreau", "Sophie", "Avocate", "Cabinet Moreau", "04 78 42 17 90", "06 98 76 54 32",
         "3 quai Saint-Antoine\n69002 LYON", "s.moreau@exemple.fr"},
        {"Dubois", "Luc", "Boulanger", "", "05 56 44 12 03", "", "8 place du Marché\n33000 BORDEAUX", ""},
        {"Petit", "Anne", "Médecin", "Cabinet médical", "03 88 32 45 10", "07 11 22 33 44",
         "25 avenue de la Paix\n67000 STRASBOURG", "anne.petit@exemple.fr"},
        {"Mercier", "Paul", "Notaire", "Étude Mercier", "02 99 78 65 43", "", "1 rue Le Bastard\n35000 RENNES",
         "paul.mercier@exemple.fr"},
        {"Lefèvre", "Claire", "Professeur", "Lycée Victor-Hugo", "01 45 89 12 77", "06 45 67 89 01",
         "40 boulevard Voltaire\n75011 PARIS", "claire.lefevre@exemple.fr"},
    };
    for (const Person& p : people) {
        CAbonne c;
        c.name = QString::fromUtf8(p.name);
        c.firstName = QString::fromUtf8(p.firstName);
        c.profession = QString::fromUtf8(p.profession);
        c.company = QString::fromUtf8(p.company);
        c.phones.append(phone(CTelephone::Home, p.number));
        // An empty string starts with its terminator, so a missing mobile or e-mail adds no entry:
        // Dubois ends up with one phone and one address.
        if (*p.mobile)
            c.phones.append(phone(CTelephone::Mobile, p.mobile));
        c.addresses.append(address(CAdresse::Home, p.street));
        if (*p.email)
            c.addresses.append(address(CAdresse::Email, p.email));
        // The mask carries the same value as the bit given to the "Amis" list above; the two must
        // change together.
        if (c.name == QLatin1String("Moreau") || c.name == QLatin1String("Petit"))
            c.listsMask = 1;
        book.insertContact(c);
    }
    return book;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zorvik-screenshot OUT.png\n");
        return 2;
    }
    // Must come before the QApplication, which picks its platform plugin when constructed. No
    // display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared before the settings and the window, so it is destroyed after them and the files are
    // removed last.
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const QString file = folder.filePath(QStringLiteral("Carnet.zka"));
    ContactFile::save(file, sampleBook());
    SettingsStore settings(folder.filePath(QStringLiteral("settings.ini")));
    CZorvikDlg window(settings);
    registerAllFeatures(window.registry());
    window.initialise(1, file);
    window.resize(960, 600);
    window.show();
    window.selectContact(3);
    // Stays 1 if the event loop ends before the timer has fired.
    int status = 1;
    QTimer::singleShot(500, &window, [&] {
        status = window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
        // Cleared before quitting, so that the document does not count as having unsaved changes
        // when the window closes.
        window.document().modified = false;
        app.quit();
    });
    app.exec();
    return status;
}
