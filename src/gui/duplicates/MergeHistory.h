#pragma once

#include "duplicates/ContactMerge.h"

#include <QList>
#include <QObject>

class ContactDocument;
class DocumentSession;

// The merges that Ctrl+Z can still undo, the last first. They are forgotten when the file is
// saved or another document replaces it: the session then reports a document without changes.
class MergeHistory : public QObject
{
    Q_OBJECT
public:
    explicit MergeHistory(QObject* parent = nullptr);

    void watch(DocumentSession& session);
    void add(ContactMerge::Record record);
    bool canUndo() const { return !m_records.isEmpty(); }
    qsizetype size() const { return m_records.size(); }
    // Undoes the last merge. When the merged contact was changed or deleted since, nothing is
    // touched, the merge is forgotten and false is returned.
    bool undoLast(ContactDocument& document);
    void clear();

signals:
    void changed();

private:
    QList<ContactMerge::Record> m_records;
};
