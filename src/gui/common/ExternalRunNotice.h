#pragma once

#include <QString>

class ExternalFileRun;
class QWidget;

// Shows, while an outside program runs on a file, a notice that neither Escape nor the close box
// end: it is modal, so the window behind it keeps painting and takes no input until the program
// ends. Nothing waits for it; the notice closes itself when the run finishes (the caller hears
// of that through the run's finished()) or goes away.
namespace ExternalRunNotice {

struct Texts
{
    QString title;
    QString text;
    QString objectName; // for tests to find the notice
};

void show(ExternalFileRun& run, QWidget* parent, const Texts& texts);

} // namespace ExternalRunNotice
