/*
 * Counts the living OwnDrag objects, so nested ones work too.
 */
#include "clipboard/DragState.h"

namespace DragState {

namespace {
int g_depth = 0;
}

bool ownDragRunning() { return g_depth > 0; }
OwnDrag::OwnDrag() { ++g_depth; }
OwnDrag::~OwnDrag() { --g_depth; }

} // namespace DragState
