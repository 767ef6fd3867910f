/*
 * Fixes the contact file format from both sides: exact bytes for what ContactFile::write()
 * produces, and results for what read() accepts or refuses. Current files go from a
 * ContactDocument to bytes and back; older versions are built by OldFile::file() and need a
 * country conversion that turns names into ids. Damaged input is made by cutting files or
 * overwriting counts, and is read into the Sentinel document, which must come out unchanged. The
 * last tests go through load() and save() on disk, including saves that fail partway.
 */
#include "oldfile_helper.h"
#include "sentinel_helper.h"

#include "app/DataFolder.h"
#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"
#include "data/ContactFile.h"
#include "data/DateNumber.h"
#include "data/OldCountries.h"
#include "telephony/CCountry.h"
#include "text/Cp1252.h"
#include "text/IniFile.h"

#include <QDir>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include "TestMain.h"

namespace {

// Unlike most tests of the format, the country conversion works on names, so Name is filled in
// here.
CCountry country(qint32 id, const QString& name)
{
    CCountry c;
    c.ID = id;
    c.Name = name;
    return c;
}

// France (33) was called "FRANCE METROPOLITAINE" by old files, Germany (49) "R.F.A.".
const QList<CCountry> kCountries = {country(33, QStringLiteral("France")), country(49, QStringLiteral("Allemagne")),
                                    country(44, QStringLiteral("Royaume-Uni"))};

// Passed to read() as a function, which calls it when the file is old. Current names and old names
// both lead to the id: "France" and "FRANCE METROPOLITAINE" give 33. The empty optional is how a
// provider reports that the table is missing.
std::optional<CountryConversion> conversion()
{
    IniFile old;
    old.parse("[Countries]\r\n33=FRANCE METROPOLITAINE\r\n49=R.F.A.\r\n");
    return buildCountryConversion(kCountries, old);
}

// The old version tests reuse this contact as the expected result. The civility, the first date
// and its warning values, and the number of alarms must therefore agree with the Extras set there:
// "Mme" for index 1, a first date of type 0 warned 7 days before, and one alarm.
CAbonne fullContact()
{
    CAbonne c;
    c.civility = QStringLiteral("Mme");
    c.name = QStringLiteral("Dupont");
    c.firstName = QStringLiteral("Anne-Hélène");
    c.annotation = QStringLiteral("voisine");
    c.profession = QStringLiteral("architecte");
    c.company = QStringLiteral("Cabinet Dupont & fils");
    c.service = QStringLiteral("Études");
    c.printFlag = 1;
    c.defaultPhoto = QStringLiteral("femme");
    // The dash and the euro sign exist in code page 1252, so this text keeps the one-byte form.
    c.notes = QStringLiteral("ligne 1\r\nligne 2 — 50 €");
    c.dossier = QStringLiteral("{\\rtf1\\ansi dossier}");
    c.photo.SetFromDib(OldFile::smallDib(true));
    // The explicit length is needed because of the zero bytes; without it the array would stop
    // after 5 bytes.
    c.voice = QByteArray("RIFF\x04\x00\x00\x00WAVE", 12);
    // Bits 0, 2 and 63, the masks of the three lists in fullDocument(). They touch both 32-bit
    // halves, so swapped or lost halves show up.
    c.listsMask = 0x8000000000000005ull;
    CTelephone home;
    home.type = CTelephone::Home;
    home.number = QStringLiteral("01 23 45 67 89");
    home.countryId = 33;
    home.zone = QStringLiteral("1");
    home.annotation = QStringLiteral("maison");
    home.numberingRule = 2;
    home.printFlag = 1;
    CTelephone mobile;
    mobile.type = CTelephone::Mobile;
    mobile.number = QStringLiteral("+49 170 000");
    mobile.countryId = 49;
    c.phones = {home, mobile};
    CAdresse postal;
    postal.type = 1;
    postal.firstLine = QStringLiteral("Madame Dupont");
    postal.text = QStringLiteral("3 rue des Lilas\r\n75011 Paris");
    postal.countryId = 33;
    postal.annotation = QStringLiteral("domicile");
    postal.countryAtEnd = 2;
    postal.printFlag = 1;
    postal.envelopeFormat = QStringLiteral("DL 110x220");
    CAdresse mail;
    mail.type = 3;
    mail.firstLine = QStringLiteral("Anne");
    mail.text = QStringLiteral("anne@example.org");
    mail.htmlFlag = 1;
    c.addresses = {postal, mail};
    CDateNaissance birth;
    birth.type = 0;
    // The arguments are day, month, year.
    birth.date = Dates::make(5, 3, 1961);
    birth.warnFlag = 1;
    birth.daysBefore = 7;
    birth.daysAfter = 2;
    birth.annotation = QStringLiteral("anniversaire");
    CDateNaissance feast;
    feast.type = 1;
    feast.date = Dates::make(26, 7, 2000);
    c.dates = {birth, feast};
    c.alarms = {CAlarme{Dates::make(1, 1, 2027), QStringLiteral("rappeler")}};
    // The secret is the first member and the title the second.
    c.keys = {CSecurite{QStringLiteral("1234\r\n5678"), QStringLiteral("Code porte")}};
    return c;
}

// The second contact is nearly empty and follows a full one, so a field of the first read with a
// wrong size would spoil it.
ContactDocument fullDocument()
{
    ContactDocument doc;
    doc.lists = {CListe{QStringLiteral("Amis"), 1}, CListe{QStringLiteral("Travail"), 4},
                 CListe{QStringLiteral("Zèbres"), 0x8000000000000000ull}};
    CAbonne other;
    other.name = QStringLiteral("Martin");
    other.firstName = QStringLiteral("Luc");
    doc.contacts = {fullContact(), other};
    return doc;
}

// A check that fails in here returns from this helper alone; the test is marked as failed but its
// caller goes on. The size check comes first so that the loop cannot index past the end of b.
void compareDocuments(const ContactDocument& a, const ContactDocument& b)
{
    QCOMPARE(a.lists, b.lists);
    QCOMPARE(a.contacts.size(), b.contacts.size());
    for (qsizetype i = 0; i < a.contacts.size(); ++i)
        QVERIFY2(a.contacts[i] == b.contacts[i], qPrintable(a.contacts[i].displayName()));
}

QByteArray stringBytes(const QString& s)
{
    ArchiveWriter ar;
    ar.writeString(s);
    return ar.take();
}

// Overwrites 4 bytes in place, so the length and later offsets stay as they were. The array is
// taken by value, which lets one base file serve several rows.
QByteArray withCount(QByteArray bytes, qsizetype at, quint32 count)
{
    ArchiveWriter ar;
    ar.writeDword(count);
    bytes.replace(at, 4, ar.bytes());
    return bytes;
}

} // namespace

class TestContactFile : public QObject
{
    Q_OBJECT
private slots:
    void emptyDocumentIs56Bytes()
    {
        ContactDocument doc;
        const QByteArray bytes = ContactFile::write(doc);
        // 1 length byte, 43 of magic, 4 of version and two counts of 4 bytes.
        QCOMPARE(bytes.size(), 56);
        QCOMPARE(bytes.at(0), char(0x2B));
        QCOMPARE(bytes.mid(1, 43), QByteArray(ContactFile::Magic));
        // 10020000 is 528, lowest byte first; the two zero counts are lists and contacts.
        QCOMPARE(bytes.mid(44), QByteArray::fromHex("100200000000000000000000"));
        // Starts from the sentinel so that reading an empty file is seen to replace the previous
        // content.
        ContactDocument loaded = Sentinel::document();
        QCOMPARE(ContactFile::read(bytes, loaded), ContactFile::Result::Ok);
        QVERIFY(loaded.lists.isEmpty());
        QVERIFY(loaded.contacts.isEmpty());
    }

    void emptyContactIs53Bytes()
    {
        ArchiveWriter ar;
        CAbonne empty;
        empty.printFlag = 1;
        empty.listsMask = 0x0000000200000001ull;
        empty.Serialize(ar);
        // The 11 zeros are empty strings: ten of the contact and the reserved one. Then come the
        // reserved number, the print flag and the lists mask with its low half first. The last 28
        // bytes are seven zero sizes or counts: photo, voice, phones, addresses, dates, alarms and
        // keys. 11 + 4 + 2 + 8 + 28 = 53.
        QCOMPARE(ar.bytes(), QByteArray(11, '\0') + QByteArray::fromHex("00000000" "0100" "0100000002000000")
                                 + QByteArray(28, '\0'));
        QCOMPARE(ar.bytes().size(), 53);
    }

    void currentVersionLayout()
    {
        // One phone, one address, one date, one alarm and one key, checked item by item.
        CAbonne c;
        c.name = QStringLiteral("A");
        CTelephone t;
        t.type = 3;
        t.number = QStringLiteral("12");
        t.countryId = 33;
        t.zone = QStringLiteral("z");
        t.annotation = QStringLiteral("n");
        t.numberingRule = 1;
        t.printFlag = 1;
        c.phones = {t};
        CAdresse a;
        a.type = 2;
        a.firstLine = QStringLiteral("f");
        a.text = QStringLiteral("t");
        a.countryId = 49;
        a.annotation = QStringLiteral("d");
        a.envelopeFormat = QStringLiteral("e");
        a.countryAtEnd = 1;
        a.printFlag = 1;
        c.addresses = {a};
        CDateNaissance d;
        d.type = 2;
        // The bytes of this number differ from one another, so a wrong byte order shows: it must
        // be written as 65 64 0f 00.
        d.date = 0x0F6465;
        d.warnFlag = 1;
        d.daysBefore = 3;
        d.daysAfter = 4;
        d.annotation = QStringLiteral("b");
        c.dates = {d};
        c.alarms = {CAlarme{0x0F6466, QStringLiteral("r")}};
        c.keys = {CSecurite{QStringLiteral("s"), QStringLiteral("k")}};
        ArchiveWriter ar;
        c.Serialize(ar);
        // The first row is the contact itself, up to the photo and voice sizes; then one row each
        // for phones, addresses, dates, alarms and keys, opening with its count. Country ids 33
        // and 49 appear as 21000000 and 31000000. In the key row "k", the title, comes before "s",
        // the secret.
        const QByteArray expected = QByteArray::fromHex(
            "00" "0141" "0000000000000000" "00" "00000000" "0000" "0000000000000000" "00000000" "00000000"
            "01000000" "0300" "023132" "21000000" "017a" "016e" "00" "00000000" "0100" "0100"
            "01000000" "0200" "0166" "0174" "31000000" "0164" "0165" "00" "00000000" "0100" "0100" "0000"
            "01000000" "0200" "65640f00" "0100" "0300" "0162" "00" "0400" "0000"
            "01000000" "66640f00" "0172" "00" "00000000"
            "01000000" "016b" "0173");
        QCOMPARE(ar.bytes().toHex(), expected.toHex());
    }

    void fullDocumentRoundTrip()
    {
        const ContactDocument doc = fullDocument();
        const QByteArray bytes = ContactFile::write(doc);
        QCOMPARE(ContactFile::version(bytes), 528);
        ContactDocument loaded = Sentinel::document();
        QCOMPARE(ContactFile::read(bytes, loaded), ContactFile::Result::Ok);
        compareDocuments(loaded, doc);
        QCOMPARE(loaded.contacts[0].photo.dib(), OldFile::smallDib(true)); // extra bytes kept
        QCOMPARE(loaded.contacts[0].searchMark, 0);
        // Equal bytes after a second write also catch what the comparison of contacts may not look
        // at.
        QCOMPARE(ContactFile::write(loaded), bytes);
    }

    void reservedItemsAreNormalised()
    {
        // A current-version file whose reserved items carry data reads as if they were empty.
        const CAbonne c = fullContact();
        const QByteArray bytes = OldFile::file(528, {}, {{c, {}}});
        ContactDocument loaded;
        QCOMPARE(ContactFile::read(bytes, loaded), ContactFile::Result::Ok);
        QVERIFY(loaded.contacts[0] == c);
        ContactDocument expected;
        expected.contacts = {c};
        // Comparing with a freshly made document shows that the reserved content was dropped on
        // reading and not carried into the next save.
        QCOMPARE(ContactFile::write(loaded), ContactFile::write(expected));
    }

    // Up to 254 the length is one byte. From 255 it is ff and a 16-bit number, and from 65534 it
    // is ff, ffff and a 32-bit number. The word form stops at 65533 because 65534 would give ff fe
    // ff, the mark that opens a wide string.
    void stringLengths_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("prefix");
        QTest::newRow("empty") << 0 << QByteArray::fromHex("00");
        QTest::newRow("254") << 254 << QByteArray::fromHex("fe");
        QTest::newRow("255") << 255 << QByteArray::fromHex("ffff00");
        QTest::newRow("65533") << 65533 << QByteArray::fromHex("fffdff");
        QTest::newRow("65534") << 65534 << QByteArray::fromHex("ffffffFEFF0000");
        // 70000 is 0x11170, stored as 70 11 01 00.
        QTest::newRow("70000") << 70000 << QByteArray::fromHex("ffffff70110100");
    }

    void stringLengths()
    {
        QFETCH(int, length);
        QFETCH(QByteArray, prefix);
        const QString text(length, u'é');
        const QByteArray bytes = stringBytes(text);
        QCOMPARE(bytes.left(prefix.size()).toHex(), prefix.toHex());
        // The letter takes one byte in code page 1252, so characters and bytes count the same.
        QCOMPARE(bytes.size(), prefix.size() + length);
        QCOMPARE(bytes.mid(prefix.size()), QByteArray(length, '\xE9'));
        ArchiveReader ar(bytes);
        QCOMPARE(ar.readString(), text);
        QVERIFY(ar.ok());
        // A prefix read with the wrong width would leave bytes over or run past the end.
        QVERIFY(ar.atEnd());

        // The same length inside a contact's notes survives a whole file.
        ContactDocument doc;
        CAbonne c;
        c.notes = text;
        doc.contacts = {c};
        ContactDocument loaded;
        QCOMPARE(ContactFile::read(ContactFile::write(doc), loaded), ContactFile::Result::Ok);
        QCOMPARE(loaded.contacts[0].notes, text);
    }

    // A character outside code page 1252 puts the whole string in the wide form: fffeff, then the
    // length in the same steps as for narrow strings, then two bytes per unit. 300 units therefore
    // give ff 2c01.
    void wideStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("prefix");
        QTest::newRow("polish") << QStringLiteral("Łukasz Żółć") << QByteArray::fromHex("fffeff0b");
        QTest::newRow("serbian 300") << QString(300, QChar(0x0416)) << QByteArray::fromHex("fffeffff2c01");
        // One visible character but two UTF-16 units, and the length counts units.
        QTest::newRow("emoji") << QStringLiteral("\U0001F600") << QByteArray::fromHex("fffeff02");
        // Long runs of Latin-1 are encoded in blocks: the character that forces the wide form may
        // come right after a full block or in the middle of one.
        QTest::newRow("after a block") << QString(16, u'a') + QStringLiteral("Ł") << QByteArray::fromHex("fffeff11");
        QTest::newRow("inside a block") << QString(20, u'é') + QStringLiteral("Ł") + QString(11, u'c')
                                        << QByteArray::fromHex("fffeff20");
    }

    void wideStrings()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, prefix);
        const QByteArray bytes = stringBytes(text);
        QCOMPARE(bytes.left(prefix.size()).toHex(), prefix.toHex());
        QCOMPARE(bytes.size(), prefix.size() + 2 * text.size());
        ArchiveReader ar(bytes);
        QCOMPARE(ar.readString(), text);
        QVERIFY(ar.atEnd());

        ContactDocument doc;
        CAbonne c;
        c.name = text;
        // The same text as name, title and secret shows that wide strings can follow one another
        // and sit next to narrow ones.
        c.keys = {CSecurite{text, text}};
        doc.contacts = {c};
        ContactDocument loaded;
        QCOMPARE(ContactFile::read(ContactFile::write(doc), loaded), ContactFile::Result::Ok);
        QVERIFY(loaded.contacts[0] == c);
    }

    void wideFormWithEncodableTextReadsToo()
    {
        // Another writer may use the wide form for plain text; it reads the same.
        const QByteArray bytes = QByteArray::fromHex("fffeff03") + QByteArray("A\0\xE9\0\xAC\x20", 6);
        // The length is 3 units, so 6 bytes follow; ac 20 is the euro sign, 0x20AC, low byte
        // first.
        ArchiveReader ar(bytes);
        QCOMPARE(ar.readString(), QStringLiteral("Aé€"));
        QVERIFY(ar.atEnd());
        // Written again, the text takes the narrow form, where the euro sign is the single byte
        // 80. The form a string was read in is thus not remembered.
        QCOMPARE(stringBytes(QStringLiteral("Aé€")), QByteArray::fromHex("0341e980"));
    }

    void undefinedCodePageBytesRoundTrip()
    {
        // Code page 1252 assigns no character to some byte values, such as 81 and 8d. Decoding
        // must still give each its own character, or encoding could not bring the byte back.
        QByteArray all;
        for (int b = 1; b < 256; ++b)
            all.append(static_cast<char>(b));
        const QString text = Cp1252::decode(all);
        QCOMPARE(Cp1252::encode(text).value_or(QByteArray()), all);
        // 255 bytes need the three-byte prefix ff ff 00, which is skipped here. It also shows that
        // the text did not go into the wide form.
        QCOMPARE(stringBytes(text).mid(3), all);
    }

    // A photo starts with its size, 0x38 for the 56-byte bitmap. If the top bit of the size is
    // set, tags come before the bitmap: an id byte, a 16-bit length and that many bytes, closed by
    // the byte 01. Tag 0 holds the transparency.
    void photoBlocks_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<quint32>("transparency");
        QTest::addColumn<bool>("rewritesSame");
        const QByteArray dib = OldFile::smallDib();
        const QByteArray size = QByteArray::fromHex("38000000");
        const QByteArray flagged = QByteArray::fromHex("38000080");
        QTest::newRow("opaque") << size + dib << 0u << true;
        QTest::newRow("transparent") << flagged + QByteArray::fromHex("000400" "0500008001") + dib << 0x80000005u
                                     << true;
        // Tag 07 says it has 3 bytes, which lets a reader step over it without knowing it. Tags
        // that are skipped are not kept, so these rows cannot be rewritten the same.
        QTest::newRow("unknown tags skipped")
            << flagged + QByteArray::fromHex("070300aabbcc" "000400" "0500008001") + dib << 0x80000005u << false;
        QTest::newRow("no tag 0") << flagged + QByteArray::fromHex("090000" "01") + dib << 0u << false;
    }

    void photoBlocks()
    {
        QFETCH(QByteArray, block);
        QFETCH(quint32, transparency);
        QFETCH(bool, rewritesSame);
        ArchiveReader ar(block);
        CImage image;
        QVERIFY(image.Serialize(ar));
        QVERIFY(ar.atEnd());
        QCOMPARE(image.dib(), OldFile::smallDib());
        QCOMPARE(image.transparency(), transparency);
        ArchiveWriter out;
        image.Serialize(out);
        if (rewritesSame)
            QCOMPARE(out.bytes().toHex(), block.toHex());
        else
            QCOMPARE(out.bytes().size(), transparency ? 4 + 8 + 56 : 4 + 56);
    }

    void transparentPhotoIsWrittenWithTags()
    {
        CImage image;
        image.SetFromDib(OldFile::smallDib());
        image.SetTransparency(0x80FF00FFu);
        ArchiveWriter ar;
        image.Serialize(ar);
        // The colour is written low byte first: 0x80FF00FF becomes ff 00 ff 80, and 01 closes the
        // tags.
        QCOMPARE(ar.bytes().left(12).toHex(), QByteArray::fromHex("38000080" "000400" "ff00ff8001").toHex());
        QCOMPARE(ar.bytes().size(), 12 + 56);
    }

    void oldVersions_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("2.9") << 521;
        QTest::newRow("2.4") << 516;
        QTest::newRow("2.1") << 513;
        QTest::newRow("2.0") << 512;
    }

    // The expected contact is fullContact() reduced to what the version can hold, and the Extras
    // carry the same facts in their old form. The reader has to bring the two together.
    void oldVersions()
    {
        QFETCH(int, version);
        // What the reader must produce.
        CAbonne expected = fullContact();
        if (version < FileVersion::V24) {
            // Old files hold one birth date and one alarm.
            expected.dates = {expected.dates[0]};
            // Versions before 2.4 have no field for these two, so the reader must leave them at
            // their defaults.
            expected.dates[0].daysAfter = 0;
            expected.dates[0].annotation.clear();
        }
        expected.phones[1].countryId = 0; // "Atlantide" is no country
        expected.addresses[1].countryId = 0;

        OldFile::Extras x;
        x.civilityIndex = 1; // "Mme"
        // Matched through the old names and without regard to case. The address below uses
        // "FRANCE", which is not in the old table and is found through the current name.
        x.phoneCountries = {QStringLiteral("france metropolitaine"), QStringLiteral("Atlantide")};
        x.addressCountries = {QStringLiteral("FRANCE"), QString()};
        x.oldAlarmReason = expected.alarms[0].reason;
        // Without this flag the date and reason would be dropped and the expected alarm would be
        // missing.
        x.oldAlarmActive = 1;
        x.oldAlarmDate = expected.alarms[0].date;
        x.oldBirthDate = expected.dates[0].date;
        x.oldWarnFlag = 1;
        x.oldDaysBefore = 7;

        CAbonne second;
        second.name = QStringLiteral("Martin");
        CTelephone t;
        // The id is not written to an old file; it is what the reader should find for "R.F.A.",
        // given in y.
        t.countryId = 49;
        second.phones = {t};
        OldFile::Extras y;
        y.phoneCountries = {QStringLiteral("R.F.A.")};

        const QList<CListe> lists = fullDocument().lists;
        const QByteArray bytes = OldFile::file(version, lists, {{expected, x}, {second, y}});
        QCOMPARE(ContactFile::version(bytes), version);

        ContactDocument loaded = Sentinel::document();
        // The conversion is passed as a function and not as a table, so it is read() that decides
        // whether to call it.
        QCOMPARE(ContactFile::read(bytes, loaded, conversion), ContactFile::Result::Ok);
        ContactDocument want;
        want.lists = lists;
        want.contacts = {expected, second};
        compareDocuments(loaded, want);

        // Saved again, it is a current file with country ids that reads back the same.
        const QByteArray current = ContactFile::write(loaded);
        QCOMPARE(ContactFile::version(current), 528);
        QCOMPARE(current, ContactFile::write(want));
        ContactDocument again;
        // No conversion is given this time: a current file holds ids and does not need one.
        QCOMPARE(ContactFile::read(current, again), ContactFile::Result::Ok);
        compareDocuments(again, want);
    }

    // Before 2.9 the civility is a number from a fixed list, and the reader must turn it into
    // text. From 2.9 on the text itself is stored, so 2.9 has no row here.
    void oldCivilityIndex_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("civility");
        QTest::newRow("2.4 none") << 516 << 0 << QString();
        QTest::newRow("2.4 Mme") << 516 << 1 << QStringLiteral("Mme");
        QTest::newRow("2.4 Mlle") << 516 << 2 << QStringLiteral("Mlle");
        QTest::newRow("2.4 M.") << 516 << 3 << QStringLiteral("M.");
        QTest::newRow("2.0 Mlle") << 512 << 2 << QStringLiteral("Mlle");
    }

    void oldCivilityIndex()
    {
        QFETCH(int, version);
        QFETCH(int, index);
        QFETCH(QString, civility);
        OldFile::Extras x;
        x.civilityIndex = static_cast<quint16>(index);
        CAbonne c;
        c.name = QStringLiteral("X");
        ContactDocument loaded;
        QCOMPARE(ContactFile::read(OldFile::file(version, {}, {{c, x}}), loaded, conversion), ContactFile::Result::Ok);
        QCOMPARE(loaded.contacts[0].civility, civility);
    }

    // A birth date is taken over when it is not 0. An alarm needs both its active flag and a date,
    // so the rows with one of the two expect none.
    void oldReminders_data()
    {
        QTest::addColumn<int>("birthDate");
        QTest::addColumn<int>("alarmActive");
        QTest::addColumn<int>("alarmDate");
        QTest::addColumn<int>("dates");
        QTest::addColumn<int>("alarms");
        const int day = Dates::make(5, 3, 2003);
        QTest::newRow("nothing") << 0 << 1 << 0 << 0 << 0;
        QTest::newRow("birth, active alarm without date") << day << 1 << 0 << 1 << 0;
        QTest::newRow("inactive alarm with date") << 0 << 0 << day << 0 << 0;
        QTest::newRow("both") << day << 1 << day << 1 << 1;
    }

    void oldReminders()
    {
        QFETCH(int, birthDate);
        QFETCH(int, alarmActive);
        QFETCH(int, alarmDate);
        QFETCH(int, dates);
        QFETCH(int, alarms);
        OldFile::Extras x;
        x.oldBirthDate = birthDate;
        x.oldWarnFlag = 1;
        x.oldDaysBefore = 4;
        x.oldAlarmActive = static_cast<quint16>(alarmActive);
        x.oldAlarmDate = alarmDate;
        x.oldAlarmReason = QStringLiteral("motif");
        CAbonne c;
        c.name = QStringLiteral("X");
        ContactDocument loaded;
        QCOMPARE(ContactFile::read(OldFile::file(512, {}, {{c, x}}), loaded, conversion), ContactFile::Result::Ok);
        // The counts are checked before the items, so a row that expects none does not index into
        // an empty list.
        const CAbonne& got = loaded.contacts[0];
        QCOMPARE(got.dates.size(), dates);
        QCOMPARE(got.alarms.size(), alarms);
        if (dates) {
            QCOMPARE(got.dates[0].type, quint16(0));
            QCOMPARE(got.dates[0].date, birthDate);
            QCOMPARE(got.dates[0].warnFlag, quint16(1));
            QCOMPARE(got.dates[0].daysBefore, quint16(4));
            QCOMPARE(got.dates[0].daysAfter, quint16(0));
        }
        if (alarms)
            QCOMPARE(got.alarms[0], (CAlarme{alarmDate, QStringLiteral("motif")}));
    }

    void oldFileNeedsOldCountries()
    {
        QTemporaryDir dir;
        // The file has no contact and no country name, yet it is refused: an old version is enough
        // to require the table.
        const QByteArray bytes = OldFile::file(521, {}, {});
        ContactDocument doc = Sentinel::document();
        QCOMPARE(ContactFile::read(bytes, doc), ContactFile::Result::OldCountriesMissing);
        // A provider exists this time, but its file does not. Both cases must give the same
        // result.
        const auto missing = OldCountries::provider(kCountries, dir.filePath(QStringLiteral("OldCountries.zkl")));
        QCOMPARE(ContactFile::read(bytes, doc, missing), ContactFile::Result::OldCountriesMissing);
        QCOMPARE(ContactFile::messageId(ContactFile::Result::OldCountriesMissing), 1154);
        compareDocuments(doc, Sentinel::document());
        // A current file never asks for the table.
        bool asked = false;
        // The lambda records the call, since a successful read alone would not show whether the
        // table had been asked for.
        QCOMPARE(ContactFile::read(ContactFile::write({}), doc, [&] {
                     asked = true;
                     return conversion();
                 }),
                 ContactFile::Result::Ok);
        QVERIFY(!asked);
    }

    void oldCountriesFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("OldCountries.zkl"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The third name has 100 letters, to test the cut at 79. It is put together at run time to
        // keep its length exact.
        f.write("[Countries]\r\n33=FRANCE METROPOLITAINE\r\n49=R.F.A.\r\n44=" + QByteArray(100, 'G') + "\r\n");
        f.close();
        // provider() returns a function; the table itself comes from calling it, and is empty when
        // the file cannot be used.
        const auto provider = OldCountries::provider(kCountries, path);
        const std::optional<CountryConversion> table = provider();
        QVERIFY(table.has_value());
        QCOMPARE(table->idForName(QStringLiteral("France Metropolitaine")), 33);
        QCOMPARE(table->idForName(QStringLiteral("r.f.a.")), 49);
        QCOMPARE(table->idForName(QStringLiteral("Allemagne")), 49);
        QCOMPARE(table->idForName(QString(79, u'g')), 44); // names are cut at 79 characters
        // The name looked up is not cut as the stored one is, so 100 letters match nothing and
        // give 0, the id for "no country".
        QCOMPARE(table->idForName(QString(100, u'G')), 0);
        QCOMPARE(table->idForName(QStringLiteral("Atlantide")), 0);
        // ASCII case only: an accented capital is another letter.
        QCOMPARE(table->idForName(QStringLiteral("ALLEMAGNE")), 49);
    }

    void badHeaders_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("result");
        const auto bad = int(ContactFile::Result::BadFormat);
        // Correct in form, with the current magic and two zero counts, so the version number alone
        // makes it fail.
        ArchiveWriter oldVersion;
        oldVersion.writeString(QString::fromLatin1(ContactFile::Magic));
        oldVersion.writeDword(511);
        oldVersion.writeDword(0);
        oldVersion.writeDword(0);
        QTest::newRow("empty") << QByteArray() << bad;
        QTest::newRow("version 511") << oldVersion.take() << bad;
        QTest::newRow("lower case") << ContactFile::write({}).toLower() << bad;
        // Both counts are written as well, so a refusal must come from the magic and not from
        // missing data.
        auto withMagic = [](const char* magic, quint32 version) {
            ArchiveWriter ar;
            ar.writeString(QString::fromLatin1(magic));
            ar.writeDword(version);
            ar.writeDword(0);
            ar.writeDword(0);
            return ar.take();
        };
        QTest::newRow("country file") << withMagic("ZORVIKZKP - Nordalune Software System - ZKP", 528) << bad;
        QTest::newRow("version 1.0") << withMagic("ZORVIK1.0 - Nordalune Software System - ZKA", 0) << bad;
        QTest::newRow("magic cut") << ContactFile::write({}).left(20) << bad;
        // 44 bytes of magic and half of the version: what ends before byte 48 counts as an unknown
        // format, not as damage.
        QTest::newRow("no version") << ContactFile::write({}).left(46) << bad;
    }

    void badHeaders()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, result);
        ContactDocument doc = Sentinel::document();
        QCOMPARE(int(ContactFile::read(bytes, doc, conversion)), result);
        compareDocuments(doc, Sentinel::document());
        // 0 is the answer of version() for bytes it does not recognise.
        QCOMPARE(ContactFile::version(bytes), 0);
        QCOMPARE(ContactFile::messageId(ContactFile::Result(result)), 1029);
    }

    void truncatedAtEveryCut_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("current") << 528;
        QTest::newRow("2.9") << 521;
        QTest::newRow("2.0") << 512;
    }

    // Cuts the file at each length from 0 up to one byte short. Whatever field the cut falls in,
    // the read has to fail and leave the document alone.
    void truncatedAtEveryCut()
    {
        QFETCH(int, version);
        OldFile::Extras x;
        x.phoneCountries = {QStringLiteral("France"), QStringLiteral("R.F.A.")};
        x.addressCountries = {QStringLiteral("France"), QString()};
        x.oldBirthDate = Dates::make(1, 2, 1990);
        CAbonne c = fullContact();
        // Adds the tag block to the photo, so that some cuts fall inside it.
        c.photo.SetTransparency(0x80000001u);
        const QByteArray bytes = OldFile::file(version, fullDocument().lists, {{c, x}, {CAbonne(), {}}});
        ContactDocument whole;
        // The whole file must read well first; otherwise the failures below would not prove
        // anything about the cuts.
        QCOMPARE(ContactFile::read(bytes, whole, conversion), ContactFile::Result::Ok);
        for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
            ContactDocument doc = Sentinel::document();
            const ContactFile::Result result = ContactFile::read(bytes.left(cut), doc, conversion);
            QVERIFY2(result == ContactFile::Result::Damaged || result == ContactFile::Result::BadFormat,
                     qPrintable(QString::number(cut)));
            QCOMPARE(doc.contacts.size(), 1);
            QCOMPARE(doc.contacts[0].name, QStringLiteral("Témoin"));
            QCOMPARE(doc.lists, Sentinel::document().lists);
            // Sets the exact border that the check above leaves open. A current header is complete
            // after magic and version, 44 + 4 = 48 bytes; an old one is complete after its magic,
            // at 44. Shorter files give message 1029, longer ones 1028.
            QCOMPARE(ContactFile::messageId(result), cut < (version == 528 ? 48 : 44) ? 1029 : 1028);
        }
    }

    void countsBeyondTheData_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray empty = ContactFile::write({});
        // The list count follows the 44 bytes of magic and 4 of version, so it is at 48 and the
        // contact count at 52.
        QTest::newRow("list count") << withCount(empty, 48, 0xFFFFFFFFu);
        QTest::newRow("contact count") << withCount(empty, 52, 0x7FFFFFFFu);
        QTest::newRow("one contact missing") << withCount(empty, 52, 1);

        ContactDocument one;
        one.contacts = {CAbonne()};
        const QByteArray base = ContactFile::write(one);
        // Offsets inside the empty contact that starts at byte 56.
        const qsizetype photo = 56 + 11 + 4 + 2 + 8;
        QTest::newRow("photo size") << withCount(base, photo, 0x7FFFFFFFu);
        // Here the top bit is set too, so the reader goes the way of the tags with a size of
        // 0x7FFFFFFF.
        QTest::newRow("photo size flagged") << withCount(base, photo, 0xFFFFFFFFu);
        QTest::newRow("voice size") << withCount(base, photo + 4, 0xFFFFFFF0u);
        QTest::newRow("phone count") << withCount(base, photo + 8, 0x10000000u);
        QTest::newRow("address count") << withCount(base, photo + 12, 5);
        QTest::newRow("date count") << withCount(base, photo + 16, 0xFFFFFFFFu);
        QTest::newRow("alarm count") << withCount(base, photo + 20, 2);
        QTest::newRow("key count") << withCount(base, photo + 24, 1);

        QByteArray longString = base;
        // Replaces the empty civility by a string that claims 0x7FFFFFFF bytes in the longest
        // length form.
        longString.replace(56, 1, QByteArray::fromHex("ffffffffffff7f"));
        QTest::newRow("string length") << longString;
        QByteArray wide = base;
        // The same length in wide units: twice that number no longer fits in a signed 32-bit
        // integer, so the check against the remaining bytes must not overflow.
        wide.replace(56, 1, QByteArray::fromHex("fffeffffffffffff7f"));
        QTest::newRow("wide string length") << wide;
        QByteArray wideOdd = base;
        // Claims 0x30, or 48 units, which need 96 bytes, while 53 remain: an odd number, so the
        // last unit would be half missing too.
        wideOdd.replace(56, 1, QByteArray::fromHex("fffeff3041"));
        QTest::newRow("wide string odd bytes") << wideOdd;
    }

    void countsBeyondTheData()
    {
        QFETCH(QByteArray, bytes);
        ContactDocument doc = Sentinel::document();
        // The reader needs no conversion here, because these files have the current version.
        QCOMPARE(ContactFile::read(bytes, doc), ContactFile::Result::Damaged);
        compareDocuments(doc, Sentinel::document());
    }

    void loadAndSave()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("carnet.zka"));
        ContactDocument doc = Sentinel::document();
        // Three ways a path cannot be opened: no such file, no name, and a folder. The document
        // must stay the same through all three.
        QCOMPARE(ContactFile::load(path, doc), ContactFile::Result::CannotOpen);
        QCOMPARE(ContactFile::load(QString(), doc), ContactFile::Result::CannotOpen);
        QCOMPARE(ContactFile::load(dir.path(), doc), ContactFile::Result::CannotOpen);
        QCOMPARE(ContactFile::messageId(ContactFile::Result::CannotOpen), 1028);
        compareDocuments(doc, Sentinel::document());

        QCOMPARE(ContactFile::save(path, fullDocument()), ContactFile::Result::Ok);
        QCOMPARE(ContactFile::load(path, doc), ContactFile::Result::Ok);
        compareDocuments(doc, fullDocument());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file on disk holds the bytes of write() and nothing more.
        QCOMPARE(f.readAll(), ContactFile::write(fullDocument()));
    }

    void failedSaveKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("carnet.zka"));
        QCOMPARE(ContactFile::save(path, Sentinel::document()), ContactFile::Result::Ok);
        // The bytes the file has to keep through each of the failing saves below.
        const QByteArray before = ContactFile::write(Sentinel::document());

        // Saving onto a folder, into a missing folder or with no name fails and writes nothing.
        QCOMPARE(ContactFile::save(dir.path(), fullDocument()), ContactFile::Result::CannotWrite);
        QCOMPARE(ContactFile::save(dir.filePath(QStringLiteral("none/x.zka")), fullDocument()),
                 ContactFile::Result::CannotWrite);
        QCOMPARE(ContactFile::save(QString(), fullDocument()), ContactFile::Result::CannotWrite);
        QCOMPARE(ContactFile::messageId(ContactFile::Result::CannotWrite), 1022);

        // A disk that fills up halfway: the file size limit makes the write fail after the
        // first bytes, as a full disk would.
        ContactDocument big = fullDocument();
        // 200000 characters are far above the limit of 4096 bytes set below, so the write cannot
        // finish.
        big.contacts[0].notes = QString(200000, u'x');
        struct rlimit old {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Passing the file size limit raises SIGXFSZ, whose default action ends the process. With
        // the signal ignored, the write returns an error, which is what save() has to handle.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = old;
        // Lowers the soft limit and leaves the hard one, so the process may raise it again
        // afterwards.
        limited.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const ContactFile::Result result = ContactFile::save(path, big);
        // Limit and handler are put back before the result is checked, because a failing check
        // leaves the function at once and the limit would then hold for later tests.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previousHandler);
        QCOMPARE(result, ContactFile::Result::CannotWrite);

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // The half-written data must not stay behind under another name either.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("carnet.zka")});
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestContactFile)
#include "tst_contactfile.moc"
