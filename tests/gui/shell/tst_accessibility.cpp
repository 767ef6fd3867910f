// What a screen reader is told: every control a user can reach with the keyboard, in the main
// window and in each dialog it opens, has a name in the accessibility tree (the interface Orca
// reads through AT-SPI). Every page of a tab widget is visited, as the pages a user has not opened
// yet are the ones most often left unnamed.
#include "Features.h"
#include "WindowFixture.h"
#include "app/SettingsStore.h"
#include "common/AccessibleNames.h"
#include "common/CommandTable.h"
#include "duplicates/DuplicatesFeature.h"
#include "editing/CEditionAbonneDlg.h"
#include "reminders/FixedClock.h"
#include "shell/CZorvikDlg.h"
#include "sync/SyncFeature.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include "TestMain.h"

namespace {

// The line edit inside a spin box or an editable combo box is announced through its holder,
// which carries the name. A label (one whose text can be selected takes the focus) is read by
// its text: an empty one has nothing to announce.
bool isInnerPart(const QWidget* widget)
{
    if (qobject_cast<const QLabel*>(widget))
        return true;
    const QWidget* parent = widget->parentWidget();
    return parent && (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent));
}

// Where the control is, for the failure message: its class, object name, tooltip and the chain
// of named holders above it.
QString describe(const QWidget* widget, QAccessibleInterface* iface)
{
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        text += QStringLiteral(" '%1'").arg(widget->objectName());
    text += QStringLiteral(" (role %1)").arg(int(iface->role()));
    if (!widget->toolTip().isEmpty())
        text += QStringLiteral(" tooltip \"%1\"").arg(widget->toolTip());
    QStringList holders;
    for (const QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
            holders.prepend(p->objectName());
    }
    if (!holders.isEmpty())
        text += QStringLiteral(" in ") + holders.join(QStringLiteral(" > "));
    return text;
}

void walk(QAccessibleInterface* iface, QStringList& problems, int depth)
{
    if (!iface || !iface->isValid() || depth > 64)
        return;
    const QAccessible::State state = iface->state();
    if (state.invisible)
        return;
    const auto* widget = qobject_cast<const QWidget*>(iface->object());
    if (widget && state.focusable && !isInnerPart(widget) && iface->text(QAccessible::Name).trimmed().isEmpty())
        problems.append(describe(widget, iface));
    // The rows and cells of a list are read from its data; the list itself is what needs a name.
    if (iface->tableInterface() || iface->role() == QAccessible::List || iface->role() == QAccessible::Tree
        || iface->role() == QAccessible::Table)
        return;
    for (int i = 0; i < iface->childCount(); ++i)
        walk(iface->child(i), problems, depth + 1);
}

// The unnamed focusable controls of a window, on every page of its tab widgets.
QStringList unnamedControls(QWidget* top)
{
    QStringList problems;
    walk(QAccessible::queryAccessibleInterface(top), problems, 0);
    const QList<QTabWidget*> tabWidgets = top->findChildren<QTabWidget*>();
    for (QTabWidget* tabs : tabWidgets) {
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            walk(QAccessible::queryAccessibleInterface(top), problems, 0);
        }
        tabs->setCurrentIndex(shown);
    }
    problems.removeDuplicates();
    return problems;
}

bool matches(const QWidget* widget, const QString& name)
{
    return widget->objectName() == name || QLatin1String(widget->metaObject()->className()) == name;
}

// Closes every modal window from the top down, so that each exec() returns.
void closeModals()
{
    for (int guard = 0; guard < 10; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        QCoreApplication::processEvents();
    }
}

// Runs the command and inspects the modal window of that name once it shows; `inside` may open
// a window over it (a dialog's own sub-dialog) to inspect instead.
struct Inspection
{
    bool seen = false;
    QStringList problems;
};

Inspection inspectModal(const std::function<void()>& open, const QString& name, const QString& nestedName = {},
                        const std::function<void(QWidget*)>& openNested = {})
{
    Inspection result;
    QTimer poll;
    poll.setInterval(10);
    QElapsedTimer clock;
    clock.start();
    bool nestedAsked = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && matches(modal, nestedName.isEmpty() ? name : nestedName)) {
            poll.stop();
            result.seen = true;
            result.problems = unnamedControls(modal);
            closeModals();
            return;
        }
        if (!nestedName.isEmpty() && !nestedAsked && modal && modal->isVisible() && matches(modal, name)) {
            nestedAsked = true;
            // The sub-dialog runs its own loop inside this call; the timer keeps polling there.
            const QPointer<QWidget> parent = modal;
            QTimer::singleShot(0, parent, [parent, openNested] {
                if (parent)
                    openNested(parent);
            });
            return;
        }
        if (clock.elapsed() > 15000) {
            poll.stop();
            qWarning("%s did not open; the window on top was %s", qPrintable(nestedName.isEmpty() ? name : nestedName),
                     modal ? modal->metaObject()->className() : "none");
            closeModals();
        }
    });
    poll.start();
    open();
    poll.stop();
    closeModals();
    return result;
}

// Clicks the first button of the dialog whose text starts with the given text (mnemonic marks
// left out).
void clickButton(QWidget* dialog, const QString& text)
{
    const QList<QAbstractButton*> buttons = dialog->findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        if (button->isVisible() && button->isEnabled() && button->text().remove(u'&').startsWith(text)) {
            button->click();
            return;
        }
    }
    qWarning("no button \"%s\" in %s", qPrintable(text), dialog->metaObject()->className());
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    FakeFileChooser m_chooser;
    FixedClock m_clock{QDate(2024, 6, 15)};
    std::unique_ptr<CZorvikDlg> m_window;

    bool run(int command)
    {
        m_window->activateWindow();
        return m_window->runCommand(command);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // As the program does at start: the names Qt does not give are filled as windows show.
        AccessibleNames::install();
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
        const QString file = WindowFixture::writeSmallFile(m_dir.filePath(QStringLiteral("carnet.zka")));
        m_window = WindowFixture::openWindow(*m_settings, m_chooser, m_clock, file);
        QVERIFY(m_window);
    }

    void cleanupTestCase()
    {
        closeModals();
        if (m_window) {
            m_window->document().modified = false;
            m_window->close();
        }
        m_window.reset();
    }

    void mainWindowControlsHaveNames()
    {
        const QStringList problems = unnamedControls(m_window.get());
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("controls without a name:\n  ") +
                                                problems.join(QStringLiteral("\n  "))));
    }

    void dialogControlsHaveNames_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("new contact") << int(Cmd::NewContact) << QStringLiteral("CEditionAbonneDlg");
        QTest::newRow("edit contact") << int(Cmd::EditContact) << QStringLiteral("CEditionAbonneDlg");
        QTest::newRow("search") << int(Cmd::Search) << QStringLiteral("CChercherDlg");
        QTest::newRow("lists") << int(Cmd::ManageLists) << QStringLiteral("CGestionListesDlg");
        QTest::newRow("envelope formats") << int(Cmd::EnvelopeFormats) << QStringLiteral("CFormatsEnveloppeDlg");
        QTest::newRow("countries") << int(Cmd::CountryList) << QStringLiteral("CListePaysDlg");
        QTest::newRow("phone settings") << int(Cmd::PhoneSettings) << QStringLiteral("CParametresTelephoniquesDlg");
        QTest::newRow("preferences") << int(Cmd::Preferences) << QStringLiteral("CPreferencesSheet");
        QTest::newRow("start-up check") << int(Cmd::StartupCheck) << QStringLiteral("CVerificationAlarmesDlg");
        QTest::newRow("language") << int(Cmd::Language) << QStringLiteral("CLanguageDlg");
        QTest::newRow("about") << int(Cmd::About) << QStringLiteral("CAboutDlg");
        QTest::newRow("manual call") << int(Cmd::Telephone) << QStringLiteral("CAppelTelephoniqueDlg");
        QTest::newRow("manual envelope") << int(Cmd::ManualEnvelope) << QStringLiteral("CImpressionEnveloppeDlg");
        QTest::newRow("postal mailing") << int(Cmd::PostalMailing) << QStringLiteral("CMailingPostalDlg");
        QTest::newRow("electronic mailing") << int(Cmd::ElectronicMailing)
                                            << QStringLiteral("CMailingElectroniqueDlg");
        QTest::newRow("print selection") << int(Cmd::PrintSelection) << QStringLiteral("CImpressionSelectionDlg");
        QTest::newRow("print parameters") << int(Cmd::PrintParameters)
                                          << QStringLiteral("CParamImpressionAbonneDlg");
        QTest::newRow("vCard export") << int(Cmd::ExportVCard) << QStringLiteral("CExportCartesVisiteDlg");
        QTest::newRow("text export") << int(Cmd::ExportText) << QStringLiteral("CFormatTexteDlg");
        QTest::newRow("text import") << int(Cmd::ImportText) << QStringLiteral("CFormatTexteDlg");
        QTest::newRow("duplicates") << DuplicatesFeature::FindCommand << QStringLiteral("CDoublonsDlg");
        QTest::newRow("sync") << SyncFeature::SyncCommand << QStringLiteral("SyncDialog");
    }

    void dialogControlsHaveNames()
    {
        QFETCH(int, command);
        QFETCH(QString, dialog);
        m_chooser.answers = {m_dir.filePath(QStringLiteral("sortie.txt")), m_dir.filePath(QStringLiteral("entree.txt"))};
        QFile input(m_dir.filePath(QStringLiteral("entree.txt")));
        QVERIFY(input.open(QIODevice::WriteOnly));
        input.write("Martin\tJean\r\n");
        input.close();
        m_window->selectContact(0);
        m_window->updateCommandStates();
        bool ran = false;
        Inspection inspection = inspectModal([this, command, &ran] { ran = run(command); }, dialog);
        // The search window stays open beside the main window instead of blocking it.
        if (!inspection.seen) {
            const QList<QWidget*> windows = QApplication::topLevelWidgets();
            for (QWidget* window : windows) {
                if (window->isVisible() && matches(window, dialog)) {
                    inspection.seen = true;
                    inspection.problems = unnamedControls(window);
                    window->close();
                }
            }
        }
        QVERIFY2(inspection.seen, qPrintable(dialog + (ran ? QStringLiteral(" did not open")
                                                           : QStringLiteral(": the command was refused"))));
        QVERIFY2(inspection.problems.isEmpty(), qPrintable(QStringLiteral("controls without a name:\n  ") +
                                                           inspection.problems.join(QStringLiteral("\n  "))));
    }

    // The dialogs a dialog opens: reached through the button a user would press.
    void subDialogControlsHaveNames_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("subDialog");
        QTest::newRow("list name") << int(Cmd::ManageLists) << QStringLiteral("CGestionListesDlg")
                                   << QStringLiteral("Nouvelle liste") << QStringLiteral("CNomListeDlg");
        QTest::newRow("envelope format") << int(Cmd::EnvelopeFormats) << QStringLiteral("CFormatsEnveloppeDlg")
                                         << QStringLiteral("Ajouter") << QStringLiteral("CEditFormatEnveloppeDlg");
        QTest::newRow("country") << int(Cmd::CountryList) << QStringLiteral("CListePaysDlg")
                                 << QStringLiteral("Ajouter") << QStringLiteral("CEditionPaysDlg");
    }

    // The editors of a contact's telephones, addresses, dates and alarms, from the "Ajouter >>>"
    // menu of the contact dialog.
    void subItemDialogControlsHaveNames_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("subDialog");
        QTest::newRow("telephone") << 0 << QStringLiteral("CEditionTelephoneDlg");
        QTest::newRow("address") << 1 << QStringLiteral("CEditionAdresseDlg");
        QTest::newRow("date") << 2 << QStringLiteral("CEditionDateNaissanceDlg");
        QTest::newRow("alarm") << 3 << QStringLiteral("CEditionAlarmeDlg");
    }

    void subItemDialogControlsHaveNames()
    {
        QFETCH(int, entry);
        QFETCH(QString, subDialog);
        m_window->selectContact(0);
        const Inspection inspection = inspectModal(
            [this] { run(Cmd::NewContact); }, QStringLiteral("CEditionAbonneDlg"), subDialog,
            [entry](QWidget* parent) {
                if (auto* editor = qobject_cast<CEditionAbonneDlg*>(parent))
                    editor->addMenu()->actions().at(entry)->trigger();
            });
        QVERIFY2(inspection.seen, qPrintable(subDialog + QStringLiteral(" did not open")));
        QVERIFY2(inspection.problems.isEmpty(), qPrintable(QStringLiteral("controls without a name:\n  ") +
                                                           inspection.problems.join(QStringLiteral("\n  "))));
    }

    void subDialogControlsHaveNames()
    {
        QFETCH(int, command);
        QFETCH(QString, dialog);
        QFETCH(QString, button);
        QFETCH(QString, subDialog);
        m_window->selectContact(0);
        const Inspection inspection = inspectModal([this, command] { run(command); }, dialog, subDialog,
                                                   [button](QWidget* parent) { clickButton(parent, button); });
        QVERIFY2(inspection.seen, qPrintable(subDialog + QStringLiteral(" did not open")));
        QVERIFY2(inspection.problems.isEmpty(), qPrintable(QStringLiteral("controls without a name:\n  ") +
                                                           inspection.problems.join(QStringLiteral("\n  "))));
    }
};

ZORVIK_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
