// A new debt whose answer does not come back whole, driven through the real dialog on the demo
// service: whatever the form offers afterwards, the client's history holds the debt once.
#include "features/client_profile/presentation/transaction_dialogs.h"

#include "core/shop/shop_test_support.h"
#include "devserver/demo/world.h"
#include "features/client_profile/data/client_profile_repository.h"
#include "features/debtors/data/debtors_repository.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString debtRoute = u"api/mobile/debts/store/{shop}"_s;
constexpr double lostAmount = 734500;

enum class Cut {
    drop,           // recorded, then the connection breaks off inside the answer
    halfThenReset,  // recorded, half the answer arrives, then the connection resets
    halfAsWhole,    // recorded, and the answer that arrives is half of the one sent
};

struct LostRig : shoptest::Rig {
    LostRig() : shoptest::Rig(true) {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
        signIn();
        selectShop(devserver::demoOwnedShopId);
        window = std::make_unique<QWidget>();
        window->resize(1280, 860);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
        const auto debtors =
            run(container().read(debtorsRepositoryProvider).getDebtors(DebtorsQuery{}, devserver::demoOwnedShopId));
        if (debtors && debtors->isSuccess() && !debtors->data().data.isEmpty())
            clientId = debtors->data().data.first().id;
    }
    ~LostRig() {
        window.reset();
        l10n::setLanguage(u"uz");
    }
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }
    void plant(Cut cut) {
        switch (cut) {
        case Cut::drop: service.loseAnswers("POST", debtRoute); break;
        case Cut::halfThenReset: service.halveAnswers("POST", debtRoute, devserver::FakeServer::Half::thenReset); break;
        case Cut::halfAsWhole: service.halveAnswers("POST", debtRoute, devserver::FakeServer::Half::asWhole); break;
        }
    }
    // The client's debts of that amount in the history.
    int recorded() {
        ClientProfileRepository& profile = container().read(clientProfileRepositoryProvider);
        const auto history = run(profile.history(clientId, HistoryQuery{}));
        int n = 0;
        if (history && history->isSuccess())
            for (const HistoryItem& item : history->data().items)
                if (item.type == u"debt"_s && item.amount && item.amount->toDouble() == lostAmount) ++n;
        return n;
    }

    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    qint64 clientId = 0;
};

}  // namespace

Q_DECLARE_METATYPE(Cut)

class TransactionLostAnswerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // An answer that cannot be read after the debt went out is no refusal: the form leaves with
    // the lost-answer text instead of offering to save it once more.
    void aDebtWhoseAnswerIsNotReadIsRecordedOnce_data() {
        QTest::addColumn<Cut>("cut");
        QTest::newRow("dropped") << Cut::drop;
        QTest::newRow("half, then a reset") << Cut::halfThenReset;
        QTest::newRow("half as a whole") << Cut::halfAsWhole;
    }
    void aDebtWhoseAnswerIsNotReadIsRecordedOnce() {
        QFETCH(Cut, cut);
        LostRig rig;
        QVERIFY(rig.clientId != 0);
        QCOMPARE(rig.recorded(), 0);

        QPointer<TransactionDialog> dialog = openAddDebtDialog(rig.window.get(), rig.container(), rig.clientId);
        QVERIFY(dialog);
        rig.settle();
        QTest::keyClicks(dialog->amountField(), u"734500"_s);
        rig.tc->advance(500);
        rig.settle();
        rig.plant(cut);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^(API|Parse) error: "_s));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        const auto answered = [&] { return !dialog || !dialog->isSaving(); };
        (void)rig.tc->runUntil(answered, 2 * 60 * 1000);
        rig.settle();
        QVERIFY(answered());
        QCOMPARE(rig.service.count("POST", debtRoute), 1);

        ApiFailure lost = ApiFailure::networkFailure();
        lost.uncertain = true;
        const QStringList toasts = overlaytest::toastTexts(*rig.host);
        QVERIFY2(toasts.contains(localizedMessage(lost)), qPrintable(toasts.join(u" | "_s)));
        QVERIFY(rig.host->dialogs().isEmpty());

        // Whatever the screen still offers, pressed again.
        if (dialog && dialog->submitButton()->isEnabled()) {
            QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
            (void)rig.tc->runUntil(answered, 2 * 60 * 1000);
            rig.settle();
        }
        QCOMPARE(rig.recorded(), 1);
    }
};

BEXLORA_TEST(TransactionLostAnswerTest)
#include "transaction_lost_answer_test.moc"
