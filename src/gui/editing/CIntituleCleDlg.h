#pragma once

#include <QDialog>

class QLineEdit;

// Asks the title of a key or password (at most 64 characters, never empty).
class CIntituleCleDlg : public QDialog
{
    Q_OBJECT
public:
    CIntituleCleDlg(const QString& title, bool editing, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QLineEdit* titleEdit() const { return m_edit; }

    void accept() override;

private:
    QString m_title;
    QLineEdit* m_edit;
};
