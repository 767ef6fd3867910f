#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"
#include "data/ContactFile.h"

#include <QTest>

class TestContactFile : public QObject
{
    Q_OBJECT
private slots:
    void emptyDocumentIs56Bytes()
    {
        ContactDocument doc;
        const QByteArray bytes = ContactFile::write(doc);
        QCOMPARE(bytes.size(), 56);
        QCOMPARE(bytes.at(0), char(0x2B));
        QCOMPARE(bytes.mid(1, 43), QByteArray(ContactFile::Magic));
        QCOMPARE(bytes.mid(44), QByteArray::fromHex("100200000000000000000000"));
    }

    void emptyContactIs53Bytes()
    {
        ArchiveWriter ar;
        CAbonne().Serialize(ar);
        QCOMPARE(ar.bytes().size(), 53);
    }
};

QTEST_GUILESS_MAIN(TestContactFile)
#include "tst_contactfile.moc"
