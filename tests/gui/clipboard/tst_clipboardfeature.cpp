/*
 * Checks copy, paste and drop of contacts and their details against a FakeCommandHost, which
 * supplies the document, the selection and a record of reported changes. A test fills the
 * document, puts data on the real clipboard or sends a drop to the host's window, then looks at
 * the document and the last change. init() builds a new host for each test and clears the
 * clipboard, which all tests share. Where a message box is expected, ModalDriver must be told
 * before the command runs, because the box appears during the command.
 */
#include "FakeCommandHost.h"
#include "ModalDriver.h"

#include "app/SettingsStore.h"
#include "clipboard/ClipFormats.h"
#include "clipboard/ClipMime.h"
#include "clipboard/ClipPayload.h"
#include "clipboard/ClipboardFeature.h"
#include "data/CListe.h"
#include "interchange/VcardReader.h"
#include "media/PhotoTransfer.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include "TestMain.h"

namespace {

// The same colour and side give the same bytes, so a test can build the expected picture again and
// compare it.
QByteArray dibOf(QColor colour, int side = 4)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    return PhotoTransfer::dibFromImage(image);
}

// Fills text fields, picture, sound and every list with something other than the default, so that
// a field lost on the way makes the contacts unequal. The texts mix French, Polish and Russian
// letters and a CRLF, which a narrow encoding or line-end conversion would damage.
CAbonne richContact(const QString& name, const QString& firstName)
{
    CAbonne c;
    c.civility = QStringLiteral("Mme");
    c.name = name;
    c.firstName = firstName;
    c.company = QStringLiteral("Société Générale — Études");
    c.notes = QStringLiteral("Заметка\r\nligne 2");
    // Two list bits are set, so tests can see whether a paste keeps, clears or replaces them.
    c.listsMask = 0x3;
    c.photo.SetFromDib(dibOf(Qt::darkGreen));
    // The length is given because the data contains zero bytes: without it the array would end
    // after the fifth byte. The parts are 4 + 4 + 8 + 4 = 20.
    c.voice = QByteArray("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00", 20);
    CTelephone t;
    t.number = QStringLiteral("+48 22 123");
    t.countryId = 48;
    c.phones = {t};
    CAdresse mail;
    mail.type = CAdresse::Email;
    mail.text = QStringLiteral("zofia@example.pl");
    c.addresses = {mail};
    CDateNaissance d;
    d.date = Dates::make(2, 3, 1980);
    c.dates = {d};
    c.alarms = {CAlarme{Dates::make(1, 1, 2030), QStringLiteral("rappel")}};
    c.keys = {CSecurite{QStringLiteral("1234"), QStringLiteral("code")}};
    return c;
}

// Sends the drop to the window as the platform would, then lets the queued work run.
void drop(QWidget& window, QMimeData* data, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(&window, &enter);
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(&window, &dropped);
    QCoreApplication::processEvents();
    // A second pass, for work that was queued while the first one ran.
    QCoreApplication::processEvents();
}

} // namespace

class TestClipboardFeature : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void contactsBetweenTwoCopies();
    void copyOffersTextAndCards();
    void pasteContactsIntoSelectedList();
    void pasteContactsEnabledByText();
    void pasteContactsLimitMessage();
    void subItemsCopyAndPaste();
    void phoneLimitRefused();
    void dropBitmapWithContactsSetsPhoto();
    void dropMailAddressText();
    void dropFiveFilesSetsFirstPhoto();
    void dropTextFileFirstStopsCards();
    void dropCardFile_data();
    void dropCardFile();
    void dropRefusedText();

private:
    QString file(const QString& name, const QByteArray& bytes);
    // The order matters: members are destroyed from last to first, so the host goes before the
    // settings it refers to, and the settings before the directory that holds their file.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<FakeCommandHost> m_host;
};

void TestClipboardFeature::init()
{
    // Each step needs the one before: the settings file lies in the directory, the host takes the
    // settings, and the commands go into the host's registry.
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("s.ini")));
    m_host = std::make_unique<FakeCommandHost>(*m_settings);
    ClipboardFeature::registerCommands(m_host->registry());
    // Whatever the previous test copied would otherwise still enable a paste.
    QGuiApplication::clipboard()->clear();
    ModalDriver::resetTimeouts();
}

void TestClipboardFeature::cleanup()
{
    // A box that nobody answered counts as a failure of the test that just ran.
    QVERIFY(!ModalDriver::modalTimedOut());
    // The host was built on the current settings, so it goes before init() replaces them.
    m_host.reset();
}

QString TestClipboardFeature::file(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir->filePath(name);
    QFile f(path);
    // qFatal() ends the program. QVERIFY cannot be used here, since it leaves with a plain return
    // and this function has to return a path.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write fixture");
    return path;
}

// What one running copy copies, another pastes with every field: two hosts on two documents
// share the one clipboard, which carries only bytes between them.
void TestClipboardFeature::contactsBetweenTwoCopies()
{
    const QList<CAbonne> contacts = {richContact(QStringLiteral("Żółkiewska"), QStringLiteral("Zofia")),
                                     richContact(QStringLiteral("Đorđević"), QString()),
                                     richContact(QStringLiteral("Иванов"), QStringLiteral("Пётр"))};
    for (const CAbonne& c : contacts)
        m_host->document().insertContact(c);
    m_host->current(0);
    // The selection is given as indexes into the document's contacts.
    m_host->snapshot.selectedContacts = {0, 1, 2};
    QVERIFY(m_host->run(Cmd::CopyContacts));

    // The second host has its own document and shares only the settings and the clipboard.
    FakeCommandHost other(*m_settings);
    ClipboardFeature::registerCommands(other.registry());
    QVERIFY(other.enabled(Cmd::PasteContacts));
    QVERIFY(other.run(Cmd::PasteContacts));
    QCOMPARE(other.document().contacts.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Taken from the first document and not from the local list, so the test does not depend
        // on where insertContact() put each contact.
        CAbonne expected = m_host->document().contacts[i];
        expected.listsMask = 0; // "<Tous les abonnés>" was selected
        QVERIFY2(other.document().contacts[i] == expected, qPrintable(expected.name));
    }
    QCOMPARE(other.changes.last().what, CommandHost::Change::Contacts);
    // A paste must mark the receiving document as changed.
    QVERIFY(other.document().modified);
}

void TestClipboardFeature::copyOffersTextAndCards()
{
    CAbonne a = richContact(QStringLiteral("Dupont"), QStringLiteral("Jean"));
    CAbonne b = richContact(QStringLiteral("Martin"), QString());
    CAbonne c = richContact(QStringLiteral("Petit"), QStringLiteral("Luc"));
    // Assigned directly, which fixes the order that the text below relies on.
    m_host->document().contacts = {a, b, c};
    m_host->current(0);
    m_host->snapshot.selectedContacts = {0, 1, 2};
    QVERIFY(m_host->run(Cmd::CopyContacts));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // One line per contact, each ended by CRLF. Martin has no first name, and no blank is left
    // behind the name.
    QCOMPARE(data->text(), QStringLiteral("Dupont Jean\r\nMartin\r\nPetit Luc\r\n"));
    const QByteArray block = data->data(ClipFormats::name(ClipKind::Contacts));
    // count() returns an optional, so a block it cannot read compares unequal to 3.
    QCOMPARE(ClipPayload::count(block), std::optional<quint32>(3));
    // The block ends with a zero byte.
    QCOMPARE(block.back(), '\0');
    const QByteArray cards = data->data(ClipMime::vcardType());
    QVERIFY(cards.startsWith("BEGIN:VCARD\r\nVERSION:3.0\r\n"));
    QCOMPARE(cards.count("BEGIN:VCARD"), 3);
    ContactDocument readBack;
    // Reading the cards back shows that all three are complete and not just three opening lines.
    QCOMPARE(VcardReader({}).importAllCards(cards, readBack), 3);
    QCOMPARE(readBack.contacts[1].name, QStringLiteral("Martin"));
}

void TestClipboardFeature::pasteContactsIntoSelectedList()
{
    m_host->document().lists = {CListe{QStringLiteral("Amis"), 0x1}, CListe{QStringLiteral("Travail"), 0x2}};
    auto* data = new QMimeData;
    data->setData(ClipFormats::name(ClipKind::Contacts),
                  ClipPayload::write(QList<CAbonne>{richContact(QStringLiteral("A"), {}), richContact(QStringLiteral("B"), {})}));
    // The clipboard takes ownership of data, so it is not deleted here, unlike the data of the
    // drop tests.
    QGuiApplication::clipboard()->setMimeData(data);
    // The second list is the selected one, and 0x2 is its bit.
    m_host->snapshot.listFilter = 2;
    m_host->snapshot.listBit = 0x2;
    QVERIFY(m_host->run(Cmd::PasteContacts));
    // The contacts were written with 0x3. They must end up with exactly the bit of the selected
    // list; merging the masks would leave 0x3.
    for (const CAbonne& c : std::as_const(m_host->document().contacts))
        QCOMPARE(c.listsMask, 0x2ull);
}

void TestClipboardFeature::pasteContactsEnabledByText()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("bonjour"));
    // Text alone is not enough: it has to contain something that reads as an address.
    QVERIFY(!m_host->enabled(Cmd::PasteContacts));
    QGuiApplication::clipboard()->setText(QStringLiteral("Jean Dupont <jean@dupont.fr>"));
    QVERIFY(m_host->enabled(Cmd::PasteContacts));
    QVERIFY(m_host->run(Cmd::PasteContacts));
    QCOMPARE(m_host->document().contacts.size(), 1);
    // The last word before the address becomes the name, and the word before it the first name.
    QCOMPARE(m_host->document().contacts[0].name, QStringLiteral("Dupont"));
    QCOMPARE(m_host->document().contacts[0].firstName, QStringLiteral("Jean"));
    QCOMPARE(m_host->changes.last().select, 0);
}

void TestClipboardFeature::pasteContactsLimitMessage()
{
    // 19999 empty contacts; one more is refused.
    m_host->document().contacts.resize(19999);
    auto* data = new QMimeData;
    data->setData(ClipFormats::name(ClipKind::Contacts), ClipPayload::write(QList<CAbonne>{CAbonne{}}));
    QGuiApplication::clipboard()->setMimeData(data);
    QString text;
    // The lambda runs inside run() below, so text is still alive when it is written through the
    // reference.
    ModalDriver::whenModal(QStringLiteral("prompt1025"), [&](QWidget* box) {
        text = ModalDriver::boxText(box);
        ModalDriver::clickOk(box);
    });
    // run() also returns true when the paste ends in a message, so the count below is what proves
    // the refusal.
    QVERIFY(m_host->run(Cmd::PasteContacts));
    QVERIFY(text.startsWith(QStringLiteral("Vous ne pouvez plus entrer d'abonné.")));
    QCOMPARE(m_host->document().contacts.size(), 19999);
}

void TestClipboardFeature::subItemsCopyAndPaste()
{
    CAbonne c = richContact(QStringLiteral("Dupont"), QStringLiteral("Jean"));
    CAdresse web;
    web.type = CAdresse::Web;
    web.text = QStringLiteral("https://example.org");
    // The mail address is row 0 and this one row 1.
    c.addresses.append(web);
    m_host->document().contacts = {c, CAbonne{}};
    m_host->current(0);
    m_host->snapshot.tab = CommandState::TabAddresses;
    m_host->snapshot.subList = SubList::Addresses;
    m_host->snapshot.subSelected = {0, 1};
    QVERIFY(m_host->run(Cmd::CopySubItems));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data->hasFormat(ClipFormats::name(ClipKind::Addresses)));
    QVERIFY(!data->hasText()); // two rows: no text

    m_host->current(1);
    m_host->snapshot.subSelected = {};
    QVERIFY(m_host->enabled(Cmd::PasteSubItems));
    m_host->snapshot.tab = CommandState::TabPhones;
    // The kind on the clipboard must fit the open tab: addresses cannot be pasted while the phones
    // are shown.
    QVERIFY(!m_host->enabled(Cmd::PasteSubItems));
    m_host->snapshot.tab = CommandState::TabAddresses;
    QVERIFY(m_host->run(Cmd::PasteSubItems));
    // Both rows arrive in their order and with every field.
    QCOMPARE(m_host->document().contacts[1].addresses, c.addresses);
    QCOMPARE(m_host->changes.last().what, CommandHost::Change::SubItems);
    QCOMPARE(m_host->changes.last().select, 1);

    // A single selected e-mail address also offers its "addbook:" text.
    m_host->current(0);
    m_host->snapshot.subSelected = {0};
    QVERIFY(m_host->run(Cmd::CopySubItems));
    // %3A is a colon in URL encoding, so the text carries the beginning of a vCard.
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("addbook:add?vcard=begin%3Avcard")));
}

void TestClipboardFeature::phoneLimitRefused()
{
    CAbonne c;
    c.name = QStringLiteral("X");
    c.phones.resize(980);
    m_host->document().contacts = {c};
    m_host->current(0);
    m_host->snapshot.tab = CommandState::TabPhones;
    m_host->snapshot.subList = SubList::Phones;
    auto* data = new QMimeData;
    // 980 + 20 = 1000 is refused, and as a whole: the contact keeps 980 and does not take as many
    // as would fit.
    data->setData(ClipFormats::name(ClipKind::Phones), ClipPayload::write(QList<CTelephone>(20)));
    QGuiApplication::clipboard()->setMimeData(data);
    ModalDriver::whenModal(QStringLiteral("prompt1046"), [](QWidget* box) { ModalDriver::clickOk(box); });
    QVERIFY(m_host->run(Cmd::PasteSubItems));
    QCOMPARE(m_host->document().contacts[0].phones.size(), 980);
    // A refused paste reports no change, so nothing has to be redrawn or saved.
    QVERIFY(m_host->changes.isEmpty());
}

void TestClipboardFeature::dropBitmapWithContactsSetsPhoto()
{
    m_host->document().contacts = {richContact(QStringLiteral("Dupont"), {})};
    // The dark green picture from richContact() is removed, so the drop lands on a contact without
    // one.
    m_host->document().contacts[0].photo.clear();
    m_host->current(0);
    auto* data = new QMimeData;
    // The drop offers a contact and a bitmap together. The bitmap wins: the number of contacts
    // stays 1 and only the photo of the current contact changes.
    data->setData(ClipFormats::name(ClipKind::Contacts),
                  ClipPayload::write(QList<CAbonne>{richContact(QStringLiteral("Autre"), {})}));
    data->setData(ClipMime::bmpType(), PhotoTransfer::bmpFileFromDib(dibOf(Qt::blue)));
    drop(m_host->parentWidget(), data);
    QCOMPARE(m_host->document().contacts.size(), 1);
    // Comparing the bytes also shows that the way through a BMP file and back alters nothing.
    QCOMPARE(m_host->document().contacts[0].photo.dib(), dibOf(Qt::blue));
    // The change concerns one contact; pasted or imported contacts are reported as Contacts
    // instead.
    QCOMPARE(m_host->changes.last().what, CommandHost::Change::Contact);
    delete data;
}

// A mail program's drag of a sender (text/x-moz-address) or of a link (text/x-moz-url, UTF-16),
// with no plain text beside.
void TestClipboardFeature::dropMailAddressText()
{
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/x-moz-address"), QByteArray("Jeanne Martin <jeanne@martin.fr>"));
    // No contact has been made current yet, so the sender becomes a new contact.
    drop(m_host->parentWidget(), data);
    QCOMPARE(m_host->document().contacts.size(), 1);
    QCOMPARE(m_host->document().contacts[0].name, QStringLiteral("Martin"));
    QCOMPARE(m_host->document().contacts[0].firstName, QStringLiteral("Jeanne"));
    delete data;

    // From here the new contact is current, and the link adds an address to it instead of creating
    // another.
    m_host->current(0);
    data = new QMimeData;
    // The first line is the address and the second its title. The mailto: prefix, the part from
    // the question mark on and the title must all be dropped.
    const QString link = QStringLiteral("mailto:jeanne@travail.fr?subject=x\nJeanne");
    data->setData(QStringLiteral("text/x-moz-url"),
                  QByteArray(reinterpret_cast<const char*>(link.utf16()), link.size() * 2));
    // The data holds UTF-16 units as raw bytes, two for each, in the byte order of the machine.
    drop(m_host->parentWidget(), data);
    const QList<CAdresse>& addresses = m_host->document().contacts[0].addresses;
    QCOMPARE(addresses.last().type, quint16(CAdresse::Email));
    QCOMPARE(addresses.last().text, QStringLiteral("jeanne@travail.fr"));
    delete data;
}

void TestClipboardFeature::dropFiveFilesSetsFirstPhoto()
{
    m_host->document().contacts = {CAbonne{}};
    m_host->document().contacts[0].name = QStringLiteral("Dupont");
    m_host->current(0);
    QList<QUrl> urls;
    // Five different colours, so a photo taken from the wrong file cannot pass for the first.
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    for (int i = 0; i < 5; ++i) {
        QImage image(3, 3, QImage::Format_RGB32);
        image.fill(colours[i]);
        const QString path = m_dir->filePath(QStringLiteral("p%1.png").arg(i));
        QVERIFY(image.save(path));
        urls << QUrl::fromLocalFile(path);
    }
    auto* data = new QMimeData;
    data->setUrls(urls);
    drop(m_host->parentWidget(), data);
    // The expected photo is loaded from the same file by CImage itself, so both sides have gone
    // through the same decoding.
    CImage first;
    QVERIFY(first.LoadFile(urls.first().toLocalFile()));
    QVERIFY(m_host->document().contacts[0].photo == first);
    delete data;
}

void TestClipboardFeature::dropTextFileFirstStopsCards()
{
    const QString card = QStringLiteral("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Durand;Anne\r\nEND:VCARD\r\n");
    auto* data = new QMimeData;
    // The first file decides: a plain text file there stops the drop, although two valid cards
    // follow it.
    data->setUrls({QUrl::fromLocalFile(file(QStringLiteral("lisez-moi.txt"), "bonjour")),
                   QUrl::fromLocalFile(file(QStringLiteral("a.vcf"), card.toUtf8())),
                   QUrl::fromLocalFile(file(QStringLiteral("b.vcf"), card.toUtf8()))});
    drop(m_host->parentWidget(), data);
    QVERIFY(m_host->document().contacts.isEmpty());
    QVERIFY(m_host->changes.isEmpty());
    delete data;
}

void TestClipboardFeature::dropCardFile_data()
{
    QTest::addColumn<ContactView>("view");
    QTest::newRow("contacts") << ContactView::Contacts;
    // Files dropped leave the alarm view and close the search results first.
    QTest::newRow("alarm view") << ContactView::Alarms;
    QTest::newRow("search results") << ContactView::Search;
}

void TestClipboardFeature::dropCardFile()
{
    QFETCH(ContactView, view);
    // The view is set before the drop, and after it every row expects the contacts view.
    m_host->setView(view);
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(
        file(QStringLiteral("anne.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Durand;Anne\r\nEND:VCARD\r\n"))});
    drop(m_host->parentWidget(), data);
    QCOMPARE(m_host->document().contacts.size(), 1);
    QCOMPARE(m_host->changes.last().what, CommandHost::Change::Contacts);
    // The imported contact is the only one, so index 0 is to be selected.
    QCOMPARE(m_host->changes.last().select, 0);
    QCOMPARE(m_host->state().view, ContactView::Contacts);
    delete data;
}

void TestClipboardFeature::dropRefusedText()
{
    auto* data = new QMimeData;
    data->setText(QStringLiteral("du texte ordinaire"));
    // Only the enter event is sent: accepting or refusing is decided there, before anything is
    // dropped.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m_host->parentWidget(), &enter);
    QVERIFY(!enter.isAccepted());
    // Events hold a pointer to data, so the new text counts for the next one. That one is a new
    // event, since the accepted state belongs to the event.
    data->setText(QStringLiteral("https://example.org"));
    QDragEnterEvent again(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(&m_host->parentWidget(), &again);
    QVERIFY(again.isAccepted());
    // With Shift held and both actions offered, the proposed action is a move.
    QCOMPARE(again.dropAction(), Qt::MoveAction);
    delete data;
}

// Needs a full QApplication, because the tests use widgets, message boxes and the clipboard.
ZORVIK_TEST_MAIN(TestClipboardFeature)
#include "tst_clipboardfeature.moc"
