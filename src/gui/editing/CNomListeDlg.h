#pragma once

#include <QDialog>

class QLineEdit;

// Asks the name of a list (at most 32 characters, never empty).
class CNomListeDlg : public QDialog
{
    Q_OBJECT
public:
    CNomListeDlg(const QString& name, const QString& title, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    QLineEdit* nameEdit() const { return m_edit; }

    void accept() override;

private:
    QString m_name;
    QLineEdit* m_edit;
};
