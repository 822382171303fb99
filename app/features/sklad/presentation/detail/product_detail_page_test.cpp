/*
 * Opens the product card and its dialogs in a window against a scripted service, then checks both
 * what the widgets show and what requests were sent. Apart from the table of markup notes, a test
 * builds its own CardFixture, which signs in, selects shop 1 and records toasts. Data is seeded
 * through the repository, before the page opens or followed by a refresh, because such writes go
 * around the page. Dialogs run as spawned coroutines: the test types and clicks while they are
 * suspended, then waits for the flag that their answer sets. Request counts cover seeding calls
 * too, so the expected numbers include them.
 */
#include "features/sklad/presentation/detail/product_detail_page.h"

#include "core/state/spawn.h"
#include "features/sklad/data/sklad_repository.h"
#include "features/sklad/presentation/detail/card_widgets.h"
#include "features/sklad/presentation/detail/price_history_dialog.h"
#include "features/sklad/presentation/detail/product_edit_dialogs.h"
#include "features/sklad/presentation/detail/product_image_panel.h"
#include "features/sklad/presentation/detail/product_units.h"
#include "features/sklad/presentation/detail/product_visibility_card.h"
#include "features/sklad/presentation/kirim_cart_panel.h"
#include "features/sklad/presentation/label_print_dialog.h"
#include "features/sklad/presentation/product_inventory_page.h"
#include "features/sklad/sklad_controller.h"
#include "features/sklad/sklad_test_support.h"
#include "shared/format/display_text.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/toast.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// Demo product 1: "Coca-Cola 1.5 l" in pieces, without a box unit, in the owned shop.
constexpr qint64 cardProductId = 1;
// Demo product 4: one without a picture, so that generation is offered.
constexpr qint64 cardBareProductId = 4;

QList<const QLabel*> cardLabels(const QWidget* root, const QString& name) {
    QList<const QLabel*> out;
    for (const QLabel* l : root->findChildren<QLabel*>(name))
        if (l->isVisibleTo(root)) out << l;
    return out;
}

Json cardBody(const devserver::Request& r) { return r.json(); }

// A dialog opened for its look alone: its answer is dropped.
template <class T>
QCoro::Task<> cardDialog(QCoro::Task<T> task) {
    // The co_await turns a task of any result type into the plain Task<> that spawn is given here,
    // and lets the value go.
    co_await std::move(task);
}

// The product card of the demo's shop in a window, with its toasts recorded.
struct CardFixture {
    // The overrides go into the rig as it is constructed, so a test that replaces a provider has
    // to pass it here and cannot add it later through this fixture.
    explicit CardFixture(std::vector<Override> extra = {}, QSize size = {1400, 860}) : rig(true, {}, std::move(extra)) {
        rig.signIn();
        // Shop 1 is the shop that catalog(), product() and the request paths in the tests name, so
        // another id here would break all of them.
        rig.selectShop(1);
        // Both providers are waited for before the window exists, so a page opened later starts
        // with the shop and its capabilities already settled.
        rig.tc->waitForSettled(currentShopInfoProvider);
        rig.tc->waitForSettled(capabilitiesProvider);
        window = std::make_unique<skladtest::Window>(rig, size);
        // The signal may come with no toast at all or with one that is not visible; only visible
        // ones add their text. The lambda holds this, so the fixture must stay where it was built.
        QObject::connect(window->host, &OverlayHost::toastChanged, window->host, [this] {
            if (Toast* t = window->host->toast(); t && t->isVisible()) toasts << t->text();
        });
    }

    // The page gets no initial product, so waiting for product() to be set means waiting for the
    // page's own load. Tests that use f.page have to call this first, since the pointer is null
    // until then.
    ProductDetailPage* openPage(qint64 id = cardProductId, bool readOnly = false) {
        page = window->setContent(new ProductDetailPage(rig.container(), id, std::nullopt, readOnly));
        rig.tc->runUntil([this] { return page->product().has_value(); }, 10'000);
        settle();
        return page;
    }

    // The rig is settled again after tc, so that whatever tc's settling sets off has run as well
    // before a test reads a widget.
    void settle() {
        rig.settle();
        rig.tc->settle();
        rig.settle();
    }

    // Asks the repository anew on each call and returns a copy. The conflict tests rely on this: a
    // catalog kept from before a save stays stale, while a second call brings the new versions.
    ProductTradeCatalog catalog(qint64 id = cardProductId) {
        return rig.run(rig.container().read(skladRepositoryProvider).catalog(1, id))->data();
    }
    SkladProduct product(qint64 id = cardProductId) {
        // The argument order differs from catalog(1, id): here the product comes first and the
        // shop second. Both are plain numbers, so a swap would still compile.
        return rig.run(rig.container().read(skladRepositoryProvider).getProduct(id, 1))->data();
    }

    // The helpers below search this dialog only and use it without a null check, so a dialog has
    // to be open before they are called. Buttons of the page itself need a direct
    // QTest::mouseClick.
    OverlayDialog* top() const { return window->host->topDialog(); }
    QLineEdit* field(const QString& name) const {
        // Dialog names belong to the TextField wrapper, not to the line edit inside it, so the
        // wrapper is found first. An unknown name gives null.
        auto* f = top()->findChild<TextField*>(name);
        return f ? f->edit() : nullptr;
    }
    // Sends real key events instead of calling setText, which would bypass an input validator and
    // emit no textEdited. The old text is selected and deleted first, so typing "18" over "12.5"
    // leaves "18".
    void type(const QString& name, const QString& text) {
        QLineEdit* edit = field(name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        rig.tc->settle();
    }
    // Settles after the click, so any reply that needs no clock advance has been handled on
    // return. Tests that look at the busy state in between click with QTest::mouseClick
    // themselves. A missing button fails the test, but QVERIFY2 returns from this helper only.
    void click(const QString& name) {
        auto* b = top()->findChild<QAbstractButton*>(name);
        QVERIFY2(b, qPrintable(name));
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    void chooseUnit(qint64 unitId) {
        auto* combo = top()->findChild<QComboBox*>(u"unitChoice"_s);
        QVERIFY(combo);
        // The list can still be empty right after the dialog opens, so the search by id waits for
        // its first entries.
        QVERIFY(rig.tc->runUntil([combo] { return combo->count() > 0; }, 5000));
        const int index = combo->findData(QVariant::fromValue(unitId));
        QVERIFY(index >= 0);
        combo->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, never for setCurrentIndex.
        // Emitting it by hand also covers choosing the unit that is already current, where
        // setCurrentIndex changes nothing and sends no signal.
        emit combo->activated(index);
        rig.tc->settle();
    }
    // A label that is missing and one that is hidden both read as an empty string, so comparing
    // with QString() means that no such message is shown.
    QString dialogText(const QString& name) const {
        auto* l = top()->findChild<QLabel*>(name);
        return l && l->isVisibleTo(top()) ? l->text() : QString();
    }

    // A dialog opened through its async entry point, with the answer kept.
    // Shared state: a dialog still open when the test ends resumes this after its locals.
    template <class T>
    static QCoro::Task<> keep(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> into, std::shared_ptr<bool> done) {
        // The value is stored before the flag is raised, so a test that sees done can read the
        // result. T is often an optional itself: the outer one then says whether the dialog has
        // ended, the inner one whether it gave anything back, which is why tests check both.
        T value = co_await std::move(task);
        *into = std::move(value);
        *done = true;
    }

    // Declared before the window, so it is destroyed after it: the window is built on the rig and
    // must not outlive it.
    skladtest::Rig rig;
    std::unique_ptr<skladtest::Window> window;
    ProductDetailPage* page = nullptr;
    QStringList toasts;
};

}  // namespace

// Covers the markup note, the column layout, read-only mode and the two unit dialogs. The unit
// tests check the bodies and counts of the requests as well as the texts, since a dialog can look
// right and still send the wrong ratio.
class ProductDetailTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test of the class, so the application is prepared
    // before any widget is made.
    void initTestCase() { widgettest::prepareApplication(); }

    // The note is the difference between price and cost as a share of the cost: 12500 over 10000
    // is 2500 / 10000, so +25%, and 9200 is -800 / 10000, so -8%. An equal price still gets a
    // note, without a sign.
    void markupNotes_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("cost");
        QTest::addColumn<QString>("note");
        QTest::newRow("above") << 12500.0 << 10000.0 << u"(+25%)"_s;
        QTest::newRow("equal") << 10000.0 << 10000.0 << u"(0%)"_s;
        QTest::newRow("below") << 9200.0 << 10000.0 << u"(-8%)"_s;
        // 50 over 10000 is 0.5%, exactly half, and has to become 1 and not 0.
        QTest::newRow("half rounds away") << 10050.0 << 10000.0 << u"(+1%)"_s;
        // A cost of zero has no share to work out, and a price of zero would read as -100%; in
        // both cases there must be no note.
        QTest::newRow("no cost") << 12500.0 << 0.0 << QString();
        QTest::newRow("no price") << 0.0 << 10000.0 << QString();
    }
    void markupNotes() {
        QFETCH(double, price);
        QFETCH(double, cost);
        QFETCH(QString, note);
        // An absent note is folded into an empty string, so the rows can state "no note" as
        // QString().
        QCOMPARE(markupNote(price, cost).value_or(QString()), note);
    }

    // The card shows the markup of the catalog's cost: green above cost, the error colour below.
    void theCardShowsTheMarkupOverCost() {
        CardFixture f;
        SkladRepository& repository = f.rig.container().read(skladRepositoryProvider);
        const ProductTradeCatalog catalog = f.catalog();
        // The cost is saved against a unit option, and the one used here is the option the catalog
        // picks for selling this product, so that cost and sale price refer to the same unit.
        const qint64 unit = catalog.saleUnitFor(f.product())->id;
        QVERIFY(f.rig.run(repository.updateProductDetails(cardProductId, {.price = 12500}))->isSuccess());
        QVERIFY(f.rig.run(repository.savePrice(1, cardProductId, u"10000"_s, 1, u"cost"_s, unit))->isSuccess());
        f.openPage();
        auto* row = f.page->findChild<ProductDetailRow*>(u"rowPrice"_s);
        // The row is looked up again on each pass, because a rebuild of the page can replace it
        // and leave the earlier pointer dangling. The product alone is not enough for the note: it
        // also needs the cost from the catalog, which may come later than openPage returns.
        QVERIFY(f.rig.tc->runUntil(
            [&] {
                row = f.page->findChild<ProductDetailRow*>(u"rowPrice"_s);
                return row && row->note();
            },
            5000));
        QCOMPARE(row->note()->text(), u"(+25%)"_s);
        QCOMPARE(row->note()->property("role").toString(), u"positiveNote"_s);
        QVERIFY(row->isTappable());
        testkit::saveScreenshot(f.window->window.get(), u"card_page"_s);

        // The cost stays at 10000, so 9200 gives -8%. The write goes straight to the repository,
        // so the page shows it only after refresh, and the row has to be found again after that.
        QVERIFY(f.rig.run(repository.updateProductDetails(cardProductId, {.price = 9200}))->isSuccess());
        f.page->refresh();
        f.settle();
        row = f.page->findChild<ProductDetailRow*>(u"rowPrice"_s);
        QCOMPARE(row->note()->text(), u"(-8%)"_s);
        QCOMPARE(row->note()->property("role").toString(), u"negativeNote"_s);
        QVERIFY(f.page->isTwoColumn());
    }

    // From a page width of 820 each column scrolls on its own; below it one list holds both.
    void theColumnsScrollApartFrom820() {
        CardFixture f;
        // Exactly the width at which two columns begin. The low height of 480 makes the right
        // column longer than its view, without which there would be nothing to scroll.
        f.window->window->resize(820, 480);
        f.openPage();
        // The limit applies to the width of the page, so the test first makes sure that the
        // window's content takes its full width.
        QCOMPARE(f.page->width(), 820);
        QVERIFY(f.page->isTwoColumn());
        QScrollArea* left = f.page->columnScroll(0);
        QScrollArea* right = f.page->columnScroll(1);
        QVERIFY(left && right && left != right);
        QVERIFY(left->isVisibleTo(f.page) && right->isVisibleTo(f.page));
        QCOMPARE(left->width(), 340);
        QVERIFY(right->verticalScrollBar()->maximum() > 0);
        // The picture's place is taken relative to the page, so it would move if the left column
        // scrolled along. After the right column is scrolled to its end, it must be at the same
        // point.
        const QPoint picture = f.page->findChild<ProductImagePanel*>()->mapTo(f.page, QPoint());
        right->verticalScrollBar()->setValue(right->verticalScrollBar()->maximum());
        f.settle();
        QCOMPARE(left->verticalScrollBar()->value(), 0);
        QCOMPARE(f.page->findChild<ProductImagePanel*>()->mapTo(f.page, QPoint()), picture);

        // One pixel below the limit: both column numbers must now answer with the same scroll
        // area.
        f.window->window->resize(819, 480);
        f.settle();
        QVERIFY(!f.page->isTwoColumn());
        QScrollArea* one = f.page->columnScroll(0);
        QCOMPARE(f.page->columnScroll(1), one);
        QVERIFY(one->isVisibleTo(f.page));
        QVERIFY(f.page->findChild<ProductImagePanel*>()->isVisibleTo(f.page));
        // The left column comes first, the right one under it.
        QVERIFY(f.page->findChild<QWidget*>(u"infoCard"_s)->mapTo(one->widget(), QPoint()).y() >
                f.page->findChild<ProductImagePanel*>()->mapTo(one->widget(), QPoint()).y());
        // Checks the way back too: a column left behind in the single list would no longer be
        // visible on the page.
        f.window->window->resize(1400, 860);
        f.settle();
        QVERIFY(f.page->isTwoColumn());
        QVERIFY(f.page->findChild<ProductImagePanel*>()->isVisibleTo(f.page));
    }

    // Read-only: no cost row, no notes, no link cards, no visibility; "Mavjud" for the stock.
    void readOnlyShowsNothingThatChanges() {
        CardFixture f;
        f.openPage(cardProductId, true);
        auto* quantity = f.page->findChild<ProductDetailRow*>(u"rowQuantity"_s);
        QVERIFY(quantity);
        QCOMPARE(quantity->label()->text(), u"Mavjud"_s);
        // findChild also finds hidden widgets, so a null result proves that the row was never
        // built, not just that it is out of sight. The upload button further down is different: it
        // exists in read-only mode but is hidden.
        QVERIFY(!f.page->findChild<ProductDetailRow*>(u"rowCost"_s));
        QVERIFY(!f.page->findChild<ProductDetailRow*>(u"rowPrice"_s)->note());
        QVERIFY(!f.page->findChild<ProductDetailRow*>(u"rowPrice"_s)->isTappable());
        QVERIFY(!f.page->findChild<ProductVisibilityCard*>());
        QVERIFY(!f.page->findChild<QWidget*>(u"priceHistoryCard"_s));
        QVERIFY(!f.page->findChild<QWidget*>(u"unitSettingsCard"_s));
        QVERIFY(!f.page->findChild<ProductImagePanel*>()->uploadButton()->isVisibleTo(f.page));
        QVERIFY(f.page->findChild<QWidget*>(u"barcodeCard"_s));
    }

    // Pieces as the base, a new box: 12 per box reads "1 quti = 12 dona" and saves 12 over 1,
    // then the box's sale price; a stored price equal to the typed one sends no second PUT.
    void aBoxOfTwelvePiecesIsSavedWithItsPrice() {
        // Two rounds with one fixture: the first saves a new box with its price, the second saves
        // the box again with a price that is already stored.
        CardFixture f;
        f.openPage();
        auto done = std::make_shared<bool>(false);
        auto result = std::make_shared<std::optional<std::optional<ProductTradeCatalog>>>();
        // The task ends only when the dialog closes, so it is spawned instead of awaited; the test
        // goes on and works the dialog meanwhile.
        spawn(
            f.keep(showProductUnitConversionDialog(f.rig.container(), f.page, f.catalog(), f.product()), result, done),
            f.page);
        f.settle();
        f.chooseUnit(5);
        QVERIFY(f.field(u"perBox"_s)->isVisible());
        f.type(u"perBox"_s, u"12"_s);
        QCOMPARE(f.dialogText(u"perBoxLine"_s), u"1 quti = 12 dona"_s);
        const double base = *f.product().price;
        // The box price is filled in from the price of a piece, so with 12 per box it must read
        // twelve times the base price, written as a whole number.
        QCOMPARE(f.field(u"packPrice"_s)->text(), QString::number(qint64(base * 12)));
        testkit::saveScreenshot(f.window->window.get(), u"card_unit_dialog"_s);
        f.click(u"saveButton"_s);
        QVERIFY(f.rig.tc->runUntil([&] { return *done; }, 10'000));
        QVERIFY(*result && **result);
        // The ratio travels as strings, numerator over denominator: 12 pieces in 1 box is "12" and
        // "1".
        const Json unit = cardBody(*f.rig.service.lastRequest("PUT", u"api/mobile/shops/1/products/1/units/5"_s));
        QCOMPARE(unit["base_units_numerator"].get<std::string>(), "12");
        QCOMPARE(unit["base_units_denominator"].get<std::string>(), "1");
        const Json price = cardBody(*f.rig.service.lastRequest("PUT", u"api/mobile/shops/1/products/1/prices"_s));
        QCOMPARE(price["price_type"].get<std::string>(), "sale");
        QCOMPARE(f.rig.service.count("PUT", u"api/mobile/shops/1/products/1/prices"_s), 1);

        // Again with the stored price typed as "1200" against "1200.00": only the unit goes.
        SkladRepository& repository = f.rig.container().read(skladRepositoryProvider);
        const ProductTradeCatalog saved = f.catalog();
        qint64 boxOption = 0;
        // unitId names the kind of unit, id the product's own option for it. Prices are saved by
        // the option's id, so the box has to be looked up in the catalog read after the first
        // save.
        for (const ProductUnitOption& o : saved.units)
            if (o.unitId == 5) boxOption = o.id;
        // This call is itself a PUT on the prices path, the second after the one from the first
        // round.
        QVERIFY(f.rig.run(repository.savePrice(1, cardProductId, u"1200.00"_s, 1, u"sale"_s, boxOption))->isSuccess());
        *done = false;
        spawn(
            f.keep(showProductUnitConversionDialog(f.rig.container(), f.page, f.catalog(), f.product()), result, done),
            f.page);
        f.settle();
        f.chooseUnit(5);
        // "1200" and "1200.00" differ as text but are the same amount, so the dialog has to
        // compare them as numbers to leave the price out.
        f.type(u"packPrice"_s, u"1200"_s);
        f.click(u"saveButton"_s);
        QVERIFY(f.rig.tc->runUntil([&] { return *done; }, 10'000));
        // The first dialog sent one and the seeding above another; a third would mean that the
        // unchanged price was sent again.
        QCOMPARE(f.rig.service.count("PUT", u"api/mobile/shops/1/products/1/prices"_s), 2);
    }

    // The decimal form: an existing 25 over 2 opens as 1 = 12.5; 1.5 = 18 saves as 12 over 1.
    void unitRatiosOpenAndSaveInLowestTerms() {
        CardFixture f;
        f.openPage();
        SkladRepository& repository = f.rig.container().read(skladRepositoryProvider);
        // Two of unit 51 hold 25 base units, so one holds 25 / 2 = 12.5, which is what the dialog
        // must show against a count of 1.
        QVERIFY(
            f.rig.run(repository.saveUnit(1, cardProductId, 51, u"2"_s, false, u"25"_s, std::nullopt))->isSuccess());
        auto done = std::make_shared<bool>(false);
        auto result = std::make_shared<std::optional<std::optional<ProductTradeCatalog>>>();
        spawn(
            f.keep(showProductUnitConversionDialog(f.rig.container(), f.page, f.catalog(), f.product()), result, done),
            f.page);
        f.settle();
        f.chooseUnit(51);
        QCOMPARE(f.field(u"unitCount"_s)->text(), u"1"_s);
        QCOMPARE(f.field(u"baseCount"_s)->text(), u"12.5"_s);
        // 1.5 units equal 18 base units, and 18 / 1.5 = 12. Without the decimals that is 180 over
        // 15, and dividing both by 15 gives the 12 over 1 expected in the request.
        f.type(u"unitCount"_s, u"1.5"_s);
        f.type(u"baseCount"_s, u"18"_s);
        f.click(u"saveButton"_s);
        QVERIFY(f.rig.tc->runUntil([&] { return *done; }, 10'000));
        const Json unit = cardBody(*f.rig.service.lastRequest("PUT", u"api/mobile/shops/1/products/1/units/51"_s));
        QCOMPARE(unit["base_units_numerator"].get<std::string>(), "12");
        QCOMPARE(unit["base_units_denominator"].get<std::string>(), "1");
    }

    // Another device changed the unit meanwhile: the conflict text, the typed count stays, and
    // choosing the unit again reads the fresh version, so the next save goes through.
    void aConflictReloadsTheCatalogSoChoosingAgainSucceeds() {
        CardFixture f;
        f.openPage();
        SkladRepository& repository = f.rig.container().read(skladRepositoryProvider);
        QVERIFY(
            f.rig.run(repository.saveUnit(1, cardProductId, 51, u"1"_s, false, u"10"_s, std::nullopt))->isSuccess());
        // Taken between two saves of the same unit: the second save moves the version on, so a
        // dialog opened with this catalog works from an outdated one.
        const ProductTradeCatalog stale = f.catalog();
        QVERIFY(
            f.rig.run(repository.saveUnit(1, cardProductId, 51, u"1"_s, false, u"20"_s, std::nullopt))->isSuccess());
        auto done = std::make_shared<bool>(false);
        auto result = std::make_shared<std::optional<std::optional<ProductTradeCatalog>>>();
        spawn(f.keep(showProductUnitConversionDialog(f.rig.container(), f.page, stale, f.product()), result, done),
              f.page);
        f.settle();
        f.chooseUnit(51);
        f.type(u"baseCount"_s, u"24"_s);
        f.click(u"saveButton"_s);
        QCOMPARE(f.dialogText(u"unitError"_s),
                 u"Mahsulotning birlik sozlamalari o‘zgargan. Birlikni qayta tanlang va miqdorni tekshiring."_s);
        // The refused save must neither close the dialog nor clear what was typed.
        QCOMPARE(f.field(u"baseCount"_s)->text(), u"24"_s);
        QVERIFY(!*done);
        // Gives the dialog time to read the catalog again; choosing the unit before that could
        // still pick up the outdated version.
        f.settle();
        f.chooseUnit(51);
        f.type(u"baseCount"_s, u"24"_s);
        f.click(u"saveButton"_s);
        QVERIFY(f.rig.tc->runUntil([&] { return *done; }, 10'000));
        QVERIFY(*result && **result);
        // Two seeding saves, the refused one and the one that went through.
        QCOMPARE(f.rig.service.count("PUT", u"api/mobile/shops/1/products/1/units/51"_s), 4);
    }

    // The same mend in the base-unit change: a stale version conflicts once, the next pick works.
    void aBaseUnitConflictReadsTheFreshVersion() {
        CardFixture f;
        f.openPage();
        SkladRepository& repository = f.rig.container().read(skladRepositoryProvider);
        QVERIFY(f.rig.run(repository.saveUnit(1, cardProductId, 5, u"1"_s, false, u"12"_s, std::nullopt))->isSuccess());
        // Read between two saves of the box, so its version for unit 5 is one that the handler
        // below refuses.
        const ProductTradeCatalog stale = f.catalog();
        QVERIFY(f.rig.run(repository.saveUnit(1, cardProductId, 5, u"1"_s, false, u"10"_s, std::nullopt))->isSuccess());
        // A base-unit call that checks the version, as the unit save does.
        qint64 fresh = 0;
        for (const ProductUnitOption& o : f.catalog().units)
            if (o.unitId == 5) fresh = o.version;
        // Answers 409 unless the request carries the version read just before. The 200 reply is
        // fixed: 10 pieces to a box turn a stock of 20 into 2. The version is captured by value
        // because the handler runs later, when the dialog sends its requests.
        f.rig.service.handle("POST", u"api/mobile/shops/{shopId}/products/{productId}/base-unit"_s,
                             [fresh](const devserver::Request& r) {
                                 if (r.json()["unit_version"].get<qint64>() != fresh)
                                     return testkit::Reply::json(409, Json{{"message", "stale"}});
                                 return testkit::Reply::json(
                                     200, Json{{"data",
                                                {{"change",
                                                  {{"from_unit", {{"name", "dona"}}},
                                                   {"to_unit", {{"name", "quti"}}},
                                                   {"ratio", {{"numerator", "10"}, {"denominator", "1"}}},
                                                   {"quantity_before", "20"},
                                                   {"quantity_after", "2"},
                                                   {"prices", Json::array({{{"price_type", "sale"},
                                                                            {"currency_code", "UZS"},
                                                                            {"after", "120000"},
                                                                            {"action", "kept"}}})}}}}}});
                             });
        auto done = std::make_shared<bool>(false);
        auto result = std::make_shared<std::optional<std::optional<ProductBaseUnitChange>>>();
        spawn(f.keep(showProductBaseUnitChangeDialog(f.rig.container(), f.page, stale, f.product()), result, done),
              f.page);
        f.settle();
        // Nothing has been picked yet: the dialog asks for a preview by itself on opening, and
        // that first request already meets the conflict.
        QCOMPARE(f.dialogText(u"baseUnitError"_s),
                 u"Mahsulotning birlik sozlamalari o‘zgargan. Birlikni qayta tanlang va miqdorni tekshiring."_s);
        f.settle();
        // The radio is named after the option's id, not the unit's. The id from the stale catalog
        // still finds it after the reload, since only the version has moved on.
        auto* candidate = f.top()->findChild<QAbstractButton*>(u"candidate_"_s + QString::number(stale.units[1].id));
        QVERIFY(candidate);
        // A radio reacts on its mark and text only.
        candidate->click();
        f.settle();
        // A successful preview has to take the earlier conflict message away as well as show the
        // new figures.
        QCOMPARE(f.dialogText(u"baseUnitError"_s), QString());
        QCOMPARE(f.dialogText(u"previewStock"_s), u"Qoldiq: 20 dona → 2 quti"_s);
        QVERIFY(f.dialogText(u"previewPrice"_s).endsWith(u"(kiritilgan narx saqlanadi)"_s));
        f.click(u"confirmButton"_s);
        QVERIFY(f.rig.tc->runUntil([&] { return *done; }, 10'000));
        QVERIFY(*result && **result);
    }
};

// Texts, prices, visibility and the picture panel's edits: a class of its own, so that none of
// the card's test classes comes near the test time-out.
class ProductDetailEditsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // Megabyte texts from the service are shown cut, on the card, in its edit dialog and in the
    // receipt cart; the dialog saved untouched sends them whole.
    void longTextsAreShownCutAndSentWhole_data() {
        // An empty typedName means that the dialog is saved without touching a field. The last row
        // edits the name only, so its title and description must still go out whole.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("typedName");
        const QString huge = u"Choy "_s + QString(1'000'000, u'x');
        // The pair's high half is the last unit the cut keeps.
        const QString pair = QString(format::displayTextLimit - 2, u'a') + u"\U0001F600 tail"_s;
        QTest::newRow("huge name") << huge << u"Shisha"_s << QString();
        // An emoji takes two UTF-16 units; a cut between them would leave half a character at the
        // end of the text.
        QTest::newRow("pair at the cut") << pair << u"Shisha"_s << QString();
        QTest::newRow("huge description") << u"Choy"_s << huge << QString();
        QTest::newRow("huge name, edited") << huge << huge << u"Yangi choy"_s;
    }
    void longTextsAreShownCutAndSentWhole() {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, typedName);
        CardFixture f;
        SkladRepository& repository = f.rig.container().read(skladRepositoryProvider);
        // This seeding is the first PATCH on the product, which is why the wait after the dialog's
        // save looks for a count of two.
        QVERIFY(f.rig
                    .run(repository.updateProductDetails(cardProductId,
                                                         {.name = name, .title = name, .description = description}))
                    ->isSuccess());
        f.openPage();
        // The labels whose text is longer than any cut one, by their start.
        const auto uncut = [](const QWidget* root) {
            QStringList out;
            // The slack of 40 leaves room for labels that add a few words of their own to a cut
            // text. Only the first 40 characters are reported, so a failure does not print a
            // megabyte.
            for (const QLabel* l : root->findChildren<QLabel*>())
                if (l->text().size() > format::displayNoteLimit + 40) out << l->text().left(40);
            return out;
        };
        // The expected text comes from the same format::displayText, so this checks that the card
        // uses the cut, not where the cut falls.
        QCOMPARE(f.page->findChild<QLabel*>(u"cardName"_s)->text(), format::displayText(name));
        QCOMPARE(f.page->findChild<QLabel*>(u"cardDescription"_s)->text(),
                 format::displayText(description, format::displayNoteLimit));
        QVERIFY2(uncut(f.page).isEmpty(), qPrintable(uncut(f.page).join(u" | "_s)));
        // A word wider than the card (a name with no spaces) never pushes the card's values out of
        // view: no scrolling column grows wider than what shows it.
        for (const QScrollArea* area : f.page->findChildren<QScrollArea*>())
            if (area->isVisible() && area->widget())
                QVERIFY2(area->widget()->width() <= area->viewport()->width(), qPrintable(area->objectName()));
        // The row is built from the product the page holds, which still has its full texts; the
        // cutting therefore has to happen in the row.
        KirimCartRow cartRow(SkladKirimItem{.product = *f.page->product()});
        QVERIFY2(uncut(&cartRow).isEmpty(), qPrintable(uncut(&cartRow).join(u" | "_s)));
        QVERIFY(cartRow.findChildren<QLabel*>().front()->text().size() <= format::displayTextLimit);

        QTest::mouseClick(f.page->findChild<QAbstractButton*>(u"editInfoButton"_s), Qt::LeftButton);
        f.settle();
        QVERIFY(f.top());
        // The fields hold only the shortened texts, so the dialog must tell an untouched field
        // from an edited one. Sending back what the field shows would cut the stored name for
        // good.
        QCOMPARE(f.field(u"editName"_s)->text(), format::displayText(name));
        QCOMPARE(f.field(u"editTitle"_s)->text(), format::displayText(name));
        QCOMPARE(f.top()->findChild<QPlainTextEdit*>(u"editDescription"_s)->toPlainText(),
                 format::displayText(description, format::displayNoteLimit));
        if (!typedName.isEmpty()) f.type(u"editName"_s, typedName);
        f.click(u"saveButton"_s);
        QVERIFY(f.rig.tc->runUntil([&] { return f.rig.service.count("PATCH", u"api/mobile/shops/products/1"_s) == 2; },
                                   10'000));
        const Json body = cardBody(*f.rig.service.lastRequest("PATCH", u"api/mobile/shops/products/1"_s));
        QCOMPARE(QString::fromStdString(body["name"].get<std::string>()), typedName.isEmpty() ? name : typedName);
        // No row edits the title or the description, so both must arrive exactly as seeded, also
        // when the name was changed.
        QCOMPARE(QString::fromStdString(body["title"].get<std::string>()), name);
        QCOMPARE(QString::fromStdString(body["description"].get<std::string>()), description);
    }

    // An empty credit field sends null; an untouched wholesale field sends no key.
    void thePriceDialogSendsCreditNullAndNoUntouchedWholesale() {
        CardFixture f;
        f.openPage();
        auto done = std::make_shared<bool>(false);
        auto result = std::make_shared<std::optional<std::optional<SkladProduct>>>();
        spawn(
            f.keep(showEditProductPriceDialog(f.rig.container(), f.page, true, f.product(), false, true), result, done),
            f.page);
        f.settle();
        // The space is taken as grouping and the comma as the decimal mark, so "12 5,5" is 125.5.
        f.type(u"priceSale"_s, u"12 5,5"_s);
        f.click(u"saveButton"_s);
        QVERIFY(f.rig.tc->runUntil([&] { return *done; }, 10'000));
        const Json body = cardBody(*f.rig.service.lastRequest("PATCH", u"api/mobile/shops/products/1"_s));
        QCOMPARE(body["price"].get<double>(), 125.5);
        // A key with null and a missing key are two different requests, so the key's presence is
        // checked before its value. The wholesale price must not appear at all.
        QVERIFY(body.contains("credit_price") && body["credit_price"].is_null());
        QVERIFY(!body.contains("wholesale_price"));
        QCOMPARE(f.rig.service.count("PUT", u"api/mobile/shops/1/products/1/prices"_s), 0);
    }

    // A typed sale price goes out as typed or not at all: a text that is no price stays in the
    // field and the dialog says why; never stripped down to another number.
    void thePriceDialogSendsThePriceAsTypedOrRefusesIt_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("sent");  // 0: nothing is sent
        QTest::addColumn<QString>("error");
        const QString noNumber = u"Faqat raqamlar va bitta kasr belgisi kiriting"_s;
        QTest::newRow("grouped, decimal comma") << u"1 234,5"_s << 1234.5 << QString();
        // Dropping the characters that are no digits would turn "1e308" into 1308 and "-5" into 5,
        // both believable prices; that is why such texts have to be refused as a whole.
        QTest::newRow("exponent") << u"1e308"_s << 0.0 << noNumber;
        QTest::newRow("negative") << u"-5"_s << 0.0 << noNumber;
        // Seven digits after the comma against a limit of six; the next row has fifteen before it
        // against a limit of fourteen. Each limit has its own message.
        QTest::newRow("seven decimals") << u"1,2345678"_s << 0.0 << u"Verguldan keyin ko'pi bilan 6 ta raqam"_s;
        QTest::newRow("15 whole digits") << QString(15, u'9') << 0.0
                                         << u"Son juda katta: verguldan oldin ko'pi bilan 14 ta raqam"_s;
        // Zero is a well-formed number but no valid price, so it gets a different message from the
        // texts that cannot be read.
        QTest::newRow("zero") << u"0"_s << 0.0 << u"Narxni to'g'ri kiriting"_s;
    }
    void thePriceDialogSendsThePriceAsTypedOrRefusesIt() {
        QFETCH(QString, typed);
        QFETCH(double, sent);
        QFETCH(QString, error);
        CardFixture f;
        f.openPage();
        auto done = std::make_shared<bool>(false);
        auto result = std::make_shared<std::optional<std::optional<SkladProduct>>>();
        spawn(
            f.keep(showEditProductPriceDialog(f.rig.container(), f.page, true, f.product(), false, true), result, done),
            f.page);
        f.settle();
        // Counted just before typing, so the refusing rows can show that nothing was sent,
        // whatever went out earlier.
        const int before = f.rig.service.count("PATCH", u"api/mobile/shops/products/1"_s);
        f.type(u"priceSale"_s, typed);
        // The field must take the text unchanged; if it filtered characters while typing, the
        // dialog would never see the wrong input.
        QCOMPARE(f.field(u"priceSale"_s)->text(), typed);
        f.click(u"saveButton"_s);
        if (sent == 0) {
            f.settle();
            QCOMPARE(f.rig.service.count("PATCH", u"api/mobile/shops/products/1"_s), before);
            QCOMPARE(f.dialogText(u"priceError"_s), error);
            // The dialog stays open here and outlives the test body; its coroutine ends during
            // teardown, which the shared result and flag allow for.
            QVERIFY(!*done);
            return;
        }
        QVERIFY(f.rig.tc->runUntil([&] { return *done; }, 10'000));
        const Json body = cardBody(*f.rig.service.lastRequest("PATCH", u"api/mobile/shops/products/1"_s));
        QCOMPARE(body["price"].get<double>(), sent);
    }

    // The switch moves at once and back when the service fails, with the fixed error.
    void visibilityMovesAtOnceAndBackOnFailure() {
        CardFixture f;
        f.openPage();
        const bool before = f.page->product()->isVisibleToClients;
        // The failure is held back for 1000 on the service's clock. That leaves a stretch in which
        // the switch has moved and the answer is still out, which an immediate reply would not.
        f.rig.service.reply("PATCH", u"api/mobile/shops/products/1/visibility"_s,
                            testkit::Reply::empty(500).after(1000));
        auto* card = f.page->findChild<ProductVisibilityCard*>();
        QTest::mouseClick(card->toggle(), Qt::LeftButton);
        // Read straight after the click with no settling in between, so the change cannot have
        // come from the service.
        QCOMPARE(f.page->product()->isVisibleToClients, !before);
        QVERIFY(card->isBusy());
        // The clock may move only once the request has reached the service; advanced earlier, it
        // would not count towards this reply's delay.
        QVERIFY(f.rig.tc->runUntil([&f] { return f.rig.service.pendingReplies() > 0; }, 5000));
        f.rig.serviceClock.advance(1000);
        QVERIFY(f.rig.tc->runUntil([card] { return !card->isBusy(); }, 10'000));
        QCOMPARE(f.page->product()->isVisibleToClients, before);
        // The switch and the page's product are separate states, so both are checked for having
        // gone back.
        QCOMPARE(card->toggle()->isChecked(), before);
        QCOMPARE(f.toasts.last(), u"Nimadir xato ketdi"_s);
    }

    // A failed pricing falls back to 1 000 UZS against a wallet of 0, which cannot continue.
    void aFailedPreCalculationShowsTheFallbackCharge() {
        CardFixture f;
        f.openPage(cardBareProductId);
        SkladRepository& repository = f.rig.container().read(skladRepositoryProvider);
        QVERIFY(
            f.rig.run(repository.updateProductDetails(cardBareProductId, {.description = u"Shisha"_s}))->isSuccess());
        // The description was written around the open page, so the page has to load the product
        // again before the panel can know it.
        f.page->refresh();
        f.settle();
        f.rig.service.reply("POST", u"api/mobile/shops/products/4/generate-image/pre-calculate"_s,
                            testkit::Reply::empty(500));
        auto* panel = f.page->findChild<ProductImagePanel*>();
        QVERIFY(panel->generateButton()->isVisible());
        QTest::mouseClick(panel->generateButton(), Qt::LeftButton);
        f.settle();
        // The dialog appears only after the pricing call has failed, and top() can be null until
        // then, so it is tested first.
        QVERIFY(f.rig.tc->runUntil([&] { return f.top() && f.top()->findChild<QLabel*>(u"chargePrice"_s); }, 5000));
        QCOMPARE(f.toasts.last(), u"Nimadir xato ketdi"_s);
        QCOMPARE(f.dialogText(u"chargePrice"_s), u"1 000 UZS"_s);
        QCOMPARE(f.dialogText(u"chargeBalance"_s), u"0 UZS"_s);
        // A charge of 1 000 against a balance of 0 is short by the whole amount, so the notice is
        // shown and the continue button is disabled.
        QCOMPARE(f.dialogText(u"chargeShort"_s), u"Balans yetarli emas"_s);
        auto* go = f.top()->findChild<AppButton*>(u"continueButton"_s);
        QCOMPARE(go->text(), u"Davom etish"_s);
        QVERIFY(!go->isEnabled());
        testkit::saveScreenshot(f.window->window.get(), u"card_charge_dialog"_s);
        f.click(u"cancelButton"_s);
        // The pricing call has a longer path and does not count here: cancelling must leave the
        // generation itself unrequested.
        QCOMPARE(f.rig.service.count("POST", u"api/mobile/shops/products/4/generate-image"_s), 0);
        QVERIFY(!panel->isBusy());
    }

    // A paid generation: the charge is confirmed, the panel is busy until the picture comes,
    // then the picture is the product's and the history is read again with it marked current.
    void aGeneratedPictureArrivesAfterTheCharge() {
        CardFixture f;
        f.openPage(cardBareProductId);
        SkladRepository& repository = f.rig.container().read(skladRepositoryProvider);
        QVERIFY(
            f.rig.run(repository.updateProductDetails(cardBareProductId, {.description = u"Shisha"_s}))->isSuccess());
        f.page->refresh();
        f.settle();
        auto* panel = f.page->findChild<ProductImagePanel*>();
        QTest::mouseClick(panel->generateButton(), Qt::LeftButton);
        QVERIFY(f.rig.tc->runUntil([&] { return f.top() && f.top()->findChild<QLabel*>(u"chargePrice"_s); }, 5000));
        QCOMPARE(f.dialogText(u"chargeBalance"_s), u"5 000 UZS"_s);
        // No settling: the answer waits for the service's clock.
        QTest::mouseClick(f.top()->findChild<AppButton*>(u"continueButton"_s), Qt::LeftButton);
        // The request has arrived and its reply is waiting for the clock, so the busy state can be
        // checked without a race. The disabled button keeps a second click from starting another
        // paid generation.
        QVERIFY(f.rig.tc->runUntil([&f] { return f.rig.service.pendingReplies() > 0; }, 5000));
        QVERIFY(panel->isBusy());
        QVERIFY(!panel->generateButton()->isEnabled());
        f.rig.serviceClock.advance(1500);
        QVERIFY(f.rig.tc->runUntil([panel] { return !panel->isBusy(); }, 10'000));
        f.settle();
        QVERIFY(f.page->product()->enhancedImageUrl);
        QCOMPARE(panel->historyCounter(), 1);
        QCOMPARE(f.toasts.last(), u"Rasm yaratildi"_s);
        // Generation is offered for a product without a picture, so the button has to go once
        // there is one.
        QVERIFY(!panel->generateButton()->isVisible());
        // The list of pictures is read by a request of its own after the generation, so its count
        // can come later than the end of the busy state.
        QVERIFY(f.rig.tc->runUntil(
            [panel] {
                auto* count = panel->findChild<QLabel*>(u"enhancementCount"_s);
                return count && count->text() == u"1 yaxshilash"_s;
            },
            5000));
        testkit::saveScreenshot(f.window->window.get(), u"card_image_panel"_s);
    }

    // A 402 reads "Balans yetarli emas"; a picture file that cannot be read gives an error
    // and leaves the panel usable.
    void aShortWalletAndAnUnreadableFileLeaveThePanelUsable() {
        auto picked = std::make_shared<QStringList>();
        // The picker shares the list with the test, so the file it returns can change between
        // clicks although the override itself is fixed when the fixture is built.
        const ProductImagePicker picker{[picked](QWidget*) -> QCoro::Task<QStringList> { co_return *picked; }};
        CardFixture f({productImagePickerProvider.overrideWithValue(picker)});
        f.openPage(cardBareProductId);
        auto* panel = f.page->findChild<ProductImagePanel*>();
        *picked = {f.rig.dir.path() + u"/missing.jpg"_s};
        QTest::mouseClick(panel->uploadButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(!panel->isBusy());
        QVERIFY(panel->uploadButton()->isEnabled());
        QCOMPARE(f.toasts.size(), 1);
        // The file fails while being read on this side, so no upload may start.
        QCOMPARE(f.rig.service.count("POST", u"api/mobile/shops/products/4/raw-image"_s), 0);

        QFile photo(f.rig.dir.path() + u"/photo.png"_s);
        QVERIFY(photo.open(QIODevice::WriteOnly));
        QImage(8, 8, QImage::Format_RGB32).save(&photo, "PNG");
        // Closing writes the data out, so the panel finds a complete picture when it opens the
        // file by name.
        photo.close();
        *picked = {photo.fileName()};
        // Only the enhancement is refused. The charge dialog still opens and can be confirmed, so
        // the 402 arrives after the user has agreed.
        f.rig.service.reply("POST", u"api/mobile/shops/products/4/enhance-image"_s,
                            testkit::Reply::json(402, Json{{"message", "wallet"}}));
        QTest::mouseClick(panel->enhanceButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(f.rig.tc->runUntil([&] { return f.top() && f.top()->findChild<QLabel*>(u"chargePrice"_s); }, 5000));
        f.click(u"continueButton"_s);
        // The unreadable file has already left one toast, so the one for the wallet is the second.
        QVERIFY(f.rig.tc->runUntil([&] { return !panel->isBusy() && f.toasts.size() >= 2; }, 10'000));
        QCOMPARE(f.toasts.last(), u"Balans yetarli emas"_s);
        QVERIFY(panel->enhanceButton()->isEnabled());
    }
};

// The card's look in every size and language: the longest of the card's tests, in a class of its own.
class ProductDetailLookTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // The product card, its stock movements and every dialog the card opens, at the smallest and
    // a wide window in both languages, for a product with a long name and description.
    void noTextIsCutOff_data() {
        testkit::addWindowRows({u"card"_s, u"stock movements"_s, u"edit info"_s, u"edit price"_s, u"price history"_s,
                                u"units"_s, u"base unit"_s, u"label print"_s, u"client display"_s, u"ai charge"_s});
    }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        QFETCH(QString, view);
        l10n::setLanguage(language);
        // The language is shared by the whole process and the other tests compare Uzbek texts. The
        // guard puts it back even when a failed check returns early.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        const bool isPage = view == u"card" || view == u"stock movements";
        // A page gets the size that the shell leaves for it in the given window, while a dialog is
        // laid over the whole window and gets the full size.
        CardFixture f({}, isPage ? testkit::pageSizeIn(window) : window);
        const QString name = u"Coca-Cola Zero Sugar gazlangan ichimlik, shisha idishda 1.5 litr (6 dona qadoqda)"_s;
        SkladRepository& repository = f.rig.container().read(skladRepositoryProvider);
        QVERIFY(f.rig
                    .run(repository.updateProductDetails(
                        cardProductId,
                        {.name = name,
                         .title = name,
                         .description = u"Sovuq holda saqlang. Ochilgandan keyin 3 kun ichida iste'mol qiling."_s}))
                    ->isSuccess());
        QWidget* checked = nullptr;
        // This view puts its own page into the window and leaves f.page null. That is fine because
        // it counts as a page, so the branch that opens dialogs over f.page is skipped.
        if (view == u"stock movements") {
            checked = f.window->setContent(new ProductInventoryPage(f.rig.container(), cardProductId, f.product()));
            f.settle();
        } else {
            checked = f.openPage();
        }
        if (!isPage) {
            ProviderContainer& c = f.rig.container();
            const SkladProduct product = f.product();
            // The spawned tasks are tied to the card they were opened over. None of these dialogs
            // is answered; they are still open when the test ends.
            QWidget* at = f.page;
            if (view == u"edit info")
                spawn(cardDialog(showEditProductInfoDialog(c, at, product)), at);
            else if (view == u"edit price")
                spawn(cardDialog(showEditProductPriceDialog(c, at, true, product, true, true)), at);
            else if (view == u"price history")
                spawn(showPriceHistoryDialog(c, at, cardProductId, name, true), at);
            else if (view == u"units")
                spawn(cardDialog(showProductUnitConversionDialog(c, at, f.catalog(), product)), at);
            else if (view == u"base unit")
                spawn(cardDialog(showProductBaseUnitChangeDialog(c, at, f.catalog(), product)), at);
            else if (view == u"label print")
                spawn(showProductLabelPrintDialog(c, at, u"4780000099991"_s, name, u"12 500 so'm"_s), at);
            else if (view == u"client display")
                spawn(cardDialog(showClientDisplayDialog(c, at, product)), at);
            else
                spawn(cardDialog(showAiChargeDialog(
                          at, AiChargePreview{.priceUzs = 1500, .hasBalance = true, .walletBalance = 120000})),
                      at);
            f.settle();
            // The clock moves on by 500 between two settles, so that delayed work due in that time
            // is done before the texts are measured.
            f.rig.advance(500);
            f.settle();
            checked = f.top();
            QVERIFY(checked);
        }
        // The page asks for no more room than the shell leaves it.
        if (isPage) QCOMPARE(f.window->window->size(), testkit::pageSizeIn(window));
        QStringList problems = testkit::textFitProblems(checked);
        // The header's name ends in "…" where it is long: the card below shows it whole.
        problems.removeIf([](const QString& p) { return p.startsWith(u"QLabel#productTitle: "_s); });
        // Saved before the verdict, so a failing row leaves its picture too. The view "edit info"
        // becomes edit_info in the name, followed by the window's width and the language.
        testkit::saveScreenshot(
            f.window->window.get(),
            u"sklad_card_%1_%2_%3"_s.arg(view.replace(u' ', u'_')).arg(window.width()).arg(language));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

// Each class is registered separately, so it runs as a test of its own. They are Q_OBJECT classes
// defined in a .cpp file, so the generated moc code is included at the end, after their
// definitions.
BEXLORA_TEST(ProductDetailTest)
BEXLORA_TEST(ProductDetailEditsTest)
BEXLORA_TEST(ProductDetailLookTest)
#include "product_detail_page_test.moc"
