// The instalment pages over the demo service, as a shop owner walks them: the shop's clients
// with agreements, one client's agreements, an agreement's details with one entry paid and then
// the rest, and the client's section (build/screenshots/instalments_demo_*.png).
#include "core/shop/shop_test_support.h"
#include "core/state/container.h"
#include "features/instalments/instalments_controller.h"
#include "features/instalments/presentation/client_instalments_section.h"
#include "features/instalments/presentation/instalment_details_page.h"
#include "features/instalments/presentation/instalment_payment_dialog.h"
#include "features/instalments/presentation/instalment_schedule_model.h"
#include "features/instalments/presentation/instalment_status_chip.h"
#include "features/instalments/presentation/instalments_list_model.h"
#include "features/instalments/presentation/instalments_page.h"
#include "features/instalments/presentation/shop_installment_clients_list_model.h"
#include "features/instalments/presentation/shop_installment_clients_view.h"
#include "router/navigator.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/recording_navigator.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

struct PagesDemoNavigator {
    testkit::RecordingNavigator nav;
};

struct PagesDemoRig : PagesDemoNavigator, shoptest::Rig {
    PagesDemoRig() : shoptest::Rig(shoptest::RigOptions{.demo = true, .realtime = false, .start = false}) {
        widgettest::prepareApplication();
        extraOverrides.push_back(navigatorProvider.overrideWithInstance(nav));
        start();
        signIn(1);
        window = std::make_unique<QWidget>();
        window->setFixedSize(1600, 900);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
        selectShop(1);
    }
    ~PagesDemoRig() {
        window.reset();
        QCoreApplication::processEvents();
    }
    void settle() {
        testkit::waitFor([this] { return tc->clock().realWorkInFlight() <= service.pendingReplies(); });
        tc->settle();
        tc->advance(0);
        tc->settle();
    }
    template <class W>
    W* show(W* widget) {
        if (shown) shown->deleteLater();
        widget->setParent(window.get());
        window->layout()->addWidget(widget);
        widget->show();
        shown = widget;
        settle();
        return widget;
    }
    template <class W>
    W* top() {
        OverlayDialog* d = host->topDialog();
        return d ? qobject_cast<W*>(d->content()) : nullptr;
    }
    void confirmQuestion() {
        QAbstractButton* yes = overlaytest::button(host->topDialog(), u"confirmButton"_s);
        QVERIFY(yes);
        QTest::mouseClick(yes, Qt::LeftButton);
        settle();
    }
    void shot(const QString& name) { QVERIFY(!testkit::saveScreenshot(window.get(), name).isEmpty()); }

    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    QWidget* shown = nullptr;
};

void pagesDemoClick(QListView* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
}

}  // namespace

class InstalmentsPagesDemoRoadTest : public QObject {
    Q_OBJECT
private slots:
    void aClientsAgreementPaidOffStepByStep() {
        PagesDemoRig rig;
        auto* page = rig.show(new InstalmentsPage(rig.container()));
        ShopInstallmentClientsView* byClient = page->byClientView();
        QVERIFY2(byClient->model()->rowCount() > 0, "the demo shop has clients with agreements");
        QVERIFY(!byClient->currencyChips().isEmpty());
        rig.shot(u"instalments_demo_by_client"_s);

        const ShopInstallmentClient client = byClient->model()->at(0);
        pagesDemoClick(byClient->table().list, 0);
        rig.settle();
        QVERIFY(page->showsAgreements());
        QVERIFY(page->model()->rowCount() > 0);
        rig.shot(u"instalments_demo_agreements"_s);

        // The first agreement with something left to pay.
        int row = -1;
        for (int i = 0; i < page->model()->rowCount() && row < 0; ++i)
            if (page->model()->statusAt(i) != InstalmentStatus::completed) row = i;
        QVERIFY(row >= 0);
        const qint64 id = page->model()->at(row).id;
        pagesDemoClick(page->table().list, row);
        QCOMPARE(rig.nav.lastLocation(), u"/instalments/"_s + QString::number(id));

        auto* details = rig.show(new InstalmentDetailsPage(rig.container(), id));
        QVERIFY(details->payButton()->isVisible());
        const int paidBefore = details->progressBar()->paidCount();
        rig.shot(u"instalments_demo_details"_s);

        QTest::mouseClick(details->payButton(), Qt::LeftButton);
        rig.settle();
        auto* pay = rig.top<InstalmentPayDialog>();
        QVERIFY(pay);
        rig.shot(u"instalments_demo_pay"_s);
        QTest::keyClick(pay->amountEdit(), Qt::Key_Return);
        rig.settle();
        rig.confirmQuestion();
        QCOMPARE(overlaytest::toastTexts(*rig.host), QStringList{u"To'lov muvaffaqiyatli qabul qilindi"_s});
        rig.settle();
        QCOMPARE(details->progressBar()->paidCount(), paidBefore + 1);

        QTest::mouseClick(details->payButton(), Qt::LeftButton);
        rig.settle();
        pay = rig.top<InstalmentPayDialog>();
        QVERIFY(pay && pay->payAllButton());
        QTest::mouseClick(pay->payAllButton(), Qt::LeftButton);
        rig.settle();
        rig.confirmQuestion();
        rig.settle();
        QCOMPARE(details->statusChip()->status(), InstalmentStatus::completed);
        QVERIFY(!details->payButton()->isVisible());
        QCOMPARE(details->summary().last().second, u"Tugallangan"_s);
        rig.shot(u"instalments_demo_details_completed"_s);

        auto* section = rig.show(
            new ClientInstalmentsSection(rig.container(), client.clientId, client.name, byClientCurrency(rig)));
        QVERIFY(!section->tiles().isEmpty());
        QVERIFY(section->model()->rowCount() > 0);
        rig.shot(u"instalments_demo_section"_s);
    }

private:
    static std::optional<qint64> byClientCurrency(PagesDemoRig& rig) {
        return rig.container().read(shopInstallmentClientsProvider).valueOr({}).currencyId;
    }
};

BEXLORA_TEST(InstalmentsPagesDemoRoadTest)
#include "instalments_pages_demo_road_test.moc"
