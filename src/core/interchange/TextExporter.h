#pragma once

#include "app/DateText.h"
#include "interchange/TextFormat.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class CAbonne;
class ContactDocument;

// Writes contacts as delimited text, one record per contact.
class TextExporter
{
public:
    struct Options
    {
        bool symbolizeCr = false; // "SymboliseCRInAddress": line breaks as pilcrows rather than spaces
        DateText dates;
        // Turns a rich-text dossier into plain text; a built-in reduction when not set.
        std::function<QString(const QString&)> dossierToText;
    };

    TextExporter(TextFormat format, Options options);

    // One field's value, line breaks already replaced, not quoted.
    QString fieldValue(const ContactDocument& document, const CAbonne& contact, const TextFieldEntry& entry) const;
    // The record of one contact, record separator included.
    QString record(const ContactDocument& document, const CAbonne& contact) const;
    // The bytes of the file: code page 1252 when it holds every character, else UTF-8 with a
    // byte-order mark, which spreadsheets recognise.
    QByteArray write(const ContactDocument& document, const QList<int>& contactIndices) const;
    // 0, or the text number 1139 when the file cannot be written.
    int save(const QString& path, const ContactDocument& document, const QList<int>& contactIndices) const;

    // A name without extension gets ".txt".
    static QString withExtension(const QString& path);

private:
    QString breaksReplaced(QString text) const;

    TextFormat m_format;
    Options m_options;
};
