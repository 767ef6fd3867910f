/*
 * Drives the vCard, LDIF and text commands from the menu command to the finished file, with a fake
 * host in place of the main window. A test usually fills the host's document, arranges the answers
 * to the coming modal dialogs, runs a command, then inspects the files, the result box's text and
 * the prompts and changes the host recorded. Handlers must be arranged before the action that
 * opens their dialog, often inside the handler of the dialog below it. init and cleanup renew the
 * host, settings and temporary folder around each test and reset the static hooks, which would
 * otherwise reach into the next one.
 */
#include "FakeCommandHost.h"
#include "ModalDriver.h"
#include "TestFiles.h"
#include "WidgetTyping.h"

#include "app/SettingsStore.h"
#include "data/ContactDocument.h"
#include "help/HelpTopics.h"
#include "interchange/InterchangeFeature.h"
#include "interchange/VcardReader.h"
#include "interchange/WorkProgress.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include "TestMain.h"

namespace {

// Builds a contact with nothing but its names and e-mail addresses, in the order given. Without
// addresses it is one that the vCard export leaves out by default and counts as "sans e-mail".
CAbonne person(const QString& name, const QString& firstName, const QStringList& emails = {})
{
    CAbonne c;
    c.name = name;
    c.firstName = firstName;
    for (const QString& e : emails) {
        CAdresse a;
        // The type has to be set: textExportImportRoundTrip uses a CAdresse left at its default
        // type as the postal address.
        a.type = CAdresse::Email;
        a.text = e;
        c.addresses.append(a);
    }
    return c;
}

// Searches the whole tree below parent, not only its direct children, by object name. Only press
// copes with a null result; other callers use the pointer at once, so the names in the tests must
// match those the dialogs give their widgets.
template <typename T>
T* child(QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no %s in %s", name, qPrintable(parent->objectName()));
    return found;
}

// Chooses a combo entry or a list row with the keyboard, as a user would.
void chooseEntry(QComboBox* combo, int index)
{
    combo->setFocus();
    // Home makes the first entry current whatever was chosen before, so index counts the Down
    // presses: 3 means three presses and the fourth entry. Down skips a disabled entry, which
    // would shift the count.
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
}

// Counts from the first row like chooseEntry. Down on the last row stays there, so a row past the
// end picks the last one without any failure.
void chooseRow(QListWidget* list, int row)
{
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(list, Qt::Key_Down);
}

void press(QWidget* dialog, const char* button)
{
    auto* b = child<QPushButton>(dialog, button);
    if (!b) {
        // Closing the dialog ends its modal loop, so the command returns and the test's later
        // checks fail instead of the test hanging on a missing button.
        ModalDriver::clickCancel(dialog);
        return;
    }
    b->setFocus();
    // Space clicks the button that has the focus, without involving the dialog's default button.
    // When the click starts an export, this call returns only after the export and its result box
    // are done.
    QTest::keyClick(b, Qt::Key_Space);
}

// Adds field types to the text dialog's chosen list, by the keyboard; firstItems: each
// numbered type is given the number 1 first.
void addTypes(QWidget* dialog, const QList<int>& types, bool firstItems = false)
{
    auto* list = child<QListWidget>(dialog, "types");
    auto* number = child<QSpinBox>(dialog, "number");
    for (const int type : types) {
        chooseRow(list, type);
        // The number box is disabled for a type without a number, such as 0, and hidden in the
        // import dialog. The row is chosen first because the type decides whether the box is
        // enabled, and the number is typed before "add" because the new row takes it over.
        if (firstItems && number->isEnabled() && number->isVisible())
            typeInto(number, QStringLiteral("1"));
        press(dialog, "add");
    }
}

QStringList rows(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

// The next result box's text, answered with OK.
void expectResult(QString* text)
{
    // Only the pointer is captured, and it is written when the box opens, so the caller's string
    // must live until the command has returned. Call this before the click that starts the work,
    // as the box opens during that click.
    ModalDriver::whenModal(QStringLiteral("interchangeResult"), [text](QWidget* box) {
        *text = ModalDriver::boxText(box);
        ModalDriver::clickOk(box);
    });
}

// Runs Debian's Python (where python3-vobject lives) on a script; its output as JSON.
QJsonDocument python(const QString& script, const QStringList& args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Python takes the encoding of a piped output from the locale, so it is fixed here to keep the
    // result independent of the machine's settings.
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    process.setProcessEnvironment(env);
    // With -c the script is argv[0], so the first of args is sys.argv[1] for the script.
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    // A missing interpreter, a run of more than 60 seconds and a script ended by an exception,
    // such as a failed import, all give a null document. The caller sees this as isArray() being
    // false.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning("python: %s", process.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput());
}

} // namespace

class TestInterchangeFeature : public QObject
{
    Q_OBJECT

private:
    // The settings file lies in the folder and the host is built on the settings, so init creates
    // the three in this order and cleanup releases them in reverse.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<FakeCommandHost> m_host;

    // Only joins the names and creates nothing, so it also serves for files and folders that must
    // not exist, as in ldifFileThatCannotBeCreated.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Selects by index, 0 to n-1, so it has to be called after the last insertContact: a contact
    // added later would be missing, or would shift the indices already taken.
    void selectAll()
    {
        m_host->snapshot.selectedContacts.clear();
        for (int i = 0; i < m_host->document().contacts.size(); ++i)
            m_host->snapshot.selectedContacts.append(i);
        m_host->snapshot.listedContacts = m_host->snapshot.selectedContacts;
    }
    // Tests look contacts up by name because the document does not keep them in the order of
    // insertion. Gives the first match, or -1 when there is none.
    int indexOf(const QString& name) const
    {
        const auto& contacts = m_host->document().contacts;
        for (int i = 0; i < contacts.size(); ++i) {
            if (contacts[i].name == name)
                return i;
        }
        return -1;
    }
    // Names without their folder, sorted, so that a comparison does not depend on the order of the
    // file system. A folder that does not exist gives an empty list.
    QStringList vcfFiles(const QString& folder) const
    {
        return QDir(folder).entryList({QStringLiteral("*.vcf")}, QDir::Files, QDir::Name);
    }

private slots:
    // Qt Test calls this before each test function and again for each data row, so the rows of a
    // data-driven test do not see each other's contacts or settings.
    void init()
    {
        ModalDriver::resetTimeouts();
        // stepHook() hands out a reference to the stored function, which is why it can be assigned
        // to.
        WorkProgress::stepHook() = nullptr;
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<SettingsStore>(path(QStringLiteral("s.ini")));
        m_host = std::make_unique<FakeCommandHost>(*m_settings);
        InterchangeFeature::registerCommands(m_host->registry());
    }
    void cleanup()
    {
        // Hooks and openers set by the tests capture local variables by reference, and those are
        // gone by now. A test that stops early on a failed check cannot clear them itself, so it
        // is done here.
        WorkProgress::stepHook() = nullptr;
        HelpTopics::setOpener([](const QUrl&) {});
        m_host.reset();
        m_settings.reset();
        m_dir.reset();
        // These checks come last because a failed QVERIFY returns at once and the members must be
        // released in either case.
        QVERIFY(!ModalDriver::modalTimedOut());
        // A cursor still overridden here means that some work set the wait cursor and did not
        // restore it, for example after being cancelled.
        QVERIFY(!QApplication::overrideCursor());
    }

    void commandsNeedASelection()
    {
        // The document is given a contact so that the exports are disabled for want of a selection
        // and not because there is nothing to export.
        m_host->document().insertContact(person(QStringLiteral("Dupont"), QStringLiteral("Jean")));
        for (const int id : {Cmd::ExportVCard, Cmd::ExportLdif, Cmd::ExportText})
            QVERIFY(!m_host->enabled(id));
        for (const int id : {Cmd::ImportVCard, Cmd::ImportText})
            QVERIFY(m_host->enabled(id));
        m_host->current(0);
        for (const int id : {Cmd::ExportVCard, Cmd::ExportLdif, Cmd::ExportText})
            QVERIFY(m_host->enabled(id));
    }

    // The dialog shows the stored options; only "Enre&g. paramètres" stores what it shows.
    void exportSettingsSavedOnlyByTheirButton()
    {
        m_settings->setSetting(QStringLiteral("ExportVcardOptionEmails"), 2);
        m_settings->setSetting(QStringLiteral("ExportVcardOptionBirthday"), 1);
        // The opposite of the default: exportOfASelection stores no options, and its contact
        // without e-mail is left out.
        m_settings->setSetting(QStringLiteral("ExportVcardOptionCreerSiMail"), 0);
        m_settings->setSetting(QStringLiteral("ExportVcardOptionDirectory"), QStringLiteral("/srv/cartes"));
        m_host->document().insertContact(person(QStringLiteral("Dupont"), QStringLiteral("Jean")));
        m_host->current(0);

        // Set at the end of the handler. A failing check inside it only returns from the lambda,
        // and a dialog that never opens runs no checks at all, so the flag shows that the handler
        // got through.
        bool checked = false;
        QUrl help;
        HelpTopics::setOpener([&help](const QUrl& url) { help = url; });
        ModalDriver::whenModal(QStringLiteral("CExportCartesVisiteDlg"), [&](QWidget* dlg) {
            QTest::keyClick(dlg, Qt::Key_F1);
            QCOMPARE(help.fragment(), QStringLiteral("MenuFileExpVcard"));
            QCOMPARE(child<QComboBox>(dlg, "emails")->currentIndex(), 2);
            // Nothing was stored for the web addresses, the telephones, the form or the Mozilla
            // box, so their checks fix the defaults: 2, 2, 0 and checked.
            QCOMPARE(child<QComboBox>(dlg, "urls")->currentIndex(), 2);
            QCOMPARE(child<QComboBox>(dlg, "phones")->currentIndex(), 2);
            QCOMPARE(child<QComboBox>(dlg, "form")->currentIndex(), 0);
            QVERIFY(child<QCheckBox>(dlg, "birthday")->isChecked());
            QVERIFY(!child<QCheckBox>(dlg, "onlyWithEmail")->isChecked());
            QVERIFY(child<QCheckBox>(dlg, "mozillaHtml")->isChecked());
            QCOMPARE(child<QLineEdit>(dlg, "directory")->text(), QStringLiteral("/srv/cartes"));
            // Two options are changed and then dropped with Cancel; the key for the name format
            // must still be absent from the settings afterwards.
            chooseEntry(child<QComboBox>(dlg, "nameFormat"), 3);
            QTest::keyClick(child<QCheckBox>(dlg, "notes"), Qt::Key_Space);
            checked = true;
            ModalDriver::clickCancel(dlg);
        });
        QVERIFY(m_host->run(Cmd::ExportVCard));
        QVERIFY(checked);
        QVERIFY(!m_settings->contains(QStringLiteral("Settings"), QStringLiteral("ExportVcardOptionFormatName")));

        ModalDriver::whenModal(QStringLiteral("CExportCartesVisiteDlg"), [&](QWidget* dlg) {
            chooseEntry(child<QComboBox>(dlg, "nameFormat"), 3);
            chooseEntry(child<QComboBox>(dlg, "form"), 1);
            // The dialog is filled from the settings again, so the notes box is back to unchecked
            // and one Space turns it on, which gives the stored 1 below. Had the first dialog's
            // change been kept, this press would have turned it off.
            QTest::keyClick(child<QCheckBox>(dlg, "notes"), Qt::Key_Space);
            typeInto(child<QLineEdit>(dlg, "directory"), QStringLiteral("/srv/autres"));
            press(dlg, "saveSettings");
            // Saving the options must leave the dialog open; only the Cancel that follows closes
            // it, and that must not undo what was saved.
            QVERIFY(dlg->isVisible());
            ModalDriver::clickCancel(dlg);
        });
        QVERIFY(m_host->run(Cmd::ExportVCard));
        QCOMPARE(m_settings->setting(QStringLiteral("ExportVcardOptionFormatName"), 0), 3);
        QCOMPARE(m_settings->setting(QStringLiteral("ExportVcardOptionNotes"), 0), 1);
        // Not touched in the dialog: the button stores what is shown, so the 2 set at the start
        // has to come back unchanged.
        QCOMPARE(m_settings->setting(QStringLiteral("ExportVcardOptionEmails"), 0), 2);
        // The stored value is the index of the chosen form: 1 here, 2 in oneVcard40File.
        QCOMPARE(m_settings->setting(QStringLiteral("ExportVcardOptionOneFile"), 0), 1);
        QCOMPARE(m_settings->setting(QStringLiteral("ExportVcardOptionDirectory"), QString()), QStringLiteral("/srv/autres"));
    }

    // The selected contacts only, one 2.1 file each; without e-mail they are counted as left out.
    void exportOfASelection()
    {
        auto& doc = m_host->document();
        doc.insertContact(person(QStringLiteral("Dupont"), QStringLiteral("Jean"), {QStringLiteral("jean@exemple.fr")}));
        doc.insertContact(person(QStringLiteral("Martin"), QString()));
        doc.insertContact(person(QStringLiteral("Müller"), QStringLiteral("Éloïse"), {QStringLiteral("e@exemple.de")}));
        doc.insertContact(person(QStringLiteral("Zorro"), QString(), {QStringLiteral("z@exemple.fr")}));
        // Zorro has an e-mail but is not selected, and Martin is selected but has none, so each
        // rule leaves out one contact. Of the three selected, two become files and one is counted
        // as left out. The indices are looked up after the last insertion, when they no longer
        // move.
        m_host->snapshot.selectedContacts = {indexOf(QStringLiteral("Müller")), indexOf(QStringLiteral("Dupont")),
                                             indexOf(QStringLiteral("Martin"))};
        const QString folder = path(QStringLiteral("cartes"));
        QVERIFY(QDir().mkpath(folder));

        QString result;
        // Stays -1 if the dialog never opens, and becomes 0 if it is still open after the export
        // or 1 if it has closed.
        int outcome = -1;
        ModalDriver::whenModal(QStringLiteral("CExportCartesVisiteDlg"), [&](QWidget* dlg) {
            typeInto(child<QLineEdit>(dlg, "directory"), folder);
            // Arranged before the button is pressed, because the result box opens while press is
            // still running.
            expectResult(&result);
            press(dlg, "export");
            outcome = dlg->isVisible() ? 0 : 1;
        });
        QVERIFY(m_host->run(Cmd::ExportVCard));
        QCOMPARE(outcome, 1); // closed after the export
        // The file name is the name, a space and the first name. Accents are kept in it, and no
        // file for Martin may appear.
        QCOMPARE(vcfFiles(folder), (QStringList{QStringLiteral("Dupont Jean.vcf"), QStringLiteral("Müller Éloïse.vcf")}));
        const QByteArray card = TestFiles::read(folder + QStringLiteral("/Dupont Jean.vcf"));
        // No form was chosen, so this also fixes version 2.1 in separate files as the default.
        QVERIFY(card.startsWith("BEGIN:VCARD\r\nVERSION:2.1\r\n"));
        QVERIFY(card.contains("EMAIL;INTERNET:jean@exemple.fr\r\n"));
        QVERIFY2(result.contains(QStringLiteral("2 carte(s)")), qPrintable(result));
        QVERIFY2(result.contains(QStringLiteral("1 abonné(s) sans e-mail")), qPrintable(result));
        // Nothing in the settings: the export does not store its options.
        QVERIFY(!m_settings->contains(QStringLiteral("Settings"), QStringLiteral("ExportVcardOptionDirectory")));
    }

    // A file that cannot be created ends the export with 1084 and the dialog stays open.
    void exportIntoAFolderThatCannotHoldFiles()
    {
        m_host->document().insertContact(person(QStringLiteral("Dupont"), QStringLiteral("Jean"), {QStringLiteral("j@x.fr")}));
        m_host->current(0);
        // A plain file stands where a folder would be needed, so "fichier/dessous" can neither
        // exist nor be created, even for an account that may write everywhere.
        TestFiles::write(path(QStringLiteral("fichier")), "x");
        bool stayedOpen = false;
        ModalDriver::whenModal(QStringLiteral("CExportCartesVisiteDlg"), [&](QWidget* dlg) {
            typeInto(child<QLineEdit>(dlg, "directory"), path(QStringLiteral("fichier/dessous")));
            press(dlg, "export");
            // Read inside the handler, before Cancel closes the dialog.
            stayedOpen = dlg->isVisible();
            ModalDriver::clickCancel(dlg);
        });
        QVERIFY(m_host->run(Cmd::ExportVCard));
        QVERIFY(stayedOpen);
        QCOMPARE(m_host->prompts().messages.size(), 1);
        QCOMPARE(m_host->prompts().messages[0].first, 1084);
    }

    // Every selected contact in one vCard 3.0 file in UTF-8, accents and other scripts intact,
    // read back by the program and by another parser (Python's vobject).
    void oneVcard30FileReadBack()
    {
        struct Person { QString name, firstName, email; };
        // Besides accented Latin there are Greek and Japanese names, and one with a comma, a
        // character that vCard gives a meaning of its own and that must be escaped for the name to
        // come back whole.
        const QList<Person> people = {
            {QStringLiteral("Müller"), QStringLiteral("Éloïse"), QStringLiteral("eloise@exemple.de")},
            {QStringLiteral("Παπαδοπούλου"), QStringLiteral("Ζωή"), QStringLiteral("zoe@exemple.gr")},
            {QStringLiteral("山田"), QStringLiteral("太郎"), QStringLiteral("taro@exemple.jp")},
            {QStringLiteral("Dupont, fils"), QStringLiteral("Jean-Noël"), QStringLiteral("jean@exemple.fr")},
        };
        for (const Person& p : people) {
            CAbonne c = person(p.name, p.firstName, {p.email});
            c.company = QStringLiteral("Café & Cie");
            c.notes = QStringLiteral("Première ligne\r\nseconde ligne");
            m_host->document().insertContact(c);
        }
        m_host->document().insertContact(person(QStringLiteral("Sans"), QStringLiteral("Choix")));
        selectAll();
        // Five contacts give the indices 0 to 4. Taking out the one of "Sans" leaves the four that
        // the result box and the file must count.
        m_host->snapshot.selectedContacts.removeOne(indexOf(QStringLiteral("Sans")));
        // Given without extension; the file is expected as carnet.vcf, so the export has to add
        // it.
        m_host->prompts().savePaths = {path(QStringLiteral("carnet"))};

        QString result;
        ModalDriver::whenModal(QStringLiteral("CExportCartesVisiteDlg"), [&](QWidget* dlg) {
            chooseEntry(child<QComboBox>(dlg, "form"), 1);
            // Notes are not exported by default, so this one Space puts them into the file for the
            // comparisons below.
            QTest::keyClick(child<QCheckBox>(dlg, "notes"), Qt::Key_Space);
            expectResult(&result);
            press(dlg, "export");
        });
        QVERIFY(m_host->run(Cmd::ExportVCard));
        const QString file = path(QStringLiteral("carnet.vcf"));
        QVERIFY2(result.contains(QStringLiteral("4 abonné(s)")), qPrintable(result));
        const QByteArray bytes = TestFiles::read(file);
        QCOMPARE(bytes.count("BEGIN:VCARD\r\nVERSION:3.0\r\n"), 4);
        // The accents must stand in the file as plain UTF-8 and not in an encoded form. The empty
        // parts after the first name are still written, each with its semicolon.
        QVERIFY(bytes.contains("N:Müller;Éloïse;;;\r\n"));

        ContactDocument back;
        QCOMPARE(VcardReader(VcardImportContext{}).importAllCards(bytes, back), 4);
        for (const Person& p : people) {
            // Searched by name, as the order of the contacts read back is not that of people.
            const auto found = std::find_if(back.contacts.cbegin(), back.contacts.cend(),
                                            [&](const CAbonne& c) { return c.name == p.name; });
            QVERIFY2(found != back.contacts.cend(), qPrintable(p.name));
            QCOMPARE(found->firstName, p.firstName);
            QCOMPARE(found->company, QStringLiteral("Café & Cie"));
            // The program's own reader has to restore the line break as CR LF, just as it was
            // entered.
            QCOMPARE(found->notes, QStringLiteral("Première ligne\r\nseconde ligne"));
            QCOMPARE(found->addresses.size(), 1);
            QCOMPARE(found->addresses[0].text, p.email);
        }

        // Prints one JSON array with an object per card. A card that lacks one of these properties
        // raises an exception in Python, so a missing field also ends in the null document tested
        // below.
        const QJsonDocument parsed = python(QStringLiteral(
            "import json, sys, vobject\n"
            "cards = vobject.readComponents(open(sys.argv[1], encoding='utf-8').read())\n"
            "print(json.dumps([{'family': c.n.value.family, 'given': c.n.value.given, 'fn': c.fn.value,\n"
            "  'email': c.email.value, 'org': c.org.value, 'note': c.note.value} for c in cards]))\n"),
            {file});
        QVERIFY2(parsed.isArray(), "vobject could not read the file (python3-vobject installed?)");
        const QJsonArray cards = parsed.array();
        QCOMPARE(cards.size(), 4);
        for (const QJsonValue& value : cards) {
            const QJsonObject card = value.toObject();
            const auto p = std::find_if(people.cbegin(), people.cend(),
                                        [&](const Person& x) { return x.name == card[QStringLiteral("family")].toString(); });
            QVERIFY2(p != people.cend(), qPrintable(card[QStringLiteral("family")].toString()));
            QCOMPARE(card[QStringLiteral("given")].toString(), p->firstName);
            // The formatted name puts the first name in front, as in "Éloïse Müller", while the
            // family and given names are kept apart.
            QCOMPARE(card[QStringLiteral("fn")].toString(), p->firstName + u' ' + p->name);
            QCOMPARE(card[QStringLiteral("email")].toString(), p->email);
            // vobject gives the organisation as a list, the company first and its units after it.
            QCOMPARE(card[QStringLiteral("org")].toArray().first().toString(), QStringLiteral("Café & Cie"));
            // vCard writes a line break as an escape, which vobject turns into a single line feed,
            // so the carriage return of the original is not expected here.
            QCOMPARE(card[QStringLiteral("note")].toString(), QStringLiteral("Première ligne\nseconde ligne"));
        }
    }

    // The third form writes one vCard 4.0 file and is kept as the setting's value 2.
    void oneVcard40File()
    {
        CAbonne c = person(QStringLiteral("Lefèvre"), QStringLiteral("Hélène"), {QStringLiteral("h@exemple.fr")});
        c.phones.append(CTelephone());
        c.phones[0].type = CTelephone::Mobile;
        // Typed with spaces, which a tel: address does not allow. The export must put hyphens in
        // their place, so 06 12 34 56 78 becomes tel:06-12-34-56-78, and the mobile type becomes
        // "cell,voice".
        c.phones[0].number = QStringLiteral("06 12 34 56 78");
        m_host->document().insertContact(c);
        selectAll();
        m_host->prompts().savePaths = {path(QStringLiteral("carnet4"))};
        QString result;
        ModalDriver::whenModal(QStringLiteral("CExportCartesVisiteDlg"), [&](QWidget* dlg) {
            QCOMPARE(child<QComboBox>(dlg, "form")->count(), 3);
            chooseEntry(child<QComboBox>(dlg, "form"), 2);
            // Pressed apart from the export because exporting does not store the options, as
            // exportOfASelection shows.
            press(dlg, "saveSettings");
            expectResult(&result);
            press(dlg, "export");
        });
        QVERIFY(m_host->run(Cmd::ExportVCard));
        const QByteArray bytes = TestFiles::read(path(QStringLiteral("carnet4.vcf")));
        QVERIFY2(bytes.startsWith("BEGIN:VCARD\r\nVERSION:4.0\r\n"), bytes.constData());
        QVERIFY(bytes.contains("TEL;VALUE=uri;TYPE=\"cell,voice\":tel:06-12-34-56-78\r\n"));
        QCOMPARE(m_settings->setting(QStringLiteral("ExportVcardOptionOneFile"), 0), 2);
    }

    // Three files chosen at once in the file dialog, one of them no business card: the
    // contacts of the two others (every card, versions 2.1 to 4.0) are added and the damaged
    // one is named.
    void importOfThreeFilesOneDamaged()
    {
        m_host->document().insertContact(person(QStringLiteral("Existant"), QString()));
        // One card here and three in the next file make the four contacts the result must report.
        // With "Existant", which was there before, the document ends with five.
        TestFiles::write(path(QStringLiteral("un.vcf")),
                         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Dupont;Jean;;M.\r\nEMAIL;INTERNET:j@x.fr\r\nEND:VCARD\r\n");
        // The literals are cut before an "a" that follows a byte code, because a hexadecimal
        // escape goes on as long as hexadecimal digits follow, and "a" is one of them.
        TestFiles::write(path(QStringLiteral("deux.vcf")),
                         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:M\xC3\xBCller;\xC3\x89lo\xC3\xAFse;;;\r\nEND:VCARD\r\n"
                         "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ana Pe\xC3\xB1" "a\r\nN:Pe\xC3\xB1" "a;Ana;;;\r\nEND:VCARD\r\n"
                         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Zola;\xC3\x89mile;;;\r\nEND:VCARD\r\n");
        // The length is given because the data contains zero bytes, at which a plain C string
        // would end: 6 bytes, the 7 letters of "garbage" and 2 more make 15.
        TestFiles::write(path(QStringLiteral("abime.vcf")), QByteArray("PK\x03\x04\x00\x00garbage\xFF\xFE", 15));
        // Starts in another view, so that the import has to switch to the contacts; views is
        // compared with exactly that one change.
        m_host->snapshot.view = ContactView::Alarms;

        QString result;
        ModalDriver::whenModal(QStringLiteral("cardFilesDialog"), [&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
            dialog->setDirectory(m_dir->path());
            // The object name that Qt's own file dialog gives its name field; a native dialog
            // would not have it.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            // The dialog rewrites its name field from its list when the field has no focus.
            QApplication::setActiveWindow(dialog);
            // Several files are typed as quoted names with spaces between them. The damaged one
            // stands in the middle, so the import has to go on after it to reach deux.vcf.
            typeInto(name, QStringLiteral("\"un.vcf\" \"abime.vcf\" \"deux.vcf\""));
            expectResult(&result);
            QTest::keyClick(name, Qt::Key_Return);
        });
        QVERIFY(m_host->run(Cmd::ImportVCard));
        QCOMPARE(m_host->views, QList<ContactView>{ContactView::Contacts});
        const auto& contacts = m_host->document().contacts;
        QCOMPARE(contacts.size(), 5);
        QVERIFY(indexOf(QStringLiteral("Dupont")) >= 0);
        QCOMPARE(contacts[indexOf(QStringLiteral("Peña"))].firstName, QStringLiteral("Ana"));
        QCOMPARE(contacts[indexOf(QStringLiteral("Müller"))].firstName, QStringLiteral("Éloïse"));
        QVERIFY(indexOf(QStringLiteral("Zola")) >= 0);
        QVERIFY2(result.contains(QStringLiteral("4 abonné(s) importé(s)")), qPrintable(result));
        QVERIFY2(result.contains(QStringLiteral("abime.vcf")), qPrintable(result));
        QVERIFY(!result.contains(QStringLiteral("deux.vcf")));
        // One change is announced for the whole import and not one per file or card. It selects
        // the contact of the last card in the last file.
        QCOMPARE(m_host->changes.size(), 1);
        QCOMPARE(m_host->changes[0].what, CommandHost::Change::Contacts);
        QCOMPARE(m_host->changes[0].select, indexOf(QStringLiteral("Zola"))); // the last card read
        QVERIFY(m_host->changes[0].modified);
    }

    // Cancelling the progress of an import adds nothing; cancelling an export keeps the files
    // written so far and says how many. The work runs under the wait cursor.
    void cancelledWork_data()
    {
        QTest::addColumn<bool>("import");
        QTest::newRow("import") << true;
        QTest::newRow("export") << false;
    }
    void cancelledWork()
    {
        QFETCH(bool, import);
        QByteArray cards;
        for (int i = 0; i < 6; ++i) {
            // Contacts and cards have different names, and there are six of each, so the progress
            // runs to 6 in both directions. Each contact has an e-mail because the export would
            // otherwise leave it out.
            const QString name = QStringLiteral("Nom%1").arg(i);
            m_host->document().insertContact(person(name, QString(), {name + QStringLiteral("@x.fr")}));
            cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Autre" + QByteArray::number(i) + ";;;;\r\nEND:VCARD\r\n";
        }
        selectAll();
        const QString folder = path(QStringLiteral("sortie"));
        QVERIFY(QDir().mkpath(folder));
        TestFiles::write(path(QStringLiteral("six.vcf")), cards);

        bool waitCursor = false;
        // The hook runs during the work with the number of steps done. Checking the cursor and
        // cancelling here needs no timing; cancelling at 3 of 6 stops the work halfway.
        WorkProgress::stepHook() = [&](QProgressDialog& progress, int done) {
            // overrideCursor() is null while no cursor is set, so it is tested before its shape is
            // read.
            waitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            QCOMPARE(progress.maximum(), 6);
            if (done == 3)
                progress.cancel();
        };
        QString result;
        if (import) {
            ModalDriver::whenModal(QStringLiteral("cardFilesDialog"), [&](QWidget* w) {
                auto* dialog = qobject_cast<QFileDialog*>(w);
                dialog->setDirectory(m_dir->path());
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QApplication::setActiveWindow(dialog);
                typeInto(name, QStringLiteral("six.vcf"));
                expectResult(&result);
                QTest::keyClick(name, Qt::Key_Return);
            });
            QVERIFY(m_host->run(Cmd::ImportVCard));
            // Only the six contacts put in at the start remain. The cards read before the cancel
            // must not be kept, and the document must not count as modified.
            QCOMPARE(m_host->document().contacts.size(), 6);
            QVERIFY(m_host->changes.isEmpty());
            QVERIFY(!m_host->session().isModified());
            QVERIFY2(result.contains(QStringLiteral("aucun abonné")), qPrintable(result));
        } else {
            ModalDriver::whenModal(QStringLiteral("CExportCartesVisiteDlg"), [&](QWidget* dlg) {
                typeInto(child<QLineEdit>(dlg, "directory"), folder);
                expectResult(&result);
                press(dlg, "export");
            });
            QVERIFY(m_host->run(Cmd::ExportVCard));
            // Cancelled at step 3, so exactly three files have been written, and the result box
            // must give the same number.
            QCOMPARE(vcfFiles(folder).size(), 3);
            QVERIFY2(result.contains(QStringLiteral("3 fichier(s)")), qPrintable(result));
        }
        QVERIFY(waitCursor);
    }

    // Question 1093: Cancel writes nothing at all; LDIF being UTF-8 only, Yes and No both write
    // it, values that are not plain ASCII in base64.
    void ldifQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("expected");
        // Two colons after the attribute name are how LDIF marks a base64 value. Yes and No expect
        // the same bytes.
        QTest::newRow("yes") << int(DocumentPrompts::Answer::Yes) << QByteArray("cn:: SMOpbMOobmUgRHVwb250\r\n");
        QTest::newRow("no") << int(DocumentPrompts::Answer::No) << QByteArray("cn:: SMOpbMOobmUgRHVwb250\r\n");
        // Empty bytes stand for "no file": the test uses them to choose between its two endings.
        QTest::newRow("cancel") << int(DocumentPrompts::Answer::Cancel) << QByteArray();
    }
    void ldifQuestion()
    {
        QFETCH(int, answer);
        QFETCH(QByteArray, expected);
        // Two addresses on one contact make two entries with the same name, hence the count of 2
        // further down. "Autre" is not selected, and its address must not appear in the file.
        m_host->document().insertContact(person(QStringLiteral("Dupont"), QStringLiteral("Hélène"),
                                                {QStringLiteral("h@x.fr"), QStringLiteral("h2@x.fr")}));
        m_host->document().insertContact(person(QStringLiteral("Autre"), QString(), {QStringLiteral("a@x.fr")}));
        m_host->current(indexOf(QStringLiteral("Dupont")));
        m_host->prompts().answers = {DocumentPrompts::Answer(answer)};
        m_host->prompts().savePaths = {path(QStringLiteral("carnet"))};
        QString result;
        // The result box belongs to a written file only; after Cancel none is awaited.
        if (!expected.isEmpty())
            expectResult(&result);
        QVERIFY(m_host->run(Cmd::ExportLdif));
        QCOMPARE(m_host->prompts().questions, QList<int>{1093});
        const QString file = path(QStringLiteral("carnet.ldif"));
        if (expected.isEmpty()) {
            QCOMPARE(m_host->prompts().savePaths.size(), 1); // no file dialog
            QVERIFY(!QFile::exists(file));
            return;
        }
        const QByteArray bytes = TestFiles::read(file);
        QCOMPARE(bytes.count(expected), 2);
        QVERIFY(!bytes.contains("a@x.fr"));
        QVERIFY2(result.contains(QStringLiteral("2 entrée(s)")), qPrintable(result));
    }

    void ldifFileThatCannotBeCreated()
    {
        m_host->document().insertContact(person(QStringLiteral("Dupont"), QString(), {QStringLiteral("d@x.fr")}));
        m_host->current(0);
        m_host->prompts().answers = {DocumentPrompts::Answer::No};
        // The folder "absent" is never created, so the file cannot be opened for writing. Message
        // 1090 has to appear, and no result box is awaited.
        m_host->prompts().savePaths = {path(QStringLiteral("absent/carnet.ldif"))};
        QVERIFY(m_host->run(Cmd::ExportLdif));
        QCOMPARE(m_host->prompts().messages.size(), 1);
        QCOMPARE(m_host->prompts().messages[0].first, 1090);
    }

    // The chosen list of the text dialog, built, numbered and reordered by keys.
    void textFieldListByKeys()
    {
        m_host->document().insertContact(person(QStringLiteral("Dupont"), QString()));
        m_host->current(0);
        bool checked = false;
        ModalDriver::whenModal(QStringLiteral("CFormatTexteDlg"), [&](QWidget* dlg) {
            auto* chosen = child<QListWidget>(dlg, "chosen");
            auto* number = child<QSpinBox>(dlg, "number");
            // Rows 0 to 17, the numbers used for the types in these tests.
            QCOMPARE(child<QListWidget>(dlg, "types")->count(), 18);
            QVERIFY(!child<QCheckBox>(dlg, "recreateLists")->isVisible());
            QVERIFY(!child<QPushButton>(dlg, "remove")->isEnabled());
            // OK with an empty list does nothing.
            ModalDriver::clickOk(dlg);
            QVERIFY(dlg->isVisible());

            addTypes(dlg, {0});
            QVERIFY(!number->isEnabled());
            // The suggested number starts at 1. Each telephone (7) takes it and moves it on,
            // giving 1 and 2. An address's first line (8) takes 3 without moving it, so that the
            // address (9) gets the same 3 and then moves it to 4. The nickname (10) and the e-mail
            // (11) share 4 in the same way, which leaves 5 in the box.
            addTypes(dlg, {7, 7, 8, 9, 10, 11});
            QVERIFY(number->isEnabled());
            QCOMPARE(rows(chosen), (QStringList{QStringLiteral("Nom de l'abonné"), QStringLiteral("Numéro de téléphone 1"),
                                               QStringLiteral("Numéro de téléphone 2"),
                                               QStringLiteral("Première ligne d'adresse 3"), QStringLiteral("Adresse 3"),
                                               QStringLiteral("'Nickname' (e-mail) 4"), QStringLiteral("Adresse e-mail 4")}));
            QCOMPARE(number->value(), 5);

            // Up on the first row and down on the last are not offered.
            chooseRow(chosen, 0);
            QVERIFY(!child<QPushButton>(dlg, "up")->isEnabled());
            // The moved row must stay the current one, because the "up" pressed next, with no new
            // choice, has to bring the same row back.
            press(dlg, "down");
            QCOMPARE(chosen->item(1)->text(), QStringLiteral("Nom de l'abonné"));
            press(dlg, "up");
            QCOMPARE(chosen->item(0)->text(), QStringLiteral("Nom de l'abonné"));
            chooseRow(chosen, 6);
            QVERIFY(!child<QPushButton>(dlg, "down")->isEnabled());
            press(dlg, "remove");
            QCOMPARE(chosen->count(), 6);
            // After the last of seven rows is removed, the new last row, 5, becomes current, so
            // the buttons still have a row to act on.
            QCOMPARE(chosen->currentRow(), 5);

            // The "other" separator boxes open only with "Autre >>>"; CSV fixes both separators.
            auto* fieldOther = child<QLineEdit>(dlg, "fieldOther");
            QVERIFY(!fieldOther->isEnabled());
            // Entry 2 is "Autre >>>". It enables the box, which already holds a semicolon;
            // textExportImportRoundTrip relies on that and types nothing there.
            chooseEntry(child<QComboBox>(dlg, "fieldSeparator"), 2);
            QVERIFY(fieldOther->isEnabled());
            QCOMPARE(fieldOther->text(), QStringLiteral(";"));
            QTest::keyClick(child<QCheckBox>(dlg, "csv"), Qt::Key_Space);
            QVERIFY(!fieldOther->isEnabled());
            QVERIFY(!child<QComboBox>(dlg, "recordSeparator")->isEnabled());
            checked = true;
            ModalDriver::clickCancel(dlg);
        });
        QVERIFY(m_host->run(Cmd::ExportText));
        QVERIFY(checked);
        QVERIFY(m_host->prompts().savePaths.isEmpty());
    }

    // The fields chosen in the dialog, used for an export that the import reads back to the
    // same contacts, with the Part's separators and with CSV.
    void textExportImportRoundTrip_data()
    {
        QTest::addColumn<int>("fieldItem");
        QTest::addColumn<int>("recordItem");
        QTest::addColumn<bool>("csv");
        QTest::addColumn<QString>("fileName");
        // The save path is given without extension, so the name expected here also checks which
        // one the export adds: .txt, or .csv when that box is checked.
        QTest::newRow("tab, CR LF") << 0 << 0 << false << QStringLiteral("contacts.txt");
        QTest::newRow("other ';', TAB") << 2 << 1 << false << QStringLiteral("contacts.txt");
        QTest::newRow("CSV") << 0 << 0 << true << QStringLiteral("contacts.csv");
    }
    void textExportImportRoundTrip()
    {
        QFETCH(int, fieldItem);
        QFETCH(int, recordItem);
        QFETCH(bool, csv);
        QFETCH(QString, fileName);

        CListe friends;
        friends.name = QStringLiteral("Amis");
        friends.bit = 1;
        m_host->document().insertList(friends);
        CAbonne a = person(QStringLiteral("Müller"), QStringLiteral("Éloïse"), {QStringLiteral("e@exemple.de")});
        a.phones.append(CTelephone());
        a.phones[0].number = QStringLiteral("01 02 03 04 05");
        CAdresse postal;
        // A line break and a comma inside one field, with double quotes in the company below: each
        // could be taken for the end of a field or record if it were not protected.
        postal.text = QStringLiteral("3, rue de l'Église\r\n75001 Paris");
        a.addresses.append(postal);
        a.company = QStringLiteral("Café \"Le Zinc\"");
        // Set to the bit of the list "Amis", which makes the contact a member of it. The export
        // writes the list's name, not the bit.
        a.listsMask = 1;
        m_host->document().insertContact(a);
        m_host->document().insertContact(person(QStringLiteral("Dupont"), QStringLiteral("Jean")));
        m_host->document().insertContact(person(QStringLiteral("Non choisi"), QString()));
        m_host->snapshot.selectedContacts = {indexOf(QStringLiteral("Müller")), indexOf(QStringLiteral("Dupont"))};
        // The e-mail (11) comes before the postal address (9), so the imported contact must have
        // them in that order. Type 17 carries the list names.
        const QList<int> exportTypes = {0, 1, 7, 11, 9, 4, 17};
        const QString file = path(fileName);
        m_host->prompts().savePaths = {path(QStringLiteral("contacts"))};

        QString result;
        ModalDriver::whenModal(QStringLiteral("CFormatTexteDlg"), [&](QWidget* dlg) {
            // The number 1 is typed for each numbered type. Otherwise the suggestion would move to
            // 2 after the telephone, and the e-mail column would ask for a second item that the
            // contacts do not have.
            addTypes(dlg, exportTypes, true);
            QCOMPARE(child<QListWidget>(dlg, "chosen")->item(3)->text(), QStringLiteral("Adresse e-mail 1"));
            chooseEntry(child<QComboBox>(dlg, "fieldSeparator"), fieldItem);
            chooseEntry(child<QComboBox>(dlg, "recordSeparator"), recordItem);
            if (csv)
                QTest::keyClick(child<QCheckBox>(dlg, "csv"), Qt::Key_Space);
            expectResult(&result);
            ModalDriver::clickOk(dlg);
            QVERIFY(dlg->isVisible()); // an export leaves it open
            ModalDriver::clickCancel(dlg);
        });
        QVERIFY(m_host->run(Cmd::ExportText));
        QVERIFY2(result.contains(QStringLiteral("2 abonné(s)")), qPrintable(result));
        QVERIFY(QFile::exists(file));
        // CSV files start with the UTF-8 byte order mark, by which spreadsheet programs recognise
        // the encoding.
        if (csv)
            QVERIFY(TestFiles::read(file).startsWith("\xEF\xBB\xBF"));

        // Into an empty file, the lists created from the names.
        SettingsStore otherSettings(path(QStringLiteral("t.ini")));
        // A second host with its own settings and an empty document, so nothing found after the
        // import can come from the first one. Its registry is separate and needs the commands
        // registered again.
        FakeCommandHost other(otherSettings);
        InterchangeFeature::registerCommands(other.registry());
        other.prompts().openPaths = {file};
        ModalDriver::whenModal(QStringLiteral("CFormatTexteDlg"), [&](QWidget* dlg) {
            // An import has no item numbers: the box is hidden, and the chosen rows read "Numéro
            // de téléphone" without a digit.
            QVERIFY(!child<QSpinBox>(dlg, "number")->isVisible());
            addTypes(dlg, exportTypes);
            QCOMPARE(child<QListWidget>(dlg, "chosen")->item(2)->text(), QStringLiteral("Numéro de téléphone"));
            // The same separators as in the export have to be chosen, since this second dialog
            // belongs to other settings and knows nothing of the first.
            chooseEntry(child<QComboBox>(dlg, "fieldSeparator"), fieldItem);
            chooseEntry(child<QComboBox>(dlg, "recordSeparator"), recordItem);
            if (csv)
                QTest::keyClick(child<QCheckBox>(dlg, "csv"), Qt::Key_Space);
            QTest::keyClick(child<QCheckBox>(dlg, "recreateLists"), Qt::Key_Space);
            expectResult(&result);
            ModalDriver::clickOk(dlg);
        });
        QVERIFY(other.run(Cmd::ImportText));
        QVERIFY2(result.contains(QStringLiteral("2 abonné(s) importé(s)")), qPrintable(result));
        const ContactDocument& back = other.document();
        QCOMPARE(back.contacts.size(), 2);
        QCOMPARE(back.lists.size(), 1);
        QCOMPARE(back.lists[0].name, QStringLiteral("Amis"));
        // Müller was selected first but comes second here, after Dupont, since the document sets
        // its own order.
        const CAbonne& b = back.contacts[1];
        QCOMPARE(b.name, a.name);
        QCOMPARE(b.firstName, a.firstName);
        QCOMPARE(b.company, a.company);
        QCOMPARE(b.phones.size(), 1);
        QCOMPARE(b.phones[0].number, a.phones[0].number);
        QCOMPARE(b.addresses.size(), 2);
        QCOMPARE(b.addresses[0].text, QStringLiteral("e@exemple.de"));
        QCOMPARE(b.addresses[1].text, postal.text);
        // Compared with the bit of the list just created and not with the 1 of the first document,
        // as the number given to a new list is up to the import.
        QCOMPARE(b.listsMask, back.lists[0].bit);
        QCOMPARE(back.contacts[0].name, QStringLiteral("Dupont"));
        QCOMPARE(back.contacts[0].firstName, QStringLiteral("Jean"));
        QCOMPARE(other.changes.last().what, CommandHost::Change::Contacts);
    }

    void textImportNeedsANameField()
    {
        bool stayedOpen = false;
        QUrl help;
        HelpTopics::setOpener([&help](const QUrl& url) { help = url; });
        ModalDriver::whenModal(QStringLiteral("CFormatTexteDlg"), [&](QWidget* dlg) {
            QTest::keyClick(dlg, Qt::Key_F1);
            QCOMPARE(help.fragment(), QStringLiteral("MenuFileImpTxt"));
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Importation au format texte"));
            QVERIFY(child<QCheckBox>(dlg, "recreateLists")->isVisible());
            // Neither field is the contact's name, so OK must be refused with message 1141 and
            // leave the dialog open for a correction.
            addTypes(dlg, {1, 18});
            ModalDriver::clickOk(dlg);
            stayedOpen = dlg->isVisible();
            ModalDriver::clickCancel(dlg);
        });
        QVERIFY(m_host->run(Cmd::ImportText));
        QVERIFY(stayedOpen);
        QCOMPARE(m_host->prompts().messages.size(), 1);
        QCOMPARE(m_host->prompts().messages[0].first, 1141);
        QVERIFY(m_host->document().contacts.isEmpty());
    }

    // A CSV file of another address book is recognised by its header row: its own columns
    // decide, whatever fields are chosen, and line breaks inside cells are kept.
    void addressBookCsvImport()
    {
        // The literal is cut after the byte order mark because the "F" of "First" would otherwise
        // be read as part of the hexadecimal escape.
        const QByteArray csv = "\xEF\xBB\xBF" "First Name,Last Name,E-mail Address,Mobile Phone,Home Street,Home City,"
                               "Home Postal Code,Home Country/Region,Notes,Categories\r\n"
                               "J\xC3\xA9r\xC3\xB4me,Martin,jm@exemple.fr,06 11 22 33 44,\"B\xC3\xA2t. A\r\n3 rue Haute\","
                               "Lyon,69002,,\"un\r\ndeux\",Amis\r\n";
        const QString file = TestFiles::write(path(QStringLiteral("outlook.csv")), csv);
        m_host->prompts().openPaths = {file};
        QString result;
        ModalDriver::whenModal(QStringLiteral("CFormatTexteDlg"), [&](QWidget* dlg) {
            // Only the name is chosen, yet the first name, telephone, addresses and notes checked
            // below must arrive too, which shows that the header row decides. The choice is still
            // made because an import without a name field is refused.
            addTypes(dlg, {0});
            QTest::keyClick(child<QCheckBox>(dlg, "csv"), Qt::Key_Space);
            QTest::keyClick(child<QCheckBox>(dlg, "recreateLists"), Qt::Key_Space);
            expectResult(&result);
            ModalDriver::clickOk(dlg);
        });
        QVERIFY(m_host->run(Cmd::ImportText));
        QVERIFY2(result.contains(QStringLiteral("1 abonné(s) importé(s)")), qPrintable(result));
        const ContactDocument& document = m_host->document();
        QCOMPARE(document.contacts.size(), 1);
        const CAbonne& c = document.contacts[0];
        QCOMPARE(c.name, QStringLiteral("Martin"));
        QCOMPARE(c.firstName, QStringLiteral("Jérôme"));
        QCOMPARE(c.notes, QStringLiteral("un\r\ndeux"));
        QCOMPARE(c.phones.size(), 1);
        QCOMPARE(int(c.phones[0].type), int(CTelephone::Mobile));
        QCOMPARE(c.addresses.size(), 2);
        // One address made from several columns: the street with its own line break, then the
        // postal code before the city, although the file has them the other way round. The empty
        // country adds no line.
        QCOMPARE(c.addresses[1].text, QStringLiteral("Bât. A\r\n3 rue Haute\r\n69002 Lyon"));
        // The Categories cell "Amis" becomes a list because recreateLists is checked, and the
        // contact is made a member of it.
        QCOMPARE(document.lists.size(), 1);
        QCOMPARE(c.listsMask, document.lists[0].bit);
    }

    // A cancelled text import adds neither contacts nor the lists its records name.
    void cancelledTextImportChangesNothing()
    {
        QByteArray text;
        for (int i = 0; i < 5; ++i)
            text += "Nom" + QByteArray::number(i) + "\tListe" + QByteArray::number(i) + "\r\n";
        TestFiles::write(path(QStringLiteral("liste.txt")), text);
        m_host->prompts().openPaths = {path(QStringLiteral("liste.txt"))};
        WorkProgress::stepHook() = [](QProgressDialog& progress, int done) {
            // Cancelled late, at 4 of 5, when records have already been read: whatever the import
            // has gathered by then must be dropped, the new lists included.
            if (done == 4)
                progress.cancel();
        };
        QString result;
        ModalDriver::whenModal(QStringLiteral("CFormatTexteDlg"), [&](QWidget* dlg) {
            addTypes(dlg, {0, 17});
            QTest::keyClick(child<QCheckBox>(dlg, "recreateLists"), Qt::Key_Space);
            expectResult(&result);
            ModalDriver::clickOk(dlg);
            ModalDriver::clickCancel(dlg);
        });
        QVERIFY(m_host->run(Cmd::ImportText));
        QVERIFY2(result.contains(QStringLiteral("aucun abonné")), qPrintable(result));
        QVERIFY(m_host->document().contacts.isEmpty());
        QVERIFY(m_host->document().lists.isEmpty());
        QVERIFY(m_host->changes.isEmpty());
    }
};

ZORVIK_TEST_MAIN(TestInterchangeFeature)
#include "tst_interchangefeature.moc"
