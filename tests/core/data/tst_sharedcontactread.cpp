// The read shared between threads gives exactly what the usual read gives, whatever the number
// of threads that help and wherever a file is damaged, and leaves the document alone on failure.

#include "oldfile_helper.h"
#include "sentinel_helper.h"

#include "data/ArchiveWriter.h"
#include "data/ContactFile.h"
#include "data/DateNumber.h"

#include <QTest>

#include <algorithm>
#include <thread>
#include <vector>
#include "TestMain.h"

namespace {

// Contacts of every shape: wide texts, photos, several phones and addresses, reminders and keys
// in turn, so that runs start at contacts of all sizes.
ContactDocument varied(int count)
{
    ContactDocument doc;
    doc.lists = {CListe{QStringLiteral("Amis"), 1}, CListe{QStringLiteral("Club"), 8}};
    for (int i = 0; i < count; ++i) {
        CAbonne c;
        c.name = QStringLiteral("Nom%1").arg(i, 5, 10, QLatin1Char('0'));
        c.firstName = i % 7 == 0 ? QStringLiteral("Jérôme") : QStringLiteral("Анна"); // needs the wide form
        c.company = i % 3 == 0 ? QStringLiteral("Société %1").arg(i % 11) : QString();
        c.notes = i % 5 == 0 ? QString(300 + i % 40, u'n') : QString(); // lengths past one byte
        c.listsMask = quint64(i % 10);
        if (i % 50 == 0)
            c.photo.SetFromDib(OldFile::smallDib(i % 100 == 0));
        if (i % 13 == 0)
            c.voice = QByteArray(64 + i % 9, 'v');
        for (int p = 0; p < i % 4; ++p) {
            CTelephone t;
            t.number = QStringLiteral("01 %1 %2").arg(i).arg(p);
            t.countryId = 33;
            c.phones.append(t);
        }
        for (int a = 0; a < i % 3; ++a) {
            CAdresse ad;
            ad.type = quint16(a);
            ad.text = QStringLiteral("%1 rue des Lilas\r\n75011 Paris").arg(i);
            c.addresses.append(ad);
        }
        if (i % 2 == 0) {
            CDateNaissance birth;
            birth.date = Dates::make(1 + i % 28, 1 + i % 12, 1950 + i % 60);
            c.dates.append(birth);
        }
        if (i % 9 == 0)
            c.alarms.append(CAlarme{Dates::make(1, 1, 2027), QStringLiteral("rappeler")});
        if (i % 17 == 0)
            c.keys.append(CSecurite{QStringLiteral("1234"), QStringLiteral("Porte")});
        doc.contacts.append(c);
    }
    return doc;
}

bool sameDocuments(const ContactDocument& a, const ContactDocument& b)
{
    return a.lists == b.lists && a.contacts == b.contacts;
}

// Reads the bytes with helpers threads helping the one that finishes.
ContactFile::Result sharedRead(const QByteArray& bytes, ContactDocument& document, int helpers)
{
    ContactFile::SharedRead read(bytes);
    std::vector<std::thread> threads;
    for (int i = 0; i < helpers; ++i)
        threads.emplace_back([&read] { read.help(); });
    const ContactFile::Result result = read.finish(document);
    for (std::thread& t : threads)
        t.join();
    // Coming late changes nothing.
    read.help();
    return result;
}

} // namespace

class TestSharedContactRead : public QObject
{
    Q_OBJECT

private slots:
    void sameAsTheUsualRead_data()
    {
        QTest::addColumn<int>("contacts");
        QTest::addColumn<int>("helpers");
        // Around the size of a run (128 contacts): none, a part of one, one exactly, one and a bit.
        for (const int contacts : {0, 1, 127, 128, 129, 1500}) {
            for (const int helpers : {0, 1, 3})
                QTest::addRow("%d contacts, %d helpers", contacts, helpers) << contacts << helpers;
        }
    }

    void sameAsTheUsualRead()
    {
        QFETCH(int, contacts);
        QFETCH(int, helpers);
        const ContactDocument written = varied(contacts);
        const QByteArray bytes = ContactFile::write(written);
        ContactDocument usual;
        QCOMPARE(ContactFile::read(bytes, usual), ContactFile::Result::Ok);
        ContactDocument shared;
        QCOMPARE(sharedRead(bytes, shared, helpers), ContactFile::Result::Ok);
        QVERIFY(sameDocuments(shared, usual));
        QVERIFY(sameDocuments(shared, written));
        // What it read writes back byte for byte.
        QCOMPARE(ContactFile::write(shared), bytes);
    }

    void damagedFilesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray whole = ContactFile::write(varied(700));
        // Cuts in the header, the lists, the first run, a later run and the very last byte.
        for (const qsizetype cut : {qsizetype(10), qsizetype(60), qsizetype(3000), whole.size() / 2, whole.size() - 1})
            QTest::addRow("cut at %lld", qlonglong(cut)) << whole.left(cut);
        // A text in a contact of the third run longer than all the bytes left: its civility, empty
        // and so one byte, given the long form of a length instead.
        const ContactDocument many = varied(600);
        ContactDocument before = many;
        before.contacts.resize(555);
        const qsizetype contact555 = ContactFile::write(before).size();
        QByteArray longText = ContactFile::write(many);
        QCOMPARE(longText.at(contact555), '\0');
        longText.replace(contact555, 1, QByteArray::fromHex("ffffffffffff7f"));
        QTest::newRow("text beyond the data in a later run") << longText;
        // Text where the header's magic is.
        QByteArray magic = whole;
        magic[5] = 'X';
        QTest::newRow("bad magic") << magic;
    }

    void damagedFilesChangeNothing()
    {
        QFETCH(QByteArray, bytes);
        ContactDocument usual = Sentinel::document();
        const ContactFile::Result expected = ContactFile::read(bytes, usual);
        QVERIFY(expected != ContactFile::Result::Ok);
        for (const int helpers : {0, 2}) {
            ContactDocument doc = Sentinel::document();
            QCOMPARE(sharedRead(bytes, doc, helpers), expected);
            QVERIFY(sameDocuments(doc, Sentinel::document()));
        }
    }

    void largeFileOnLargePages()
    {
        // Enough voices for the file to be read onto large pages.
        ContactDocument written = varied(600);
        for (qsizetype i = 0; i < written.contacts.size(); i += 3)
            written.contacts[i].voice = QByteArray(24 * 1024, char('a' + i % 26));
        const QByteArray bytes = ContactFile::write(written);
        QVERIFY(bytes.size() >= LargeBlock::MinSize);
        WholeFile::Result file;
        file.status = WholeFile::Status::Ok;
        file.largeBytes = LargeBlock::Bytes(bytes.size());
        QVERIFY(!file.largeBytes.isEmpty());
        std::copy(bytes.begin(), bytes.end(), file.largeBytes.data());
        ContactFile::SharedRead read(std::move(file));
        std::thread helper([&read] { read.help(); });
        ContactDocument shared;
        QCOMPARE(read.finish(shared), ContactFile::Result::Ok);
        helper.join();
        QVERIFY(sameDocuments(shared, written));
    }

    void olderVersionsAreLeftToTheUsualRead()
    {
        // They need the old country names, which only the usual read is given.
        for (const int version : {FileVersion::V29, FileVersion::V20}) {
            const QByteArray bytes = OldFile::file(version, {}, {{varied(3).contacts[1], {}}});
            ContactDocument doc = Sentinel::document();
            QCOMPARE(sharedRead(bytes, doc, 1), ContactFile::Result::OldCountriesMissing);
            QVERIFY(sameDocuments(doc, Sentinel::document()));
        }
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestSharedContactRead)
#include "tst_sharedcontactread.moc"
