#pragma once

#include <QString>

// The file dialogs' filters are texts of the form "Description (*.x)|*.x|...|": this gives the
// descriptions as a file dialog filter list.
namespace FileFilters {

QString fromText(const QString& text);

} // namespace FileFilters
