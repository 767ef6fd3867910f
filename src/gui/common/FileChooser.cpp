/*
 * Turns the program's bar-separated filter texts into QFileDialog name filters and runs the open
 * and save dialogs. makeDialog does the setup both share; openFile and saveFile add their modes
 * and hold a ModalGuard scope while the dialog runs.
 */
#include "common/FileChooser.h"

#include "app/StringTable.h"
#include "common/ModalGuard.h"

#include <QDir>
#include <QFileDialog>

QStringList FileChooser::dialogFilters(const QString& resourceFilter)
{
    // "Label|pattern|Label|pattern|": the label already names the patterns.
    const QStringList parts = resourceFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Steps over label and pattern pairs; "A|*.a|B|*.b|" splits into five parts, so i takes 0 and
    // 2 and the empty last part is left out.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // An empty label ends the list, and pairs after it are dropped.
        if (parts[i].isEmpty())
            break;
        QString label = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        // "*.*" means every file; on this system that is "*".
        label.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
        // QFileDialog reads the patterns from the parentheses, so "Text|*.txt;*.csv" becomes "Text
        // (*.txt *.csv)".
        if (!label.contains(QLatin1Char('(')))
            label += QStringLiteral(" (%1)").arg(patterns);
        filters.append(label);
    }
    return filters;
}

namespace {

QFileDialog* makeDialog(QWidget* parent, const DocumentPrompts::FileQuestion& question)
{
    auto* dialog = new QFileDialog(parent);
    const QStringList filters = FileChooser::dialogFilters(StringTable::text(question.filterTextId));
    dialog->setNameFilters(filters);
    if (!filters.isEmpty())
        dialog->selectNameFilter(filters.first());
    // The emptiness test is needed because QDir takes an empty path as the current directory,
    // which exists.
    if (!question.startFolder.isEmpty() && QDir(question.startFolder).exists())
        dialog->setDirectory(question.startFolder);
    dialog->setOption(QFileDialog::ReadOnly, false);
    return dialog;
}

} // namespace

QString QtFileChooser::openFile(QWidget* parent, const DocumentPrompts::FileQuestion& question)
{
    std::unique_ptr<QFileDialog> dialog(makeDialog(parent, question));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    ModalGuard::Scope guard;
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().first();
}

QString QtFileChooser::saveFile(QWidget* parent, const DocumentPrompts::FileQuestion& question)
{
    std::unique_ptr<QFileDialog> dialog(makeDialog(parent, question));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Unlike ExistingFile, this accepts a name that does not exist yet.
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!question.suggestedName.isEmpty())
        dialog->selectFile(question.suggestedName);
    ModalGuard::Scope guard;
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().first();
}
