/*
 * Exercises the calculator as a user would, sending mouse and key events to a dialog opened over a
 * page and comparing the labels, lit keys, clipboard and open dialogs with what is expected. A
 * fixture built inside each test puts a focused text field on the page first, so keystrokes that
 * miss the dialog have somewhere to land. Flashes run on the fixture's clock, which the tests
 * advance by hand instead of waiting.
 */
#include "features/calculator/presentation/calculator_dialog.h"

#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {
struct CalculatorFixture {
    widgettest::HostFixture f;
    QLineEdit* pageField = nullptr;
    // Guarded because closing may destroy the dialog while a test still holds the fixture. calc is
    // a plain pointer and must not be used after that.
    QPointer<OverlayDialog> dialog;
    CalculatorDialog* calc = nullptr;

    CalculatorFixture() {
        pageField = f.setContent(new QLineEdit());
        // The page gets the focus before the dialog opens, so the dialog has to take it over for
        // typed keys to arrive.
        pageField->setFocus();
        dialog = showCalculatorDialog(f.page);
        calc = dialog ? qobject_cast<CalculatorDialog*>(dialog->content()) : nullptr;
        testkit::settle();
    }
    QString shown() const { return calc->displayLabel()->text(); }
    // Sends to whichever widget has the focus, not to calc, so a test also fails if the focus is
    // in the wrong place. Note that sendKeyEvent() takes the text before the modifiers, the
    // reverse of this helper.
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& text = {}) {
        QTest::sendKeyEvent(QTest::KeyAction::Click, QApplication::focusWidget(), k, text, m);
    }
    // k must be a string on the keypad, "×" and not "*", since keyButton() gives nullptr for
    // others.
    void click(const QString& k) { QTest::mouseClick(calc->keyButton(k), Qt::LeftButton); }
};
}  // namespace

class CalculatorDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Language and theme are application-wide, so they are put back after each test and each data
    // row, even a failed one.
    void cleanup() {
        l10n::setLanguage(u"uz");
        AppTheme::apply(Brightness::Light);
    }

    // Each typed string is fed in one character at a time, where \n stands for Return and \b for
    // Backspace.
    void theKeyboardWorksTheCalculator_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("star multiplies") << u"12*3="_s << u"36"_s;
        QTest::newRow("x multiplies") << u"12x3="_s << u"36"_s;
        QTest::newRow("Enter gives the result") << u"12+3\n"_s << u"15"_s;
        QTest::newRow("comma is the point") << u"1,5+1,5="_s << u"3"_s;
        // The result is cut, not rounded; rounding would end in 7.
        QTest::newRow("slash divides, cut after nine places") << u"2/3="_s << u"0.666666666"_s;
        // 10% is taken of the waiting 200, which makes 20, and the sum appears without an equals
        // key.
        QTest::newRow("percent of the operand") << u"200+10%"_s << u"220"_s;
        QTest::newRow("division by zero is an error, not a crash") << u"7/0="_s << u"Error"_s;
        QTest::newRow("the next number after an error starts afresh") << u"7/0=5+1="_s << u"6"_s;
        QTest::newRow("C alone clears") << u"123c"_s << u"0"_s;
        QTest::newRow("backspace deletes the last digit") << u"1234\b"_s << u"123"_s;
        QTest::newRow("grouped display") << u"1234567.5"_s << u"1 234 567.5"_s;
    }
    void theKeyboardWorksTheCalculator() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        CalculatorFixture c;
        QVERIFY(c.calc);
        for (QChar ch : typed) {
            if (ch == u'\n')
                c.key(Qt::Key_Return);
            else if (ch == u'\b')
                c.key(Qt::Key_Backspace);
            else {
                // Qt's letter codes are the capital letters' codes, so "x" becomes Key_A + 23,
                // which is Key_X. The digits and signs used here have codes equal to their
                // characters.
                const int k = ch.isLetter() ? Qt::Key_A + (ch.toUpper().unicode() - u'A') : ch.unicode();
                c.key(Qt::Key(k), Qt::NoModifier, QString(ch));
            }
        }
        QCOMPARE(c.shown(), shown);
    }

    void theNumericKeypadMapsItsKeys() {
        CalculatorFixture c;
        const auto pad = Qt::KeypadModifier;
        c.key(Qt::Key_9, pad, u"9"_s);
        c.key(Qt::Key_Slash, pad, u"/"_s);
        c.key(Qt::Key_4, pad, u"4"_s);
        c.key(Qt::Key_Asterisk, pad, u"*"_s);
        c.key(Qt::Key_2, pad, u"2"_s);
        // Sent without text, so the key code alone must produce the result. Operations run from
        // left to right: 9 ÷ 4 is 2.25, and times 2 is 4.5.
        c.key(Qt::Key_Enter, pad);
        QCOMPARE(c.shown(), u"4.5"_s);
        c.key(Qt::Key_Delete);
        QCOMPARE(c.shown(), u"0"_s);
    }

    void ctrlCCopiesTheNumberWithoutSpaces() {
        CalculatorFixture c;
        for (const QString& k : {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"."_s, u"5"_s}) c.click(k);
        QCOMPARE(c.shown(), u"1 234 567.5"_s);
        // The event carries the text "c" as well; were it treated as a calculator key, it would
        // clear the number.
        c.key(Qt::Key_C, Qt::ControlModifier, u"c"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"1234567.5"_s);
        // Copying does not clear.
        QCOMPARE(c.shown(), u"1 234 567.5"_s);
    }

    void thePendingOperatorStaysLitAndPressesFlash() {
        CalculatorFixture c;
        c.click(u"1"_s);
        c.click(u"2"_s);
        c.click(u"5"_s);
        c.click(u"0"_s);
        c.click(u"+"_s);
        QCOMPARE(c.calc->pendingLabel()->text(), u"1 250 +"_s);
        QVERIFY(c.calc->keyButton(u"+"_s)->isHighlighted());
        c.click(u"7"_s);
        QVERIFY(c.calc->keyButton(u"7"_s)->isHighlighted());
        // Advancing by exactly flashMs is enough to end the flash.
        testkit::advance(c.f.clock, CalculatorDialog::flashMs);
        // The flash of 7 is over; + stays lit while it is pending.
        QVERIFY(!c.calc->keyButton(u"7"_s)->isHighlighted());
        QVERIFY(c.calc->keyButton(u"+"_s)->isHighlighted());
        QVERIFY(!testkit::saveScreenshot(c.f.window.get(), u"calculator_dialog"_s).isEmpty());
        AppTheme::apply(Brightness::Dark);
        testkit::settle();
        QVERIFY(!testkit::saveScreenshot(c.f.window.get(), u"calculator_dialog_dark"_s).isEmpty());
        AppTheme::apply(Brightness::Light);
        // A second operator first completes the waiting sum, 1250 + 7, so 1257 becomes the new
        // operand and the light moves from + to ×.
        c.click(u"×"_s);
        testkit::advance(c.f.clock, CalculatorDialog::flashMs);
        QVERIFY(!c.calc->keyButton(u"+"_s)->isHighlighted());
        QVERIFY(c.calc->keyButton(u"×"_s)->isHighlighted());
        QCOMPARE(c.calc->pendingLabel()->text(), u"1 257 ×"_s);
        c.click(u"C"_s);
        testkit::advance(c.f.clock, CalculatorDialog::flashMs);
        QVERIFY(!c.calc->keyButton(u"×"_s)->isHighlighted());
        QCOMPARE(c.calc->pendingLabel()->text(), QString());

        // After the mouse was used, typing still reaches the calculator, never the page.
        c.pageField->setFocus();
        // The focus was just put on the page; this click must bring it back through press(), or
        // the typed 2 would miss the calculator.
        c.click(u"4"_s);
        c.key(Qt::Key_2, Qt::NoModifier, u"2"_s);
        QCOMPARE(c.shown(), u"42"_s);
        QCOMPARE(c.pageField->text(), QString());
    }

    // One press and 13 repeats make 14 fives, of which the engine keeps nine.
    void holdingAKeyRepeatsItUpToNineDigits() {
        CalculatorFixture c;
        QTest::sendKeyEvent(QTest::KeyAction::Press, QApplication::focusWidget(), Qt::Key_5, u"5"_s, Qt::NoModifier);
        for (int i = 0; i < 13; ++i) {
            // The final true marks the event as an auto-repeat, as sent while a key is held down.
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, u"5"_s, true);
            QApplication::sendEvent(QApplication::focusWidget(), &repeat);
        }
        QTest::sendKeyEvent(QTest::KeyAction::Release, QApplication::focusWidget(), Qt::Key_5, u"5"_s, Qt::NoModifier);
        QCOMPARE(c.shown(), u"555 555 555"_s);
    }

    // The longest number over a pending operation, and an error, at the smallest and a wide
    // window in both languages: nothing is cut off.
    void theDialogShowsWhole_data() { testkit::addWindowRows(); }
    void theDialogShowsWhole() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        // Set before the fixture is built, so the dialog is created in the tested language.
        l10n::setLanguage(language);
        CalculatorFixture c;
        c.f.window->resize(window);
        // Ends the flash first so that the last key is not lit in the screenshot. A failed QVERIFY
        // normally returns only from this lambda, so the test goes on to the next case.
        const auto expectWhole = [&](const QString& name) {
            testkit::advance(c.f.clock, CalculatorDialog::flashMs);
            testkit::settle(50);
            const QStringList problems = testkit::textFitProblems(c.dialog);
            QVERIFY2(problems.isEmpty(), qPrintable(name + u":\n"_s + problems.join(u'\n')));
            QVERIFY(
                !testkit::saveScreenshot(c.f.window.get(), u"%1_%2_%3"_s.arg(name).arg(window.width()).arg(language))
                     .isEmpty());
        };
        // Puts 987654321 with × on the pending line and the same nine digits in the display,
        // filling both at once.
        for (const QString& k : {u"9"_s, u"8"_s, u"7"_s, u"6"_s, u"5"_s, u"4"_s, u"3"_s, u"2"_s, u"1"_s, u"×"_s, u"9"_s,
                                 u"8"_s, u"7"_s, u"6"_s, u"5"_s, u"4"_s, u"3"_s, u"2"_s, u"1"_s})
            c.click(k);
        expectWhole(u"calculator_fit_long"_s);
        // Starts with C to drop the long multiplication; 7 ÷ 0 then brings up the error text.
        for (const QString& k : {u"C"_s, u"7"_s, u"÷"_s, u"0"_s, u"="_s}) c.click(k);
        expectWhole(u"calculator_fit_error"_s);
    }

    void itClosesByEscTheCloseButtonOrAClickOutside_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << u"esc"_s;
        QTest::newRow("close button") << u"button"_s;
        QTest::newRow("click outside") << u"outside"_s;
    }
    void itClosesByEscTheCloseButtonOrAClickOutside() {
        QFETCH(QString, how);
        CalculatorFixture c;
        QCOMPARE(c.calc->closeButton()->toolTip(), u"Yopish (Esc)"_s);
        if (how == u"esc")
            c.key(Qt::Key_Escape);
        else if (how == u"button")
            QTest::mouseClick(c.calc->closeButton(), Qt::LeftButton);
        else
            overlaytest::clickOutside(c.dialog);
        testkit::settle();
        // Either outcome counts as closed: the dialog object is already destroyed, or it still
        // exists but is finished.
        QVERIFY(c.dialog.isNull() || c.dialog->isFinished());
        QVERIFY(c.f.host->dialogs().isEmpty());
        // A new opening starts at 0.
        c.dialog = showCalculatorDialog(c.f.page);
        // calc still refers to the first dialog's content, so the new calculator is reached
        // through the new dialog.
        QCOMPARE(qobject_cast<CalculatorDialog*>(c.dialog->content())->displayLabel()->text(), u"0"_s);
    }
};

// The .moc include after this is needed because the Q_OBJECT class is defined in a source file,
// not a header.
BEXLORA_TEST(CalculatorDialogTest)
#include "calculator_dialog_test.moc"
