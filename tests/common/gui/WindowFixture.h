#pragma once

#include "common/FileChooser.h"
#include "data/ContactDocument.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <memory>

class CZorvikDlg;
class Clock;
class SettingsStore;

// Answers the file dialogs of the window from a list of paths, in order; an empty path cancels.
class FakeFileChooser : public FileChooser
{
public:
    QStringList answers;
    int openCount = 0;
    int saveCount = 0;
    QString openFile(QWidget*, const DocumentPrompts::FileQuestion&) override;
    QString saveFile(QWidget*, const DocumentPrompts::FileQuestion&) override;
};

namespace WindowFixture {
// A document of a few contacts: Martin Jean, Moreau Sophie, Dubois Luc, Petit Anne, Mercier Paul;
// Moreau and Petit belong to the list "Amis".
ContactDocument smallDocument();
QString writeSmallFile(const QString& path);
// Presses that button of the next message box that opens; returns at once.
void answerNextMessageBox(QMessageBox::StandardButton button, QString* text = nullptr);
// The main window as the program makes it, with every feature registered, on the test's
// settings, file chooser and clock; opened on the file when one is given; shown and active.
// Waits until the window has read the file it was started on (in the background); false when
// it did not in a generous time.
bool waitForStartDocument(CZorvikDlg& window);
std::unique_ptr<CZorvikDlg> openWindow(SettingsStore& settings, FileChooser& chooser, const Clock& clock,
                                       const QString& file = {});
} // namespace WindowFixture
