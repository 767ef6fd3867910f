/*
 * Checks the LDIF text that LdifWriter makes from small documents built here, first byte for byte
 * and then through outside programs. The mail client form gives one entry for each mail address,
 * then one group for each list that has members to show; the directory form gives one entry for
 * each contact, with its several mail addresses inside. The last two tests hand the harder
 * document to Python's LDIF parser and to a slapd process run by Slapd, so that other programs
 * judge the syntax and the schema. The tests share no state: each builds its document anew and
 * picks contacts by their index.
 */
#include "interchange_helper.h"

#include "TestFiles.h"

#include "data/ContactDocument.h"
#include "interchange/LdifWriter.h"

#include <QFile>
#include <QSet>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include "TestMain.h"

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data is not
// a test itself: it fills the table of rows for the slot it is named after.
class TestLdif : public QObject
{
    Q_OBJECT

private slots:
    void entriesAndGroups();
    void contactWithoutFirstName();
    void encodings_data();
    void encodings();
    void distinguishedNames();
    void longValuesFolded();
    void saveAndFailure();
    void outsideParserReadsMailClientForm();
    void directoryServerLoadsEverything();
};

namespace {

// Each list owns one bit, and a contact's listsMask is the sum of the bits of its lists: 3 puts
// the first contact in the lists with bits 1 and 2, and 4 puts the second in the list with bit 4.
// The second has no mail address, so that last list has no member the mail client form could name.
ContactDocument sampleDocument()
{
    ContactDocument doc;
    doc.lists = {CListe{QStringLiteral("Amis"), 1}, CListe{QStringLiteral("Travail"), 2}, CListe{QStringLiteral("Vide"), 4}};
    CAbonne jean = makeContact(QStringLiteral("Dupont"), QStringLiteral("Jean"));
    jean.company = QStringLiteral("ACME");
    jean.service = QStringLiteral("Ventes");
    jean.profession = QStringLiteral("Chef");
    jean.listsMask = 3;
    CAdresse first = makeAddress(3, QStringLiteral("jean@a.fr"), QStringLiteral("jj"));
    // Set on the first mail address only, so that the two entries of one contact differ: the first
    // says TRUE for HTML mail, the second FALSE.
    first.htmlFlag = 1;
    // Type 3 is a mail address. The type 0 one in front must give no entry, which shows that the
    // writer chooses by type and not by position.
    jean.addresses = {makeAddress(0, QStringLiteral("rue")), first, makeAddress(3, QStringLiteral("jean@b.fr"))};
    doc.contacts.append(jean);
    CAbonne nobody = makeContact(QStringLiteral("Sans"), QStringLiteral("Mail"));
    nobody.listsMask = 4;
    doc.contacts.append(nobody);
    return doc;
}

// A document with the names and values that broke the former export.
ContactDocument hardDocument()
{
    ContactDocument doc;
    doc.lists = {CListe{QStringLiteral("Amis,Famille"), 1}, CListe{QStringLiteral("Clients"), 2}};
    // The comma is part of the first name, so the common name is "O, Neil". It must be escaped
    // inside a distinguished name, yet stay bare in the cn value.
    CAbonne oneil = makeContact(QStringLiteral("Neil"), QStringLiteral("O,"));
    oneil.company = QStringLiteral("Café «Le Zinc»");
    oneil.notes = QStringLiteral("Première ligne\r\nseconde");
    // Two mail addresses give two entries in the mail client form but two values of one attribute
    // in the directory form. The two-line address is there for the directory form, which has to
    // rejoin its lines and find the postal code and town.
    oneil.addresses = {makeAddress(3, QStringLiteral("o@neil.ie")), makeAddress(3, QStringLiteral("oneil@work.ie")),
                       makeAddress(1, QStringLiteral("12 rue des Lilas\r\n75001 PARIS"), QString(), 33),
                       makeAddress(4, QStringLiteral("https://neil.ie"))};
    oneil.phones = {makePhone(CTelephone::Home, QStringLiteral("01 02 03 04 05")),
                    makePhone(CTelephone::Mobile, QStringLiteral("06 07 08 09 10")),
                    makePhone(CTelephone::Fax, QStringLiteral("01 99 99 99 99"))};
    oneil.listsMask = 3;
    doc.contacts.append(oneil);
    CAbonne twin = oneil; // the same person twice: the names must still differ
    doc.contacts.append(twin);
    CAbonne helene = makeContact(QStringLiteral("Lefèvre"), QStringLiteral("Hélène"));
    // The outer spaces belong to the value. A reader of LDIF skips spaces after the colon, so the
    // first one survives only if the value is written in base64.
    helene.profession = QStringLiteral(" Directrice ");
    helene.addresses = {makeAddress(3, QStringLiteral("helene@exemple.fr"))};
    helene.listsMask = 2;
    doc.contacts.append(helene);
    // The standard person class requires a last name as well as a common name, so a contact that
    // has only a first name is a hard case for the directory server.
    doc.contacts.append(makeContact(QString(), QStringLiteral("Prénom")));
    doc.contacts.append(makeContact(QStringLiteral("Clients"), QString())); // named as a list
    return doc;
}

} // namespace

void TestLdif::entriesAndGroups()
{
    // Both contacts are asked for, but the expected text holds entries for the first alone,
    // because the second has no mail address.
    const QByteArray out = LdifWriter::write(sampleDocument(), {0, 1}, false);
    const QByteArray person1 = "dn: cn=Jean Dupont,mail=jean@a.fr\r\ncn: Jean Dupont\r\nmail: jean@a.fr\r\ngivenname: Jean\r\n"
                               "sn: Dupont\r\nxmozillausehtmlmail: TRUE\r\nxmozillanickname: jj\r\no: ACME\r\nou: Ventes\r\n"
                               "title: Chef\r\nobjectclass: top\r\nobjectclass: person\r\n\r\n";
    // The same contact under its second address. The nickname belongs to the first address, so its
    // line is left out here rather than written empty.
    const QByteArray person2 = "dn: cn=Jean Dupont,mail=jean@b.fr\r\ncn: Jean Dupont\r\nmail: jean@b.fr\r\ngivenname: Jean\r\n"
                               "sn: Dupont\r\nxmozillausehtmlmail: FALSE\r\no: ACME\r\nou: Ventes\r\n"
                               "title: Chef\r\nobjectclass: top\r\nobjectclass: person\r\n\r\n";
    // A group names its members by the full distinguished name of their entries, so a contact with
    // two addresses is listed twice in each of its lists.
    const QByteArray members = "member: cn=Jean Dupont,mail=jean@a.fr\r\nmember: cn=Jean Dupont,mail=jean@b.fr\r\n";
    // No group stands for the third list: groupOfNames requires at least one member, and its only
    // contact has no entry to refer to.
    const QByteArray groups = "dn: cn=Amis\r\ncn: Amis\r\nobjectclass: top\r\nobjectclass: groupOfNames\r\n" + members
        + "\r\ndn: cn=Travail\r\ncn: Travail\r\nobjectclass: top\r\nobjectclass: groupOfNames\r\n" + members + "\r\n";
    QCOMPARE(out, person1 + person2 + groups);
    // A selection without any mail address gives no bytes at all, neither entries nor groups.
    QVERIFY(LdifWriter::write(sampleDocument(), {1}, false).isEmpty());
}

void TestLdif::contactWithoutFirstName()
{
    ContactDocument doc;
    CAbonne c = makeContact(QStringLiteral("Dupont"), QString());
    c.addresses = {makeAddress(3, QStringLiteral("d@x.fr"))};
    doc.contacts.append(c);
    const QByteArray out = LdifWriter::write(doc, {0}, false);
    // With no first name the common name is the last name alone, without a stray space in front,
    // and the givenname line disappears.
    QVERIFY(out.startsWith("dn: cn=Dupont,mail=d@x.fr\r\ncn: Dupont\r\nmail: d@x.fr\r\nsn: Dupont\r\n"));
    QVERIFY(!out.contains("givenname"));
}

void TestLdif::encodings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QByteArray>("sn");
    // UTF-8 whatever the caller asks, in base64 since such values are no safe strings.
    QTest::newRow("accents") << QStringLiteral("Hélène") << false << QByteArray("sn:: SMOpbMOobmU=\r\n");
    QTest::newRow("accents, utf-8 asked") << QStringLiteral("Hélène") << true << QByteArray("sn:: SMOpbMOobmU=\r\n");
    QTest::newRow("euro") << QStringLiteral("€uro") << false << QByteArray("sn:: 4oKsdXJv\r\n");
    QTest::newRow("beyond the code page") << QStringLiteral("Wałęsa") << false << QByteArray("sn:: V2HFgsSZc2E=\r\n");
    // LDIF allows a plain value only if it does not begin with a space, a colon or a less-than
    // sign. Otherwise a reader would drop the space, or take the value for base64 or for a URL.
    QTest::newRow("leading space") << QStringLiteral(" Dupont") << false << QByteArray("sn:: IER1cG9udA==\r\n");
    QTest::newRow("leading colon") << QStringLiteral(":Dupont") << false << QByteArray("sn:: OkR1cG9udA==\r\n");
    QTest::newRow("leading angle") << QStringLiteral("<Dupont") << false << QByteArray("sn:: PER1cG9udA==\r\n");
    QTest::newRow("trailing space") << QStringLiteral("Dupont ") << false << QByteArray("sn:: RHVwb250IA==\r\n");
    // A colon or an apostrophe further inside is harmless, so the value stays readable behind a
    // single colon.
    QTest::newRow("plain") << QStringLiteral("O'Neil: fils") << false << QByteArray("sn: O'Neil: fils\r\n");
}

void TestLdif::encodings()
{
    QFETCH(QString, name);
    QFETCH(bool, utf8);
    QFETCH(QByteArray, sn);
    ContactDocument doc;
    CAbonne c = makeContact(name, QString());
    c.addresses = {makeAddress(3, QStringLiteral("x@y.z"))};
    doc.contacts.append(c);
    const QByteArray out = LdifWriter::write(doc, {0}, utf8);
    // The line break in front ties the match to the start of a line, and the one that ends the
    // expected text ties it to the end, so the whole sn line is compared.
    QVERIFY2(out.contains("\r\n" + sn), out.constData());
    // The distinguished name and cn hold the same accents as sn, so they must be encoded too: one
    // raw UTF-8 byte anywhere in the output fails here.
    QVERIFY(std::all_of(out.cbegin(), out.cend(), [](char ch) { return quint8(ch) < 0x80; }));
}

void TestLdif::distinguishedNames()
{
    // The characters with a meaning in a distinguished name get a backslash wherever they stand. A
    // number sign matters only at the start and a space only at either end, which is why the inner
    // space here stays bare. A line feed becomes the hexadecimal pair 0A.
    QCOMPARE(LdifWriter::escapeDnValue(QStringLiteral("O, Neil")), QStringLiteral("O\\, Neil"));
    QCOMPARE(LdifWriter::escapeDnValue(QStringLiteral("a+b;c\"d<e>f\\g=h")), QStringLiteral("a\\+b\\;c\\\"d\\<e\\>f\\\\g\\=h"));
    QCOMPARE(LdifWriter::escapeDnValue(QStringLiteral("#1 ")), QStringLiteral("\\#1\\ "));
    QCOMPARE(LdifWriter::escapeDnValue(QStringLiteral(" x\ny")), QStringLiteral("\\ x\\0Ay"));

    // Two contacts with the same name and address, and a list whose name holds a comma.
    ContactDocument doc;
    doc.lists = {CListe{QStringLiteral("Amis,Famille"), 1}};
    // Equal name and address would give equal distinguished names, and a directory takes a name
    // only once. The second contact therefore gets " 2" after its common name, and the group must
    // refer to it by that changed name.
    for (int i = 0; i < 2; ++i) {
        CAbonne c = makeContact(QStringLiteral("Neil"), QStringLiteral("O,"));
        c.addresses = {makeAddress(3, QStringLiteral("o@neil.ie"))};
        c.listsMask = 1;
        doc.contacts.append(c);
    }
    const QByteArray out = LdifWriter::write(doc, {0, 1}, true);
    QVERIFY(out.contains("dn: cn=O\\, Neil,mail=o@neil.ie\r\n"));
    QVERIFY(out.contains("dn: cn=O\\, Neil 2,mail=o@neil.ie\r\n"));
    QVERIFY(out.contains("dn: cn=Amis\\,Famille\r\n"));
    QVERIFY(out.contains("member: cn=O\\, Neil 2,mail=o@neil.ie\r\n"));
}

void TestLdif::longValuesFolded()
{
    ContactDocument doc;
    // Fifty accented letters take 100 bytes in UTF-8 and 136 characters in base64, so folding is
    // tested on an encoded value as well as on the 200 plain letters of the company.
    CAbonne c = makeContact(QString(50, u'é'), QStringLiteral("Jean"));
    c.company = QString(200, u'x');
    c.addresses = {makeAddress(3, QStringLiteral("j@x.fr"))};
    doc.contacts.append(c);
    const QByteArray out = LdifWriter::write(doc, {0}, true);
    for (const QByteArray& line : out.split('\n'))
        QVERIFY(line.size() <= 77); // 76 and the CR
    // A continuation line starts with one space, which the reader removes when it joins the lines
    // again. The x after it comes from the folded company.
    QVERIFY(out.contains("\r\n x"));
}

void TestLdif::saveAndFailure()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.ldif"));
    QCOMPARE(LdifWriter::save(path, sampleDocument(), {0}, true), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("dn: cn=Jean Dupont"));
    // The folder does not exist and save does not create it, so it returns 1090 where success
    // gives 0.
    QCOMPARE(LdifWriter::save(dir.filePath(QStringLiteral("missing/out.ldif")), sampleDocument(), {0}, true), 1090);
    // The ending is added only to a name that has none; one chosen by the user is kept even if it
    // is not ldif.
    QCOMPARE(LdifWriter::withExtension(QStringLiteral("/tmp/carnet")), QStringLiteral("/tmp/carnet.ldif"));
    QCOMPARE(LdifWriter::withExtension(QStringLiteral("/tmp/carnet.txt")), QStringLiteral("/tmp/carnet.txt"));
}

// Python's LDIF parser (python3-ldap) reads the mail programs' form whole, with valid names.
void TestLdif::outsideParserReadsMailClientForm()
{
    QTemporaryDir dir;
    const QString path = TestFiles::write(dir.filePath(QStringLiteral("mail.ldif")),
                                          LdifWriter::write(hardDocument(), {0, 1, 2, 3, 4}, false));
    // The script stops on a bad entry instead of reporting it: str2dn raises on a malformed name,
    // for entries and members alike, and entry['cn'] raises if the attribute is absent. Only
    // complete and readable entries reach the JSON output.
    const QJsonDocument json = runPython(QStringLiteral(
        "import json, sys, ldif, ldap.dn\n"
        "p = ldif.LDIFRecordList(open(sys.argv[1], 'rb'))\n"
        "p.parse()\n"
        "out = []\n"
        "for dn, entry in p.all_records:\n"
        "    ldap.dn.str2dn(dn)\n"
        "    for member in entry.get('member', []):\n"
        "        ldap.dn.str2dn(member.decode('utf-8'))\n"
        "    out.append({'dn': dn, 'cn': [v.decode('utf-8') for v in entry['cn']],\n"
        "                'o': [v.decode('utf-8') for v in entry.get('o', [])],\n"
        "                'members': len(entry.get('member', []))})\n"
        "print(json.dumps(out))\n"), {path});
    const QJsonArray entries = json.array();
    // Two addresses for each O'Neil, one for Hélène, then the two lists.
    QCOMPARE(entries.size(), 7);
    // Distinguished names compare without regard to case, so they are lowered before they go into
    // the set. Seven left out of seven entries means that the twin contacts did not collide.
    QSet<QString> dns;
    for (const QJsonValue& entry : entries)
        dns.insert(entry.toObject()[u"dn"].toString().toLower());
    QCOMPARE(dns.size(), 7);
    QCOMPARE(entries[0].toObject()[u"cn"].toArray().first().toString(), QStringLiteral("O, Neil"));
    QCOMPARE(entries[0].toObject()[u"o"].toArray().first().toString(), QStringLiteral("Café «Le Zinc»"));
    QCOMPARE(entries[4].toObject()[u"cn"].toArray().first().toString(), QStringLiteral("Lefèvre").prepend(QStringLiteral("Hélène ")));
    QCOMPARE(entries[5].toObject()[u"cn"].toArray().first().toString(), QStringLiteral("Amis,Famille"));
    // Members count addresses here: two contacts with two addresses each make 4. The second list
    // adds the contact with one address and makes 5.
    QCOMPARE(entries[5].toObject()[u"members"].toInt(), 4);
    QCOMPARE(entries[6].toObject()[u"members"].toInt(), 5);
}

namespace {

// A stock OpenLDAP server with the standard schemas, in a temporary folder on a free port.
class Slapd
{
public:
    explicit Slapd(const QString& folder)
        : m_folder(folder)
    {
    }
    // The process must be gone before the temporary folder is deleted beneath its database. It is
    // asked to end first, so that it can close its files, and killed only after 30 seconds; the
    // last wait collects it in either case.
    ~Slapd()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(30000))
                m_process.kill();
            m_process.waitForFinished(30000);
        }
    }

    bool start()
    {
        // Listening on port 0 makes the system choose a free port. The number has to be read
        // before close, which resets it, and the probe has to be closed before slapd can bind the
        // same port.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return false;
        m_port = probe.serverPort();
        probe.close();
        // slapd does not create its database folder, so it must exist before the start.
        QDir(m_folder).mkpath(QStringLiteral("db"));
        // Written without a line break at the end, because ldapadd -y takes the whole content of
        // the file as the password. It must equal the rootpw value in the configuration.
        TestFiles::write(m_folder + QStringLiteral("/secret"), "zorvik-test");
        // The order of the schemas counts: inetorgperson builds on definitions from the two before
        // it. The suffix must match the root entry that the test adds first, and maxsize is in
        // bytes, here 10 MiB.
        const QByteArray config = "include /etc/ldap/schema/core.schema\n"
                                  "include /etc/ldap/schema/cosine.schema\n"
                                  "include /etc/ldap/schema/inetorgperson.schema\n"
                                  "pidfile " + QFile::encodeName(m_folder) + "/slapd.pid\n"
                                  "modulepath /usr/lib/ldap\n"
                                  "moduleload back_mdb\n"
                                  "database mdb\n"
                                  "maxsize 10485760\n"
                                  "suffix \"dc=zorvik,dc=test\"\n"
                                  "rootdn \"cn=admin,dc=zorvik,dc=test\"\n"
                                  "rootpw zorvik-test\n"
                                  "directory " + QFile::encodeName(m_folder) + "/db\n";
        TestFiles::write(m_folder + QStringLiteral("/slapd.conf"), config);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // The -d option, even with level 0, keeps slapd in the foreground. Otherwise it would
        // detach, and m_process would follow a parent that has already ended instead of the
        // server.
        m_process.start(QStringLiteral("/usr/sbin/slapd"),
                        {QStringLiteral("-d"), QStringLiteral("0"), QStringLiteral("-f"), m_folder + QStringLiteral("/slapd.conf"),
                         QStringLiteral("-h"), url()});
        if (!m_process.waitForStarted(30000))
            return false;
        // Ready when it takes connections.
        for (int attempt = 0; attempt < 600; ++attempt) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (socket.waitForConnected(1000))
                return true;
            if (m_process.state() == QProcess::NotRunning)
                break;
            // qWait also runs the event loop, which lets QProcess notice an exit, so that state()
            // is right in the next round.
            QTest::qWait(100);
        }
        qWarning("slapd: %s", m_process.readAll().constData());
        return false;
    }

    // Used for the server's listening address and for its clients, so both agree on the port. It
    // is meaningful only after start has chosen one.
    QString url() const { return QStringLiteral("ldap://127.0.0.1:%1/").arg(m_port); }

    // ldapadd as the administrator; its exit code, its messages in output.
    int add(const QString& ldifPath, QByteArray* output)
    {
        QProcess ldapadd;
        ldapadd.setProcessChannelMode(QProcess::MergedChannels);
        ldapadd.start(QStringLiteral("/usr/bin/ldapadd"),
                      {QStringLiteral("-x"), QStringLiteral("-H"), url(), QStringLiteral("-D"),
                       QStringLiteral("cn=admin,dc=zorvik,dc=test"), QStringLiteral("-y"),
                       m_folder + QStringLiteral("/secret"), QStringLiteral("-f"), ldifPath});
        // A failed start, a timeout or a crash gives -1, which no check for 0 can mistake for
        // success. On this early return output keeps its former content.
        if (!ldapadd.waitForFinished(120000))
            return -1;
        *output = ldapadd.readAll();
        return ldapadd.exitStatus() == QProcess::NormalExit ? ldapadd.exitCode() : -1;
    }

private:
    QString m_folder;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace

// The directory form goes into a stock OpenLDAP server entirely, and comes back as written.
void TestLdif::directoryServerLoadsEverything()
{
    if (!QFile::exists(QStringLiteral("/usr/sbin/slapd")) || !QFile::exists(QStringLiteral("/usr/bin/ldapadd")))
        QSKIP("slapd and ldap-utils are not installed (tools/setup.sh installs them)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Declared after dir, hence destroyed before it: the server stops while its folder still
    // exists.
    Slapd server(dir.path());
    QVERIFY(server.start());

    QByteArray output;
    // A server refuses an entry whose parent is missing, so the root goes in before anything else.
    // The ou=Carnet entry below it is not added here and has to come from the writer's own file.
    const QString root = TestFiles::write(dir.filePath(QStringLiteral("root.ldif")),
                                          "dn: dc=zorvik,dc=test\nobjectClass: dcObject\nobjectClass: organization\n"
                                          "dc: zorvik\no: Zorvik\n");
    QCOMPARE(server.add(root, &output), 0);

    LdifWriter::Options options;
    options.form = LdifWriter::Form::Directory;
    options.baseDn = QStringLiteral("ou=Carnet,dc=zorvik,dc=test");
    const QString path = dir.filePath(QStringLiteral("directory.ldif"));
    QCOMPARE(LdifWriter::save(path, hardDocument(), {0, 1, 2, 3, 4}, options), 0);
    // Without its -c option ldapadd stops at the first refused entry and returns an error, so 0
    // means that the whole file went in.
    const int code = server.add(path, &output);
    QVERIFY2(code == 0, output.constData());

    // Parsing each name and writing it again gives one spelling of the escapes, whichever the
    // server uses, so the lookups below can rely on a backslash and comma. Values are sorted
    // because an attribute has no fixed order. The one-level search leaves out the base entry
    // itself, which keeps the count at five contacts and two lists.
    const QJsonDocument json = runPython(QStringLiteral(
        "import json, sys, ldap\n"
        "l = ldap.initialize(sys.argv[1])\n"
        "out = {}\n"
        "for dn, entry in l.search_s('ou=Carnet,dc=zorvik,dc=test', ldap.SCOPE_ONELEVEL):\n"
        "    out[ldap.dn.dn2str(ldap.dn.str2dn(dn))] = {k: sorted(v.decode('utf-8') for v in vs) for k, vs in entry.items()}\n"
        "print(json.dumps(out))\n"), {server.url()});
    const QJsonObject entries = json.object();
    // Five contacts and two lists.
    QVERIFY2(entries.size() == 7, QJsonDocument(entries).toJson().constData());
    const QJsonObject oneil = entries[u"cn=O\\, Neil,ou=Carnet,dc=zorvik,dc=test"].toObject();
    QVERIFY2(!oneil.isEmpty(), QJsonDocument(entries).toJson().constData());
    QCOMPARE(oneil[u"mail"].toArray(), (QJsonArray{QStringLiteral("o@neil.ie"), QStringLiteral("oneil@work.ie")}));
    QCOMPARE(oneil[u"o"].toArray(), QJsonArray{QStringLiteral("Café «Le Zinc»")});
    QCOMPARE(oneil[u"description"].toArray(), QJsonArray{QStringLiteral("Première ligne\r\nseconde")});
    QCOMPARE(oneil[u"homePhone"].toArray(), QJsonArray{QStringLiteral("01 02 03 04 05")});
    QCOMPARE(oneil[u"mobile"].toArray(), QJsonArray{QStringLiteral("06 07 08 09 10")});
    QCOMPARE(oneil[u"facsimileTelephoneNumber"].toArray(), QJsonArray{QStringLiteral("01 99 99 99 99")});
    // In a postal address attribute the dollar sign separates the lines, so it replaces the line
    // break; the last line is also split into postal code and town.
    QCOMPARE(oneil[u"homePostalAddress"].toArray(), QJsonArray{QStringLiteral("12 rue des Lilas$75001 PARIS")});
    QCOMPARE(oneil[u"postalCode"].toArray(), QJsonArray{QStringLiteral("75001")});
    QCOMPARE(oneil[u"l"].toArray(), QJsonArray{QStringLiteral("PARIS")});
    QVERIFY(entries.contains(u"cn=O\\, Neil 2,ou=Carnet,dc=zorvik,dc=test"));
    const QJsonObject helene = entries[QStringLiteral("cn=Hélène Lefèvre,ou=Carnet,dc=zorvik,dc=test")].toObject();
    QCOMPARE(helene[u"title"].toArray(), QJsonArray{QStringLiteral(" Directrice ")});
    QCOMPARE(helene[u"sn"].toArray(), QJsonArray{QStringLiteral("Lefèvre")});
    const QJsonObject friends = entries[u"cn=Amis\\,Famille,ou=Carnet,dc=zorvik,dc=test"].toObject();
    // Members count contacts here, not addresses: 2 and 3, where the mail client form has 4 and 5
    // for the same lists.
    QCOMPARE(friends[u"member"].toArray().size(), 2);
    // The contact named like this list already holds the plain name, so the list takes the number.
    // Contacts and lists draw on one set of names below the base.
    const QJsonObject clients = entries[u"cn=Clients 2,ou=Carnet,dc=zorvik,dc=test"].toObject();
    QCOMPARE(clients[u"member"].toArray().size(), 3);
    QVERIFY(entries.contains(u"cn=Prénom,ou=Carnet,dc=zorvik,dc=test"));
}

ZORVIK_TEST_GUILESS_MAIN(TestLdif)
#include "tst_ldif.moc"
