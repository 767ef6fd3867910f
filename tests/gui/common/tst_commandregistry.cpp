// The enabling rules over window snapshots, and the registry every command goes through.
#include "FakeCommandHost.h"

#include "app/SettingsStore.h"
#include "common/CommandRegistry.h"
#include "common/CommandRules.h"

#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

// Lets a CommandRule be stored in a QVariant, which is how the test table passes it from
// rules_data() to rules().
Q_DECLARE_METATYPE(CommandRule)

namespace {

// "n=3 cur=1 sel=2 tab=0 subf=0 subs=1 view=a photo voice shown=1 key=0 keys=2": a snapshot in
// one line; what is not named keeps its default.
CommandState parse(const QString& text)
{
    // An empty text leaves this default snapshot untouched, since empty parts are skipped below.
    // Rows such as "always, empty document" rely on it.
    CommandState s;
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString name = part.section(QLatin1Char('='), 0, 0);
        // A part without "=", such as "photo", gives an empty value and n = 0. That is harmless
        // for the flags, whose branches set true and never read n.
        const QString value = part.section(QLatin1Char('='), 1);
        const int n = value.toInt();
        // "cur" sets the shown contact as well, so the order of parts matters: "cur=2 shown=1"
        // ends with 2 and 1, while "shown=1 cur=2" ends with 2 and 2. "sel" and "subs" are counts,
        // not rows: "sel=2" selects rows 0 and 1. A view other than "a" or "s" falls back to the
        // contacts view, but an unknown part name aborts the run, so a typing mistake in a table
        // row can't pass as a default.
        if (name == QLatin1String("n"))
            s.contactCount = n;
        else if (name == QLatin1String("cur"))
            s.current = s.shown = n;
        else if (name == QLatin1String("shown"))
            s.shown = n;
        else if (name == QLatin1String("sel"))
            for (int i = 0; i < n; ++i)
                s.selectedContacts.append(i);
        else if (name == QLatin1String("tab"))
            s.tab = n;
        else if (name == QLatin1String("subf"))
            s.subFocused = n;
        else if (name == QLatin1String("subs"))
            for (int i = 0; i < n; ++i)
                s.subSelected.append(i);
        else if (name == QLatin1String("view"))
            s.view = value == QLatin1String("a") ? ContactView::Alarms
                     : value == QLatin1String("s") ? ContactView::Search
                                                   : ContactView::Contacts;
        else if (name == QLatin1String("photo"))
            s.currentHasPhoto = true;
        else if (name == QLatin1String("voice"))
            s.currentHasVoice = true;
        else if (name == QLatin1String("key"))
            s.keyIndex = n;
        else if (name == QLatin1String("keys"))
            s.keyCount = n;
        else if (name == QLatin1String("top"))
            s.topMost = true;
        else
            qFatal("unknown snapshot part %s", qPrintable(part));
    }
    return s;
}

} // namespace

// Tests the rules first as plain functions of a snapshot, then the registry on its own, then
// commands run through a FakeCommandHost, where pending edits are committed before the rule is
// checked and the handler called.
class TestCommandRegistry : public QObject
{
    Q_OBJECT

private:
    // Declared before the store, so it is destroyed after it and the directory still exists while
    // the store goes away.
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_settings;

private slots:
    // Qt Test calls this before each test function and each data row, so a host gets a newly built
    // store, though over the same file path.
    void init() { m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini"))); }

    void rules_data()
    {
        QTest::addColumn<CommandRule>("rule");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("enabled");
        using R = CommandRule;
        // The snapshot travels as text and is parsed in rules(), which keeps a row readable on one
        // line.
        auto row = [](const char* name, R rule, const char* state, bool enabled) {
            QTest::newRow(name) << rule << QString::fromLatin1(state) << enabled;
        };
        row("always, empty document", R::Always, "", true);
        row("current", R::Current, "n=3 cur=2", true);
        row("current, none focused", R::Current, "n=3", false);
        // Rows count from 0, so with two contacts the last valid one is 1 and cur=2 points past
        // the end.
        row("current beyond the contacts", R::Current, "n=2 cur=2", false);
        row("row selected", R::RowSelected, "n=3 sel=1", true);
        row("row selected, none", R::RowSelected, "n=3 cur=0", false);
        // Selection and focus are independent: a selected row is enough here, while
        // CurrentAndRowSelected below wants both.
        row("row selected without a focused row", R::RowSelected, "n=3 sel=2", true);
        row("current and row selected", R::CurrentAndRowSelected, "n=3 cur=0 sel=1", true);
        row("current and row selected, no focus", R::CurrentAndRowSelected, "n=3 sel=1", false);
        row("has contacts", R::HasContacts, "n=1", true);
        row("has contacts, empty", R::HasContacts, "n=0", false);
        row("not alarm view, contacts", R::NotAlarmView, "", true);
        row("not alarm view, alarms", R::NotAlarmView, "view=a", false);
        row("not alarm view, search", R::NotAlarmView, "view=s", true);
        row("not search view, search", R::NotSearchView, "view=s", false);
        row("not search view, alarms", R::NotSearchView, "view=a", true);
        // Tabs 0 to 2 are expected to have a sub-list these rules accept. Tabs 3, 4 and 5 are
        // refused even with a current contact, and with tab 4 a focused row does not help.
        row("sub-list current, phones", R::SubListCurrent, "n=1 cur=0 tab=0", true);
        row("sub-list current, alarms tab", R::SubListCurrent, "n=1 cur=0 tab=2", true);
        row("sub-list current, dossier tab", R::SubListCurrent, "n=1 cur=0 tab=3", false);
        row("sub-list current, keys tab", R::SubListCurrent, "n=1 cur=0 tab=5", false);
        row("sub-list current, no contact", R::SubListCurrent, "n=1 tab=0", false);
        row("sub-list focused", R::SubListFocused, "n=1 cur=0 tab=1 subf=0", true);
        row("sub-list focused, no row", R::SubListFocused, "n=1 cur=0 tab=1", false);
        row("sub-list focused, lists tab", R::SubListFocused, "n=1 cur=0 tab=4 subf=0", false);
        row("sub-list selected", R::SubListSelected, "n=1 cur=0 tab=2 subs=2", true);
        // A focused sub-list row does not count as a selected one.
        row("sub-list selected, focus only", R::SubListSelected, "n=1 cur=0 tab=2 subf=0", false);
        // The phone and address rules need both a focused row and their own tab, 0 for phones and
        // 1 for addresses; the same focus on the other tab is refused.
        row("phone focused", R::PhoneFocused, "n=1 cur=0 tab=0 subf=0", true);
        row("phone focused, addresses tab", R::PhoneFocused, "n=1 cur=0 tab=1 subf=0", false);
        row("address focused", R::AddressFocused, "n=1 cur=0 tab=1 subf=1", true);
        row("address focused, phones tab", R::AddressFocused, "n=1 cur=0 tab=0 subf=1", false);
        row("has photo", R::CurrentHasPhoto, "n=1 cur=0 photo", true);
        row("has photo, none", R::CurrentHasPhoto, "n=1 cur=0 voice", false);
        // The photo flag alone is not enough: without a current contact the rule fails.
        row("has photo, no current", R::CurrentHasPhoto, "n=1 photo", false);
        row("has voice", R::CurrentHasVoice, "n=1 cur=0 voice", true);
        row("has voice, none", R::CurrentHasVoice, "n=1 cur=0 photo", false);
        // None of these snapshots names a clipboard format, yet the rules are expected to hold.
        // What they look at here is the current contact, and only for the image and wave rules. A
        // command that depends on the clipboard's content brings its own predicate, as in
        // tableRuleUnlessReplaced().
        row("image on clipboard, current", R::ImageOnClipboard, "n=1 cur=0", true);
        row("image on clipboard, no current", R::ImageOnClipboard, "n=1", false);
        row("wave on clipboard, no current", R::WaveOnClipboard, "n=1", false);
        row("contacts on clipboard", R::ContactsOnClipboard, "", true);
        row("sub-items on clipboard", R::SubItemsOnClipboard, "", true);
        // The shown contact is separate from the current one: here "shown" is set while "cur" is
        // not.
        row("shown contact", R::ShownContact, "n=2 shown=1", true);
        row("shown contact, none", R::ShownContact, "n=2", false);
        // A key needs a shown contact and an index within the key count: key=1 of keys=2 is the
        // last valid one. The third row has a key but no shown contact and fails.
        row("key selected", R::KeySelected, "n=1 shown=0 key=1 keys=2", true);
        row("key selected, no key", R::KeySelected, "n=1 shown=0 keys=0", false);
        row("key selected, no contact", R::KeySelected, "n=1 key=0 keys=1", false);
    }
    void rules()
    {
        QFETCH(CommandRule, rule);
        QFETCH(QString, state);
        QFETCH(bool, enabled);
        QCOMPARE(CommandRules::holds(rule, parse(state)), enabled);
    }

    // The result has three cases: true and false for a command that carries a check mark, and no
    // value for one that has none, such as FileOpen. Comparing with a plain bool would blur the
    // last two.
    void checkMarks()
    {
        QCOMPARE(CommandRules::checked(Cmd::Alarms, parse(QStringLiteral("view=a"))), std::optional<bool>(true));
        QCOMPARE(CommandRules::checked(Cmd::Search, parse(QStringLiteral("view=a"))), std::optional<bool>(false));
        QCOMPARE(CommandRules::checked(Cmd::Search, parse(QStringLiteral("view=s"))), std::optional<bool>(true));
        QCOMPARE(CommandRules::checked(Cmd::AlwaysOnTop, parse(QStringLiteral("top"))), std::optional<bool>(true));
        QVERIFY(!CommandRules::checked(Cmd::FileOpen, parse(QString())).has_value());
    }

    void tableRuleUnlessReplaced()
    {
        CommandRegistry registry;
        const CommandState none = parse(QStringLiteral("n=2"));
        const CommandState current = parse(QStringLiteral("n=2 cur=1"));
        QVERIFY(!registry.isEnabled(Cmd::EditContact, current)); // nothing registered
        // Added without a predicate, the command follows the rule of the command table, which for
        // EditContact asks for a current contact.
        registry.add(Cmd::EditContact, [](CommandHost&) {});
        QVERIFY(registry.isEnabled(Cmd::EditContact, current));
        QVERIFY(!registry.isEnabled(Cmd::EditContact, none));
        // A predicate given to add() takes the place of the table rule; this one looks only at the
        // clipboard formats.
        registry.add(Cmd::PasteContacts, [](CommandHost&) {},
                     [](const CommandState& s) { return s.clipboardFormats.contains(QStringLiteral("text/plain")); });
        QVERIFY(!registry.isEnabled(Cmd::PasteContacts, current));
        CommandState withText = current;
        withText.clipboardFormats << QStringLiteral("text/plain");
        QVERIFY(registry.isEnabled(Cmd::PasteContacts, withText));
    }

    void runStoresPendingEditsFirst()
    {
        FakeCommandHost host(*m_settings);
        host.document().insertContact(CAbonne());
        host.current(0);
        QString seen;
        // Stands in for text typed in a field and not yet stored: the document changes only when
        // the host commits. The handler can read "Typed" only if run() committed before calling
        // it.
        host.onCommit = [&host] { host.document().contacts[0].profession = QStringLiteral("Typed"); };
        host.registry().add(Cmd::EditContact,
                            [&seen](CommandHost& h) { seen = h.document().contacts[0].profession; });
        QVERIFY(host.run(Cmd::EditContact));
        QCOMPARE(seen, QStringLiteral("Typed"));
        // One run commits once, not once for the rule and again for the handler.
        QCOMPARE(host.commits, 1);
    }

    void disabledOrUnknownDoesNotRun()
    {
        FakeCommandHost host(*m_settings);
        int runs = 0;
        host.registry().add(Cmd::EditContact, [&runs](CommandHost&) { ++runs; });
        // run() reports a refused command by returning false; the counter below proves that the
        // handler was not called either.
        QVERIFY(!host.run(Cmd::EditContact)); // no current contact
        QVERIFY(!host.run(Cmd::CopyPhoto));   // not registered
        QCOMPARE(runs, 0);
        host.document().insertContact(CAbonne());
        host.current(0);
        QVERIFY(host.run(Cmd::EditContact));
        QCOMPARE(runs, 1);
    }

    // The rule is checked on the state after the edits were stored: a command that the edit
    // enables runs.
    void ruleSeesStateAfterCommit()
    {
        FakeCommandHost host(*m_settings);
        host.document().insertContact(CAbonne());
        // The contact becomes current only during the commit. A rule checked before it would see
        // no current contact and refuse the command.
        host.onCommit = [&host] { host.current(0); };
        bool ran = false;
        host.registry().add(Cmd::EditContact, [&ran](CommandHost&) { ran = true; });
        QVERIFY(host.run(Cmd::EditContact));
        QVERIFY(ran);
    }

    void extraCommandKeepsItsRule()
    {
        CommandRegistry registry;
        // The definition carries its own rule because this id is added from outside the table;
        // HasContacts is what the checks on n=0 and n=1 below exercise.
        const CommandDef def{20999, QStringLiteral("&Essai"), QString(), QString(), CommandRule::HasContacts, false};
        // The place names a menu and the command the new entry goes after.
        registry.addExtra(def, {{MenuId::Tools, Cmd::Preferences}}, [](CommandHost&) {});
        QVERIFY(registry.contains(20999));
        QVERIFY(!registry.isEnabled(20999, parse(QStringLiteral("n=0"))));
        QVERIFY(registry.isEnabled(20999, parse(QStringLiteral("n=1"))));
        QCOMPARE(registry.extras().size(), 1);
        QCOMPARE(registry.extras().first().places.first().after, int(Cmd::Preferences));
    }

    void setupsRunOnceWithTheHost()
    {
        CommandRegistry registry;
        int early = 0;
        int late = 0;
        // No host is attached yet, so the setup is kept and runs only at attach().
        registry.addSetup([&early](CommandHost&) { ++early; });
        QCOMPARE(early, 0);
        FakeCommandHost host(*m_settings);
        registry.attach(host);
        QCOMPARE(early, 1);
        // With a host already attached, a setup runs at once, and the earlier one is not run a
        // second time.
        registry.addSetup([&late](CommandHost& h) {
            ++late;
            QVERIFY(h.dialogParent());
        });
        QCOMPARE(late, 1);
        QCOMPARE(early, 1);
    }

    void doubleClickStoresEditsThenActs()
    {
        FakeCommandHost host(*m_settings);
        QList<int> cell;
        // The third number is the commit count when the handler is called, which shows that the
        // edits were stored before it.
        host.registry().setDoubleClick(SubList::Dates, [&cell, &host](CommandHost&, int row, int column) {
            cell = {row, column, host.commits};
        });
        // A double click in a list without a handler must do nothing. It does not commit either:
        // the count seen later is 1, not 2.
        host.registry().doubleClick(host, SubList::Phones, 1, 2); // nothing registered there
        QVERIFY(cell.isEmpty());
        host.registry().doubleClick(host, SubList::Dates, 3, 4);
        QCOMPARE(cell, (QList<int>{3, 4, 1}));
    }
};

// The moc output is included below because a class with Q_OBJECT is defined in this source file
// and not in a header.
ZORVIK_TEST_MAIN(TestCommandRegistry)
#include "tst_commandregistry.moc"
