// The writers of stock and of suppliers' books name what they changed; the features that show it
// load again, whichever feature wrote, through the table the program fills at start-up.
#include "app/app_features.h"
#include "core/shop/ledger_reloads.h"
#include "core/shop/shop_test_support.h"
#include "features/kirim/kirim_controller.h"
#include "features/returns/returns_controller.h"
#include "features/sales/sales_controller.h"
#include "features/sklad/sklad_controller.h"
#include "features/suppliers/supplier_record_edits.h"
#include "features/suppliers/suppliers_controller.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include <map>

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {

// Builds of the watched loaders, by the feature that owns them.
using Loads = std::map<QString, int>;

// The pointer and the name are taken by value, so the coroutine frame holds its own copies and
// does not depend on the lambda that started it.
template <class T>
QCoro::Task<ApiResult<T>> lwCounted(std::shared_ptr<Loads> loads, QString name) {
    // A name not yet in the map starts at 0, so after a clear() the map holds just the loaders
    // that ran since then. The empty T counts as a successful answer, and no request is made.
    ++(*loads)[name];
    co_return T{};
}

// The point of sale's list, counting its builds instead of loading.
class LwCountedPos : public sales::PosProductsController {
public:
    explicit LwCountedPos(std::shared_ptr<Loads> loads) : loads_(std::move(loads)) {}

protected:
    // This provider holds a controller rather than a plain task, so its count is raised in
    // build(), once for each time the controller is built.
    sales::PosProductsState build(Ref) override {
        ++(*loads_)[u"pos"_s];
        return {};
    }

private:
    std::shared_ptr<Loads> loads_;
};

// One loader of each feature, counting its builds in loads.
std::vector<Override> lwCountedLoaders(const std::shared_ptr<Loads>& l) {
    // Each lambda keeps its own shared pointer to the counters, so they stay valid for as long as
    // the overrides do.
    return {
        skladProductsProvider.overrideWith([l](Ref) { return lwCounted<SkladProductPage>(l, u"sklad"_s); }),
        sales::posProductsProvider.overrideWith([l] { return std::make_unique<LwCountedPos>(l); }),
        suppliersListProvider.overrideWith([l](Ref) { return lwCounted<Paged<SupplierListItem>>(l, u"suppliers"_s); }),
        kirimInvoicesProvider.overrideWith([l](Ref) { return lwCounted<QList<SupplierInvoice>>(l, u"kirim"_s); }),
    };
}

// The callbacks are empty because the counting happens in the loaders; listening just keeps the
// four of them in use. The watch lasts as long as the caller holds keep.
void lwWatch(ProviderContainer& c, Subscriptions& keep) {
    keep += c.listen(skladProductsProvider, [](const auto&) {});
    keep += c.listen(sales::posProductsProvider, [](const auto&) {});
    keep += c.listen(suppliersListProvider, [](const auto&) {});
    keep += c.listen(kirimInvoicesProvider, [](const auto&) {});
}

// Each loader that loaded again, by name; "name xN" when it loaded more than once.
QStringList lwNames(const Loads& loads) {
    QStringList out;
    // The map is walked in key order, so the names come out sorted and the expected lists must be
    // alphabetical too. Counts {pos: 1, sklad: 2} give "pos", "sklad x2", so a needless second
    // load fails the comparison as well.
    for (const auto& [name, n] : loads) out << (n == 1 ? name : name + u" x"_s + QString::number(n));
    return out;
}

// Signed in as user 7 in shop 12, one loader of each feature watched.
struct LwRig : shoptest::Rig {
    // The rig is told not to start by itself, because the counting loaders have to be in
    // extraOverrides before start() runs. The member loads is already set when this body runs, but
    // not yet while the base is constructed.
    LwRig() : shoptest::Rig(shoptest::RigOptions{.realtime = false, .start = false}) {
        extraOverrides = lwCountedLoaders(loads);
        start();
        // Before the shop list: the route added last wins.
        service.reply("GET", u"api/mobile/shops/{shop}"_s, Reply::json(200, Json{{"data", {{"id", 12}}}}));
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data", Json::array({Json{{"id", 12}, {"name", "Bir"}}})}}));
        signIn(7);
        // The shop selected is the single one in the scripted list above.
        selectShop(12);
        lwWatch(container(), keep);
        // Builds caused by the first watch, the sign-in and the choice of shop are finished first
        // and then wiped. Clearing before settling would let late ones be counted as the writer's.
        tc->settle();
        loads->clear();
    }

    // Settles first, so that reloads set off by the write have run before the counts are read.
    QStringList reloaded() {
        tc->settle();
        return lwNames(*loads);
    }

    std::shared_ptr<Loads> loads = std::make_shared<Loads>();
    // Members go before the base class, so the subscriptions end while the base rig still exists.
    Subscriptions keep;
};

// Each writer as the feature that owns it runs it, its answer scripted; true when it was taken.
using Writer = std::function<bool(LwRig&)>;

// A sale paid in full: 100 due and 100 paid in cash. An empty outcome counts as not taken, the
// same as any result other than recorded.
bool lwSale(LwRig& rig) {
    rig.service.reply("POST", u"api/mobile/debts/store/{shop}"_s, Reply::json(201, Json{{"data", {{"debt_id", 501}}}}));
    sales::SalePlan plan;
    plan.currencyId = 1;
    plan.baseAmount = 100;
    plan.paidAmount = 100;
    plan.paymentType = u"cash"_s;
    const auto outcome = rig.run(sales::recordSale(rig.container(), std::move(plan)));
    return outcome && outcome->result == sales::SaleResult::recorded;
}

bool lwReturn(LwRig& rig) {
    rig.service.reply("POST", u"api/mobile/shops/{shop}/returns"_s, Reply::json(200, Json{{"data", {{"id", 3}}}}));
    const std::shared_ptr<ReturnsService> returns = rig.container().read(returnsServiceProvider);
    const auto done = rig.run(returns->mutate(QString(), Json{{"kind", "customer_return"}, {"source_id", 4}}));
    return done && done->isSuccess();
}

bool lwDeliveryCancel(LwRig& rig) {
    rig.service.reply("POST", u"api/mobile/shops/{shop}/supplier-delivery-groups/{id}/cancel"_s,
                      Reply::json(200, Json{{"message", "ok"}}));
    // Passed by address, so it is declared outside the call and lives until the run has returned.
    QObject screen;
    const auto done = rig.run(kirim::cancelKirimDelivery(rig.container(), 5, &screen));
    return done && done->status == kirim::KirimWriteResult::done;
}

bool lwRecordEdit(LwRig& rig) {
    rig.service.reply("PATCH", u"api/mobile/shops/{shop}/supplier-transactions/{id}"_s,
                      Reply::json(200, Json{{"message", "ok"}}));
    SupplierTransactionDetail record;
    record.id = 31;
    // The stored amount is 100 and the edit enters 150, so the edit carries a real change.
    record.amount = 100;
    const auto done = rig.run(
        editSupplierRecord(rig.container(), 7, record, SupplierRecordEdit{u"150"_s, {}, {}, QDate(2026, 3, 2)}));
    return done && done->result == SupplierRecordChange::done;
}

// Both variants script the same route and the same answer, so a difference in what reloads can
// come from withReceipt alone: false is expected to reach the book loaders, true the stock loaders
// too.
Writer lwRecordCancel(bool withReceipt) {
    return [withReceipt](LwRig& rig) {
        rig.service.reply("POST", u"api/mobile/shops/{shop}/supplier-transactions/{id}/cancel"_s,
                          Reply::json(200, Json{{"message", "ok"}}));
        const auto done = rig.run(cancelSupplierRecord(rig.container(), 7, 31, withReceipt));
        return done && done->result == SupplierRecordChange::done;
    };
}

bool lwRecordDelete(LwRig& rig) {
    rig.service.reply("DELETE", u"api/mobile/shops/{shop}/supplier-transactions/{id}"_s,
                      Reply::json(200, Json{{"message", "ok"}}));
    const auto done = rig.run(deleteSupplierRecord(rig.container(), 7, 31, true));
    return done && done->result == SupplierRecordChange::done;
}

}  // namespace

// The test columns carry these types through QVariant. The macro has to stand at global scope,
// hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(std::function<void(ProviderContainer&)>)

class LedgerWritersTest : public QObject {
    Q_OBJECT
private slots:
    // The program's start-up: the owners of the loaders fill the table, so each change reaches
    // the features that show it and no others.
    void theProgramsFeaturesFillTheTable_data() {
        QTest::addColumn<std::function<void(ProviderContainer&)>>("change");
        QTest::addColumn<QStringList>("reloaded");
        // The lambda is wrapped because a row's value must have exactly the column's type; a bare
        // lambda has a type of its own.
        QTest::newRow("stock moved") << std::function<void(ProviderContainer&)>([](ProviderContainer& c) {
            invalidateAfterStockMove(c);
        }) << QStringList{u"pos"_s, u"sklad"_s};
        QTest::newRow("a product's stock moved")
            << std::function<void(ProviderContainer&)>([](ProviderContainer& c) { invalidateAfterStockMove(c, 5); })
            << QStringList{u"pos"_s, u"sklad"_s};
        QTest::newRow("every supplier's book")
            << std::function<void(ProviderContainer&)>([](ProviderContainer& c) { invalidateSupplierBook(c); })
            << QStringList{u"kirim"_s, u"suppliers"_s};
        QTest::newRow("one supplier's book")
            << std::function<void(ProviderContainer&)>([](ProviderContainer& c) { invalidateSupplierBook(c, 7); })
            << QStringList{u"kirim"_s, u"suppliers"_s};
    }
    void theProgramsFeaturesFillTheTable() {
        QFETCH(std::function<void(ProviderContainer&)>, change);
        QFETCH(QStringList, reloaded);
        auto loads = std::make_shared<Loads>();
        // The program's own overrides are kept, as they are what is under test, and the counting
        // loaders are added after them.
        std::vector<Override> overrides = featureOverrides(appFeatures());
        for (Override& o : lwCountedLoaders(loads)) overrides.push_back(std::move(o));
        testkit::TestContainer tc(std::move(overrides));
        Subscriptions keep;
        lwWatch(tc.container(), keep);
        tc.settle();
        // Shows that the counting loaders are in force and that each was built exactly once.
        // Without this, a loader that never ran could pass for one that was rightly left alone.
        QCOMPARE(lwNames(*loads), (QStringList{u"kirim"_s, u"pos"_s, u"sklad"_s, u"suppliers"_s}));
        loads->clear();
        change(tc.container());
        tc.settle();
        // The lists must match exactly, so a reload too many fails just as a missing one does.
        QCOMPARE(lwNames(*loads), reloaded);
    }

    void eachWriteReloadsWhatShowsIt_data() {
        QTest::addColumn<Writer>("write");
        QTest::addColumn<QStringList>("reloaded");
        // In alphabetical order, as lwNames() returns them.
        const QStringList stock{u"pos"_s, u"sklad"_s};
        const QStringList book{u"kirim"_s, u"suppliers"_s};
        const QStringList both{u"kirim"_s, u"pos"_s, u"sklad"_s, u"suppliers"_s};
        QTest::newRow("a sale") << Writer(lwSale) << stock;
        QTest::newRow("a return") << Writer(lwReturn) << stock;
        QTest::newRow("a goods receipt cancelled") << Writer(lwDeliveryCancel) << both;
        QTest::newRow("a supplier record edited") << Writer(lwRecordEdit) << book;
        QTest::newRow("a supplier record cancelled") << lwRecordCancel(false) << book;
        QTest::newRow("a supplier record cancelled with its receipt") << lwRecordCancel(true) << both;
        QTest::newRow("a supplier record deleted with its receipt") << Writer(lwRecordDelete) << both;
    }
    void eachWriteReloadsWhatShowsIt() {
        QFETCH(Writer, write);
        QFETCH(QStringList, reloaded);
        // A new rig for each row, so no counts or scripted routes carry over from another writer.
        LwRig rig;
        QVERIFY(rig.loads->empty());
        // The write must be taken first; otherwise a refused write would show up below as a
        // missing reload.
        QVERIFY(write(rig));
        QCOMPARE(rig.reloaded(), reloaded);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included after it.
BEXLORA_TEST(LedgerWritersTest)
#include "ledger_writers_test.moc"
