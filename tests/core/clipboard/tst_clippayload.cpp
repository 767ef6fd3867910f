/*
 * Checks that clipboard blocks of contacts, phones, addresses, dates and alarms survive being
 * written and read back, and that damaged blocks are refused. The helpers at the top build
 * well-filled records; a test passes them to ClipPayload::write, then hands the bytes, whole or
 * altered, to the matching read function. A reader answers with an optional list, so an empty list
 * can be told from a refusal. One test compares exact bytes, because a round trip alone would
 * still pass if writer and reader shared a mistake. The tests share no state.
 */
#include "clipboard/ClipPayload.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include "TestMain.h"

namespace {

// Saves the picture as a BMP in memory, then cuts off the first 14 bytes, the size of the BMP file
// header. What is left starts with the bitmap information header, the form handed to SetFromDib.
QByteArray smallDib()
{
    QImage image(3, 2, QImage::Format_RGB888);
    image.fill(QColor(10, 200, 30));
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bmp.mid(14);
}

// The arguments carry what differs between records. The other fields get fixed, filled-in values,
// so that one lost on the way can show up in the comparison instead of matching an empty default.
CTelephone phone(quint16 type, const QString& number, qint32 country)
{
    CTelephone t;
    t.type = type;
    t.number = number;
    t.countryId = country;
    t.zone = QStringLiteral("1");
    t.annotation = QStringLiteral("bureau");
    t.numberingRule = CTelephone::LongDistanceForced;
    t.printFlag = 1;
    return t;
}

CAdresse address(quint16 type, const QString& text)
{
    CAdresse a;
    a.type = type;
    // Ł and Ż lie outside code page 1252, while the é of the annotation lies inside it, so one
    // record exercises both cases.
    a.firstLine = QStringLiteral("Madame Łucja Żak");
    a.text = text;
    a.countryId = 48;
    a.annotation = QStringLiteral("été");
    a.countryAtEnd = CAdresse::Capitals;
    a.printFlag = 1;
    a.envelopeFormat = QStringLiteral("C6");
    a.htmlFlag = 1;
    return a;
}

CDateNaissance date(quint16 type, DateNumber n)
{
    CDateNaissance d;
    d.type = type;
    d.date = n;
    d.warnFlag = 1;
    d.daysBefore = 3;
    d.daysAfter = 2;
    d.annotation = QStringLiteral("anniversaire");
    return d;
}

// A contact with every field set, names outside code page 1252 included.
CAbonne fullContact(const QString& name, const QString& firstName)
{
    CAbonne c;
    c.civility = QStringLiteral("M.");
    c.name = name;
    c.firstName = firstName;
    c.annotation = QStringLiteral("cousin");
    c.profession = QStringLiteral("ingénieur");
    // The long dash and the euro sign exist in code page 1252 but not in Latin-1.
    c.company = QStringLiteral("Société — 50 €");
    c.service = QStringLiteral("Études");
    c.printFlag = 1;
    c.defaultPhoto = QStringLiteral("homme");
    c.notes = QStringLiteral("ligne 1\r\nligne 2");
    c.dossier = QStringLiteral("{\\rtf1\\ansi dossier}");
    c.photo.SetFromDib(smallDib());
    // The explicit length 20 is needed because the data holds zero bytes: without it the array
    // would end at the first of them, after 5 bytes.
    c.voice = QByteArray("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00", 20);
    // Bits 0, 2 and 63. The top bit would be lost if the mask were cut to 32 bits anywhere on the
    // way.
    c.listsMask = 0x8000000000000005ull;
    c.phones = {phone(CTelephone::Home, QStringLiteral("01 23 45 67 89"), 33),
                phone(CTelephone::Mobile, QStringLiteral("+381 11 222"), 381)};
    c.addresses = {address(CAdresse::Postal, QStringLiteral("ул. Кнеза Милоша 1\r\nБеоград")),
                   address(CAdresse::Email, QStringLiteral("zak@example.pl"))};
    c.dates = {date(CDateNaissance::Birth, Dates::make(14, 7, 1970)), date(CDateNaissance::Feast, Dates::make(3, 2, 2000))};
    c.alarms = {CAlarme{Dates::make(1, 1, 2030), QStringLiteral("rappel")}};
    c.keys = {CSecurite{QStringLiteral("s3cr3t"), QStringLiteral("banque")}};
    return c;
}

} // namespace

class TestClipPayload : public QObject
{
    Q_OBJECT

private slots:
    void contactsRoundTrip();
    void subItemsRoundTrip();
    void phoneBytes();
    void emptyBlock();
    void trailingBytesIgnored();
    void damagedBlocksReadNothing();
    void hugeCountRefused();
};

void TestClipPayload::contactsRoundTrip()
{
    // The middle contact has no first name, so an empty string sits between filled records;
    // misreading it would shift what follows.
    const QList<CAbonne> contacts = {fullContact(QStringLiteral("Đorđević"), QStringLiteral("Ђорђе")),
                                     fullContact(QStringLiteral("Dupont"), QString()),
                                     fullContact(QStringLiteral("Żak"), QStringLiteral("Łucja"))};
    const QByteArray block = ClipPayload::write(contacts);
    QCOMPARE(ClipPayload::count(block), std::optional<quint32>(3));
    QCOMPARE(block.back(), '\0');
    const std::optional<QList<CAbonne>> back = ClipPayload::readContacts(block);
    QVERIFY(back.has_value());
    QCOMPARE(back->size(), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(back->at(i) == contacts.at(i), qPrintable(contacts.at(i).name));
    // Two contacts without a photo would also compare equal, so this makes sure that a picture
    // really made the trip.
    QVERIFY(!back->at(0).photo.isEmpty());
}

void TestClipPayload::subItemsRoundTrip()
{
    const CAbonne c = fullContact(QStringLiteral("Żak"), QStringLiteral("Łucja"));
    QCOMPARE(ClipPayload::readPhones(ClipPayload::write(c.phones)), std::optional(c.phones));
    QCOMPARE(ClipPayload::readAddresses(ClipPayload::write(c.addresses)), std::optional(c.addresses));
    QCOMPARE(ClipPayload::readDates(ClipPayload::write(c.dates)), std::optional(c.dates));
    QCOMPARE(ClipPayload::readAlarms(ClipPayload::write(c.alarms)), std::optional(c.alarms));
}

// The bytes another copy of the program reads: count, the record as the contact file stores it,
// one zero byte.
void TestClipPayload::phoneBytes()
{
    CTelephone t;
    t.type = CTelephone::Work;
    t.number = QStringLiteral("0123");
    t.countryId = 33;
    t.numberingRule = CTelephone::AsEntered;
    t.printFlag = 1;
    // Numbers are stored low byte first, so country 33, which is 0x21, becomes 21000000. The phone
    // number is preceded by its length, 04.
    const QByteArray expected = QByteArray::fromHex("01000000"         // one record
                                                    "0200"             // type
                                                    "04" "30313233"    // number
                                                    "21000000"         // country 33
                                                    "00" "00" "00"     // zone, annotation, reserved
                                                    "00000000"         // reserved
                                                    "0100" "0100"      // numbering rule, print flag
                                                    "00");             // the closing zero byte
    QCOMPARE(ClipPayload::write(QList<CTelephone>{t}).toHex(), expected.toHex());
}

void TestClipPayload::emptyBlock()
{
    const QByteArray block = ClipPayload::write(QList<CAlarme>{});
    // Four count bytes and the closing zero. Reading them must give a list with no elements, which
    // is not the same answer as no list.
    QCOMPARE(block, QByteArray::fromHex("0000000000"));
    QVERIFY(ClipPayload::readAlarms(block).has_value());
    QVERIFY(ClipPayload::readAlarms(block)->isEmpty());
    // Two bytes cannot hold the four-byte count, so there is no number to report, not even 0.
    QVERIFY(!ClipPayload::count(QByteArray("\x01\x00", 2)).has_value());
}

void TestClipPayload::trailingBytesIgnored()
{
    const CAbonne c = fullContact(QStringLiteral("Dupont"), QStringLiteral("Jean"));
    const QByteArray block = ClipPayload::write(c.dates) + QByteArray(100, '\xAA');
    QCOMPARE(ClipPayload::readDates(block), std::optional(c.dates));
}

// Every block cut short, and every block whose count promises one record more than it holds,
// reads as nothing rather than as part of its records.
void TestClipPayload::damagedBlocksReadNothing()
{
    const CAbonne c = fullContact(QStringLiteral("Żak"), QStringLiteral("Łucja"));
    // With two contacts, some cuts fall after a complete first record, where a careless reader
    // could return that one alone.
    const QByteArray contacts = ClipPayload::write(QList<CAbonne>{c, c});
    const QByteArray addresses = ClipPayload::write(c.addresses);
    const QByteArray phones = ClipPayload::write(c.phones);
    const QByteArray dates = ClipPayload::write(c.dates);
    const QByteArray alarms = ClipPayload::write(c.alarms);
    // The closing zero byte is not needed; the last record's bytes are.
    for (qsizetype n = 0; n < contacts.size() - 1; ++n)
        QVERIFY2(!ClipPayload::readContacts(contacts.first(n)), qPrintable(QString::number(n)));
    // The longest piece tried is two bytes short of the block: it lacks the closing zero and the
    // last byte of the last record.
    for (qsizetype n = 0; n < addresses.size() - 1; ++n)
        QVERIFY(!ClipPayload::readAddresses(addresses.first(n)));
    for (qsizetype n = 0; n < phones.size() - 1; ++n)
        QVERIFY(!ClipPayload::readPhones(phones.first(n)));
    for (qsizetype n = 0; n < dates.size() - 1; ++n)
        QVERIFY(!ClipPayload::readDates(dates.first(n)));
    for (qsizetype n = 0; n < alarms.size() - 1; ++n)
        QVERIFY(!ClipPayload::readAlarms(alarms.first(n)));

    // The block holds two phones, so its low count byte goes from 2 to 3. The single zero byte
    // after the second record cannot make up a third.
    QByteArray oneMore = phones;
    oneMore[0] = static_cast<char>(phones[0] + 1);
    QVERIFY(!ClipPayload::readPhones(oneMore));

    // A voice whose length runs past the block.
    CAbonne plain;
    plain.name = QStringLiteral("x");
    plain.voice = QByteArray("WXYZ");
    QByteArray block = ClipPayload::write(QList<CAbonne>{plain});
    // The length 4 and the letters are searched for together, so that the match is the voice and
    // not some other 4 in the block.
    const qsizetype voiceAt = block.indexOf(QByteArray::fromHex("04000000") + "WXYZ");
    QVERIFY(voiceAt > 0);
    // The unaltered block has to be readable, otherwise the refusal below would prove nothing
    // about the length.
    QVERIFY(ClipPayload::readContacts(block).has_value());
    // This is 0x7FFFFFFF, still positive as a signed 32-bit number, so a check for negative
    // lengths alone would not stop it. Four bytes replace four, and the rest of the block stays in
    // place.
    block.replace(voiceAt, 4, QByteArray::fromHex("FFFFFF7F"));
    QVERIFY(!ClipPayload::readContacts(block));
}

void TestClipPayload::hugeCountRefused()
{
    // Zero bytes after the count read as empty lengths, so it is the impossible number of records
    // that has to cause the refusal.
    QByteArray block = QByteArray::fromHex("FFFFFFFF") + QByteArray(64, '\0');
    QVERIFY(!ClipPayload::readContacts(block));
    QVERIFY(!ClipPayload::readAddresses(block));
    QVERIFY(!ClipPayload::readPhones(block));
    QVERIFY(!ClipPayload::readDates(block));
    QVERIFY(!ClipPayload::readAlarms(block));
    // count reports the leading number as it stands, without weighing it against the size of the
    // block.
    QCOMPARE(ClipPayload::count(block), std::optional<quint32>(0xFFFFFFFFu));
}

// The moc output is included after this because a class with Q_OBJECT is defined in this source
// file and not in a header.
ZORVIK_TEST_GUILESS_MAIN(TestClipPayload)
#include "tst_clippayload.moc"
