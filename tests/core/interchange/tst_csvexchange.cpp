/*
 * Checks CSV in three layers: the quoting and parsing of text, the export of a document, and the
 * import into one. Quoted fields are parsed back at once, and an exported file is read by Python's
 * csv module, so that the program's own parser is not the only judge. The import tests start from
 * raw bytes, because encoding, header and line breaks vary with the source. Fields are chosen by
 * number through format(), and their order there is the order of the columns.
 */
#include "TestFiles.h"

#include "data/ContactDocument.h"
#include "interchange/CsvExporter.h"
#include "interchange/CsvImporter.h"
#include "interchange/CsvText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

namespace {

// The position in the list is the column and the number is the kind of field. With {0, 1, 4, 17},
// as in readByPythonCsv, the columns are name, first name, company and lists.
TextFormat format(const QList<int>& types)
{
    TextFormat f;
    for (const int type : types)
        f.fields.append(TextFieldEntry{type, 1});
    return f;
}

CAbonne contact(const QString& name, const QString& firstName)
{
    CAbonne c;
    c.name = name;
    c.firstName = firstName;
    return c;
}

} // namespace

class TestCsvExchange : public QObject
{
    Q_OBJECT

private slots:
    // Only a comma, a quote or a line break makes quotes necessary. A semicolon does not, since it
    // separates nothing here, and quotes inside a quoted field are doubled.
    void quoting_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << QStringLiteral("Dupont") << QStringLiteral("Dupont");
        QTest::newRow("accents stay as they are") << QStringLiteral("Éloïse") << QStringLiteral("Éloïse");
        QTest::newRow("semicolon needs nothing") << QStringLiteral("a;b") << QStringLiteral("a;b");
        QTest::newRow("comma") << QStringLiteral("Dupont, fils") << QStringLiteral("\"Dupont, fils\"");
        QTest::newRow("quotes doubled") << QStringLiteral("Café \"Le Zinc\"") << QStringLiteral("\"Café \"\"Le Zinc\"\"\"");
        QTest::newRow("line break") << QStringLiteral("a\r\nb") << QStringLiteral("\"a\r\nb\"");
        QTest::newRow("empty") << QString() << QString();
    }
    void quoting()
    {
        QFETCH(QString, field);
        QFETCH(QString, written);
        QCOMPARE(CsvText::quoted(field), written);
        // What is written reads back as the same single field.
        const QList<QStringList> back = CsvText::parse(CsvText::record({field, QStringLiteral("x")}));
        // The second field shows that a comma, quote or line break in the first one does not spill
        // over into its neighbour or start a new record.
        QCOMPARE(back.size(), 1);
        QCOMPARE(back[0], (QStringList{field, QStringLiteral("x")}));
        // Alone on its record too: an empty one must not become an empty line, which reads as nothing.
        QCOMPARE(CsvText::parse(CsvText::record({field})), QList<QStringList>{QStringList{field}});
    }

    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("records");
        // CR LF counts as one record end, not two, and the final g is a record although no line
        // break follows it.
        QTest::newRow("CR LF, LF and CR end records")
            << QStringLiteral("a,b\r\nc,d\ne,f\rg")
            << QList<QStringList>{{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c"), QStringLiteral("d")},
                                  {QStringLiteral("e"), QStringLiteral("f")}, {QStringLiteral("g")}};
        // Two commas make three empty fields, so that line is a record, while a line with no
        // characters at all gives none.
        QTest::newRow("empty lines vanish, empty fields stay")
            << QStringLiteral("\r\n,,\r\n\r\nx\r\n")
            << QList<QStringList>{{QString(), QString(), QString()}, {QStringLiteral("x")}};
        QTest::newRow("line break and comma inside quotes")
            << QStringLiteral("\"1 rue Haute\n75001, Paris\",ok")
            << QList<QStringList>{{QStringLiteral("1 rue Haute\n75001, Paris"), QStringLiteral("ok")}};
        // This is what lets a record of one empty field be told from a blank line; the last check
        // in quoting() depends on it.
        QTest::newRow("a quoted empty field is a record")
            << QStringLiteral("\"\"") << QList<QStringList>{{QString()}};
        // Once the quote is open, the comma and the line break are plain text up to the end of the
        // input, giving two fields in one record.
        QTest::newRow("unclosed quote takes the rest")
            << QStringLiteral("a,\"b,c\r\nd") << QList<QStringList>{{QStringLiteral("a"), QStringLiteral("b,c\r\nd")}};
        QTest::newRow("text after a closing quote stays with the field")
            << QStringLiteral("\"ab\"cd,e") << QList<QStringList>{{QStringLiteral("abcd"), QStringLiteral("e")}};
    }
    void parsing()
    {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, records);
        QCOMPARE(CsvText::parse(text), records);
    }

    // The file is what Python's csv module (the reference reader of spreadsheets' CSV) reads.
    void readByPythonCsv()
    {
        QTemporaryDir dir;
        ContactDocument document;
        CListe a;
        a.name = QStringLiteral("Amis");
        a.bit = 1;
        document.insertList(a);
        CListe b;
        b.name = QStringLiteral("Travail");
        b.bit = 2;
        document.insertList(b);
        CAbonne first = contact(QStringLiteral("Müller"), QStringLiteral("Éloïse"));
        first.company = QStringLiteral("Café \"Le Zinc\", Paris");
        // 3 is 1 | 2, both lists inserted above. The export joins their names as Amis,Travail in
        // one cell, which must be quoted for Python to see four columns instead of five.
        first.listsMask = 3;
        document.insertContact(first);
        document.insertContact(contact(QStringLiteral("山田"), QStringLiteral("太郎")));

        const QString path = dir.filePath(QStringLiteral("out.csv"));
        TextExporter::Options options;
        QCOMPARE(CsvExporter(format({0, 1, 4, 17}), options).save(path, document, {0, 1}), 0);
        QVERIFY(TestFiles::read(path).startsWith("\xEF\xBB\xBF"));

        QProcess python;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
        python.setProcessEnvironment(env);
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import csv, json, sys\n"
                                     "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                     "    print(json.dumps(list(csv.reader(f))))\n"),
                      path});
        // waitForFinished also returns false when the interpreter could not be started, so the
        // test stops here rather than at the comparison of the rows.
        QVERIFY(python.waitForFinished(60000));
        QCOMPARE(python.exitCode(), 0);
        const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        // The header row comes first. The second contact has no company and no list, yet its row
        // keeps four cells, with empty strings in the last two.
        const QJsonArray expected = QJsonArray{
            QJsonArray{QStringLiteral("Nom de l'abonné"), QStringLiteral("Prénom de l'abonné"), QStringLiteral("Entreprise"),
                       QStringLiteral("Listes")},
            QJsonArray{QStringLiteral("Müller"), QStringLiteral("Éloïse"), QStringLiteral("Café \"Le Zinc\", Paris"),
                       QStringLiteral("Amis,Travail")},
            QJsonArray{QStringLiteral("山田"), QStringLiteral("太郎"), QString(), QString()},
        };
        QCOMPARE(rows, expected);
    }

    // What spreadsheets write: a header, LF line breaks inside cells, UTF-8 without its mark,
    // or code page 1252; columns beyond the chosen fields are ignored.
    void importFromSpreadsheet_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The header must not become a contact, since the test expects one added, and the fifth
        // cell, en trop, lies beyond the four chosen fields.
        QTest::newRow("UTF-8, header, LF in a cell")
            << QByteArray("Nom de l'abonn\xC3\xA9,Pr\xC3\xA9nom de l'abonn\xC3\xA9,Adresse 1,Adresse e-mail 1\n"
                          "M\xC3\xBCller,\xC3\x89lo\xC3\xAFse,\"1 rue Haute\n75001 Paris\",e@x.de,en trop\n");
        // The byte FC cannot occur in UTF-8, so these bytes have to be read as code page 1252.
        // Without a header, the first record is already a contact.
        QTest::newRow("code page 1252, no header, CR LF in a cell")
            << QByteArray("M\xFCller,\xC9lo\xEFse,\"1 rue Haute\r\n75001 Paris\",e@x.de\r\n");
    }
    void importFromSpreadsheet()
    {
        QFETCH(QByteArray, bytes);
        ContactDocument document;
        // Fields 9 and 11 are the first postal address and the first e-mail address, which arrive
        // in that order as the contact's two addresses.
        const TextImporter::Result result
            = CsvImporter(format({0, 1, 9, 11}), TextImporter::Options{}).importBytes(bytes, document);
        QCOMPARE(result.messageId, 0);
        QCOMPARE(result.added, 1);
        const CAbonne& c = document.contacts[0];
        QCOMPARE(c.name, QStringLiteral("Müller"));
        QCOMPARE(c.firstName, QStringLiteral("Éloïse"));
        QCOMPARE(c.addresses.size(), 2);
        // Both rows expect CR LF here: the bare LF of the first is converted, and the CR LF of the
        // second is not doubled.
        QCOMPARE(c.addresses[0].text, QStringLiteral("1 rue Haute\r\n75001 Paris"));
        QCOMPARE(c.addresses[1].text, QStringLiteral("e@x.de"));
        QVERIFY(document.modified);
    }

    void listsCreatedOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("recreate");
        QTest::newRow("recreate") << true;
        QTest::newRow("leave out") << false;
    }
    void listsCreatedOnlyWhenAsked()
    {
        QFETCH(bool, recreate);
        ContactDocument document;
        TextImporter::Options options;
        options.recreateLists = recreate;
        // The first cell names two lists, separated by a comma and a space that must not stay in
        // the name. The second record names Amis again, which has to reuse the list: two lists in
        // all, not three.
        const QByteArray bytes = "Dupont,\"Amis, Travail\"\r\nMartin,Amis\r\n";
        QCOMPARE(CsvImporter(format({0, 17}), options).importBytes(bytes, document).added, 2);
        // Without recreateLists, unknown list names are dropped, but both contacts are still
        // added.
        QCOMPARE(document.lists.size(), recreate ? 2 : 0);
        if (recreate) {
            QCOMPARE(document.contacts[0].listsMask, document.lists[0].bit | document.lists[1].bit);
            QCOMPARE(document.contacts[1].listsMask, document.lists[0].bit);
        }
    }

    void importRefusals()
    {
        ContactDocument document;
        // A format without field 0, the name, is refused with 1141, and a path that does not exist
        // gives 1140. Neither may leave a contact behind, and the index used at the end relies on
        // that.
        QCOMPARE(CsvImporter(format({1}), {}).importBytes("a\r\n", document).messageId, 1141);
        QCOMPARE(CsvImporter(format({0}), {}).importFile(QStringLiteral("/nonexistent/x.csv"), document).messageId, 1140);
        QVERIFY(document.contacts.isEmpty());
        // A record without a name gets the placeholder, as in the delimited text import.
        QCOMPARE(CsvImporter(format({0, 1}), {}).importBytes(",Jean\r\n", document).added, 1);
        QCOMPARE(document.contacts[0].name, QStringLiteral("##########"));
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestCsvExchange)
#include "tst_csvexchange.moc"
