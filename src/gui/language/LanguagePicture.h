#pragma once

#include <QPixmap>
#include <QString>

// The 200 x 18 picture of a language in the language dialog: its flag in the 18 x 12 area at
// (4, 3), then its name.
namespace LanguagePicture {

enum class Flag
{
    None,
    France
};
QPixmap draw(const QString& name, Flag flag);

} // namespace LanguagePicture
