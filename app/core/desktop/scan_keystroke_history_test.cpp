#include "core/desktop/scan_keystroke_history.h"

#include "core/desktop/barcode_scanner_listener.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screens.h"
#include "testkit/test_registry.h"

#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// Two fields on a page with a scanner and the history, a field outside the page, and the
// values the page keeps from each field's user edits.
struct HistoryFixture : widgettest::HostFixture {
    QLineEdit* quantity;
    QLineEdit* price;  // groups its digits as they are typed, as the money fields do
    QLineEdit* outside;
    ScanKeystrokeHistory* history;
    QStringList scans;
    QString keptQuantity;
    QStringList edits;  // every textEdited of the quantity field
    QLineEdit* restored = nullptr;

    HistoryFixture() {
        auto* column = new QVBoxLayout(page);
        quantity = new QLineEdit(page);
        price = new QLineEdit(page);
        column->addWidget(quantity);
        column->addWidget(price);
        outside = new QLineEdit(window.get());
        window->layout()->addWidget(outside);
        for (QLineEdit* e : {quantity, price, outside}) e->show();
        QObject::connect(quantity, &QLineEdit::textEdited, quantity, [this](const QString& text) {
            keptQuantity = text;
            edits << text;
        });
        QObject::connect(price, &QLineEdit::textEdited, price, [this](const QString& text) {
            QString digits = text;
            digits.remove(u' ');
            for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, u' ');
            if (digits != text) price->setText(digits);
        });
        history = new ScanKeystrokeHistory(page);
        ScannerOptions options;
        options.ignoreWhileEditing = false;
        new BarcodeScannerListener(
            page,
            [this](const QString& code) {
                scans << code;
                restored = history->restoreFocused(code);
            },
            options);
    }

    // At a person's pace: no burst.
    void typeSlowly(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        for (QChar c : text) {
            clock.advance(300);
            QTest::keyClick(edit, c.toLatin1());
        }
    }
    // A scanner: 13 keys 10 ms apart into the focused field, then Enter.
    void scan(const QString& code) {
        clock.advance(500);
        for (QChar c : code) {
            clock.advance(10);
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        }
        clock.advance(10);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
};

const QString historyCode = u"4780001234567"_s;

}  // namespace

class ScanKeystrokeHistoryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // The focused field gets back what it held before the burst, as a user's edit, so a value
    // kept from its edits follows; a formatted field comes back formatted.
    void theFocusedFieldComesBackAsBeforeTheBurst_data() {
        QTest::addColumn<bool>("inPrice");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a quantity") << false << u"2"_s << u"2"_s;
        QTest::newRow("an empty quantity") << false << QString() << QString();
        QTest::newRow("a grouped price") << true << u"12000"_s << u"12 000"_s;
    }
    void theFocusedFieldComesBackAsBeforeTheBurst() {
        QFETCH(bool, inPrice);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        HistoryFixture f;
        QLineEdit* field = inPrice ? f.price : f.quantity;
        f.typeSlowly(field, typed);
        QCOMPARE(field->text(), shown);
        f.scan(historyCode);
        QCOMPARE(f.scans, QStringList{historyCode});
        QCOMPARE(f.restored, field);
        QCOMPARE(field->text(), shown);
        if (!inPrice) {
            QCOMPARE(f.keptQuantity, shown);
            QCOMPARE(f.edits.last(), shown);
        }
    }

    // Keys that type nothing are not the scanner's: Backspace between digits counts for none.
    void onlyCharacterKeysCount() {
        HistoryFixture f;
        f.typeSlowly(f.quantity, u"25"_s);
        QTest::keyClick(f.quantity, Qt::Key_Backspace);
        f.typeSlowly(f.quantity, u"3"_s);
        QCOMPARE(f.quantity->text(), u"23"_s);
        QCOMPARE(f.history->before(f.quantity, 1), std::optional<QString>(u"2"_s));
        QCOMPARE(f.history->before(f.quantity, 2), std::optional<QString>(u"2"_s));
        QCOMPARE(f.history->before(f.quantity, 3), std::optional<QString>(QString()));
        QCOMPARE(f.history->before(f.quantity, 4), std::nullopt);
        QCOMPARE(f.history->before(f.price, 1), std::nullopt);
    }

    // A field that did not take the whole code, and a field outside the page, stay as they are.
    void aFieldWithoutTheWholeBurstStays() {
        HistoryFixture f;
        f.price->setFocus();
        f.clock.advance(500);
        for (QChar c : historyCode.left(6)) {
            f.clock.advance(10);
            QTest::keyClick(f.price, c.toLatin1());
        }
        f.quantity->setFocus();
        for (QChar c : historyCode.mid(6)) {
            f.clock.advance(10);
            QTest::keyClick(f.quantity, c.toLatin1());
        }
        f.clock.advance(10);
        QTest::keyClick(f.quantity, Qt::Key_Return);
        QCOMPARE(f.scans, QStringList{historyCode});
        QCOMPARE(f.restored, nullptr);
        QCOMPARE(f.quantity->text(), historyCode.mid(6));

        f.typeSlowly(f.outside, u"7"_s);
        f.scan(historyCode);
        QCOMPARE(f.history->restoreFocused(historyCode), nullptr);
        QCOMPARE(f.outside->text(), u"7"_s + historyCode);
    }
};

BEXLORA_TEST(ScanKeystrokeHistoryTest)
#include "scan_keystroke_history_test.moc"
