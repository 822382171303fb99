/*
 * Drives the limit dialog against prepared answers and checks both what it shows and the exact
 * body it sends. Each test sets its answers first, opens the dialog through the shared helper, and
 * then acts on the field or calls save. Settling the rig comes before the checks that depend on a
 * finished write.
 */
#include "features/client_profile/presentation/client_limit_dialog.h"

#include "core/currency/widgets/currency_dropdown.h"
#include "features/client_profile/presentation/profile_page_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/toast.h"
#include "testkit/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;

namespace {
namespace limittest {

const QString limitPath = u"api/mobile/clients/5/7/debt-limit"_s;

// Waits for the client before opening, because the dialog fills the amount only at construction
// and on a currency change. Opened earlier, it would keep an empty field after the client arrived.
ClientLimitDialog* open(profilepagetest::PageRig& rig) {
    rig.selectShop();
    (void)rig.container().read(clientInfoProvider(profilepagetest::clientId));
    rig.tc->waitForSettled(clientInfoProvider(profilepagetest::clientId));
    ClientLimitDialog* dialog = openClientLimitDialog(rig.window.get(), rig.container(), profilepagetest::clientId);
    rig.settle();
    return dialog;
}

}  // namespace limittest
}  // namespace

class ClientLimitDialogTest : public QObject {
    Q_OBJECT
private slots:
    void theStoredLimitOfTheCurrencyFillsTheField() {
        profilepagetest::PageRig rig;
        // The separate 900000 must not be used for currency 1: only the entries of debt_limits
        // count here.
        rig.client(
            Json{{"debt_limits", Json::array({{{"currency_id", 2}, {"amount", 1500}}})}, {"limit_amount_uzs", 900000}});
        ClientLimitDialog* dialog = limittest::open(rig);
        QCOMPARE(dialog->currencyId(), 1);
        QCOMPARE(dialog->amountField()->text(), QString());  // the list has no entry for currency 1
        dialog->amountField()->setText(u"777"_s);
        // The typed 777 has to give way to the 1500 stored for currency 2.
        dialog->selectCurrency(2);
        QCOMPARE(dialog->amountField()->text(), u"1 500"_s);
    }

    void zeroRemovesTheLimitAndBadInputSendsNothing() {
        profilepagetest::PageRig rig;
        rig.answer("PUT", limittest::limitPath, Json{{"message", "ok"}});
        ClientLimitDialog* dialog = limittest::open(rig);
        dialog->save();
        QCOMPARE(dialog->errorLine()->text(), u"Limit miqdorini kiriting"_s);
        // Proves that the empty field was refused before any request.
        QCOMPARE(rig.count("PUT", limittest::limitPath), 0);
        dialog->amountField()->setText(u"0"_s);
        // Enter takes the returnPressed path, which the direct save() above does not cover.
        QTest::keyClick(dialog->amountField(), Qt::Key_Return);
        rig.settle();
        QCOMPARE(QString::fromStdString(rig.lastBody("PUT", limittest::limitPath).dump()),
                 uR"({"currency_id":1,"debt_limit_amount":0.0})"_s);
        // A successful write closes the dialog, and the toast names a removal because the amount
        // was zero.
        QVERIFY(rig.host->dialogs().isEmpty());
        QCOMPARE(rig.host->toast()->text(), u"Limit muvafiyatli bekor qilindi"_s);
    }

    // Here a comma groups thousands: a limit set as "1,500" is 1500, not 1.5 nor refused.
    void aCommaInTheLimitGroupsThousands() {
        profilepagetest::PageRig rig;
        rig.answer("PUT", limittest::limitPath, Json{{"message", "ok"}});
        ClientLimitDialog* dialog = limittest::open(rig);
        dialog->amountField()->setText(u"1,500"_s);
        dialog->save();
        rig.settle();
        QCOMPARE(QString::fromStdString(rig.lastBody("PUT", limittest::limitPath).dump()),
                 uR"({"currency_id":1,"debt_limit_amount":1500.0})"_s);
    }
};

BEXLORA_TEST(ClientLimitDialogTest)
#include "client_limit_dialog_test.moc"
