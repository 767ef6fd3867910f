#pragma once

#include <QString>

// One column a list can show. Image columns have no header text: the dialogs name them by
// their description.
struct GfxColumnDef
{
    enum Alignment { Left = 0, Right = 1, Centre = 2 };
    enum Flag {
        EditDropList = 0x01,
        EditDropDown = 0x02,
        EditBox = 0x04,
        SortNumeric = 0x08,
        SortValue = 0x10,
        Sortable = 0x20,
        ImageColumn = 0x40,
        Unused80 = 0x80,
        FixedWidth = 0x100,
        HeaderImage = 0x200,
    };

    int id = 0;
    int alignment = Left;
    int width = 0;
    int imageList = -1;
    int flags = 0;
    QString headerText;
    QString secondLabel;
    QString description;

    bool isImage() const { return (flags & ImageColumn) != 0; }
    // The name the two column dialogs show.
    QString label() const { return isImage() && !description.isEmpty() ? description : headerText; }
};
