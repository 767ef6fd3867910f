/*
 * Starts the command-line program for its image commands and judges it by exit code, printed text
 * and the files it leaves. Two pictures are written once at the start, a GIF and a 24-bit BMP, and
 * the later tests read them. Converted files are loaded again through CImage and compared with
 * their source pixel by pixel. The temporary folder lives as long as the test object, so the tests
 * share its contents.
 */
#include "CliRunner.h"
#include "image_test_helper.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

using namespace TestImages;

// zorvik-cli image info / convert, run as the separate program it is.
class TestImageCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void info();
    void convert_data();
    void convert();
    void failures_data();
    void failures();

private:
    int run(const QStringList& args, QString* out = nullptr, QString* err = nullptr);
    QTemporaryDir m_dir;
    QString m_gif;
    QString m_bmp24;
};

// Puts "image" in front of args and returns the exit code. out and err may be null when a test has
// no use for the text.
int TestImageCli::run(const QStringList& args, QString* out, QString* err)
{
    const CliRun result = runCli(QStringList{QStringLiteral("image")} + args);
    if (out)
        *out = result.out;
    if (err)
        *err = result.err;
    return result.exitCode;
}

void TestImageCli::initTestCase()
{
    // A skip in initTestCase() skips the other tests as well, so none runs without the program.
    if (!QFile::exists(QStringLiteral(ZORVIK_CLI_PATH)))
        QSKIP("zorvik-cli is not built");
    QVERIFY(m_dir.isValid());
    // info() looks for these very values: 12x7, 8 bits and transparent index 5.
    CImage image = make(12, 7, 8);
    image.SetTransparency(5, true);
    m_gif = m_dir.filePath(QStringLiteral("in.gif"));
    QVERIFY(image.SaveFile(m_gif, CImage::Gif));
    // Has 24 bits because failures() needs a picture that cannot be written as GIF.
    CImage colour = make(5, 5, 24);
    m_bmp24 = m_dir.filePath(QStringLiteral("colour.bmp"));
    QVERIFY(colour.SaveFile(m_bmp24, CImage::BmpWindows));
}

void TestImageCli::info()
{
    QString out;
    QCOMPARE(run({QStringLiteral("info"), m_gif}, &out), 0);
    QVERIFY2(out.contains(QStringLiteral("format: 4 GIF")), qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("size: 12x7")));
    QVERIFY(out.contains(QStringLiteral("bits: 8")));
    QVERIFY(out.contains(QStringLiteral("resolution: 2954x2954")));
    QVERIFY(out.contains(QStringLiteral("transparency: 5")));
}

// format is the number given to --format and also the code expected from the converted file.
void TestImageCli::convert_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("option");
    QTest::newRow("png") << 8 << 0;
    QTest::newRow("tiff lzw") << 6 << 2;
    QTest::newRow("tga rle") << 7 << 1;
}

void TestImageCli::convert()
{
    QFETCH(int, format);
    QFETCH(int, option);
    // The name, such as out8, has no extension, so it gives no hint of the format either to the
    // program or to LoadFile().
    const QString target = m_dir.filePath(QStringLiteral("out%1").arg(format));
    QCOMPARE(run({QStringLiteral("convert"), m_gif, target, QStringLiteral("--format"), QString::number(format),
                  QStringLiteral("--option"), QString::number(option)}),
             0);
    CImage source, converted;
    QVERIFY(source.LoadFile(m_gif));
    QVERIFY(converted.LoadFile(target));
    QCOMPARE(converted.formatCode(), format);
    QCOMPARE(maxDifference(pixels(converted), pixels(source)), 0);
}

// Status 1 stands for a file that cannot be read or written, 2 for a wrong command line. The files
// a and b are mere names: those rows expect the complaint about the arguments. m_bmp24 is already
// set, since Qt Test runs initTestCase() first.
void TestImageCli::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << QStringList{QStringLiteral("info"), QStringLiteral("/nonexistent.png")} << 1
                                  << QStringLiteral("cannot read");
    QTest::newRow("no format") << QStringList{QStringLiteral("convert"), QStringLiteral("a"), QStringLiteral("b")} << 2
                               << QStringLiteral("usage");
    QTest::newRow("format 9") << QStringList{QStringLiteral("convert"), QStringLiteral("a"), QStringLiteral("b"),
                                             QStringLiteral("--format"), QStringLiteral("9")}
                              << 2 << QStringLiteral("0 to 8");
    QTest::newRow("24-bit as gif") << QStringList{QStringLiteral("convert"), m_bmp24, m_dir.filePath(QStringLiteral("x.gif")),
                                                  QStringLiteral("--format"), QStringLiteral("4")}
                                   << 1 << QStringLiteral("cannot write");
    QTest::newRow("unknown sub-command") << QStringList{QStringLiteral("shrink")} << 2 << QStringLiteral("usage");
}

void TestImageCli::failures()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    QString err;
    QCOMPARE(run(args, nullptr, &err), status);
    QVERIFY2(err.contains(message), qPrintable(err));
    // A refused conversion must not leave a target file behind, not even an empty one.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("x.gif"))));
}

ZORVIK_TEST_GUILESS_MAIN(TestImageCli)
#include "tst_imagecli.moc"
