/*
 * Drives the printing dialogs, the envelope formats store and the contact sheet printing with Qt
 * Test, and checks the outcome in the widgets, the settings files and PDFs read back with
 * pdftotext and pdfinfo. The tests share one temporary folder, one settings store and a
 * two-contact document, all prepared by initTestCase. What a test writes to the shared settings
 * stays there for the tests after it. A modal box blocks the call that opens it, so each answer is
 * armed on a timer or handler before the click that brings the box up. File and font choosers are
 * replaced by callbacks or preset paths.
 */
#include "app/DataFolder.h"
#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "data/Collation.h"
#include "data/ContactDocument.h"
#include "printing/CEditFormatEnveloppeDlg.h"
#include "printing/CFormatsEnveloppeDlg.h"
#include "printing/CImpressionEnveloppeDlg.h"
#include "printing/CImpressionSelectionDlg.h"
#include "printing/CMailingPostalDlg.h"
#include "printing/CParamImpressionAbonneDlg.h"
#include "printing/ContactPicker.h"
#include "printing/EnvelopeFormatsStore.h"
#include "printing/EnvelopeJobPanel.h"
#include "printing/FontChoice.h"
#include "printing/PrintOutput.h"
#include "printing/SheetPrinting.h"
#include "ModalDriver.h"
#include "printing/TextBlockEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include "TestMain.h"

namespace {

// Answers the next message box with button, and records its text. Gives up after a few tries so
// that a box that never comes fails the check instead of hanging the test.
struct MessageAnswer
{
    // Text of the box that was answered, for comparison with the string table. It stays empty if
    // no box came.
    QString text;
    // Set once a message box was found, even when it lacked the wanted button and was rejected.
    bool seen = false;

    // Returns at once; the looking is done by a chain of 20 ms single-shot timers, which also fire
    // in the nested event loop of a modal box. With 50 tries it looks 51 times, for about a second
    // in all. The timer's context is qApp, not this object, so the object must stay alive until a
    // box was answered or the tries ran out.
    void arm(QMessageBox::StandardButton button, int tries = 50)
    {
        QTimer::singleShot(20, qApp, [this, button, tries] {
            // Another kind of modal window on top makes the cast give null and counts as no box
            // yet, so the wait goes on.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                if (tries > 0)
                    arm(button, tries - 1);
                return;
            }
            text = box->text();
            seen = true;
            QAbstractButton* b = box->button(button);
            // Without the wanted button the box is still closed, since otherwise the click that
            // opened it would not return.
            if (b)
                QTest::mouseClick(b, Qt::LeftButton);
            else
                box->reject();
        });
    }
};

// Radio buttons and check boxes answer clicks on their box and label, not across their whole
// stretched width.
void clickBox(QAbstractButton* button)
{
    // Without a position QTest clicks the centre of the widget, which may lie beyond the label.
    // Six pixels from the left edge at mid height lands on the box itself.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

QString pdfText(const QString& path)
{
    // The final "-" sends the text to standard output instead of a file. If the program cannot
    // start, the result is an empty string, so callers look for the executable first and skip or
    // shorten their checks.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The size of the PDF's first page in points, as pdfinfo reads it.
QSizeF pdfPageSize(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(30000);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    // A line such as "Page size: 623.6 x 311.8 pts" gives QSizeF(623.6, 311.8). Without a match
    // the default QSizeF is invalid, which the caller tests with isValid().
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

bool samePageSize(const QSizeF& a, const QSizeF& b)
{
    // 1.5 points is about half a millimetre: enough to absorb rounding to whole points, far too
    // little to confuse an upright page with a landscape one.
    return qAbs(a.width() - b.width()) < 1.5 && qAbs(a.height() - b.height()) < 1.5;
}

int pdfPages(const QString& path)
{
    // pdftotext ends each page with a form feed, so the count is the number of pages, blank ones
    // included. An unreadable file counts as 0.
    return static_cast<int>(pdfText(path).count(QLatin1Char('\f')));
}

// A 4 x 2 pixel 24-bit bitmap file at 100 pixels per metre: 40 x 20 mm.
QByteArray bmpFile()
{
    // The 40-byte bitmap info header, zero-filled so that the fields not set below, such as the
    // compression, read as 0.
    QByteArray dib(40, '\0');
    const auto put32 = [&dib](int at, quint32 v) { qToLittleEndian(v, dib.data() + at); };
    // Header size, width and height. Bitmap fields are little-endian whatever the host is, hence
    // the explicit conversion.
    put32(0, 40);
    put32(4, 4);
    put32(8, 2);
    // One plane and 24 bits per pixel, both 16-bit fields.
    qToLittleEndian<quint16>(1, dib.data() + 12);
    qToLittleEndian<quint16>(24, dib.data() + 14);
    // Horizontal and vertical pixels per metre; the image test derives its expected size in
    // millimetres from these.
    put32(24, 100);
    put32(28, 100);
    // A row is 4 pixels of 3 bytes, 12 bytes, already a multiple of 4, so it needs no padding. Two
    // rows make 24 bytes.
    dib += QByteArray(24, '\x40');
    QByteArray file("BM");
    // With "BM" this makes the 14-byte file header.
    file += QByteArray(12, '\0');
    // Total file size: 14 + 40 + 24 = 78 bytes.
    qToLittleEndian<quint32>(static_cast<quint32>(14 + dib.size()), file.data() + 2);
    // Offset of the pixels from the start of the file: 14 + 40 = 54.
    qToLittleEndian<quint32>(54, file.data() + 10);
    return file + dib;
}

// A new format that differs from the defaults in its name and address position. No paper size is
// set here, so tests that measure the page rely on what newFormat() gives.
CEnveloppe named(const QString& name)
{
    CEnveloppe e = CEnveloppe::newFormat();
    e.name = name;
    e.address.left = 100;
    e.address.top = 50;
    return e;
}

// An address with the type and print flag left at their defaults. Tests that need a flagged
// address or an e-mail set those fields themselves. Lines inside text are separated by "\r\n".
CAdresse postal(const QString& firstLine, const QString& text)
{
    CAdresse a;
    a.firstLine = firstLine;
    a.text = text;
    return a;
}

} // namespace

// Qt Test runs the private slots in declaration order, initTestCase first, and calls cleanup after
// each test function and each data row.
class TestPrintingDialogs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Created in initTestCase, once the folder is known to be valid. Members are destroyed in
    // reverse order, so the store goes before the folder that holds its file.
    std::unique_ptr<SettingsStore> m_settings;
    // Contact 0 is Alpha and contact 1 is Beta; the tests refer to them by these indexes.
    ContactDocument m_document;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase makes Qt Test skip the tests, so nothing runs without a usable
        // folder.
        QVERIFY(m_dir.isValid());
        // Sets one collation locale for the whole run instead of leaving it to the machine.
        Collation::setLocaleName(QStringLiteral("fr_FR"));
        m_settings = std::make_unique<SettingsStore>(path(QStringLiteral("settings.ini")));
        CAbonne a;
        a.name = QStringLiteral("Alpha");
        a.firstName = QStringLiteral("Anne");
        // Alpha is flagged as a contact and so is the phone below, but neither of the addresses
        // is. Beta is the opposite: the address is flagged and the contact is not. This split lets
        // the tests tell the contact flag from the address flag.
        a.printFlag = 1;
        // The e-mail comes first in the list on purpose for the checks: a mailing has to pass over
        // it and take the postal address behind it.
        CAdresse mail = postal(QString(), QStringLiteral("anne@exemple.fr"));
        mail.type = CAdresse::Email;
        a.addresses = {mail, postal(QStringLiteral("Mme Alpha"), QStringLiteral("3 rue Basse\r\nLyon"))};
        CTelephone t;
        t.number = QStringLiteral("0102030405");
        t.printFlag = 1;
        a.phones = {t};
        CAbonne b;
        b.name = QStringLiteral("Beta");
        b.firstName = QStringLiteral("Bruno");
        b.addresses = {postal(QStringLiteral("M. Beta"), QStringLiteral("8 place Ronde\r\nParis"))};
        b.addresses[0].printFlag = 1;
        // Puts Beta in the list "Club", whose value below is also 1. Alpha keeps the default mask
        // and does not show up in that list.
        b.listsMask = 1;
        m_document.lists = {CListe{QStringLiteral("Club"), 1}};
        m_document.contacts = {a, b};
    }

    // testChooser is static and would carry over to the next test. Resetting it here also covers a
    // test that stopped at a failed check.
    void cleanup() { FontChoice::testChooser = nullptr; }

    void formatsListAddsSortedEditsDuplicatesAndDeletes()
    {
        EnvelopeFormats formats;
        CFormatsEnveloppeDlg dialog(formats, *m_settings);
        dialog.show();
        // The list is empty, so no format is selected and the three buttons that act on a
        // selection are disabled.
        QVERIFY(!dialog.editButton()->isEnabled());
        QVERIFY(!dialog.deleteButton()->isEnabled());
        QVERIFY(!dialog.duplicateButton()->isEnabled());
        QString next;
        // Plays the user inside the editor that the dialog opens. next is captured by reference,
        // so each click on Add types the current name. A check that fails in here returns from the
        // lambda, not from the test.
        dialog.onEditor = [&next](CEditFormatEnveloppeDlg& editor) {
            QCOMPARE(editor.windowTitle(), StringTable::text(1073));
            editor.nameEdit()->clear();
            QTest::keyClicks(editor.nameEdit(), next);
            editor.accept();
        };
        // Added out of order, so that sorting has something to do: "b", "A", "a" must end up as
        // "A", "a", "b", with the last one added in row 1.
        for (const char* name : {"b", "A", "a"}) {
            next = QString::fromLatin1(name);
            QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
        }
        QCOMPARE(formats.names(), (QStringList{"A", "a", "b"}));
        QCOMPARE(dialog.list()->count(), 3);
        QCOMPARE(dialog.list()->currentRow(), 1); // the last one added is selected

        // Duplicate "b": "b - Copie" right after it.
        dialog.selectFormat(2);
        QTest::mouseClick(dialog.duplicateButton(), Qt::LeftButton);
        // The list is now "A", "a", "b", "b - Copie".
        QCOMPARE(formats.name(3), QStringLiteral("b - Copie"));
        QCOMPARE(dialog.list()->currentRow(), 3);

        // Edit renames and re-sorts; the caption says it edits.
        dialog.selectFormat(3);
        // Replaces the callback used for adding: an edit has its own caption, and the name is set
        // whole instead of typed.
        dialog.onEditor = [](CEditFormatEnveloppeDlg& editor) {
            QCOMPARE(editor.windowTitle(), StringTable::text(20408));
            editor.nameEdit()->setText(QStringLiteral("0 premier"));
            editor.accept();
        };
        QTest::mouseClick(dialog.editButton(), Qt::LeftButton);
        // The rename moves the format from row 3 to row 0, and the selection has to follow it
        // there.
        QCOMPARE(formats.name(0), QStringLiteral("0 premier"));
        QCOMPARE(dialog.list()->currentRow(), 0);

        // Delete after the question: "No" keeps it, "Yes" removes it and selects the previous.
        dialog.selectFormat(2);
        // The list is "0 premier", "A", "a", "b", so row 2 is "a".
        MessageAnswer no;
        no.arm(QMessageBox::No);
        QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
        QVERIFY(no.seen);
        QCOMPARE(no.text, StringTable::text(1075));
        QCOMPARE(formats.count(), 4);
        MessageAnswer yes;
        yes.arm(QMessageBox::Yes);
        QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
        QVERIFY(yes.seen);
        // With "a" gone from row 2, the selection falls back to row 1, "A".
        QCOMPARE(formats.names(), (QStringList{"0 premier", "A", "b"}));
        QCOMPARE(dialog.list()->currentRow(), 1);
    }

    void formatsLimit()
    {
        EnvelopeFormats formats;
        // Fills the list directly, without the dialog. Sharing one name does no harm here because
        // just the count matters.
        for (int i = 0; i < EnvelopeFormats::MaxFormats; ++i)
            formats.formats.append(named(QStringLiteral("f")));
        CFormatsEnveloppeDlg dialog(formats, *m_settings);
        dialog.show();
        bool opened = false;
        // Should the editor open in spite of the limit, it is rejected at once, and opened makes
        // the test fail.
        dialog.onEditor = [&opened](CEditFormatEnveloppeDlg& editor) {
            opened = true;
            editor.reject();
        };
        MessageAnswer ok;
        ok.arm(QMessageBox::Ok);
        QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
        QVERIFY(ok.seen);
        QCOMPARE(ok.text, StringTable::text(1072));
        QVERIFY(!opened);
        // The message replaces the editor, and the list keeps its length.
        QCOMPARE(formats.count(), EnvelopeFormats::MaxFormats);
    }

    void editorRefusesAnEmptyNameAndKeepsValues()
    {
        CEnveloppe format = named(QStringLiteral("Standard"));
        // A negative offset has to fit the range of the spin box; a box starting at 0 would clamp
        // it and lose the value.
        format.header.left = -5;
        CEditFormatEnveloppeDlg editor(format, false, *m_settings);
        editor.show();
        QCOMPARE(editor.headerBlock()->leftBox()->value(), -5);
        editor.nameEdit()->clear();
        MessageAnswer warning;
        warning.arm(QMessageBox::Ok);
        // With an empty name accept() shows the warning and comes back with the dialog still open.
        editor.accept();
        QVERIFY(warning.seen);
        QCOMPARE(warning.text, StringTable::text(1074));
        // No accepted or rejected result has been set, so result() still holds its initial 0.
        QCOMPARE(editor.result(), 0);
        QVERIFY(editor.isVisible());

        QTest::keyClicks(editor.nameEdit(), QStringLiteral("Nouveau"));
        // From here on fields of both kinds are changed: alignment, position, text and font.
        // header.left is left alone, to check that untouched values come through.
        clickBox(editor.addressBlock()->alignmentButton(1));
        editor.addressBlock()->topBox()->setValue(-12);
        editor.headerEdit()->setPlainText(QStringLiteral("Ligne 1\nLigne 2"));
        // Stands in for the font dialog; returning true means the choice was confirmed.
        editor.addressBlock()->chooseFont = [](QFont& font) {
            font = QFont(QStringLiteral("DejaVu Serif"));
            font.setPointSizeF(14.5);
            font.setBold(true);
            return true;
        };
        QTest::mouseClick(editor.addressBlock()->fontButton(), Qt::LeftButton);
        QCOMPARE(editor.addressBlock()->description()->text(), QStringLiteral("(DejaVu Serif, 14.5 pts, Gras)"));
        editor.accept();
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        // Read after accept(), when the widgets' values have been taken into the format.
        const CEnveloppe out = editor.format();
        QCOMPARE(out.name, QStringLiteral("Nouveau"));
        QCOMPARE(out.address.alignment, quint16(1));
        QCOMPARE(out.address.top, -12);
        // Sizes are kept in tenths of a point: 14.5 becomes 145.
        QCOMPARE(out.address.pointSize, 145);
        QCOMPARE(out.address.font.face(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(out.address.font.weight, 700);
        // The text edit separates lines with "\n", while the format holds "\r\n".
        QCOMPARE(out.headerText, QStringLiteral("Ligne 1\r\nLigne 2"));
        QCOMPARE(out.header.left, -5);
    }

    void editorImageAndProportions()
    {
        QFile bmp(path(QStringLiteral("logo.bmp")));
        QVERIFY(bmp.open(QIODevice::WriteOnly));
        bmp.write(bmpFile());
        bmp.close();
        QFile bad(path(QStringLiteral("bad.bmp")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();

        CEditFormatEnveloppeDlg editor(named(QStringLiteral("Logo")), false, *m_settings);
        editor.show();
        // There is no image yet, so there is no real size to go back to.
        QVERIFY(!editor.realSizeButton()->isEnabled());
        QString file = path(QStringLiteral("bad.bmp"));
        // Captures file by reference: assigning file further down changes what the next click on
        // Browse picks.
        editor.chooseImageFile = [&file] { return file; };
        MessageAnswer warning;
        warning.arm(QMessageBox::Ok);
        // The text file is no picture, so Browse answers with a warning.
        QTest::mouseClick(editor.browseButton(), Qt::LeftButton);
        QVERIFY(warning.seen);
        QCOMPARE(warning.text, StringTable::text(1033));

        file = path(QStringLiteral("logo.bmp"));
        QTest::mouseClick(editor.browseButton(), Qt::LeftButton);
        // Real size: 4 pixels at 100 per metre = 40 mm by 20 mm.
        QCOMPARE(editor.imageWidth()->value(), 40);
        QCOMPARE(editor.imageHeight()->value(), 20);
        QVERIFY(editor.keepProportions()->isChecked());
        // The image is twice as wide as high. Width 60 gives height 30, and in the other direction
        // height 10 gives width 20.
        editor.imageWidth()->setValue(60);
        QCOMPARE(editor.imageHeight()->value(), 30);
        editor.imageHeight()->setValue(10);
        QCOMPARE(editor.imageWidth()->value(), 20);
        // With the proportions released, width 100 leaves the height at 10.
        clickBox(editor.keepProportions());
        editor.imageWidth()->setValue(100);
        QCOMPARE(editor.imageHeight()->value(), 10);

        // Answering "No" must keep the image, which is checked on the accepted format below.
        MessageAnswer no;
        no.arm(QMessageBox::No);
        QTest::mouseClick(editor.clearImageButton(), Qt::LeftButton);
        QVERIFY(no.seen);
        editor.accept();
        QVERIFY(editor.format().hasImage());
        QCOMPARE(editor.format().keepProportions, quint16(0));
        QCOMPARE(editor.format().imageWidth, 100);
    }

    void editorResetsTheStoredPrinter()
    {
        CEnveloppe format = named(QStringLiteral("P"));
        PrinterRecord record;
        record.printerName = QStringLiteral("Bureau");
        // Gives the format a printer of its own, so that there is something to show and to reset.
        format.setStoredPrinter(record, QStringLiteral("CUPS"), QString());
        CEditFormatEnveloppeDlg editor(format, false, *m_settings);
        editor.show();
        QCOMPARE(editor.printerLabel()->text(), QStringLiteral("Bureau"));
        MessageAnswer yes;
        yes.arm(QMessageBox::Yes);
        QTest::mouseClick(editor.resetPrinterButton(), Qt::LeftButton);
        QVERIFY(yes.seen);
        QCOMPARE(yes.text, StringTable::text(1078));
        QVERIFY(editor.printerLabel()->text().isEmpty());
        editor.accept();
        // Both the device name and the settings block have to go, not just the label.
        QVERIFY(editor.format().deviceName.isEmpty());
        QVERIFY(editor.format().printerSettings.isEmpty());
    }

    // The shipped formats file is read, never written: unchanged formats write nothing anywhere,
    // changed ones go to a file of the user's.
    void shippedFileIsNeverWritten()
    {
        // Works on the real data file of the application, so its bytes and modification time are
        // recorded before anything touches the store.
        const QString shipped = DataFolder::file(QStringLiteral("Enveloppes.zke"));
        QVERIFY(QFile::exists(shipped));
        QVERIFY(EnvelopeFormatsStore::isShipped(shipped));
        QVERIFY(!EnvelopeFormatsStore::isShipped(path(QStringLiteral("x.zke"))));
        QFile file(shipped);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        const QDateTime modified = QFileInfo(shipped).lastModified();

        // A fresh settings file names no formats file, which makes load() fall back to the shipped
        // one.
        SettingsStore settings(path(QStringLiteral("shipped.ini")));
        EnvelopeFormatsStore store;
        store.load(settings, nullptr);
        QCOMPARE(store.path, shipped);
        QVERIFY(!store.formats.formats.isEmpty());
        // Stands for the path the user would choose when asked. The store adds the extension:
        // "asked" becomes "asked.zke".
        store.testSavePath = path(QStringLiteral("asked"));
        QVERIFY(!store.isChanged());
        // Saving unchanged formats succeeds without writing: no file appears and no path is put in
        // the settings.
        QVERIFY(store.save(settings, nullptr));
        QVERIFY(!QFile::exists(path(QStringLiteral("asked.zke"))));
        QVERIFY(!settings.contains(QStringLiteral("Settings"), QStringLiteral("EnveloppesFile")));

        // One changed text is enough to make the store count as changed.
        store.formats.formats[0].headerText = QStringLiteral("Changé");
        QVERIFY(store.isChanged());
        QVERIFY(store.save(settings, nullptr));
        // The store now belongs to the user's file, and isChanged() starts again from the saved
        // state.
        QCOMPARE(store.path, path(QStringLiteral("asked.zke")));
        QVERIFY(QFile::exists(store.path));
        QVERIFY(!store.isChanged());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Same bytes and same time: the file was not even rewritten with equal content.
        QCOMPARE(file.readAll(), before);
        QCOMPARE(QFileInfo(shipped).lastModified(), modified);
    }

    void storeSavesWhereItCanAndReportsDamage()
    {
        EnvelopeFormatsStore store;
        store.formats.formats = {named(QStringLiteral("DL 110 x 220 mm"))};
        // With no path of its own the store has to use the chosen one, as for a first save.
        store.path.clear();
        store.testSavePath = path(QStringLiteral("mine"));
        QVERIFY(store.save(*m_settings, nullptr));
        QCOMPARE(store.path, path(QStringLiteral("mine.zke")));
        // The path is also recorded in the settings, which is where the next load() finds it.
        QCOMPARE(m_settings->setting(QStringLiteral("EnveloppesFile"), QString()), path(QStringLiteral("mine.zke")));

        // A damaged file: the formats before the damage stay, the path is forgotten so the next
        // save does not overwrite what could not be read.
        QFile whole(path(QStringLiteral("mine.zke")));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        whole.close();
        QFile cut(path(QStringLiteral("cut.zke")));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        // Dropping the last three bytes cuts into the single format, so no complete one is left
        // and the count below is 0.
        cut.write(bytes.chopped(3));
        cut.close();
        // load() takes its path from this setting, so it now meets the damaged file.
        m_settings->setSetting(QStringLiteral("EnveloppesFile"), path(QStringLiteral("cut.zke")));
        MessageAnswer warning;
        // Armed before load(), which shows its warning from within the call.
        warning.arm(QMessageBox::Ok);
        EnvelopeFormatsStore damaged;
        damaged.load(*m_settings, nullptr);
        QVERIFY(warning.seen);
        QCOMPARE(warning.text, StringTable::text(1030));
        QVERIFY(damaged.path.isEmpty());
        QCOMPARE(damaged.formats.count(), 0);

        // Points the setting back at the whole file, which shows that the damage was confined to
        // the copy.
        m_settings->setSetting(QStringLiteral("EnveloppesFile"), path(QStringLiteral("mine.zke")));
        EnvelopeFormatsStore good;
        good.load(*m_settings, nullptr);
        QCOMPARE(good.formats.count(), 1);
        QCOMPARE(good.path, path(QStringLiteral("mine.zke")));
    }

    void envelopeDialogPrintsToPdf()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        EnvelopeFormatsStore store;
        CEnveloppe dl = named(QStringLiteral("DL 110 x 220 mm"));
        dl.headerText = QStringLiteral("Expéditeur");
        // The wanted format is second, so selecting index 1 cannot be mistaken for a default of 0.
        store.formats.formats = {named(QStringLiteral("C5 162 x 229 mm")), dl};
        // The format is looked up by name without regard to case: "dl 110 X 220 MM" finds "DL 110
        // x 220 mm".
        CImpressionEnveloppeDlg dialog(store, *m_settings, 1, QStringLiteral("dl 110 X 220 MM"), QString());
        dialog.show();
        QCOMPARE(dialog.panel()->formatCombo()->currentIndex(), 1);
        QCOMPARE(dialog.panel()->headerEdit()->toPlainText(), QStringLiteral("Expéditeur"));
        QTest::keyClicks(dialog.addressEdit(), QStringLiteral("Monsieur TEST"));
        // Two copies of one envelope become two pages in the PDF.
        dialog.panel()->copiesBox()->setValue(2);
        dialog.panel()->headerEdit()->setPlainText(QStringLiteral("Autre"));
        // Presets the output file, so the click on the PDF button writes there.
        dialog.pdfPath = path(QStringLiteral("manual.pdf"));
        QTest::mouseClick(dialog.pdfButton(), Qt::LeftButton);
        const QString text = pdfText(dialog.pdfPath);
        QVERIFY2(text.contains(QStringLiteral("Monsieur TEST")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Autre")));
        QCOMPARE(pdfPages(dialog.pdfPath), 2);
        // The typed header is not written back to the format.
        QCOMPARE(store.formats.formats[1].headerText, QStringLiteral("Expéditeur"));
        QVERIFY(dialog.isVisible());

        // No format of that name: none selected, printing does nothing.
        CImpressionEnveloppeDlg none(store, *m_settings, 1, QStringLiteral("inconnu"), QStringLiteral("x"));
        // An index of -1 stands for no selected format, and print() then returns false without
        // creating the file.
        QCOMPARE(none.panel()->formatIndex(), -1);
        none.pdfPath = path(QStringLiteral("none.pdf"));
        QVERIFY(!none.print(EnvelopePrinting::Target::Pdf));
        QVERIFY(!QFile::exists(none.pdfPath));
    }

    void mailingChoosesContactsAndAddresses()
    {
        EnvelopeFormatsStore store;
        store.formats.formats = {named(QStringLiteral("DL 110 x 220 mm"))};
        // The mailing dialog opens on the format named by this setting.
        m_settings->setSetting(QStringLiteral("DefaultEnveloppeAdr"), QStringLiteral("DL 110 x 220 mm"));
        CountryLookup countries;
        // The last argument lists the contacts selected beforehand; the button for the selection
        // brings back exactly this {1} further down.
        CMailingPostalDlg dialog(store, *m_settings, m_document, countries, 0, {1});
        dialog.show();
        QCOMPARE(dialog.panel()->formatIndex(), 0);
        // Nothing is selected on opening, so there is nothing to print yet.
        QVERIFY(!dialog.printButton()->isEnabled());
        QCOMPARE(dialog.picker()->contactList()->count(), 2);
        QCOMPARE(dialog.picker()->contactList()->item(0)->text(), QStringLiteral("Alpha Anne"));

        // Takes the contacts whose own print flag is set, which is Alpha alone.
        QTest::mouseClick(dialog.picker()->printListButton(), Qt::LeftButton);
        QCOMPARE(dialog.picker()->selectedContacts(), QList<int>{0});
        QVERIFY(dialog.printButton()->isEnabled());
        // "Liste d'impression": Alpha's postal address has no print flag.
        QVERIFY(dialog.addresses().isEmpty());
        // Mode 0 takes postal addresses whatever their flag. The e-mail is left out, and the first
        // line is joined to the text with "\r\n".
        clickBox(dialog.modeButton(0));
        QCOMPARE(dialog.addresses(), QStringList{QStringLiteral("Mme Alpha\r\n3 rue Basse\r\nLyon")});

        QTest::mouseClick(dialog.picker()->selectedButton(), Qt::LeftButton);
        QCOMPARE(dialog.picker()->selectedContacts(), QList<int>{1});
        QTest::mouseClick(dialog.picker()->allButton(), Qt::LeftButton);
        QCOMPARE(dialog.picker()->selectedContacts(), (QList<int>{0, 1}));
        QTest::mouseClick(dialog.picker()->noneButton(), Qt::LeftButton);
        QVERIFY(!dialog.printButton()->isEnabled());

        // The list "Club" holds Beta only; changing the list clears the selection.
        dialog.picker()->listCombo()->setCurrentIndex(1);
        QCOMPARE(dialog.picker()->contactList()->count(), 1);
        QTest::mouseClick(dialog.picker()->allButton(), Qt::LeftButton);
        if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            // One address in three copies gives three pages.
            dialog.panel()->copiesBox()->setValue(3);
            dialog.pdfPath = path(QStringLiteral("mailing.pdf"));
            QTest::mouseClick(dialog.pdfButton(), Qt::LeftButton);
            QCOMPARE(pdfPages(dialog.pdfPath), 3);
            QVERIFY(pdfText(dialog.pdfPath).contains(QStringLiteral("place Ronde")));
        }
    }

    // The application's printer is shared by every job; an envelope job puts its paper on it.
    // The job after it starts from its own page all the same: a contact sheet or a selection list
    // on the documents' upright page, on one page; an envelope on its format's page.
    void eachJobKindStartsFromItsOwnPage_data()
    {
        // "before" is run first, as a preview, to leave its page on the shared printer. "job" is
        // then printed to a PDF whose page can be measured.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("job");
        QTest::newRow("sheet after an envelope") << "envelope" << "sheet";
        QTest::newRow("sheet after a mailing") << "mailing" << "sheet";
        QTest::newRow("selection after an envelope") << "envelope" << "selection";
        QTest::newRow("selection after a mailing") << "mailing" << "selection";
        QTest::newRow("envelope after a sheet") << "sheet" << "envelope";
        QTest::newRow("mailing after a selection") << "selection" << "mailing";
    }

    void eachJobKindStartsFromItsOwnPage()
    {
        QFETCH(QString, before);
        QFETCH(QString, job);
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("pdfinfo (poppler-utils) is not installed");
        EnvelopeFormatsStore store;
        store.formats.formats = {named(QStringLiteral("DL 110 x 220 mm"))};
        // The mailing dialog reads its format from the shared settings, whereas the envelope
        // dialog gets the name as an argument.
        m_settings->setSetting(QStringLiteral("DefaultEnveloppeAdr"), QStringLiteral("DL 110 x 220 mm"));
        CountryLookup countries;
        // The other jobs use a settings file of their own, so settings stored by other tests have
        // no influence on their pages.
        SettingsStore settings(path(QStringLiteral("pages.ini")));
        // target: the preview (closed at once) or a PDF at pdf.
        const auto run = [&](const QString& kind, PrintOutput::Target target, const QString& pdf) {
            // Must be registered before the job starts, because the preview blocks until it is
            // closed.
            if (target == PrintOutput::Target::Preview)
                ModalDriver::whenModal(QStringLiteral("PrintPreview"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
            // Envelope jobs have their own target type, so the common choice is translated for
            // them.
            const auto envelopeTarget = target == PrintOutput::Target::Preview ? EnvelopePrinting::Target::Preview
                                                                               : EnvelopePrinting::Target::Pdf;
            if (kind == QLatin1String("envelope")) {
                // The dialogs in this helper are not shown; print() is called on them directly.
                CImpressionEnveloppeDlg dialog(store, settings, 1, QStringLiteral("DL 110 x 220 mm"), QStringLiteral("M. Test\nLyon"));
                dialog.pdfPath = pdf;
                return dialog.print(envelopeTarget);
            }
            if (kind == QLatin1String("mailing")) {
                CMailingPostalDlg dialog(store, *m_settings, m_document, countries, 0, {});
                QTest::mouseClick(dialog.picker()->allButton(), Qt::LeftButton);
                // The opening mode takes flagged addresses, and Alpha's has no flag. Mode 0 gives
                // both contacts an address to print. The button is checked directly because the
                // dialog is not on screen.
                dialog.modeButton(0)->setChecked(true);
                dialog.pdfPath = pdf;
                return dialog.print(envelopeTarget);
            }
            if (kind == QLatin1String("sheet"))
                return SheetPrinting::print(nullptr, m_document.contacts[0], settings, countries, target, pdf);
            CImpressionSelectionDlg dialog(settings, m_document, countries, 0, {});
            QTest::mouseClick(dialog.picker()->allButton(), Qt::LeftButton);
            dialog.pdfPath = pdf;
            return dialog.print(target);
        };
        // The first job must really have run to the preview; otherwise the second would not be
        // tested against a changed printer.
        QVERIFY(run(before, PrintOutput::Target::Preview, QString()));
        QVERIFY(!ModalDriver::modalTimedOut());
        // Each row has its own file name, so a row cannot measure a PDF left by another one.
        const QString pdf = path(QStringLiteral("page-%1-%2.pdf").arg(before, job));
        QVERIFY(run(job, PrintOutput::Target::Pdf, pdf));
        const QSizeF size = pdfPageSize(pdf);
        // Catches a missing PDF or unexpected pdfinfo output before sizes are compared.
        QVERIFY(size.isValid());
        // At 72 points per inch of 25.4 mm, 220 x 110 mm is about 623.6 x 311.8 points.
        if (job == QLatin1String("envelope") || job == QLatin1String("mailing")) {
            // DL, landscape: 220 x 110 mm.
            QVERIFY2(samePageSize(size, QSizeF(220 / 25.4 * 72, 110 / 25.4 * 72)), qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        } else {
            // The expected size is taken from the program's own document layout, so no paper size
            // is fixed here. The check that it is upright keeps two landscape pages from passing
            // as equal.
            const QSizeF document = PrintOutput::documentPageLayout().fullRect(QPageLayout::Point).size();
            QVERIFY(document.height() > document.width());
            QVERIFY2(samePageSize(size, document), qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
            QCOMPARE(pdfPages(pdf), 1);
        }
    }

    // A job that would print no page says so instead of doing nothing or writing a blank page.
    void nothingToPrintIsSaid_data()
    {
        // Two dialogs with three targets each give six rows, named for example "mailing print".
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("target");
        for (const char* dialog : {"mailing", "selection"})
            for (const char* target : {"print", "preview", "pdf"})
                QTest::addRow("%s %s", dialog, target) << QString::fromLatin1(dialog) << QString::fromLatin1(target);
    }

    void nothingToPrintIsSaid()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, target);
        // Gamma has a postal address and a phone, but neither is flagged for printing. Something
        // exists that could be printed, yet the opening choices let none of it through.
        ContactDocument document;
        CAbonne c;
        c.name = QStringLiteral("Gamma");
        c.addresses = {postal(QStringLiteral("M. Gamma"), QStringLiteral("1 rue Haute\r\nNantes"))};
        CTelephone t;
        t.number = QStringLiteral("0203040506");
        c.phones = {t};
        document.contacts = {c};
        EnvelopeFormatsStore store;
        store.formats.formats = {named(QStringLiteral("DL 110 x 220 mm"))};
        m_settings->setSetting(QStringLiteral("DefaultEnveloppeAdr"), QStringLiteral("DL 110 x 220 mm"));
        SettingsStore settings(path(QStringLiteral("nothing.ini")));
        CountryLookup countries;
        const QString pdf = path(QStringLiteral("nothing-%1-%2.pdf").arg(dialog, target));
        // Owns whichever dialog is made below. It is declared after the document, stores and
        // settings, so the dialog is destroyed before the objects it was built with.
        std::unique_ptr<QDialog> shown;
        QPushButton* button = nullptr;
        if (dialog == QLatin1String("mailing")) {
            auto* d = new CMailingPostalDlg(store, *m_settings, document, countries, 0, {});
            d->pdfPath = pdf;
            shown.reset(d);
            // Its first mode is "Liste d'impression"; no address of Gamma carries the flag.
            QVERIFY(d->modeButton(1)->isChecked());
            QTest::mouseClick(d->picker()->allButton(), Qt::LeftButton);
            // Picks the button for the row's target; the click further down is then the same for
            // both dialogs.
            button = target == QLatin1String("print") ? d->printButton()
                : target == QLatin1String("preview") ? d->previewButton() : d->pdfButton();
        } else {
            auto* d = new CImpressionSelectionDlg(settings, document, countries, 0, {});
            d->pdfPath = pdf;
            shown.reset(d);
            // The Part's opening state: both choices on "Liste d'impression".
            QVERIFY(d->phonesButton(1)->isChecked());
            QVERIFY(d->addressesButton(1)->isChecked());
            QTest::mouseClick(d->picker()->allButton(), Qt::LeftButton);
            button = target == QLatin1String("print") ? d->printButton()
                : target == QLatin1String("preview") ? d->previewButton() : d->pdfButton();
        }
        shown->show();
        // A selected contact is enough to enable the button. That no page would result is found
        // out after the click.
        QVERIFY(button->isEnabled());
        QString said;
        // Each dialog has its own message number, which also names the box to wait for.
        const int expected = dialog == QLatin1String("mailing") ? 20482 : 20483;
        // Registered before the click. said is filled in this handler alone, so a box that does
        // not come leaves it empty and the check below fails.
        ModalDriver::whenModal(QStringLiteral("prompt%1").arg(expected), [&said](QWidget* box) {
            said = ModalDriver::boxText(box);
            static_cast<QDialog*>(box)->reject();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        // Keeps processing events for a few seconds, in case the box comes after the click has
        // returned.
        QTRY_VERIFY(!said.isEmpty());
        QCOMPARE(said, StringTable::text(expected));
        // No file may exist, whichever button was pressed.
        QVERIFY(!QFile::exists(pdf));
    }

    void sheetParametersStoreOnOkOnly()
    {
        SettingsStore settings(path(QStringLiteral("sheet.ini")));
        {
            // The first dialog lives in its own block: it shows the defaults, changes a margin and
            // is rejected, so the second one starts from unchanged settings.
            CParamImpressionAbonneDlg dialog(settings);
            dialog.show();
            QCOMPARE(dialog.box(CParamImpressionAbonneDlg::PhotoWidth)->value(), 40);
            QCOMPARE(dialog.box(CParamImpressionAbonneDlg::Indent2)->value(), 10);
            dialog.box(CParamImpressionAbonneDlg::MarginLeft)->setValue(15);
            dialog.reject();
        }
        QVERIFY(!settings.contains(QStringLiteral("Settings"), QStringLiteral("AbonneCourantMargeGauche")));
        CParamImpressionAbonneDlg dialog(settings);
        dialog.show();
        dialog.box(CParamImpressionAbonneDlg::MarginLeft)->setValue(15);
        dialog.box(CParamImpressionAbonneDlg::PhotoHeight)->setValue(55);
        // Stands in for the font and colour choice. The reference parameters carry the result
        // back, and true confirms it.
        FontChoice::testChooser = [](QFont& font, QColor& colour) {
            font = QFont(QStringLiteral("DejaVu Sans"));
            font.setPointSizeF(11);
            font.setItalic(true);
            colour = QColor(0, 0, 255);
            return true;
        };
        QTest::mouseClick(dialog.fontButton(2), Qt::LeftButton);
        QCOMPARE(dialog.fontLabel(2)->text(), QStringLiteral("(DejaVu Sans, 11.0 pts, Italique)"));
        // The label already shows the new font, but the setting waits for accept().
        QVERIFY(!settings.contains(QStringLiteral("Settings"), QStringLiteral("AbonneCourantPoliceTel")));
        dialog.accept();
        QCOMPARE(settings.setting(QStringLiteral("AbonneCourantMargeGauche"), 0), 15);
        QCOMPARE(settings.setting(QStringLiteral("AbonneCourantPhotoHauteur"), 0), 55);
        // 11 points are stored as 110, then weight 400 and 1 for italic. The colour has blue in
        // its highest byte: 255 x 65536 = 16711680.
        QCOMPARE(settings.setting(QStringLiteral("AbonneCourantPoliceTel"), QString()),
                 QStringLiteral("DejaVu Sans,110,400,1,0,0,16711680,1"));
    }

    void selectionDialogRulesAndPdf()
    {
        SettingsStore settings(path(QStringLiteral("selection.ini")));
        CountryLookup countries;
        CImpressionSelectionDlg dialog(settings, m_document, countries, 0, {});
        dialog.show();
        QVERIFY(!dialog.printButton()->isEnabled());
        QCOMPARE(dialog.fontLabel(0)->text(), QStringLiteral("(Arial, 10.0 pts, Gras)"));
        QTest::mouseClick(dialog.picker()->allButton(), Qt::LeftButton);
        QVERIFY(dialog.printButton()->isEnabled());
        // Button 0 of each group leaves that part out. With both out nothing remains to print, so
        // the button is disabled although contacts are selected.
        clickBox(dialog.phonesButton(0));
        clickBox(dialog.addressesButton(0));
        QVERIFY(!dialog.printButton()->isEnabled());
        // Bringing the addresses back is enough to print again; the phones stay left out.
        clickBox(dialog.addressesButton(2));
        QVERIFY(dialog.printButton()->isEnabled());
        for (int i = 0; i < 4; ++i)
            QCOMPARE(dialog.marginBox(i)->value(), 0);

        // A font is stored at once, in the seven-field form.
        FontChoice::testChooser = [](QFont& font, QColor&) {
            font = QFont(QStringLiteral("DejaVu Sans"));
            font.setPointSizeF(9);
            return true;
        };
        QTest::mouseClick(dialog.fontButton(1), Qt::LeftButton);
        // Unlike the sheet parameters, this is stored without accept(). 9 points become 90.
        QCOMPARE(settings.setting(QStringLiteral("Police2"), QString()), QStringLiteral("DejaVu Sans,90,400,0,0,0,0"));

        // Returns instead of skipping, because the checks above have already run and count.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            return;
        dialog.pdfPath = path(QStringLiteral("selection.pdf"));
        QVERIFY(dialog.print(PrintOutput::Target::Pdf));
        const QString text = pdfText(dialog.pdfPath);
        QVERIFY(text.contains(QStringLiteral("Alpha Anne")));
        QVERIFY(text.contains(QStringLiteral("anne@exemple.fr")));
        // Alpha's phone is flagged for printing, but leaving the phones out takes precedence. The
        // e-mail has no flag and appears all the same, because address choice 2 lets it through.
        QVERIFY(!text.contains(QStringLiteral("0102030405")));
        QVERIFY(dialog.isVisible());
    }
};

// Supplies the program's entry point. The .moc include after it is needed because the Q_OBJECT
// class is declared in a .cpp file.
ZORVIK_TEST_MAIN(TestPrintingDialogs)
#include "tst_printingdialogs.moc"
