#pragma once

#include <QObject>
#include <QString>
#include <functional>

// The one door to the desktop's secret store (the Secret Service of GNOME, KDE's wallet, through
// QtKeychain). Passwords live there and nowhere else: when no secret service answers, every call
// fails with Unavailable; nothing is ever written to a settings file in clear instead.
//
// The synchronous calls run a local event loop until the store answers (a locked keyring may ask
// the user for its password first), so they suit the command line and background work; the
// window uses the asynchronous calls, whose callback runs in the caller's thread.
class SecretStore
{
public:
    enum class Status { Ok, NotFound, Unavailable, Denied, TimedOut, Failed };

    struct Result
    {
        Status status = Status::Failed;
        QString value;  // the secret read; empty otherwise
        QString detail; // the store's own explanation of a failure, for messages; never a secret
        bool ok() const { return status == Status::Ok; }
    };

    // The service name the program files its secrets under.
    static QString defaultService();

    // Waits at most timeoutMs (a negative value: without limit).
    static Result read(const QString& service, const QString& key, int timeoutMs = DefaultTimeoutMs);
    static Result write(const QString& service, const QString& key, const QString& secret,
                        int timeoutMs = DefaultTimeoutMs);
    // Removing a secret that is not there succeeds.
    static Result remove(const QString& service, const QString& key, int timeoutMs = DefaultTimeoutMs);

    using Callback = std::function<void(const Result&)>;
    // The callback runs once, unless context is destroyed first.
    static void readAsync(const QString& service, const QString& key, QObject* context, Callback done);
    static void writeAsync(const QString& service, const QString& key, const QString& secret, QObject* context,
                           Callback done);
    static void removeAsync(const QString& service, const QString& key, QObject* context, Callback done);

    // The French text a failure is shown with (numbered texts of the string table).
    static QString message(const Result& result);

    // Long enough for a person to type the keyring's password when the store asks for it.
    static constexpr int DefaultTimeoutMs = 120000;
};
