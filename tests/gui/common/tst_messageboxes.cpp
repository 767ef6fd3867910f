// Every message box of the program comes from one place: the program's title, the buttons in
// the program's language, the modal guard held while it is shown, a name a test can find.
#include "ModalDriver.h"

#include "app/StringTable.h"
#include "common/MessageBoxes.h"
#include "common/ModalGuard.h"

#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include "TestMain.h"

// Lets the expected answer be a column of the answers_data() table.
Q_DECLARE_METATYPE(MessageBoxes::Button)

namespace {

// One value for each way of showing a box that is tested. The tables store it as an int, and
// show() turns it back into a call.
enum class Helper { Warn, Inform, Ask, AskYesNoCancel, NumberedOkCancel, Composed };

// String table ids of the button labels, compared with the buttons of the shown box.
constexpr int kYes = 10060;
constexpr int kNo = 10061;
constexpr int kCancel = 1066;
constexpr int kOk = 91;

// Maps the answer of askYesNoCancel() to the button type the other helpers use, so that one table
// can hold the expected results of all of them.
MessageBoxes::Button answerOf(DocumentPrompts::Answer answer)
{
    switch (answer) {
    case DocumentPrompts::Answer::Yes: return MessageBoxes::Button::Yes;
    case DocumentPrompts::Answer::No: return MessageBoxes::Button::No;
    case DocumentPrompts::Answer::Cancel: return MessageBoxes::Button::Cancel;
    }
    return MessageBoxes::Button::None;
}

// Shows the box the way its callers do and gives back what they are told.
MessageBoxes::Button show(Helper helper, QWidget* parent)
{
    using namespace MessageBoxes;
    // Blocks until the box is closed, so the driver must be armed before. warn() and inform() have
    // no result to pass on, hence the fixed Ok. ask() gives only a bool, so leaving it with Escape
    // can't be told from No.
    switch (helper) {
    case Helper::Warn: warn(parent, 1062); return Button::Ok;
    case Helper::Inform: inform(parent, 20478); return Button::Ok;
    case Helper::Ask: return ask(parent, 1031) ? Button::Yes : Button::No;
    case Helper::AskYesNoCancel: return answerOf(askYesNoCancel(parent, 1027));
    case Helper::NumberedOkCancel: return exec(parent, numbered(1166, Icon::None, Buttons::OkCancel));
    case Helper::Composed:
        // Sets its own title, name and default button instead of those of a numbered prompt. The
        // markup and the ampersand in the text show whether it is kept as plain text.
        return exec(parent, {.text = QStringLiteral("<b>Dupont</b> & Durand ?"),
                             .icon = Icon::Question,
                             .buttons = Buttons::YesNo,
                             .name = QStringLiteral("confirmMerge"),
                             .defaultButton = Button::No,
                             .title = QStringLiteral("Doublons")});
    }
    return Button::None;
}

} // namespace

// Checks the boxes from the inside, while they are open, and then from the caller's side by the
// answer that comes back. Both tests arm ModalDriver with the expected object name first, so a
// wrong name shows up as a timeout.
class TestMessageBoxes : public QObject
{
    Q_OBJECT

private slots:
    // The timeout flag is shared by the whole program; without this, one failed wait would also
    // fail the rows after it.
    void init() { ModalDriver::resetTimeouts(); }

    void boxesAreBuiltInOnePlace_data()
    {
        QTest::addColumn<int>("helper");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");

        const QString program = StringTable::text(57344);
        // A numbered prompt is found under "prompt" followed by its string id, and its text is the
        // string with that id. NoButton in the last column means that no default button was set.
        QTest::newRow("warning") << int(Helper::Warn) << "prompt1062" << program << StringTable::text(1062)
                                 << int(QMessageBox::Warning) << int(QMessageBox::Ok) << int(QMessageBox::NoButton);
        QTest::newRow("notice") << int(Helper::Inform) << "prompt20478" << program << StringTable::text(20478)
                                << int(QMessageBox::Information) << int(QMessageBox::Ok)
                                << int(QMessageBox::NoButton);
        QTest::newRow("yes/no") << int(Helper::Ask) << "prompt1031" << program << StringTable::text(1031)
                                << int(QMessageBox::Question) << int(QMessageBox::Yes | QMessageBox::No)
                                << int(QMessageBox::NoButton);
        // The one numbered prompt here with an explicit default: Yes, which is why Enter answers
        // Yes in answers_data().
        QTest::newRow("yes/no/cancel") << int(Helper::AskYesNoCancel) << "prompt1027" << program
                                       << StringTable::text(1027) << int(QMessageBox::Question)
                                       << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                                       << int(QMessageBox::Yes);
        QTest::newRow("ok/cancel, no icon") << int(Helper::NumberedOkCancel) << "prompt1166" << program
                                            << StringTable::text(1166) << int(QMessageBox::NoIcon)
                                            << int(QMessageBox::Ok | QMessageBox::Cancel)
                                            << int(QMessageBox::NoButton);
        QTest::newRow("composed") << int(Helper::Composed) << "confirmMerge" << "Doublons"
                                  << "<b>Dupont</b> & Durand ?" << int(QMessageBox::Question)
                                  << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::No);
    }

    void boxesAreBuiltInOnePlace()
    {
        QFETCH(int, helper);
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);

        QWidget parent;
        bool seen = false;
        bool guarded = false;
        // Runs inside the event loop of show() below, so capturing the locals by reference works:
        // they are still alive while the box is open.
        ModalDriver::whenModal(name, [&](QWidget* w) {
            seen = true;
            // Read here because the guard is held only while the box is shown; after show() it
            // must be released again.
            guarded = ModalGuard::instance().isActive();
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            QCOMPARE(box->parentWidget(), &parent);
            QCOMPARE(box->windowTitle(), title);
            QCOMPARE(box->text(), text);
            QCOMPARE(int(box->icon()), icon);
            QCOMPARE(int(box->standardButtons()), buttons);
            // Names and paths from outside never turn into markup.
            QCOMPARE(box->textFormat(), Qt::PlainText);
            QPushButton* chosen = box->defaultButton();
            // defaultButton() is null when none was set, which the table writes as NoButton.
            QCOMPARE(chosen ? int(box->standardButton(chosen)) : int(QMessageBox::NoButton), defaultButton);
            // The buttons speak the program's language whatever Qt's own translation is.
            const QList<std::pair<QMessageBox::StandardButton, int>> texts = {
                {QMessageBox::Ok, kOk}, {QMessageBox::Cancel, kCancel}, {QMessageBox::Yes, kYes}, {QMessageBox::No, kNo}};
            for (const auto& [button, textId] : texts) {
                // button() is null for a button the box does not have, so the one list of labels
                // serves boxes with different buttons.
                if (const QAbstractButton* shown = box->button(button))
                    QCOMPARE(shown->text(), StringTable::text(textId));
            }
            box->reject();
        });
        show(Helper(helper), &parent);
        // Without this, a box that was never found would skip the checks in the action and the
        // test could still look passed.
        QVERIFY(seen);
        QVERIFY(guarded);
        QVERIFY(!ModalGuard::instance().isActive());
        QVERIFY(!ModalDriver::modalTimedOut());
    }

    // What the caller is told for each way out of the box: a button, Enter, Escape.
    void answers_data()
    {
        QTest::addColumn<int>("helper");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("key");    // 0: click the button below
        QTest::addColumn<int>("button"); // the QMessageBox button clicked
        QTest::addColumn<MessageBoxes::Button>("answer");

        using B = MessageBoxes::Button;
        const int click = 0;
        QTest::newRow("warning, Escape") << int(Helper::Warn) << "prompt1062" << int(Qt::Key_Escape) << 0 << B::Ok;
        QTest::newRow("yes/no, Yes") << int(Helper::Ask) << "prompt1031" << click << int(QMessageBox::Yes) << B::Yes;
        QTest::newRow("yes/no, No") << int(Helper::Ask) << "prompt1031" << click << int(QMessageBox::No) << B::No;
        QTest::newRow("yes/no, Escape") << int(Helper::Ask) << "prompt1031" << int(Qt::Key_Escape) << 0 << B::No;
        QTest::newRow("yes/no/cancel, No")
            << int(Helper::AskYesNoCancel) << "prompt1027" << click << int(QMessageBox::No) << B::No;
        QTest::newRow("yes/no/cancel, Enter")
            << int(Helper::AskYesNoCancel) << "prompt1027" << int(Qt::Key_Return) << 0 << B::Yes;
        QTest::newRow("yes/no/cancel, Escape")
            << int(Helper::AskYesNoCancel) << "prompt1027" << int(Qt::Key_Escape) << 0 << B::Cancel;
        QTest::newRow("ok/cancel, OK")
            << int(Helper::NumberedOkCancel) << "prompt1166" << click << int(QMessageBox::Ok) << B::Ok;
        QTest::newRow("ok/cancel, Escape")
            << int(Helper::NumberedOkCancel) << "prompt1166" << int(Qt::Key_Escape) << 0 << B::Cancel;
        // Enter follows the default button, which is No for this box, while Enter on the
        // yes/no/cancel prompt gives Yes.
        QTest::newRow("composed, Enter") << int(Helper::Composed) << "confirmMerge" << int(Qt::Key_Return) << 0
                                         << B::No;
        QTest::newRow("composed, Yes") << int(Helper::Composed) << "confirmMerge" << click << int(QMessageBox::Yes)
                                       << B::Yes;
    }

    void answers()
    {
        QFETCH(int, helper);
        QFETCH(QString, name);
        QFETCH(int, key);
        QFETCH(int, button);
        QFETCH(MessageBoxes::Button, answer);

        QWidget parent;
        // The action closes the box by the key or the click itself, with no reject() afterwards,
        // so the answer checked below comes from that input alone.
        ModalDriver::whenModal(name, [key, button](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            if (key != 0)
                QTest::keyClick(box, Qt::Key(key));
            else
                QTest::mouseClick(box->button(QMessageBox::StandardButton(button)), Qt::LeftButton);
        });
        QCOMPARE(show(Helper(helper), &parent), answer);
        QVERIFY(!ModalDriver::modalTimedOut());
    }
};

ZORVIK_TEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
