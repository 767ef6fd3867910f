/*
 * Edits three texts of the voice settings, each in a titled group with a button that picks a file.
 * The constructor leaves the fields empty; load fills them from the settings and save writes them
 * back under the same three keys. PreferencePage decides when either one runs.
 */
#include "preferences/CVoixPropPage.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CVoixPropPage::CVoixPropPage(SettingsStore& settings, QWidget* parent)
    : PreferencePage(settings, QStringLiteral("ConfigVoice"), parent)
{
    setObjectName(QStringLiteral("CVoixPropPage"));
    m_recorder = new QLineEdit(this);
    m_editor = new QLineEdit(this);
    m_file = new QLineEdit(this);
    auto* layout = new QVBoxLayout(this);
    // One entry per group: its title, its line edit and the file filter text of its button. The
    // two programs share filter 1057; the starting file uses 1034.
    const struct
    {
        int title;
        QLineEdit* edit;
        int filter;
    } fields[] = {{21156, m_recorder, 1057}, {21157, m_editor, 1057}, {21158, m_file, 1034}};
    for (const auto& field : fields) {
        auto* group = new QGroupBox(StringTable::text(field.title), this);
        auto* row = new QHBoxLayout(group);
        // Adding the edit and its button to the row makes the group their parent in place of the
        // page.
        row->addWidget(field.edit);
        row->addWidget(browseButton(field.edit, field.filter));
        layout->addWidget(group);
    }
    layout->addWidget(new QLabel(StringTable::text(21159), this));
    layout->addStretch();
}

void CVoixPropPage::load()
{
    // This is the fallback for both programs. Once shown in a field, it is written by save like a
    // text the user typed.
    const QString program = QString::fromLatin1(DefaultProgram);
    m_recorder->setText(m_settings.setting(QStringLiteral("VoixNewPrg"), program));
    m_editor->setText(m_settings.setting(QStringLiteral("VoixEditPrg"), program));
    m_file->setText(m_settings.setting(QStringLiteral("VoixNewFileUse"), QString()));
}

void CVoixPropPage::save()
{
    m_settings.setSetting(QStringLiteral("VoixNewPrg"), m_recorder->text());
    m_settings.setSetting(QStringLiteral("VoixEditPrg"), m_editor->text());
    m_settings.setSetting(QStringLiteral("VoixNewFileUse"), m_file->text());
}
