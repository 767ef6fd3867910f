#pragma once

class ExternalVoiceRun;
class QWidget;

// Waits for the recorder or the voice editor without freezing the window: a small notice stays
// up while the program runs, the window keeps painting and takes no input until it ends.
namespace ExternalWait {

void waitFor(ExternalVoiceRun& run, QWidget* parent);

} // namespace ExternalWait
