/*
 * Keeps a nesting count of open modal dialogs and signals only its passage from zero to one and
 * back.
 */
#include "common/ModalGuard.h"

#include <QDialog>

ModalGuard& ModalGuard::instance()
{
    static ModalGuard guard;
    return guard;
}

void ModalGuard::enter()
{
    if (m_depth++ == 0)
        emit activeChanged(true);
}

void ModalGuard::leave()
{
    if (m_depth > 0 && --m_depth == 0)
        emit activeChanged(false);
}

int ModalGuard::exec(QDialog& dialog)
{
    Scope guard;
    return dialog.exec();
}
