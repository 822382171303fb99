/*
 * Sends simulated keys to a real listener and compares the codes it reports with what the focused
 * controls received. The fixture puts a field, a button and a listener on one page, and its type
 * method advances the fixture's clock before each key, so the gaps are chosen rather than
 * measured. A data table covers the rules for length, gap, trimming and focus. The other tests
 * cover dialogs and hidden pages, platform time stamps, Enter shortcuts and a callback that
 * deletes the page.
 */
#include "core/desktop/barcode_scanner_listener.h"

#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/screens.h"
#include "testkit/test_registry.h"

#include <QtGui/QShortcut>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {
constexpr char16_t noCharacterKey = u'\u2190';  // in a typed string: F5, which types nothing

// A page with a field and a button, a listener on it, and counters of what arrived where.
struct ScannerFixture : widgettest::HostFixture {
    QLineEdit* field;
    QPushButton* button;
    BarcodeScannerListener* listener;
    QStringList scans;
    int fieldEnters = 0;
    int buttonClicks = 0;

    explicit ScannerFixture(ScannerOptions options = {}) {
        auto* column = new QVBoxLayout(page);
        field = new QLineEdit(page);
        button = new QPushButton(u"OK"_s, page);
        button->setAutoDefault(true);  // Enter presses it
        column->addWidget(field);
        column->addWidget(button);
        column->addStretch(1);
        field->show();  // a layout shows what it gets only at the next turn of the loop
        button->show();
        // An Enter that gets past the listener shows up as returnPressed on the field or as
        // clicked on the button, so the two counters tell a delivered Enter from a swallowed one.
        QObject::connect(field, &QLineEdit::returnPressed, field, [this] { ++fieldEnters; });
        QObject::connect(button, &QPushButton::clicked, button, [this] { ++buttonClicks; });
        // No clock is passed, so the listener takes the one of the page's host; the gaps made by
        // type() depend on that clock following clock.advance.
        listener = new BarcodeScannerListener(
            page, [this](const QString& code) { scans << code; }, options);
    }

    // Types text into the focused widget, gapMs of clock time before each key, then Enter.
    void type(const QString& text, qint64 gapMs, Qt::Key enter = Qt::Key_Return) {
        for (QChar c : text) {
            clock.advance(gapMs);
            QWidget* to = QApplication::focusWidget();
            if (c == noCharacterKey) {
                QTest::keyClick(to, Qt::Key_F5);
            } else {
                const char ascii = c.toLatin1();
                const bool upper = c.isUpper();
                // With ShiftModifier, keyClick presses the Shift key itself before the letter, so
                // capitals also exercise the listener's modifier branch.
                QTest::keyClick(to, ascii, upper ? Qt::ShiftModifier : Qt::NoModifier);
            }
        }
        // Enter is subject to the same gap as the characters: in a slow row it is out of the burst
        // as well and must reach the focused control.
        clock.advance(gapMs);
        QTest::keyClick(QApplication::focusWidget(), enter,
                        enter == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    }
};
}  // namespace

class BarcodeScannerListenerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void burstsBecomeScans_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<bool>("focusField");
        QTest::addColumn<bool>("ignoreWhileEditing");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("numpadEnter");
        QTest::addColumn<QString>("scan");  // empty: none

        const QString ean = u"4780000000017"_s;
        QTest::newRow("13 digits 10 ms apart") << ean << 10 << true << false << true << false << ean;
        // Each character comes later than the default 80 ms allow and restarts the buffer, so it
        // never holds more than one.
        QTest::newRow("150 ms apart") << ean << 150 << true << false << true << false << QString();
        QTest::newRow("exactly the longest gap") << u"12345"_s << 80 << false << false << true << false << u"12345"_s;
        QTest::newRow("just over it") << u"12345"_s << 81 << false << false << true << false << QString();
        // Three characters are one short of the default minimum of 4.
        QTest::newRow("three characters") << u"123"_s << 10 << true << false << true << false << QString();
        QTest::newRow("shifted letters keep their case")
            << u"AbC-12x"_s << 10 << false << false << true << false << u"AbC-12x"_s;
        QTest::newRow("numpad Enter") << u"98765"_s << 10 << false << false << true << true << u"98765"_s;
        // Six characters are buffered and four remain after trimming, which just meets the
        // minimum.
        QTest::newRow("spaces around are trimmed") << u" 1234 "_s << 10 << true << false << true << false << u"1234"_s;
        QTest::newRow("only spaces") << u"    "_s << 10 << true << false << true << false << QString();
        // F5 clears "12", so only "345" is left at Enter, one too few. In the next row "3456" is
        // left, which is enough.
        QTest::newRow("a key without a character breaks the burst")
            << u"12\u2190345"_s << 10 << false << false << true << false << QString();
        QTest::newRow("the burst starts again after it")
            << u"12\u21903456"_s << 10 << false << false << true << false << u"3456"_s;
        // With ignoreWhileEditing the focused widget decides: the same digits give no scan in the
        // field but do give one on the button.
        QTest::newRow("editing ignored, field focused") << ean << 10 << true << true << true << false << QString();
        QTest::newRow("editing ignored, button focused") << ean << 10 << false << true << true << false << ean;
        QTest::newRow("disabled") << ean << 10 << true << false << false << false << QString();
    }
    void burstsBecomeScans() {
        QFETCH(QString, typed);
        QFETCH(int, gapMs);
        QFETCH(bool, focusField);
        QFETCH(bool, ignoreWhileEditing);
        QFETCH(bool, enabled);
        QFETCH(bool, numpadEnter);
        QFETCH(QString, scan);
        ScannerOptions options;
        options.ignoreWhileEditing = ignoreWhileEditing;
        options.enabled = enabled;
        ScannerFixture f(options);
        QWidget* focus = focusField ? static_cast<QWidget*>(f.field) : f.button;
        focus->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), focus);
        // The tick is shared by the whole process and keeps its count from earlier rows, so only
        // its growth can be compared.
        const int tickBefore = scannerScanTick().value();
        int tickSignals = 0;
        // The tick outlives this function while the lambda refers to the local counter. Using a
        // local context object ends the connection on return, and as it is declared after the
        // counter it is destroyed first.
        QObject receiver;
        connect(&scannerScanTick(), &ScanTick::changed, &receiver, [&] { ++tickSignals; });

        f.type(typed, gapMs, numpadEnter ? Qt::Key_Enter : Qt::Key_Return);

        const bool scanned = !scan.isEmpty();
        QCOMPARE(f.scans, scanned ? QStringList{scan} : QStringList{});
        QCOMPARE(scannerScanTick().value() - tickBefore, scanned ? 1 : 0);
        QCOMPARE(tickSignals, scanned ? 1 : 0);
        // The Enter of a scan is swallowed; any other Enter reaches the focused control.
        QCOMPARE(f.fieldEnters + f.buttonClicks, scanned ? 0 : 1);
        // The characters always reach the field.
        QString expectedText = focusField ? typed : QString();
        expectedText.remove(noCharacterKey);
        QCOMPARE(f.field->text(), expectedText);
    }

    void aPageUnderADialogOrHiddenHearsNothing() {
        ScannerFixture f;
        QStringList dialogScans;
        auto* content = new QLineEdit();
        // Both listeners filter the whole application and see the same keys; being covered by the
        // dialog is what silences the one on the page. This one is owned by content and goes with
        // it.
        new BarcodeScannerListener(content, [&](const QString& code) { dialogScans << code; });
        OverlayDialog* dialog = f.host->open(content);

        f.type(u"11112222"_s, 10);
        QVERIFY(f.scans.isEmpty());
        // The dialog on top hears its own scan.
        QCOMPARE(dialogScans, QStringList{u"11112222"_s});

        dialog->dismiss();
        testkit::settle();
        f.button->setFocus();
        f.type(u"33334444"_s, 10);
        QCOMPARE(f.scans, QStringList{u"33334444"_s});

        f.page->setEnabled(false);  // as under the lock
        f.type(u"55556666"_s, 10);
        // The page is enabled again before it is hidden, so the last burst tests visibility alone.
        // Hiding takes the focus away from the button, hence the focus on the window.
        f.page->setEnabled(true);
        f.page->hide();  // as under another route
        f.window->setFocus();
        f.type(u"77778888"_s, 10);
        QCOMPARE(f.scans, QStringList{u"33334444"_s});
    }

    // Events as a busy platform delivers them: the clock moved on between keys, their own time
    // stamps did not; and keys without text are read from their labels.
    void platformTimestampsStillTellABurst_data() {
        QTest::addColumn<int>("stampGapMs");
        QTest::addColumn<bool>("scans");
        QTest::newRow("stamps 10 ms apart") << 10 << true;
        QTest::newRow("stamps 150 ms apart") << 150 << false;
    }
    void platformTimestampsStillTellABurst() {
        QFETCH(int, stampGapMs);
        QFETCH(bool, scans);
        ScannerFixture f;
        f.button->setFocus();
        // The stamps start above 0 because the listener treats 0 as no stamp. They run 5010, 5020
        // and so on in the first row, and 5150, 5300 in the second.
        quint64 stamp = 5000;
        auto send = [&](Qt::Key key, Qt::KeyboardModifiers mods) {
            // A gap of 150 ms on the clock exceeds the default limit of 80, so the burst can be
            // recognised by the stamps alone.
            f.clock.advance(150);
            stamp += stampGapMs;
            // The empty text makes the listener use the key labels: A and B with Shift stay
            // capital, C becomes "c", and the result "ABc1" has exactly the minimum length.
            QKeyEvent press(QEvent::KeyPress, key, mods, QString());
            press.setTimestamp(stamp);
            QApplication::sendEvent(QApplication::focusWidget(), &press);
        };
        for (Qt::Key k : {Qt::Key_A, Qt::Key_B}) send(k, Qt::ShiftModifier);
        for (Qt::Key k : {Qt::Key_C, Qt::Key_1}) send(k, Qt::NoModifier);
        send(Qt::Key_Return, Qt::NoModifier);
        QCOMPARE(f.scans, scans ? QStringList{u"ABc1"_s} : QStringList{});
    }

    void aScanDoesNotFireAnEnterShortcut() {
        ScannerFixture f;
        int fired = 0;
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Return), f.page);
        connect(shortcut, &QShortcut::activated, this, [&] { ++fired; });
        f.button->setAutoDefault(false);
        f.button->setFocus();
        f.type(u"12345678"_s, 10);
        QCOMPARE(f.scans, QStringList{u"12345678"_s});
        QCOMPARE(fired, 0);
        // The slow repeat gives no code, so the listener leaves the override unclaimed and the
        // shortcut fires. This proves that the zero above was not due to a shortcut that never
        // works.
        f.type(u"12345678"_s, 150);
        QCOMPARE(fired, 1);
    }

    void theCallbackMayCloseThePage() {
        ScannerFixture f;
        QPointer<QWidget> page = f.page;
        QPointer<BarcodeScannerListener> listener = f.listener;
        // Qt calls the filter installed last first, so this listener handles the Enter and deletes
        // the page, along with the other listener, while the application is still delivering the
        // key.
        new BarcodeScannerListener(f.window.get(), [&](const QString&) { delete page.data(); });
        // The keys go to the window rather than to a control on the page, so their receiver
        // survives the deletion.
        f.window->setFocus();
        f.type(u"12345678"_s, 10);
        QVERIFY(page.isNull());
        QVERIFY(listener.isNull());
    }
};

BEXLORA_TEST(BarcodeScannerListenerTest)
#include "barcode_scanner_listener_test.moc"
