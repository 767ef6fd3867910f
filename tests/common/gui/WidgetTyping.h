#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

// Replaces a field's text as a user does: focus, select all, delete, type.
inline void typeInto(QWidget* field, const QString& text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}
