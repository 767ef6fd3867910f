/*
 * Checks an edited country, places it in the table by name and saves the table. replaceInOrder()
 * tests neither the name nor the ID, so check() has to come first.
 */
#include "telephony/CountryEditing.h"

#include "app/SettingsStore.h"
#include "data/Collation.h"
#include "document/DocumentPrompts.h"
#include "telephony/CountryTable.h"

#include <QFileInfo>

namespace CountryEditing {

bool idEditable(bool adding, qint32 originalId)
{
    return adding || originalId >= CCountry::FirstUserId;
}

qint32 idFromText(const QString& text)
{
    bool ok = false;
    const uint value = text.trimmed().toUInt(&ok);
    // A larger value would turn negative as a qint32, so 3000000000 gives 0, as does "-5".
    return ok && value <= 0x7FFFFFFFu ? static_cast<qint32>(value) : 0;
}

int check(const CountryTable& table, const CCountry& edited, bool adding, qint32 originalId, int ownIndex)
{
    if (edited.Name.isEmpty())
        return 1053;
    // A supplied country keeps an ID below the user range, so testing it would refuse even a
    // change of name.
    if (idEditable(adding, originalId)
        && (edited.ID < CCountry::FirstUserId || edited.ID > CCountry::LastUserId))
        return 1150;
    for (int i = 0; i < table.countries.size(); ++i) {
        if (i != ownIndex && table.countries.at(i).ID == edited.ID)
            return 1151;
    }
    return 0;
}

int replaceInOrder(CountryTable& table, int index, const CCountry& edited)
{
    // Removed first, so the new place is counted without the old entry; an index of -1 only
    // inserts.
    if (index >= 0 && index < table.countries.size())
        table.countries.removeAt(index);
    int at = 0;
    // Equal names are passed over: a new B in A, B, C goes to index 2. This relies on the table
    // being in order already.
    while (at < table.countries.size() && Collation::compare(table.countries.at(at).Name, edited.Name) <= 0)
        ++at;
    table.countries.insert(at, edited);
    return at;
}

bool saveCountryFile(const CountryTable& table, QString& currentFile, SettingsStore& settings,
                     DocumentPrompts& prompts)
{
    const QString key = QStringLiteral("CountryListFile");
    if (currentFile.isEmpty()) {
        DocumentPrompts::FileQuestion question;
        question.filterTextId = 1060;
        question.suggestedName = QStringLiteral("Pays.zkp");
        QString chosen = prompts.chooseFileToSave(question);
        if (chosen.isEmpty())
            return false;
        if (QFileInfo(chosen).suffix().isEmpty())
            chosen += QStringLiteral(".zkp");
        currentFile = chosen;
        settings.setSetting(key, currentFile);
    }
    prompts.setBusy(true);
    const CountryTable::Result result = table.save(currentFile);
    prompts.setBusy(false);
    if (result != CountryTable::Result::Ok) {
        prompts.showMessage(1061, DocumentPrompts::Icon::Warning);
        // Forgetting the file makes the next save ask for one again.
        currentFile.clear();
        settings.setSetting(key, QString());
        return false;
    }
    return true;
}

} // namespace CountryEditing
