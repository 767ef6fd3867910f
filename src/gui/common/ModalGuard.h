#pragma once

#include <QObject>

class QDialog;

// Counts the modal dialogs of the program that are open. The modeless search window listens to
// it and disables its buttons while any is open. Every command that opens a modal dialog holds
// a ModalGuard::Scope for the dialog's life.
class ModalGuard : public QObject
{
    Q_OBJECT
public:
    static ModalGuard& instance();
    bool isActive() const { return m_depth > 0; }
    // The one way to run a modal dialog: under the guard, returning the dialog's result.
    static int exec(QDialog& dialog);

    class Scope
    {
    public:
        Scope() { ModalGuard::instance().enter(); }
        ~Scope() { ModalGuard::instance().leave(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

signals:
    void activeChanged(bool active);

private:
    void enter();
    void leave();
    int m_depth = 0;
};
