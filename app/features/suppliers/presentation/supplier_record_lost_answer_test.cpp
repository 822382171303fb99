// A supplier record whose answer is lost, driven through the real forms on the demo service:
// whatever the screen offers afterwards, the service holds the record once.
#include "features/suppliers/presentation/supplier_history_tab.h"
#include "features/suppliers/presentation/supplier_pick_list_model.h"
#include "features/suppliers/presentation/supplier_profile_page.h"
#include "features/suppliers/presentation/supplier_quick_transaction_dialog.h"
#include "features/suppliers/presentation/supplier_transaction_dialogs.h"
#include "features/suppliers/presentation/suppliers_page_test_support.h"

#include "core/currency/widgets/currency_dropdown.h"
#include "core/network/settled_write.h"
#include "devserver/demo/suppliers.h"
#include "devserver/demo/world.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/unsettled_writes_band.h"
#include "testkit/test_registry.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using supplierstest::Reply;

namespace {

// Our own placeholder name, so that removing the fault leaves the demo's route.
const QString lostExpenseRoute = u"api/mobile/shops/{shop}/supplier-transactions/expense"_s;
const QString lostHistoryRoute = u"api/mobile/shops/{shop}/supplier-transactions/history"_s;
constexpr double lostAmount = 123456;
constexpr qint64 lostSupplier = devserver::demoSupplierBaraka;

enum class LostFault {
    drop,       // recorded, then the connection breaks off inside the answer
    hang,       // no answer before the program's time-out; nothing recorded
    heldAfter,  // recorded, and no answer before the program's time-out
    notMade,    // the connection resets before the service records anything
    unsettled,  // recorded, the answer lost, and the history cannot be read either
};

// What the form showed while the history was being read.
struct WhileChecking {
    bool seen = false;
    QString text;
    QString tone;  // the check is no fault: not in the error colour
    bool submitEnabled = true;
    bool amountEnabled = true;
    bool descriptionEnabled = true;
};

struct LostRig : supplierspagetest::PageRig {
    LostRig() : PageRig({}, true, Json::object(), true) { l10n::setLanguage(u"ru"); }
    ~LostRig() { l10n::setLanguage(u"uz"); }

    SupplierProfilePage* showProfile() {
        profile = new SupplierProfilePage(container(), lostSupplier, u"Baraka Savdo"_s, window.get());
        window->layout()->addWidget(profile);
        profile->show();
        settle();
        return profile;
    }

    // The fault on the next expense; the later ones reach the demo's route.
    void plant(LostFault fault) {
        switch (fault) {
        case LostFault::drop: service.loseAnswers("POST", lostExpenseRoute); break;
        case LostFault::hang:
            service.reply("POST", lostExpenseRoute, Reply::json(201, Json::object()).after(10 * 60 * 1000));
            break;
        case LostFault::heldAfter: service.holdAnswers("POST", lostExpenseRoute, 10 * 60 * 1000); break;
        case LostFault::notMade: service.reply("POST", lostExpenseRoute, Reply::disconnect()); break;
        case LostFault::unsettled:
            service.loseAnswers("POST", lostExpenseRoute);
            // The history fails from the lost expense on, until the test lets it be.
            service.handle("GET", lostHistoryRoute, [](const testkit::Request&) {
                return Reply::json(500, Json{{"message", "Xato"}});
            });
            break;
        }
    }
    void heal() {
        service.removeRoute("POST", lostExpenseRoute);
        service.removeRoute("GET", lostHistoryRoute);
    }

    // Notes what the form shows when the check's read of the history arrives.
    void watchCheck(std::function<QWidget*()> form, std::function<void(QWidget*, WhileChecking&)> look) {
        QObject::connect(&service, &devserver::FakeServer::requestArrived, window.get(),
                         [this, form, look](const devserver::Request& r) {
                             if (checking.seen || service.count("POST", lostExpenseRoute) == 0) return;
                             if (!r.path.endsWith(u"supplier-transactions/history"_s)) return;
                             if (QWidget* f = form()) {
                                 checking.seen = true;
                                 look(f, checking);
                             }
                         });
    }

    // Settles the answer, and the program's time-out with it when one is due.
    void settleSend(const std::function<bool()>& done) {
        (void)tc->runUntil(done, 2 * 60 * 1000);
        settle();
    }

    // The service's expenses of that amount to the supplier.
    int recorded() {
        const ApiResult<SupplierHistory> history =
            *run(repository().history(devserver::demoOwnedShopId, lostSupplier, devserver::demoSumId, false));
        int n = 0;
        for (const SupplierTransaction& t : history.data().transactions)
            if (!t.isIncome() && t.amount == lostAmount) ++n;
        return n;
    }

    WhileChecking checking;
    SupplierProfilePage* profile = nullptr;
};

void typeAmount(QLineEdit* edit) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, u"123456"_s);
}

}  // namespace

Q_DECLARE_METATYPE(LostFault)
Q_DECLARE_METATYPE(WriteState)

class SupplierRecordLostAnswerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void aLostAnswerNeverRecordsTwice_data() {
        QTest::addColumn<LostFault>("fault");
        QTest::addColumn<bool>("quick");
        QTest::addColumn<WriteState>("state");
        QTest::newRow("drop") << LostFault::drop << false << WriteState::found;
        QTest::newRow("hang, recorded") << LostFault::heldAfter << false << WriteState::found;
        QTest::newRow("hang") << LostFault::hang << false << WriteState::notMade;
        QTest::newRow("reset before the record") << LostFault::notMade << false << WriteState::notMade;
        QTest::newRow("drop, the check fails too") << LostFault::unsettled << false << WriteState::unsettled;
        QTest::newRow("quick: drop") << LostFault::drop << true << WriteState::found;
        QTest::newRow("quick: reset before the record") << LostFault::notMade << true << WriteState::notMade;
        QTest::newRow("quick: the check fails too") << LostFault::unsettled << true << WriteState::unsettled;
    }
    void aLostAnswerNeverRecordsTwice() {
        QFETCH(LostFault, fault);
        QFETCH(bool, quick);
        QFETCH(WriteState, state);
        LostRig rig;
        rig.showProfile();
        QCOMPARE(rig.recorded(), 0);

        // The real form, filled as a user would.
        QPointer<DialogContent> form;
        QPointer<AppButton> submit;
        if (quick) {
            auto* d = openSupplierQuickTransactionDialog(rig.profile, rig.container());
            form = d;
            rig.settle();
            int row = -1;
            for (int i = 0; i < d->model()->rows().size(); ++i)
                if (d->model()->rows().at(i).id == lostSupplier) row = i;
            QVERIFY(row >= 0);
            d->choose(row);
            rig.settle();
            typeAmount(d->amountField()->edit());
            submit = d->submitButton();
            rig.watchCheck([form] { return form.data(); },
                           [d](QWidget*, WhileChecking& c) {
                               c.text = d->errorLabel()->text();
                               c.tone = d->errorLabel()->property("tone").toString();
                               c.submitEnabled = d->submitButton()->isEnabled();
                               c.amountEnabled = d->amountField()->isEnabled();
                               c.descriptionEnabled = d->descriptionEdit()->isEnabled();
                           });
        } else {
            QTest::mouseClick(rig.profile->expenseButton(), Qt::LeftButton);
            rig.settle();
            auto* d = qobject_cast<SupplierRecordDialog*>(rig.host->topDialog()->content());
            QVERIFY(d);
            form = d;
            QCOMPARE(d->currencyId(), devserver::demoSumId);
            typeAmount(d->amountField()->edit());
            submit = d->submitButton();
            rig.watchCheck([form] { return form.data(); },
                           [d](QWidget*, WhileChecking& c) {
                               c.text = d->errorLabel()->text();
                               c.tone = d->errorLabel()->property("tone").toString();
                               c.submitEnabled = d->submitButton()->isEnabled();
                               c.amountEnabled = d->amountField()->isEnabled();
                               c.descriptionEnabled = d->descriptionEdit()->isEnabled();
                           });
        }
        QVERIFY(submit->isEnabled());
        rig.plant(fault);
        QTest::mouseClick(submit, Qt::LeftButton);
        const auto answered = [&] {
            return !form || !form->dialog() || form->dialog()->isFinished() || !submit->isBusy();
        };
        rig.settleSend(answered);
        QVERIFY(answered());
        QCOMPARE(rig.service.count("POST", lostExpenseRoute), 1);

        // While the history was read the form said so, and nothing that was sent could change.
        QVERIFY(rig.checking.seen);
        QCOMPARE(rig.checking.text, settlingWriteMessage());
        QCOMPARE(rig.checking.tone, u"secondary"_s);
        QVERIFY(!rig.checking.submitEnabled);
        QVERIFY(!rig.checking.amountEnabled);
        QVERIFY(!rig.checking.descriptionEnabled);

        const bool open = form && form->dialog() && !form->dialog()->isFinished();
        const QStringList toasts = overlaytest::toastTexts(*rig.host);
        switch (state) {
        case WriteState::found:
            // Shown as saved: the form went with a toast that says what became of it.
            QVERIFY(!open);
            QVERIFY2(toasts.contains(settledWriteMessage(WriteState::found)), qPrintable(toasts.join(u" | "_s)));
            break;
        case WriteState::notMade: {
            // Only now may it go again, and the form says why.
            QVERIFY(open);
            auto* error = form->findChild<QLabel*>(quick ? u"quickError"_s : u"recordError"_s);
            QCOMPARE(error->text(), settledWriteMessage(WriteState::notMade));
            QVERIFY(submit->isEnabled());
            break;
        }
        case WriteState::unsettled:
            // Sending again might record it twice: the form went, and the record waits on the
            // supplier's history, to be checked there.
            QVERIFY(!open);
            QVERIFY2(toasts.contains(settledWriteMessage(WriteState::unsettled)), qPrintable(toasts.join(u" | "_s)));
            break;
        default: QFAIL("no such row");
        }

        // What the screen offers now, pressed; the fault is gone for what follows.
        rig.heal();
        if (open && submit->isEnabled()) {
            QTest::mouseClick(submit, Qt::LeftButton);
            rig.settleSend(answered);
        }
        UnsettledWritesBand* band = rig.profile->history()->unsettledBand();
        // Either form, the profile's own or the quick one opened from elsewhere: the band hears of
        // what was kept.
        QCOMPARE(band->isVisibleTo(rig.profile), state == WriteState::unsettled);
        if (state == WriteState::unsettled) {
            QCOMPARE(band->rowLabels().size(), 1);
            QVERIFY2(band->rowLabels().at(0)->text().startsWith(u"Baraka Savdo · "_s),
                     qPrintable(band->rowLabels().at(0)->text()));
            QTest::mouseClick(band->checkButtons().at(0), Qt::LeftButton);
            rig.settle();
            QVERIFY(!band->isVisibleTo(rig.profile));
            QVERIFY(overlaytest::toastTexts(*rig.host).contains(settledWriteMessage(WriteState::found)));
        }
        QCOMPARE(rig.recorded(), 1);
    }
};

BEXLORA_TEST(SupplierRecordLostAnswerTest)
#include "supplier_record_lost_answer_test.moc"
