// A new cash register entry whose answer is lost, driven through the real page and form on the
// demo service: whatever the screen offers afterwards, the register holds the entry once.
#include "features/cash_register/presentation/kassa_page.h"

#include "core/network/settled_write.h"
#include "devserver/demo/world.h"
#include "features/cash_register/cash_register_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/unsettled_writes_band.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using cashregistertest::Reply;

namespace {

// Our own placeholder name, so that removing the fault leaves the demo's route.
const QString lostEntriesRoute = u"api/mobile/shops/{shop}/expenses"_s;
// Must equal the digits typed in the test, since booked() finds the entry by this amount. Whole
// numbers of this size are exact in a double, so comparing with == is reliable.
constexpr double lostAmount = 123456;

// What matters for the outcome is whether the entry was booked and whether the register can be
// read afterwards. Booked and readable ends as found, not booked as notMade, and unreadable as
// unsettled.
enum class LostFault {
    drop,           // booked, then the connection breaks off inside the answer
    hang,           // no answer before the program's time-out; nothing booked
    heldAfter,      // booked, and no answer before the program's time-out
    notMade,        // the connection resets before the service books anything
    unsettled,      // booked, the answer lost, and the register cannot be read either
    halfThenReset,  // booked, half the answer arrives, then the connection resets
    halfAsWhole,    // booked, and the answer that arrives is half of the one sent
};

// A snapshot of the form taken while the register is being read. The flags start as enabled and
// seen as false, so a snapshot that was never taken fails the test instead of passing it.
struct WhileChecking {
    bool seen = false;
    QString note;
    bool submitEnabled = true;
    bool amountEnabled = true;
    bool commentEnabled = true;
};

// A signed-in page with a selected shop in a real window, on the demo service. The window owns the
// host and the page, so the raw pointers below are valid only as long as it is.
struct LostRig : cashregistertest::Rig {
    LostRig() : cashregistertest::Rig(true) {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
        signIn();
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
        selectShop(devserver::demoOwnedShopId);
        page = new CashRegisterPage(container(), 0, false, window.get());
        window->layout()->addWidget(page);
        page->show();
        settle();
    }
    ~LostRig() {
        // The widgets must go while the container and the clock they use still exist; those belong
        // to the base rig, which is destroyed after this body.
        window.reset();
        l10n::setLanguage(u"uz");
    }
    // Settles on both sides of a zero step of the test clock, so that work due at the current time
    // runs and what it sets off is finished too.
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }

    // Puts the fault on the expenses route. It is called after the form has opened, so that
    // loading the page and the form is not affected.
    void plant(LostFault fault) {
        switch (fault) {
        case LostFault::drop: service.loseAnswers("POST", lostEntriesRoute); break;
        case LostFault::hang:
            // Ten minutes is 600,000 ms, far beyond the two minutes the test waits, so what ends
            // the wait is the program's own time-out and not this reply. The planned reply stands
            // in for the demo's route, so nothing is booked.
            service.reply("POST", lostEntriesRoute, Reply::json(201, Json::object()).after(10 * 60 * 1000));
            break;
        case LostFault::heldAfter: service.holdAnswers("POST", lostEntriesRoute, 10 * 60 * 1000); break;
        case LostFault::notMade: service.reply("POST", lostEntriesRoute, Reply::disconnect()); break;
        case LostFault::halfThenReset:
            service.halveAnswers("POST", lostEntriesRoute, devserver::FakeServer::Half::thenReset);
            break;
        case LostFault::halfAsWhole:
            service.halveAnswers("POST", lostEntriesRoute, devserver::FakeServer::Half::asWhole);
            break;
        // Needs two faults on the same path: the POST loses its answer, and the GET that would
        // look for the entry fails with 500.
        case LostFault::unsettled:
            service.loseAnswers("POST", lostEntriesRoute);
            service.handle("GET", lostEntriesRoute, [](const testkit::Request&) {
                return Reply::json(500, Json{{"message", "Xato"}});
            });
            break;
        }
    }
    // Removes both methods whichever fault was planted, so that reading and sending work again.
    void heal() {
        service.removeRoute("POST", lostEntriesRoute);
        service.removeRoute("GET", lostEntriesRoute);
    }

    // The register's expenses of that amount.
    int booked() {
        const ApiResult<KassaPage> page = *run(repository().getTransactions(
            KassaListRequest{.currencyId = devserver::demoSumId, .shopId = devserver::demoOwnedShopId}));
        int n = 0;
        for (const KassaTransaction& t : page.data().items)
            if (t.amount == lostAmount) ++n;
        return n;
    }

    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    CashRegisterPage* page = nullptr;
    WhileChecking checking;
};

}  // namespace

Q_DECLARE_METATYPE(LostFault)
Q_DECLARE_METATYPE(WriteState)

class KassaLostAnswerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // Pairs each fault with the state the form must reach. Both hang rows look the same from the
    // program's side, with no answer in time; only reading the register tells them apart, so they
    // end in opposite states.
    void aLostAnswerNeverBooksTwice_data() {
        QTest::addColumn<LostFault>("fault");
        QTest::addColumn<WriteState>("state");
        QTest::newRow("drop") << LostFault::drop << WriteState::found;
        QTest::newRow("hang, booked") << LostFault::heldAfter << WriteState::found;
        QTest::newRow("hang") << LostFault::hang << WriteState::notMade;
        QTest::newRow("reset before the entry") << LostFault::notMade << WriteState::notMade;
        QTest::newRow("drop, the check fails too") << LostFault::unsettled << WriteState::unsettled;
        QTest::newRow("half an answer, then a reset") << LostFault::halfThenReset << WriteState::found;
        QTest::newRow("half an answer as a whole") << LostFault::halfAsWhole << WriteState::found;
    }
    // Enters an expense through the form, loses the answer, checks what the form shows during and
    // after the check, then presses whatever the screen still offers. Each row has its own rig and
    // so starts with an empty count.
    void aLostAnswerNeverBooksTwice() {
        QFETCH(LostFault, fault);
        QFETCH(WriteState, state);
        LostRig rig;
        // The page must be on expenses, because the faults and the counts are set on the expenses
        // route.
        QVERIFY(!rig.page->incomesOpen());
        QCOMPARE(rig.booked(), 0);

        QTest::mouseClick(rig.page->addButton(), Qt::LeftButton);
        rig.settle();
        // The dialog and its content may be deleted once closed, so they are held in QPointers
        // that turn null.
        QPointer<OverlayDialog> dialog = rig.host->topDialog();
        QPointer<QWidget> form = dialog ? dialog->content() : nullptr;
        QVERIFY(form);
        QLineEdit* amount = form->findChild<QLineEdit*>(u"kassaAmount"_s);
        QPointer<AppButton> submit = form->findChild<AppButton*>(u"kassaSubmit"_s);
        QLabel* note = form->findChild<QLabel*>(u"kassaFormNote"_s);
        QPlainTextEdit* comment = form->findChild<QPlainTextEdit*>(u"kassaComment"_s);
        QVERIFY(amount && submit && note && comment);
        QTest::keyClicks(amount, u"123456"_s);
        QTest::keyClicks(comment, u"Ijara"_s);

        QObject::connect(&rig.service, &devserver::FakeServer::requestArrived, rig.window.get(),
                         [&](const devserver::Request& r) {
                             // Takes one snapshot only: the first GET on the expenses path after
                             // the POST that carries a category_id. The category tells the check's
                             // own query from a plain reading of the list, which could arrive at
                             // another moment.
                             if (rig.checking.seen || !form || r.method != "GET") return;
                             if (rig.service.count("POST", lostEntriesRoute) == 0) return;
                             if (!r.path.endsWith(u"/expenses"_s) || r.queryValue(u"category_id"_s).isEmpty()) return;
                             rig.checking = {true, note->isVisible() ? note->text() : QString(), submit->isEnabled(),
                                             amount->isEnabled(), comment->isEnabled()};
                         });
        rig.plant(fault);
        QTest::mouseClick(submit, Qt::LeftButton);
        // The test of the dialog comes first, so submit is not reached through a dialog that is
        // already gone. An open form counts as answered once its button is no longer busy.
        const auto answered = [&] { return !dialog || dialog->isFinished() || !submit->isBusy(); };
        (void)rig.tc->runUntil(answered, 2 * 60 * 1000);
        rig.settle();
        // Tells a real end from a wait that merely ran out of its two minutes.
        QVERIFY(answered());
        // The form must not repeat the request by itself, whatever happened to the answer.
        QCOMPARE(rig.service.count("POST", lostEntriesRoute), 1);

        // While the register was read the form said so, and nothing that was sent could change.
        QVERIFY(rig.checking.seen);
        QCOMPARE(rig.checking.note, settlingWriteMessage());
        QVERIFY(!rig.checking.submitEnabled);
        QVERIFY(!rig.checking.amountEnabled);
        QVERIFY(!rig.checking.commentEnabled);

        const bool open = dialog && !dialog->isFinished();
        const QStringList toasts = overlaytest::toastTexts(*rig.host);
        switch (state) {
        case WriteState::found:
            QVERIFY(!open);
            QVERIFY2(toasts.contains(settledWriteMessage(WriteState::found)), qPrintable(toasts.join(u" | "_s)));
            break;
        case WriteState::notMade:
            // Only now may it go again, and the form says why.
            QVERIFY(open);
            QVERIFY(note->isVisible());
            QCOMPARE(note->text(), settledWriteMessage(WriteState::notMade));
            QVERIFY(submit->isEnabled());
            break;
        case WriteState::unsettled:
            // Sending again might book it twice: the form went, the entry waits on the page.
            QVERIFY(!open);
            QVERIFY2(toasts.contains(settledWriteMessage(WriteState::unsettled)), qPrintable(toasts.join(u" | "_s)));
            break;
        default: QFAIL("no such row");
        }

        // What the screen offers now, pressed; the fault is gone for what follows.
        rig.heal();
        // Of the expected states only notMade leaves the form open, and here it is sent a second
        // time. The click locks the form at once, so answered() is false again until this second
        // attempt has ended.
        if (open && submit->isEnabled()) {
            QTest::mouseClick(submit, Qt::LeftButton);
            (void)rig.tc->runUntil(answered, 2 * 60 * 1000);
            rig.settle();
        }
        // The argument picks the band by kind, false for expenses and true for incomes. An expense
        // must not show up among the incomes.
        UnsettledWritesBand* band = rig.page->unsettledBand(false);
        QCOMPARE(band->isVisibleTo(rig.page), state == WriteState::unsettled);
        QVERIFY(!rig.page->unsettledBand(true)->isVisibleTo(rig.page));
        if (state == WriteState::unsettled) {
            QCOMPARE(band->rowLabels().size(), 1);
            // The amount comes from the title that runAdd() built, where it is grouped, so 123456
            // reads as 123 456.
            QVERIFY2(band->rowLabels().at(0)->text().contains(u"123 456"_s),
                     qPrintable(band->rowLabels().at(0)->text()));
            // The register can be read again, so this check finds the entry that was booked before
            // its answer was lost, and the row leaves the band.
            QTest::mouseClick(band->checkButtons().at(0), Qt::LeftButton);
            rig.settle();
            QVERIFY(!band->isVisibleTo(rig.page));
            QVERIFY(overlaytest::toastTexts(*rig.host).contains(settledWriteMessage(WriteState::found)));
        }
        // Holds for each row: a booked entry was not sent again, and one that was not booked went
        // in with the second click. A repeated booking would give 2 here, a lost one 0.
        QCOMPARE(rig.booked(), 1);
    }
};

BEXLORA_TEST(KassaLostAnswerTest)
#include "kassa_lost_answer_test.moc"
