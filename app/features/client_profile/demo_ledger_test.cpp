// The program's ledger calls against the demo service: what ./run.sh shows is read by the same
// readers as the service's answers, so a field the two name differently shows up here.
#include "core/shop/shop_test_support.h"
#include "features/client_profile/data/client_profile_repository.h"
#include "features/debtors/data/debtors_repository.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {
constexpr qint64 demoShopId = 1;
}

// Each slot builds its own rig and signs in first, so neither test depends on what the other left
// behind. QVERIFY returns from the slot when it fails, which is why results are dereferenced only
// after their check.
class DemoLedgerTest : public QObject {
    Q_OBJECT
private slots:
    void theDebtorListAndAClientPageRead() {
        shoptest::Rig rig(true);
        rig.signIn();
        // The repository comes from the rig's container, so the calls below go through the
        // program's own request and reading code.
        DebtorsRepository& debtors = rig.container().read(debtorsRepositoryProvider);
        const auto page = rig.run(debtors.getDebtors(DebtorsQuery{}, demoShopId));
        QVERIFY(page && page->isSuccess());
        QVERIFY(page->data().data.size() >= 10);
        const Debtor& first = page->data().data.first();
        // These fields are optional, so a missing one shows up as an empty value and not as an
        // error. Testing presence is what catches a field that was not read.
        QVERIFY(first.id > 0 && first.name && first.balance && first.currencyCode);

        const auto folders = rig.run(debtors.folders(demoShopId));
        QVERIFY(folders && folders->isSuccess() && !folders->data().isEmpty());
        const auto directory = rig.run(debtors.directory(std::nullopt, demoShopId));
        QVERIFY(directory && directory->isSuccess());

        ClientProfileRepository& profile = rig.container().read(clientProfileRepositoryProvider);
        const auto card = rig.run(profile.getClientInfo(first.id, demoShopId));
        QVERIFY(card && card->isSuccess());
        // The card is asked for by the id taken from the list; equal id and name show that both
        // answers describe the same client.
        QCOMPARE(card->data().id, first.id);
        QCOMPARE(card->data().name, first.name);
        const auto history = rig.run(profile.history(first.id, HistoryQuery{}));
        QVERIFY(history && history->isSuccess() && !history->data().items.isEmpty());
        const HistoryItem& entry = history->data().items.first();
        // An entry must point at its origin, and either a debt or a repayment will do.
        QVERIFY(entry.amount && entry.type && (entry.debtId || entry.repaymentId));
    }

    // A debt written through the program shows in the client's history and balance.
    void anAddedDebtIsReadBack() {
        shoptest::Rig rig(true);
        rig.signIn();
        DebtorsRepository& debtors = rig.container().read(debtorsRepositoryProvider);
        const auto page = rig.run(debtors.getDebtors(DebtorsQuery{}, demoShopId));
        QVERIFY(page && page->isSuccess() && !page->data().data.isEmpty());
        const qint64 clientId = page->data().data.first().id;

        ClientProfileRepository& profile = rig.container().read(clientProfileRepositoryProvider);
        // The count is taken before the write and the test expects one more, so it holds however
        // many entries the client already has.
        const auto before = rig.run(profile.history(clientId, HistoryQuery{}));
        QVERIFY(before && before->isSuccess());
        NewDebt debt;
        debt.amount = 125000;
        debt.clientId = clientId;
        debt.currencyId = 1;
        debt.description = u"Un va shakar"_s;
        debt.shopId = demoShopId;
        const auto added = rig.run(profile.addDebt(debt));
        QVERIFY(added);
        if (added->isFailure()) QFAIL(qPrintable(added->failure().message));

        const auto after = rig.run(profile.history(clientId, HistoryQuery{}));
        QVERIFY(after && after->isSuccess());
        QCOMPARE(after->data().paginator.total, before->data().paginator.total + 1);
        // The added debt is expected at the front of the list.
        const HistoryItem& newest = after->data().items.first();
        QCOMPARE(newest.type, std::optional<QString>(u"debt"_s));
        // Compared as a number, so the way the amount is written does not matter; 125000 is exact
        // in a double.
        QVERIFY(newest.amount && newest.amount->toDouble() == 125000);
    }
};

BEXLORA_TEST(DemoLedgerTest)
#include "demo_ledger_test.moc"
