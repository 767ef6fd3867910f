/*
 * Connects the export and import commands to the readers and writers of business cards, LDIF and
 * delimited text. Exports reduce the selection to valid indices first, and then produce their
 * output and report a count. Imports gather new contacts outside the document, insert them in one
 * step and tell the host through changed(), so a cancelled import leaves the contacts as they
 * were. For delimited text, the bool that the work returns decides whether the dialog closes.
 */
#include "interchange/InterchangeFeature.h"

#include "app/DateText.h"
#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "common/CommandHost.h"
#include "common/CommandRegistry.h"
#include "common/FileChooser.h"
#include "common/MessageBoxes.h"
#include "common/ModalGuard.h"
#include "data/ContactDocument.h"
#include "data/Limits.h"
#include "data/SafeSave.h"
#include "interchange/AddressBookCsv.h"
#include "interchange/CExportCartesVisiteDlg.h"
#include "interchange/CFormatTexteDlg.h"
#include "interchange/CsvExporter.h"
#include "interchange/CsvImporter.h"
#include "interchange/CsvText.h"
#include "interchange/LdifWriter.h"
#include "interchange/TextCoding.h"
#include "interchange/TextExporter.h"
#include "interchange/TextImporter.h"
#include "interchange/Vcard30Writer.h"
#include "interchange/VcardReader.h"
#include "interchange/VcardWriter.h"
#include "interchange/WorkProgress.h"
#include "telephony/CountryTable.h"
#include "text/Cp1252.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace InterchangeFeature {

namespace {

using Icon = DocumentPrompts::Icon;

// The end of a piece of work: what was done, counted. Named so that tests can read it.
void notify(QWidget* parent, const QString& text, MessageBoxes::Icon icon = MessageBoxes::Icon::Information)
{
    MessageBoxes::exec(parent, {.text = text, .icon = icon, .name = QStringLiteral("interchangeResult")});
}

void photoFailure(QWidget* parent, const CAbonne& contact)
{
    MessageBoxes::exec(parent, {.text = VcardWriter::photoFailureText(contact),
                                .icon = MessageBoxes::Icon::Warning,
                                .name = QStringLiteral("prompt1051")});
}

// Adds the suffix only where the file name has none: "cards" becomes "cards.vcf", while
// "cards.txt" stays. Whatever follows the last dot counts as a suffix, so "team.north" is left
// alone too.
QString withSuffix(const QString& path, const QString& suffix)
{
    return QFileInfo(path).suffix().isEmpty() ? path + u'.' + suffix : path;
}

// The contacts in the rows' order, ignoring indices the document no longer has.
QList<int> validIndices(const ContactDocument& document, const QList<int>& indices)
{
    QList<int> out;
    for (const int index : indices) {
        // With five contacts, the indices 3, 7, -1, 0 become 3, 0; duplicates are kept. The
        // exports index document.contacts without a further check, so they depend on this filter.
        if (index >= 0 && index < document.contacts.size())
            out.append(index);
    }
    return out;
}

// The index of the last of the added contacts once they are in the sorted array: contacts of
// equal names go after those already there, in their order, so it is the last of its equals.
int indexOfLast(const ContactDocument& document, const CAbonne& last)
{
    // Correct only after insertContacts has run. If the equal names then stand at 4 and 5,
    // insertionIndex gives 6 and the result is 5.
    return document.insertionIndex(last.name, last.firstName) - 1;
}

// ---- business cards out ----

bool exportCardFiles(CommandHost& host, const QList<int>& selected, const VcardExportOptions& options,
                     QWidget* parent)
{
    // Writes the files contact by contact and returns false only when the writer reports an error
    // message. A cancelled run counts as handled and returns true.
    const ContactDocument& document = host.document();
    const VcardWriter writer(options, CountryLookup::fromTable(host.countries()));
    int written = 0;
    int skipped = 0;
    bool failed = false;
    bool cancelled = false;
    {
        // The block ends the life of the progress display before any result message appears, which
        // is why the cancelled state is copied out at its end.
        WorkProgress progress(parent, StringTable::text(21330), int(selected.size()));
        for (qsizetype i = 0; i < selected.size(); ++i) {
            if (!progress.step(int(i)))
                break;
            const CAbonne& contact = document.contacts[selected[i]];
            // One contact at a time, so that the count is right wherever the work stops.
            const VcardWriter::Report report = writer.exportContacts({contact});
            written += int(report.files.size());
            skipped += report.skipped;
            // A photo that fails is only reported; the loop goes on with the next contact unless
            // the writer also gave a message. The lambda refers to variables of this round, so
            // showMessage has to run it before it returns.
            if (!report.photoFailures.isEmpty())
                progress.showMessage([&] { photoFailure(parent, contact); });
            if (report.messageId != 0) {
                failed = true;
                break;
            }
        }
        cancelled = progress.cancelled();
    }
    if (failed) {
        host.prompts().showMessage(1084, Icon::Warning);
        return false;
    }
    // Files written before the stop are not removed, so the message tells how many there are.
    if (cancelled) {
        notify(parent, StringTable::text(21334).arg(written), MessageBoxes::Icon::Warning);
        return true;
    }
    QString text = StringTable::text(21332).arg(written);
    if (skipped > 0)
        text += u'\n' + StringTable::text(21333).arg(skipped);
    notify(parent, text);
    return true;
}

// Collects all cards in memory and saves once at the end, so a cancelled run never touches the
// chosen path. It returns false when no path was chosen or the save failed, and true after a save
// or a cancellation.
bool exportOneCardFile(CommandHost& host, const QList<int>& selected, const VcardExportOptions& options,
                       Vcard30Writer::Version version, QWidget* parent)
{
    DocumentPrompts::FileQuestion question;
    question.filterTextId = 1087;
    question.startFolder = options.directory;
    question.suggestedName = StringTable::text(21338);
    QString path = host.prompts().chooseFileToSave(question);
    if (path.isEmpty())
        return false;
    path = withSuffix(path, QStringLiteral("vcf"));

    const ContactDocument& document = host.document();
    const CountryLookup countries = CountryLookup::fromTable(host.countries());
    // This writer produces no output here. It only answers through skips() which contacts are left
    // out; the cards themselves come from Vcard30Writer.
    const VcardWriter rules(options, countries);
    const Vcard30Writer writer(options, countries, version);
    QByteArray bytes;
    int cards = 0;
    int skipped = 0;
    bool cancelled = false;
    {
        WorkProgress progress(parent, StringTable::text(21330), int(selected.size()));
        for (qsizetype i = 0; i < selected.size(); ++i) {
            if (!progress.step(int(i)))
                break;
            const CAbonne& contact = document.contacts[selected[i]];
            if (rules.skips(contact)) {
                ++skipped;
                continue;
            }
            // Reset for each contact, so that one failed photo is not reported again for the next.
            // The card is appended either way and counts as written.
            bool photoFailed = false;
            bytes += writer.card(contact, QString(), &photoFailed);
            ++cards;
            if (photoFailed)
                progress.showMessage([&] { photoFailure(parent, contact); });
        }
        cancelled = progress.cancelled();
    }
    if (cancelled) {
        notify(parent, StringTable::text(21358), MessageBoxes::Icon::Warning);
        return true;
    }
    if (SafeSave::save(path, bytes) != SafeSave::Status::Ok) {
        host.prompts().showMessage(1084, Icon::Warning);
        return false;
    }
    // The path is filled in last, because a further arg() would also replace a marker such as %1
    // inside a file name.
    QString text = StringTable::text(21339).arg(cards).arg(QDir::toNativeSeparators(path));
    if (skipped > 0)
        text += u'\n' + StringTable::text(21333).arg(skipped);
    notify(parent, text);
    return true;
}

void exportCards(CommandHost& host)
{
    const QList<int> selected = validIndices(host.document(), host.state().selectedContacts);
    if (selected.isEmpty())
        return;
    // The callback needs the dialog as parent for its messages, but it is created before the
    // dialog exists. It therefore captures this pointer by reference, and the pointer is set
    // before exec starts, when no callback can have run yet.
    QDialog* shown = nullptr;
    CExportCartesVisiteDlg dialog(
        host.settings(),
        [&host, &selected, &shown](const VcardExportOptions& options, int form) {
            // The chosen form selects the path: one file per contact, or a single file, which is
            // version 4.0 for OneFile40 and 3.0 for any other value.
            if (form == CExportCartesVisiteDlg::CardPerContact)
                return exportCardFiles(host, selected, options, shown);
            return exportOneCardFile(host, selected, options,
                                     form == CExportCartesVisiteDlg::OneFile40 ? Vcard30Writer::Version::V40
                                                                               : Vcard30Writer::Version::V30,
                                     shown);
        },
        host.dialogParent());
    shown = &dialog;
    ModalGuard::exec(dialog);
}

// ---- business cards in ----

QStringList askCardFiles(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("cardFilesDialog"));
    const QStringList filters = FileChooser::dialogFilters(StringTable::text(1087));
    dialog.setNameFilters(filters);
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.first());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Several files can be picked at once, unlike in importText, where the prompt yields a single
    // path. Cancelling gives an empty list, at which importCards stops.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (ModalGuard::exec(dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

void importCards(CommandHost& host)
{
    if (host.state().view != ContactView::Contacts)
        host.setView(ContactView::Contacts);
    const QStringList paths = askCardFiles(host.dialogParent());
    if (paths.isEmpty())
        return;
    // Read after the view switch above, so that the list bit given to the reader belongs to the
    // view the import runs in.
    const CommandState state = host.state();
    QWidget* parent = host.dialogParent();

    VcardImportContext context;
    context.countries = CountryLookup::fromTable(host.countries());
    context.defaultEnvelopeFormat = host.settings().setting(QStringLiteral("DefaultEnveloppeAdr"), QString());
    context.listBit = state.listBit;
    const VcardReader reader(context);

    // The reading is the command line's: one card splitter, one encoding rule per file.
    ContactDocument& document = host.document();
    QList<VcardReader::FileOutcome> outcomes;
    std::optional<QList<CAbonne>> read;
    {
        // The number of steps is known only once the reader has looked at the files, so the
        // progress display is created in the total callback. The reader must call total before
        // step, since step uses the pointer without a check.
        std::unique_ptr<WorkProgress> progress;
        VcardReader::Progress report;
        report.total = [&progress, parent](int total) {
            progress = std::make_unique<WorkProgress>(parent, StringTable::text(21331), total);
        };
        report.step = [&progress](int done) { return progress->step(done); };
        read = reader.readFiles(paths, true, document.contacts.size(), outcomes, report);
    }
    // An empty optional stands for a stop by the user, which is different from an empty list of
    // contacts: that one still leads to the normal result message with a count of 0.
    const bool cancelled = !read.has_value();
    QList<CAbonne> added = read ? std::move(*read) : QList<CAbonne>();
    bool full = false;
    QStringList failed;
    // Outcomes and paths belong together by position; both bounds are tested in case there are
    // fewer outcomes than paths.
    for (qsizetype i = 0; i < outcomes.size() && i < paths.size(); ++i) {
        full = full || outcomes[i].messageId == 1025;
        // A file is listed as failed only if it gave no contact and has no message number of its
        // own. A file with message 1025 and no contact is left out of the list, as the warning
        // about 1025 covers it.
        if (outcomes[i].added == 0 && outcomes[i].messageId == 0)
            failed.append(QFileInfo(paths[i]).fileName());
    }
    if (cancelled) {
        notify(parent, StringTable::text(21337), MessageBoxes::Icon::Warning);
        return;
    }
    if (full)
        host.prompts().showMessage(1025, Icon::Warning);
    const int count = int(added.size());
    if (!added.isEmpty()) {
        // Copied before the move below, because added must not be read afterwards; the count is
        // taken earlier for the same reason. The copy serves to find the contact again at its
        // sorted place.
        const CAbonne last = added.last();
        document.insertContacts(std::move(added));
        host.changed(CommandHost::Change::Contacts, indexOfLast(document, last));
    }
    QString text = StringTable::text(21335).arg(count);
    if (!failed.isEmpty())
        text += QLatin1String("\n\n") + StringTable::text(21336).arg(failed.join(u'\n'));
    notify(parent, text, failed.isEmpty() ? MessageBoxes::Icon::Information : MessageBoxes::Icon::Warning);
}

// ---- LDIF ----

void exportLdif(CommandHost& host)
{
    const QList<int> selected = validIndices(host.document(), host.state().selectedContacts);
    if (selected.isEmpty())
        return;
    // Yes and No both go on and differ only in the flag passed to LdifWriter::save; Cancel ends
    // the command before a file is asked for.
    const DocumentPrompts::Answer answer = host.prompts().askYesNoCancel(1093);
    if (answer == DocumentPrompts::Answer::Cancel)
        return;
    DocumentPrompts::FileQuestion question;
    question.filterTextId = 1089;
    QString path = host.prompts().chooseFileToSave(question);
    if (path.isEmpty())
        return;
    path = LdifWriter::withExtension(path);
    // Set after the last question and restored before any message. Qt keeps override cursors on a
    // stack, so each one set needs exactly one restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int message = LdifWriter::save(path, host.document(), selected, answer == DocumentPrompts::Answer::Yes);
    QApplication::restoreOverrideCursor();
    if (message != 0) {
        host.prompts().showMessage(message, Icon::Warning);
        return;
    }
    // The result counts email addresses, not contacts: three contacts with 2, 0 and 1 of them give
    // 3.
    int entries = 0;
    for (const int index : selected) {
        for (const CAdresse& address : host.document().contacts[index].addresses)
            entries += address.type == CAdresse::Email ? 1 : 0;
    }
    notify(host.dialogParent(), StringTable::text(21357).arg(entries).arg(QDir::toNativeSeparators(path)));
}

// ---- delimited text ----

bool exportText(CommandHost& host, const QList<int>& selected, const CFormatTexteDlg::Choice& choice,
                QWidget* parent)
{
    // Builds the whole text in one string before encoding it, so a cancelled export writes no
    // file.
    DocumentPrompts::FileQuestion question;
    question.filterTextId = 1138;
    QString path = host.prompts().chooseFileToSave(question);
    if (path.isEmpty())
        return false;
    path = choice.csv ? CsvExporter::withExtension(path) : TextExporter::withExtension(path);

    TextExporter::Options options;
    // If the setting is absent the default of 1 applies, so the option is on unless it was stored
    // as 0.
    options.symbolizeCr = host.settings().setting(QStringLiteral("SymboliseCRInAddress"), 1) != 0;
    options.dates = DateText::current();
    const ContactDocument& document = host.document();
    const TextExporter text(choice.format, options);
    const CsvExporter csv(choice.format, options);
    // Only the comma-separated form starts with a header row; plain text begins with the first
    // record.
    QString out = choice.csv ? csv.header() : QString();
    bool cancelled = false;
    {
        WorkProgress progress(parent, StringTable::text(21354), int(selected.size()));
        for (qsizetype i = 0; i < selected.size(); ++i) {
            if (!progress.step(int(i)))
                break;
            const CAbonne& contact = document.contacts[selected[i]];
            out += choice.csv ? csv.record(document, contact) : text.record(document, contact);
        }
        cancelled = progress.cancelled();
    }
    if (cancelled) {
        notify(parent, StringTable::text(21358), MessageBoxes::Icon::Warning);
        return false;
    }
    // CSV has its own encoding. Plain text is tried in code page 1252 first, and a single
    // character outside it, such as a Polish ł, gives no value and turns the whole file to UTF-8,
    // not just that record.
    QByteArray bytes;
    if (choice.csv) {
        bytes = CsvText::encode(out);
    } else if (std::optional<QByteArray> ansi = Cp1252::encode(out)) {
        bytes = std::move(*ansi);
    } else {
        // Names the code page cannot hold: UTF-8 with its mark, which spreadsheets recognise.
        bytes = QByteArray("\xEF\xBB\xBF") + out.toUtf8();
    }
    if (CsvExporter::saveBytes(path, bytes) != 0) {
        host.prompts().showMessage(1139, Icon::Warning);
        return false;
    }
    // The size of the selection is the right count here, since a run that stopped early has
    // already returned.
    notify(parent, StringTable::text(21339).arg(selected.size()).arg(QDir::toNativeSeparators(path)));
    return false; // the dialog stays open for another file
}

// A CSV file of another address book (the Outlook or the Google layout, told by its header row):
// its own columns decide, not the chosen fields. False when the file is of neither layout.
bool importAddressBookCsv(CommandHost& host, const QByteArray& bytes, bool createLists, QWidget* parent)
{
    // The first 64 KB are enough to tell the layout. The cut may fall inside a later record, which
    // does no harm because only the first row is looked at; the full read below starts again from
    // all the bytes.
    const QList<QStringList> head = CsvText::parse(TextCoding::decodeGuess(bytes.left(64 * 1024)));
    // Returns before anything is changed, so importText can go on with the same bytes and the
    // chosen fields.
    if (head.isEmpty() || !AddressBookCsv::recognise(head.first()))
        return false;
    ContactDocument& document = host.document();
    // Lists that records create go to a copy until the end.
    ContactDocument scratch;
    scratch.lists = document.lists;
    AddressBookCsv::ReadContext context;
    context.countries = CountryLookup::fromTable(host.countries());
    context.defaultEnvelopeFormat = host.settings().setting(QStringLiteral("DefaultEnveloppeAdr"), QString());
    context.createLists = createLists;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    AddressBookCsv::ReadResult read = AddressBookCsv::read(bytes, scratch, context);
    QApplication::restoreOverrideCursor();
    QList<CAbonne> added = std::move(read.contacts);
    // Contacts beyond the limit are cut from the end: with 10 places left and 12 read, the first
    // 10 stay. The lower bound of 0 keeps the new size from becoming negative if the document is
    // already above the limit.
    const bool full = document.contacts.size() + added.size() > Limits::MaxContacts;
    if (full)
        added.resize(std::max<qsizetype>(0, Limits::MaxContacts - document.contacts.size()));
    const int count = int(added.size());
    // Has to be compared before the next statement, which makes both sizes equal.
    const bool listsAdded = scratch.lists.size() != document.lists.size();
    // The lists go in before the contacts, so those that new contacts may belong to are already in
    // the document when they are inserted.
    document.lists = scratch.lists;
    if (!added.isEmpty()) {
        const CAbonne last = added.last();
        document.insertContacts(std::move(added));
        host.changed(CommandHost::Change::Contacts, indexOfLast(document, last));
    } else {
        // Without new contacts the current position is kept, but the host is still told, together
        // with whether lists were added.
        host.changed(CommandHost::Change::Contacts, host.state().current, listsAdded);
    }
    if (full)
        host.prompts().showMessage(1025, Icon::Warning);
    notify(parent, StringTable::text(21335).arg(count));
    return true;
}

// Returns true, which closes the dialog, once an import has run to its end, even if it found no
// record. A missing name field, no chosen file, an unreadable file or a cancellation returns false
// and leaves the dialog open with its settings.
bool importText(CommandHost& host, const CFormatTexteDlg::Choice& choice, QWidget* parent)
{
    // A CSV file may be an address book's, whose header names its columns: it is looked at first.
    if (!choice.csv && !choice.format.hasNameField()) {
        host.prompts().showMessage(1141, Icon::Warning);
        return false;
    }
    DocumentPrompts::FileQuestion question;
    question.filterTextId = 1138;
    QString path = host.prompts().chooseFileToOpen(question);
    if (path.isEmpty())
        return false;
    path = withSuffix(path, choice.csv ? QStringLiteral("csv") : QStringLiteral("txt"));
    const std::optional<QByteArray> bytes = CsvImporter::readFile(path);
    if (!bytes) {
        host.prompts().showMessage(1140, Icon::Warning);
        return false;
    }
    if (choice.csv && importAddressBookCsv(host, *bytes, choice.recreateLists, parent))
        return true;
    // Only CSV can still fail this test, as plain text was checked before the file was asked for.
    // A recognised address book needs no chosen name field, so the test has to wait until that
    // attempt is over.
    if (!choice.format.hasNameField()) {
        host.prompts().showMessage(1141, Icon::Warning);
        return false;
    }

    TextImporter::Options options;
    options.recreateLists = choice.recreateLists;
    options.dates = DateText::current();
    const TextImporter text(choice.format, options);
    const CsvImporter csv(choice.format, options);
    // Only the list of the chosen form is filled and the other stays empty. The CSV importer takes
    // the raw bytes, while plain text is decoded first and then cut into records.
    const QList<QStringList> csvRecords = choice.csv ? csv.records(*bytes) : QList<QStringList>();
    const QStringList textRecords = choice.csv ? QStringList() : text.records(TextCoding::decodeGuess(*bytes));
    const int total = int(choice.csv ? csvRecords.size() : textRecords.size());

    ContactDocument& document = host.document();
    // Lists that records create go to a copy until the end: a cancelled import changes nothing.
    ContactDocument scratch;
    scratch.lists = document.lists;
    QList<CAbonne> added;
    bool full = false;
    bool cancelled = false;
    {
        WorkProgress progress(parent, StringTable::text(21355), total);
        for (int i = 0; i < total; ++i) {
            if (!progress.step(i))
                break;
            // Tested before each record is read. With two places left, records 0 and 1 are added
            // and record 2 ends the loop with the warning; a file that fills the last place
            // exactly ends without it.
            if (document.contacts.size() + added.size() >= Limits::MaxContacts) {
                full = true;
                break;
            }
            // Both importers get the scratch document, so a list created for one record is already
            // there for the next.
            added.append(choice.csv ? csv.contactFrom(csvRecords[i], scratch) : text.contactFrom(textRecords[i], scratch));
        }
        cancelled = progress.cancelled();
    }
    if (cancelled) {
        notify(parent, StringTable::text(21337), MessageBoxes::Icon::Warning);
        return false;
    }
    const int count = int(added.size());
    // Records only ever add lists.
    const bool listsAdded = scratch.lists.size() != document.lists.size();
    document.lists = scratch.lists;
    if (!added.isEmpty()) {
        // Kept as a copy, since the list is moved into the document on the next line.
        const CAbonne last = added.last();
        document.insertContacts(std::move(added));
        host.changed(CommandHost::Change::Contacts, indexOfLast(document, last));
    } else {
        host.changed(CommandHost::Change::Contacts, host.state().current, listsAdded);
    }
    if (full)
        host.prompts().showMessage(1025, Icon::Warning);
    notify(parent, StringTable::text(21335).arg(count));
    return true;
}

// An export without a valid selected contact ends here without a dialog, whereas an import needs
// no selection. The callback's answer goes back to the dialog's run, and its captured references
// stay valid because exec returns before this function ends.
void runTextDialog(CommandHost& host, CFormatTexteDlg::Mode mode)
{
    const QList<int> selected = validIndices(host.document(), host.state().selectedContacts);
    if (mode == CFormatTexteDlg::Mode::Export && selected.isEmpty())
        return;
    QDialog* shown = nullptr;
    CFormatTexteDlg dialog(
        mode,
        [&host, &selected, &shown, mode](const CFormatTexteDlg::Choice& choice) {
            return mode == CFormatTexteDlg::Mode::Export ? exportText(host, selected, choice, shown)
                                                         : importText(host, choice, shown);
        },
        host.dialogParent());
    shown = &dialog;
    ModalGuard::exec(dialog);
}

} // namespace

// Ties each command to its function. The two text commands need lambdas because they share
// runTextDialog and differ in the mode.
void registerCommands(CommandRegistry& registry)
{
    registry.add(Cmd::ExportVCard, &exportCards);
    registry.add(Cmd::ImportVCard, &importCards);
    registry.add(Cmd::ExportLdif, &exportLdif);
    registry.add(Cmd::ExportText, [](CommandHost& host) { runTextDialog(host, CFormatTexteDlg::Mode::Export); });
    registry.add(Cmd::ImportText, [](CommandHost& host) {
        // The view is switched before the dialog opens; importCards does the same for itself.
        if (host.state().view != ContactView::Contacts)
            host.setView(ContactView::Contacts);
        runTextDialog(host, CFormatTexteDlg::Mode::Import);
    });
}

} // namespace InterchangeFeature
