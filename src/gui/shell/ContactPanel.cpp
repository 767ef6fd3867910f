/*
 * Shows one contact in a set of fields and writes back what was typed into them. show() fills the
 * widgets and then remembers the texts they give back; store() compares the widgets with those
 * remembered texts and writes only the fields that differ. The panel does not keep the contact, so
 * the caller must pass store() the same one that was last shown. Showing another contact
 * overwrites the fields, so pending edits have to be stored first.
 */
#include "shell/ContactPanel.h"
#include "common/AccessibleNames.h"

#include "app/DataFolder.h"
#include "app/StringTable.h"
#include "common/DialogUnits.h"
#include "common/PhotoFrame.h"
#include "data/CAbonne.h"
#include "lists/ListRows.h"
#include "shell/ProportionalLayout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

ContactPanel::ContactPanel(QWidget* panel)
    : QObject(panel)
{
    m_title = new QLineEdit(panel);
    m_title->setReadOnly(true);
    m_title->setAccessibleName(AccessibleNames::plain(StringTable::text(10006)));
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    m_annotation = new QLabel(panel);
    m_annotation->setAlignment(Qt::AlignCenter);
    // Plain text keeps a contact's data from being taken for rich text when it contains markup
    // characters.
    m_annotation->setTextFormat(Qt::PlainText);
    auto makeLabel = [panel](int text) {
        auto* label = new QLabel(StringTable::text(text), panel);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };
    m_professionLabel = makeLabel(10023);
    m_companyLabel = makeLabel(10024);
    m_serviceLabel = makeLabel(10025);
    m_notesLabel = makeLabel(10026);
    m_notesLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_profession = new QLineEdit(panel);
    m_company = new QLineEdit(panel);
    m_service = new QLineEdit(panel);
    m_notes = new QPlainTextEdit(panel);
    // Tab leaves the notes like any other field instead of inserting a tab character, which keeps
    // the panel's tab order usable.
    m_notes->setTabChangesFocus(true);
    m_professionLabel->setBuddy(m_profession);
    m_companyLabel->setBuddy(m_company);
    m_serviceLabel->setBuddy(m_service);
    m_notesLabel->setBuddy(m_notes);
    m_photo = new PhotoFrame(panel);
}

QRect ContactPanel::titleRect(const DialogUnits& du)
{
    // The right edge, 130 + 206 = 336, is shared with the fields below, which start at 170 and are
    // 166 wide. MainPanel also takes the height of one-line fields from here.
    return du.rect(130, 3, 206, 14);
}

void ContactPanel::place(ProportionalLayout& layout, const DialogUnits& du)
{
    layout.add(m_title, titleRect(du), true);
    layout.add(m_annotation, du.rect(130, 19, 206, 9));
    layout.add(m_professionLabel, du.rect(128, 30, 40, 14), true);
    layout.add(m_profession, du.rect(170, 30, 166, 14), true);
    layout.add(m_companyLabel, du.rect(128, 45, 40, 14), true);
    layout.add(m_company, du.rect(170, 45, 166, 14), true);
    layout.add(m_serviceLabel, du.rect(128, 60, 40, 14), true);
    layout.add(m_service, du.rect(170, 60, 166, 14), true);
    layout.add(m_notesLabel, du.rect(128, 78, 40, 10));
    layout.add(m_notes, du.rect(170, 77, 166, 41));
    layout.add(m_photo, du.rect(342, 5, 84, 94));
}

QList<QWidget*> ContactPanel::editableFields() const
{
    return {m_profession, m_company, m_service, m_notes};
}

void ContactPanel::show(const CAbonne* c)
{
    for (QWidget* field : editableFields())
        field->setEnabled(c != nullptr);
    if (!c) {
        m_title->clear();
        m_annotation->clear();
        m_profession->clear();
        m_company->clear();
        m_service->clear();
        m_notes->clear();
        m_photo->setImage(CImage());
        // The emptied state is remembered too, so a later store() does not see the cleared fields
        // as edits.
        rememberShownTexts();
        return;
    }
    m_title->setText(c->titleLine());
    // A title longer than the field shows its beginning, not its end.
    m_title->setCursorPosition(0);
    m_annotation->setText(ListRows::annotationLine(*c));
    m_profession->setText(c->profession);
    m_company->setText(c->company);
    m_service->setText(c->service);
    m_notes->setPlainText(c->notes);
    // Has to come after the last field is set: the texts are read back from the widgets, not taken
    // from the contact.
    rememberShownTexts();
    CImage photo = c->photo;
    // The default photo is used only when the contact has none of its own. It is loaded into the
    // local image, so the contact does not acquire it by being shown, and a file that fails to
    // load leaves the frame empty.
    if (photo.isEmpty() && !c->defaultPhoto.isEmpty()) {
        const QString file = DataFolder::file(c->defaultPhoto + QStringLiteral(".img"));
        if (!photo.LoadFile(file))
            photo.clear();
    }
    m_photo->setImage(photo);
}

QStringList ContactPanel::fieldTexts() const
{
    // The order, with the notes last, is shared with the pointer array in store(), which treats
    // index 3 as the notes.
    return {m_profession->text(), m_company->text(), m_service->text(), m_notes->toPlainText()};
}

void ContactPanel::rememberShownTexts()
{
    m_shownTexts = fieldTexts();
}

QString ContactPanel::storedNotes(const QString& typed)
{
    // The notes are kept with CR LF line breaks, as the edit box of the original program gave
    // them and as the exports expect; the text box hands back bare LF.
    QString stored = typed;
    // CR LF is reduced first; replacing single CRs first would turn each CR LF into two breaks.
    // For example "a\r\nb\rc" becomes "a\nb\nc" and then "a\r\nb\r\nc". Text already in the stored
    // form comes out unchanged.
    stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    stored.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    stored.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return stored;
}

bool ContactPanel::store(CAbonne& c)
{
    // A field is read back only when its text differs from what showing the contact put there:
    // the widgets do not give back every text as it was (the notes' CR LF come back as LF), and
    // looking at a contact must never change it.
    const QStringList texts = fieldTexts();
    QString* fields[] = {&c.profession, &c.company, &c.service, &c.notes};
    bool changed = false;
    for (int i = 0; i < texts.size(); ++i) {
        if (texts[i] == m_shownTexts.value(i))
            continue;
        // Remembered as soon as it is read, so a second store() without further typing finds
        // nothing to do.
        m_shownTexts[i] = texts[i];
        const QString value = i == 3 ? storedNotes(texts[i]) : texts[i];
        // Notes shown from "a\r\nb" read back as "a\nb" and are skipped above if untouched. Typing
        // a final line break stores "a\r\nb\r\n". An edit that ends at the value already stored
        // does not count as a change.
        if (*fields[i] != value) {
            *fields[i] = value;
            changed = true;
        }
    }
    return changed;
}

bool ContactPanel::selectAllIn(QWidget* focus) const
{
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        // The read-only title is included, so its text can be selected for copying. A null focus
        // matches nothing and gives false.
        if (line == m_title || line == m_profession || line == m_company || line == m_service) {
            line->selectAll();
            return true;
        }
    }
    if (focus == m_notes) {
        m_notes->selectAll();
        m_notes->ensureCursorVisible();
        return true;
    }
    return false;
}
