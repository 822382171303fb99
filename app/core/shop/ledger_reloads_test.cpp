/*
 * Checks which table entries a helper reaches, in what order and with which id, and that a reload
 * works from a container as well as from within a build. The first two tests use the text log in
 * heard; the last counts the builds of a real provider. Both the log and the counter are shared by
 * the whole process, so they are reset before use.
 */
#include "core/shop/ledger_reloads.h"

#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {
// What the table's entries were asked to reload, in order: "<entry>:<client or ->".
QStringList heard;

// The name is captured by value because the entry outlives this call. With the name "page", client
// 7 is logged as "page:7" and a missing client as "page:-".
LedgerReloads::Reload logAs(QString entry) {
    return [entry](const ReloadTarget&, std::optional<qint64> clientId) {
        heard << entry + u':' + (clientId ? QString::number(*clientId) : QStringLiteral("-"));
    };
}

int loaderBuilds = 0;
// Gives the number of builds so far, so a rebuild is visible in the counter.
const Provider<int> countedLoader([](Ref) { return ++loaderBuilds; });

// A build that reloads the ledger from its own Ref.
const Provider<int> refWriter([](Ref ref) {
    invalidateDebtorLists(ref);
    return 0;
});
}  // namespace

class LedgerReloadsTest : public QObject {
    Q_OBJECT
private slots:
    void eachHelperReachesTheEntriesOfItsChangeInOrder() {
        LedgerReloads table;
        table.add(LedgerChange::clientTransaction, logAs(QStringLiteral("page")));
        table.add(LedgerChange::clientCard, logAs(QStringLiteral("card")));
        table.add(LedgerChange::debtorLists, logAs(QStringLiteral("debtors")));
        table.add(LedgerChange::clientsChanged, logAs(QStringLiteral("directory")));
        table.add(LedgerChange::clientTransaction, logAs(QStringLiteral("lists")));
        table.add(LedgerChange::stockMoved, logAs(QStringLiteral("stock")));
        table.add(LedgerChange::supplierBook, logAs(QStringLiteral("suppliers")));
        table.add(LedgerChange::stockMoved, logAs(QStringLiteral("pos")));
        // The table is bound when the container is created; entries cannot be added to the local
        // one afterwards, as it has been moved from.
        testkit::TestContainer tc({ledgerReloadsProvider.overrideWithValue(std::move(table))});
        ProviderContainer& c = tc.container();

        // Clears the log first and returns a copy, so a comparison sees the entries of one write
        // alone.
        const auto after = [&](const std::function<void()>& write) {
            heard.clear();
            write();
            return heard;
        };
        // "page" and "lists" were added with a card, a debtor and a directory entry between them;
        // those stay silent and the two keep their order.
        QCOMPARE(after([&] { invalidateAfterTransaction(c, 7); }), (QStringList{u"page:7"_s, u"lists:7"_s}));
        QCOMPARE(after([&] { invalidateAfterClientTransaction(c, 8); }), (QStringList{u"page:8"_s, u"lists:8"_s}));
        // Without an id the entries still run and are told that no client is known.
        QCOMPARE(after([&] { invalidateAfterClientTransaction(c); }), (QStringList{u"page:-"_s, u"lists:-"_s}));
        QCOMPARE(after([&] { invalidateClientInfo(c, 9); }), (QStringList{u"card:9"_s}));
        QCOMPARE(after([&] { invalidateDebtorLists(c); }), (QStringList{u"debtors:-"_s}));
        QCOMPARE(after([&] { invalidateClientLists(c); }), (QStringList{u"directory:-"_s}));
        QCOMPARE(after([&] { invalidateAfterStockMove(c); }), (QStringList{u"stock:-"_s, u"pos:-"_s}));
        // 4 is a product here, passed through the same argument as a client's id.
        QCOMPARE(after([&] { invalidateAfterStockMove(c, 4); }), (QStringList{u"stock:4"_s, u"pos:4"_s}));
        QCOMPARE(after([&] { invalidateSupplierBook(c); }), (QStringList{u"suppliers:-"_s}));
        QCOMPARE(after([&] { invalidateSupplierBook(c, 5); }), (QStringList{u"suppliers:5"_s}));
    }

    void anUnboundTableReloadsNothing() {
        // No override, so the provider's own empty table is used; logged entries would have to
        // come from somewhere else.
        testkit::TestContainer tc;
        heard.clear();
        invalidateAfterClientTransaction(tc.container(), 7);
        invalidateDebtorLists(tc.container());
        QVERIFY(heard.isEmpty());
    }

    void theTargetInvalidatesFromAContainerAndFromABuild() {
        LedgerReloads table;
        table.add(LedgerChange::debtorLists,
                  [](const ReloadTarget& target, std::optional<qint64>) { target.invalidate(countedLoader); });
        testkit::TestContainer tc({ledgerReloadsProvider.overrideWithValue(std::move(table))});
        ProviderContainer& c = tc.container();
        loaderBuilds = 0;
        // The subscription builds the loader at once and keeps it listened to, so an invalidation
        // leads to a new build.
        Subscription watched = c.listen(countedLoader, [] {});
        QCOMPARE(loaderBuilds, 1);

        invalidateDebtorLists(c);
        // Invalidating only marks the loader; settling lets the pending rebuild run before the
        // count is compared.
        tc.settle();
        QCOMPARE(loaderBuilds, 2);

        // A build's Ref reaches the same table; its invalidation runs once the build is done.
        QCOMPARE(c.read(refWriter), 0);
        tc.settle();
        QCOMPARE(loaderBuilds, 3);
    }
};

BEXLORA_TEST(LedgerReloadsTest)
#include "ledger_reloads_test.moc"
