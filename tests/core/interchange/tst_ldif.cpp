#include "interchange_helper.h"

#include "data/ContactDocument.h"
#include "interchange/LdifWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

class TestLdif : public QObject
{
    Q_OBJECT

private slots:
    void entriesAndGroups();
    void contactWithoutFirstName();
    void encodings_data();
    void encodings();
    void saveAndFailure();
};

namespace {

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
    first.htmlFlag = 1;
    jean.addresses = {makeAddress(0, QStringLiteral("rue")), first, makeAddress(3, QStringLiteral("jean@b.fr"))};
    doc.contacts.append(jean);
    CAbonne nobody = makeContact(QStringLiteral("Sans"), QStringLiteral("Mail"));
    nobody.listsMask = 4;
    doc.contacts.append(nobody);
    return doc;
}

} // namespace

void TestLdif::entriesAndGroups()
{
    const QByteArray out = LdifWriter::write(sampleDocument(), {0, 1}, false);
    const QByteArray person1 = "dn: cn=Jean Dupont,mail=jean@a.fr\r\ncn: Jean Dupont\r\nmail: jean@a.fr\r\ngivenname: Jean\r\n"
                               "sn: Dupont\r\nxmozillausehtmlmail: TRUE\r\nxmozillanickname: jj\r\no: ACME\r\nou: Ventes\r\n"
                               "title: Chef\r\nobjectclass: top\r\nobjectclass: person\r\n\r\n";
    const QByteArray person2 = "dn: cn=Jean Dupont,mail=jean@b.fr\r\ncn: Jean Dupont\r\nmail: jean@b.fr\r\ngivenname: Jean\r\n"
                               "sn: Dupont\r\nxmozillausehtmlmail: FALSE\r\no: ACME\r\nou: Ventes\r\n"
                               "title: Chef\r\nobjectclass: top\r\nobjectclass: person\r\n\r\n";
    const QByteArray members = "member: cn=Jean Dupont,mail=jean@a.fr\r\nmember: cn=Jean Dupont,mail=jean@b.fr\r\n";
    const QByteArray groups = "dn: cn=Amis\r\ncn: Amis\r\nobjectclass: top\r\nobjectclass: groupOfNames\r\n" + members
        + "\r\ndn: cn=Travail\r\ncn: Travail\r\nobjectclass: top\r\nobjectclass: groupOfNames\r\n" + members + "\r\n";
    QCOMPARE(out, person1 + person2 + groups);
    QVERIFY(LdifWriter::write(sampleDocument(), {1}, false).isEmpty());
}

void TestLdif::contactWithoutFirstName()
{
    ContactDocument doc;
    CAbonne c = makeContact(QStringLiteral("Dupont"), QString());
    c.addresses = {makeAddress(3, QStringLiteral("d@x.fr"))};
    doc.contacts.append(c);
    const QByteArray out = LdifWriter::write(doc, {0}, false);
    QVERIFY(out.startsWith("dn: cn=Dupont,mail=d@x.fr\r\ncn: Dupont\r\nmail: d@x.fr\r\nsn: Dupont\r\n"));
    QVERIFY(!out.contains("givenname"));
}

void TestLdif::encodings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QByteArray>("sn");
    QTest::newRow("ansi") << QStringLiteral("Hélène") << false << QByteArray("sn: H\xe9l\xe8ne\r\n");
    QTest::newRow("utf-8") << QStringLiteral("Hélène") << true << QByteArray("sn: H\xc3\xa9l\xc3\xa8ne\r\n");
    QTest::newRow("euro utf-8") << QStringLiteral("€uro") << true << QByteArray("sn: \xe2\x82\xacuro\r\n");
    QTest::newRow("euro ansi") << QStringLiteral("€uro") << false << QByteArray("sn: \x80uro\r\n");
    QTest::newRow("beyond the code page") << QStringLiteral("Wałęsa") << false << QByteArray("sn: Wa\xc5\x82\xc4\x99sa\r\n");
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
    QVERIFY(LdifWriter::write(doc, {0}, utf8).contains(sn));
}

void TestLdif::saveAndFailure()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.ldif"));
    QCOMPARE(LdifWriter::save(path, sampleDocument(), {0}, true), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("dn: cn=Jean Dupont"));
    QCOMPARE(LdifWriter::save(dir.filePath(QStringLiteral("missing/out.ldif")), sampleDocument(), {0}, true), 1090);
    QCOMPARE(LdifWriter::withExtension(QStringLiteral("/tmp/carnet")), QStringLiteral("/tmp/carnet.ldif"));
    QCOMPARE(LdifWriter::withExtension(QStringLiteral("/tmp/carnet.txt")), QStringLiteral("/tmp/carnet.txt"));
}

ZORVIK_TEST_GUILESS_MAIN(TestLdif)
#include "tst_ldif.moc"
