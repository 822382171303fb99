// The forms against the demo service, as a shop owner would use them: an agreement refused for
// its amount and then created, a payment, the return, a new document id and a cancellation, each
// seen afterwards in what the service answers.
#include "core/network/settled_write.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/unsettled_writes.h"
#include "devserver/demo/rentals.h"
#include "features/rentals/presentation/add_rental_page.h"
#include "features/rentals/presentation/client_rentals_section.h"
#include "features/rentals/presentation/rental_forms_test_support.h"
#include "features/rentals/presentation/rental_lifecycle_dialogs.h"
#include "features/rentals/presentation/rental_payment_dialog.h"
#include "features/rentals/rentals_controller.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/unsettled_writes_band.h"
#include "testkit/lost_answer.h"
#include "testkit/screens.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

// Inside the rig's namespace: a unity batch holds other test files with rigs of their own.
namespace rentalformtest {

namespace {

// The demo shop's first client, who holds the seeded agreements.
qint64 rentalFormsDemoClient() {
    const devserver::DemoWorld world;
    for (const auto& [id, client] : world.ledger.data().clients)
        if (client.shopId == devserver::demoOwnedShopId) return id;
    return 0;
}

RentalDetails rentalFormsDemoDetails(Rig& rig, qint64 client, qint64 rental) {
    RentalsRepository& repo = rig.container().read(rentalsRepositoryProvider);
    const auto loaded = rig.run(repo.getDetails(client, rental, devserver::demoOwnedShopId));
    return loaded && loaded->isSuccess() ? loaded->data() : RentalDetails{};
}

QCoro::Task<void> rentalFormsDemoFlag(QCoro::Task<std::optional<bool>> task, std::shared_ptr<int> done) {
    const std::optional<bool> saved = co_await std::move(task);
    *done = saved.value_or(false) ? 1 : -1;
}
QCoro::Task<void> rentalFormsDemoCancel(QCoro::Task<bool> task, std::shared_ptr<int> done) {
    const bool cancelled = co_await std::move(task);
    *done = cancelled ? 1 : -1;
}

}  // namespace

class RentalFormsDemoTest : public QObject {
    Q_OBJECT
private slots:
    // A rate of 0 is a number the page sends: the demo refuses it with its message and every
    // field stays; typed "1500,5" the agreement is made and the client's list shows it.
    void anAgreementIsRefusedThenCreated() {
        Rig rig(true, true);
        const qint64 client = rentalFormsDemoClient();
        AddRentalPage* page = rig.showAddPage(client, u"Ali Valiyev"_s);
        typeInto(page->propertyField()->edit(), u"Ombor 7"_s);
        typeInto(page->rateField()->edit(), u"0"_s);
        QTest::mouseClick(page->openEndedSwitch(), Qt::LeftButton);
        page->createButton()->click();
        rig.until([&] { return !page->isSaving(); });
        QCOMPARE(rig.toasts(), QStringList{u"Ijara summasi noldan katta son bo'lishi kerak"_s});
        QVERIFY(rig.nav.calls.empty());
        QCOMPARE(page->rateField()->text(), u"0"_s);
        QCOMPARE(page->propertyField()->text(), u"Ombor 7"_s);
        QVERIFY(page->isOpenEnded());

        page->rateField()->edit()->setText(u"1500,5"_s);
        page->createButton()->click();
        rig.until([&] { return !rig.nav.calls.empty(); });
        QCOMPARE(rig.nav.calls.back().extra, QVariant(true));
        QCOMPARE(rig.toasts(), QStringList{u"So'rov muvoqiyatli bajarildi."_s});
        const auto list = rig.tc->waitForSettled(clientRentalsProvider(client));
        QVERIFY(list.hasValue());
        QStringList properties;
        for (const RentalItem& row : list.value()) properties << row.propertyName.value_or(QString());
        QVERIFY(properties.contains(u"Ombor 7"_s));
    }

    // Whatever became of the create's answer, once the owner did what the page offered the client
    // holds the agreement once, and the page said which.
    void aLostAnswerCreatesTheAgreementOnce_data() { testkit::addLostAnswerRows(); }
    void aLostAnswerCreatesTheAgreementOnce() {
        QFETCH(int, fault);
        QFETCH(bool, checkFails);
        QFETCH(int, settled);
        const auto state = WriteState(settled);
        Rig rig(true, true);
        const qint64 client = rentalFormsDemoClient();
        const QString listRoute = createRoute + u"/get-all"_s;
        RentalsRepository& repo = rig.container().read(rentalsRepositoryProvider);
        const auto made = [&] {
            const auto rows = rig.run(repo.getAll(client, std::nullopt, devserver::demoOwnedShopId));
            int n = 0;
            for (const RentalItem& row : rows->data()) n += row.propertyName == u"Ombor 9"_s ? 1 : 0;
            return n;
        };
        testkit::plantLostAnswer(rig.service, "POST", createRoute, fault);
        // The check waits on the service's clock, so that the page can be seen while it runs; the
        // client's retries fail too.
        if (checkFails) rig.service.sequence("GET", listRoute, {Reply::empty(503).after(5000), Reply::empty(503)});
        const int reads = rig.count("GET", listRoute);

        AddRentalPage* page = rig.showAddPage(client, u"Ali Valiyev"_s);
        typeInto(page->propertyField()->edit(), u"Ombor 9"_s);
        typeInto(page->rateField()->edit(), u"700000"_s);
        QTest::mouseClick(page->openEndedSwitch(), Qt::LeftButton);
        page->createButton()->click();
        auto* note = page->findChild<QLabel*>(u"rentalWriteNote"_s);
        if (checkFails) {
            rig.until([&] { return rig.count("GET", listRoute) == reads + 1; });
            QVERIFY(page->isSaving());
            QVERIFY(!page->createButton()->isEnabled());
            QVERIFY(!page->propertyField()->isEnabled());
            QVERIFY(!page->rateField()->isEnabled());
            QVERIFY(note && note->isVisible());
            QCOMPARE(note->text(), settlingWriteMessage());
            rig.serviceClock.advance(5000);
        }
        rig.until([&] { return !page->isSaving(); });
        // The fault is over: the demo answers whatever comes next.
        rig.service.removeRoute("POST", createRoute);
        rig.service.removeRoute("GET", listRoute);
        const bool left = !rig.nav.calls.empty();
        const bool offered = !left && page->createButton()->isEnabled();
        const QString shown = note && note->isVisible() ? note->text() : QString();
        if (offered) {
            page->createButton()->click();
            rig.until([&] { return !page->isSaving(); });
        }
        QCOMPARE(made(), 1);
        QCOMPARE(rig.count("POST", createRoute), offered ? 2 : 1);

        // found and unsettled leave the page as a create does; not made says so and offers to send.
        QCOMPARE(left, state != WriteState::notMade);
        QCOMPARE(offered, state == WriteState::notMade);
        if (offered) QCOMPARE(shown, settledWriteMessage(WriteState::notMade));
        QVERIFY(!rig.nav.calls.empty());
        QCOMPARE(rig.nav.calls.back().extra, QVariant(true));
        const QString told =
            state == WriteState::notMade ? u"So'rov muvoqiyatli bajarildi."_s : settledWriteMessage(state);
        QVERIFY2(rig.toasts().contains(told), qPrintable(rig.toasts().join(u" | "_s)));

        // The client's rentals keep what could not be checked until a check finds it.
        auto* section = rig.place(new ClientRentalsSection(rig.container(), client, u"Ali Valiyev"_s));
        auto* band = section->findChild<UnsettledWritesBand*>();
        QVERIFY(band);
        QCOMPARE(band->isVisible(), state == WriteState::unsettled);
        if (state != WriteState::unsettled) return;
        QCOMPARE(band->rowLabels().size(), 1);
        QVERIFY(band->rowLabels().front()->text().startsWith(u"Ombor 9 · 700 000 UZS"_s));
        band->checkButtons().front()->click();
        rig.until([&] { return band->isHidden(); });
        QVERIFY(rig.toasts().contains(settledWriteMessage(WriteState::found)));
        QVERIFY(readUnsettledWrites(rig.container().read(localStorageProvider), rentalCreateFamily,
                                    devserver::demoOwnedShopId)
                    .isEmpty());
        QCOMPARE(made(), 1);
        QCOMPARE(rig.count("POST", createRoute), 1);
    }

    // On the open-ended agreement: a payment, the return and a new document id, each seen in the
    // agreement the service gives back; then another agreement cancelled with a reason.
    void anAgreementRunsItsCourse() {
        Rig rig(true, true);
        const qint64 client = rentalFormsDemoClient();
        QWidget* screen = rig.window.get();
        const RentalDetails open = rentalFormsDemoDetails(rig, client, devserver::demoRentalOpenEnded);
        QVERIFY(open.canReturn());
        RentalsRepository& repo = rig.container().read(rentalsRepositoryProvider);
        const qsizetype paymentsBefore =
            rig.run(repo.getPayments(client, *open.id, devserver::demoOwnedShopId))->data().size();

        auto paid = std::make_shared<int>(0);
        spawn(rentalFormsDemoFlag(showAddRentalPaymentDialog(screen, rig.container(), open), paid), screen);
        rig.settle();
        auto* payment = rig.dialogContent<RentalPaymentDialog>();
        QVERIFY(payment);
        typeInto(payment->amountField()->edit(), u"250000"_s);
        payment->notesEdit()->setPlainText(u"  dekabr  "_s);
        payment->saveButton()->click();
        rig.until([&] { return *paid != 0; });
        QCOMPARE(*paid, 1);
        const QList<RentalPayment> payments =
            rig.run(repo.getPayments(client, *open.id, devserver::demoOwnedShopId))->data();
        QCOMPARE(payments.size(), paymentsBefore + 1);
        bool noted = false;
        for (const RentalPayment& p : payments) noted = noted || p.notes == u"dekabr"_s;
        QVERIFY(noted);

        auto returned = std::make_shared<int>(0);
        spawn(rentalFormsDemoFlag(showRentalLifecycleDialog(screen, rig.container(), true, open), returned), screen);
        rig.settle();
        rig.dialogContent<RentalLifecycleDialog>()->saveButton()->click();
        rig.until([&] { return *returned != 0; });
        QCOMPARE(*returned, 1);
        const RentalDetails afterReturn = rentalFormsDemoDetails(rig, client, devserver::demoRentalOpenEnded);
        QVERIFY(afterReturn.returnedOn);
        QVERIFY(!afterReturn.canReturn());

        auto renamed = std::make_shared<int>(0);
        spawn(rentalFormsDemoFlag(showRentalLifecycleDialog(screen, rig.container(), false, afterReturn), renamed),
              screen);
        rig.settle();
        QLineEdit* number = rig.dialogContent<RentalLifecycleDialog>()->documentField()->edit();
        number->setText(u" IJ-DEMO-7 "_s);
        QTest::keyClick(number, Qt::Key_Return);
        rig.until([&] { return *renamed != 0; });
        QCOMPARE(*renamed, 1);
        QCOMPARE(rentalFormsDemoDetails(rig, client, devserver::demoRentalOpenEnded).documentId,
                 std::optional<QString>(u"IJ-DEMO-7"_s));

        const RentalDetails fixed = rentalFormsDemoDetails(rig, client, devserver::demoRentalFixedTerm);
        auto cancelled = std::make_shared<int>(0);
        spawn(rentalFormsDemoCancel(confirmCancelRental(screen, rig.container(), fixed), cancelled), screen);
        rig.settle();
        QWidget* question = rig.dialog()->content();
        question->findChild<QPlainTextEdit*>(u"cancelReason"_s)->setPlainText(u"Mijoz ko'chib ketdi"_s);
        QTest::mouseClick(overlaytest::button(question, u"Davom etish"_s), Qt::LeftButton);
        rig.until([&] { return *cancelled != 0; });
        QCOMPARE(*cancelled, 1);
        QCOMPARE(rig.toasts(), QStringList{u"Bekor qilingan"_s});
        const RentalDetails afterCancel = rentalFormsDemoDetails(rig, client, devserver::demoRentalFixedTerm);
        QVERIFY(afterCancel.isCancelled());
        QCOMPARE(afterCancel.cancelledReason, std::optional<QString>(u"Mijoz ko'chib ketdi"_s));
    }
};

BEXLORA_TEST(RentalFormsDemoTest)

}  // namespace rentalformtest

#include "rental_forms_demo_test.moc"
