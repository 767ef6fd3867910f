/*
 * Runs the program's print and envelope-file commands as a user would, then checks exit codes,
 * messages and the files produced. Each PDF goes through pdftotext and comes back as page sizes
 * and words with boxes in millimetres, so layout is tested by position and not by image.
 * initTestCase() first writes formats.zke and contacts.zka into a temporary folder that the later
 * tests share. Those tests pick contacts by index and formats by name, so the order of contacts in
 * writeContacts() is part of what they rely on.
 */
#include "CliRunner.h"

#include "data/ContactFile.h"
#include "printing/EnvelopeFormats.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

namespace {

using Run = CliRun;

// A word of a PDF page as pdftotext -bbox gives it, in millimetres from the page's top left.
struct Word
{
    // Zero-based index into Pdf::pages, so the box can be compared with the size of its own page.
    int page = 0;
    QString text;
    QRectF box;
};

// Words stay in the order pdftotext gives them, page after page. A value without pages stands for
// a PDF that could not be read, which is why the tests check the page count before they index
// pages.
struct Pdf
{
    QList<QSizeF> pages; // mm
    QList<Word> words;

    // Compares whole words, with case and punctuation: "Dossier" does not match "Dossier:". The
    // result is empty when the word is absent, so callers check its size or content before they
    // rely on first().
    QList<Word> find(const QString& text) const
    {
        QList<Word> found;
        for (const Word& w : words) {
            if (w.text == text)
                found.append(w);
        }
        return found;
    }
};

// A PDF point is 1/72 inch and an inch is 25.4 mm, so 72 points become 25.4 mm and 12 points about
// 4.23 mm.
constexpr qreal kMmPerPoint = 25.4 / 72;

// The final "-" sends the output to standard output, so no second file is needed. If the tool
// cannot start or takes longer than 30 seconds, an empty Pdf is returned and the caller's page
// count check fails.
Pdf readPdf(const QString& path)
{
    Pdf pdf;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return pdf;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // One expression matches both kinds of tag, so pages and words come out in the order of the
    // text. Groups 1 and 2 belong to a page, 3 to 7 to a word. A word's corner may be negative,
    // since text can start outside the page.
    static const QRegularExpression tag(QStringLiteral(
        "<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|<word xMin=\"(-?[\\d.]+)\" yMin=\"(-?[\\d.]+)\" "
        "xMax=\"(-?[\\d.]+)\" yMax=\"(-?[\\d.]+)\">([^<]*)</word>"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Group 1 is filled only by the page alternative; for a word it is empty.
        if (!m.captured(1).isEmpty()) {
            pdf.pages.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) * kMmPerPoint);
            continue;
        }
        Word w;
        // A page's tag comes before its words, so a word belongs to the page added last: with one
        // page read, the index is 1 - 1 = 0.
        w.page = static_cast<int>(pdf.pages.size()) - 1;
        w.box = QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                       QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()));
        // QRectF has no multiplication by a number, so the two corners are scaled from points to
        // millimetres one by one.
        w.box = QRectF(w.box.topLeft() * kMmPerPoint, w.box.bottomRight() * kMmPerPoint);
        // The output is HTML, where an ampersand is escaped; turning it back lets find() compare
        // with plain text.
        w.text = m.captured(7).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        pdf.words.append(w);
    }
    return pdf;
}

// Builds an address whose type is left at its default, which the tests count on being postal. The
// mode goes into countryAtEnd; Alpha's address passes country 686 with mode 2, and the envelope
// test expects that country as a last line in capitals.
CAdresse postal(const QString& firstLine, const QString& text, qint32 country = 0, quint16 mode = 0)
{
    CAdresse a;
    a.firstLine = firstLine;
    a.text = text;
    a.countryId = country;
    a.countryAtEnd = mode;
    return a;
}

// Bold, colour, a bulleted list and accents, as WordPad writes them.
QString richDossier()
{
    return QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fnil\\fcharset2 Symbol;}}\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\n"
        "\\pard\\f0\\fs20 Dossier de \\b Zo\\'e9 H\\'e9l\\'e8ne\\b0  en \\cf1 rouge vif\\cf0 .\\par\n"
        "{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-720\\li720 "
        "Premi\\'e8re \\'e9tape\\par\n"
        "{\\pntext\\f1\\'B7\\tab}\\u231?a commence d\\'e9j\\'e0\\par\n"
        "\\pard Fin.\\par}");
}

// Enough lines for a second page, each with words of its own.
QStringList longDossierWords()
{
    QStringList words;
    for (int i = 0; i < 90; ++i)
        words << QStringLiteral("Ligne") << QStringLiteral("L%1").arg(i) << QStringLiteral("du")
              << QStringLiteral("dossier") << QStringLiteral("n\u00b0%1.").arg(i);
    return words;
}

QString longDossier()
{
    // The size \fs24 is in half points, so the text is 12 pt. After \b0 the first space ends the
    // control word and the second one is printed; with a single space "L7" and "du" would run
    // together as one word. \'b0 is the degree sign, and arg() fills both %1 marks with the same
    // number.
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs24 ");
    for (int i = 0; i < 90; ++i)
        rtf += QStringLiteral("\\b Ligne L%1\\b0  du dossier n\\'b0%1.\\par ").arg(i);
    // Closes the group opened by {\rtf1, once all the lines are in.
    return rtf + QLatin1Char('}');
}

} // namespace

// The temporary folder lives as long as the test object, so the fixtures stay in place between
// tests. The tests give their PDFs different names, which keeps one test from reading the output
// of another.
class TestPrintCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Only builds the name inside the temporary folder; the file need not exist.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    Run run(const QStringList& args)
    {
        // Starts from the system environment so that PATH and the like are kept; the inserts below
        // then replace single variables for the child process only.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZORVIK_DATA_DIR"), QStringLiteral(ZORVIK_SOURCE_DATA_DIR));
        // The user's settings stay out of the way: the store lives in the temporary folder.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path());
        env.insert(QStringLiteral("HOME"), m_dir.path());
        return runCli(args, env);
    }

    // One C5 format (address at 110, 80 mm) per alignment, and a DL one with a header.
    void writeFormats()
    {
        EnvelopeFormats f;
        // The position in this array is also the alignment value: 0 left, 1 centre, 2 right. The
        // rows of the envelope test use the same names and numbers.
        const char* names[] = {"C5 gauche 162 x 229 mm", "C5 centre 162 x 229 mm", "C5 droite 162 x 229 mm"};
        for (int a = 0; a < 3; ++a) {
            CEnveloppe e = CEnveloppe::newFormat();
            e.name = QString::fromLatin1(names[a]);
            e.address.alignment = static_cast<quint16>(a);
            e.address.left = 110;
            e.address.top = 80;
            // Counted in tenths of a point, so 120 is the 12 pt text that the envelope test
            // measures.
            e.address.pointSize = 120;
            f.insertSorted(e);
        }
        CEnveloppe dl = CEnveloppe::newFormat();
        dl.name = QStringLiteral("DL 110 x 220 mm");
        // Two header lines parted by CR LF. The envelope test looks for the first one at 10, 10
        // mm; the mailing test replaces the header and expects it gone.
        dl.headerText = QStringLiteral("Expéditeur\r\nZorvik");
        dl.header.left = 10;
        dl.header.top = 10;
        dl.address.left = 110;
        dl.address.top = 50;
        f.insertSorted(dl);
        QCOMPARE(f.save(path(QStringLiteral("formats.zke"))), EnvelopeFormats::Result::Ok);
    }

    void writeContacts()
    {
        ContactDocument doc;
        // The list's value 1 matches the listsMask given to Alpha and Beta below, which makes
        // these two the members of "Club" for the mailing test.
        doc.lists = {CListe{QStringLiteral("Club"), 1}};
        CAbonne a;
        a.name = QStringLiteral("Alpha");
        a.firstName = QStringLiteral("Anne");
        a.printFlag = 1;
        a.listsMask = 1;
        CAdresse mail = postal(QString(), QStringLiteral("anne@exemple.fr"));
        mail.type = CAdresse::Email;
        // The email comes first on purpose: an envelope for this contact has to pass over it and
        // take the postal address in second place.
        a.addresses = {mail, postal(QStringLiteral("Mme Anne Alpha"), QStringLiteral("3 rue Basse\r\n69001 Lyon"), 686, 2)};
        a.addresses[1].printFlag = 1;
        CTelephone t;
        // The zone is kept apart from the number; the selection test expects it printed as the
        // separate word "+(1)".
        t.zone = QStringLiteral("1");
        t.number = QStringLiteral("2345");
        t.printFlag = 1;
        a.phones = {t};
        CAbonne b;
        b.name = QStringLiteral("Beta");
        b.firstName = QStringLiteral("Bruno");
        b.addresses = {postal(QStringLiteral("M. Bruno Beta"), QStringLiteral("8 place Ronde\r\n75002 Paris"))};
        b.addresses[0].printFlag = 1;
        b.listsMask = 1;
        CAbonne many;
        many.name = QStringLiteral("Gamma");
        many.firstName = QStringLiteral("Gil");
        // Two hundred distinct numbers, N1000 to N1199, are enough to run past two pages, and each
        // can be looked up by itself to find a lost or repeated line.
        for (int i = 0; i < 200; ++i) {
            CTelephone p;
            p.number = QStringLiteral("N%1").arg(1000 + i);
            many.phones.append(p);
        }
        // A short dossier after the long phone list, so the last part of the sheet is tested too:
        // "suivi." has to come out once.
        many.dossier = QStringLiteral("{\\rtf1\\ansi Dossier suivi.\\par Fin.}");
        CAbonne rich;
        rich.name = QStringLiteral("Riche");
        rich.dossier = richDossier();
        CAbonne longer;
        longer.name = QStringLiteral("Delta");
        longer.firstName = QStringLiteral("Dora");
        longer.dossier = longDossier();
        CAbonne empty;
        empty.name = QStringLiteral("Vide");
        // One phone and no dossier: the sheet has something to print, yet its dossier heading must
        // stay away.
        empty.phones = {t};
        // The tests use these positions as --contact numbers: 0 Alpha, 1 Beta, 2 Gamma, 3 Riche, 4
        // Delta, 5 Vide. Add new contacts at the end, and keep the count below 10, because the
        // "bad contact" row needs index 9 to be out of range.
        doc.contacts = {a, b, many, rich, longer, empty};
        QFile file(path(QStringLiteral("contacts.zka")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is closed when the QFile goes out of scope, so the bytes are on disk before a
        // test starts the program.
        file.write(ContactFile::write(doc));
    }

private slots:
    void initTestCase()
    {
        // Without pdftotext no PDF can be measured. A skip in initTestCase() makes Qt Test skip
        // the test functions of the whole class.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QVERIFY(m_dir.isValid());
        writeFormats();
        writeContacts();
    }

    void envelopeAddressSitsWhereTheFormatSays_data()
    {
        // The alignment number has two uses in the test: it names the PDF and selects which edge
        // of the word is measured.
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("alignment");
        QTest::newRow("left") << "C5 gauche 162 x 229 mm" << 0;
        QTest::newRow("centre") << "C5 centre 162 x 229 mm" << 1;
        QTest::newRow("right") << "C5 droite 162 x 229 mm" << 2;
    }

    void envelopeAddressSitsWhereTheFormatSays()
    {
        QFETCH(QString, format);
        QFETCH(int, alignment);
        const QString pdf = path(QStringLiteral("env%1.pdf").arg(alignment));
        // No shell is involved, so the address reaches the program with a backslash and an "n" as
        // two characters. The program has to turn them into a line break, which the lower position
        // of DUPONT confirms.
        const Run r = run({QStringLiteral("print-envelope"), QStringLiteral("--formats"), path(QStringLiteral("formats.zke")),
                           QStringLiteral("--format"), format, QStringLiteral("--address"),
                           QStringLiteral("MADAME\\nDUPONT"), QStringLiteral("--output"), pdf});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const Pdf doc = readPdf(pdf);
        QCOMPARE(doc.pages.size(), 1);
        // The C5 page, landscape.
        QVERIFY(qAbs(doc.pages[0].width() - 229) < 0.5 && qAbs(doc.pages[0].height() - 162) < 0.5);
        const QList<Word> first = doc.find(QStringLiteral("MADAME"));
        const QList<Word> second = doc.find(QStringLiteral("DUPONT"));
        QCOMPARE(first.size(), 1);
        QCOMPARE(second.size(), 1);
        const QRectF box = first.first().box;
        // All three formats have the address at 110 mm, but the meaning of that point changes: it
        // is the left edge, the middle or the right edge of the line. A centred word reaching from
        // 100 to 120 mm has its anchor at 110.
        const qreal anchor = alignment == 0 ? box.left() : alignment == 1 ? box.center().x() : box.right();
        QVERIFY2(qAbs(anchor - 110) < 1.0, qPrintable(QString::number(anchor)));
        // The line's top at 80 mm; 12 pt text is about 4 mm high.
        QVERIFY2(box.top() > 79 && box.top() < 81.5, qPrintable(QString::number(box.top())));
        // A 12 pt line is about 4.23 mm high, so the second line has to start more than 3.5 mm
        // below the first.
        QVERIFY(second.first().box.top() > box.top() + 3.5);
    }

    void envelopeFromAContactAddressWithTheHeader()
    {
        const QString pdf = path(QStringLiteral("contact.pdf"));
        // The format's name is given in another case than it was saved in, so the lookup must
        // ignore case.
        const Run r = run({QStringLiteral("print-envelope"), QStringLiteral("--formats"), path(QStringLiteral("formats.zke")),
                           QStringLiteral("--format"), QStringLiteral("dl 110 x 220 MM"), QStringLiteral("--file"),
                           path(QStringLiteral("contacts.zka")), QStringLiteral("--contact"), QStringLiteral("0"),
                           QStringLiteral("--copies"), QStringLiteral("2"), QStringLiteral("--output"), pdf});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const Pdf doc = readPdf(pdf);
        // One page for each of the two copies, which is also why the country and the sender below
        // are each found twice.
        QCOMPARE(doc.pages.size(), 2);
        QVERIFY(qAbs(doc.pages[0].width() - 220) < 0.5 && qAbs(doc.pages[0].height() - 110) < 0.5);
        // The first postal address, its country in capitals on a line of its own.
        const QList<Word> country = doc.find(QStringLiteral("SÉNÉGAL"));
        QCOMPARE(country.size(), 2);
        const QList<Word> street = doc.find(QStringLiteral("Basse"));
        // Words keep page order, so both first() calls give words of the first page and their
        // heights can be compared.
        QVERIFY(country.first().box.top() > street.first().box.top() + 4);
        QVERIFY(doc.find(QStringLiteral("anne@exemple.fr")).isEmpty());
        const QList<Word> sender = doc.find(QStringLiteral("Expéditeur"));
        QCOMPARE(sender.size(), 2);
        QVERIFY(qAbs(sender.first().box.left() - 10) < 1.0);
        QVERIFY(qAbs(sender.first().box.top() - 10) < 1.5);
    }

    void mailingPagesInOrder()
    {
        const QString pdf = path(QStringLiteral("mailing.pdf"));
        // The empty text after --header has to override the format's own header, so the sender
        // must be missing from all the pages.
        const Run r = run({QStringLiteral("print-mailing"), QStringLiteral("--formats"), path(QStringLiteral("formats.zke")),
                           QStringLiteral("--format"), QStringLiteral("DL 110 x 220 mm"), QStringLiteral("--file"),
                           path(QStringLiteral("contacts.zka")), QStringLiteral("--list"), QStringLiteral("Club"),
                           QStringLiteral("--copies"), QStringLiteral("3"), QStringLiteral("--header"), QString(),
                           QStringLiteral("--output"), pdf});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const Pdf doc = readPdf(pdf);
        // Two members of the list times three copies make 6 pages.
        QCOMPARE(doc.pages.size(), 6);
        for (int i = 0; i < 6; ++i) {
            bool alpha = false;
            bool beta = false;
            for (const Word& w : doc.words) {
                alpha = alpha || (w.page == i && w.text == u"Alpha");
                beta = beta || (w.page == i && w.text == u"Beta");
            }
            // Copies of one contact stay together: pages 0 to 2 are for Alpha and 3 to 5 for Beta.
            // Both flags are compared on each page, so a page with both names, or with neither,
            // fails.
            QCOMPARE(alpha, i < 3);
            QCOMPARE(beta, i >= 3);
        }
        QVERIFY(doc.find(QStringLiteral("Expéditeur")).isEmpty());
    }

    void sheetOverSeveralPages()
    {
        const QString pdf = path(QStringLiteral("sheet.pdf"));
        const QString ini = path(QStringLiteral("sheet.ini"));
        const Run r = run({QStringLiteral("print-sheet"), QStringLiteral("--file"), path(QStringLiteral("contacts.zka")),
                           QStringLiteral("--contact"), QStringLiteral("2"), QStringLiteral("--settings"), ini,
                           QStringLiteral("--output"), pdf});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const Pdf doc = readPdf(pdf);
        QVERIFY(doc.pages.size() >= 3);
        const QList<Word> name = doc.find(QStringLiteral("Gamma"));
        QCOMPARE(name.size(), 1);
        // No margins are asked for, so the sheet starts in the corner of the page.
        QVERIFY(name.first().box.left() < 2 && name.first().box.top() < 2);
        // Every phone once, none past the bottom of its page.
        for (int i = 0; i < 200; ++i)
            QCOMPARE(doc.find(QStringLiteral("N%1").arg(1000 + i)).size(), 1);
        // The half millimetre allows for rounding in the measured boxes.
        for (const Word& w : doc.words)
            QVERIFY(w.box.bottom() <= doc.pages[w.page].height() + 0.5);
        // The second page starts at its top with the next phone, no heading again.
        qreal top2 = 1000;
        // Finds the highest word of the second page. With no word there, the starting value of
        // 1000 remains and the check after the loop fails.
        for (const Word& w : doc.words) {
            if (w.page == 1)
                top2 = qMin(top2, w.box.top());
        }
        QVERIFY(top2 < 2);
        // The phones spread over several pages under a single heading; a page break must not print
        // it again.
        QCOMPARE(doc.find(QStringLiteral("téléphone:")).size(), 1);
        QCOMPARE(doc.find(QStringLiteral("Dossier:")).size(), 1);
        QCOMPARE(doc.find(QStringLiteral("suivi.")).size(), 1);
    }

    // Not a test although it stands among the slots: Qt Test runs only slots that return void and
    // take no parameters. A failed command is reported as a warning and the PDF is read all the
    // same; if none was written, the result has no pages and the caller's page count check fails.
    Pdf printSheet(int contact, const QString& name)
    {
        const QString pdf = path(name);
        const Run r = run({QStringLiteral("print-sheet"), QStringLiteral("--file"), path(QStringLiteral("contacts.zka")),
                           QStringLiteral("--contact"), QString::number(contact), QStringLiteral("--settings"),
                           path(QStringLiteral("sheet.ini")), QStringLiteral("--output"), pdf});
        if (r.exitCode != 0)
            qWarning("%s", qPrintable(r.err));
        return readPdf(pdf);
    }

    void sheetDossierWithItsFormatting()
    {
        const Pdf doc = printSheet(3, QStringLiteral("rich.pdf"));
        QCOMPARE(doc.pages.size(), 1);
        QString text;
        for (const Word& w : doc.words)
            text += w.text + QLatin1Char(' ');
        // "vif." is made of a red word and a black full stop, so finding it whole shows that a
        // colour change adds no gap. "ça" shows that the "?" after the Unicode escape was dropped.
        for (const char* word : {"Zoé", "Hélène", "rouge", "vif.", "Première", "étape", "ça", "déjà", "Fin."})
            QVERIFY2(!doc.find(QString::fromUtf8(word)).isEmpty(), qPrintable(text));
        // These are searched for in the joined text, not as whole words, so a control word stuck
        // to real text is found too. "Symbol" is only a font name in the source.
        for (const char* control : {"\\", "fonttbl", "colortbl", "pntext", "rtf1", "Symbol"})
            QVERIFY2(!text.contains(QString::fromLatin1(control)), qPrintable(text));
        // Below the heading, from the second indent; the bulleted items further right.
        const Word heading = doc.find(QStringLiteral("Dossier:")).first();
        const Word first = doc.find(QStringLiteral("Zoé")).first();
        QVERIFY(first.box.top() > heading.box.bottom() - 0.5);
        // The exact match passes over the heading "Dossier:" and gives the dossier's own first
        // word, which starts at the 10 mm indent.
        QVERIFY2(qAbs(doc.find(QStringLiteral("Dossier")).first().box.left() - 10) < 1.0,
                 qPrintable(QString::number(doc.find(QStringLiteral("Dossier")).first().box.left())));
        // The list's indent adds 12.7 mm to the 10 mm of the dossier, so the item's text is
        // expected near 22.7 mm.
        QVERIFY(doc.find(QStringLiteral("Première")).first().box.left() > 20);
    }

    void sheetLongDossierOverTwoPages()
    {
        const Pdf doc = printSheet(4, QStringLiteral("long.pdf"));
        QCOMPARE(doc.pages.size(), 2);
        QStringList printed;
        bool inDossier = false;
        qreal top2 = 1000;
        for (const Word& w : doc.words) {
            // The flag is tested before it is set below, so the heading itself stays out of the
            // list. Once set it stays set, and the words of the second page are collected as well.
            if (inDossier)
                printed << w.text;
            inDossier = inDossier || w.text == u"Dossier:";
            if (w.page == 1)
                top2 = qMin(top2, w.box.top());
            QVERIFY(w.box.bottom() <= doc.pages[w.page].height() + 0.5);
        }
        // Every line once, in order; the second page goes on at its top.
        QCOMPARE(printed, longDossierWords());
        QVERIFY(top2 < 2);
        QCOMPARE(doc.find(QStringLiteral("Dossier:")).size(), 1);
    }

    void sheetEmptyDossierHasNoHeading()
    {
        const Pdf doc = printSheet(5, QStringLiteral("empty.pdf"));
        QCOMPARE(doc.pages.size(), 1);
        QCOMPARE(doc.find(QStringLiteral("Vide")).size(), 1);
        QVERIFY(doc.find(QStringLiteral("Dossier:")).isEmpty());
    }

    void selectionWithMargins()
    {
        const QString pdf = path(QStringLiteral("selection.pdf"));
        // --contact may be repeated, and the two contacts share one page. With --addresses all the
        // email is printed too, though writeContacts() sets no print flag on it.
        const Run r = run({QStringLiteral("print-selection"), QStringLiteral("--file"), path(QStringLiteral("contacts.zka")),
                           QStringLiteral("--contact"), QStringLiteral("0"), QStringLiteral("--contact"), QStringLiteral("1"),
                           QStringLiteral("--phones"), QStringLiteral("all"), QStringLiteral("--addresses"), QStringLiteral("all"),
                           QStringLiteral("--margins"), QStringLiteral("10,10,10,10"), QStringLiteral("--settings"),
                           path(QStringLiteral("sel.ini")), QStringLiteral("--output"), pdf});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const Pdf doc = readPdf(pdf);
        QCOMPARE(doc.pages.size(), 1);
        const QList<Word> alpha = doc.find(QStringLiteral("Alpha"));
        QCOMPARE(alpha.size(), 1);
        // 47 whole pixels per mm at 1200 dpi: 470 pixels, 9.95 mm.
        QVERIFY2(qAbs(alpha.first().box.left() - 9.95) < 0.6, qPrintable(QString::number(alpha.first().box.left())));
        QVERIFY(qAbs(alpha.first().box.top() - 9.95) < 1.0);
        // Alpha has a phone and Beta has none, so the zone appears once.
        QCOMPARE(doc.find(QStringLiteral("+(1)")).size(), 1);
        QCOMPARE(doc.find(QStringLiteral("anne@exemple.fr")).size(), 1);
        QVERIFY(doc.find(QStringLiteral("Beta")).first().box.top() > alpha.first().box.top());
    }

    void envelopeFileCommands()
    {
        const QString standard = path(QStringLiteral("Enveloppes.zke"));
        Run r = run({QStringLiteral("envelopes"), QStringLiteral("standard"), standard});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        r = run({QStringLiteral("envelopes"), QStringLiteral("info"), standard});
        QCOMPARE(r.exitCode, 0);
        // The line break belongs to the check: without it, a count such as 70 would pass as well.
        QVERIFY(r.out.startsWith(QStringLiteral("formats: 7\n")));
        QVERIFY(r.out.contains(QStringLiteral("DL 110 x 220 mm | no printer")));

        const QString copy = path(QStringLiteral("copy.zke"));
        r = run({QStringLiteral("envelopes"), QStringLiteral("convert"), path(QStringLiteral("formats.zke")), copy});
        QCOMPARE(r.exitCode, 0);
        QFile a(path(QStringLiteral("formats.zke")));
        QFile b(copy);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // Loading and saving again must give the same bytes, so a field lost or changed on the way
        // through the program shows up here.
        QCOMPARE(b.readAll(), a.readAll());

        r = run({QStringLiteral("envelopes"), QStringLiteral("dump"), copy});
        QCOMPARE(r.exitCode, 0);
        // Output that is not JSON gives an empty array, so the size check fails before an element
        // is read.
        const QJsonArray formats = QJsonDocument::fromJson(r.out.toUtf8()).object().value(QStringLiteral("formats")).toArray();
        QCOMPARE(formats.size(), 4);
        // The order inside the file does not matter here: all four formats have their address at
        // 110 mm.
        QCOMPARE(formats[0].toObject().value(QStringLiteral("address")).toObject().value(QStringLiteral("left")).toInt(), 110);
    }

    void shippedFileLoads()
    {
        EnvelopeFormats shipped;
        // Loads through the class itself, without the program. The macro and the file name are
        // neighbouring string literals that the compiler joins.
        QCOMPARE(shipped.load(QStringLiteral(ZORVIK_SOURCE_DATA_DIR "/Enveloppes.zke")), EnvelopeFormats::Result::Ok);
        QCOMPARE(shipped.count(), 7);
        QVERIFY(shipped.indexOf(QStringLiteral("C5 162 x 229 mm")) >= 0);
    }

    void errors_data()
    {
        // In these rows, code 2 stands for arguments that cannot be used and code 1 for a file
        // that cannot be loaded.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString zke = path(QStringLiteral("formats.zke"));
        const QString out = path(QStringLiteral("never.pdf"));
        QTest::newRow("unknown format") << QStringList{"print-envelope", "--formats", zke, "--format", "Nulle", "--address", "x", "--output", out}
                                        << 2 << "unknown envelope format";
        QTest::newRow("missing formats file") << QStringList{"print-envelope", "--formats", path("absent.zke"), "--format", "x", "--address", "x", "--output", out}
                                              << 1 << "Erreur au chargement du fichier d'enveloppes.";
        // Only the path is needed at this point; errors() creates the cut file before it runs the
        // command.
        QTest::newRow("damaged formats file") << QStringList{"envelopes", "info", path("cut.zke")} << 1 << "ne contient pas toutes les données";
        QTest::newRow("not an envelope file") << QStringList{"envelopes", "info", path("contacts.zka")} << 1 << "Mauvais format de fichier d'enveloppes.";
        QTest::newRow("copies out of range") << QStringList{"print-envelope", "--formats", zke, "--address", "x", "--copies", "1000", "--output", out}
                                             << 2 << "--copies";
        QTest::newRow("nothing to print") << QStringList{"print-selection", "--file", path("contacts.zka"), "--phones", "none", "--addresses", "none", "--output", out}
                                          << 2 << "nothing to print";
        // contacts.zka holds six contacts, so 5 is the last valid index.
        QTest::newRow("bad contact") << QStringList{"print-sheet", "--file", path("contacts.zka"), "--contact", "9", "--output", out}
                                     << 2 << "--contact";
    }

    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFile cut(path(QStringLiteral("cut.zke")));
        QFile whole(path(QStringLiteral("formats.zke")));
        QVERIFY(whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly));
        // Leaves out the last 10 bytes, so the file starts correctly and ends too early. It is
        // written anew for each row, though one row alone reads it.
        cut.write(whole.readAll().chopped(10));
        // Closing writes out the buffer; otherwise the program could find a shorter file than
        // intended.
        cut.close();
        const Run r = run(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // The rows that print name this file as their output, so a refused command must not leave
        // even an empty PDF behind.
        QVERIFY(!QFile::exists(path(QStringLiteral("never.pdf"))));
    }
};

// The include below is needed because a Q_OBJECT class in a .cpp file has its meta-object code
// generated into a .moc file; without it the program would not link.
ZORVIK_TEST_GUILESS_MAIN(TestPrintCommands)
#include "tst_printcommands.moc"
