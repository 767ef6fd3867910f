/*
 * Sends a mailing's messages one at a time, each on its own worker thread, and books the results
 * on the job's side. sendNext starts a worker; collect, reached through the queued finished notice
 * or through wait, deletes it, moves to the next message, updates counters and record, and emits
 * messageDone. The worker shares m_delivery with the job, so no further message starts until
 * collect has cleared m_thread.
 */
#include "messaging/MailingJob.h"

#include "messaging/MailingPlan.h"
#include "messaging/MailingRecord.h"

#include <QDateTime>
#include <QThread>

#include <algorithm>

MailingJob::MailingJob(std::shared_ptr<MailTransport> transport, QList<MailMessage> messages, QObject* parent)
    : QObject(parent)
    , m_transport(std::move(transport))
    , m_messages(std::move(messages))
{
    for (const MailMessage& m : std::as_const(m_messages))
        m_listRecipients.append(m.recipients.size());
}

MailingJob::MailingJob(std::shared_ptr<MailTransport> transport, const MailMessage& model,
                       const QList<MailRecipient>& recipients, const QList<MailRecipient>& everyMessage, int packet,
                       std::shared_ptr<MailingRecord> record, QObject* parent)
    : QObject(parent)
    , m_transport(std::move(transport))
    , m_record(std::move(record))
{
    // One address gets one copy, even when two contacts share it or an earlier run reached it.
    const QList<MailRecipient> pending = m_record ? m_record->notReceived(recipients) : recipients;
    // The size is at least 1, so the loop below always advances. Five pending recipients in
    // packets of 2 give messages of 2, 2 and 1; none pending gives no message, and the job is
    // finished from the start.
    const int size = MailingPlan::packetSize(packet, pending.size());
    for (qsizetype at = 0; at < pending.size(); at += size) {
        MailMessage m = model;
        m.recipients = pending.mid(at, size);
        // Counted before everyMessage is added, so that collect records only the packet. The
        // others belong on each message and must not be marked as served.
        m_listRecipients.append(m.recipients.size());
        m.recipients += everyMessage;
        m_messages.append(m);
    }
}

MailingJob::~MailingJob()
{
    if (m_thread) {
        // The worker writes into this object, so the members must outlive it.
        m_thread->wait();
        delete m_thread;
    }
}

bool MailingJob::sendNext()
{
    if (m_thread || finished() || m_aborted)
        return false;
    const MailMessage message = m_messages[m_next];
    m_delivery = MailDelivery();
    // The worker writes the result before it finishes; it is read only after finished arrives.
    m_thread = QThread::create([this, message] { m_delivery = m_transport->deliver(message); });
    // After wait has collected a message, its queued notice can still arrive once the next worker
    // runs. The old number, say 1 against 2, makes it ignored; otherwise collect would block on
    // the new worker.
    const quint64 generation = ++m_generation;
    connect(
        m_thread, &QThread::finished, this,
        [this, generation] {
            if (generation == m_generation)
                collect();
        },
        Qt::QueuedConnection);
    m_thread->start();
    return true;
}

void MailingJob::wait()
{
    if (!m_thread)
        return;
    m_thread->wait();
    collect();
}

void MailingJob::abort()
{
    // The flag stops further sendNext calls; the message on its way is still collected as usual.
    m_aborted = true;
    m_transport->abort();
}

void MailingJob::collect()
{
    if (!m_thread)
        return; // already collected by wait()
    // The finished signal is emitted just before the thread really ends, and a QThread must not be
    // deleted while running.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    const MailMessage& message = m_messages[m_next];
    const QList<MailRecipient> packet = message.recipients.mid(0, m_listRecipients.value(m_next));
    ++m_next;
    m_refused += m_delivery.refused;
    if (m_delivery.accepted)
        ++m_sent;
    if (m_record) {
        QList<MailRecipient> received;
        for (const MailRecipient& r : packet) {
            const QString key = MailingRecord::key(r.address);
            // Compared by key, so a refusal matches even when its address differs in letter case.
            const auto refusal = std::find_if(m_delivery.refused.cbegin(), m_delivery.refused.cend(),
                                              [&key](const RefusedRecipient& x) { return MailingRecord::key(x.address) == key; });
            if (refusal != m_delivery.refused.cend())
                m_record->markRefused(*refusal);
            else if (m_delivery.accepted)
                received.append(r);
        }
        m_record->markReceived(received, QDateTime::currentDateTimeUtc());
        if (!m_delivery.refused.isEmpty() || !received.isEmpty())
            m_record->save(m_recordError);
    }
    // Comes last, with m_thread cleared and the record written, so a slot can check recordError
    // and call sendNext directly.
    emit messageDone(m_delivery.accepted, m_delivery.error);
}
