#pragma once

#include "telephony/CCountry.h"

#include <QDialog>

class CountryTable;
class QLineEdit;

// "Edition d'un pays" ("Ajout d'un nouveau pays" when adding): a country's name, ID, codes and
// numbering rules. OK keeps the dialog open until the checks pass.
class CEditionPaysDlg : public QDialog
{
    Q_OBJECT
public:
    // `ownIndex`: the edited country's place in the table, -1 when adding.
    CEditionPaysDlg(const CCountry& country, bool adding, int ownIndex, const CountryTable& table,
                    QWidget* parent = nullptr);

    CCountry country() const;

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* idEdit() const { return m_id; }
    QLineEdit* intlCodeEdit() const { return m_intlCode; }
    QLineEdit* intlSubCodeEdit() const { return m_intlSubCode; }
    QLineEdit* exitPrefixEdit() const { return m_exitPrefix; }
    QLineEdit* localEdit() const { return m_local; }
    QLineEdit* longDistanceEdit() const { return m_longDistance; }
    QLineEdit* internationalEdit() const { return m_international; }

public slots:
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    const CountryTable& m_table;
    const CCountry m_original;
    const bool m_adding;
    const int m_ownIndex;
    QLineEdit* m_name;
    QLineEdit* m_id;
    QLineEdit* m_intlCode;
    QLineEdit* m_intlSubCode;
    QLineEdit* m_exitPrefix;
    QLineEdit* m_local;
    QLineEdit* m_longDistance;
    QLineEdit* m_international;
};
