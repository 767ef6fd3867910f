#pragma once

// How long a test waits for the event that means done before it fails: far longer than a correct
// run needs even on a loaded machine, so that only a fault ever reaches it. A test never waits a
// fixed time for something to happen; it waits for the signal, the file or the process.
namespace TestWait {

constexpr int DoneMs = 120000;

} // namespace TestWait
