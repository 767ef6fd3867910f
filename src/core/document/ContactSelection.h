#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class ContactDocument;

// The contacts a job works on, as a script names them: every contact, the members of lists, and
// contacts by their index in the file (from 0, in the file's order, as the listings number them).
// The three add up: a contact is chosen when any of them names it, and it is chosen once.
struct ContactSelection
{
    bool all = false;
    QStringList lists;  // names, compared as list names are
    QList<int> indices; // from 0

    // Nothing named: the caller decides whether that means every contact or none.
    bool isEmpty() const { return !all && lists.isEmpty() && indices.isEmpty(); }

    enum class Error
    {
        None,
        UnknownList,    // culprit: the name
        IndexOutOfRange // culprit: the index as given
    };

    struct Result
    {
        Error error = Error::None;
        QString culprit;
        QList<int> indices; // in file order, each once; empty on an error

        bool ok() const { return error == Error::None; }
    };

    // The chosen contacts of the document; every name and index is checked first, so that a
    // mistyped one chooses nothing rather than part of what was meant.
    Result resolve(const ContactDocument& document) const;

    // Every contact of the document, in file order.
    static QList<int> everyContact(const ContactDocument& document);
};
