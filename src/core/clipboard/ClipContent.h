#pragma once

#include "clipboard/ClipFormats.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

// What the clipboard or a drop offers, copied out of it: the blocks of the private formats, the
// text, a mail message and whether a picture is there. The paste and drop rules read only this,
// so they run the same for the clipboard, a drop and a test.
struct ClipContent
{
    std::array<std::optional<QByteArray>, ClipFormats::KindCount> blocks;
    std::optional<QString> text;
    std::optional<QString> mailMessage; // "Internet Message (rfc822/rfc1522)"
    bool hasBitmap = false;

    bool has(ClipKind kind) const { return blocks[static_cast<int>(kind)].has_value(); }
    const QByteArray& block(ClipKind kind) const { return *blocks[static_cast<int>(kind)]; }
    void setBlock(ClipKind kind, QByteArray bytes) { blocks[static_cast<int>(kind)] = std::move(bytes); }
    bool hasPrivateFormat() const
    {
        for (const auto& b : blocks) {
            if (b)
                return true;
        }
        return false;
    }

    // The text the rules look at: the plain text, else what follows "From: " in a mail message.
    std::optional<QString> classifiableText() const;
};
