#pragma once

#include "messaging/MailMessage.h"

#include <QObject>

#include <memory>

class MailTransport;
class QThread;

// The messages of a mailing, handed to the transport one at a time on a worker thread, so that
// the window stays responsive on a slow server. The caller decides after each message whether
// to go on: pausing and stopping act between messages.
class MailingJob : public QObject
{
    Q_OBJECT
public:
    MailingJob(std::shared_ptr<MailTransport> transport, QList<MailMessage> messages, QObject* parent = nullptr);
    // Waits for a message still being handed over.
    ~MailingJob() override;

    int total() const { return int(m_messages.size()); }
    int sent() const { return m_sent; }
    bool busy() const { return m_thread != nullptr; }
    bool finished() const { return m_sent >= total(); }

    // Starts handing over the next message; false when none is left or one is on its way.
    bool sendNext();
    // Blocks until the message on its way has been handed over.
    void wait();

signals:
    // On the job's thread, once per message; sent() already counts an accepted message.
    void messageDone(bool accepted, const QString& error);

private:
    void collect();

    std::shared_ptr<MailTransport> m_transport;
    QList<MailMessage> m_messages;
    int m_sent = 0;
    QThread* m_thread = nullptr;
    quint64 m_generation = 0; // tells a finished notice of an earlier message from the current one
    bool m_accepted = false;
    QString m_error;
};
