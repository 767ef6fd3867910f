#pragma once

#include <QString>

// The plain text of a rich-text dossier, for exports that carry text only: paragraphs become
// CR LF, escaped characters their characters, and control words, pictures, tables of fonts and
// colours and other hidden groups are left out.
namespace RtfPlainText {

QString convert(const QString& rtf);

} // namespace RtfPlainText
