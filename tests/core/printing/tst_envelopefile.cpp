/*
 * Checks the binary format in which envelope layouts are stored, byte for byte and in both
 * directions. Expected files are put together by hand with a small byte builder and compared with
 * what the archive classes write; the same bytes are then read back, and in several tests written
 * once more. Other tests feed in cut, oversized or foreign data and check the result code and
 * which formats remain in the list. The rest cover default values, sorted insertion, saving to
 * disk and the natural size of a picture. The sample format and its hand-built record describe the
 * same envelope, so a change to one needs the same change in the other.
 */
#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"
#include "data/Collation.h"
#include "printing/CEnveloppe.h"
#include "printing/EnvelopeFormats.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include "TestMain.h"

namespace {

// Little-endian bytes built by hand, independent of the archive classes under test.
struct Bytes
{
    // Each call appends to this buffer and returns the object, so a chain of calls reads in file
    // order.
    QByteArray b;
    Bytes& u8(quint8 v)
    {
        b.append(static_cast<char>(v));
        return *this;
    }
    Bytes& u16(quint16 v)
    {
        char d[2];
        qToLittleEndian(v, d);
        b.append(d, 2);
        return *this;
    }
    Bytes& u32(quint32 v)
    {
        char d[4];
        qToLittleEndian(v, d);
        b.append(d, 4);
        return *this;
    }
    // Writes the short form of a string: one length byte, then the characters. It suits lengths up
    // to 254, since a length byte of FF announces a longer form.
    Bytes& str(const QByteArray& latin)
    {
        u8(static_cast<quint8>(latin.size()));
        b.append(latin);
        return *this;
    }
    Bytes& raw(const QByteArray& bytes)
    {
        b.append(bytes);
        return *this;
    }
};

// Pads a face name with zeros to the fixed 32 bytes of its field. The name must not be longer than
// that.
QByteArray face(const QByteArray& name)
{
    QByteArray f = name;
    f.append(QByteArray(32 - name.size(), '\0'));
    return f;
}

// A 2 x 1 pixel 24-bit bitmap with a resolution of 3937 pixels per metre (100 dpi).
QByteArray tinyDib()
{
    Bytes d;
    // The 40-byte bitmap header, field by field: size, width, height, planes, bits per pixel,
    // compression, picture bytes, the two resolutions and two colour counts.
    d.u32(40).u32(2).u32(1).u16(1).u16(24).u32(0).u32(8).u32(3937).u32(3937).u32(0).u32(0);
    // Two pixels of three bytes make 6, and a bitmap row is padded to a multiple of four, hence 8
    // bytes. With the header the whole is 48.
    d.raw(QByteArray::fromHex("0000ffffffff0000"));
    return d.b;
}

// Fills the fields with values that mostly differ from each other and from zero, so that two
// swapped fields show up in the byte comparison. Negative numbers check that the sign survives.
CEnveloppe sampleFormat()
{
    CEnveloppe e;
    e.name = QStringLiteral("Enveloppe C5");
    e.driverName = QStringLiteral("drv");
    e.portName = QStringLiteral("lp0");
    e.deviceName = QStringLiteral("Bureau");
    e.printerSettings = QByteArray("\x01\x02\x03", 3);
    e.headerText = QStringLiteral("Expéditeur\r\nRue");
    e.header.alignment = 1;
    e.header.font.height = -11;
    e.header.font.width = 2;
    e.header.font.escapement = 3;
    e.header.font.orientation = 4;
    e.header.font.weight = 700;
    e.header.font.italic = 1;
    e.header.font.underline = 1;
    e.header.font.strikeOut = 0;
    e.header.font.charSet = 1;
    e.header.font.outPrecision = 3;
    e.header.font.clipPrecision = 2;
    e.header.font.quality = 1;
    e.header.font.pitchAndFamily = 34;
    e.header.font.setFace(QStringLiteral("Arial"));
    e.header.colour = 0x00112233;
    e.header.pointSize = 80;
    e.header.left = -5;
    e.header.top = 7;
    e.address.alignment = 2;
    e.address.font.weight = 400;
    e.address.font.setFace(QStringLiteral("Times New Roman"));
    e.address.colour = 0x00FF0000;
    e.address.pointSize = 120;
    e.address.left = 110;
    e.address.top = 60;
    e.imageLeft = 10;
    e.imageTop = -20;
    e.imageWidth = 30;
    e.imageHeight = 40;
    // The opposite of what a new format has, so a value lost on the way would be noticed.
    e.keepProportions = 0;
    e.image.SetFromDib(tinyDib());
    return e;
}

// The record of sampleFormat() as it must stand in a file. The strings take 44 bytes, each of the
// two text blocks 78, and the picture's place and proportions 18; then come the picture and the
// printer block, each behind its length. That makes 277 bytes in all.
QByteArray expectedSampleRecord()
{
    Bytes r;
    // The literal is split after the accented letter because d is a hex digit: unsplit, it would
    // be read as part of the escape.
    r.str("Enveloppe C5").str("drv").str("lp0").str("Bureau").str("Exp\xe9" "diteur\r\nRue");
    // A negative number is stored in two's complement, so -11 becomes F5 FF FF FF.
    r.u16(1).u32(quint32(-11)).u32(2).u32(3).u32(4).u32(700).u8(1).u8(1).u8(0).u8(1).u8(3).u8(2).u8(1).u8(34)
        .raw(face("Arial"));
    r.u32(0x00112233).u32(80).u32(quint32(-5)).u32(7);
    r.u16(2).u32(0).u32(0).u32(0).u32(0).u32(400).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0)
        .raw(face("Times New Roman"));
    r.u32(0x00FF0000).u32(120).u32(110).u32(60);
    r.u32(10).u32(quint32(-20)).u32(30).u32(40).u16(0);
    r.u32(static_cast<quint32>(tinyDib().size())).raw(tinyDib());
    r.u32(3).raw(QByteArray("\x01\x02\x03", 3));
    return r.b;
}

// The magic text is 43 characters behind its length byte, 44 bytes together. The count adds four,
// so the first record starts at byte 48.
QByteArray header(quint32 count)
{
    Bytes h;
    h.str(EnvelopeFormats::Magic).u32(count);
    return h.b;
}

} // namespace

class TestEnvelopeFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test. A fixed locale keeps the sorting from
    // depending on the machine.
    void initTestCase() { Collation::setLocaleName(QStringLiteral("fr_FR")); }

    void everyFieldWrittenByteByByte()
    {
        EnvelopeFormats formats;
        formats.formats.append(sampleFormat());
        const QByteArray bytes = formats.write();
        QCOMPARE(bytes.left(44), QByteArray("\x2bZORVIK2.0 - Nordalune Software System - ZKE"));
        // This comparison covers the writer alone. Reading back comes after it, because a reader
        // and a writer with the same mistake would agree with each other.
        QCOMPARE(bytes, header(1) + expectedSampleRecord());

        EnvelopeFormats back;
        QCOMPARE(back.read(bytes), EnvelopeFormats::Result::Ok);
        QCOMPARE(back.formats.size(), 1);
        QVERIFY(back.formats.first() == sampleFormat());
        QCOMPARE(back.formats.first().header.font.face(), QStringLiteral("Arial"));
        QCOMPARE(back.formats.first().header.left, -5);
        QCOMPARE(back.formats.first().imageTop, -20);
        // Writing what was read must give the same bytes again, so that opening and saving a file
        // changes nothing in it.
        QCOMPARE(back.write(), bytes);
    }

    void newFormatDefaults()
    {
        const CEnveloppe e = CEnveloppe::newFormat();
        QCOMPARE(e.header.font.face(), QStringLiteral("Arial"));
        QCOMPARE(e.header.pointSize, 80);
        QCOMPARE(e.address.font.face(), QStringLiteral("Arial"));
        QCOMPARE(e.address.pointSize, 120);
        QCOMPARE(e.keepProportions, quint16(1));
        QVERIFY(!e.hasImage());
        QVERIFY(e.deviceName.isEmpty());
        // No printer: empty driver and port, a block size of 0.
        EnvelopeFormats f;
        f.formats.append(e);
        const QByteArray bytes = f.write();
        QCOMPARE(bytes.right(8), QByteArray(8, '\0')); // no picture, no printer block
    }

    void transparentImageWritesItsTagList()
    {
        CEnveloppe e = CEnveloppe::newFormat();
        // The picture has to be set before its transparent colour, which belongs to it.
        e.image.SetFromDib(tinyDib());
        e.image.SetTransparency(0x00FFFFFF, true);
        // The record is written without a file header, straight through the archive, and only its
        // end is compared.
        ArchiveWriter w;
        e.Serialize(w);
        Bytes tail;
        // The top bit of the picture length marks the extra list: 48 becomes 0x80000030. Eight
        // bytes follow before the bitmap: a 0, a 4 in two bytes, the colour with its top bit set
        // and a 1. The last number is the empty printer block.
        tail.u32(static_cast<quint32>(tinyDib().size()) | 0x80000000u).u8(0).u16(4).u32(0x80FFFFFFu).u8(1)
            .raw(tinyDib()).u32(0);
        QVERIFY(w.bytes().endsWith(tail.b));
        ArchiveReader r(w.bytes());
        CEnveloppe back;
        QVERIFY(back.Serialize(r));
        // The reader must stop exactly at the end; a byte too few taken from the list would shift
        // whatever follows it.
        QVERIFY(r.atEnd());
        QVERIFY(back.image.isTransparent());
        QVERIFY(back == e);
    }

    void storedPrinterBlock()
    {
        CEnveloppe e = CEnveloppe::newFormat();
        // An empty settings block means that no printer is stored.
        QVERIFY(!e.storedPrinter());

        PrinterRecord record;
        record.printerName = QStringLiteral("Laser_Bureau");
        record.pageSizeId = 27; // QPageSize::DLE
        record.pageSizeMm = QSizeF(110, 220);
        record.orientation = 1;
        record.marginsMm = QMarginsF(4.5, 3, 4.5, 3);
        record.paperSource = 4;
        record.resolution = 600;
        e.setStoredPrinter(record, QStringLiteral("cups"), QStringLiteral("ipp"));
        QCOMPARE(e.deviceName, QStringLiteral("Laser_Bureau"));

        EnvelopeFormats f;
        f.formats.append(e);
        EnvelopeFormats back;
        QCOMPARE(back.read(f.write()), EnvelopeFormats::Result::Ok);
        const auto stored = back.formats.first().storedPrinter();
        QVERIFY(stored.has_value());
        // The record has to come back equal in each field that its comparison covers, the
        // fractional margins included.
        QCOMPARE(*stored, record);

        // A block of another program (a Windows settings block) is no printer here, but it is
        // written back as it came.
        CEnveloppe foreign = CEnveloppe::newFormat();
        foreign.deviceName = QStringLiteral("HP LaserJet 4");
        foreign.driverName = QStringLiteral("winspool");
        foreign.portName = QStringLiteral("LPT1:");
        // The block is 220 bytes: a name padded with zeros to 156, then 64 bytes of 7F.
        foreign.printerSettings = QByteArray("HP LaserJet 4").leftJustified(156, '\0') + QByteArray(64, '\x7f');
        EnvelopeFormats g;
        g.formats.append(foreign);
        const QByteArray gb = g.write();
        EnvelopeFormats gback;
        QCOMPARE(gback.read(gb), EnvelopeFormats::Result::Ok);
        QVERIFY(!gback.formats.first().storedPrinter());
        QCOMPARE(gback.formats.first().printerSettings, foreign.printerSettings);
        QCOMPARE(gback.write(), gb);

        // Clearing the configuration empties the three names and the block.
        CEnveloppe cleared = back.formats.first();
        // This works on a copy, so the format that was read keeps its printer.
        cleared.clearStoredPrinter();
        QVERIFY(cleared.deviceName.isEmpty() && cleared.driverName.isEmpty() && cleared.portName.isEmpty());
        QVERIFY(cleared.printerSettings.isEmpty());
    }

    // A block is accepted only at its exact length. Each shorter piece, the empty one included, is
    // turned down, and so is a block with one byte too many.
    void printerRecordRejectsDamage()
    {
        PrinterRecord record;
        record.printerName = QStringLiteral("P");
        const QByteArray block = record.toBlock();
        QVERIFY(PrinterRecord::fromBlock(block));
        for (qsizetype n = 0; n < block.size(); ++n)
            QVERIFY(!PrinterRecord::fromBlock(block.left(n)));
        QVERIFY(!PrinterRecord::fromBlock(block + QByteArray(1, '\0')));
    }

    void cutAtEveryByteIsRefusedCleanly()
    {
        EnvelopeFormats formats;
        formats.formats.append(sampleFormat());
        // The second record differs in name and has no picture, so the two cannot be mistaken for
        // each other.
        CEnveloppe second = sampleFormat();
        second.name = QStringLiteral("Zèbre");
        second.image.clear();
        formats.formats.append(second);
        const QByteArray bytes = formats.write();
        // The first record ends at 48 + 277 = 325. From that length on, a cut file still yields
        // one format.
        const qsizetype firstEnd = header(2).size() + expectedSampleRecord().size();
        for (qsizetype n = 0; n < bytes.size(); ++n) {
            EnvelopeFormats cut;
            const auto result = cut.read(bytes.left(n));
            // Below 44 bytes the magic text itself is incomplete, so the file is not recognised at
            // all. From 44 on it is recognised but damaged, even when only the count is cut.
            if (n < 44) {
                QCOMPARE(result, EnvelopeFormats::Result::BadMagic);
                QVERIFY(cut.formats.isEmpty());
            } else {
                QCOMPARE(result, EnvelopeFormats::Result::Damaged);
                // Nothing of a record that is cut short; every record before it whole.
                QCOMPARE(cut.formats.size(), n >= firstEnd ? 1 : 0);
                if (!cut.formats.isEmpty())
                    QVERIFY(cut.formats.first() == formats.formats.first());
            }
        }
        EnvelopeFormats whole;
        QCOMPARE(whole.read(bytes), EnvelopeFormats::Result::Ok);
    }

    void hugeCountsAndLengthsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The count promises records, but not a single byte follows it.
        QTest::newRow("count beyond the bytes") << header(0xFFFFFFFFu);
        Bytes longName;
        // The length grows in steps: FF says that two bytes follow, FFFF in those says that four
        // follow, and these claim 2147483647 characters.
        longName.raw(header(1)).u8(0xFF).u16(0xFFFF).u32(0x7FFFFFFF);
        QTest::newRow("name length beyond the bytes") << longName.b;
        Bytes bigImage;
        // Keeps the sample record up to the picture length: 44 bytes of strings, two blocks of 78,
        // and 18 for four numbers of four bytes and one of two.
        bigImage.raw(header(1)).raw(expectedSampleRecord().left(44 + 2 * 78 + 18));
        // The top bit stays clear, since it would announce a transparent picture instead of a
        // large one.
        bigImage.u32(0x7FFFFFF0);
        QTest::newRow("picture size beyond the bytes") << bigImage.b;
    }

    void hugeCountsAndLengthsAreRefused()
    {
        QFETCH(QByteArray, bytes);
        EnvelopeFormats f;
        QCOMPARE(f.read(bytes), EnvelopeFormats::Result::Damaged);
        QVERIFY(f.formats.isEmpty());
    }

    void magicAndEmptyFile()
    {
        QByteArray wrongCase = header(0);
        // Byte 0 is the length, so the first letter is at 1. The magic text is compared with
        // regard to case.
        wrongCase[1] = 'z';
        EnvelopeFormats f;
        QCOMPARE(f.read(wrongCase), EnvelopeFormats::Result::BadMagic);
        // The same object is read into again after a failure, and a count of 0 is a valid file
        // with an empty list.
        QCOMPARE(f.read(header(0)), EnvelopeFormats::Result::Ok);
        QVERIFY(f.formats.isEmpty());
        QCOMPARE(EnvelopeFormats::messageId(EnvelopeFormats::Result::BadMagic), 1070);
        QCOMPARE(EnvelopeFormats::messageId(EnvelopeFormats::Result::CannotOpen), 1069);
        QCOMPARE(EnvelopeFormats::messageId(EnvelopeFormats::Result::CannotWrite), 1071);
    }

    void namesOutsideTheCodePageAreKept()
    {
        CEnveloppe e = CEnveloppe::newFormat();
        e.name = QStringLiteral("Łódź – Żółw");
        e.headerText = QStringLiteral("Српски\r\n東京");
        e.address.font.setFace(QStringLiteral("Шрифт"));
        EnvelopeFormats f;
        f.formats.append(e);
        const QByteArray bytes = f.write();
        // The wide form: FF, FE FF, the length in characters, UTF-16.
        QVERIFY(bytes.mid(48, 4) == QByteArray("\xff\xfe\xff\x0b", 4));
        EnvelopeFormats back;
        QCOMPARE(back.read(bytes), EnvelopeFormats::Result::Ok);
        QCOMPARE(back.formats.first().name, e.name);
        QCOMPARE(back.formats.first().headerText, e.headerText);
        QCOMPARE(back.formats.first().address.font.face(), QStringLiteral("Шрифт"));
        QCOMPARE(back.write(), bytes);
    }

    void longNameUsesTheWordLength()
    {
        CEnveloppe e = CEnveloppe::newFormat();
        e.name = QString(300, QLatin1Char('n'));
        EnvelopeFormats f;
        f.formats.append(e);
        const QByteArray bytes = f.write();
        // 300 is 0x012C. It does not fit the one-byte form, so FF comes first and then the length
        // as 2C 01.
        QCOMPARE(bytes.mid(48, 3), QByteArray("\xff\x2c\x01", 3));
        EnvelopeFormats back;
        QCOMPARE(back.read(bytes), EnvelopeFormats::Result::Ok);
        QCOMPARE(back.formats.first().name.size(), 300);
    }

    void faceBytesAfterTheTerminatorAreKept()
    {
        Bytes r;
        r.raw(header(1)).str("x").str("").str("").str("").str("");
        QByteArray garbageFace = face("Arial");
        // The name ends at byte 5, so a letter at byte 20 lies behind the terminator. face() must
        // not show it, yet write() has to give it back.
        garbageFace[20] = 'Q';
        // The eight single bytes of a font are written here as two zero numbers of four bytes,
        // which leaves each block at 78.
        for (int block = 0; block < 2; ++block)
            r.u16(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).raw(garbageFace).u32(0).u32(0).u32(0).u32(0);
        r.u32(0).u32(0).u32(0).u32(0).u16(1).u32(0).u32(0);
        EnvelopeFormats f;
        QCOMPARE(f.read(r.b), EnvelopeFormats::Result::Ok);
        QCOMPARE(f.formats.first().header.font.face(), QStringLiteral("Arial"));
        QCOMPARE(f.write(), r.b);
    }

    void sortedInsertionAndDuplicate()
    {
        EnvelopeFormats f;
        for (const char* name : {"b", "A", "a"}) {
            CEnveloppe e = CEnveloppe::newFormat();
            e.name = QString::fromLatin1(name);
            f.insertSorted(e);
        }
        QCOMPARE(f.names(), (QStringList{QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("b")}));
        CEnveloppe standard = CEnveloppe::newFormat();
        standard.name = QStringLiteral("Standard");
        f.insertSorted(standard);
        CEnveloppe t = CEnveloppe::newFormat();
        t.name = QStringLiteral("Taille");
        f.insertSorted(t);
        // The list is now A, a, b, Standard, Taille. The lookup ignores case and finds 3; the copy
        // goes right behind its original at 4, which moves Taille to 5.
        const int at = f.duplicate(f.indexOf(QStringLiteral("standard")));
        QCOMPARE(f.name(at), QStringLiteral("Standard - Copie"));
        QCOMPARE(f.name(at - 1), QStringLiteral("Standard"));
        QCOMPARE(f.indexOf(QStringLiteral("TAILLE")), at + 1);
        QCOMPARE(f.indexOf(QStringLiteral("none")), -1);
    }

    void saveIsSafe()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Enveloppes.zke"));
        EnvelopeFormats f;
        f.formats.append(sampleFormat());
        QCOMPARE(f.save(path), EnvelopeFormats::Result::Ok);
        EnvelopeFormats back;
        QCOMPARE(back.load(path), EnvelopeFormats::Result::Ok);
        QVERIFY(back.formats.first() == sampleFormat());

        // A folder that does not exist: the save fails and nothing is written.
        QCOMPARE(f.save(dir.filePath(QStringLiteral("missing/x.zke"))), EnvelopeFormats::Result::CannotWrite);
        QCOMPARE(f.load(dir.filePath(QStringLiteral("absent.zke"))), EnvelopeFormats::Result::CannotOpen);
        // A read-only folder keeps the old file whole.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        // An empty list, so a save that got through would show up as a file without formats.
        EnvelopeFormats other;
        // The result is kept instead of checked at once: a failing QCOMPARE leaves the function,
        // and the folder would stay read-only and could not be removed.
        const bool refused = other.save(path) == EnvelopeFormats::Result::CannotWrite;
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Some users, such as root, may write in spite of the permissions. The empty list has then
        // replaced the file, and there is no old one to check.
        if (refused) {
            QCOMPARE(back.load(path), EnvelopeFormats::Result::Ok);
            // One format and not two: loading replaces the list that the object already held.
            QCOMPARE(back.formats.size(), 1);
        }
    }

    void naturalImageSize()
    {
        CEnveloppe e = CEnveloppe::newFormat();
        // Without a picture the size is the invalid QSize(), which differs from the 0 x 0 of a
        // very small picture.
        QCOMPARE(e.naturalImageSizeMm(), QSize());
        // 2 x 1 pixels at 3937 pixels per metre: 2000 / 3937 = 0 mm wide by integer division.
        e.image.SetFromDib(tinyDib());
        QCOMPARE(e.naturalImageSizeMm(), QSize(0, 0));
        // At 20 and 10 pixels per metre, 2 pixels give 2000 / 20 = 100 mm and 1 pixel gives 1000 /
        // 10 = 100 mm, so each direction uses its own resolution.
        e.image.setResolution(20, 10);
        QCOMPARE(e.naturalImageSizeMm(), QSize(100, 100));
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestEnvelopeFile)
#include "tst_envelopefile.moc"
