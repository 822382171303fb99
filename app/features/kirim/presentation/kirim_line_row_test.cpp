#include "features/kirim/presentation/kirim_line_row.h"

#include "core/currency/currency_providers.h"
#include "core/units/shop_unit_providers.h"
#include "features/suppliers/suppliers_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screenshot.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

namespace {

using RowAnswer = testkit::Gate<QList<KirimProduct>>;

QCoro::Task<QList<KirimProduct>> rowAnswerWhenOpened(RowAnswer gate) { co_return co_await gate.wait(); }

KirimProduct rowProduct(qint64 id, const QString& name) {
    KirimProduct p;
    p.id = id;
    p.name = name;
    return p;
}

ShopUnit rowUnit(qint64 id, const QString& name, std::optional<QString> shortName = std::nullopt) {
    ShopUnit u;
    u.id = id;
    u.name = name;
    u.shortName = std::move(shortName);
    return u;
}

CurrencyInfo rowCurrency(qint64 id, std::optional<QString> code) {
    CurrencyInfo c;
    c.id = id;
    c.code = std::move(code);
    return c;
}

// The shop's units and currencies (so'm 1, dollar 2, a currency without a code 9), the goods
// receipt's default currency 1, and a window.
struct RowFixture {
    explicit RowFixture(std::vector<Override> extra = {}, QSize window = {1280, 800})
        : tc(overrides(std::move(extra))), screen(window) {}
    ~RowFixture() {
        for (RowAnswer& answer : answers)
            if (!answer.isOpen()) answer.open({});
        screen.window.reset();
        QCoreApplication::processEvents();
    }

    static std::vector<Override> overrides(std::vector<Override> extra) {
        std::vector<Override> all{
            currentShopUnitsProvider.overrideWithValue(ApiResult<QList<ShopUnit>>(
                QList<ShopUnit>{rowUnit(1, u"dona"_s), rowUnit(5, u"Kilogramm"_s, u"KG"_s)})),
            shopCurrenciesProvider.overrideWithValue(ApiResult<QList<CurrencyInfo>>(
                QList<CurrencyInfo>{rowCurrency(1, u"UZS"_s), rowCurrency(2, u"USD"_s), rowCurrency(9, std::nullopt)})),
            kirimDefaultCurrencyIdProvider.overrideWithValue(1)};
        for (Override& o : extra) all.push_back(std::move(o));
        return all;
    }

    // The inputs of the page's redraw: the search records its queries and waits for the test.
    KirimLineRowInputs inputs() {
        KirimLineRowInputs in;
        in.line = linePtr;
        in.search = [this](QString query) {
            asked << query;
            answers << RowAnswer();
            return rowAnswerWhenOpened(answers.last());
        };
        in.onChanged = [this] { ++changes; };
        in.onBind = [this] { ++binds; };
        in.onProduct = [this](const KirimProduct& p) { picked << p.id; };
        in.onRemove = [this] { ++removes; };
        return in;
    }
    KirimLineRow* open(KirimLineRowInputs in) {
        row = screen.setContent(new KirimLineRow(tc, std::move(in)));
        QCoreApplication::processEvents();
        return row;
    }
    KirimLineRow* open() { return open(inputs()); }
    // The page's redraw with the same inputs.
    void redraw(const std::function<void(KirimLineRowInputs&)>& change = {}) {
        KirimLineRowInputs in = inputs();
        in.index = row->inputs().index;
        in.locked = row->inputs().locked;
        in.fx = row->inputs().fx;
        in.saleFx = row->inputs().saleFx;
        in.costDecimals = row->inputs().costDecimals;
        in.saleCurrencyAllowed = row->inputs().saleCurrencyAllowed;
        in.saleEditable = row->inputs().saleEditable;
        in.costEditable = row->inputs().costEditable;
        if (change) change(in);
        row->update(std::move(in));
    }
    void typeName(const QString& text) {
        row->nameField()->setFocus();
        QTRY_VERIFY(row->nameField()->hasFocus());
        QTest::keyClicks(row->nameField(), text);
    }
    QStringList shownOptions() const {
        QStringList out;
        if (KirimProductOptions* o = row->suggestions())
            for (const KirimProduct& p : o->options()) out << p.displayName();
        return out;
    }

    testkit::TestContainer tc;
    widgettest::HostFixture screen;
    std::shared_ptr<KirimLine> linePtr = std::make_shared<KirimLine>();
    KirimLine& line = *linePtr;
    KirimLineRow* row = nullptr;
    QStringList asked;
    QList<RowAnswer> answers;
    int changes = 0;
    int binds = 0;
    int removes = 0;
    QList<qint64> picked;
};

}  // namespace

class KirimLineRowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() { l10n::setLanguage(u"uz"); }

    // A single letter never asks; "abc" typed quickly asks once, for "abc", 250 ms after the
    // last key; each edit is in the line at once.
    void typingFastAsksOnceForTheLastText() {
        RowFixture f;
        f.open();
        f.typeName(u"a"_s);
        f.tc.advance(1000);
        QVERIFY(f.asked.isEmpty());
        QTest::keyClicks(f.row->nameField(), u"bc"_s);
        QCOMPARE(f.line.name, u"abc"_s);
        QCOMPARE(f.changes, 3);
        f.tc.advance(249);
        QVERIFY(f.asked.isEmpty());
        f.tc.advance(1);
        QCOMPARE(f.asked, QStringList{u"abc"_s});
        f.answers.last().open({rowProduct(1, u"Olma"_s), rowProduct(2, u"Olcha"_s)});
        QCOMPARE(f.shownOptions(), (QStringList{u"Olma"_s, u"Olcha"_s}));
        f.tc.advance(1000);
        QCOMPARE(f.asked.size(), 1);
    }

    // An answer for "ab" that comes after the text became "abc" is not shown, before or after
    // the answer for "abc".
    void aLateAnswerForAnOlderTextIsNotShown() {
        RowFixture f;
        f.open();
        f.typeName(u"ab"_s);
        f.tc.advance(250);
        QTest::keyClicks(f.row->nameField(), u"c"_s);
        f.tc.advance(250);
        QCOMPARE(f.asked, (QStringList{u"ab"_s, u"abc"_s}));
        f.answers[0].open({rowProduct(1, u"Old"_s)});
        QCOMPARE(f.row->suggestions(), nullptr);
        f.answers[1].open({rowProduct(2, u"New"_s)});
        QCOMPARE(f.shownOptions(), QStringList{u"New"_s});

        // Back to "ab" and on to "abx" before its wait ends: nothing more is asked for "ab".
        QTest::keyClick(f.row->nameField(), Qt::Key_Backspace);
        QTest::keyClicks(f.row->nameField(), u"x"_s);
        f.tc.advance(250);
        QCOMPARE(f.asked, (QStringList{u"ab"_s, u"abc"_s, u"abx"_s}));
    }

    // The keys move the highlight, Enter picks nothing, a click picks; the pick goes to the page.
    void aClickPicksASuggestion() {
        RowFixture f;
        f.open();
        f.typeName(u"ol"_s);
        f.tc.advance(250);
        f.answers.last().open({rowProduct(1, u"Olma"_s), rowProduct(2, u"Olcha"_s)});
        KirimProductOptions* options = f.row->suggestions();
        QVERIFY(options);
        QCOMPARE(options->parentWidget(), f.row->window());
        QTest::keyClick(f.row->nameField(), Qt::Key_Down);
        QCOMPARE(options->highlighted(), 1);
        QTest::keyClick(f.row->nameField(), Qt::Key_Return);
        QVERIFY(f.picked.isEmpty());
        QVERIFY(f.row->suggestions());
        QTest::mouseClick(options, Qt::LeftButton, {}, QPoint(40, options->height() - 12));
        QCOMPARE(f.picked, QList<qint64>{2});
        QCOMPARE(f.row->suggestions(), nullptr);
    }

    // A suggestion's second line: the code, the stock with its unit, the price in its currency.
    void aSuggestionShowsCodeStockAndPrice() {
        KirimProduct p = rowProduct(1, u"Cola"_s);
        QCOMPARE(KirimProductOptions::subtitleOf(p), QString());
        p.code = u"478"_s;
        p.quantity = 12.5;
        p.unitLabel = u" dona "_s;
        p.price = 9000;
        p.currencyCode = u"UZS"_s;
        QCOMPARE(KirimProductOptions::subtitleOf(p), u"478 · Qoldiq: 12.5 dona · 9 000 UZS"_s);
        p.code = u""_s;
        p.unitLabel.reset();
        p.price = 0;
        QCOMPARE(KirimProductOptions::subtitleOf(p), u"Qoldiq: 12.5"_s);
    }

    // A line bound to a product shows the product's name instead of the field and asks
    // nothing; the link chip (no product) and "almashtirish" (a product) open the search.
    void aBoundLineShowsItsProduct() {
        RowFixture f;
        f.line.code = u"478"_s;
        f.open();
        QVERIFY(f.row->nameField()->isVisible());
        QVERIFY(f.row->bindChip()->isVisible());
        QVERIFY(!f.row->replaceLink()->isVisible());
        QCOMPARE(f.row->codeLabel()->text(), u"478"_s);
        QTest::mouseClick(f.row->bindChip(), Qt::LeftButton);
        QCOMPARE(f.binds, 1);

        KirimProduct cola = rowProduct(4, u"cola"_s);
        cola.title = u"Cola 1.5"_s;
        f.line.product = cola;
        f.redraw();
        QVERIFY(!f.row->nameField()->isVisible());
        QCOMPARE(f.row->productLabel()->text(), u"Cola 1.5"_s);
        QVERIFY(!f.row->bindChip()->isVisible());
        QVERIFY(f.row->replaceLink()->isVisible());
        QCOMPARE(f.row->replaceLink()->text(), u"almashtirish"_s);
        QTest::mouseClick(f.row->replaceLink(), Qt::LeftButton);
        QCOMPARE(f.binds, 2);
        f.row->nameField()->setText(u"olma"_s);
        emit f.row->nameField()->textEdited(u"olma"_s);
        f.tc.advance(1000);
        QVERIFY(f.asked.isEmpty());
        f.redraw([](KirimLineRowInputs& in) { in.locked = true; });
        QVERIFY(!f.row->replaceLink()->isVisible());
    }

    // The so'm hints of dollar prices, in exact decimals: 2.5 USD at 12 650 is about 31 625
    // so'm; 3 of them sum to 7.5 USD over 94 875 so'm. (The dollar sum itself is formatMoney's,
    // on doubles on purpose: 1.005 shows as 1.)
    void dollarPricesShowTheirSoms_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<double>("fx");
        QTest::addColumn<QString>("costHint");  // empty: none
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("som");  // empty: none
        QTest::newRow("the Part's line") << u"3"_s << u"2.5"_s << u"0"_s << 12650.0 << u"≈ 31 625 so‘m"_s
                                         << u"7.5 USD"_s << u"94 875 so‘m"_s;
        QTest::newRow("half a cent up, where doubles fall short")
            << u"1"_s << u"1.005"_s << u"0"_s << 1.0 << u"≈ 1 so‘m"_s << u"1 USD"_s << u"1.01 so‘m"_s;
        QTest::newRow("a discount") << u"2"_s << u"1 000"_s << u"12.5"_s << 12650.0 << u"≈ 12 650 000 so‘m"_s
                                    << u"1 750 USD"_s << u"22 137 500 so‘m"_s;
        QTest::newRow("no price") << u"3"_s << u""_s << u"0"_s << 12650.0 << QString() << u"0 USD"_s << QString();
    }
    void dollarPricesShowTheirSoms() {
        QFETCH(QString, quantity);
        QFETCH(QString, cost);
        QFETCH(QString, discount);
        QFETCH(double, fx);
        QFETCH(QString, costHint);
        QFETCH(QString, sum);
        QFETCH(QString, som);
        RowFixture f;
        f.line.quantity = quantity;
        f.line.cost = cost;
        f.line.discountPercent = discount;
        KirimLineRowInputs in = f.inputs();
        in.fx = fx;
        f.open(std::move(in));
        QCOMPARE(f.row->costHint()->isVisible(), !costHint.isEmpty());
        if (!costHint.isEmpty()) QCOMPARE(f.row->costHint()->text(), costHint);
        QCOMPARE(f.row->sumLabel()->text(), sum);
        QCOMPARE(f.row->somLabel()->isVisible(), !som.isEmpty());
        if (!som.isEmpty()) QCOMPARE(f.row->somLabel()->text(), som);
    }

    // Without a rate the sum is plain and nothing is in so'm; the sale price's hint shows only
    // where the sale price may be typed.
    void hintsNeedTheirRate() {
        RowFixture f;
        f.line.quantity = u"2"_s;
        f.line.cost = u"5000"_s;
        f.line.salePrice = u"2"_s;
        f.open();
        QCOMPARE(f.row->sumLabel()->text(), u"10 000"_s);
        QVERIFY(!f.row->costHint()->isVisible());
        QVERIFY(!f.row->somLabel()->isVisible());
        QVERIFY(!f.row->saleHint()->isVisible());
        f.redraw([](KirimLineRowInputs& in) { in.saleFx = 12000; });
        QCOMPARE(f.row->saleHint()->text(), u"≈ 24 000 so‘m"_s);
        f.redraw([](KirimLineRowInputs& in) {
            in.saleFx = 12000;
            in.saleEditable = false;
        });
        QVERIFY(!f.row->saleHint()->isVisible());
        QVERIFY(!f.row->saleField()->isEnabled());
        QCOMPARE(f.row->saleField()->placeholderText(), u"—"_s);
    }

    // The fields follow the line where the page changed it (a scan's increment, a new cost),
    // and keep what was typed, cursor and all, which the line already holds.
    void fieldsFollowTheLineAndKeepWhatIsTyped() {
        RowFixture f;
        f.line.quantity = u"1"_s;
        f.line.cost = u"1500"_s;
        f.open();
        QCOMPARE(f.row->costField()->text(), u"1 500"_s);
        QLineEdit* cost = f.row->costField();
        cost->setFocus();
        QTRY_VERIFY(cost->hasFocus());
        cost->selectAll();
        QTest::keyClicks(cost, u"12345,5"_s);
        QCOMPARE(cost->text(), u"12 345.5"_s);
        QCOMPARE(f.line.cost, u"12 345.5"_s);
        QLineEdit* qty = f.row->quantityField();
        qty->setFocus();
        qty->selectAll();
        QTest::keyClicks(qty, u"2,5"_s);
        QCOMPARE(qty->text(), u"2,5"_s);
        qty->setCursorPosition(1);
        f.redraw();
        QCOMPARE(qty->text(), u"2,5"_s);
        QCOMPARE(qty->cursorPosition(), 1);
        QCOMPARE(cost->text(), u"12 345.5"_s);

        // The page's own changes show.
        f.line.quantity = u"3.5"_s;
        f.line.cost = u"2000"_s;
        f.line.salePrice = u"25000.5"_s;
        f.line.name = u"Cola"_s;
        f.redraw();
        QCOMPARE(qty->text(), u"3.5"_s);
        QCOMPARE(cost->text(), u"2 000"_s);
        QCOMPARE(f.row->saleField()->text(), u"25 000.5"_s);
        QCOMPARE(f.row->nameField()->text(), u"Cola"_s);
    }

    // The price fields take as many fraction digits as their currency: none for so'm.
    // So'm are whole: a typed fraction stays in the field and is refused under it, never glued
    // onto the whole part; dollars are cut to two decimals while typing.
    void priceFieldsTakeTheirCurrencysDecimals_data() {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("so'm keep a typed fraction, refused") << 0 << u"12.5"_s << u"12.5"_s << u"Butun son kiriting"_s;
        QTest::newRow("so'm, comma") << 0 << u"1500,75"_s << u"1 500.75"_s << u"Butun son kiriting"_s;
        QTest::newRow("so'm, whole") << 0 << u"1500"_s << u"1 500"_s << QString();
        QTest::newRow("dollars keep two") << 2 << u"12.555"_s << u"12.55"_s << QString();
        QTest::newRow("an exponent stays, refused")
            << 2 << u"1e308"_s << u"1e308"_s << u"Faqat raqamlar va bitta kasr belgisi kiriting"_s;
    }
    void priceFieldsTakeTheirCurrencysDecimals() {
        QFETCH(int, decimals);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, refusal);
        RowFixture f;
        KirimLineRowInputs in = f.inputs();
        in.costDecimals = decimals;
        in.saleDecimals = decimals;
        f.open(std::move(in));
        for (QLineEdit* field : {f.row->costField(), f.row->saleField()}) {
            field->setFocus();
            QTest::keyClicks(field, typed);
            QCOMPARE(field->text(), shown);
        }
        QCOMPARE(f.line.cost, shown);
        QCOMPARE(f.line.salePrice, shown);
        for (QLabel* error : {f.row->costError(), f.row->saleError()})
            QCOMPARE(error->isVisible() ? error->text() : QString(), refusal);
    }

    // Choosing the cost currency as the sale currency clears the sale currency (the line sells
    // in its cost currency) and the select still shows it; another one is kept by id and code.
    void theSaleCurrencyFollowsItsRule() {
        RowFixture f;
        f.line.currencyId = 1;
        f.line.currencyCode = u"uzs"_s;
        f.line.saleCurrencyId = 2;
        f.line.saleCurrencyCode = u"USD"_s;
        KirimLineRowInputs in = f.inputs();
        in.saleCurrencyAllowed = true;
        f.open(std::move(in));
        KirimCurrencySelect* sale = f.row->saleCurrencySelect();
        QVERIFY(sale->isEnabled());
        QCOMPARE(sale->shownCurrencyId(), 2);
        QCOMPARE(sale->itemText(2), u"9"_s);
        emit sale->activated(0);
        QCOMPARE(f.line.saleCurrencyId, std::nullopt);
        QCOMPARE(f.line.saleCurrencyCode, std::nullopt);
        QCOMPARE(sale->shownCurrencyId(), 1);
        QCOMPARE(f.changes, 1);
        emit sale->activated(1);
        QCOMPARE(f.line.saleCurrencyId, 2);
        QCOMPARE(f.line.saleCurrencyCode, u"USD"_s);

        // The cost currency by its code only: a code equal but for case is the same currency.
        f.line.currencyId.reset();
        f.line.currencyCode = u"usd"_s;
        emit sale->activated(1);
        QCOMPARE(f.line.saleCurrencyId, std::nullopt);
        QCOMPARE(f.row->currencySelect()->shownCurrencyId(), 2);

        // Without the shop's capability the sale currency is not chosen.
        f.redraw([](KirimLineRowInputs& in) { in.saleCurrencyAllowed = false; });
        QVERIFY(!sale->isEnabled());
    }

    // The cost currency shows the line's id, else its code's currency, else the receipt's
    // default; an id the shop does not have shows nothing.
    void theCostCurrencyShowsWhatTheLineSays_data() {
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<std::optional<qint64>>("shown");
        QTest::newRow("id") << std::optional<qint64>(2) << std::optional<QString>(u"UZS"_s) << std::optional<qint64>(2);
        QTest::newRow("code") << std::optional<qint64>() << std::optional<QString>(u"usd"_s)
                              << std::optional<qint64>(2);
        QTest::newRow("default") << std::optional<qint64>() << std::optional<QString>() << std::optional<qint64>(1);
        QTest::newRow("unknown id") << std::optional<qint64>(7) << std::optional<QString>() << std::optional<qint64>();
    }
    void theCostCurrencyShowsWhatTheLineSays() {
        QFETCH(std::optional<qint64>, id);
        QFETCH(std::optional<QString>, code);
        QFETCH(std::optional<qint64>, shown);
        RowFixture f;
        f.line.currencyId = id;
        f.line.currencyCode = code;
        f.open();
        QCOMPARE(f.row->currencySelect()->shownCurrencyId(), shown);
        emit f.row->currencySelect()->activated(1);
        QCOMPARE(f.line.currencyId, 2);
        QCOMPARE(f.line.currencyCode, u"USD"_s);
        QCOMPARE(f.changes, 1);
    }

    // A scanned line starts in the segment of its asPacks; packs write the packs' quantity and
    // price into the line and both fields, and the page hears of it.
    void aScannedLineSwitchesBetweenPiecesAndPacks() {
        RowFixture f;
        ScanPackaging pack;
        pack.piecesQuantity = 24;
        pack.piecesUnitPrice = 1250.5;
        pack.packsQuantity = 2;
        pack.packsUnitPrice = 15006;
        pack.isAmbiguous = true;
        f.line.packaging = pack;
        f.line.quantity = u"24"_s;
        f.line.cost = u"1250.5"_s;
        f.open();
        QVERIFY(f.row->packagingRow()->isVisible());
        QVERIFY(f.row->ambiguousIcon()->isVisible());
        QVERIFY(f.row->piecesButton()->isChecked());
        QCOMPARE(f.row->piecesButton()->text(), u"24 dona × 1 250.5"_s);
        QCOMPARE(f.row->packsButton()->text(), u"2 o'ram × 15 006"_s);
        QTest::mouseClick(f.row->packsButton(), Qt::LeftButton);
        QVERIFY(f.line.asPacks);
        QCOMPARE(f.line.quantity, u"2"_s);
        QCOMPARE(f.line.cost, u"15006"_s);
        QCOMPARE(f.row->quantityField()->text(), u"2"_s);
        QCOMPARE(f.row->costField()->text(), u"15 006"_s);
        QVERIFY(f.row->packsButton()->isChecked());
        QCOMPARE(f.changes, 1);
        QCOMPARE(f.row->sumLabel()->text(), u"30 012"_s);

        // The packaging's own label; a locked row has no packaging choice.
        pack.packLabel = u"quti & co"_s;
        f.line.packaging = pack;
        f.redraw();
        QCOMPARE(f.row->packsButton()->text(), u"2 quti && co × 15 006"_s);
        f.redraw([](KirimLineRowInputs& in) { in.locked = true; });
        QVERIFY(!f.row->packagingRow()->isVisible());
    }

    // A line whose goods were partly sold shows the lock with the sold quantity; without one
    // the blank stays: "Bu qatordan  sotilgan".
    void aSoldLineShowsItsLock() {
        RowFixture f;
        f.open();
        QVERIFY(!f.row->lockIcon()->isVisible());
        f.line.costLocked = true;
        f.redraw();
        QVERIFY(f.row->lockIcon()->isVisible());
        QCOMPARE(f.row->lockIcon()->toolTip(), u"Bu qatordan  sotilgan — tan narxi qulflangan"_s);
        f.line.soldQuantity = u"3"_s;
        l10n::setLanguage(u"ru");
        f.redraw();
        QCOMPARE(f.row->lockIcon()->toolTip(), u"Из этой строки продано 3 — себестоимость заблокирована"_s);
    }

    // A line that came with the unit label "kg" and no unit id is bound, right after it first
    // shows, to the shop unit named so in any case ("KG"), once; the totals do not change.
    void aUnitLabelIsBoundToTheShopsUnit() {
        RowFixture f;
        f.line.unitLabel = u"kg"_s;
        f.row = new KirimLineRow(f.tc, f.inputs());
        QCOMPARE(f.line.unitId, std::nullopt);
        f.screen.setContent(f.row);
        QTRY_COMPARE(f.line.unitId, 5);
        QCOMPARE(f.line.unitLabel, u"KG"_s);
        QCOMPARE(f.row->unitSelect()->shownUnitId(), 5);
        QCOMPARE(f.changes, 0);

        // The user's own choice afterwards is not taken back.
        emit f.row->unitSelect()->activated(0);
        QCOMPARE(f.line.unitId, 1);
        QCOMPARE(f.line.unitLabel, u"dona"_s);
        f.line.unitId.reset();
        f.line.unitLabel = u"kg"_s;
        f.redraw();
        QCoreApplication::processEvents();
        QCOMPARE(f.line.unitId, std::nullopt);
    }

    // Units that load later bind the label when they come; a label no unit has binds nothing and
    // shows as the hint.
    void aUnitLabelWaitsForTheUnits() {
        auto gate = std::make_shared<testkit::Gate<ApiResult<QList<ShopUnit>>>>();
        RowFixture f({currentShopUnitsProvider.overrideWith(
            [gate](Ref) -> QCoro::Task<ApiResult<QList<ShopUnit>>> { co_return co_await gate->wait(); })});
        f.line.unitLabel = u" Kilogramm "_s;
        f.open();
        QCOMPARE(f.row->unitSelect()->count(), 0);
        QCOMPARE(f.row->unitSelect()->hint(), u" Kilogramm "_s);
        gate->open(QList<ShopUnit>{rowUnit(5, u"kilogramm"_s, u"kg"_s)});
        QTRY_COMPARE(f.line.unitId, 5);
        QCOMPARE(f.line.unitLabel, u"kg"_s);

        RowFixture other;
        other.line.unitLabel = u"quti"_s;
        other.open();
        QCoreApplication::processEvents();
        QCOMPARE(other.line.unitId, std::nullopt);
        QCOMPARE(other.row->unitSelect()->shownUnitId(), std::nullopt);
        QCOMPARE(other.row->unitSelect()->hint(), u"quti"_s);
    }

    // A locked row (another shop's waybill) takes no product, quantity or cost; its unit shows
    // as text; the sale price stays as the page allows.
    void aLockedRowKeepsWhatWasSent() {
        RowFixture f;
        KirimProduct cola = rowProduct(4, u"Cola"_s);
        cola.unitLabel = u"dona"_s;
        f.line.product = cola;
        KirimLineRowInputs in = f.inputs();
        in.locked = true;
        in.onRemove = nullptr;
        f.open(std::move(in));
        QVERIFY(!f.row->quantityField()->isEnabled());
        QVERIFY(!f.row->costField()->isEnabled());
        QVERIFY(!f.row->currencySelect()->isEnabled());
        QVERIFY(f.row->saleField()->isEnabled());
        QVERIFY(!f.row->unitSelect()->isVisible());
        QCOMPARE(f.row->unitLabel()->text(), u"dona"_s);
        QVERIFY(!f.row->removeButton()->isVisible());
        f.redraw([](KirimLineRowInputs& in) { in.costEditable = false; });
        QVERIFY(!f.row->costField()->isEnabled());
    }

    // Rows are kept by line key: removing the first of three (the page redraws from inside the
    // click) keeps the other two rows, with what is typed in them and the focus, and numbers
    // them anew.
    void rowsAreKeptByLineKey() {
        RowFixture f;
        QList<std::shared_ptr<KirimLine>> lines;
        for (int i = 0; i < 3; ++i) lines << std::make_shared<KirimLine>();
        KirimLineRowList* list = f.screen.setContent(new KirimLineRowList(f.tc));
        std::function<void()> redraw;
        redraw = [&] {
            QList<KirimLineRowInputs> rows;
            for (int i = 0; i < lines.size(); ++i) {
                KirimLineRowInputs in;
                in.index = i;
                in.line = lines[i];
                in.onRemove = [&lines, &redraw, key = lines[i]->lineKey] {
                    lines.removeIf([&key](const auto& l) { return l->lineKey == key; });
                    redraw();
                };
                rows << in;
            }
            list->setRows(rows);
        };
        redraw();
        QCOMPARE(list->rows().size(), 3);
        QPointer<KirimLineRow> first = list->rows().at(0);
        KirimLineRow* second = list->rows().at(1);
        KirimLineRow* third = list->rows().at(2);
        QTest::keyClicks(second->quantityField(), u"7"_s);
        third->costField()->setFocus();
        QTRY_VERIFY(third->costField()->hasFocus());
        QTest::keyClicks(third->costField(), u"1250."_s);

        QTest::mouseClick(first->removeButton(), Qt::LeftButton);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(list->rows(), (QList<KirimLineRow*>{second, third}));
        QCOMPARE(list->rowFor(lines[0]->lineKey), second);
        QCOMPARE(second->quantityField()->text(), u"7"_s);
        QCOMPARE(third->costField()->text(), u"1 250."_s);
        QVERIFY(third->costField()->hasFocus());
        QCOMPARE(second->numberLabel()->text(), u"1."_s);
        QCOMPARE(third->numberLabel()->text(), u"2."_s);
        QTRY_VERIFY(!first);

        // A new line gets a row of its own at its place.
        lines.prepend(std::make_shared<KirimLine>());
        redraw();
        QCOMPARE(list->rows().size(), 3);
        QCOMPARE(list->rows().mid(1), (QList<KirimLineRow*>{second, third}));
    }

    // The rows stand one under the other at their own heights: a row that grows (a scanned pack
    // shows its choice) pushes those under it down, and one that shrinks back lets them up.
    void aRowThatGrowsMovesTheOthers() {
        RowFixture f;
        auto* holder = f.screen.setContent(new QWidget);
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        auto* list = new KirimLineRowList(f.tc, holder);
        column->addWidget(list);
        column->addStretch(1);
        QList<std::shared_ptr<KirimLine>> lines;
        for (int i = 0; i < 3; ++i) lines << std::make_shared<KirimLine>();
        auto show = [&] {
            QList<KirimLineRowInputs> rows;
            for (int i = 0; i < lines.size(); ++i) {
                KirimLineRowInputs in;
                in.index = i;
                in.line = lines[i];
                rows << in;
            }
            list->setRows(rows);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        };
        auto stacked = [&] {
            const QList<KirimLineRow*> rows = list->rows();
            for (qsizetype i = 0; i + 1 < rows.size(); ++i)
                if (rows[i]->geometry().bottom() >= rows[i + 1]->y()) return false;
            return rows.last()->geometry().bottom() < list->height();
        };
        show();
        QVERIFY(stacked());
        const int before = list->rows().at(1)->height();
        const int thirdAt = list->rows().at(2)->y();

        lines[1]->packaging = ScanPackaging{24, 1250.5, 2, 15006, false, u"quti"_s};
        show();
        const int grown = list->rows().at(1)->height() - before;
        QVERIFY(grown > 0);
        QVERIFY(stacked());
        QCOMPARE(list->rows().at(2)->y(), thirdAt + grown);

        lines[1]->packaging.reset();
        show();
        QCOMPARE(list->rows().at(1)->height(), before);
        QCOMPARE(list->rows().at(2)->y(), thirdAt);
    }

    // In the lines card of the smallest window and of a wide one, in both languages, every
    // cell's text fits.
    void fitsTheLinesCard_data() { testkit::addWindowRows(); }
    void fitsTheLinesCard() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        l10n::setLanguage(language);
        RowFixture f({}, window);
        // The form leaves its lines card the page less its 340 px column, its gaps and margins.
        const int cardWidth = testkit::pageSizeIn(window).width() - 340 - 16 - 2 * 24 - 2 * 16;
        auto* card = f.screen.setContent(new QWidget);
        auto* box = new QVBoxLayout(card);
        box->setContentsMargins(16, 16, 16, 16);
        auto* holder = new QWidget(card);
        holder->setFixedWidth(cardWidth);
        auto* holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        auto* across = new QHBoxLayout();
        across->addWidget(holder);
        across->addStretch(1);
        box->addLayout(across);
        box->addStretch(1);
        auto* header = new KirimLineHeader(holder);
        holderLayout->addWidget(header);
        auto* list = new KirimLineRowList(f.tc, holder);
        holderLayout->addWidget(list);
        QList<std::shared_ptr<KirimLine>> lines;
        for (int i = 0; i < 3; ++i) lines << std::make_shared<KirimLine>();
        lines[0]->name = u"Coca-Cola 1.5 l plastik shisha"_s;
        lines[0]->quantity = u"1250.5"_s;
        lines[0]->cost = u"2.5"_s;
        lines[0]->currencyId = 2;
        lines[0]->costLocked = true;
        lines[0]->code = u"4780001234567"_s;
        lines[0]->unitLabel = u"Kilogramm"_s;
        KirimProduct tea = rowProduct(3, u"Choy ko'k, 100 g qadoqda, Ahmad Tea"_s);
        tea.unitLabel = u"dona"_s;
        lines[1]->product = tea;
        lines[1]->quantity = u"3"_s;
        lines[1]->cost = u"125000"_s;
        lines[1]->salePrice = u"150000"_s;
        ScanPackaging pack{24, 1250.5, 2, 15006, true, u"quti"_s};
        lines[2]->packaging = pack;
        lines[2]->name = u"Non"_s;
        lines[2]->quantity = u"24"_s;
        lines[2]->cost = u"1250.5"_s;
        QList<KirimLineRowInputs> rows;
        for (int i = 0; i < lines.size(); ++i) {
            KirimLineRowInputs in;
            in.index = i;
            in.line = lines[i];
            in.fx = i == 0 ? std::optional<double>(12650) : std::nullopt;
            in.saleCurrencyAllowed = true;
            in.onRemove = [] {};
            rows << in;
        }
        list->setRows(rows);
        QCoreApplication::processEvents();
        QVERIFY(list->width() <= cardWidth);
        for (KirimLineRow* row : list->rows()) QVERIFY(row->width() <= cardWidth);
        // Each head label stands over its cell: the sum over the sums, the currency over the select.
        KirimLineRow* first = list->rows().first();
        const auto leftOf = [holder](const QWidget* w) { return w->mapTo(holder, QPoint(0, 0)).x(); };
        QCOMPARE(leftOf(header->label(1)), leftOf(first->quantityField()));
        QCOMPARE(leftOf(header->label(4)), leftOf(first->currencySelect()));
        QCOMPARE(leftOf(header->label(7)) + header->label(7)->width(),
                 leftOf(first->sumLabel()) + first->sumLabel()->width());
        QCOMPARE(header->label(5)->text(), language == u"ru" ? u"Цена продажи"_s : u"Sotuv narxi"_s);
        testkit::saveScreenshot(card,
                                u"kirim_line_rows_%1x%2_%3"_s.arg(window.width()).arg(window.height()).arg(language));
        QStringList problems;
        for (const QString& p : testkit::textFitProblems(card))
            // The product's name and the code are ElidedLabels, and the link chip is cut after two
            // lines: they end in "…" on purpose and show the whole in their tooltips.
            if (!p.startsWith(u"QLabel#lineProduct: "_s) && !p.startsWith(u"QLabel#lineCode: "_s) &&
                !p.startsWith(u"QAbstractButton#lineBind "_s))
                problems << p;
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(KirimLineRowTest)
#include "kirim_line_row_test.moc"
