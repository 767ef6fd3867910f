// The comma-separated import reads its text a piece at a time and keeps only the records the
// document can take: pieces cut anywhere (inside quotes, between a doubled quote's halves,
// between CR and LF) give the records of the whole text, and a file of many more rows than the
// document holds keeps the rows that fit and one more, no others.

#include "data/ContactDocument.h"
#include "data/Limits.h"
#include "interchange/CsvImporter.h"
#include "interchange/CsvText.h"

#include <QTest>
#include "TestMain.h"

namespace {

QList<QStringList> inPieces(QStringView text, qsizetype pieceSize)
{
    QList<QStringList> records;
    CsvText::Parser parser([&records](QStringList&& record) {
        records.append(std::move(record));
        return true;
    });
    for (qsizetype at = 0; at < text.size(); at += pieceSize)
        parser.feed(text.mid(at, pieceSize));
    parser.finish();
    return records;
}

} // namespace

class TestCsvPieces : public QObject
{
    Q_OBJECT

private slots:
    void piecesGiveTheWholeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("a,b,c\r\nd,e,f\r\n");
        QTest::newRow("quotes, doubled quotes, breaks inside")
            << QStringLiteral("\"Dupont, Jean\",\"dit \"\"le Grand\"\"\",\"ligne 1\r\nligne 2\"\r\nx,\"\"\"\",y\n");
        QTest::newRow("CR alone, LF alone, empty lines") << QStringLiteral("a\rb\n\n\r\nc\r\r\nd");
        QTest::newRow("text after a closing quote") << QStringLiteral("\"ab\"cd,e\r\n\"unclosed,f\r\ng");
        QTest::newRow("ends on a quote") << QStringLiteral("a,\"b\"");
        QTest::newRow("ends on CR") << QStringLiteral("a,b\r");
    }
    void piecesGiveTheWholeText()
    {
        QFETCH(QString, text);
        const QList<QStringList> whole = CsvText::parse(text);
        for (qsizetype size = 1; size <= text.size(); ++size)
            QCOMPARE(inPieces(text, size), whole);
    }

    void stopsWhenTheSinkHasEnough()
    {
        int seen = 0;
        CsvText::Parser parser([&seen](QStringList&&) { return ++seen < 2; });
        parser.feed(u"a\r\nb\r\nc\r\nd\r\n");
        parser.finish();
        QCOMPARE(seen, 2);
        QVERIFY(parser.stopped());
    }

    // The document has room for 5: 5 rows are added, the sixth is where it stops (1025).
    void keepsOnlyWhatTheDocumentTakes_data()
    {
        QTest::addColumn<bool>("utf8");
        QTest::newRow("UTF-8") << true;
        QTest::newRow("code page 1252") << false;
    }
    void keepsOnlyWhatTheDocumentTakes()
    {
        QFETCH(bool, utf8);
        ContactDocument document;
        for (int i = 0; i < Limits::MaxContacts - 5; ++i) {
            CAbonne c;
            c.name = QStringLiteral("Déjà %1").arg(i);
            document.contacts.append(c);
        }
        QByteArray bytes;
        for (int i = 0; i < 300000; ++i)
            bytes += "Élodie" + QByteArray::number(i) + ",Zoé\r\n";
        if (!utf8)
            bytes.replace("\xC3\x89", "\xC9").replace("\xC3\xA9", "\xE9");
        TextFormat format;
        format.fields = {{TextFormat::Name, 1}, {TextFormat::FirstName, 1}};
        const TextImporter::Result result = CsvImporter(format, {}).importBytes(bytes, document);
        QCOMPARE(result.added, 5);
        QCOMPARE(result.messageId, 1025);
        QCOMPARE(document.contacts.size(), Limits::MaxContacts);
        QStringList added;
        for (const CAbonne& c : document.contacts) {
            if (!c.name.startsWith(QStringLiteral("Déjà")))
                added.append(c.name + u'/' + c.firstName);
        }
        QCOMPARE(added.size(), 5);
        for (const QString& name : added)
            QVERIFY2(name.startsWith(QStringLiteral("Élodie")) && name.endsWith(QStringLiteral("/Zoé")), qPrintable(name));
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestCsvPieces)
#include "tst_csvpieces.moc"
