/*
 * Builds the real main window for a test, with a scripted file chooser, a small known document and
 * helpers for what happens asynchronously. A test usually writes the document to a file and passes
 * its path to openWindow(), which returns once the reading has ended or timed out and the window
 * has been shown.
 */
#include "WindowFixture.h"

#include "Features.h"
#include "data/ContactFile.h"
#include "shell/CZorvikDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

QString FakeFileChooser::openFile(QWidget*, const DocumentPrompts::FileQuestion&)
{
    ++openCount;
    // Opening and saving take from the same list, so the answers must be queued in the order the
    // dialogs will come; an empty list gives an empty path.
    return answers.isEmpty() ? QString() : answers.takeFirst();
}

QString FakeFileChooser::saveFile(QWidget*, const DocumentPrompts::FileQuestion&)
{
    ++saveCount;
    return answers.isEmpty() ? QString() : answers.takeFirst();
}

namespace WindowFixture {

ContactDocument smallDocument()
{
    ContactDocument doc;
    CListe friends;
    friends.name = QStringLiteral("Amis");
    friends.bit = 1;
    doc.lists.append(friends);
    const char* people[][3] = {{"Martin", "Jean", "Architecte"}, {"Moreau", "Sophie", "Avocate"},
                               {"Dubois", "Luc", "Boulanger"},   {"Petit", "Anne", "Médecin"},
                               {"Mercier", "Paul", "Notaire"}};
    for (const auto& p : people) {
        CAbonne c;
        c.name = QString::fromUtf8(p[0]);
        c.firstName = QString::fromUtf8(p[1]);
        c.profession = QString::fromUtf8(p[2]);
        c.notes = QStringLiteral("Notes de ") + c.firstName;
        // Two of the five contacts, Moreau and Petit, belong to the list; the other three keep
        // their default mask.
        if (c.name == QLatin1String("Moreau") || c.name == QLatin1String("Petit"))
            c.listsMask = 1;
        doc.insertContact(c);
    }
    return doc;
}

QString writeSmallFile(const QString& path)
{
    ContactFile::save(path, smallDocument());
    return path;
}

// Call this before the step that opens the box: exec() blocks the caller, but its event loop still
// runs this timer. The timer polls until a message box is the active modal widget, however long
// that takes, so the text pointer must stay valid until then.
void answerNextMessageBox(QMessageBox::StandardButton button, QString* text)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, button, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped before the click, so one call answers one box even if the click leads to
        // another.
        timer->stop();
        timer->deleteLater();
        if (text)
            *text = box->text();
        if (QAbstractButton* b = box->button(button))
            b->click();
        else
            box->reject();
    });
    timer->start();
}

bool waitForStartDocument(CZorvikDlg& window)
{
    const bool read = QTest::qWaitFor([&window] { return !window.isOpeningStartDocument(); }, 60000);
    if (!read)
        qWarning("the start document was not read in time");
    return read;
}

std::unique_ptr<CZorvikDlg> openWindow(SettingsStore& settings, FileChooser& chooser, const Clock& clock,
                                       const QString& file)
{
    auto window = std::make_unique<CZorvikDlg>(settings, &chooser, &clock);
    registerAllFeatures(window->registry());
    // The first argument tells whether a file is given: 0 for an empty path, 1 otherwise.
    window->initialise(file.isEmpty() ? 0 : 1, file);
    waitForStartDocument(*window);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("window not active");
    return window;
}

} // namespace WindowFixture
