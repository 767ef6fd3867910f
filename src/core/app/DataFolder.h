#pragma once

#include <QString>

// The program's data folder (country file, names files, default pictures, help, sounds):
// $ZORVIK_DATA_DIR when set, else data/ of the source tree when the program runs from its build
// tree, else the installed share/zorvik.
namespace DataFolder {

QString path();
// A file of the data folder.
QString file(const QString& name);
// For tests and tools: use this folder from now on (an empty path returns to the default).
void setPath(const QString& path);

} // namespace DataFolder
