#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

// Records a new voice or edits one with an outside program: the voice goes into a temporary file
// (prefix "wav") given to the program as its last argument, and when the program ends the file is
// taken back if its last-write time or its size changed. The program runs as a separate process
// without a shell; the caller's window keeps painting while it waits for finished().
class ExternalVoiceRun : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Record, Edit };
    enum class Outcome { Running, Changed, Unchanged, Failed };

    explicit ExternalVoiceRun(Mode mode, QObject* parent = nullptr);
    ~ExternalVoiceRun() override;

    // The program with its arguments: a path naming an existing file is taken whole (spaces and
    // all), anything else is split into arguments the way a command line is. The temporary file
    // is appended as the last argument.
    static QStringList commandLine(const QString& program, const QString& file);

    // Record: the starting file is copied to the temporary file. Edit: the voice is written to it.
    // False when the run ended at once (outcome() and messageId() tell why); otherwise finished()
    // follows when the program ends.
    bool startRecording(const QString& program, const QString& startingFile);
    bool startEditing(const QString& program, const QByteArray& voice);

    Outcome outcome() const { return m_outcome; }
    // The text to show for a failure: 1080 for the recorder, 1107 for the editor; 0 for none.
    int messageId() const { return m_messageId; }
    // The new voice when the outcome is Changed.
    const QByteArray& voice() const { return m_voice; }
    // The program's name, for the waiting notice.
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

    bool createTemporary(const QByteArray& bytes);
    bool launch(const QString& program);
    void programEnded();
    void fail(bool withMessage);
    void removeTemporary();

    Mode m_mode;
    Outcome m_outcome = Outcome::Running;
    int m_messageId = 0;
    QByteArray m_voice;
    QString m_path;
    QString m_programName;
    Stamp m_before;
    std::unique_ptr<QProcess> m_process;
};
