/*
 * Edits one envelope format: its name, printer, header text, two text blocks and image. The dialog
 * works on its own copy, m_format, so the caller's format is untouched whatever the user does.
 * Printer and image changes go into m_format at once, while the other fields stay in their widgets
 * until accept calls collect. The image width and height follow each other when m_keep is checked,
 * and m_guard stops one change from setting off the next.
 */
#include "printing/CEditFormatEnveloppeDlg.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "common/MessageBoxes.h"
#include "common/ModalGuard.h"
#include "help/HelpTopics.h"
#include "printing/EnvelopeFormatsStore.h"
#include "printing/PrintOutput.h"
#include "printing/TextBlockEditor.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The edit box works with plain line feeds; storedText turns them back into CR LF pairs.
QString shownText(QString stored)
{
    return stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString storedText(QString shown)
{
    // Existing pairs are reduced first, because the next step puts a CR before every LF: "A\r\nB"
    // would otherwise become "A\r\r\nB".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

QSpinBox* spin(QWidget* parent, int low, int high, int value)
{
    auto* box = new QSpinBox(parent);
    // The range comes before the value, since setValue clamps to the range in force: with the
    // default 0 to 99, a width of 210 would become 99. A format value outside low and high is
    // clamped too, and collect then stores the clamped number.
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

} // namespace

CEditFormatEnveloppeDlg::CEditFormatEnveloppeDlg(const CEnveloppe& format, bool creating, SettingsStore& settings,
                                                 QWidget* parent)
    : QDialog(parent)
    , m_format(format)
    , m_settings(settings)
    , m_name(new QLineEdit(format.name, this))
    , m_printer(new QLabel(this))
    , m_configure(new QPushButton(StringTable::text(20412), this))
    , m_resetPrinter(new QPushButton(StringTable::text(20413), this))
    , m_headerText(new QPlainTextEdit(shownText(format.headerText), this))
    , m_header(new TextBlockEditor(StringTable::text(20414), format.header, this))
    , m_address(new TextBlockEditor(StringTable::text(20415), format.address, this))
    , m_preview(new QLabel(this))
    , m_browse(new QPushButton(StringTable::text(20423), this))
    , m_clearImage(new QPushButton(StringTable::text(20424), this))
    , m_realSize(new QPushButton(StringTable::text(20425), this))
    , m_imageLeft(spin(this, -999, 999, format.imageLeft))
    , m_imageTop(spin(this, -999, 999, format.imageTop))
    , m_imageWidth(spin(this, 0, 9999, format.imageWidth))
    , m_imageHeight(spin(this, 0, 9999, format.imageHeight))
    , m_keep(new QCheckBox(StringTable::text(20426), this))
{
    setObjectName(QStringLiteral("CEditFormatEnveloppeDlg"));
    HelpTopics::attach(this, [] { return QStringLiteral("MenuToolEnvelEdit"); });
    setWindowTitle(creating ? StringTable::text(1073) : StringTable::text(20408));
    // A name that is already longer is cut here, as the line edit was filled when it was created.
    m_name->setMaxLength(CEnveloppe::MaxNameLength);
    m_keep->setChecked(format.keepProportions != 0);
    // showImage takes this minimum size as the size of its pixmap, so it must be set before the
    // call at the end.
    m_preview->setMinimumSize(120, 80);
    m_preview->setFrameShape(QFrame::Box);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    auto* nameLabel = new QLabel(StringTable::text(20409), this);
    nameLabel->setBuddy(m_name);
    top->addWidget(nameLabel, 0, 0);
    top->addWidget(m_name, 0, 1, 1, 3);
    auto* printerBox = new QGroupBox(StringTable::text(20410), this);
    auto* printerGrid = new QGridLayout(printerBox);
    printerGrid->addWidget(new QLabel(StringTable::text(20411), printerBox), 0, 0);
    printerGrid->addWidget(m_printer, 0, 1);
    printerGrid->addWidget(m_configure, 0, 2);
    printerGrid->addWidget(m_resetPrinter, 0, 3);
    top->addWidget(printerBox, 1, 0, 1, 4);
    layout->addLayout(top);

    auto* headerLabel = new QLabel(StringTable::text(20430), this);
    headerLabel->setBuddy(m_headerText);
    layout->addWidget(headerLabel);
    layout->addWidget(m_headerText);
    layout->addWidget(m_header);
    layout->addWidget(m_address);

    auto* imageBox = new QGroupBox(StringTable::text(20422), this);
    auto* imageGrid = new QGridLayout(imageBox);
    imageGrid->addWidget(m_preview, 0, 0, 4, 1);
    imageGrid->addWidget(m_browse, 0, 1);
    imageGrid->addWidget(m_clearImage, 1, 1);
    imageGrid->addWidget(m_realSize, 2, 1);
    imageGrid->addWidget(m_keep, 3, 1);
    // Each pair is a label text and its box, placed in rows 0 to 3 beside the buttons. The text
    // numbers are not consecutive, hence the explicit list.
    const std::pair<int, QSpinBox*> fields[] = {
        {20420, m_imageLeft}, {20421, m_imageTop}, {20427, m_imageWidth}, {20428, m_imageHeight}};
    int row = 0;
    for (const auto& [text, box] : fields) {
        auto* label = new QLabel(StringTable::text(text), imageBox);
        label->setBuddy(box);
        imageGrid->addWidget(label, row, 2);
        imageGrid->addWidget(box, row, 3);
        ++row;
    }
    layout->addWidget(imageBox);
    layout->addWidget(new QLabel(StringTable::text(20429), this));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_configure, &QPushButton::clicked, this, &CEditFormatEnveloppeDlg::configurePrinter);
    connect(m_resetPrinter, &QPushButton::clicked, this, &CEditFormatEnveloppeDlg::resetPrinter);
    connect(m_browse, &QPushButton::clicked, this, &CEditFormatEnveloppeDlg::browseImage);
    connect(m_clearImage, &QPushButton::clicked, this, &CEditFormatEnveloppeDlg::clearImage);
    connect(m_realSize, &QPushButton::clicked, this, &CEditFormatEnveloppeDlg::applyRealSize);
    // Connected only after the boxes and m_keep have their values. A stored size that does not
    // match the image's proportions therefore stays as it is until the user changes something.
    connect(m_imageWidth, &QSpinBox::valueChanged, this, &CEditFormatEnveloppeDlg::widthChanged);
    connect(m_imageHeight, &QSpinBox::valueChanged, this, &CEditFormatEnveloppeDlg::heightChanged);
    connect(m_keep, &QCheckBox::toggled, this, &CEditFormatEnveloppeDlg::keepToggled);
    showPrinter();
    showImage();
}

void CEditFormatEnveloppeDlg::showPrinter()
{
    m_printer->setText(m_format.deviceName);
}

void CEditFormatEnveloppeDlg::showImage()
{
    // Both buttons need an image, so each change of m_format.image has to be followed by a call to
    // this method.
    m_realSize->setEnabled(m_format.hasImage());
    m_clearImage->setEnabled(m_format.hasImage());
    QPixmap pixmap(m_preview->minimumSize());
    pixmap.fill(Qt::white);
    if (m_format.hasImage()) {
        // The painter lives only in this block: painting has to end before the pixmap is handed to
        // the label.
        QPainter painter(&pixmap);
        // Reduced to fit with its proportions kept, never enlarged, centred, transparency applied.
        m_format.image.Draw(painter, pixmap.rect(), 0x9AD);
    }
    m_preview->setPixmap(pixmap);
}

void CEditFormatEnveloppeDlg::configurePrinter()
{
    QPrinter printer(QPrinter::HighResolution);
    // The dialog starts from the format's own printer if it has one, otherwise from the name and
    // page layout of the current printer.
    if (const auto stored = m_format.storedPrinter()) {
        printer.setPrinterName(stored->printerName);
        printer.setPageLayout(stored->pageLayout());
        printer.setPaperSource(static_cast<QPrinter::PaperSource>(stored->paperSource));
        // A record without a resolution keeps the one that HighResolution gave the QPrinter.
        if (stored->resolution > 0)
            printer.setResolution(stored->resolution);
    } else {
        const QPrinter& current = EnvelopeFormatsStore::currentPrinter();
        printer.setPrinterName(current.printerName());
        printer.setPageLayout(current.pageLayout());
    }
    bool ok = false;
    // A function set in choosePrinter takes the place of the print dialog. Either way the QPrinter
    // only carries the choices; nothing is printed here.
    if (choosePrinter) {
        ok = choosePrinter(printer);
    } else {
        QPrintDialog dialog(&printer, this);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        ok = ModalGuard::exec(dialog) == QDialog::Accepted;
    }
    // After a cancel, or a choice that names no printer or gives a PDF, the format keeps the
    // printer it had.
    if (!ok || printer.printerName().isEmpty() || printer.outputFormat() == QPrinter::PdfFormat)
        return;
    PrinterRecord record;
    record.printerName = printer.printerName();
    record.setPageLayout(printer.pageLayout());
    record.paperSource = printer.paperSource();
    record.resolution = printer.resolution();
    record.duplex = printer.duplex();
    record.colorMode = printer.colorMode();
    // The record goes into m_format first, because showPrinter reads the device name from there.
    m_format.setStoredPrinter(record, QStringLiteral("CUPS"), QString());
    showPrinter();
}

void CEditFormatEnveloppeDlg::resetPrinter()
{
    if (!MessageBoxes::ask(this, 1078))
        return;
    m_format.clearStoredPrinter();
    showPrinter();
}

void CEditFormatEnveloppeDlg::browseImage()
{
    QString file;
    if (chooseImageFile) {
        file = chooseImageFile();
    } else {
        const QString folder = m_settings.setting(QStringLiteral("DefaultImgDir"), QString());
        const QStringList filters = PrintOutput::qtFilter(StringTable::text(1032)).split(QStringLiteral(";;"));
        // The stored filter number counts from 1, the list from 0. With three filters, 1 selects
        // the first, and a stored 7 is bounded to index 2, the last. split returns at least one
        // entry, so the upper bound is never negative.
        const int index = m_settings.setting(QStringLiteral("DefaultImgFilter"), 1);
        QString selected = filters.value(qBound(0, index - 1, static_cast<int>(filters.size()) - 1));
        file = QFileDialog::getOpenFileName(this, QString(), folder, filters.join(QStringLiteral(";;")), &selected);
        // Folder and filter are remembered as soon as a file is chosen, even if it then fails to
        // load or this dialog is cancelled. A filter not found in the list gives -1 + 1 = 0, which
        // the bound above reads as the first one.
        if (!file.isEmpty()) {
            m_settings.setSetting(QStringLiteral("DefaultImgDir"), QFileInfo(file).absolutePath());
            m_settings.setSetting(QStringLiteral("DefaultImgFilter"), static_cast<int>(filters.indexOf(selected)) + 1);
        }
    }
    if (file.isEmpty())
        return;
    // Loaded into a local image, so that a file that cannot be read leaves the present image in
    // place.
    CImage image;
    if (!image.LoadFile(file)) {
        MessageBoxes::warn(this, 1033);
        return;
    }
    // The image must be in m_format before the two calls below: one draws it, the other takes its
    // natural size.
    m_format.image = image;
    showImage();
    applyRealSize();
}

void CEditFormatEnveloppeDlg::clearImage()
{
    if (!MessageBoxes::ask(this, 1077))
        return;
    // Only the image goes; position and size stay in their boxes and are still collected on OK.
    m_format.image.clear();
    showImage();
}

void CEditFormatEnveloppeDlg::applyRealSize()
{
    if (!m_format.hasImage())
        return;
    const QSize natural = m_format.naturalImageSizeMm();
    // Each setValue signals a change. The guard keeps widthChanged and heightChanged from
    // computing the other box, so both receive the natural size itself, within the limits of the
    // boxes.
    m_guard = true;
    m_imageWidth->setValue(natural.width());
    m_imageHeight->setValue(natural.height());
    m_guard = false;
}

void CEditFormatEnveloppeDlg::widthChanged()
{
    // The natural size is the divisor, so a missing or zero dimension leaves the height alone, as
    // do an unchecked m_keep and a change made under m_guard.
    const QSize natural = m_format.naturalImageSizeMm();
    if (m_guard || !m_keep->isChecked() || natural.width() <= 0 || natural.height() <= 0)
        return;
    // With a natural size of 100 x 33, a width of 50 gives 33 * 50 / 100 = 16, the fraction being
    // dropped. Without the guard, heightChanged would answer with 100 * 16 / 33 = 48 and overwrite
    // the 50 just typed.
    m_guard = true;
    m_imageHeight->setValue(static_cast<int>(qint64(natural.height()) * m_imageWidth->value() / natural.width()));
    m_guard = false;
}

void CEditFormatEnveloppeDlg::heightChanged()
{
    const QSize natural = m_format.naturalImageSizeMm();
    if (m_guard || !m_keep->isChecked() || natural.width() <= 0 || natural.height() <= 0)
        return;
    m_guard = true;
    // The mirror of widthChanged: at a natural 90 x 60, a height of 30 gives a width of 45. The
    // product is formed in 64 bits so that it cannot overflow an int; a result above 9999 is
    // clamped by the box.
    m_imageWidth->setValue(static_cast<int>(qint64(natural.width()) * m_imageHeight->value() / natural.height()));
    m_guard = false;
}

void CEditFormatEnveloppeDlg::keepToggled()
{
    // Checking the box keeps the width and adapts the height: at a natural 90 x 60, fields of 45
    // and 50 become 45 and 30. Unchecking changes nothing.
    if (m_keep->isChecked())
        widthChanged();
}

void CEditFormatEnveloppeDlg::collect()
{
    // Printer and image are not copied here, since their buttons have already changed m_format.
    m_format.name = m_name->text();
    m_format.headerText = storedText(m_headerText->toPlainText());
    m_format.header = m_header->block();
    m_format.address = m_address->block();
    m_format.imageLeft = m_imageLeft->value();
    m_format.imageTop = m_imageTop->value();
    m_format.imageWidth = m_imageWidth->value();
    m_format.imageHeight = m_imageHeight->value();
    m_format.keepProportions = m_keep->isChecked() ? 1 : 0;
}

void CEditFormatEnveloppeDlg::accept()
{
    // Returning without QDialog::accept keeps the dialog open, with the cursor in the name field.
    if (m_name->text().isEmpty()) {
        MessageBoxes::warn(this, 1074);
        m_name->setFocus();
        return;
    }
    // Must come before the dialog closes, so that m_format is complete when the caller regains
    // control.
    collect();
    QDialog::accept();
}
