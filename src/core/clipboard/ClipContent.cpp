/*
 * Picks the text to classify; a present but empty text still wins.
 */
#include "clipboard/ClipContent.h"

#include "clipboard/ClipText.h"

std::optional<QString> ClipContent::classifiableText() const
{
    if (text)
        return text;
    if (mailMessage)
        return ClipText::mailMessageSender(*mailMessage);
    return std::nullopt;
}
