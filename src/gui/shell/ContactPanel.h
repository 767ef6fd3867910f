#pragma once

#include <QObject>
#include <QStringList>

class CAbonne;
class PhotoFrame;
class ProportionalLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
struct DialogUnits;

// The current contact on the right side above the tabs: the title line, the annotation, the
// profession, company, service and notes fields, and the photo.
class ContactPanel : public QObject
{
    Q_OBJECT
public:
    explicit ContactPanel(QWidget* panel);

    void place(ProportionalLayout& layout, const DialogUnits& du);
    // The title field's rectangle, whose height is the height of every one-line field.
    static QRect titleRect(const DialogUnits& du);

    // Fills the fields from the contact; null empties and disables them.
    void show(const CAbonne* contact);
    // Stores the fields edited since the contact was shown into it; true when one of them changed.
    bool store(CAbonne& contact);
    // The notes as they are stored for the text typed in the notes field.
    static QString storedNotes(const QString& typed);
    // The fields whose text is stored when they lose the focus.
    QList<QWidget*> editableFields() const;
    // "Sélectionner tout" in the focused field; false when the focus is in none of them.
    bool selectAllIn(QWidget* focus) const;

    QLineEdit* title() const { return m_title; }
    QLabel* annotation() const { return m_annotation; }
    QLineEdit* profession() const { return m_profession; }
    QLineEdit* company() const { return m_company; }
    QLineEdit* service() const { return m_service; }
    QPlainTextEdit* notes() const { return m_notes; }
    PhotoFrame* photo() const { return m_photo; }

private:
    QStringList fieldTexts() const;
    void rememberShownTexts();

    QStringList m_shownTexts; // profession, company, service, notes as the fields gave them after showing
    QLineEdit* m_title = nullptr;
    QLabel* m_annotation = nullptr;
    QLabel* m_professionLabel = nullptr;
    QLabel* m_companyLabel = nullptr;
    QLabel* m_serviceLabel = nullptr;
    QLabel* m_notesLabel = nullptr;
    QLineEdit* m_profession = nullptr;
    QLineEdit* m_company = nullptr;
    QLineEdit* m_service = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    PhotoFrame* m_photo = nullptr;
};
