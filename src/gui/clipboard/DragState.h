#pragma once

// While the program's own drag runs, the main window refuses every drop: a drag cannot land
// back on the window it came from.
namespace DragState {

bool ownDragRunning();

class OwnDrag
{
public:
    OwnDrag();
    ~OwnDrag();
    OwnDrag(const OwnDrag&) = delete;
    OwnDrag& operator=(const OwnDrag&) = delete;
};

} // namespace DragState
