#pragma once

#include "controls/CGfxColumnSet.h"

#include <QDialog>

class QListWidget;
class QListWidgetItem;
class QPushButton;

// "Personnaliser les colonnes": moves columns between the free list and the visible list and
// orders the visible ones.
class CPersonnaliserColonnesDlg : public QDialog
{
    Q_OBJECT
public:
    CPersonnaliserColonnesDlg(const CGfxColumnSet& columns, QWidget* parent = nullptr);

    // Id 0 followed by the visible columns in the dialog's order.
    QList<int> visibleIds() const;

    QListWidget* freeList() const { return m_free; }
    QListWidget* visibleList() const { return m_visible; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* upButton() const { return m_up; }
    QPushButton* downButton() const { return m_down; }
    QPushButton* okButton() const { return m_ok; }

    void accept() override;

private:
    void moveSelected(QListWidget* from, QListWidget* to);
    void moveVisible(int delta);
    void changed();
    void updateButtons();
    static QListWidgetItem* makeItem(const GfxColumnDef& def);

    QListWidget* m_free;
    QListWidget* m_visible;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_up;
    QPushButton* m_down;
    QPushButton* m_ok;
};
