// The instalment pages over the demo service, as a shop owner walks them: the shop's clients
// with agreements, one client's agreements, an agreement's details with one entry paid and then
// the rest, and the client's section (build/screenshots/instalments_demo_*.png).
#include "core/network/settled_write.h"
#include "core/shop/shop_test_support.h"
#include "core/state/container.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/unsettled_writes.h"
#include "devserver/demo/instalments.h"
#include "devserver/demo/world.h"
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
#include "shared/widgets/unsettled_writes_band.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/lost_answer.h"
#include "testkit/pump.h"
#include "testkit/recording_navigator.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// Kept as a separate base, listed before shoptest::Rig, because bases are built in that order and
// destroyed in reverse: nav exists before the rig's container can be started and is still there
// while the container goes away.
struct PagesDemoNavigator {
    testkit::RecordingNavigator nav;
};

struct PagesDemoRig : PagesDemoNavigator, shoptest::Rig {
    // The base rig is told not to start, since an override has to be in place before start().
    // Sign-in comes next, and the shop is chosen last, once the window and its overlay host exist.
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
    // The window is dropped here and not with the other members, so that events still queued by
    // its widgets run while the base rig, its container and its clock are alive.
    ~PagesDemoRig() {
        window.reset();
        QCoreApplication::processEvents();
    }
    // A reply held back on the service's clock also counts as work in flight and would not finish
    // by waiting, so the wait ends when only such replies remain. The advance by 0 gives its turn
    // to what is due right now, and the second settle takes in what that started.
    void settle() {
        testkit::waitFor([this] { return tc->clock().realWorkInFlight() <= service.pendingReplies(); });
        tc->settle();
        tc->advance(0);
        tc->settle();
    }
    // Puts a new page in place of the last one. The old page goes through deleteLater(), so a
    // pointer to it must not be used after the next show(); the new one belongs to the window
    // through its parent.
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
    // Null has two meanings: no dialog is open, or the topmost one holds content of another type.
    // A test that needs to tell them apart looks at host->topDialog() as well.
    template <class W>
    W* top() {
        OverlayDialog* d = host->topDialog();
        return d ? qobject_cast<W*>(d->content()) : nullptr;
    }
    // Needs an open dialog with a button named confirmButton. QVERIFY only leaves this helper, so
    // a missing button marks the test as failed while the caller carries on with its next line.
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

// The click goes to the viewport because an item view takes its mouse events there and
// visualRect() is in its coordinates. The row has to be scrolled into view for its centre to be
// hit.
void pagesDemoClick(QListView* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
}

}  // namespace

// Both roads build their own rig. The first is judged by money and request counts, the second by
// what the pages show after each step.
class InstalmentsPagesDemoRoadTest : public QObject {
    Q_OBJECT
private slots:
    // Whatever became of a payment's answer, once the owner did what the page offered the
    // agreement is paid by it once, and the page said which.
    void aLostAnswerPaysOnce_data() { testkit::addLostAnswerRows(); }
    // Each row plants one fault and names the state the page must end in. With notMade the first
    // request pays nothing and a second one is sent; with found the first has paid; with unsettled
    // it has paid as well, but the owner learns so only from the band's check.
    void aLostAnswerPaysOnce() {
        QFETCH(int, fault);
        QFETCH(bool, checkFails);
        QFETCH(int, settled);
        const auto state = WriteState(settled);
        PagesDemoRig rig;
        // Other names than the demo's own routes: scripting them leaves the demo's in place.
        const QString payRoute = u"api/mobile/installments/installment/{e}/pay"_s;
        const QString detailsRoute = u"api/mobile/installments/{agreement}"_s;
        const qint64 id = devserver::demoInstalmentFresh;
        InstalmentsRepository& repo = rig.container().read(instalmentsRepositoryProvider);
        // Asks the repository and not the page, so the sum comes from the service's answer even
        // when the page still shows older figures.
        const auto paid = [&] { return rig.run(repo.getDetails(id))->data().instalment.paid(); };
        const double before = paid();
        auto* details = rig.show(new InstalmentDetailsPage(rig.container(), id));
        const auto toasts = [&] { return overlaytest::toastTexts(*rig.host); };
        // Answers false when the dialog does not open, as QVERIFY cannot be used in a lambda that
        // returns a value; the callers verify the result. Enter submits the amount, and the
        // question that follows has to be confirmed before anything is sent.
        const auto payTenThousand = [&] {
            QTest::mouseClick(details->payButton(), Qt::LeftButton);
            rig.settle();
            auto* pay = rig.top<InstalmentPayDialog>();
            if (!pay) return false;
            pay->amountEdit()->setText(u"10000"_s);
            QTest::keyClick(pay->amountEdit(), Qt::Key_Return);
            rig.settle();
            rig.confirmQuestion();
            return true;
        };
        testkit::plantLostAnswer(rig.service, "POST", payRoute, fault);
        // The check waits on the service's clock, so that the page can be seen while it runs; the
        // client's retries fail too.
        if (checkFails)
            rig.service.sequence("GET", detailsRoute,
                                 {testkit::Reply::empty(503).after(5000), testkit::Reply::empty(503)});
        // Counted after the page has loaded and after the first paid(), so the next request on
        // this route, reads + 1, is the one that checks the payment.
        const int reads = rig.service.count("GET", detailsRoute);

        QVERIFY(payTenThousand());
        if (checkFails) {
            // Waits only until the check has been sent. Its answer is due 5000 ms later on the
            // service's clock, which stands still until the advance below, so the page can be
            // examined in between.
            QVERIFY(rig.tc->runUntil([&] { return rig.service.count("GET", detailsRoute) == reads + 1; }));
            // The loader holds the page; the toast says what it waits for.
            QVERIFY(rig.host->topDialog());
            // A dialog is open but it is not the payment dialog: that one must already be gone
            // while the check runs.
            QVERIFY(!rig.top<InstalmentPayDialog>());
            QVERIFY(toasts().contains(settlingWriteMessage()));
            rig.serviceClock.advance(5000);
        }
        const QString told = settledWriteMessage(state);
        QVERIFY2(rig.tc->runUntil([&] { return toasts().contains(told); }), qPrintable(toasts().join(u" | "_s)));
        // The fault is over: the demo answers whatever comes next.
        rig.service.removeRoute("POST", payRoute);
        rig.service.removeRoute("GET", detailsRoute);
        rig.settle();
        // Only a payment shown not to be made is sent again; after one that could not be checked the
        // pay buttons wait for its check.
        const bool offered = toasts().contains(settledWriteMessage(WriteState::notMade));
        QCOMPARE(details->payButton()->isEnabled(), state != WriteState::unsettled);
        // The second payment takes the same way through the dialog as the first, now with the
        // fault removed, and must end in the ordinary success toast.
        if (offered) {
            QVERIFY(payTenThousand());
            QVERIFY(rig.tc->runUntil([&] { return toasts().contains(u"To'lov muvaffaqiyatli qabul qilindi"_s); }));
        } else {
            details->pay();  // the schedule's own pay buttons end here too
            rig.settle();
            // While the payment is unsettled, pay() must open nothing. After a found payment it
            // may open the dialog for what is still owed; it is cancelled, so that no second
            // request spoils the count below.
            if (state == WriteState::unsettled) QVERIFY(!rig.top<InstalmentPayDialog>());
            if (auto* pay = rig.top<InstalmentPayDialog>()) pay->cancelButton()->click();
            rig.settle();
        }
        // The sum is the same in every state: 0 + 10000 over two requests when the first was not
        // made, 10000 over one request otherwise.
        QCOMPARE(paid() - before, 10000.0);
        QCOMPARE(rig.service.count("POST", payRoute), offered ? 2 : 1);
        QCOMPARE(offered, state == WriteState::notMade);

        // The agreement's page keeps what could not be checked until a check finds it.
        UnsettledWritesBand* band = details->unsettledBand();
        QVERIFY(band);
        QCOMPARE(band->isVisibleTo(details), state == WriteState::unsettled);
        // The band has rows only for an unsettled payment, so the other states are done here.
        if (state != WriteState::unsettled) return;
        QCOMPARE(band->rowLabels().size(), 1);
        // The row must let the owner recognise the payment: it begins with №4 and contains the
        // typed 10000, written in groups as 10 000.
        QVERIFY2(band->rowLabels().front()->text().startsWith(u"№4 · "_s),
                 qPrintable(band->rowLabels().front()->text()));
        QVERIFY(band->rowLabels().front()->text().contains(u"10 000 UZS"_s));
        // The scripted failures were removed above, so this check reaches the demo's own route and
        // finds the payment.
        band->checkButtons().front()->click();
        QVERIFY(rig.tc->runUntil([&] { return !band->isVisibleTo(details); }));
        QVERIFY(toasts().contains(settledWriteMessage(WriteState::found)));
        rig.settle();
        QVERIFY(details->payButton()->isEnabled());
        // The record has to leave local storage too, not just the band, or it would still be there
        // for the next reader of that storage.
        QVERIFY(readUnsettledWrites(rig.container().read(localStorageProvider), instalmentPaymentFamily,
                                    devserver::demoOwnedShopId)
                    .isEmpty());
        // Checking only reads: the sum has not grown again and no further POST was sent.
        QCOMPARE(paid() - before, 10000.0);
        QCOMPARE(rig.service.count("POST", payRoute), 1);
    }

    // Every step starts from the state the one before it left, so the order cannot be changed: one
    // entry is paid, then the rest, and the section is opened last.
    void aClientsAgreementPaidOffStepByStep() {
        PagesDemoRig rig;
        auto* page = rig.show(new InstalmentsPage(rig.container()));
        ShopInstallmentClientsView* byClient = page->byClientView();
        QVERIFY2(byClient->model()->rowCount() > 0, "the demo shop has clients with agreements");
        QVERIFY(!byClient->currencyChips().isEmpty());
        rig.shot(u"instalments_demo_by_client"_s);

        // A copy, because the page and its model are replaced by the details page long before the
        // section needs this client's id and name.
        const ShopInstallmentClient client = byClient->model()->at(0);
        pagesDemoClick(byClient->table().list, 0);
        rig.settle();
        QVERIFY(page->showsAgreements());
        QVERIFY(page->model()->rowCount() > 0);
        rig.shot(u"instalments_demo_agreements"_s);

        // The first agreement with something left to pay.
        int row = -1;
        // Stops at the first match, since the condition also asks for row to be still negative; -1
        // afterwards means that every agreement is completed.
        for (int i = 0; i < page->model()->rowCount() && row < 0; ++i)
            if (page->model()->statusAt(i) != InstalmentStatus::completed) row = i;
        QVERIFY(row >= 0);
        const qint64 id = page->model()->at(row).id;
        pagesDemoClick(page->table().list, row);
        // The navigator only records where the page wanted to go, so the test builds the details
        // page itself with the same id.
        QCOMPARE(rig.nav.lastLocation(), u"/instalments/"_s + QString::number(id));

        auto* details = rig.show(new InstalmentDetailsPage(rig.container(), id));
        QVERIFY(details->payButton()->isVisible());
        // The agreement may already have paid entries, so the count is compared with this one and
        // not with a fixed number.
        const int paidBefore = details->progressBar()->paidCount();
        rig.shot(u"instalments_demo_details"_s);

        QTest::mouseClick(details->payButton(), Qt::LeftButton);
        rig.settle();
        auto* pay = rig.top<InstalmentPayDialog>();
        QVERIFY(pay);
        rig.shot(u"instalments_demo_pay"_s);
        // The amount is left as the dialog proposes it, and that must close exactly one entry.
        QTest::keyClick(pay->amountEdit(), Qt::Key_Return);
        rig.settle();
        rig.confirmQuestion();
        // Compares the whole list, so a second toast or an error beside this one fails the test.
        QCOMPARE(overlaytest::toastTexts(*rig.host), QStringList{u"To'lov muvaffaqiyatli qabul qilindi"_s});
        rig.settle();
        QCOMPARE(details->progressBar()->paidCount(), paidBefore + 1);

        QTest::mouseClick(details->payButton(), Qt::LeftButton);
        rig.settle();
        // Fetched anew, because the first payment had a dialog of its own and that pointer is no
        // longer to be used.
        pay = rig.top<InstalmentPayDialog>();
        QVERIFY(pay && pay->payAllButton());
        QTest::mouseClick(pay->payAllButton(), Qt::LeftButton);
        rig.settle();
        rig.confirmQuestion();
        rig.settle();
        // Completion has to show in three places at once: the chip, the missing pay button and the
        // last line of the summary.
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
    // Gives the section the currency the by-client view was loaded in. When the provider holds no
    // value, the currency of a default-made one is used.
    static std::optional<qint64> byClientCurrency(PagesDemoRig& rig) {
        return rig.container().read(shopInstallmentClientsProvider).valueOr({}).currencyId;
    }
};

BEXLORA_TEST(InstalmentsPagesDemoRoadTest)
#include "instalments_pages_demo_road_test.moc"
