#pragma once

#include <QObject>
#include <QProcessEnvironment>
#include <QString>

class QLocalServer;

// How a `tel:` link reaches the copy of the program already running in the same desktop
// session: a local socket in the user's runtime folder (XDG_RUNTIME_DIR, which only the user
// can enter), named for the session and the display. A copy started from another session,
// display or user never finds it, and no other user can create it first. A socket that another
// copy serves is never removed; one that nobody serves any more (left by a crash) is.
class TelLinkChannel : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 MaxLinkBytes = 1024; // a link longer than this is no phone number

    explicit TelLinkChannel(QObject* parent = nullptr);
    ~TelLinkChannel() override;

    // The socket's path for this environment; empty when there is no private runtime folder
    // (missing, not the user's own, or open to others): the links are then not handed over.
    static QString socketPath(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

    // Serves the socket; false when there is no private runtime folder or when another copy
    // serves it already.
    bool listen(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    bool isListening() const;
    QString path() const { return m_path; }

    // Hands the link to the copy serving the socket; false when none answers.
    static bool forward(const QString& uri, int timeoutMs = 1000,
                        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

signals:
    void linkReceived(const QString& uri);

private:
    void accept();

    QLocalServer* m_server = nullptr;
    QString m_path;
};
