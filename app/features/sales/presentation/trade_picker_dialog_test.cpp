/*
 * Opens both dialogs on a real overlay layer, drives them through their fields, boxes and keys,
 * and compares what they show and the value they close with. The tests share one small catalogue,
 * whose gaps are chosen to force the fallbacks for unit, currency and price type. A fixture holds
 * the open dialog and yields an invalid QVariant while it has not finished, which is how a refused
 * submit is told from an accepted one. Expected messages are in Uzbek, so the language is put back
 * after each test.
 */
#include "features/sales/presentation/trade_picker_dialog.h"

#include "shared/format/display_text.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;

namespace {

using sales::TradePickerDialog;
using sales::TradePickerInput;

// The defaults describe an active base unit with the ratio 1/1, whose entry in the box is just its
// name.
sales::ProductUnitOption pickerUnit(qint64 id, const QString& name, const QString& num = u"1"_s,
                                    const QString& den = u"1"_s, bool active = true) {
    sales::ProductUnitOption u;
    u.id = id;
    // Kept different from id, so code that mixed up the two ids would not pass by chance.
    u.unitId = id * 10;
    u.name = name;
    u.baseUnitsNumerator = num;
    u.baseUnitsDenominator = den;
    u.isActive = active;
    return u;
}

// Pieces and boxes of 12, in UZS and USD; the box has no wholesale price in USD.
sales::ProductTradeCatalog pickerCatalog() {
    sales::ProductTradeCatalog c;
    c.unitsCurrenciesV1 = true;
    // The ratio is written "12.000" so that the entry "quti (12/1)" also proves the zeros are
    // trimmed. The third unit is inactive and must not be offered.
    c.units = {pickerUnit(1, u"dona"_s), pickerUnit(2, u"quti"_s, u"12.000"_s, u"1"_s),
               pickerUnit(3, u"old"_s, u"1"_s, u"1"_s, false)};
    c.currencies = {{1, u"UZS"_s}, {2, u"USD"_s}};
    // Each row is unit id, currency id, price type and price. Only the piece in UZS has a
    // wholesale price, so a wholesale picker falls back to sale for the other pairs.
    c.prices = {{1, 1, u"sale"_s, u"12500.00"_s},
                {1, 1, u"wholesale"_s, u"11000.00"_s},
                {2, 1, u"sale"_s, u"150000.00"_s},
                {1, 2, u"sale"_s, u"1.000000"_s},
                {2, 2, u"sale"_s, u"12.500000"_s}};
    return c;
}

// A dialog open on the layer, so that its result can be read.
struct PickerFixture {
    explicit PickerFixture(QSize window = {1280, 800}) : host(window) {}

    widgettest::HostFixture host;
    // Null until open() has run; result() allows for that.
    OverlayDialog* dialog = nullptr;

    // The default width is the one showTradePickerDialog() uses; the text fit test passes 380, as
    // showPriceEditDialog() does. Pending events are processed so that the dialog is on screen
    // before a test looks at it.
    template <typename Content>
    Content* open(Content* content, int width = 440) {
        dialog = host.host->open(content, {.width = width});
        QCoreApplication::processEvents();
        return content;
    }
    // Invalid both before the dialog finishes and when it finishes without a value, so an invalid
    // result alone does not tell an open dialog from a cancelled one.
    QVariant result() const { return dialog && dialog->isFinished() ? dialog->resultValue() : QVariant(); }
};

}  // namespace

class TradePickerDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Runs after each data row as well. noTextIsCutOff() switches the language, and other tests
    // compare Uzbek messages.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void opening_data() {
        QTest::addColumn<std::optional<qint64>>("unit");
        QTest::addColumn<std::optional<qint64>>("currency");
        QTest::addColumn<QString>("unitText");
        QTest::addColumn<QString>("currencyText");
        QTest::addColumn<QString>("price");
        // The box in USD costs "12.500000" in the catalogue and has to show as "12.5".
        QTest::newRow("as asked") << std::optional<qint64>(2) << std::optional<qint64>(2) << u"quti (12/1)"_s
                                  << u"USD"_s << u"12.5"_s;
        // Unit 3 exists but is inactive, so the picker starts at the first active unit, the piece.
        QTest::newRow("inactive unit") << std::optional<qint64>(3) << std::optional<qint64>(1) << u"dona"_s << u"UZS"_s
                                       << u"12500"_s;
        // Currency 9 is not in the catalogue, so the smallest id is taken, which is UZS.
        QTest::newRow("unknown currency")
            << std::optional<qint64>(1) << std::optional<qint64>(9) << u"dona"_s << u"UZS"_s << u"12500"_s;
    }
    void opening() {
        QFETCH(std::optional<qint64>, unit);
        QFETCH(std::optional<qint64>, currency);
        QFETCH(QString, unitText);
        QFETCH(QString, currencyText);
        QFETCH(QString, price);
        PickerFixture f;
        TradePickerInput in;
        in.title = u"Cola"_s;
        in.catalog = pickerCatalog();
        in.initialUnitOptionId = unit;
        in.initialCurrencyId = currency;
        in.initialQuantity = u"2.000"_s;
        auto* d = f.open(new TradePickerDialog(in));
        QCOMPARE(d->unitBox()->currentText(), unitText);
        QCOMPARE(d->unitBox()->count(), 2);  // the inactive unit is not offered
        QCOMPARE(d->currencyBox()->currentText(), currencyText);
        QCOMPARE(d->quantityEdit()->text(), u"2"_s);
        QCOMPARE(d->priceEdit()->text(), price);
        QVERIFY(d->saveButton()->isEnabled());
    }

    // Long names from the service (product, unit, currency) are shown cut wherever they show;
    // the chosen unit keeps its whole name.
    void longNamesAreShownCut() {
        PickerFixture f;
        const QString huge(100'000, u'x');
        TradePickerInput in;
        in.title = u"Cola "_s + huge;
        in.catalog = pickerCatalog();
        in.catalog.units.first().name = huge;
        in.catalog.currencies[1] = huge;
        in.initialUnitOptionId = 1;
        in.initialCurrencyId = 1;
        auto* d = f.open(new TradePickerDialog(in));
        // Covers the title and both suffixes at once, since each is a QLabel fed with one of the
        // long names.
        for (const QLabel* label : d->findChildren<QLabel*>())
            QVERIFY2(label->text().size() <= format::displayTextLimit, qPrintable(label->text().left(40)));
        // findChild() returns the title only because the dialog creates that label first; another
        // label created before it would break this line and the same check in noTextIsCutOff().
        QVERIFY(d->findChild<QLabel*>()->text().startsWith(u"Cola x"_s));
        for (const QComboBox* box : {d->unitBox(), d->currencyBox()})
            for (int i = 0; i < box->count(); ++i) QVERIFY(box->itemText(i).size() <= format::displayTextLimit);
        // Needs no typing: the default quantity of 1 and the catalogue price of 12500 pass the
        // checks. The result then carries the unit itself, not the shortened text of its entry.
        d->submit();
        QCOMPARE(f.result().value<sales::ProductTradeSelection>().unitOption.name, huge);
    }

    // The first round has no currency, the second has units that are all inactive. submit() is
    // called directly because a disabled button would not reach it, and it must return without
    // closing.
    void withoutUnitsOrCurrenciesSaveIsOff() {
        for (int missing = 0; missing < 2; ++missing) {
            PickerFixture f;
            TradePickerInput in;
            in.catalog = pickerCatalog();
            if (missing == 0)
                in.catalog.currencies.clear();
            else
                for (sales::ProductUnitOption& u : in.catalog.units) u.isActive = false;
            auto* d = f.open(new TradePickerDialog(in));
            QVERIFY(!d->saveButton()->isEnabled());
            d->submit();
            QVERIFY(!f.result().isValid());
        }
    }

    // Another unit or currency requotes the price, discarding what was typed; wholesale falls
    // back to the sale price where it has none.
    void choosingRequotes() {
        PickerFixture f;
        TradePickerInput in;
        in.catalog = pickerCatalog();
        in.initialUnitOptionId = 1;
        in.initialCurrencyId = 1;
        in.priceType = u"wholesale"_s;
        auto* d = f.open(new TradePickerDialog(in));
        // The piece in UZS has its own wholesale price, so no fallback happens yet.
        QCOMPARE(d->priceEdit()->text(), u"11000"_s);
        d->priceEdit()->setText(u"9999"_s);
        d->quantityEdit()->setText(u"3"_s);
        // setCurrentIndex() does not emit activated, the signal the dialog listens to, so it is
        // emitted by hand to stand for the user's choice.
        d->currencyBox()->setCurrentIndex(1);
        emit d->currencyBox()->activated(1);
        // The typed 9999 is gone. The piece has no wholesale price in USD, so its sale price
        // "1.000000" is shown as "1".
        QCOMPARE(d->priceEdit()->text(), u"1"_s);
        d->unitBox()->setCurrentIndex(1);
        emit d->unitBox()->activated(1);
        QCOMPARE(d->priceEdit()->text(), u"12.5"_s);
        // Requoting twice must leave the typed quantity alone.
        QCOMPARE(d->quantityEdit()->text(), u"3"_s);
        d->submit();
        const auto chosen = f.result().value<sales::ProductTradeSelection>();
        QCOMPARE(chosen.unitOption.id, qint64(2));
        QCOMPARE(chosen.currencyId, qint64(2));
        QCOMPARE(chosen.quantityText, u"3"_s);
        // The text sent is the one in the field, "12.5", not the catalogue's "12.500000".
        QCOMPARE(chosen.unitPriceText, u"12.5"_s);
    }

    void submitChecksQuantityThenPrice_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("error");  // empty: closes
        QTest::addColumn<QString>("sentQuantity");
        // The message asks for a positive number with at most six decimals, and the refused rows
        // below are built around that.
        const QString qtyError = u"Musbat son kiriting (ko‘pi bilan 6 kasr xona)"_s;
        // The price "12 500" also tests that inner spaces are dropped; the test body expects
        // "12500" for a row that closes.
        QTest::newRow("comma is the point") << u" 1,5 "_s << u"12 500"_s << QString() << u"1.5"_s;
        QTest::newRow("zero") << u"0"_s << u"1"_s << qtyError << QString();
        // One decimal more than the six allowed.
        QTest::newRow("seven decimals") << u"1.0000001"_s << u"1"_s << qtyError << QString();
        QTest::newRow("fifteen digits") << u"123456789012345"_s << u"1"_s << qtyError << QString();
        // Both fields are wrong here, and only the quantity may be reported.
        QTest::newRow("both wrong: quantity first") << u"0"_s << QString() << qtyError << QString();
        QTest::newRow("no price") << u"2"_s << QString() << u"Narxni kiriting"_s << QString();
    }
    void submitChecksQuantityThenPrice() {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, error);
        QFETCH(QString, sentQuantity);
        PickerFixture f;
        TradePickerInput in;
        in.catalog = pickerCatalog();
        // No unit or currency is asked for, so the picker starts at the piece in UZS.
        auto* d = f.open(new TradePickerDialog(in));
        d->quantityEdit()->setText(quantity);
        d->priceEdit()->setText(price);
        d->submit();
        if (error.isEmpty()) {
            const auto chosen = f.result().value<sales::ProductTradeSelection>();
            QCOMPARE(chosen.quantityText, sentQuantity);
            QCOMPARE(chosen.unitPriceText, u"12500"_s);
        } else {
            QVERIFY(!f.result().isValid());
            // isVisible() is true only if the window and the dialog around the label are shown as
            // well, which is why the test needs the open layer.
            QVERIFY(d->errorLabel()->isVisible());
            QCOMPARE(d->errorLabel()->text(), error);
        }
    }

    void aPriceTheSellerMayNotEditStaysReadOnly() {
        PickerFixture f;
        TradePickerInput in;
        in.catalog = pickerCatalog();
        // With no prices the field starts blank, and the seller cannot fill it, so the picker has
        // no price to submit.
        in.catalog.prices.clear();
        in.allowPriceEdit = false;
        auto* d = f.open(new TradePickerDialog(in));
        QVERIFY(d->priceEdit()->isReadOnly());
        QCOMPARE(d->priceEdit()->text(), QString());
        // Return in a read-only price must not submit. The direct submit() below does run the
        // checks, and the default quantity passes, so the missing price is what gets reported.
        QTest::keyClick(d->priceEdit(), Qt::Key_Return);
        QVERIFY(!f.result().isValid());
        d->submit();
        QCOMPARE(d->errorLabel()->text(), u"Narxni kiriting"_s);
        testkit::saveScreenshot(f.host.window.get(), u"trade_picker_read_only"_s);
    }

    void priceEdit_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("price");  // 0: refused
        // 12500.5 has an exact binary form, so the comparison of doubles in the test body needs no
        // tolerance.
        QTest::newRow("spaces and comma") << u"12 500,5"_s << 12500.5;
        QTest::newRow("empty") << QString() << 0.0;
        QTest::newRow("zero") << u"0"_s << 0.0;
        QTest::newRow("two points") << u"1.2.3"_s << 0.0;
    }
    void priceEdit() {
        QFETCH(QString, typed);
        QFETCH(double, price);
        PickerFixture f;
        auto* d = f.open(new sales::PriceEditDialog(u"12000"_s, u"UZS"_s));
        // The old price must be fully selected on opening, so that typing replaces it.
        QCOMPARE(d->priceEdit()->selectedText(), u"12000"_s);
        d->priceEdit()->setText(typed);
        // Ticked so that the accepted row also proves the box reaches the result.
        d->catalogBox()->setChecked(true);
        QTest::keyClick(d->priceEdit(), Qt::Key_Return);
        if (price > 0) {
            QCOMPARE(f.result().value<sales::PriceEditResult>(), (sales::PriceEditResult{price, true}));
        } else {
            QVERIFY(!f.result().isValid());
            // These refusals are not about size or decimals, so they share the plain message.
            QCOMPARE(d->errorLabel()->text(), u"Narx noto'g'ri"_s);
        }
    }

    // Both dialogs as a seller meets them at the smallest window and a wide one, in both
    // languages: a long product and unit name with the refusal of a typed quantity under them,
    // and the price edit refusing a price.
    void noTextIsCutOff_data() { testkit::addWindowRows(); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        const QString title = u"Kungaboqar yog'i «Oltin vodiy» 5 litr, plastik idishda, blokda 4 dona"_s;
        {
            // Each dialog has its own scope, so the first window is gone before the second opens.
            PickerFixture f(window);
            TradePickerInput in;
            in.title = title;
            in.catalog = pickerCatalog();
            // Only the name changes; the ratio stays 12/1 and is added after the name, whose own
            // brackets are left as they are.
            in.catalog.units[1].name = u"blok (4 x 5 litr)"_s;
            in.initialUnitOptionId = 2;
            in.initialCurrencyId = 1;
            auto* d = f.open(new TradePickerDialog(in));
            // Zero is refused, which puts the error line into the layout that is measured.
            d->quantityEdit()->setText(u"0"_s);
            d->submit();
            testkit::settle(20);
            QCOMPARE(d->findChild<QLabel*>()->text(), title);
            QCOMPARE(d->unitBox()->currentText(), u"blok (4 x 5 litr) (12/1)"_s);
            QCOMPARE(d->priceEdit()->text(), u"150000"_s);
            QVERIFY(d->errorLabel()->isVisible());
            const QStringList problems = testkit::textFitProblems(f.dialog->frame());
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
            // The name carries window size and language, so rows do not overwrite each other's
            // pictures; an empty return fails the test.
            QVERIFY(!testkit::saveScreenshot(
                         f.host.window.get(),
                         u"trade_picker_%1x%2_%3"_s.arg(window.width()).arg(window.height()).arg(language))
                         .isEmpty());
        }
        {
            PickerFixture f(window);
            auto* d = f.open(new sales::PriceEditDialog(u"12500"_s, u"UZS"_s), 380);
            // Two points make the text unreadable as a number, so the price error is showing when
            // the layout is measured.
            d->priceEdit()->setText(u"1.2.3"_s);
            d->submit();
            testkit::settle(20);
            QVERIFY(d->errorLabel()->isVisible());
            const QStringList problems = testkit::textFitProblems(f.dialog->frame());
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
            QVERIFY(!testkit::saveScreenshot(
                         f.host.window.get(),
                         u"price_edit_%1x%2_%3"_s.arg(window.width()).arg(window.height()).arg(language))
                         .isEmpty());
        }
    }
};

// Registers the class with the test runner. The moc include after it is needed because a class
// with Q_OBJECT is defined in this source file and not in a header.
BEXLORA_TEST(TradePickerDialogTest)
#include "trade_picker_dialog_test.moc"
