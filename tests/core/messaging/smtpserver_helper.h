#pragma once

#include "TestWait.h"

// A real SMTP server (Python's aiosmtpd) on a free local port, for the mailing tests; and a
// certificate made for it by openssl when a test needs TLS.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class SmtpTestServer
{
public:
    SmtpTestServer() = default;
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;
    ~SmtpTestServer() { stop(); }

    static QString script() { return QStringLiteral(ZORVIK_SOURCE_DATA_DIR "/../tests/core/messaging/smtp_server.py"); }
    static QString python() { return QStringLiteral("/usr/bin/python3"); }

    // Starts the server with these options; false with a reason in error when it does not come up.
    bool start(const QStringList& options = {})
    {
        if (!m_out.isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return false;
        }
        m_process.setProgram(python());
        m_process.setArguments(QStringList{script(), QStringLiteral("--out"), m_out.path()} + options);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(TestWait::DoneMs)) {
            m_error = m_process.errorString();
            return false;
        }
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(TestWait::DoneMs)) {
                m_error = QString::fromUtf8(m_process.readAllStandardError());
                return false;
            }
        }
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.startsWith("PORT ")) {
            m_error = QString::fromUtf8(line + m_process.readAllStandardError());
            return false;
        }
        m_port = line.mid(5).toInt();
        return m_port > 0;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel(); // the server ends when its input closes
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    int port() const { return m_port; }
    QString error() const { return m_error; }
    QString folder() const { return m_out.path(); }

    // Messages received so far, in order.
    int count() const
    {
        int n = 0;
        while (QFile::exists(m_out.filePath(QStringLiteral("%1.json").arg(n + 1))))
            ++n;
        return n;
    }
    QJsonObject message(int number) const { return readJson(m_out.filePath(QStringLiteral("%1.json").arg(number))); }
    QByteArray raw(int number) const
    {
        QFile f(m_out.filePath(QStringLiteral("%1.eml").arg(number)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // What Python's email parser reads from a message stored in a file.
    static QJsonObject parse(const QString& path)
    {
        QProcess p;
        p.start(python(), {script(), QStringLiteral("--parse"), path});
        p.waitForFinished(30000);
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }

    static QJsonObject readJson(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }

    // A self-signed certificate for localhost and 127.0.0.1, made in folder; false when openssl fails.
    static bool makeCertificate(const QString& folder, QString& cert, QString& key)
    {
        cert = QDir(folder).filePath(QStringLiteral("cert.pem"));
        key = QDir(folder).filePath(QStringLiteral("key.pem"));
        QProcess p;
        p.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                 QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                 QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                 QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"), QStringLiteral("-keyout"), key,
                 QStringLiteral("-out"), cert});
        return p.waitForFinished(60000) && p.exitCode() == 0 && QFile::exists(cert);
    }

private:
    QTemporaryDir m_out;
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};
