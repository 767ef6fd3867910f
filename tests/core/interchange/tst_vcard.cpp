#include "interchange_helper.h"

#include "TestFiles.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "data/ContactDocument.h"
#include "interchange/Base64Text.h"
#include "interchange/VcardReader.h"
#include "interchange/Vcard30Writer.h"
#include "interchange/VcardWriter.h"
#include "text/Cp1252.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include "TestMain.h"

namespace {

QByteArrayList lines(const QByteArray& card)
{
    QByteArrayList out = card.split('\n');
    for (QByteArray& line : out) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

VcardExportOptions everything()
{
    VcardExportOptions o;
    o.onlyWithEmail = false;
    o.birthday = o.notes = o.photo = o.voice = o.pgpKeys = o.icq = true;
    o.emails = VcardExportOptions::AllEmailsFirstPreferred;
    o.urls = VcardExportOptions::AllUrls;
    o.addresses = VcardExportOptions::AllItems;
    o.phones = VcardExportOptions::AllItems;
    return o;
}

VcardImportContext context()
{
    VcardImportContext c;
    c.countries = testCountries();
    c.defaultEnvelopeFormat = QStringLiteral("DL");
    return c;
}

CAbonne readOne(const QByteArray& bytes, bool* ok = nullptr)
{
    ContactDocument doc;
    const int index = VcardReader(context()).importFirstCard(bytes, doc);
    if (ok)
        *ok = index >= 0;
    return index >= 0 ? doc.contacts[index] : CAbonne();
}

const char PublicKey[] = "-----BEGIN PGP PUBLIC KEY BLOCK-----\r\nVersion: GnuPG v2\r\n\r\nmQENBFabc\r\n=xyz1\r\n"
                         "-----END PGP PUBLIC KEY BLOCK-----";

} // namespace

class TestVcard : public QObject
{
    Q_OBJECT

private slots:
    void base64_data();
    void base64();
    void base64Lines();
    void base64DecodeIgnoresBreaksAndStopsAtPadding();

    void cardLines();
    void nameFormat_data();
    void nameFormat();
    void nameWithoutFirstName();
    void emailsOnlyFirstPreferred();
    void phonesFirstOfEachType();
    void addressWithCountry();
    void orgForms_data();
    void orgForms();
    void skipsWithoutEmail();
    void unencodableTextInUtf8();
    void oneEncodingPerCard_data();
    void oneEncodingPerCard();
    void notesWithColonsStayWhole();
    void voiceAndPhoto();
    void photoRoundTrip();
    void fileNamesNumbered();
    void fileNameCannotLeaveFolder();
    void cannotCreateReports1084();
    void optionsSettings();

    void onlyFirstCard();
    void notACard_data();
    void notACard();
    void civility_data();
    void civility();
    void adrWithCountry();
    void adrForms_data();
    void adrForms();
    void telTypes_data();
    void telTypes();
    void prefGoesFirst();
    void nameFromEmail();
    void nameFromFormattedName();
    void birthday_data();
    void birthday();
    void base64SoundSplitLines();
    void keysAndHtml();
    void listBitAndEnvelope();
    void fullDocumentRefused();
    void modernCards_data();
    void modernCards();
    void allCards();
    void repeatedValuesReadByTheirCard();
    void roundTrip();
    void outsideReaderTakes21();
    void version40OneFile();
};

void TestVcard::base64_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("one") << QByteArray("f") << QByteArray("Zg==");
    QTest::newRow("two") << QByteArray("fo") << QByteArray("Zm8=");
    QTest::newRow("three") << QByteArray("foo") << QByteArray("Zm9v");
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x80", 4) << QByteArray("AP/+gA==");
}

void TestVcard::base64()
{
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, encoded);
    QCOMPARE(Base64Text::encode(plain), encoded);
    QCOMPARE(Base64Text::decode(encoded), plain);
}

void TestVcard::base64Lines()
{
    const QByteArray data(100, 'x');
    const QByteArray text = Base64Text::encodeLines(data);
    const QByteArrayList parts = lines(text);
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts[0].size(), 78);
    QVERIFY(parts[0].startsWith("  "));
    QVERIFY(parts[1].startsWith("  "));
    QCOMPARE(Base64Text::decode(text), data);
}

void TestVcard::base64DecodeIgnoresBreaksAndStopsAtPadding()
{
    QCOMPARE(Base64Text::decode("  Zm9v\r\n  YmFy\r\n"), QByteArray("foobar"));
    QCOMPARE(Base64Text::decode("Zg==Zm9v"), QByteArray("f"));
}

void TestVcard::cardLines()
{
    CAbonne c = makeContact(QStringLiteral("Dupont"), QStringLiteral("Jean"));
    c.civility = QStringLiteral("M.");
    c.profession = QStringLiteral("Ingénieur");
    c.company = QStringLiteral("ACME");
    c.service = QStringLiteral("R&D");
    c.notes = QStringLiteral("Première ligne\r\nseconde ligne");
    CDateNaissance birth;
    birth.date = Dates::make(5, 3, 1970);
    CDateNaissance feast;
    feast.type = CDateNaissance::Feast;
    feast.date = Dates::make(24, 6, 2000);
    c.dates = {feast, birth};
    c.keys = {CSecurite{QString::fromLatin1(PublicKey), QStringLiteral("clé")},
              CSecurite{QStringLiteral("-----BEGIN PGP PRIVATE KEY BLOCK-----\r\n-----BEGIN PGP PUBLIC KEY BLOCK-----"), QStringLiteral("x")}};
    CAdresse mail = makeAddress(CAdresse::Email, QStringLiteral("jean@example.org"));
    mail.htmlFlag = 1;
    c.addresses = {mail, makeAddress(CAdresse::Web, QStringLiteral("http://example.org")),
                   makeAddress(CAdresse::Work, QStringLiteral("1 rue de la Paix\r\n75002 Paris"), QStringLiteral("ACME"), 33)};
    c.phones = {makePhone(CTelephone::Work, QStringLiteral("01 02 03 04 05")),
                makePhone(CTelephone::Command, QStringLiteral("123456"), QStringLiteral("mon icq")),
                makePhone(CTelephone::Server, QStringLiteral("0800"))};

    VcardExportOptions options = everything();
    options.photo = false;
    const QByteArray card = VcardWriter(options, testCountries()).card(c);
    QByteArray expected = "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Jean Dupont\r\nN:Dupont;Jean;;M.\r\n"
                          "TITLE;CHARSET=WINDOWS-1252;ENCODING=QUOTED-PRINTABLE:Ing=E9nieur\r\n"
                          "ORG:ACME;R&D\r\nBDAY:19700305\r\n"
                          "NOTE;CHARSET=WINDOWS-1252;ENCODING=QUOTED-PRINTABLE:Premi=E8re ligne=0D=0A=\r\n"
                          "seconde ligne\r\n"
                          "KEY;TYPE=PGP;ENCODING=QUOTED-PRINTABLE:-----BEGIN PGP PUBLIC KEY BLOCK----=\r\n"
                          "-=0D=0AVersion: GnuPG v2=0D=0A=0D=0AmQENBFabc=0D=0A=3Dxyz1=0D=0A-----END P=\r\n"
                          "GP PUBLIC KEY BLOCK-----";
    expected += "\r\nx-mozilla-html:TRUE\r\nEMAIL;PREF;INTERNET:jean@example.org\r\nURL:http://example.org\r\n"
                "ADR;WORK:;;1 rue de la Paix;Paris;;75002;France\r\nTEL;WORK:01 02 03 04 05\r\nTEL;MODEM;BBS:0800\r\n"
                "ICQ:123456\r\nEND:VCARD\r\n";
    QVERIFY2(card == expected, card.constData());
}

void TestVcard::nameFormat_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("civility");
    QTest::addColumn<QByteArray>("fn");
    QTest::newRow("first last") << 0 << QStringLiteral("Mme") << QByteArray("FN:Anne Martin");
    QTest::newRow("last first") << 1 << QStringLiteral("Mme") << QByteArray("FN:Martin Anne");
    QTest::newRow("civ first last") << 2 << QStringLiteral("Mme") << QByteArray("FN:Mme Anne Martin");
    QTest::newRow("civ last first") << 3 << QStringLiteral("Mme") << QByteArray("FN:Mme Martin Anne");
    QTest::newRow("no civility") << 2 << QString() << QByteArray("FN:Anne Martin");
}

void TestVcard::nameFormat()
{
    QFETCH(int, format);
    QFETCH(QString, civility);
    QFETCH(QByteArray, fn);
    CAbonne c = makeContact(QStringLiteral("Martin"), QStringLiteral("Anne"));
    c.civility = civility;
    VcardExportOptions options;
    options.nameFormat = format;
    QCOMPARE(lines(VcardWriter(options, {}).card(c)).at(2), fn);
}

void TestVcard::nameWithoutFirstName()
{
    CAbonne c = makeContact(QStringLiteral("Dupont"), QString());
    c.civility = QStringLiteral("Sté");
    const QByteArrayList l = lines(VcardWriter(VcardExportOptions(), {}).card(c));
    QCOMPARE(l.at(2), QByteArray("FN:Dupont"));
    QCOMPARE(l.at(3), QByteArray("N;CHARSET=WINDOWS-1252;ENCODING=QUOTED-PRINTABLE:Dupont;;;St=E9"));
}

void TestVcard::emailsOnlyFirstPreferred()
{
    CAbonne c = makeContact(QStringLiteral("A"), QStringLiteral("B"));
    c.addresses = {makeAddress(3, QStringLiteral("a@x.fr")), makeAddress(3, QStringLiteral("b@x.fr")),
                   makeAddress(3, QStringLiteral("c@x.fr"))};
    VcardExportOptions options;
    options.emails = VcardExportOptions::AllEmailsFirstPreferred;
    const QByteArray card = VcardWriter(options, {}).card(c);
    QCOMPARE(card.count("PREF"), 1);
    QVERIFY(card.contains("EMAIL;PREF;INTERNET:a@x.fr\r\nEMAIL;INTERNET:b@x.fr\r\nEMAIL;INTERNET:c@x.fr\r\n"));
    options.emails = VcardExportOptions::FirstEmail;
    QVERIFY(VcardWriter(options, {}).card(c).contains("EMAIL;INTERNET:a@x.fr\r\nEND"));
}

void TestVcard::phonesFirstOfEachType()
{
    CAbonne c = makeContact(QStringLiteral("A"), QStringLiteral("B"));
    c.phones = {makePhone(1, QStringLiteral("1")), makePhone(1, QStringLiteral("2")), makePhone(3, QStringLiteral("3"))};
    VcardExportOptions options;
    options.phones = VcardExportOptions::FirstOfEachType;
    const QByteArray card = VcardWriter(options, {}).card(c);
    QVERIFY(card.contains("TEL;HOME:1\r\nTEL;CELL:3\r\nEND:VCARD"));
    QVERIFY(!card.contains("TEL;HOME:2"));
}

void TestVcard::addressWithCountry()
{
    CAbonne c = makeContact(QStringLiteral("A"), QStringLiteral("B"));
    c.addresses = {makeAddress(1, QStringLiteral("first text line\r\nsecond text line"), QStringLiteral("not written"), 33),
                   makeAddress(1, QStringLiteral("other"), {}, 0)};
    VcardExportOptions options;
    const QByteArray card = VcardWriter(options, testCountries()).card(c);
    // Without a postal code the last line is taken for the town.
    QVERIFY(card.contains("ADR;HOME:;;first text line;second text line;;;France\r\n"));
    QVERIFY(!card.contains("other")); // first of each type
    options.addresses = VcardExportOptions::AllItems;
    QVERIFY(VcardWriter(options, testCountries()).card(c).contains("ADR;HOME:;;other;;;;\r\n"));
    c.addresses = {makeAddress(2, QStringLiteral("Bât. 3, porte 2\r\n12 rue des Lilas\r\n75001 PARIS CEDEX 01"), {}, 33)};
    const QByteArray work = VcardWriter(options, testCountries()).card(c);
    QVERIFY2(work.contains("ADR;WORK;CHARSET=WINDOWS-1252;ENCODING=QUOTED-PRINTABLE:;;B=E2t. 3\\, porte=\r\n"
                           "=202=0D=0A12 rue des Lilas;PARIS CEDEX 01;;75001;France\r\n"),
             work.constData());
    QCOMPARE(readOne(work).addresses.value(0).text, c.addresses[0].text);
}

void TestVcard::orgForms_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("both") << QStringLiteral("ACME") << QStringLiteral("Ventes") << QByteArray("ORG:ACME;Ventes\r\n");
    QTest::newRow("company only") << QStringLiteral("ACME") << QString() << QByteArray("ORG:ACME\r\n");
    QTest::newRow("service only") << QString() << QStringLiteral("Ventes") << QByteArray("ORG:;Ventes\r\n");
    QTest::newRow("none") << QString() << QString() << QByteArray();
}

void TestVcard::orgForms()
{
    QFETCH(QString, company);
    QFETCH(QString, service);
    QFETCH(QByteArray, line);
    CAbonne c = makeContact(QStringLiteral("A"), QStringLiteral("B"));
    c.company = company;
    c.service = service;
    const QByteArray card = VcardWriter(VcardExportOptions(), {}).card(c);
    if (line.isEmpty())
        QVERIFY(!card.contains("ORG"));
    else
        QVERIFY(card.contains(line));
    const CAbonne back = readOne(card);
    QCOMPARE(back.company, company);
    QCOMPARE(back.service, service);
}

void TestVcard::skipsWithoutEmail()
{
    CAbonne c = makeContact(QStringLiteral("A"), QStringLiteral("B"));
    VcardExportOptions options;
    QVERIFY(VcardWriter(options, {}).skips(c));
    c.addresses.append(makeAddress(3, QStringLiteral("a@b.c")));
    QVERIFY(!VcardWriter(options, {}).skips(c));
    options.onlyWithEmail = false;
    QVERIFY(!VcardWriter(options, {}).skips(makeContact(QStringLiteral("A"), QString())));
}

void TestVcard::unencodableTextInUtf8()
{
    CAbonne c = makeContact(QStringLiteral("Wałęsa"), QStringLiteral("Lech"));
    c.profession = QStringLiteral("Électricien €");
    const QByteArray card = VcardWriter(VcardExportOptions(), {}).card(c);
    QVERIFY(card.contains("N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Wa=C5=82=C4=99sa;Lech;;\r\n"));
    // One encoding per card: the code-page text beside it goes in UTF-8 too.
    QVERIFY(card.contains("TITLE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C3=89lectricien =E2=82=AC\r\n"));
    const CAbonne back = readOne(card);
    QCOMPARE(back.name, c.name);
    QCOMPARE(back.firstName, c.firstName);
    QCOMPARE(back.profession, c.profession);
}

void TestVcard::oneEncodingPerCard_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("all code page") << QStringLiteral("Lefèvre") << QStringLiteral("Très «bien» €") << false;
    QTest::newRow("name needs utf-8") << QStringLiteral("Wałęsa") << QStringLiteral("Très «bien» €") << true;
    QTest::newRow("notes need utf-8") << QStringLiteral("Lefèvre") << QStringLiteral("Łódź:\r\nlà") << true;
    QTest::newRow("ascii with utf-8 notes") << QStringLiteral("Smith") << QStringLiteral("Ōsaka") << true;
}

void TestVcard::oneEncodingPerCard()
{
    QFETCH(QString, name);
    QFETCH(QString, notes);
    QFETCH(bool, utf8);
    CAbonne c = makeContact(name, QStringLiteral("Zoë"));
    c.profession = QStringLiteral("Ingénieur");
    c.company = QStringLiteral("ACME");
    c.notes = notes;
    c.addresses.append(makeAddress(3, QStringLiteral("zoe@exemple.fr")));
    VcardExportOptions options;
    options.notes = true;
    const QByteArray card = VcardWriter(options, {}).card(c);
    // The card is 7-bit; each property holding more than ASCII names the one charset of the
    // card, and plain ASCII properties name none.
    QVERIFY(std::all_of(card.cbegin(), card.cend(), [](char ch) { return quint8(ch) < 0x80; }));
    const QByteArray charset = utf8 ? ";CHARSET=UTF-8;" : ";CHARSET=WINDOWS-1252;";
    for (const QByteArray& line : card.split('\n')) {
        if (line.startsWith("N;") || line.startsWith("FN;") || line.startsWith("TITLE"))
            QVERIFY2(line.contains(charset), line.constData());
        if (line.startsWith("EMAIL") || line.startsWith("ORG") || line.startsWith("x-mozilla"))
            QVERIFY(!line.contains("CHARSET"));
    }
    QCOMPARE(card.contains(";CHARSET=UTF-8"), utf8);
    QCOMPARE(card.contains(";CHARSET=WINDOWS-1252"), !utf8);
    const CAbonne back = readOne(card);
    QCOMPARE(back.name, c.name);
    QCOMPARE(back.profession, c.profession);
    QCOMPARE(back.notes, c.notes);
}

void TestVcard::notesWithColonsStayWhole()
{
    CAbonne c = makeContact(QStringLiteral("Dupont"), QStringLiteral("Jean"));
    c.notes = QStringLiteral("Rendez-vous:\r\n\r\nHeure: 10:30 é=ok\r\nfin");
    VcardExportOptions options;
    options.notes = true;
    const QByteArray card = VcardWriter(options, {}).card(c);
    QVERIFY(card.contains("NOTE;CHARSET=WINDOWS-1252;ENCODING=QUOTED-PRINTABLE:"));
    QCOMPARE(readOne(card).notes, c.notes);
}

void TestVcard::voiceAndPhoto()
{
    CAbonne c = makeContact(QStringLiteral("Dupont"), QStringLiteral("Jean"));
    QByteArray voice("RIFF\x10\x00\x00\x00WAVEfmt ", 16);
    voice += QByteArray(200, '\x7f');
    c.voice = voice;
    c.photo.SetFromDib(QByteArray(40, '\0'));
    VcardExportOptions options = everything();
    bool photoFailed = false;
    const QByteArray card = VcardWriter(options, {}).card(c, &photoFailed);
    QVERIFY(card.contains("SOUND;ENCODING=BASE64;TYPE=WAVE:\r\n UklGR"));
    for (const QByteArray& line : lines(card))
        QVERIFY(line.size() <= 75);
    QCOMPARE(card.contains("PHOTO;"), !photoFailed);
    QCOMPARE(readOne(card).voice, voice);
    QVERIFY(VcardWriter::photoFailureText(c).startsWith(QStringLiteral("La photo de Dupont Jean\n")));
}

void TestVcard::photoRoundTrip()
{
    // A 2 x 2 picture of 24 bits, rows padded to 8 bytes.
    QByteArray dib(40, '\0');
    qToLittleEndian<quint32>(40, dib.data());
    qToLittleEndian<qint32>(2, dib.data() + 4);
    qToLittleEndian<qint32>(2, dib.data() + 8);
    qToLittleEndian<quint16>(1, dib.data() + 12);
    qToLittleEndian<quint16>(24, dib.data() + 14);
    qToLittleEndian<quint32>(16, dib.data() + 20);
    dib += QByteArray::fromHex("0000ff00ff000000ff000000ffffff00");
    CAbonne c = makeContact(QStringLiteral("Dupont"), QStringLiteral("Jean"));
    c.photo.SetFromDib(dib);
    VcardExportOptions options;
    options.photo = true;
    bool failed = true;
    const QByteArray card = VcardWriter(options, {}).card(c, &failed);
    QVERIFY(!failed);
    QVERIFY(card.contains("PHOTO;ENCODING=BASE64;TYPE=BMP:\r\n Qk"));
    const CAbonne back = readOne(card);
    QVERIFY(!back.photo.isEmpty());
    QCOMPARE(back.photo.dib().left(20), dib.left(20)); // size, planes, bits, compression
    QCOMPARE(back.photo.dib().mid(40, 16), dib.mid(40));
}

void TestVcard::fileNamesNumbered()
{
    QTemporaryDir dir;
    VcardExportOptions options;
    options.onlyWithEmail = false;
    options.directory = dir.path();
    const VcardWriter writer(options, {});
    const CAbonne c = makeContact(QStringLiteral("Dupont"), QStringLiteral("Jean"));
    const CAbonne noFirst = makeContact(QStringLiteral("Dupont"), QString());
    VcardWriter::Report report = writer.exportContacts({c, c, noFirst});
    QCOMPARE(report.messageId, 0);
    QCOMPARE(report.files, (QStringList{dir.filePath(QStringLiteral("Dupont Jean.vcf")),
                                        dir.filePath(QStringLiteral("Dupont Jean #2.vcf")),
                                        dir.filePath(QStringLiteral("Dupont.vcf"))}));
    report = writer.exportContacts({c});
    QCOMPARE(report.files, QStringList{dir.filePath(QStringLiteral("Dupont Jean #3.vcf"))});
    QFile file(dir.filePath(QStringLiteral("Dupont Jean.vcf")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("BEGIN:VCARD\r\n"));
}

void TestVcard::fileNameCannotLeaveFolder()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("inner")));
    VcardExportOptions options;
    options.onlyWithEmail = false;
    options.directory = dir.filePath(QStringLiteral("inner"));
    const VcardWriter::Report report = VcardWriter(options, {}).exportContacts({makeContact(QStringLiteral("../x"), QString())});
    QCOMPARE(report.messageId, 0);
    QCOMPARE(report.files.size(), 1);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("inner/.._x.vcf"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.vcf"))));
}

void TestVcard::cannotCreateReports1084()
{
    QTemporaryDir dir;
    VcardExportOptions options;
    options.onlyWithEmail = false;
    options.directory = dir.filePath(QStringLiteral("missing"));
    const VcardWriter::Report report = VcardWriter(options, {}).exportContacts({makeContact(QStringLiteral("A"), QString())});
    QCOMPARE(report.messageId, 1084);
    QVERIFY(report.files.isEmpty());
}

void TestVcard::optionsSettings()
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("s.ini")));
    VcardExportOptions defaults = VcardExportOptions::load(store);
    QCOMPARE(defaults.emails, 1);
    QCOMPARE(defaults.urls, 2);
    QVERIFY(defaults.onlyWithEmail);
    QVERIFY(defaults.mozillaHtml);
    QVERIFY(!defaults.photo);
    VcardExportOptions changed = everything();
    changed.directory = QStringLiteral("/tmp/cartes");
    changed.photoFormat = VcardExportOptions::PhotoTiffLzw;
    changed.save(store);
    QCOMPARE(store.setting(QStringLiteral("ExportVcardOptionFormatPhoto"), 0), 5);
    QCOMPARE(store.setting(QStringLiteral("ExportVcardOptionCreerSiMail"), 1), 0);
    const VcardExportOptions back = VcardExportOptions::load(store);
    QCOMPARE(back.directory, changed.directory);
    QCOMPARE(back.photoFormat, 5);
    QVERIFY(back.pgpKeys && back.icq && back.voice);
    store.setSetting(QStringLiteral("ExportVcardOptionTels"), 9);
    QCOMPARE(VcardExportOptions::load(store).phones, 2);
}

void TestVcard::onlyFirstCard()
{
    ContactDocument doc;
    const QByteArray two = "BEGIN:VCARD\r\nN:Un;A\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN:Deux;B\r\nEND:VCARD\r\n";
    QCOMPARE(VcardReader(context()).importFirstCard(two, doc), 0);
    QCOMPARE(doc.contacts.size(), 1);
    QCOMPARE(doc.contacts[0].name, QStringLiteral("Un"));
    QCOMPARE(doc.contacts[0].firstName, QStringLiteral("A"));
}

void TestVcard::notACard_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("text") << QByteArray("hello:world") << false;
    QTest::newRow("leading blank") << QByteArray("\r\nBEGIN:VCARD\r\nN:A\r\nEND:VCARD") << false;
    QTest::newRow("spaces") << QByteArray("begin : vcard\r\nN:A\r\nEND:VCARD") << true;
    QTest::newRow("space after") << QByteArray("BEGIN: VCARD\r\nN:A\r\n") << true;
    QTest::newRow("bom") << QByteArray("\xEF\xBB\xBF" "BEGIN:VCARD\r\nN:A\r\nEND:VCARD") << true;
    QTest::newRow("no name") << QByteArray("BEGIN:VCARD\r\nTEL:1\r\nEND:VCARD") << false;
    QTest::newRow("no colon at all") << QByteArray("BEGIN:VCARD\r\n\r\n\r\n") << false;
}

void TestVcard::notACard()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    bool ok = false;
    readOne(bytes, &ok);
    QCOMPARE(ok, accepted);
}

void TestVcard::civility_data()
{
    QTest::addColumn<QByteArray>("n");
    QTest::addColumn<int>("text");
    QTest::newRow("mrs") << QByteArray("Smith;John;;Mrs") << 1038;
    QTest::newRow("m.") << QByteArray("Dupont;Jean;;M.") << 1040;
    QTest::newRow("mr") << QByteArray("Smith;John;;Mr") << 1040;
    QTest::newRow("miss") << QByteArray("Smith;Ann;;Miss") << 1039;
    QTest::newRow("mademoiselle") << QByteArray("A;B;;mademoiselle") << 1039;
    QTest::newRow("madame") << QByteArray("A;B;;Madame") << 1038;
    QTest::newRow("later wins") << QByteArray("A;B;;Mme;Monsieur") << 1040;
    QTest::newRow("none") << QByteArray("A;B;;Dr") << 0;
    QTest::newRow("in first name") << QByteArray("A;Mr;;") << 0;
}

void TestVcard::civility()
{
    QFETCH(QByteArray, n);
    QFETCH(int, text);
    const CAbonne c = readOne("BEGIN:VCARD\r\nVERSION:2.1\r\nN:" + n + "\r\nEND:VCARD\r\n");
    QCOMPARE(c.civility, text ? StringTable::text(text) : QString());
}

void TestVcard::adrWithCountry()
{
    const CAbonne c = readOne("BEGIN:VCARD\r\nN:Dupont;Jean\r\nADR;HOME:;;12 rue Haute;Lyon;;69001;France\r\nEND:VCARD\r\n");
    QCOMPARE(c.addresses.size(), 1);
    const CAdresse& a = c.addresses[0];
    QCOMPARE(a.type, quint16(1));
    QCOMPARE(a.firstLine, QStringLiteral("Dupont Jean"));
    QCOMPARE(a.text, QStringLiteral("12 rue Haute\r\n69001 Lyon"));
    QCOMPARE(a.countryId, 33);
    QCOMPARE(a.envelopeFormat, QStringLiteral("DL"));
}

void TestVcard::adrForms_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("country");
    QTest::newRow("no semicolon") << QByteArray("ADR:rue") << 0 << 0 << QString() << QString() << 0;
    QTest::newRow("unknown country") << QByteArray("ADR;WORK:Bureau;;1 rue;Atlantis") << 1 << 2
                                     << QStringLiteral("Bureau") << QStringLiteral("1 rue\r\nAtlantis") << 0;
    QTest::newRow("dom") << QByteArray("ADR;DOM:;;rue;belgique") << 1 << 1 << QStringLiteral("N") << QStringLiteral("rue") << 32;
    QTest::newRow("final semicolon") << QByteArray("ADR:;;rue;") << 1 << 0 << QStringLiteral("N") << QStringLiteral("rue") << 0;
    QTest::newRow("no country") << QByteArray("ADR:;;a;b;") << 1 << 0 << QStringLiteral("N") << QStringLiteral("a\r\nb") << 0;
}

void TestVcard::adrForms()
{
    QFETCH(QByteArray, line);
    QFETCH(int, count);
    QFETCH(int, type);
    QFETCH(QString, firstLine);
    QFETCH(QString, text);
    QFETCH(int, country);
    const CAbonne c = readOne("BEGIN:VCARD\r\nN:N\r\n" + line + "\r\nEND:VCARD\r\n");
    QCOMPARE(c.addresses.size(), count);
    if (count == 0)
        return;
    QCOMPARE(int(c.addresses[0].type), type);
    QCOMPARE(c.addresses[0].firstLine, firstLine);
    QCOMPARE(c.addresses[0].text, text);
    QCOMPARE(c.addresses[0].countryId, country);
}

void TestVcard::telTypes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("type");
    QTest::newRow("plain") << QByteArray("TEL") << 0;
    QTest::newRow("voice") << QByteArray("TEL;VOICE") << 0;
    QTest::newRow("home") << QByteArray("TEL;HOME") << 1;
    QTest::newRow("work fax") << QByteArray("TEL;WORK;FAX") << 5;
    QTest::newRow("msg") << QByteArray("TEL;MSG") << 6;
    QTest::newRow("cell") << QByteArray("TEL;CELL") << 3;
    QTest::newRow("car") << QByteArray("TEL;CAR") << 3;
    QTest::newRow("pager") << QByteArray("TEL;PAGER") << 4;
    QTest::newRow("modem") << QByteArray("TEL;MODEM;BBS") << 7;
    QTest::newRow("type list") << QByteArray("TEL;TYPE=CELL,VOICE") << 3;
    QTest::newRow("lower case") << QByteArray("tel;type=home") << 1;
}

void TestVcard::telTypes()
{
    QFETCH(QByteArray, name);
    QFETCH(int, type);
    const CAbonne c = readOne("BEGIN:VCARD\r\nN:N\r\n" + name + ":01 23\r\nEND:VCARD\r\n");
    QCOMPARE(c.phones.size(), 1);
    QCOMPARE(int(c.phones[0].type), type);
    QCOMPARE(c.phones[0].number, QStringLiteral("01 23"));
}

void TestVcard::prefGoesFirst()
{
    const CAbonne c = readOne("BEGIN:VCARD\r\nN:N\r\nEMAIL:a@x\r\nURL:http://u\r\nEMAIL;PREF:b@x\r\nTEL:1\r\nTEL;PREF;HOME:2\r\n"
                              "ICQ:42\r\nEND:VCARD\r\n");
    QCOMPARE(c.addresses.size(), 3);
    QCOMPARE(c.addresses[0].text, QStringLiteral("b@x"));
    QCOMPARE(c.addresses[1].text, QStringLiteral("a@x"));
    QCOMPARE(c.phones.size(), 3);
    QCOMPARE(c.phones[0].number, QStringLiteral("2"));
    QCOMPARE(c.phones[2].type, quint16(CTelephone::Command));
    QCOMPARE(c.phones[2].annotation, QStringLiteral("ICQ"));
}

void TestVcard::nameFromEmail()
{
    const CAbonne c = readOne("BEGIN:VCARD\r\nEMAIL;INTERNET:jean@example.org\r\nEND:VCARD\r\n");
    QCOMPARE(c.name, QStringLiteral("jean@example.org"));
    QVERIFY(c.firstName.isEmpty());
}

void TestVcard::nameFromFormattedName()
{
    QCOMPARE(readOne("BEGIN:VCARD\r\nFN:Jean Dupont de la Tour\r\nEND:VCARD").name, QStringLiteral("Dupont de la Tour"));
    QCOMPARE(readOne("BEGIN:VCARD\r\nFN:Jean Dupont\r\nEND:VCARD").firstName, QStringLiteral("Jean"));
    QCOMPARE(readOne("BEGIN:VCARD\r\nFN: Dupont\r\nEND:VCARD").name, QStringLiteral(" Dupont"));
}

void TestVcard::birthday_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("date");
    QTest::newRow("compact") << QByteArray("BDAY:19700305") << Dates::make(5, 3, 1970);
    QTest::newRow("dashes") << QByteArray("BDAY:1970-03-05") << Dates::make(5, 3, 1970);
    QTest::newRow("with time") << QByteArray("BDAY:1970-03-05T00:00:00Z") << Dates::make(5, 3, 1970);
    QTest::newRow("parameter") << QByteArray("BDAY;VALUE=date:19700305") << Dates::make(5, 3, 1970);
    QTest::newRow("impossible") << QByteArray("BDAY:19700231") << 0;
    QTest::newRow("no year") << QByteArray("BDAY:--0305") << 0;
}

void TestVcard::birthday()
{
    QFETCH(QByteArray, line);
    QFETCH(int, date);
    const CAbonne c = readOne("BEGIN:VCARD\r\nN:N\r\n" + line + "\r\nEND:VCARD\r\n");
    if (date == 0) {
        QVERIFY(c.dates.isEmpty());
        return;
    }
    QCOMPARE(c.dates.size(), 1);
    QCOMPARE(c.dates[0].type, quint16(0));
    QCOMPARE(c.dates[0].date, date);
}

void TestVcard::base64SoundSplitLines()
{
    const QByteArray voice = "RIFF0000WAVEfmt some sound bytes that span more than one line of base64 text!";
    const QByteArray encoded = Base64Text::encode(voice);
    const CAbonne whole = readOne("BEGIN:VCARD\r\nN:N\r\nSOUND;ENCODING=BASE64;TYPE=WAVE:" + encoded + "\r\nEND:VCARD");
    const CAbonne split = readOne("BEGIN:VCARD\r\nN:N\r\nSOUND;ENCODING=BASE64;TYPE=WAVE:\r\n  " + encoded.left(20) + "\r\n  "
                                  + encoded.mid(20) + "\r\n\r\nEND:VCARD");
    QCOMPARE(whole.voice, voice);
    QCOMPARE(split.voice, voice);
}

void TestVcard::keysAndHtml()
{
    QByteArray card = "BEGIN:VCARD\r\nN:N\r\nKEY;TYPE=PGP:\r\n";
    card += PublicKey;
    card += "\r\nKEY;TYPE=X509:abc\r\nEMAIL:a@b\r\nX-MOZILLA-HTML:true\r\nEND:VCARD";
    const CAbonne c = readOne(card);
    QCOMPARE(c.keys.size(), 1);
    QCOMPARE(c.keys[0].title, StringTable::text(1088));
    QCOMPARE(c.keys[0].secret, QString::fromLatin1(PublicKey));
    QCOMPARE(c.addresses[0].htmlFlag, quint16(1));
}

void TestVcard::listBitAndEnvelope()
{
    ContactDocument doc;
    VcardImportContext ctx = context();
    ctx.listBit = 4;
    const int index = VcardReader(ctx).importFirstCard("BEGIN:VCARD\r\nN:N\r\nEND:VCARD", doc);
    QCOMPARE(doc.contacts[index].listsMask, quint64(4));
}

void TestVcard::fullDocumentRefused()
{
    ContactDocument doc;
    doc.contacts.resize(20000);
    int message = 0;
    QCOMPARE(VcardReader(context()).importFirstCard("BEGIN:VCARD\r\nN:N\r\nEND:VCARD", doc, &message), -1);
    QCOMPARE(message, 1025);
    QCOMPARE(doc.contacts.size(), 20000);
    doc.contacts.resize(19999);
    QCOMPARE(VcardReader(context()).importFirstCard("BEGIN:VCARD\r\nN:N\r\nEND:VCARD", doc, &message), 19999);
    QCOMPARE(message, 0);
}

void TestVcard::modernCards_data()
{
    QTest::addColumn<QByteArray>("card");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("address");

    QTest::newRow("3.0 folded escaped utf-8")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:M\xc3\xbcller\\, Jr.;J\xc3\xa9r\xc3\xb4me;;;\r\n"
                      "NOTE:Ligne un\\nligne deux\\; fin: ok\r\n  suite\r\nTEL;TYPE=CELL,VOICE:tel:+33 6\r\n"
                      "ADR;TYPE=home:;;1 rue\\nB\xc3\xa2timent A;Paris;;75001;France\r\nEND:VCARD\r\n")
        << QStringLiteral("Müller, Jr.") << QStringLiteral("Jérôme") << QStringLiteral("Ligne un\r\nligne deux; fin: ok suite")
        << QStringLiteral("+33 6") << QStringLiteral("1 rue\r\nBâtiment A\r\n75001 Paris");
    QTest::newRow("4.0 utf-8")
        << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:\xc5\x81ucja Nowak\r\nTEL;VALUE=uri;TYPE=\"voice,cell\":tel:+48-22\r\n"
                      "END:VCARD\r\n")
        << QStringLiteral("Nowak") << QStringLiteral("Łucja") << QString() << QStringLiteral("+48-22") << QString();
    QTest::newRow("2.1 quoted-printable")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Fran=C3=A7ois;=C3=89lise\r\n"
                      "NOTE;ENCODING=QUOTED-PRINTABLE:un=0D=0Adeux, tr=\r\nois: quatre\r\nTEL;CELL:06\r\nEND:VCARD\r\n")
        << QStringLiteral("François") << QStringLiteral("Élise") << QStringLiteral("un\r\ndeux, trois: quatre")
        << QStringLiteral("06") << QString();
    QTest::newRow("2.1 cp1252 stays bytes")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN:H\xe9l\xe8ne;Andr\xe9\r\nNOTE:a\\nb\r\nEND:VCARD\r\n")
        << QStringLiteral("Hélène") << QStringLiteral("André") << QStringLiteral("a\\nb") << QString() << QString();
    QTest::newRow("2.1 valid utf-8 file")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN:H\xc3\xa9l\xc3\xa8ne;Zo\xc3\xab\r\nEND:VCARD\r\n")
        << QStringLiteral("Hélène") << QStringLiteral("Zoë") << QString() << QString() << QString();
    QTest::newRow("2.1 continuation lines")
        << QByteArray("BEGIN:VCARD\r\nN:A;B\r\nNOTE:un\r\ndeux\r\n  trois\r\nEND:VCARD\r\n")
        << QStringLiteral("A") << QStringLiteral("B") << QStringLiteral("un\r\ndeux\r\n  trois") << QString() << QString();
    QTest::newRow("grouped")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:A;B;;;\r\nitem1.TEL;type=WORK:07\r\nEND:VCARD\r\n")
        << QStringLiteral("A") << QStringLiteral("B") << QString() << QStringLiteral("07") << QString();
}

void TestVcard::modernCards()
{
    QFETCH(QByteArray, card);
    QFETCH(QString, name);
    QFETCH(QString, firstName);
    QFETCH(QString, notes);
    QFETCH(QString, phone);
    QFETCH(QString, address);
    bool ok = false;
    const CAbonne c = readOne(card, &ok);
    QVERIFY(ok);
    QCOMPARE(c.name, name);
    QCOMPARE(c.firstName, firstName);
    QCOMPARE(c.notes, notes);
    QCOMPARE(c.phones.isEmpty() ? QString() : c.phones[0].number, phone);
    if (!address.isEmpty()) {
        QCOMPARE(c.addresses.size(), 1);
        QCOMPARE(c.addresses[0].text, address);
        QCOMPARE(c.addresses[0].countryId, 33);
    }
}

void TestVcard::allCards()
{
    ContactDocument doc;
    const QByteArray file = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Un A\r\nEND:VCARD\r\n\r\nBEGIN:VCARD\r\nVERSION:3.0\r\n"
                            "TEL:1\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN:Deux;B\r\nEND:VCARD";
    int message = -1;
    QCOMPARE(VcardReader(context()).importAllCards(file, doc, &message), 2);
    QCOMPARE(message, 0);
    QCOMPARE(doc.contacts.size(), 2);
    QCOMPARE(doc.contacts[0].name, QStringLiteral("A"));
    QCOMPARE(doc.contacts[1].name, QStringLiteral("Deux"));
}

void TestVcard::repeatedValuesReadByTheirCard()
{
    // The same bytes read as each card's version, parameters and property make them: a value
    // met again in a later card is not simply taken over. The last note makes the file no UTF-8.
    const QByteArray file = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Un\r\nNOTE:x\\;y\r\nTITLE:\xC3\xA9\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Deux\r\nNOTE:x\\;y\r\nORG:x\\;y\r\nTITLE:\xC3\xA9\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Trois\r\nTITLE;CHARSET=UTF-8:\xC3\xA9\r\nNOTE:\xE9\r\nEND:VCARD\r\n";
    ContactDocument doc;
    QCOMPARE(VcardReader(context()).importAllCards(file, doc), 3);
    QCOMPARE(doc.contacts[0].name, QStringLiteral("Deux"));
    QCOMPARE(doc.contacts[0].notes, QStringLiteral("x;y"));
    QCOMPARE(doc.contacts[0].company, QStringLiteral("x,y"));
    QCOMPARE(doc.contacts[0].profession, QStringLiteral("é"));
    QCOMPARE(doc.contacts[1].name, QStringLiteral("Trois"));
    QCOMPARE(doc.contacts[1].profession, QStringLiteral("é"));
    QCOMPARE(doc.contacts[1].notes, QStringLiteral("é"));
    QCOMPARE(doc.contacts[2].name, QStringLiteral("Un"));
    QCOMPARE(doc.contacts[2].notes, QStringLiteral("x\\;y"));
    QCOMPARE(doc.contacts[2].profession, QStringLiteral("Ã©"));
}

void TestVcard::roundTrip()
{
    CAbonne c = makeContact(QStringLiteral("Çà-et-là"), QStringLiteral("Œdipe"));
    c.civility = StringTable::text(1039);
    c.profession = QStringLiteral("Sœur ½ «docteur»");
    c.company = QStringLiteral("Société ™");
    c.service = QStringLiteral("Ventes €");
    c.notes = QStringLiteral("Ligne ü\r\nLigne ß\r\nΩmega: 3");
    CDateNaissance birth;
    birth.date = Dates::make(29, 2, 2000);
    c.dates = {birth};
    CAdresse mail = makeAddress(3, QStringLiteral("œ@example.org"));
    mail.htmlFlag = 1;
    c.addresses = {makeAddress(0, QStringLiteral("5 allée des Érables\r\nBâle"), {}, 32), mail,
                   makeAddress(4, QStringLiteral("http://ex.org/é"))};
    c.phones = {makePhone(3, QStringLiteral("+33 6 00")), makePhone(5, QStringLiteral("+33 1 99"))};
    c.keys = {CSecurite{QString::fromLatin1(PublicKey), QStringLiteral("clé")}};

    const QByteArray card = VcardWriter(everything(), testCountries()).card(c);
    ContactDocument doc;
    const int index = VcardReader(context()).importFirstCard(card, doc);
    QVERIFY(index >= 0);
    const CAbonne& back = doc.contacts[index];
    QCOMPARE(back.name, c.name);
    QCOMPARE(back.firstName, c.firstName);
    QCOMPARE(back.civility, c.civility);
    QCOMPARE(back.profession, c.profession);
    QCOMPARE(back.company, c.company);
    QCOMPARE(back.service, c.service);
    QCOMPARE(back.notes, c.notes);
    QCOMPARE(back.dates.size(), 1);
    QCOMPARE(back.dates[0].date, birth.date);
    QCOMPARE(back.keys.size(), 1);
    QCOMPARE(back.keys[0].secret, c.keys[0].secret);
    QCOMPARE(back.phones.size(), 2);
    QCOMPARE(back.phones[1].number, c.phones[1].number);
    QCOMPARE(back.phones[1].type, quint16(5));
    QCOMPARE(back.addresses.size(), 3);
    QCOMPARE(back.addresses[0].text, mail.text); // PREF puts the first e-mail in front
    QCOMPARE(back.addresses[0].htmlFlag, quint16(1));
    QCOMPARE(back.addresses[1].text, c.addresses[2].text);
    QCOMPARE(back.addresses[2].text, c.addresses[0].text);
    QCOMPARE(back.addresses[2].countryId, 32);
}

// What the 2.1 export writes, python3-vobject reads back exactly: charsets named, multi-line and
// long values quoted-printable, every line within 75 octets, photos and voices folded.
void TestVcard::outsideReaderTakes21()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CAbonne latin = makeContact(QStringLiteral("Lefèvre"), QStringLiteral("Hélène"));
    latin.civility = QStringLiteral("Mme");
    latin.profession = QStringLiteral("Ingénieure en chef, «études»");
    latin.notes = QStringLiteral("Première ligne\r\nseconde: ligne\r\n\r\nfin €  ");
    latin.addresses = {makeAddress(CAdresse::Email, QStringLiteral("helene@exemple.fr")),
                       makeAddress(CAdresse::Web, QStringLiteral("https://exemple.fr/") + QString(90, u'x'))};
    latin.phones = {makePhone(CTelephone::Fax, QStringLiteral("01 02 03 04 05"))};
    latin.voice = QByteArray("RIFF\\x10\\x00\\x00\\x00WAVEfmt ", 16) + QByteArray(300, '\x7f');
    CAbonne wide = makeContact(QStringLiteral("Wałęsa"), QStringLiteral("Lech"));
    wide.notes = QString(40, u'ż') + QStringLiteral("\r\n") + QString(120, u'a');
    wide.addresses = {makeAddress(CAdresse::Email, QStringLiteral("lech@exemple.pl"))};
    VcardExportOptions options = everything();
    options.directory = dir.path();
    options.photo = false;
    const VcardWriter::Report report = VcardWriter(options, testCountries()).exportContacts({latin, wide});
    QCOMPARE(report.files.size(), 2);
    for (const QString& file : report.files) {
        const QByteArray bytes = TestFiles::read(file);
        QVERIFY(std::all_of(bytes.cbegin(), bytes.cend(), [](char ch) { return quint8(ch) < 0x80; }));
        for (const QByteArray& line : lines(bytes))
            QVERIFY2(line.size() <= 75, line.constData());
    }

    const QJsonDocument json = runPython(QStringLiteral(
        "import json, sys, vobject\n"
        "out = []\n"
        "for path in sys.argv[1:]:\n"
        "    with open(path, encoding='utf-8', newline='') as f:\n"
        "        card = vobject.readOne(f.read(), allowQP=True)\n"
        "    out.append({'fn': card.fn.value, 'family': card.n.value.family, 'given': card.n.value.given,\n"
        "                'title': card.title.value if hasattr(card, 'title') else '',\n"
        "                'note': card.note.value, 'url': card.url.value if hasattr(card, 'url') else '',\n"
        "                'sound': len(card.sound.value) if hasattr(card, 'sound') else 0})\n"
        "print(json.dumps(out))\n"), report.files);
    const QJsonArray cards = json.array();
    QCOMPARE(cards.size(), 2);
    const QJsonObject first = cards[0].toObject();
    QCOMPARE(first[u"fn"].toString(), QStringLiteral("Hélène Lefèvre"));
    QCOMPARE(first[u"family"].toString(), latin.name);
    QCOMPARE(first[u"given"].toString(), latin.firstName);
    QCOMPARE(first[u"title"].toString(), latin.profession);
    QCOMPARE(first[u"note"].toString(), latin.notes);
    QCOMPARE(first[u"url"].toString(), latin.addresses[1].text);
    QCOMPARE(first[u"sound"].toInt(), latin.voice.size());
    const QJsonObject second = cards[1].toObject();
    QCOMPARE(second[u"family"].toString(), wide.name);
    QCOMPARE(second[u"note"].toString(), wide.notes);

    // And the program's own reader takes the same files back.
    const CAbonne back = readOne(TestFiles::read(report.files[0]));
    QCOMPARE(back.notes, latin.notes);
    QCOMPARE(back.profession, latin.profession);
    QCOMPARE(back.voice, latin.voice);
    QCOMPARE(readOne(TestFiles::read(report.files[1])).notes, wide.notes);
}

// The 4.0 export: UTF-8, phones as tel: URIs, addresses with their printed label; read back by
// python3-vobject and by the program.
void TestVcard::version40OneFile()
{
    CAbonne c = makeContact(QStringLiteral("Lefèvre"), QStringLiteral("Hélène"));
    c.notes = QStringLiteral("Ligne un\r\nligne deux, trois; quatre");
    c.addresses = {makeAddress(CAdresse::Email, QStringLiteral("helene@exemple.fr")),
                   makeAddress(CAdresse::Work, QStringLiteral("Domaine des Pins\r\n12 rue de l'Église\r\n42000 Saint-Étienne"), {}, 33)};
    c.phones = {makePhone(CTelephone::Fax, QStringLiteral("04 77 00 00 00")),
                makePhone(CTelephone::Mobile, QStringLiteral("+33 6 12 34 56 78"))};
    CAbonne other = makeContact(QStringLiteral("Nowak"), QStringLiteral("Łucja"));
    const QByteArray bytes = Vcard30Writer(Vcard30Writer::fullOptions(), testCountries(), Vcard30Writer::Version::V40)
                                 .cards({c, other});
    QVERIFY(bytes.contains("VERSION:4.0\r\n"));
    QVERIFY(bytes.contains("TEL;VALUE=uri;TYPE=\"fax\":tel:04-77-00-00-00\r\n"));
    QVERIFY(bytes.contains("TEL;VALUE=uri;TYPE=\"cell,voice\":tel:+33-6-12-34-56-78\r\n"));
    QVERIFY(bytes.contains("UID:urn:uuid:"));
    const QString unfolded = QString::fromUtf8(bytes).replace(QLatin1String("\r\n "), QString());
    QVERIFY2(unfolded.contains(QStringLiteral("ADR;TYPE=work;LABEL=\"Domaine des Pins\\n12 rue de l'Église\\n42000 Saint-Étienne\\nFrance\":"
                                              ";;Domaine des Pins\\n12 rue de l'Église;Saint-Étienne;;42000;France\r\n")),
             qPrintable(unfolded));
    QStringDecoder decoder(QStringDecoder::Utf8);
    decoder(bytes);
    QVERIFY(!decoder.hasError());
    for (const QByteArray& line : lines(bytes))
        QVERIFY2(line.size() <= 75, line.constData());

    QTemporaryDir dir;
    const QString path = TestFiles::write(dir.filePath(QStringLiteral("all.vcf")), bytes);
    const QJsonDocument json = runPython(QStringLiteral(
        "import json, sys, vobject\n"
        "out = []\n"
        "with open(sys.argv[1], encoding='utf-8', newline='') as f:\n"
        "    for card in vobject.readComponents(f.read()):\n"
        "        item = {'version': card.version.value, 'family': card.n.value.family, 'given': card.n.value.given,\n"
        "                'tel': [t.value for t in card.contents.get('tel', [])]}\n"
        "        if hasattr(card, 'note'): item['note'] = card.note.value\n"
        "        if hasattr(card, 'adr'):\n"
        "            a = card.adr.value\n"
        "            item['adr'] = [a.street, a.city, a.code, a.country]\n"
        "            item['label'] = card.adr.params.get('LABEL', [''])[0]\n"
        "        out.append(item)\n"
        "print(json.dumps(out))\n"), {path});
    const QJsonArray cards = json.array();
    QCOMPARE(cards.size(), 2);
    const QJsonObject first = cards[0].toObject();
    QCOMPARE(first[u"version"].toString(), QStringLiteral("4.0"));
    QCOMPARE(first[u"family"].toString(), c.name);
    QCOMPARE(first[u"given"].toString(), c.firstName);
    QCOMPARE(first[u"note"].toString(), QStringLiteral("Ligne un\nligne deux, trois; quatre"));
    QCOMPARE(first[u"tel"].toArray(), (QJsonArray{QStringLiteral("tel:04-77-00-00-00"), QStringLiteral("tel:+33-6-12-34-56-78")}));
    QCOMPARE(first[u"adr"].toArray(), (QJsonArray{QStringLiteral("Domaine des Pins\n12 rue de l'Église"), QStringLiteral("Saint-Étienne"),
                                                  QStringLiteral("42000"), QStringLiteral("France")}));
    QCOMPARE(cards[1].toObject()[u"given"].toString(), other.firstName);

    ContactDocument document;
    QCOMPARE(VcardReader(context()).importAllCards(bytes, document), 2);
    const CAbonne& back = document.contacts[0];
    QCOMPARE(back.name, c.name);
    QCOMPARE(back.notes, c.notes);
    QCOMPARE(back.phones.size(), 2);
    QCOMPARE(int(back.phones[0].type), int(CTelephone::Fax));
    QCOMPARE(int(back.phones[1].type), int(CTelephone::Mobile));
    QCOMPARE(back.addresses.size(), 2);
    QCOMPARE(int(back.addresses[1].type), int(CAdresse::Work)); // "Domaine" in the label is no DOM
    QCOMPARE(back.addresses[1].text, c.addresses[1].text);
    QCOMPARE(back.addresses[1].countryId, 33);
}

ZORVIK_TEST_GUILESS_MAIN(TestVcard)
#include "tst_vcard.moc"
