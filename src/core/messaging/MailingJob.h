#pragma once

#include "messaging/MailMessage.h"
#include "messaging/MailTransport.h"

#include <QObject>

#include <memory>

class MailingRecord;
class QThread;

// The messages of a mailing, handed to the transport one at a time on a worker thread, so that
// the window stays responsive on a slow server. The caller decides after each message whether
// to go on: pausing acts between messages; abort() also cuts the message on its way.
//
// Without a window (zorvik-cli), run it to the end with:
//     while (job.sendNext()) { job.wait(); if (!job.lastDelivery().accepted || !job.recordError().isEmpty()) break; }
class MailingJob : public QObject
{
    Q_OBJECT
public:
    MailingJob(std::shared_ptr<MailTransport> transport, QList<MailMessage> messages, QObject* parent = nullptr);
    // The messages of a mailing of `recipients` in packets, each with every recipient of
    // `everyMessage`. With a record, those who have received the mailing are left out, and each
    // accepted message is written to the record before the next one goes.
    MailingJob(std::shared_ptr<MailTransport> transport, const MailMessage& model, const QList<MailRecipient>& recipients,
               const QList<MailRecipient>& everyMessage, int packet, std::shared_ptr<MailingRecord> record,
               QObject* parent = nullptr);
    // Waits for a message still being handed over.
    ~MailingJob() override;

    int total() const { return int(m_messages.size()); }
    int sent() const { return m_sent; }
    bool busy() const { return m_thread != nullptr; }
    bool finished() const { return m_next >= total(); }
    const QList<MailMessage>& messages() const { return m_messages; }

    // Starts handing over the next message; false when none is left, one is on its way, or the
    // mailing was aborted.
    bool sendNext();
    // Blocks until the message on its way has been handed over.
    void wait();
    // Stops the mailing at once: the message on its way is given up (it fails as Cancelled)
    // and no other is sent.
    void abort();
    bool aborted() const { return m_aborted; }

    // What became of the last message handed over.
    const MailDelivery& lastDelivery() const { return m_delivery; }
    // Every recipient refused so far, in order.
    const QList<RefusedRecipient>& refused() const { return m_refused; }
    // Why the record could not be written after the last message; the mailing must stop then.
    const QString& recordError() const { return m_recordError; }

signals:
    // On the job's thread, once per message; sent() already counts an accepted message.
    void messageDone(bool accepted, const QString& error);

private:
    void collect();

    std::shared_ptr<MailTransport> m_transport;
    QList<MailMessage> m_messages;
    QList<qsizetype> m_listRecipients; // per message: how many of its recipients are the packet's
    std::shared_ptr<MailingRecord> m_record;
    int m_next = 0;
    int m_sent = 0;
    bool m_aborted = false;
    QThread* m_thread = nullptr;
    quint64 m_generation = 0; // tells a finished notice of an earlier message from the current one
    MailDelivery m_delivery;
    QList<RefusedRecipient> m_refused;
    QString m_recordError;
};
