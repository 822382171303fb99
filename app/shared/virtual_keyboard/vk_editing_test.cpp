/*
 * Drives the keyboard's editing functions against real Qt widgets and checks text, caret and edit
 * signals afterwards. The table-driven test builds one field per row, focuses it, feeds the row's
 * steps through run() and compares the outcome; most rows exist for both a QLineEdit and a
 * QTextEdit, so the two paths must behave alike. A second test uses a small form to check Enter,
 * focus movement and the case where no text field has the focus. Focus has to be set before a step
 * runs, because the functions find their field through it.
 */
#include "shared/virtual_keyboard/vk_editing.h"

#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

using namespace Qt::StringLiterals;

namespace {
const QString flag = u"\U0001F1FA\U0001F1FF"_s;  // two regional indicators: one flag, four code units
const QString smile = u"\U0001F600"_s;           // one surrogate pair

// Translates one step of a table row into a call. The text after "insert:" is passed on as it
// stands, so a single step may carry several characters.
void run(const QString& step) {
    if (step.startsWith(u"insert:"))
        vk::insert(step.mid(7));
    else if (step == u"backspace")
        vk::backspace();
    else if (step == u"left")
        vk::move(-1);
    else if (step == u"right")
        vk::move(1);
    else if (step == u"clear")
        vk::clear();
    else if (step == u"enter")
        vk::enter();
    else
        QFAIL(qPrintable(u"unknown step "_s + step));
}
}  // namespace

class VkEditingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // Each row: a real field with its text and selection, the keys pressed, and what the field
    // holds afterwards; "edited" says whether the field reported a user edit.
    void keysEditTheFocusedField_data() {
        // The columns are filled by position with <<, so their order and types must match both the
        // rows below and the QFETCH calls in the test.
        QTest::addColumn<QString>("kind");   // line, text
        QTest::addColumn<QString>("setup");  // "", digits, max3, readonly
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("edited");

        // The same rows run for both field kinds; the kind goes in front of the row name, which
        // keeps the names distinct in the output.
        for (const QString kind : {u"line"_s, u"text"_s}) {
            auto row = [&](const char* name) {
                return &QTest::newRow(qPrintable(kind + u": "_s + QLatin1String(name)));
            };
            *row("insert at the caret") << kind << QString() << u"125"_s << 2 << 2 << QStringList{u"insert:00"_s}
                                        << u"12005"_s << 4 << true;
            *row("replace a selection") << kind << QString() << u"abcdef"_s << 3 << 5 << QStringList{u"insert:X"_s}
                                        << u"abcXf"_s << 4 << true;
            *row("backspace removes a selection")
                << kind << QString() << u"abcdef"_s << 3 << 5 << QStringList{u"backspace"_s} << u"abcf"_s << 3 << true;
            *row("backspace at the start")
                << kind << QString() << u"abc"_s << 0 << 0 << QStringList{u"backspace"_s} << u"abc"_s << 0 << false;
            *row("backspace over an emoji flag")
                << kind << QString() << u"ab"_s + flag << 6 << 6 << QStringList{u"backspace"_s} << u"ab"_s << 2 << true;
            *row("backspace over a combining mark")
                << kind << QString() << u"xe\u0301"_s << 3 << 3 << QStringList{u"backspace"_s} << u"x"_s << 1 << true;
            *row("left steps over a surrogate pair") << kind << QString() << u"a"_s + smile + u"b"_s << 3 << 3
                                                     << QStringList{u"left"_s} << u"a"_s + smile + u"b"_s << 1 << false;
            // One unit to the right would land inside the pair; the next insert would split it.
            *row("right then insert beside a surrogate pair")
                << kind << QString() << u"a"_s + smile + u"b"_s << 1 << 1 << QStringList{u"right"_s, u"insert:x"_s}
                << u"a"_s + smile + u"xb"_s << 4 << true;
            *row("a selection collapses beyond its start")
                << kind << QString() << u"abcdef"_s << 2 << 4 << QStringList{u"left"_s} << u"abcdef"_s << 1 << false;
            *row("a selection collapses beyond its end")
                << kind << QString() << u"abcdef"_s << 2 << 4 << QStringList{u"right"_s} << u"abcdef"_s << 5 << false;
            *row("caret moves stop at the ends")
                << kind << QString() << u"ab"_s << 2 << 2 << QStringList{u"right"_s, u"left"_s, u"left"_s, u"left"_s}
                << u"ab"_s << 0 << false;
            *row("clear") << kind << QString() << u"abc"_s << 1 << 1 << QStringList{u"clear"_s} << QString() << 0
                          << true;
            *row("a read-only field takes nothing")
                << kind << u"readonly"_s << u"abc"_s << 3 << 3 << QStringList{u"insert:x"_s, u"backspace"_s} << u"abc"_s
                << 3 << false;
        }
        // The letter is refused and the digit accepted, so "12" becomes "123". The edited flag is
        // true because of the second step.
        QTest::newRow("line: a validator drops letters")
            << u"line"_s << u"digits"_s << u"12"_s << 2 << 2 << QStringList{u"insert:a"_s, u"insert:3"_s} << u"123"_s
            << 3 << true;
        // With "ab" and a maximum of 3 there is room for one unit. The emoji needs two, so it is
        // dropped whole; "cd" is then cut to "c", giving "abc".
        QTest::newRow("line: the maximum length cuts at whole characters")
            << u"line"_s << u"max3"_s << u"ab"_s << 2 << 2 << QStringList{u"insert:"_s + smile, u"insert:cd"_s}
            << u"abc"_s << 3 << true;
        // Replacing the "a" frees one unit, 3 - (3 - 1) = 1, so "z" fits although the field was
        // full.
        QTest::newRow("line: a full field still takes a replacement")
            << u"line"_s << u"max3"_s << u"abc"_s << 0 << 1 << QStringList{u"insert:z"_s} << u"zbc"_s << 1 << true;
        // Covers the multi-line kind alone, because Enter in a one-line field is a key press and
        // leaves no line break in the text.
        QTest::newRow("text: enter breaks the line")
            << u"text"_s << QString() << u"ab"_s << 1 << 1 << QStringList{u"enter"_s} << u"a\nb"_s << 2 << true;
    }
    void keysEditTheFocusedField() {
        QFETCH(QString, kind);
        QFETCH(QString, setup);
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        QFETCH(int, caret);
        QFETCH(bool, edited);

        widgettest::HostFixture f;
        int edits = 0;
        QWidget* field = nullptr;
        // These two closures hide the field kind, so the comparisons at the end are written once
        // for both widgets.
        std::function<QString()> value;
        std::function<int()> position;
        if (kind == u"line") {
            auto* line = f.setContent(new QLineEdit());
            // The text goes in before the validator, the length limit and the read-only flag, so
            // the row starts from exactly the text it names.
            line->setText(text);
            if (setup == u"digits")
                line->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), line));
            if (setup == u"max3") line->setMaxLength(3);
            line->setReadOnly(setup == u"readonly");
            // The selection comes after the other setup, since setText() moves the caret to the
            // end and drops a selection. A row with equal start and end gets a plain caret.
            if (selEnd > selStart)
                line->setSelection(selStart, selEnd - selStart);
            else
                line->setCursorPosition(selStart);
            // textEdited leaves out programmatic setText() calls, so counting it shows that the
            // keyboard's changes arrive as user edits.
            connect(line, &QLineEdit::textEdited, this, [&] { ++edits; });
            value = [line] { return line->text(); };
            position = [line] { return line->cursorPosition(); };
            field = line;
        } else {
            auto* edit = f.setContent(new QTextEdit());
            edit->setAcceptRichText(false);
            edit->setPlainText(text);
            edit->setReadOnly(setup == u"readonly");
            QTextCursor c = edit->textCursor();
            // The first position sets the anchor and the second, with KeepAnchor, the caret; equal
            // values give a collapsed selection.
            c.setPosition(selStart);
            c.setPosition(selEnd, QTextCursor::KeepAnchor);
            edit->setTextCursor(c);
            // QTextEdit has no textEdited signal, so the broader textChanged is counted. It has to
            // be connected after setPlainText(), or the setup itself would count as an edit.
            connect(edit, &QTextEdit::textChanged, this, [&] { ++edits; });
            value = [edit] { return edit->toPlainText(); };
            position = [edit] { return edit->textCursor().position(); };
            field = edit;
        }
        field->setFocus();
        // Without the focus target() would return null and the steps would do nothing, and rows
        // that expect no change would pass for the wrong reason.
        QCOMPARE(QApplication::focusWidget(), field);

        for (const QString& step : steps) run(step);
        QCOMPARE(value(), expected);
        QCOMPARE(position(), caret);
        // Whether an edit was reported is compared, not how many, because a row can hold several
        // steps and one step can raise more than one signal.
        QCOMPARE(edits > 0, edited);
    }

    // Checks the effects that depend on surrounding widgets: submitting from a one-line field and
    // walking the focus through the form.
    void enterAndTabActLikeTheirKeys() {
        widgettest::HostFixture f;
        auto* form = f.setContent(new QWidget());
        auto* layout = new QVBoxLayout(form);
        // Qt's default tab order follows creation, so the focus is expected to go from search to
        // notes to save.
        auto* search = new QLineEdit(form);
        auto* notes = new QTextEdit(form);
        auto* save = new QPushButton(u"Saqlash"_s, form);
        layout->addWidget(search);
        layout->addWidget(notes);
        layout->addWidget(save);
        int submitted = 0;
        connect(search, &QLineEdit::returnPressed, this, [&] { ++submitted; });
        testkit::settle();

        search->setFocus();
        vk::insert(u"olma"_s);
        vk::enter();
        // One press and release must submit once, and the Return must not add to the text or clear
        // it.
        QCOMPARE(submitted, 1);
        QCOMPARE(search->text(), u"olma"_s);

        // Tab moves on, also out of a multi-line field, which keeps taking typed tabs itself.
        vk::focusNext();
        QCOMPARE(QApplication::focusWidget(), notes);
        vk::focusNext();
        QCOMPARE(QApplication::focusWidget(), save);
        // An empty text proves that the second Tab moved the focus without being typed into the
        // notes.
        QCOMPARE(notes->toPlainText(), QString());
        // focusNext() switches this property on for the moment of the key press; false here shows
        // that the earlier value was put back.
        QVERIFY(!notes->tabChangesFocus());
        // Nothing focused that can be typed into: the edits do nothing.
        QCOMPARE(vk::target(), nullptr);
        // The button has the focus and no enclosing text field, so the insert must not fall back
        // to the field used before.
        vk::insert(u"x"_s);
        QCOMPARE(notes->toPlainText(), QString());
    }
};

BEXLORA_TEST(VkEditingTest)
#include "vk_editing_test.moc"
