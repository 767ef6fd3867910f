/*
 * Builds the page that sets the mail program, the web browser, their command lines and the limit
 * on addresses per e-mail. Each of the two mail command lines has an editable list of templates
 * beside the text in use: the text is one setting, the templates are a count with numbered items.
 * load() records how many templates were stored, and save() clears that many before writing the
 * current ones. The "+" and "-" buttons work on the lists alone, so their effect is stored only by
 * save().
 */
#include "preferences/CInternetPropPage.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "messaging/MailLaunch.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Two separate template lists, one for a single recipient and one for several. Each pairs a count
// key with an item key whose %1 is replaced by a number from 0.
const QString kOneCount = QStringLiteral("NbrMailCmdLines");
const QString kOneItem = QStringLiteral("StringMailCmd%1");
const QString kSeveralCount = QStringLiteral("NbrMailMultiCmdLines");
const QString kSeveralItem = QStringLiteral("StringMailMultiCmd%1");
// Applies to the three plain edit fields; the template lists do not use it.
constexpr int kMaxPathLength = 255;

QComboBox* templateList(QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert); // "+" adds, not Enter
    list->setDuplicatesEnabled(true);
    return list;
}

// Compares whole texts without regard to case and returns the first match, or -1. "Mail.exe" and
// "mail.exe" thus count as one template, both when adding and when removing.
int findText(const QComboBox* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

CInternetPropPage::CInternetPropPage(SettingsStore& settings, QWidget* parent)
    : PreferencePage(settings, QStringLiteral("ConfigInternet"), parent)
{
    setObjectName(QStringLiteral("CInternetPropPage"));
    m_mailProgram = new QLineEdit(this);
    m_mailProgram->setMaxLength(kMaxPathLength);
    m_one = templateList(this);
    m_several = templateList(this);
    m_max = new QSpinBox(this);
    // The spin box forces values into this range, so a stored 0 is shown, and later saved, as 1.
    m_max->setRange(1, MailLaunch::MaxAddressesLimit);
    m_webNavigator = new QLineEdit(this);
    m_webNavigator->setMaxLength(kMaxPathLength);
    m_webCommandLine = new QLineEdit(this);
    m_webCommandLine->setMaxLength(kMaxPathLength);

    auto label = [this](int id, QWidget* buddy) {
        auto* l = new QLabel(StringTable::text(id), this);
        l->setBuddy(buddy);
        return l;
    };
    // Adds the two buttons in columns 2 and 3 of the given row. The handlers capture the list
    // pointer by value, because the lambda's own parameters are gone by the time a button is
    // clicked.
    auto plusMinus = [this](QComboBox* list, QGridLayout* grid, int row) {
        auto* plus = new QPushButton(QStringLiteral("+"), this);
        auto* minus = new QPushButton(QStringLiteral("-"), this);
        // Wide enough for two plus signs and 16 pixels of margin, which keeps the buttons small
        // beside the lists.
        for (QPushButton* b : {plus, minus})
            b->setMaximumWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("++")) + 16);
        connect(plus, &QPushButton::clicked, this, [list] { addTemplate(list); });
        connect(minus, &QPushButton::clicked, this, [list] { removeTemplate(list); });
        grid->addWidget(plus, row, 2);
        grid->addWidget(minus, row, 3);
    };

    auto* mail = new QGroupBox(StringTable::text(21106), this);
    auto* mailGrid = new QGridLayout(mail);
    mailGrid->addWidget(label(21108, m_mailProgram), 0, 0);
    mailGrid->addWidget(m_mailProgram, 0, 1);
    mailGrid->addWidget(browseButton(m_mailProgram, 1057), 0, 2);
    mailGrid->addWidget(label(21109, m_one), 1, 0);
    mailGrid->addWidget(m_one, 1, 1);
    plusMinus(m_one, mailGrid, 1);
    mailGrid->addWidget(label(21110, m_several), 2, 0);
    mailGrid->addWidget(m_several, 2, 1);
    plusMinus(m_several, mailGrid, 2);
    mailGrid->addWidget(label(21111, m_max), 3, 0);
    mailGrid->addWidget(m_max, 3, 1);
    // Spans all four columns, since the rows above use columns 2 and 3 for their buttons.
    mailGrid->addWidget(new QLabel(StringTable::text(21114), this), 4, 0, 1, 4);
    mailGrid->setColumnStretch(1, 1);

    auto* web = new QGroupBox(StringTable::text(21107), this);
    auto* webGrid = new QGridLayout(web);
    webGrid->addWidget(label(21112, m_webNavigator), 0, 0);
    webGrid->addWidget(m_webNavigator, 0, 1);
    webGrid->addWidget(browseButton(m_webNavigator, 1057), 0, 2);
    webGrid->addWidget(label(21113, m_webCommandLine), 1, 0);
    webGrid->addWidget(m_webCommandLine, 1, 1);
    webGrid->addWidget(new QLabel(StringTable::text(21115), this), 2, 1);
    webGrid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mail);
    layout->addWidget(web);
    layout->addStretch();
}

// An empty text, or one already listed in any letter case, changes nothing. The edit text is set
// again after the insertion so that the field goes on showing what was typed.
void CInternetPropPage::addTemplate(QComboBox* list)
{
    const QString text = list->currentText();
    if (!text.isEmpty() && findText(list, text) < 0) {
        list->addItem(text);
        list->setEditText(text);
    }
}

void CInternetPropPage::removeTemplate(QComboBox* list)
{
    const QString text = list->currentText();
    const int index = findText(list, text);
    if (index < 0)
        return;
    // Removing the current entry makes the combo box show another one, so the text is put back.
    // The removed template thus stays in the field and is still saved as the command line in use.
    list->removeItem(index);
    list->setEditText(text);
}

// Returns the stored templates and passes their number out through count, for the later call to
// writeTemplates(). A negative count is treated as 0, and a missing item still takes its place in
// the list.
QStringList CInternetPropPage::readTemplates(const QString& countKey, const QString& itemKey,
                                             int& count) const
{
    count = std::max(0, m_settings.setting(countKey, 0));
    QStringList items;
    for (int i = 0; i < count; ++i)
        items.append(m_settings.setting(itemKey.arg(i), QString()));
    return items;
}

// Clears oldCount items before writing, so that a shortened list leaves no remains. With four
// templates loaded and two left, items 0 to 3 are removed, the count becomes 2, and items 0 and 1
// are written.
void CInternetPropPage::writeTemplates(const QComboBox* list, const QString& countKey, const QString& itemKey,
                                       int oldCount)
{
    const QString section = QString::fromLatin1(SettingsStore::SettingsSection);
    for (int i = 0; i < oldCount; ++i)
        m_settings.removeValue(section, itemKey.arg(i));
    m_settings.setSetting(countKey, list->count());
    for (int i = 0; i < list->count(); ++i)
        m_settings.setSetting(itemKey.arg(i), list->itemText(i));
}

void CInternetPropPage::load()
{
    // Uses the same reader as the mail commands, so the page shows the values they work with.
    const MailLaunchSettings s = MailLaunchSettings::read(m_settings);
    m_mailProgram->setText(s.mailProgram);
    m_one->addItems(readTemplates(kOneCount, kOneItem, m_oneCount));
    // Must follow addItems(): filling an empty combo box selects its first entry, which would
    // replace the command line in use.
    m_one->setEditText(s.mailCommandLine);
    m_several->addItems(readTemplates(kSeveralCount, kSeveralItem, m_severalCount));
    m_several->setEditText(s.mailMultiCommandLine);
    m_max->setValue(s.maxAddresses);
    m_webNavigator->setText(s.webNavigator);
    m_webCommandLine->setText(s.webCommandLine);
}

void CInternetPropPage::save()
{
    m_settings.setSetting(QStringLiteral("MailtoProgram"), m_mailProgram->text());
    // The counts come from load(), so it must have run before this.
    writeTemplates(m_one, kOneCount, kOneItem, m_oneCount);
    writeTemplates(m_several, kSeveralCount, kSeveralItem, m_severalCount);
    // Takes the text in the field, which need not be one of the listed templates.
    m_settings.setSetting(QStringLiteral("MailCommandLine"), m_one->currentText());
    m_settings.setSetting(QStringLiteral("MailMultiCommandLine"), m_several->currentText());
    m_settings.setSetting(QStringLiteral("MaxEmailAddresses"), m_max->value());
    m_settings.setSetting(QStringLiteral("WebNavigator"), m_webNavigator->text());
    m_settings.setSetting(QStringLiteral("WebCommandLine"), m_webCommandLine->text());
}
