/*
 * Gives a preferences page its rule of reading once and writing on OK, and the button that picks a
 * file for a line edit. open and accept share m_opened: without a first open(), accept does not
 * call save, so empty controls cannot overwrite stored settings. The dialogs sit in replaceable
 * static functions.
 */
#include "preferences/PreferencePage.h"

#include "app/StringTable.h"
#include "common/FileFilters.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

PreferencePage::FilePicker PreferencePage::pickFile = [](QWidget* parent, const QString& filterText,
                                                         const QString& start) {
    return QFileDialog::getOpenFileName(parent, QString(), start, FileFilters::fromText(filterText));
};

PreferencePage::FolderPicker PreferencePage::pickFolder = [](QWidget* parent, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, QString(), start);
};

PreferencePage::PreferencePage(SettingsStore& settings, const QString& helpTopic, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_helpTopic(helpTopic)
{}

void PreferencePage::open()
{
    if (m_opened)
        return;
    // Set before load, so that an open() made during it returns at once.
    m_opened = true;
    load();
}

void PreferencePage::accept()
{
    if (m_opened)
        save();
}

QPushButton* PreferencePage::browseButton(QLineEdit* edit, int filterId)
{
    auto* button = new QPushButton(QStringLiteral("..."), this);
    button->setMaximumWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    // edit is captured as a bare pointer and must live as long as the button. pickFile is looked
    // up at each click, so a replaced picker also serves buttons made earlier.
    connect(button, &QPushButton::clicked, this, [this, edit, filterId] {
        // The dialog opens where the field's file is, when there is one.
        const QString start = edit->text().isEmpty() ? QString() : QFileInfo(edit->text()).absolutePath();
        const QString path = pickFile(this, StringTable::text(filterId), start);
        // After a cancel the field keeps its text.
        if (!path.isEmpty())
            edit->setText(path);
    });
    return button;
}
