#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Runs an outside program on a temporary file and takes the file back: the voice recorder, the
// voice editor and the dossier's word processor. The content goes into a temporary file named
// after a template ("wavXXXXXX.wav", "rtfXXXXXX.rtf") whose path the program gets as an
// argument; it runs as a process of its own, never through a shell, for as long as it likes.
// Nothing waits for it: the caller's window goes on with its own event loop and hears of the end
// through finished(). The file is then taken back when its write time or its size changed, and
// removed on every path.
class ExternalFileRun : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { NotStarted, Running, Changed, Unchanged, Failed };
    enum class Failure {
        None,
        NoProgram,      // no program to run
        CannotWrite,    // the temporary file could not be written
        CannotStart,    // the program did not start
        FileGone,       // the program removed the file
        CannotReadBack, // the file is there but cannot be read whole (too large, not a file...)
    };

    // maxSize: what the program saves beyond it is not taken back (CannotReadBack).
    ExternalFileRun(QString nameTemplate, qint64 maxSize, QObject* parent = nullptr);
    // A program still running is stopped; the temporary file goes.
    ~ExternalFileRun() override;

    // Writes the content, asks commandFor for the program and its arguments for that file (empty:
    // none) and starts it. False when the run ended at once (outcome() Failed, failure() says
    // why); otherwise finished() follows when the program ends.
    bool start(const QByteArray& content, const std::function<QStringList(const QString& path)>& commandFor);

    Outcome outcome() const { return m_outcome; }
    Failure failure() const { return m_failure; }
    // What the program saved, when the outcome is Changed.
    const QByteArray& result() const { return m_result; }
    // The program's file name, for a notice while it runs.
    QString programName() const { return m_programName; }
    QString temporaryPath() const { return m_path; }

signals:
    void finished();

private:
    struct Stamp
    {
        bool exists = false;
        qint64 size = -1;
        qint64 seconds = 0;
        qint64 nanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const QString& path);

    void programEnded();
    void fail(Failure failure);
    void removeTemporary();

    QString m_template;
    qint64 m_maxSize;
    Outcome m_outcome = Outcome::NotStarted;
    Failure m_failure = Failure::None;
    QByteArray m_result;
    QString m_path;
    QString m_programName;
    Stamp m_before;
    std::unique_ptr<QProcess> m_process;
};
