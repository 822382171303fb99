/*
 * Drives a real ChatInputField on a shown page with synthetic keys, clipboard pastes and input
 * method events, then checks the text, the sendRequested signal, the height and the focus. Every
 * test that needs a field builds its own InputFieldFixture, so no text or focus carries over from
 * one case to the next. The two data-driven tests pair a _data function, which lists the rows,
 * with a body that runs once per row and fetches its columns by name. The system clipboard is the
 * one thing the cases share, and paste() overwrites it before reading it.
 */
#include "shared/widgets/chat_input_field.h"

#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethodEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

// The data tables below have columns of these types, and QTest handles column values by their
// metatype.
Q_DECLARE_METATYPE(Qt::Key)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// A field on a shown page, 420 wide, after a line edit that Tab leaves from.
struct InputFieldFixture {
    // The fixture deletes neither widget below: both belong to the column through Qt parentage, so
    // the pointers hold only while the page does.
    widgettest::HostFixture host{{800, 600}};
    QLineEdit* before = nullptr;
    ChatInputField* field = nullptr;

    explicit InputFieldFixture(ChatInputFieldOptions options = {}) {
        auto* column = new QWidget(host.page);
        auto* layout = new QVBoxLayout(column);
        before = new QLineEdit(column);
        field = new ChatInputField(std::move(options), column);
        // A fixed width makes the wrapping, and with it the line count, independent of the size of
        // the host.
        field->setFixedWidth(420);
        layout->addWidget(before);
        layout->addWidget(field);
        // Takes up the spare height below the field.
        layout->addStretch();
        host.setContent(column);
        // Lets pending layout and show events run, so a test may read heights and focus right
        // after building the fixture.
        QCoreApplication::processEvents();
    }

    // Pastes at the edit's current cursor through its own paste slot, so the limit is tested on
    // the way a user's paste takes.
    void paste(const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        field->edit()->paste();
    }
};

}  // namespace

class ChatInputFieldTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // Enter sends and types nothing; Shift keeps its line break; a composition keeps the key.
    void enterSendsUnlessShiftOrComposing_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("composing");
        QTest::addColumn<int>("sends");
        QTest::addColumn<QString>("textAfter");
        // The body types "hi" before the key under test, so textAfter is "hi" plus whatever that
        // key adds.
        QTest::newRow("Enter") << Qt::Key_Return << Qt::KeyboardModifiers() << false << 1 << u"hi"_s;
        QTest::newRow("numpad Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier) << false << 1
                                      << u"hi"_s;
        QTest::newRow("Shift+Enter") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << 0
                                     << u"hi\n"_s;
        QTest::newRow("Shift+numpad Enter")
            << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::KeypadModifier) << false << 0
            << u"hi\n"_s;
        // The empty textAfter is a filler: the body does not compare the text while a composition
        // is open.
        QTest::newRow("Enter while composing") << Qt::Key_Return << Qt::KeyboardModifiers() << true << 0 << QString();
        QTest::newRow("another key") << Qt::Key_A << Qt::KeyboardModifiers() << false << 0 << u"hia"_s;
    }
    void enterSendsUnlessShiftOrComposing() {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, composing);
        QFETCH(int, sends);
        QFETCH(QString, textAfter);
        InputFieldFixture f;
        // Listens before the first key, so a send caused by typing the letters would be counted
        // too.
        QSignalSpy sent(f.field, &ChatInputField::sendRequested);
        f.field->edit()->setFocus();
        QTest::keyClicks(f.field->edit(), u"hi"_s);
        if (composing) {
            // A preedit without a commit string leaves the composition open, which is the state
            // the next key has to meet.
            QInputMethodEvent preedit(u"sal"_s, {});
            QApplication::sendEvent(f.field->edit(), &preedit);
            QVERIFY(f.field->isComposing());
        }
        QTest::keyClick(f.field->edit(), key, modifiers);
        QCOMPARE(sent.count(), sends);
        if (!composing) QCOMPARE(f.field->text(), textAfter);
        // Only the key going down counts.
        QTest::keyRelease(f.field->edit(), key, modifiers);
        QCOMPARE(sent.count(), sends);
    }

    // Typing and pasting stop at the limit, whatever the way in; no limit lets everything in.
    void inputStopsAtMaxLength_data() {
        QTest::addColumn<std::optional<int>>("maxLength");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("expected");
        const QString big(5000, u'x');
        // The limit is a count of QString units, so for plain letters the result is simply the
        // first maxLength of them.
        QTest::newRow("chat: a 5,000 paste keeps 4,000")
            << std::optional<int>(4000) << QString() << 0 << big << QString(4000, u'x');
        QTest::newRow("AI support: keeps 1,000")
            << std::optional<int>(1000) << QString() << 0 << big << QString(1000, u'x');
        // An empty optional means no limit, unlike a limit of 0.
        QTest::newRow("no limit") << std::optional<int>() << QString() << 0 << big << big;
        // With limit 5 and "ab" present there is room for 3: "123" goes in at position 1, "45" is
        // dropped and the "b" after the cursor survives.
        QTest::newRow("inside the text: the head of the paste fits, the tail stays")
            << std::optional<int>(5) << u"ab"_s << 1 << u"12345"_s << u"a123b"_s;
        // The emoji takes two UTF-16 units. After "ab" only one of the three is left, and half a
        // surrogate pair is no character, so the emoji is dropped whole.
        QTest::newRow("never half an emoji") << std::optional<int>(3) << QString() << 0 << u"ab\U0001F600"_s << u"ab"_s;
    }
    void inputStopsAtMaxLength() {
        QFETCH(std::optional<int>, maxLength);
        QFETCH(QString, existing);
        QFETCH(int, cursor);
        QFETCH(QString, pasted);
        QFETCH(QString, expected);
        InputFieldFixture f({.maxLength = maxLength});
        f.field->setText(existing);
        // textCursor() returns a copy, so the moved cursor has to be set back before the paste
        // will use it.
        QTextCursor at = f.field->edit()->textCursor();
        at.setPosition(cursor);
        f.field->edit()->setTextCursor(at);
        f.paste(pasted);
        QCOMPARE(f.field->text(), expected);
    }

    // Typing, line breaks and an input method's commit stop at the limit too.
    void typingAtTheLimitAddsNothing() {
        InputFieldFixture f({.maxLength = 4000});
        // One short of the limit: "b" is the 4,000th character, so "c", the line break and the
        // commit below must all be refused.
        f.field->setText(QString(3999, u'a'));
        f.field->edit()->setFocus();
        QTest::keyClicks(f.field->edit(), u"bc"_s);
        QTest::keyClick(f.field->edit(), Qt::Key_Return, Qt::ShiftModifier);
        QInputMethodEvent commit;
        commit.setCommitString(u"salom"_s);
        QApplication::sendEvent(f.field->edit(), &commit);
        QCOMPARE(f.field->text().size(), 4000);
        QVERIFY(f.field->text().endsWith(u"ab"_s));
        // A commit is cut to the room left.
        f.field->edit()->textCursor().deletePreviousChar();
        // The cursor is a temporary copy, yet deleting through it changes the edit's own document.
        f.field->edit()->textCursor().deletePreviousChar();
        // The deletions took the "b" and one "a", leaving 3,998 characters and room for two: only
        // "sa" of "salom" goes in, and the text ends in "asa".
        QApplication::sendEvent(f.field->edit(), &commit);
        QVERIFY(f.field->text().endsWith(u"asa"_s));
        // So is a text set by the program.
        f.field->setText(QString(4100, u'z'));
        QCOMPARE(f.field->text().size(), 4000);
    }

    // One to six lines, then it scrolls inside; shorter text shrinks it again.
    void growsFromOneToSixLines() {
        InputFieldFixture f;
        // The empty field's height is the reference that clearing must bring back at the end.
        const int oneLine = f.field->height();
        QCOMPARE(f.field->visibleLines(), 1);
        f.field->setText(u"1\n2\n3"_s);
        QCOMPARE(f.field->visibleLines(), 3);
        QVERIFY(f.field->height() > oneLine);
        f.field->setText(u"1\n2\n3\n4\n5\n6"_s);
        const int sixLines = f.field->height();
        QCOMPARE(f.field->visibleLines(), 6);
        // A scroll range of 0 means all six lines are in view, so the sixth is not yet reached by
        // scrolling.
        QCOMPARE(f.field->edit()->verticalScrollBar()->maximum(), 0);
        f.field->setText(u"1\n2\n3\n4\n5\n6\n7"_s);
        QCOMPARE(f.field->visibleLines(), 6);
        // The seventh line must leave the height alone and show up as scroll range instead.
        QCOMPARE(f.field->height(), sixLines);
        QVERIFY(f.field->edit()->verticalScrollBar()->maximum() > 0);
        // A long line wraps and counts as the lines it takes.
        f.field->setText(QString(400, u'w').replace(u"wwwww"_s, u"wwww "_s));
        // The text is 80 groups of "wwww " with no line break in it, so more than one line can
        // only come from wrapping at the spaces.
        QVERIFY(f.field->visibleLines() > 1);
        f.field->clear();
        QCOMPARE(f.field->visibleLines(), 1);
        QCOMPARE(f.field->height(), oneLine);
    }

    // The field is no focus stop of its own: Tab lands in its edit, and goes on from there.
    void tabReachesTheEditAndLeavesIt() {
        InputFieldFixture f({.hint = u"Xabar yozing…"_s});
        QCOMPARE(f.field->edit()->placeholderText(), u"Xabar yozing…"_s);
        // Makes sure that the Tab below, and not the showing, is what brings the focus here.
        QVERIFY(!f.field->edit()->hasFocus());
        f.before->setFocus();
        QTest::keyClick(f.before, Qt::Key_Tab);
        QVERIFY(f.field->edit()->hasFocus());
        QTest::keyClick(f.field->edit(), Qt::Key_Tab);
        QVERIFY(!f.field->edit()->hasFocus());
        // Losing the focus is not enough: the key must not have typed a tab on its way out.
        QVERIFY(!f.field->text().contains(u'\t'));
    }

    void autofocusTakesTheFocusWhenShown() {
        InputFieldFixture f({.autofocus = true});
        // The test sets no focus itself, so it must come from the field's first showing, which the
        // fixture has already let happen.
        QVERIFY(f.field->edit()->hasFocus());
    }
};

BEXLORA_TEST(ChatInputFieldTest)
#include "chat_input_field_test.moc"
