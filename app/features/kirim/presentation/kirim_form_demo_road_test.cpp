// The demo's road through the goods-receipt form, against the demo service itself: the
// warehouse's cart is received, a dollar line is costed at a rate of 12 700 saved in the form, a
// product the shop does not have yet is added by its name, part is paid in cash, a draft is kept
// and the receipt is posted; the warehouse's stock and the supplier's balance grow by it, and the
// warehouse lists each product at the cost it was received at.
#include "features/kirim/kirim_routes.h"
#include "features/kirim/kirim_sklad_hooks.h"
#include "features/kirim/presentation/kirim_form_cards.h"
#include "features/kirim/presentation/kirim_form_page.h"
#include "features/kirim/presentation/kirim_form_test_support.h"
#include "features/kirim/presentation/kirim_line_row.h"
#include "features/sklad/sklad_controller.h"
#include "features/sklad/sklad_hooks.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/text_field.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// The warehouse's product as its cart holds it.
SkladProduct roadSkladProduct(const KirimProduct& p) {
    SkladProduct s;
    s.id = p.id;
    s.name = p.name;
    s.code = p.code;
    s.price = p.price;
    s.unitId = p.unitId;
    s.unitShortName = p.unitLabel;
    s.currencyId = p.currencyId;
    s.currencyCode = p.currencyCode;
    return s;
}

}  // namespace

class KirimFormDemoRoadTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void theDemoRoad() {
        kirimformtest::Rig rig;
        KirimRepository& repository = rig.repository();
        const QList<KirimProduct> products = rig.run(repository.products(QString(), 1, 60))->data();
        std::optional<KirimProduct> inSums, inDollars;
        for (const KirimProduct& p : products) {
            if (!inSums && p.currencyId == 1 && p.price.value_or(0) > 0 && p.quantity) inSums = p;
            if (!inDollars && p.currencyId == 2 && p.price.value_or(0) > 0) inDollars = p;
        }
        QVERIFY(inSums && inDollars);
        const double stockBefore = inSums->quantity.value_or(0);
        const auto owed = [&] {
            const SupplierPhoneLookup found = rig.run(repository.supplierPhoneLookup(1, u"901112233"_s))->data();
            for (const SupplierBalance& b : found.supplier->balances)
                if (b.code == u"UZS") return b.amount;
            return 0.0;
        };
        QCOMPARE(owed(), -1250000.0);
        // The warehouse's own view of the product, kept open as its card would.
        const auto listedCost = [&rig](qint64 id) -> std::optional<double> {
            const AsyncValue<SkladProduct> shown = rig.tc->waitForSettled(skladProductProvider(id));
            const SkladProduct* p = shown.valueIf();
            return p ? p->lastPurchasePrice : std::nullopt;
        };
        const Subscription watching = rig.container().listen(skladProductProvider(inSums->id), [] {});
        QVERIFY(listedCost(inSums->id) != std::optional<double>(10000));

        // The warehouse's cart: 2 in sums at 10 000, 3 in dollars at 2.5.
        SkladHooks hooks;
        registerKirimSkladHooks(hooks);
        QWidget host;
        // The form below is built by hand: the pushed one leaves at once.
        rig.nav.autoResult = QVariant();
        rig.run(hooks.kirimFromCartHook(
            rig.container(), &host,
            {{roadSkladProduct(*inSums), 2, u"10 000"_s}, {roadSkladProduct(*inDollars), 3, u"2,5"_s}}));
        QCOMPARE(rig.nav.moves(), QStringList{u"push /kirim/new"_s});
        const KirimFormArgs args = rig.nav.calls.back().extra.value<KirimFormArgs>();
        QCOMPARE(args.lines.size(), 2);

        kirimformtest::Window window(rig, {1500, 900});
        const QList<RouteDef> routes = kirimRoutes();
        const auto formRoute = std::find_if(routes.cbegin(), routes.cend(),
                                            [](const RouteDef& r) { return r.pattern == KirimRoutes::form; });
        QVERIFY(formRoute != routes.cend());
        RouteMatch match;
        match.extra = QVariant::fromValue(args);
        auto* page = window.setContent(qobject_cast<kirim::KirimFormPage*>(formRoute->build(rig.container(), match)));
        QVERIFY(page);
        const auto settle = [&rig] {
            rig.settle();
            rig.tc->settle();
        };
        settle();
        kirim::KirimFormController& form = *page->form();
        ManualClock& clock = rig.tc->clock();

        // The dollar rate of the shop: 12 700.
        QVERIFY(page->rateCard()->isVisible());
        QLineEdit* rate = page->rateCard()->rateField()->edit();
        kirimformtest::typeSlowly(clock, rate, u"12 700"_s);
        QTest::keyClick(rate, Qt::Key_Return);
        settle();
        QCOMPARE(form.fxRate(), std::optional<double>(12700));
        QCOMPARE(page->rowFor(form.lines().at(1)->lineKey)->costHint()->text(), u"\u2248 31 750 so\u2018m"_s);

        // A product the shop does not have: an empty line, its name, cost and sale price.
        page->emptyLineButton()->click();
        settle();
        KirimLineRow* fresh = page->rowFor(form.lines().at(2)->lineKey);
        QVERIFY(fresh);
        fresh->nameField()->setFocus();
        kirimformtest::typeSlowly(clock, fresh->nameField(), u"Demo yangi mahsulot"_s);
        clock.advance(1000);  // the name's suggestions come and go
        settle();
        QTest::keyClick(fresh->nameField(), Qt::Key_Escape);
        kirimformtest::typeSlowly(clock, fresh->costField(), u"15000"_s);
        kirimformtest::typeSlowly(clock, fresh->saleField(), u"20000"_s);

        // The supplier by its phone, and part paid in cash.
        QLineEdit* phone = page->supplierCard()->phoneField()->edit();
        kirimformtest::typeSlowly(clock, phone, u"901112233"_s);
        clock.advance(450);
        settle();
        QVERIFY(form.supplier() && form.supplier()->name == u"Baraka Savdo");
        QVERIFY(page->supplierCard()->supplierNote()->isVisible());
        QCOMPARE(form.paymentMethod(), u"naqd"_s);
        QCOMPARE(page->summaryCard()->totalTexts(), QStringList{u"130 250 UZS"_s});
        TextField* paid = page->paymentCard()->paidField(1);
        QVERIFY(paid && paid->isVisible());
        kirimformtest::typeSlowly(clock, paid->edit(), u"50000"_s);

        page->summaryCard()->draftButton()->click();
        settle();
        QCOMPARE(window.toasts(), QStringList{u"Qoralama saqlandi"_s});
        QVERIFY(page->draftChip()->isVisible());
        testkit::saveScreenshot(window.window.get(), u"kirim_form_demo_road"_s);

        page->summaryCard()->submitButton()->click();
        settle();
        QVERIFY2(!form.error(), qPrintable(form.error().value_or(QString())));
        QCOMPARE(window.toasts(), QStringList{u"Yetkazib berish qabul qilindi"_s});
        QCOMPARE(rig.nav.moves().last(), u"/kirim"_s);
        QCOMPARE(rig.service.requests("POST", u"api/mobile/shops/1/products"_s).size(), 1);

        // What the service now holds: more stock, and the unpaid part owed to the supplier.
        std::optional<double> stockAfter;
        const QList<KirimProduct> after = rig.run(repository.products(inSums->name.value_or(QString()), 1, 30))->data();
        for (const KirimProduct& p : after)
            if (p.id == inSums->id) stockAfter = p.quantity;
        QCOMPARE(stockAfter.value_or(-1), stockBefore + 2);
        QCOMPARE(owed(), -1250000.0 - (130250.0 - 50000.0));

        // Each product now costs what it was received at: the one in sums as typed, the new one
        // as typed in its row, and the dollar one, received in sums, starts its next receipt there.
        QCOMPARE(listedCost(inSums->id), std::optional<double>(10000));
        const QList<KirimProduct> made = rig.run(repository.products(u"Demo yangi mahsulot"_s, 1, 30))->data();
        QCOMPARE(made.size(), 1);
        QCOMPARE(listedCost(made[0].id), std::optional<double>(15000));
        std::optional<KirimProduct> dollarsAfter;
        const QList<KirimProduct> dollars =
            rig.run(repository.products(inDollars->name.value_or(QString()), 1, 30))->data();
        for (const KirimProduct& p : dollars)
            if (p.id == inDollars->id) dollarsAfter = p;
        QVERIFY(dollarsAfter);
        QCOMPARE(dollarsAfter->lastKirimPrice, std::optional<double>(31750));
        QCOMPARE(dollarsAfter->lastKirimCurrencyId, std::optional<qint64>(1));
    }
};

BEXLORA_TEST(KirimFormDemoRoadTest)
#include "kirim_form_demo_road_test.moc"
