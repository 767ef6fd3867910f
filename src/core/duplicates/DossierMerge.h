#pragma once

#include <QString>

// Two dossiers (and two notes) of one person made one, the kept one first and nothing dropped.
namespace DossierMerge {

// Plain texts are joined by a line break. Two rich-text documents become one: the second
// document's fonts and colours are added to the first one's tables and renumbered in its body,
// its header is left out and its body is appended as a group of its own after a paragraph
// break. A plain text joins a rich-text document as paragraphs. Damaged documents (unbalanced
// braces) come out balanced.
QString append(const QString& kept, const QString& other);

// Plain text as a rich-text body: escapes, paragraphs and characters outside ASCII as \u.
QString rtfEscape(const QString& text);

} // namespace DossierMerge
