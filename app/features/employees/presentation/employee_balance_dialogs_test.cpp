/*
 * Drives both dialogs the way a user would, over the fake service. A test scripts the replies,
 * starts the dialog as a spawned coroutine, clicks, and lets the events settle; it then compares
 * the rows or toasts, the requests that were sent and the answer. The answer is written to shared
 * state, because the coroutine finishes only after the dialog closes, while the test is already
 * past the call that started it.
 */
#include "features/employees/presentation/employee_balance_dialogs.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/employees/presentation/employees_pages_test_support.h"
#include "shared/widgets/switch_toggle.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace employeestest;
using namespace employees;

namespace {

// The order given here, 1, 2, 3, is the one the expected rows keep within each group.
QList<employees::ShopCurrencyOption> shopOptions() {
    return {{1, u"UZS"_s, u"So'm"_s, true, true},
            {2, u"USD"_s, u"Dollar"_s, true, false},
            {3, u"EUR"_s, u"Yevro"_s, true, false}};
}

// Starting from Json::array() makes an empty list come out as [] and not as null.
Reply partyAnswer(QList<qint64> ids) {
    Json list = Json::array();
    for (qint64 id : ids) list.push_back(id);
    return Reply::json(200, Json{{"data", {{"enabled_currency_ids", list}}}});
}

// Opens the dialog for employee 17 with currencies 1 and 3 on and 1 as the main one; each test
// begins from that state.
struct CurrenciesUi : UiRig {
    CurrenciesUi() {
        // Lists made outside the coroutine: g++ 12 refuses a braced list inside one.
        const QList<qint64> on{1, 3};
        // Everything is passed as parameters, which the coroutine keeps in its own frame; captures
        // would die with the temporary lambda at the end of this statement, while the dialog is
        // still open.
        QCoro::Task<void> t = [](std::shared_ptr<Outcome> out, QWidget* page, ProviderContainer& c, QList<qint64> on,
                                 QList<employees::ShopCurrencyOption> options) -> QCoro::Task<void> {
            out->answer = co_await showEmployeeCurrenciesDialog(page, c, 17, on, 1, options);
            out->done = true;
        }(outcome, host.page, container(), on, shopOptions());
        spawn(std::move(t));
        settle();
        d = dialog();
    }
    // The rows' codes from the top, and which are on and react.
    QStringList rows() const {
        QStringList out;
        QList<QWidget*> lines;
        for (QWidget* w : d->findChildren<QWidget*>())
            if (w->objectName().startsWith(u"currencyRow_"_s)) lines << w;
        // findChildren follows the object tree and not the screen, so the rows are sorted by their
        // position.
        std::sort(lines.begin(), lines.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        for (QWidget* w : lines) {
            auto* toggle = w->findChild<SwitchToggle*>(u"rowSwitch"_s);
            // mid(12) drops "currencyRow_" and leaves the id. Currency 2 switched off reads "2-",
            // and the main one, on but disabled, reads "1+!".
            out << w->objectName().mid(12) + (toggle->isChecked() ? u"+"_s : u"-"_s) +
                       (toggle->isEnabled() ? u""_s : u"!"_s);
        }
        return out;
    }
    // Clicks like a user and then settles, so the reply has arrived and the rows are regrouped
    // before the test looks. The row must exist.
    void flip(qint64 id) {
        auto* row = d->findChild<QWidget*>(u"currencyRow_"_s + QString::number(id));
        row->findChild<SwitchToggle*>(u"rowSwitch"_s)->click();
        settle();
    }
    struct Outcome {
        std::optional<employees::PartyCurrencies> answer;
        // Tells a finished dialog that answered nothing from one that is still open, as answer is
        // empty in both.
        bool done = false;
    };
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
    // Guarded, because the dialog can be deleted once it closes while this struct lives on.
    QPointer<OverlayDialog> d;
};

}  // namespace

class EmployeeBalanceDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void theServiceListWinsAndClosingAnswersTheLast() {
        CurrenciesUi ui;
        // The main one first, on and inert; then those on; then the rest.
        QCOMPARE(ui.rows(), (QStringList{u"1+!"_s, u"3+"_s, u"2-"_s}));
        // This reply also serves the next PATCH below, until another one is scripted.
        ui.rig.service.reply("PATCH", partyRoute, partyAnswer({1, 2, 3}));
        ui.flip(2);
        QCOMPARE(ui.rig.bodyOf("PATCH", partyRoute),
                 R"({"party_type":"employee","party_id":17,"currency_id":2,"visible":true})");
        // Up into the group of those on, in the given order.
        QCOMPARE(ui.rows(), (QStringList{u"1+!"_s, u"2+"_s, u"3+"_s}));
        // The service keeps the euro on whatever was asked; then the dollar goes down again.
        ui.flip(3);
        // The click asked to switch 3 off, yet the reply still lists it, so the row stays on.
        QCOMPARE(ui.rows(), (QStringList{u"1+!"_s, u"2+"_s, u"3+"_s}));
        ui.rig.service.reply("PATCH", partyRoute, partyAnswer({1, 3}));
        ui.flip(2);
        QCOMPARE(ui.rows(), (QStringList{u"1+!"_s, u"3+"_s, u"2-"_s}));
        overlaytest::button(ui.d, u"closeButton"_s)->click();
        QVERIFY(ui.runUntil([&] { return ui.outcome->done; }));
        // The list of the last reply, not of the first one.
        QCOMPARE(ui.outcome->answer, (employees::PartyCurrencies{{1, 3}}));
    }

    // A refused change keeps the switch where it was and says why under the list.
    void aRefusedChangeKeepsTheSwitch() {
        CurrenciesUi ui;
        // The reply's message is expected word for word, in place of the dialog's general text.
        ui.rig.service.reply("PATCH", partyRoute, Reply::json(422, Json{{"message", "Ruxsat yo'q"}}));
        ui.flip(2);
        QCOMPARE(ui.errors(ui.d), QStringList{u"Ruxsat yo'q"_s});
        QCOMPARE(ui.rows(), (QStringList{u"1+!"_s, u"3+"_s, u"2-"_s}));
    }

    void dismissingAnswersNothing() {
        CurrenciesUi ui;
        // The change is accepted, so there is an answer to lose: Escape must still give none.
        ui.rig.service.reply("PATCH", partyRoute, partyAnswer({1}));
        ui.flip(2);
        QTest::keyClick(ui.d, Qt::Key_Escape);
        QVERIFY(ui.runUntil([&] { return ui.outcome->done; }));
        QCOMPARE(ui.outcome->answer, std::nullopt);
    }

    void deleting_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("toast");
        // The 204 is scripted here too but must stay unused, which the DELETE count of 0 confirms.
        QTest::newRow("cancelled") << false << Reply::empty(204) << QString();
        QTest::newRow("deleted") << true << Reply::empty(204) << u"Xodim o'chirildi"_s;
        QTest::newRow("refused") << true << Reply::json(403, Json{{"message", "Mumkin emas"}}) << u"Mumkin emas"_s;
    }
    void deleting() {
        QFETCH(bool, confirmed);
        QFETCH(Reply, reply);
        QFETCH(QString, toast);
        UiRig ui;
        ui.rig.service.reply("GET", listRoute, Reply::json(200, pageJson(Json::array({employeeJson(17, "Ali")}))));
        ui.rig.service.reply("DELETE", employeeRoute, reply);
        // The listener keeps the employees list in use, so a refresh after the deletion shows up
        // as one more GET.
        Subscription list = ui.container().listen(employeesProvider, [](const AsyncValue<Paged<Employee>>&) {});
        ui.settle();
        // Taken after the first load, so that only later requests count as a refresh.
        const int lists = ui.rig.service.count("GET", listRoute);
        // Empty until the coroutine ends, which sets a false answer apart from no answer yet.
        auto answer = std::make_shared<std::optional<bool>>();
        Employee e;
        e.id = 17;
        e.name = u"Ali"_s;
        QCoro::Task<void> t = [](std::shared_ptr<std::optional<bool>> out, QWidget* page, ProviderContainer& c,
                                 Employee e) -> QCoro::Task<void> {
            *out = co_await confirmDeleteEmployee(page, c, e);
        }(answer, ui.host.page, ui.container(), e);
        spawn(std::move(t));
        ui.settle();
        QVERIFY(overlaytest::labelTexts(ui.dialog()).contains(u"Xodimni o'chirmoqchimisiz?\n\nAli"_s));
        // The buttons are found by their Uzbek labels, so this test needs Uzbek as the language.
        overlaytest::button(ui.dialog(), confirmed ? u"O'chirish"_s : u"Bekor qilish"_s)->click();
        QVERIFY(ui.runUntil([&] { return answer->has_value(); }));
        // True is expected in the "deleted" row alone; "refused" is confirmed too, but its toast
        // is the service's message.
        QCOMPARE(**answer, confirmed && toast == u"Xodim o'chirildi");
        QCOMPARE(ui.rig.service.count("DELETE", employeeRoute), confirmed ? 1 : 0);
        QCOMPARE(ui.toasts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        // One more list request after a deletion, and none when it was cancelled or refused.
        QCOMPARE(ui.rig.service.count("GET", listRoute), lists + (**answer ? 1 : 0));
        // No dialog may be left open, whichever way it went.
        QVERIFY(ui.host.host->dialogs().isEmpty());
    }
};

BEXLORA_TEST(EmployeeBalanceDialogsTest)
#include "employee_balance_dialogs_test.moc"
