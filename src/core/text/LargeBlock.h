#pragma once

#include <QtGlobal>

// Blocks of many megabytes (a whole file read, the contact array of a large address book, the
// bytes of a save) are filled once from start to end. Backed by large pages they cost one page
// fault per two megabytes instead of one per four kilobytes, which on a large file is a good
// part of the time taken to open it.
namespace LargeBlock {

// A hint only: nothing changes where the system has no large pages or the block is too small.
// Call it before the block is first written.
void preferLargePages(void* data, qsizetype size);

} // namespace LargeBlock
