/*
 * Keeps finished merges as a stack: add appends, undoLast takes from the end, and a session that
 * reports no changes empties it.
 */
#include "duplicates/MergeHistory.h"

#include "document/DocumentSession.h"

MergeHistory::MergeHistory(QObject* parent) : QObject(parent) {}

void MergeHistory::watch(DocumentSession& session)
{
    connect(&session, &DocumentSession::titleChanged, this, [this, &session] {
        if (!session.isModified())
            clear();
    });
}

void MergeHistory::add(ContactMerge::Record record)
{
    m_records.append(std::move(record));
    emit changed();
}

bool MergeHistory::undoLast(ContactDocument& document)
{
    if (m_records.isEmpty())
        return false;
    // Taken off before the undo runs, so a failed undo uncovers the earlier merge for the next
    // call.
    const ContactMerge::Record record = m_records.takeLast();
    const bool undone = ContactMerge::undo(document, record);
    emit changed();
    return undone;
}

void MergeHistory::clear()
{
    if (m_records.isEmpty())
        return;
    m_records.clear();
    emit changed();
}
