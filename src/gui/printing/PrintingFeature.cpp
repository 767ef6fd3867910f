/*
 * Connects the printing commands to their dialogs and print runs. Each handler takes the settings,
 * the document and the current state from the CommandHost and runs with ModalGuard held or passes
 * the work on to PrintOutput. The envelope, mailing and formats dialogs work from the one shared
 * EnvelopeFormatsStore, so the set-up step that loads it has to run before them.
 */
#include "printing/PrintingFeature.h"

#include "app/SettingsStore.h"
#include "common/CommandHost.h"
#include "common/CommandRegistry.h"
#include "common/ModalGuard.h"
#include "interchange/CountryLookup.h"
#include "printing/AddressComposer.h"
#include "printing/CFormatsEnveloppeDlg.h"
#include "printing/CImpressionEnveloppeDlg.h"
#include "printing/CImpressionSelectionDlg.h"
#include "printing/CMailingPostalDlg.h"
#include "printing/CParamImpressionAbonneDlg.h"
#include "printing/EnvelopeFormatsStore.h"
#include "printing/PrintOutput.h"
#include "printing/SheetPrinting.h"

namespace {

// Empty when no default has been set; the envelope dialog then gets an empty format.
QString defaultFormat(CommandHost& host)
{
    return host.settings().setting(QStringLiteral("DefaultEnveloppeAdr"), QString());
}

void formatsList(CommandHost& host)
{
    EnvelopeFormatsStore& store = EnvelopeFormatsStore::instance();
    CFormatsEnveloppeDlg dialog(store.formats, host.settings(), host.dialogParent());
    ModalGuard::exec(dialog);
    // Saved when something changed in the dialog, whichever button closed it.
    store.save(host.settings(), host.dialogParent());
}

// Mode 0 comes from useAddress() with the address's own format and text; mode 1 comes from the
// manual command with the default format and an empty address.
void envelope(CommandHost& host, int mode, const QString& format, const QString& address)
{
    CImpressionEnveloppeDlg dialog(EnvelopeFormatsStore::instance(), host.settings(), mode, format, address,
                                   host.dialogParent());
    ModalGuard::exec(dialog);
}

void useAddress(CommandHost& host)
{
    const CommandState state = host.state();
    if (!state.hasCurrent())
        return;
    // The current index is used without a further check, so the hasCurrent() test has to come
    // first.
    const CAbonne& contact = host.document().contacts[state.current];
    const int row = state.subFocused;
    // The focused row may be missing or belong to no address of this contact: with two addresses
    // only rows 0 and 1 pass.
    if (row < 0 || row >= contact.addresses.size())
        return;
    const CAdresse& address = contact.addresses[row];
    if (!address.isPostal()) {
        // Calling an empty std::function throws, so until a handler is set the command does
        // nothing for an address that is not postal.
        if (PrintingFeature::otherAddressHandler)
            PrintingFeature::otherAddressHandler(host, row);
        return;
    }
    const QString block = AddressComposer::envelopeBlock(address, CountryLookup::fromTable(host.countries()));
    envelope(host, 0, address.envelopeFormat, block);
}

void mailing(CommandHost& host)
{
    // One snapshot of the state, so that the list filter and the selected contacts given to the
    // dialog belong together.
    const CommandState state = host.state();
    CMailingPostalDlg dialog(EnvelopeFormatsStore::instance(), host.settings(), host.document(),
                             CountryLookup::fromTable(host.countries()), state.listFilter, state.selectedContacts,
                             host.dialogParent());
    ModalGuard::exec(dialog);
}

void sheet(CommandHost& host)
{
    const CommandState state = host.state();
    if (!state.hasCurrent())
        return;
    // No ModalGuard::exec() is called here, so the scope holds the guard until the whole print run
    // has returned.
    ModalGuard::Scope guard;
    // The preview first: its print button opens the print dialog, where a PDF file is offered too.
    SheetPrinting::print(host.dialogParent(), host.document().contacts[state.current], host.settings(),
                         CountryLookup::fromTable(host.countries()), PrintOutput::Target::Preview);
}

void sheetParameters(CommandHost& host)
{
    CParamImpressionAbonneDlg dialog(host.settings(), host.dialogParent());
    ModalGuard::exec(dialog);
}

void selection(CommandHost& host)
{
    const CommandState state = host.state();
    CImpressionSelectionDlg dialog(host.settings(), host.document(), CountryLookup::fromTable(host.countries()),
                                   state.listFilter, state.selectedContacts, host.dialogParent());
    ModalGuard::exec(dialog);
}

} // namespace

void PrintingFeature::registerCommands(CommandRegistry& registry)
{
    // The formats are read when the window is created.
    registry.addSetup([](CommandHost& host) {
        EnvelopeFormatsStore::instance().load(host.settings(), host.dialogParent());
    });
    registry.add(Cmd::EnvelopeFormats, &formatsList);
    registry.add(Cmd::ManualEnvelope, [](CommandHost& host) { envelope(host, 1, defaultFormat(host), QString()); });
    registry.add(Cmd::UseAddress, &useAddress);
    registry.add(Cmd::PostalMailing, &mailing);
    registry.add(Cmd::PrintCurrent, &sheet);
    registry.add(Cmd::PrintParameters, &sheetParameters);
    registry.add(Cmd::PrintSelection, &selection);
    registry.add(Cmd::PrintSetup, [](CommandHost& host) { PrintOutput::setUpDocumentPage(host.dialogParent()); });
}
