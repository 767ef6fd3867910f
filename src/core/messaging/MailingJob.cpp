#include "messaging/MailingJob.h"

#include "messaging/MailTransport.h"

#include <QThread>

MailingJob::MailingJob(std::shared_ptr<MailTransport> transport, QList<MailMessage> messages, QObject* parent)
    : QObject(parent)
    , m_transport(std::move(transport))
    , m_messages(std::move(messages))
{
}

MailingJob::~MailingJob()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool MailingJob::sendNext()
{
    if (m_thread || finished())
        return false;
    const MailMessage message = m_messages[m_sent];
    m_accepted = false;
    m_error.clear();
    // The worker writes the result before it finishes; it is read only after finished arrives.
    m_thread = QThread::create([this, message] { m_accepted = m_transport->send(message, m_error); });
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

void MailingJob::collect()
{
    if (!m_thread)
        return; // already collected by wait()
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    if (m_accepted)
        ++m_sent;
    emit messageDone(m_accepted, m_error);
}
