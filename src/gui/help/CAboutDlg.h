#pragma once

#include <QDialog>

class QLabel;

// "A propos de Zorvik": the version, the credits, the web and support addresses as links that
// open in the browser and the mail program, and the notice on free distribution.
class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr auto Version = "2.12";
    static constexpr auto WebAddress = "https://zorvik.nordalune.org/";
    static constexpr auto SupportAddress = "support@zorvik.nordalune.org";

    explicit CAboutDlg(QWidget* parent = nullptr);

    QLabel* versionLabel() const { return m_version; }
    QLabel* webLink() const { return m_web; }
    QLabel* supportLink() const { return m_support; }
    // The addresses the two links open.
    static QString webUrl();
    static QString supportUrl();

private:
    QLabel* m_version;
    QLabel* m_web;
    QLabel* m_support;
};
