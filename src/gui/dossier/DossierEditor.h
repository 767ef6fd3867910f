#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QActionGroup;
class QComboBox;
class QMenu;
class QTextEdit;
class QToolBar;
class SettingsStore;

// The "Dossier" tab: the contact's rich-text dossier in a text editor with its formatting bar,
// font and size boxes and context menu, and editing in an external word processor.
//
// The editor keeps the stored value of the shown contact's dossier. After every command and
// when the text loses the focus it writes the content out; only when that differs from what
// the shown dossier gave does it report a new stored value, so that looking at a dossier (or
// at an old plain-text one) never changes the contact.
class DossierEditor : public QWidget
{
    Q_OBJECT

public:
    enum Command {
        Bold = 32869,
        Colour = 32870,
        ExternalEdit = 32871,
        FontDialog = 32881,
        Undo = 32885,
        Copy = 32886,
        Paste = 32887,
        SelectAll = 32866,
        Italic = 40204,
        Underline = 40205,
        Bullets = 40212,
        AlignLeft = 40213,
        AlignCentre = 40214,
        AlignRight = 40215,
    };

    // The hanging indent given to a paragraph that gets bullets without one, in twips.
    static constexpr int kBulletOffsetTwips = 4;

    explicit DossierEditor(SettingsStore& settings, QWidget* parent = nullptr);
    ~DossierEditor() override;

    // Shows a contact's stored dossier; without a contact the empty template, read-only.
    void showDossier(bool hasContact, const QString& stored);
    bool hasContact() const { return m_hasContact; }
    // The stored value as the editor last showed or reported it.
    const QString& storedDossier() const { return m_stored; }

    // Writes the content out and reports it when it changed (see above).
    void store();
    // Runs a command of the tab; false when it is unknown or not enabled now.
    bool runCommand(int id);
    bool isEnabled(int id) const;
    QAction* action(int id) const { return m_actions.value(id); }

    QTextEdit* textEdit() const { return m_edit; }
    QComboBox* fontBox() const { return m_fontBox; }
    QComboBox* sizeBox() const { return m_sizeBox; }
    QToolBar* toolBar() const { return m_toolBar; }
    // The context menu, filled and enabled for the state of the text now.
    QMenu* contextMenu();

    // The pictures of the tab: with content or empty.
    static QIcon tabIcon(bool hasContent);

    // What the commands ask the user; the defaults open Qt's dialogs and message boxes.
    using ColourChooser = std::function<QColor(QWidget* parent, const QColor& initial)>;
    using FontChooser = std::function<std::optional<QFont>(QWidget* parent, const QFont& initial)>;
    using Warning = std::function<void(QWidget* parent, const QString& text)>;
    void setColourChooser(ColourChooser chooser) { m_chooseColour = std::move(chooser); }
    void setFontChooser(FontChooser chooser) { m_chooseFont = std::move(chooser); }
    void setWarning(Warning warning) { m_warn = std::move(warning); }

signals:
    // The dossier's new value: the window puts it into the contact and marks the file modified.
    void dossierStored(const QString& value);
    // Whether the stored dossier is empty changed: the tab takes the matching picture.
    void contentChanged(bool hasContent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildActions();
    void updateBoxes();
    void updateActions();
    void toggleEffect(int id);
    void chooseColour();
    void setAlignment(Qt::Alignment alignment);
    void toggleBullets();
    void chooseFont();
    void applySize();
    void applyFace(int index);
    void applyTypedFace();
    void editExternally();
    void showStored(const QString& stored);
    void layOutAgain();
    void finishCommand();

    SettingsStore& m_settings;
    QTextEdit* m_edit = nullptr;
    QComboBox* m_fontBox = nullptr;
    QComboBox* m_sizeBox = nullptr;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_menu = nullptr;
    QActionGroup* m_alignGroup = nullptr;
    QHash<int, QAction*> m_actions;
    bool m_hasContact = false;
    QString m_stored;   // the contact's value
    QString m_shownAs;  // the content written out just after showing it
    bool m_updatingBoxes = false;
    ColourChooser m_chooseColour;
    FontChooser m_chooseFont;
    Warning m_warn;
};
