/*
 * Plays a misbehaving server with ScriptedHttpServer and runs the sync engine against it. A row of
 * the data function picks the answer and the message expected; the test builds that answer, lowers
 * the limits of the engine, runs it to its finished signal and then checks the report, the
 * document and the state. The second test takes the opposite case, a sync that must succeed
 * although the name the server sends needs cleaning. Both judge the texts in the report with
 * hasControl().
 */
#include "ScriptedHttpServer_helper.h"

#include "app/StringTable.h"
#include "data/ContactDocument.h"
#include "sync/CardDavSync.h"
#include "sync/SyncState.h"

#include <QSignalSpy>
#include <QtTest>
#include "TestMain.h"

// The sync against servers that misbehave on purpose: answers too large, answers that trickle
// forever, XML that expands, texts made to drive a terminal. Each must end the sync with a clear
// message, soon, with nothing changed.
class tst_CardDavHostile : public QObject
{
    Q_OBJECT

private slots:
    void misbehavingServersEndTheSync_data();
    void misbehavingServersEndTheSync();
    void serverTextsAreShownWithoutControlCharacters();
};

namespace {

// Ends after a header line, without the blank one: the scripted server adds the length and the end
// of the head itself.
const QByteArray MultiStatus = "HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml; charset=utf-8\r\n";

// True for the characters below U+0020 except the newline, for U+007F to U+009F, and for U+202A to
// U+202E, which change the direction of text. An escape (U+001B) and a tab count, an accented
// letter does not.
bool hasControl(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\n') || (u >= 0x7F && u <= 0x9F) || (u >= 0x202A && u <= 0x202E))
            return true;
    }
    return false;
}

} // namespace

void tst_CardDavHostile::misbehavingServersEndTheSync_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("messageId");
    QTest::addColumn<int>("detailId"); // the text the detail must hold; 0 for none
    // The values must follow the case numbers in the test's switch, 0 to 3 with Escapes falling to
    // the default: the enum is local to this function, so the compiler cannot link the two.
    enum { Huge, Trickle, SlowWhole, Entities, Escapes };
    QTest::newRow("answer far too large") << int(Huge) << 20325 << 20343;
    // This row and the next get the same answer and expect the same texts; they differ in which of
    // the two time limits the test lowers.
    QTest::newRow("answer trickling, one request") << int(Trickle) << 20321 << 20344;
    QTest::newRow("answer trickling, whole sync") << int(SlowWhole) << 20321 << 20344;
    QTest::newRow("entity expansion") << int(Entities) << 20325 << 0;
    QTest::newRow("escape sequences in the reason") << int(Escapes) << 20325 << 0;
}

void tst_CardDavHostile::misbehavingServersEndTheSync()
{
    QFETCH(int, kind);
    QFETCH(int, messageId);
    QFETCH(int, detailId);
    // 64 MiB, against the 1 MiB the engine is told to accept. The scripted server writes on only
    // as the client reads, so the bytes it has sent at the end show how far the engine got.
    constexpr qint64 Filler = 64LL * 1024 * 1024;
    ScriptedHttpServer server;
    server.setScript([kind](const ScriptedHttpServer::Request&) {
        ScriptedHttpServer::Answer a;
        switch (kind) {
        case 0:
            a.head = MultiStatus;
            // The href is left open and the filler carries on inside it, so the parser meets one
            // text that does not end.
            a.body = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/";
            a.filler = Filler;
            break;
        case 1:
        case 2:
            a.head = MultiStatus;
            // 200 bytes at one per 300 ms would take a minute, while a limit of 1500 ms strikes
            // after about five of them. Bytes keep arriving, so a timeout on silence alone would
            // not end this.
            a.body = QByteArray(200, ' ');
            a.trickleMs = 300;
            break;
        case 3:
            a.head = MultiStatus;
            // A body of a few hundred bytes that swells when expanded: f stands for 10 x 10 x 10 x
            // 10 = 10,000 copies of an 18-letter text, and the name holds f eight times, which
            // makes 1,440,000 characters. The limit on the size of the answer does not catch it.
            a.body = "<?xml version=\"1.0\"?><!DOCTYPE d:multistatus [<!ENTITY a \"lollollollollollol\">"
                     "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                     "<!ENTITY e \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
                     "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/</d:href><d:propstat><d:prop>"
                     "<d:displayname>&f;&f;&f;&f;&f;&f;&f;&f;</d:displayname></d:prop>"
                     "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>";
            break;
        default:
            // The reason phrase carries sequences that clear a terminal's screen, set its title
            // and reset its colours; the error message must come out without their control
            // characters.
            a.head = "HTTP/1.1 500 \x1b[2J\x1b]0;titre\x07Panne\x1b[0m\r\n";
            break;
        }
        return a;
    });

    ContactDocument document;
    CAbonne c;
    // The one contact that has to be there, alone, after the failed sync.
    c.name = QStringLiteral("Reste");
    document.insertContact(c);
    SyncState state;
    CardDavSync engine(document, state, VcardImportContext());
    engine.setMaxAnswerSize(1024 * 1024);
    // Just one of the two limits is lowered per row, so the row shows that this limit ends the
    // sync by itself.
    if (kind == 1)
        engine.setRequestDeadline(1500);
    if (kind == 2)
        engine.setDeadline(1500);
    QSignalSpy finished(&engine, &CardDavSync::finished);
    CardDavSync::Settings settings;
    settings.server = server.root();
    settings.user = QStringLiteral("u");
    settings.password = QStringLiteral("p");
    engine.start(settings);
    QVERIFY(finished.wait(60000));
    const auto report = finished.first().first().value<CardDavSync::Report>();
    QCOMPARE(report.outcome, CardDavSync::Report::Outcome::Failed);
    QCOMPARE(report.messageId, messageId);
    if (detailId != 0)
        QVERIFY2(report.detail.contains(StringTable::text(detailId)), qPrintable(report.detail));
    // Checked for every row, since the message may quote what the server sent. The line after it
    // makes sure that no expanded entity text gets in.
    QVERIFY2(!hasControl(report.errorMessage()), qPrintable(report.errorMessage()));
    QVERIFY(!report.errorMessage().contains(QLatin1String("lollol")));
    QCOMPARE(document.contacts.size(), 1);
    QVERIFY(state.entries.isEmpty());
    // The large answer was not read to its end.
    QVERIFY(server.sent() < Filler / 2);
}

void tst_CardDavHostile::serverTextsAreShownWithoutControlCharacters()
{
    // An address book whose name carries a terminal's control sequence (C1 CSI) and marks that
    // turn text around: the sync works, and the name comes out clean.
    ScriptedHttpServer server;
    // A PROPFIND gets the description of the book; other methods get a report with a token and no
    // cards, so the sync has nothing to transfer and can end well.
    server.setScript([](const ScriptedHttpServer::Request& request) {
        ScriptedHttpServer::Answer a;
        a.head = MultiStatus;
        if (request.method == "PROPFIND") {
            a.body = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><d:multistatus xmlns:d=\"DAV:\" "
                                    "xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:response><d:href>/book/</d:href>"
                                    "<d:propstat><d:prop><d:resourcetype><d:collection/><c:addressbook/></d:resourcetype>"
                                    "<d:displayname>Carnet\u009B2J\u202Eelbatius</d:displayname></d:prop>"
                                    "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>")
                         .toUtf8();
        } else {
            a.body = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\"><d:sync-token>t1</d:sync-token>"
                     "</d:multistatus>";
        }
        return a;
    });
    ContactDocument document;
    SyncState state;
    CardDavSync engine(document, state, VcardImportContext());
    QSignalSpy finished(&engine, &CardDavSync::finished);
    CardDavSync::Settings settings;
    settings.server = server.root().resolved(QUrl(QStringLiteral("/book/")));
    settings.user = QStringLiteral("u");
    settings.password = QStringLiteral("p");
    engine.start(settings);
    QVERIFY(finished.wait(30000));
    const auto report = finished.first().first().value<CardDavSync::Report>();
    // Compared inside QVERIFY2 so that a failure prints the engine's own message.
    QVERIFY2(report.outcome == CardDavSync::Report::Outcome::Done, qPrintable(report.errorMessage()));
    // The beginning alone is fixed; what becomes of the text around the removed characters is left
    // open.
    QVERIFY(report.addressBookName.startsWith(QLatin1String("Carnet")));
    QVERIFY2(!hasControl(report.addressBookName), qPrintable(report.addressBookName));
}

ZORVIK_TEST_GUILESS_MAIN(tst_CardDavHostile)
#include "tst_carddavhostile.moc"
