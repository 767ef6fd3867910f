#pragma once

#include "messaging/MailTransport.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

class SettingsStore;

// Who has received one mailing, kept beside the settings (one small file per mailing, never in
// the contact file) and written after every message, so that a mailing cut short by an error,
// "Annuler" or a crash is resumed with those who have not received it, and nobody receives it
// twice. A mailing is known by its subject, body, attached files and receipt request.
class MailingRecord
{
public:
    // The records' folder, beside the file of this settings store.
    static QString folderFor(const SettingsStore& store);
    // The file name of a mailing's record.
    static QString idOf(const MailMessage& model);
    // The record of this mailing in folder: the one kept there, or a new empty one. False, with the
    // reason, when a record is there but cannot be read: sending then could send twice.
    static bool open(const QString& folder, const MailMessage& model, MailingRecord& record, QString& error);

    QString path() const { return m_path; }
    // Nobody has received the mailing yet.
    bool isEmpty() const { return m_received.isEmpty(); }
    QDateTime firstSent() const { return m_firstSent; }
    QDateTime lastSent() const { return m_lastSent; }
    int receivedCount() const { return int(m_received.size()); }

    bool hasReceived(const QString& address) const;
    // Of these recipients, those who have received the mailing, in order.
    QList<MailRecipient> received(const QList<MailRecipient>& recipients) const;
    // Of these recipients, those who have not, in order, each address once.
    QList<MailRecipient> notReceived(const QList<MailRecipient>& recipients) const;
    // The refusals of earlier runs for addresses that have not received the mailing since.
    QList<RefusedRecipient> refused() const;

    void markReceived(const QList<MailRecipient>& recipients, const QDateTime& when);
    void markRefused(const RefusedRecipient& refusal);
    // Written whole to a temporary file renamed over the old one; readable by the user only.
    bool save(QString& error) const;
    // Forgets the mailing: a new run sends to everyone.
    bool remove();

    // The form addresses are compared in: the normalized address, case ignored.
    static QString key(const QString& address);

private:
    QString m_path;
    QString m_subject;
    QDateTime m_firstSent;
    QDateTime m_lastSent;
    QHash<QString, QDateTime> m_received; // by key()
    QList<QString> m_order;               // received keys in the order they were written
    QHash<QString, RefusedRecipient> m_refused;
};
