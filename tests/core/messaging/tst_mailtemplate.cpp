/*
 * Checks how command lines with percent placeholders turn contacts into mail links, web addresses
 * or program arguments, and how a mailing's recipients are divided into messages. The helpers
 * build contacts in memory; MailTemplate is tested on bare text first, then MailLaunch, which
 * yields a request with program, line and arguments, and last MailingPlan. A selection too long
 * for one line is shortened by cut(), which changes the request and returns the remainder. Slots
 * ending in _data fill the table that QFETCH reads in the slot of the same name, so column names
 * and types have to agree in both.
 */
#include "data/CAbonne.h"
#include "data/ContactDocument.h"
#include "messaging/MailLaunch.h"
#include "messaging/MailTemplate.h"
#include "messaging/MailingPlan.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include "TestMain.h"
#include "TestWait.h"

namespace {

CAdresse address(CAdresse::Type type, const QString& text)
{
    CAdresse a;
    a.type = type;
    a.text = text;
    return a;
}

// The postal address goes first, so the first e-mail sits at addresses[1], the index the
// one-address tests pass on.
CAbonne contact(const QString& name, const QString& firstName, const QStringList& emails)
{
    CAbonne c;
    c.name = name;
    c.firstName = firstName;
    c.addresses.append(address(CAdresse::Postal, QStringLiteral("1 rue Haute")));
    for (const QString& e : emails)
        c.addresses.append(address(CAdresse::Email, e));
    return c;
}

// The pointers refer to the elements of the caller's list, which must outlive their use and stay
// unchanged meanwhile. The loop variable has to be a reference: the address of a copy would dangle
// after each round.
QList<const CAbonne*> pointers(const QList<CAbonne>& contacts)
{
    QList<const CAbonne*> list;
    for (const CAbonne& c : contacts)
        list.append(&c);
    return list;
}

MailRecipient to(const QString& a)
{
    return MailRecipient{MailRecipient::To, {}, a};
}

} // namespace

class TestMailTemplate : public QObject
{
    Q_OBJECT

private slots:
    void expandOne_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("expected");
        const QString jean = QStringLiteral("Jean");
        QTest::newRow("default") << "mailto:%e" << jean << "mailto:jd@exemple.fr";
        QTest::newRow("name and first name") << "%p/%n" << jean << "Jean/Dupont";
        QTest::newRow("full form") << "%w" << jean << "Jean Dupont <jd@exemple.fr>";
        // The space between the names goes with the first name: without one the result starts at
        // Dupont, not at a blank.
        QTest::newRow("full form without first name") << "%w" << QString() << "Dupont <jd@exemple.fr>";
        QTest::newRow("percent") << "100%%" << jean << "100%";
        // An unknown letter keeps its percent sign, and reading goes on right after the pair, so
        // the %e behind it is still replaced.
        QTest::newRow("other letter kept") << "%x%e" << jean << "%xjd@exemple.fr";
        QTest::newRow("upper case is not a placeholder") << "%E" << jean << "%E";
        QTest::newRow("final percent dropped") << "a%" << jean << "a";
        // expand() passes the delimiter through untouched; taking it out is the work of
        // splitSegments().
        QTest::newRow("delimiter is kept in one-address lines") << "%\"" << jean << "%\"";
    }
    void expandOne()
    {
        QFETCH(QString, text);
        QFETCH(QString, firstName);
        QFETCH(QString, expected);
        const MailValues v = MailValues::of(firstName, QStringLiteral("Dupont"), QStringLiteral("jd@exemple.fr"));
        QCOMPARE(MailTemplate::expand(text, v), expected);
    }

    void expandWeb_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default") << "%w" << "www.exemple.fr";
        QTest::newRow("mail letters are not web ones") << "%e%n%w" << "%e%nwww.exemple.fr";
        // Read from the left in pairs: %% gives one percent sign, %w gives the address, and the
        // single % at the end has no partner and is dropped.
        QTest::newRow("percent and final percent") << "%%%w%" << "%www.exemple.fr";
    }
    void expandWeb()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(MailTemplate::expandWeb(text, QStringLiteral("www.exemple.fr")), expected);
    }

    void segments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // There are three segments whatever the text holds; without a delimiter the whole of it is
        // the head.
        QTest::newRow("no delimiter") << "mailto:%e" << QStringList{"mailto:%e", "", ""};
        QTest::newRow("repeated part") << "mailto:%\"%w%\"" << QStringList{"mailto:", "%w", ""};
        QTest::newRow("all three") << "a%\"b%\"c" << QStringList{"a", "b", "c"};
        // The third delimiter is removed too, which joins c and d in the tail.
        QTest::newRow("after a second delimiter everything is tail") << "a%\"b%\"c%\"d" << QStringList{"a", "b", "cd"};
        // The pairs are %x, %% and the delimiter, then %y and a lone % that goes. %% stays doubled
        // here, because splitting does not expand anything; reducing it to one sign is left to
        // expand().
        QTest::newRow("pairs kept, final percent dropped") << "%x%%%\"%y%" << QStringList{"%x%%", "%y", ""};
    }
    void segments()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        const MailTemplate::Segments s = MailTemplate::splitSegments(text);
        // The extra parentheses are needed: the commas inside the braces would otherwise be taken
        // as separating macro arguments.
        QCOMPARE((QStringList{s.head, s.repeated, s.tail}), expected);
    }

    void arguments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("spaces") << "  -compose  %e " << QStringList{"-compose", "%e"};
        // The double quotes keep the blank in "a b" from splitting the argument and are then
        // removed; apostrophes are ordinary characters and stay.
        QTest::newRow("quotes group and vanish") << "-compose \"to='%w',subject=a b\"" << QStringList{"-compose", "to='%w',subject=a b"};
        QTest::newRow("empty quoted argument") << "a \"\" b" << QStringList{"a", "", "b"};
        // A quote right after a percent sign belongs to the delimiter and opens no group, so the
        // blank after %w still separates two arguments.
        QTest::newRow("delimiter is not a quote") << "mailto:%\"%w %\" x" << QStringList{"mailto:%\"%w", "%\"", "x"};
        QTest::newRow("nothing") << "   " << QStringList{};
    }
    void arguments()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(MailTemplate::splitArguments(text), expected);
    }

    void oneAddressAndWeb()
    {
        const CAbonne c = contact(QStringLiteral("Dupont"), QStringLiteral("Jean"), {QStringLiteral("jd@exemple.fr")});
        MailLaunchSettings s;
        // Default settings name no program, so the request leaves it empty and carries the
        // finished link in line.
        LaunchRequest r = MailLaunch::forAddress(s, c, c.addresses[1]);
        QCOMPARE(r.program, QString());
        QCOMPARE(r.line, QStringLiteral("mailto:jd@exemple.fr"));

        const CAdresse web = address(CAdresse::Web, QStringLiteral("www.exemple.fr"));
        r = MailLaunch::forWeb(s, web);
        QCOMPARE(r.line, QStringLiteral("www.exemple.fr"));
        QVERIFY(r.arguments.isEmpty());

        // With a navigator set, the command line is also split into arguments: --new-window %w
        // gives two, and the address fills the second.
        s.webNavigator = QStringLiteral("/usr/bin/navigateur");
        s.webCommandLine = QStringLiteral("--new-window %w");
        r = MailLaunch::forWeb(s, web);
        QCOMPARE(r.program, s.webNavigator);
        QCOMPARE(r.arguments, (QStringList{"--new-window", "www.exemple.fr"}));
    }

    // Whatever a contact holds stays inside the argument its placeholder is in.
    void hostileTextsStayOneArgument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quotes and spaces") << "Du\"pont ' x";
        QTest::newRow("command separator") << "a; rm -rf ~";
        QTest::newRow("substitutions") << "$(touch /tmp/x) `id` ${HOME}";
        QTest::newRow("redirection and pipe") << "> /tmp/f | cat";
        QTest::newRow("line break") << "a\nb";
    }
    void hostileTextsStayOneArgument()
    {
        QFETCH(QString, name);
        // The same text serves as name and first name, so %w becomes that text twice with a space
        // between, then the address in angle brackets.
        const CAbonne c = contact(name, name, {QStringLiteral("x@exemple.fr")});
        MailLaunchSettings s;
        s.mailProgram = QStringLiteral("/usr/bin/courrier");
        s.mailCommandLine = QStringLiteral("-compose \"to='%w'\" -n %n");
        const LaunchRequest r = MailLaunch::forAddress(s, c, c.addresses[1]);
        // The template has four arguments: -compose, to='%w', -n and %n. They have to be separated
        // before the values go in; splitting afterwards would break a name such as "a; rm -rf ~"
        // at its own blanks.
        QCOMPARE(r.arguments.size(), 4);
        QCOMPARE(r.arguments[1], QStringLiteral("to='") + name + u' ' + name + QStringLiteral(" <x@exemple.fr>'"));
        QCOMPARE(r.arguments[3], name);
    }

    // The program really receives each argument whole.
    void programReceivesArguments()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("args"));
        const QString script = dir.filePath(QStringLiteral("courrier"));
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script ends each argument with a zero byte, which cannot occur inside one, and
        // writes to a .tmp name first. The rename makes the result appear complete, so the wait
        // further down cannot end on a half-written file.
        f.write("#!/bin/sh\nprintf '%s\\0' \"$@\" > \"" + QFile::encodeName(out) + ".tmp\"\nmv \"" + QFile::encodeName(out)
                + ".tmp\" \"" + QFile::encodeName(out) + "\"\n");
        // Closing writes out the buffered text, which has to be on disk before the script is run.
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);

        // %1 puts the test's own folder into the name: a shell that evaluated the text would
        // create the file owned there, and the last check of this test looks for it.
        const QString hostile = QStringLiteral("Du\"pont; $(touch %1/owned) `id` *").arg(dir.path());
        const CAbonne c = contact(hostile, QString(), {QStringLiteral("x@exemple.fr")});
        MailLaunchSettings s;
        s.mailProgram = script;
        s.mailCommandLine = QStringLiteral("-compose %w");
        DesktopLauncher launcher;
        QVERIFY(launcher.launch(MailLaunch::forAddress(s, c, c.addresses[1])));
        // The script runs as a separate process, so its result may appear some time after launch()
        // has returned.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), TestWait::DoneMs);
        QFile result(out);
        QVERIFY(result.open(QIODevice::ReadOnly));
        const QList<QByteArray> args = result.readAll().split('\0');
        QCOMPARE(args.size(), 3); // two arguments and the empty piece after the last zero
        QCOMPARE(QString::fromUtf8(args[0]), QStringLiteral("-compose"));
        QCOMPARE(QString::fromUtf8(args[1]), hostile + QStringLiteral(" <x@exemple.fr>"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("owned"))));
    }

    void onlyMailAndWebUrlsOpen_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("mailto") << "mailto:a@b.fr,c@d.fr" << true;
        // This has no scheme and is accepted, while /usr/bin/xterm below has none either and is
        // refused: a missing scheme alone does not decide.
        QTest::newRow("web address as typed") << "www.exemple.fr" << true;
        QTest::newRow("https") << "https://exemple.fr/page?x=1" << true;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("local path") << "/usr/bin/xterm" << false;
        QTest::newRow("other scheme") << "javascript:alert(1)" << false;
    }
    void onlyMailAndWebUrlsOpen()
    {
        QFETCH(QString, line);
        QFETCH(bool, allowed);
        QCOMPARE(DesktopLauncher::isAllowedUrl(line), allowed);
    }

    void severalDefaults()
    {
        const QList<CAbonne> cs{contact(QStringLiteral("A"), {}, {QStringLiteral("a@x.fr")}),
                                contact(QStringLiteral("B"), {}, {QStringLiteral("b@x.fr")}),
                                contact(QStringLiteral("C"), {}, {QStringLiteral("c@x.fr")})};
        const MailLaunch::Several r = MailLaunch::forSeveral(MailLaunchSettings{}, pointers(cs));
        QVERIFY(!r.noAddress);
        QCOMPARE(r.request.line, QStringLiteral("mailto:a@x.fr,b@x.fr,c@x.fr"));
        // lastTaken is an index into the list passed in, not a count: three contacts taken give 2.
        QCOMPARE(r.lastTaken, 2);
        QVERIFY(!r.maxReached);
        QVERIFY(!r.tooLong());
    }

    void severalRepeatedSegment()
    {
        const QList<CAbonne> cs{contact(QStringLiteral("Martin"), {}, {QStringLiteral("m@x.fr")}),
                                contact(QStringLiteral("Petit"), {}, {QStringLiteral("p@x.fr")})};
        MailLaunchSettings s;
        // The part between the delimiters is written once per contact and joined with commas,
        // while the text before it appears a single time.
        s.mailMultiCommandLine = QStringLiteral("mailto:%\"%w%\"");
        QCOMPARE(MailLaunch::forSeveral(s, pointers(cs)).request.line,
                 QStringLiteral("mailto:Martin <m@x.fr>,Petit <p@x.fr>"));
    }

    // Values that would change the link they go into stay values: an address from an imported
    // card cannot add a recipient, a header or a second address.
    void valuesAreEncodedForTheLink_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("oneTemplate");
        QTest::addColumn<QString>("multiTemplate");
        QTest::addColumn<QString>("oneExpected");
        QTest::addColumn<QString>("multiExpected");
        // The ? and = of the first address become %3F and %3D, so they cannot start a query in the
        // link. The @ stays as it is, and so does the comma between the two addresses, which is
        // the separator and not part of a value.
        QTest::newRow("defaults")
            << QString() << "mailto:%e" << "mailto:%e" << "mailto:a@b%3Fbcc%3Dx@y"
            << "mailto:a@b%3Fbcc%3Dx@y,ok@x.fr";
        // The name's &, comma, line break and # are encoded, its blanks are not. With several
        // contacts %n lists both names: the comma before Sûr is the separator and stays plain,
        // while the one inside the first name is %2C.
        QTest::newRow("subject with names")
            << QString() << "mailto:%e?subject=Bonjour %p %n" << "mailto:%e?subject=Pour %n"
            << "mailto:a@b%3Fbcc%3Dx@y?subject=Bonjour Jean Dupont %26 Fils%2C Paris%0A%23"
            << "mailto:a@b%3Fbcc%3Dx@y,ok@x.fr?subject=Pour Dupont %26 Fils%2C Paris%0A%23,Sûr";
        QTest::newRow("repeated full form")
            << QString() << "mailto:%w" << "mailto:%\"%w%\""
            << "mailto:Jean Dupont %26 Fils%2C Paris%0A%23 <a@b%3Fbcc%3Dx@y>"
            << "mailto:Jean Dupont %26 Fils%2C Paris%0A%23 <a@b%3Fbcc%3Dx@y>,Sûr <ok@x.fr>";
        // A program's argument that is no link gets the values as they are.
        QTest::newRow("program, plain argument")
            << "/usr/bin/courrier" << "--to %e" << "--to %e" << "--to a@b?bcc=x@y" << "--to a@b?bcc=x@y,ok@x.fr";
        // What decides is the argument, not whether a program is set: this one begins with mailto:
        // and gets encoded values, unlike the row above.
        QTest::newRow("program, link argument")
            << "/usr/bin/courrier" << "mailto:%e" << "mailto:%e" << "mailto:a@b%3Fbcc%3Dx@y"
            << "mailto:a@b%3Fbcc%3Dx@y,ok@x.fr";
    }
    void valuesAreEncodedForTheLink()
    {
        QFETCH(QString, program);
        QFETCH(QString, oneTemplate);
        QFETCH(QString, multiTemplate);
        QFETCH(QString, oneExpected);
        QFETCH(QString, multiExpected);
        const QList<CAbonne> cs{
            contact(QStringLiteral("Dupont & Fils, Paris\n#"), QStringLiteral("Jean"), {QStringLiteral("a@b?bcc=x@y")}),
            contact(QStringLiteral("Sûr"), {}, {QStringLiteral("ok@x.fr")})};
        MailLaunchSettings s;
        s.mailProgram = program;
        s.mailCommandLine = oneTemplate;
        s.mailMultiCommandLine = multiTemplate;
        const LaunchRequest one = MailLaunch::forAddress(s, cs[0], cs[0].addresses[1]);
        // With a program set, line holds the arguments joined by spaces and not the program, which
        // is why the expected texts begin with --to or mailto:.
        QCOMPARE(one.line, oneExpected);
        const MailLaunch::Several several = MailLaunch::forSeveral(s, pointers(cs));
        QCOMPARE(several.request.line, multiExpected);
        if (program.isEmpty()) {
            // What the desktop is asked to open holds one address and no Bcc.
            const QUrl url = QUrl::fromUserInput(one.line);
            // Left unencoded, the ? in the address would make bcc=x@y the query of the link.
            QVERIFY(!url.query().contains(QStringLiteral("bcc"), Qt::CaseInsensitive));
        }
    }

    void severalLists()
    {
        const QList<CAbonne> cs{
            contact(QStringLiteral("Martin"), QStringLiteral("Léa"), {QStringLiteral("m@x.fr"), QStringLiteral("m2@x.fr")}),
            contact(QStringLiteral("Sans"), QStringLiteral("Adresse"), {}),
            contact(QStringLiteral("Petit"), QString(), {QStringLiteral("p@x.fr")})};
        MailLaunchSettings s;
        // The split gives the head %x[%e|%n|%p|%w], the repeated part (%x%p) and the tail %x%%.
        // The second contact has no e-mail and is skipped throughout. Petit has no first name: the
        // list made from %p in the head leaves it out, giving just Léa, whereas the repeated part
        // still writes an entry for it, (%x).
        s.mailMultiCommandLine = QStringLiteral("%x[%e|%n|%p|%w]%\"(%x%p)%\"%x%%");
        const MailLaunch::Several r = MailLaunch::forSeveral(s, pointers(cs));
        // Two e-mail addresses contribute the first; first names only where there is one; %x kept
        // in each of the three segments.
        QCOMPARE(r.request.line, QStringLiteral("%x[m@x.fr,p@x.fr|Martin,Petit|Léa|Léa Martin <m@x.fr>,Petit <p@x.fr>]"
                                                "(%xLéa),(%x)%x%"));
        QCOMPARE(r.lastTaken, 2);
    }

    void severalWithoutAddress()
    {
        const QList<CAbonne> cs{contact(QStringLiteral("Sans"), {}, {})};
        // The contact still has the postal address that contact() adds, so this also shows that a
        // postal address does not count. An empty selection gives the same answer.
        QVERIFY(MailLaunch::forSeveral(MailLaunchSettings{}, pointers(cs)).noAddress);
        QVERIFY(MailLaunch::forSeveral(MailLaunchSettings{}, {}).noAddress);
    }

    void severalMaximum()
    {
        QList<CAbonne> cs;
        for (const char* n : {"a", "b", "c", "d", "e"})
            cs.append(contact(QString::fromLatin1(n), {}, {QString::fromLatin1(n) + QStringLiteral("@x.fr")}));
        // The order is now a, sans, b, c, d, e: five contacts with an address, at indexes 0, 2, 3,
        // 4 and 5. The gap at 1 makes an index differ from a count of those taken.
        cs.insert(1, contact(QStringLiteral("sans"), {}, {}));
        MailLaunchSettings s;
        s.maxAddresses = 2;
        const MailLaunch::Several first = MailLaunch::forSeveral(s, pointers(cs));
        QCOMPARE(first.request.line, QStringLiteral("mailto:a@x.fr,b@x.fr"));
        QVERIFY(first.maxReached);
        QCOMPARE(first.lastTaken, 2); // the rows down to the second contact taken, past the one without address
        // Deselecting down to that row leaves the next two for a second run.
        const MailLaunch::Several second = MailLaunch::forSeveral(s, pointers(cs.mid(first.lastTaken + 1)));
        QCOMPARE(second.request.line, QStringLiteral("mailto:c@x.fr,d@x.fr"));
        QVERIFY(second.maxReached);

        // Exactly five contacts have an address, so a limit of 5 leaves nobody out: maxReached
        // tells that someone was left behind, not that the limit was met.
        s.maxAddresses = 5;
        QVERIFY(!MailLaunch::forSeveral(s, pointers(cs)).maxReached);
        s.maxAddresses = MailLaunch::MaxAddressesLimit;
        QCOMPARE(MailLaunch::forSeveral(s, pointers(cs)).lastTaken, 5);
    }

    void lengthRule_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("contacts");
        QTest::addColumn<bool>("tooLong");
        // Each address "nn@exemple.fr" is 13 characters and a comma; "mailto:" is 7.
        QTest::newRow("fits") << QString() << 24 << false;  // 7 + 24*13 + 23 = 342, +1 = 343
        QTest::newRow("too long") << QString() << 25 << true; // 7 + 25*13 + 24 = 356
        QTest::newRow("program counts") << QStringLiteral("/usr/bin/courrier") << 24 << true; // 342 + 17 + 1
    }
    void lengthRule()
    {
        QFETCH(QString, program);
        QFETCH(int, contacts);
        QFETCH(bool, tooLong);
        QList<CAbonne> cs;
        // Adding 10 keeps the number at two digits, so each address has the 13 characters on which
        // the sums in the table rely.
        for (int i = 0; i < contacts; ++i)
            cs.append(contact(QString::number(i), {}, {QStringLiteral("%1@exemple.fr").arg(i + 10)}));
        MailLaunchSettings s;
        s.mailProgram = program;
        // Not const, because cut() shortens the request inside r and returns what it took off; the
        // whole line is therefore copied before the call.
        MailLaunch::Several r = MailLaunch::forSeveral(s, pointers(cs));
        QCOMPARE(r.tooLong(), tooLong);
        if (!tooLong)
            return;
        const QString whole = r.request.line;
        const QString rest = r.cut();
        QCOMPARE(r.request.line + rest, whole);
        // The cut comes right after a comma, so no address is split. 25 contacts make 356
        // characters; the last comma within 349 ends at 343, and the remaining 13 are the last
        // address. A program's length lowers the limit: 349 - 17 = 332 puts the cut at 329.
        QVERIFY(r.request.line.endsWith(u','));
        QVERIFY(r.request.line.size() <= 349 - program.size());
        // 14 is one address with its comma. A line shorter than this would have been cut at an
        // earlier comma than necessary, leaving out an address that still fitted.
        QVERIFY(r.request.line.size() > 349 - program.size() - 14);
        // The default template makes a single argument, which has to be shortened along with the
        // line.
        if (!program.isEmpty())
            QCOMPARE(r.request.arguments, QStringList{r.request.line});
    }

    void cutWithoutComma()
    {
        QList<CAbonne> cs{contact(QStringLiteral("Long"), {}, {QString(400, u'a') + QStringLiteral("@x.fr")})};
        MailLaunch::Several r = MailLaunch::forSeveral(MailLaunchSettings{}, pointers(cs));
        QVERIFY(r.tooLong());
        // With no comma to go back to, the cut falls at the limit itself, inside the address: of 7
        // + 405 = 412 characters, 349 stay and 63 are returned.
        const QString rest = r.cut();
        QCOMPARE(r.request.line.size(), 349);
        QCOMPARE(rest.size(), 7 + 405 - 349);
    }

    void cutKeepsArgumentsBeforeTheCut()
    {
        QList<CAbonne> cs;
        for (int i = 0; i < 30; ++i)
            cs.append(contact(QString::number(i), {}, {QStringLiteral("%1@exemple.fr").arg(i + 10)}));
        MailLaunchSettings s;
        s.mailProgram = QStringLiteral("courrier");
        // The address list is the middle one of three arguments and the cut falls inside it. So
        // -compose stays whole, the list is shortened, and -end leaves the arguments and turns up
        // at the end of the rest.
        s.mailMultiCommandLine = QStringLiteral("-compose %e -end");
        MailLaunch::Several r = MailLaunch::forSeveral(s, pointers(cs));
        const QString rest = r.cut();
        QCOMPARE(r.request.arguments.size(), 2);
        QCOMPARE(r.request.arguments[0], QStringLiteral("-compose"));
        QVERIFY(r.request.arguments[1].endsWith(u','));
        QVERIFY(rest.endsWith(QStringLiteral(" -end")));
        // Both forms describe the same command, so they still have to agree after a cut.
        QCOMPARE(r.request.arguments.join(u' '), r.request.line);
    }

    void packets_data()
    {
        QTest::addColumn<int>("recipients");
        QTest::addColumn<int>("packet");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("seven in threes") << 7 << 3 << QList<int>{3, 3, 1};
        QTest::newRow("packet larger than the list") << 4 << 10 << QList<int>{4};
        QTest::newRow("one each") << 3 << 1 << QList<int>{1, 1, 1};
        QTest::newRow("exact") << 6 << 3 << QList<int>{3, 3};
        // Without recipients there is no message at all, even though packets() is also given an
        // address to add to every one.
        QTest::newRow("none") << 0 << 3 << QList<int>{};
    }
    void packets()
    {
        QFETCH(int, recipients);
        QFETCH(int, packet);
        QFETCH(QList<int>, sizes);
        QList<MailRecipient> list;
        for (int i = 0; i < recipients; ++i)
            list.append(to(QStringLiteral("r%1@x.fr").arg(i)));
        // This recipient is added to each packet on top of the packet size: with packets of 3, a
        // full message has 4 entries, this one last.
        const QList<MailRecipient> every{MailRecipient{MailRecipient::Bcc, {}, QStringLiteral("archive@x.fr")}};
        const QList<QList<MailRecipient>> result = MailingPlan::packets(list, every, packet);
        // Compared before the loop because a failed QCOMPARE leaves the slot; after it, sizes can
        // be indexed by i without running past its end.
        QCOMPARE(result.size(), sizes.size());
        // messageCount() gets just the two numbers and has to agree with the real split: 7
        // recipients in threes make 3 messages.
        QCOMPARE(MailingPlan::messageCount(recipients, packet), sizes.size());
        qsizetype next = 0;
        for (qsizetype i = 0; i < result.size(); ++i) {
            QCOMPARE(result[i].size(), sizes[i] + 1);
            // next is where the current slice starts, 0, 3 and 6 for seven in threes, so the
            // recipients have to keep the order of the list with none lost or repeated.
            QCOMPARE(result[i].mid(0, sizes[i]), list.mid(next, sizes[i]));
            QCOMPARE(result[i].last(), every.first());
            next += sizes[i];
        }
    }

    void addressEntries()
    {
        ContactDocument doc;
        // Vide has an e-mail address with empty text, which gets no entry: five e-mail addresses
        // in the document give four entries.
        doc.contacts = {contact(QStringLiteral("Martin"), QStringLiteral("Léa"), {QStringLiteral("m@x.fr"), QStringLiteral("m2@x.fr")}),
                        contact(QStringLiteral("Petit"), QString(), {QStringLiteral("p@x.fr")}),
                        contact(QStringLiteral("Vide"), QString(), {QString()}),
                        contact(QStringLiteral("Zoé"), QString(), {QStringLiteral("z@x.fr")})};
        doc.contacts[3].printFlag = 1;
        // The second argument holds contact indexes in the wanted order, and the entries follow
        // it: Zoé is contact 3 but becomes entry 0.
        const QList<MailingAddress> entries = MailingPlan::addresses(doc, {3, 0, 1, 2});
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries[0].text, QStringLiteral("Zoé <z@x.fr>"));
        QCOMPARE(entries[1].text, QStringLiteral("Léa Martin <m@x.fr>"));
        // address is the position in the contact's own list, where 0 is the postal one, so
        // Martin's second e-mail is at 2.
        QCOMPARE(entries[2].address, 2);
        QCOMPARE(entries[2].contact, 0);
        QCOMPARE(entries[3].text, QStringLiteral("Petit <p@x.fr>"));
        // The results are indexes into entries, not contact numbers. Entry 2 is left out because
        // entry 1 already stands for Martin.
        QCOMPARE(MailingPlan::firstPerContact(entries), (QList<int>{0, 1, 3}));
        // Zoé is the one contact with printFlag set; the answer is her entry, 0, and not her
        // contact number, 3.
        QCOMPARE(MailingPlan::firstPerPrintedContact(entries, doc), QList<int>{0});
        // recipient() gives name and address as separate fields, although text shows them joined,
        // and takes the role from its argument.
        QCOMPARE(entries[1].recipient(MailRecipient::Cc), (MailRecipient{MailRecipient::Cc, QStringLiteral("Léa Martin"), QStringLiteral("m@x.fr")}));
        QCOMPARE(MailingPlan::rolePrefix(MailRecipient::Bcc), QStringLiteral("Cci: "));
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestMailTemplate)
#include "tst_mailtemplate.moc"
