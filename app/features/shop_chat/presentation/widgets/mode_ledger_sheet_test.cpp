// The ledger sheets: their rows, the two-way tabs that switch the conversation and keep the sheet
// open, and, against the demo service, a mode switch sent as the chat's setting and a debt
// recorded from the sheet with the thread refreshed after its dialog.
#include "features/shop_chat/presentation/widgets/mode_ledger_sheet.h"

#include "core/permissions/capabilities.h"
#include "core/shop/ledger_reloads.h"
#include "core/shop/shop_test_support.h"
#include "core/state/spawn.h"
#include "core/state/subscription.h"
#include "devserver/demo/shop_chat.h"
#include "devserver/demo/world.h"
#include "features/shop_chat/shop_chat_controller.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"
#include "testkit/test_registry.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// The demo world over a window with its in-window layer, the chat's thread kept alive.
struct LedgerDemoRig : shoptest::Rig {
    // Not started yet: the overrides below have to be in place before start().
    LedgerDemoRig() : shoptest::Rig(shoptest::RigOptions{.demo = true, .realtime = false, .start = false}) {
        widgettest::prepareApplication();
        extraOverrides.push_back(navigatorProvider.overrideWithInstance(nav));
        LedgerReloads reloads;
        // The table holds just this counter, so a chat balance reload shows up as a number instead
        // of a request.
        reloads.add(LedgerChange::chatBalance,
                    [this](const ReloadTarget&, std::optional<qint64>) { ++balanceReloads; });
        extraOverrides.push_back(ledgerReloadsProvider.overrideWithValue(reloads));
        start();
        signIn(devserver::demoUserId);
        selectShop(devserver::demoOwnedShopId);
        window.resize(1280, 800);
        new QVBoxLayout(&window);
        host = new OverlayHost(&window, tc->clock());
        window.show();
    }
    // The overrides refer to nav and, through this, to balanceReloads. Left to the base class, tc
    // would go after those members, so it is dropped here, once the subscriptions are released.
    ~LedgerDemoRig() {
        subscriptions.clear();
        tc.reset();
    }

    // Opens the chat's thread and waits until it is fit for runChatLedger; false if that takes too
    // long.
    bool openThread(qint64 chatId) {
        // The callback is empty: the subscription is there only to keep the provider in use for
        // the whole test.
        subscriptions += container().listen(shopChatThreadProvider(chatId), [] {});
        return tc->runUntil(
            [this, chatId] {
                const ShopChatThreadState& s = container().read(shopChatThreadProvider(chatId));
                // Capabilities are waited for as well, because runChatLedger reads them once at
                // the start and would otherwise offer rows for a user not yet known as the owner.
                return !s.loading && s.summary.has_value() && container().read(currentCapabilitiesProvider).isOwner;
            },
            10'000);
    }
    // The second pass finishes whatever the zero advance sets off.
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }
    OverlayDialog* top() const { return host->topDialog(); }
    // Each load of the thread asks for its messages, so a rise in this count is how the tests see
    // a refresh.
    int messageLoads(qint64 chatId) const {
        return service.count("GET", u"api/mobile/shops/{shopId}/chats/"_s + QString::number(chatId) + u"/messages"_s);
    }

    testkit::RecordingNavigator nav;
    int balanceReloads = 0;
    QWidget window;
    OverlayHost* host = nullptr;
    Subscriptions subscriptions;
};

// Gives one string for each row, as "title / hint" or the title alone, in the order the rows were
// added to the sheet.
QStringList ledgerRowTitles(QWidget* root) {
    QStringList out;
    for (ChatChoiceRow* row : root->findChildren<ChatChoiceRow*>())
        out << (row->hint().isEmpty() ? row->title() : row->title() + u" / "_s + row->hint());
    return out;
}

}  // namespace

class ModeLedgerSheetTest : public QObject {
    Q_OBJECT
private slots:
    // The language is global and some tests set Russian. It goes back to Uzbek after each one,
    // which the Uzbek row titles expected further down depend on.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void eachChoiceHasItsLook() {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
        LedgerSheet client({AttachChoice::sale, AttachChoice::debt, AttachChoice::repayment});
        QCOMPARE(ledgerRowTitles(&client),
                 (QStringList{u"Продажа"_s, u"Расход / Записать долг"_s, u"Погащение / Погасить долг"_s}));
        // Expense is put first on purpose: rows follow the list given, not the order of the enum.
        LedgerSheet supplier({AttachChoice::expense, AttachChoice::income});
        QCOMPARE(ledgerRowTitles(&supplier), (QStringList{u"Расход"_s, u"Приход"_s}));
        for (ChatChoiceRow* row : supplier.rows()) QVERIFY(row->sizeHint().height() >= ChatChoiceRow::minHeight);
        l10n::setLanguage(u"uz");
        // Repayment and income both read "Kirim" here, so the hint has to be part of the
        // comparison.
        LedgerSheet uz({AttachChoice::debt, AttachChoice::repayment, AttachChoice::income});
        QCOMPARE(ledgerRowTitles(&uz),
                 (QStringList{u"Chiqim / Qarz yozish"_s, u"Kirim / Qarz o'chirish"_s, u"Kirim"_s}));
        // A language switch retitles a sheet that is open.
        l10n::setLanguage(u"ru");
        // Read with no turn of the event loop after setLanguage, and on a sheet never shown: the
        // change must reach the rows at once.
        QCOMPARE(ledgerRowTitles(&uz),
                 (QStringList{u"Расход / Записать долг"_s, u"Погащение / Погасить долг"_s, u"Приход"_s}));
    }

    // Runs the two-way sheet with callbacks of the test's own, without the demo service: tab taps
    // first, then a choice that ends the dialog.
    void theTabsSwitchTheModeAndKeepTheSheetOpen() {
        l10n::setLanguage(u"ru");
        widgettest::HostFixture screen(QSize(1024, 640));
        QStringList switched;
        auto choicesFor = [](const QString& mode) {
            // The supplier has no entries, which takes render() through its note branch.
            return mode == u"client" ? QList<AttachChoice>{AttachChoice::sale, AttachChoice::debt}
                                     : QList<AttachChoice>{};
        };
        ModeLedgerSheet::ModeChanged onModeChanged = [&switched](QString mode) -> QCoro::Task<void> {
            switched << mode;
            co_return;
        };
        // The outer optional tells whether the task has ended, the inner one whether something was
        // chosen; a dismissal would give a set outer and an empty inner value.
        std::optional<std::optional<AttachChoice>> result;
        // The task and the target are parameters and not captures, so they live in the coroutine's
        // frame for as long as it waits.
        auto collect = [](QCoro::Task<std::optional<AttachChoice>> t,
                          std::optional<std::optional<AttachChoice>>* out) -> QCoro::Task<void> {
            *out = co_await std::move(t);
        };
        spawn(collect(showModeLedgerSheet(screen.page, u"client"_s, choicesFor, onModeChanged), &result));
        QCoreApplication::processEvents();
        OverlayDialog* dialog = screen.host->topDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->frame()->width(), 400);
        auto* sheet = dialog->findChild<ModeLedgerSheet*>();
        QVERIFY(sheet->tab(u"client"_s)->isChecked());
        QCOMPARE(ledgerRowTitles(sheet->list()), (QStringList{u"Продажа"_s, u"Расход / Записать долг"_s}));

        // The tab of the current mode: the callback must stay silent.
        QTest::mouseClick(sheet->tab(u"client"_s), Qt::LeftButton);
        QVERIFY(switched.isEmpty());
        QTest::mouseClick(sheet->tab(u"supplier"_s), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(switched, QStringList{u"supplier"_s});
        QCOMPARE(sheet->mode(), u"supplier"_s);
        // The list is gone and the note has taken its place; the two are never set together.
        QVERIFY(!sheet->list());
        QCOMPARE(sheet->emptyNote()->text(), u"Доступ к чатам отключён"_s);
        QVERIFY(sheet->tab(u"supplier"_s)->isChecked());
        QVERIFY(!sheet->tab(u"client"_s)->isChecked());
        // Going back counts as a switch too, so the callback is called a second time.
        QTest::mouseClick(sheet->tab(u"client"_s), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(switched, (QStringList{u"supplier"_s, u"client"_s}));
        // The same dialog is still on top after three taps, and the task has not ended.
        QCOMPARE(screen.host->topDialog(), dialog);
        QVERIFY(!result);

        // The list is taken from the sheet again because each switch builds a new one. Row 1 is
        // debt, after sale.
        QTest::mouseClick(sheet->list()->rows()[1], Qt::LeftButton);
        // The awaiting task goes on only after the dialog has closed, so the result is waited for.
        QVERIFY(QTest::qWaitFor([&result] { return result.has_value(); }));
        QCOMPARE(*result, std::optional<AttachChoice>(AttachChoice::debt));
    }

    // Checks the two plain functions on hand-made data; no widget or service takes part.
    void theCounterpartyFollowsTheMode() {
        ShopChatSummary summary;
        summary.name = u"Nur Oila"_s;
        summary.counterpartyType = u"client"_s;
        summary.counterpartyId = 11;
        ChatDirection client;
        client.partnerRole = u"client"_s;
        client.counterpartyType = u"client"_s;
        client.counterpartyId = 11;
        ChatDirection supplier;
        supplier.partnerRole = u"supplier"_s;
        supplier.counterpartyType = u"supplier"_s;
        supplier.counterpartyId = 22;
        summary.directions = {client, supplier};
        // Type and id come from the supplier direction, the name from the summary, which the
        // directions do not replace.
        QCOMPARE(chatCounterpartyFor(summary, u"supplier"_s), (ChatCounterparty{u"supplier"_s, 22, u"Nur Oila"_s, {}}));
        QCOMPARE(chatCounterpartyFor(summary, u"client"_s).id, 11);
        // One way: the chat's own record, whatever the mode says.
        summary.directions[1].status = u"declined"_s;
        // With the supplier direction declined the mode "supplier" finds nothing to match, and the
        // summary's own record, 11, is the answer.
        QCOMPARE(chatCounterpartyFor(summary, u"supplier"_s).id, 11);

        ShopChatThreadState thread;
        thread.summary = summary;
        // Neither the thread nor the summary has a mode yet, so the first active direction
        // decides. The next steps add the summary's mode and then the thread's, each overriding
        // the one before.
        QCOMPARE(chatModeOf(thread), u"client"_s);
        thread.summary->mode = u"supplier"_s;
        QCOMPARE(chatModeOf(thread), u"supplier"_s);
        thread.mode = u"client"_s;
        QCOMPARE(chatModeOf(thread), u"client"_s);
    }

    void aTabSwitchSendsTheChatsMode() {
        LedgerDemoRig rig;
        QVERIFY(rig.openThread(devserver::demoTwoWayChatId));
        const QString settings =
            u"api/mobile/shops/{shopId}/chats/"_s + QString::number(devserver::demoTwoWayChatId) + u"/settings"_s;
        // Read from the demo data instead of assumed, so the test taps the tab that is not current
        // whichever mode the chat starts in.
        const QString before = chatModeOf(rig.container().read(shopChatThreadProvider(devserver::demoTwoWayChatId)));
        const QString other = before == u"client" ? u"supplier"_s : u"client"_s;
        // Spawned and not awaited: the run stays suspended on its sheet while the test works on
        // it.
        spawn(runChatLedger(&rig.window, rig.container(), devserver::demoTwoWayChatId));
        rig.settle();
        auto* sheet = rig.top() ? rig.top()->findChild<ModeLedgerSheet*>() : nullptr;
        QVERIFY(sheet);
        // The sheet opens on the mode the thread had, not on a fixed tab.
        QCOMPARE(sheet->mode(), before);
        QTest::mouseClick(sheet->tab(other), Qt::LeftButton);
        // The request goes out from a task the sheet does not wait for, so time is run until it
        // arrives.
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("PATCH", settings) == 1; }, 5'000));
        QCOMPARE(rig.service.lastRequest("PATCH", settings)->json()["mode"].get<std::string>(), other.toStdString());
        rig.settle();
        // The thread's own state holds the new mode as well, which is what runChatLedger reads
        // after a pick.
        QCOMPARE(rig.container().read(shopChatThreadProvider(devserver::demoTwoWayChatId)).mode, other);
        // The same sheet object is still on top: the change of thread state did not close or
        // replace it.
        QVERIFY(rig.top() && rig.top()->findChild<ModeLedgerSheet*>() == sheet);
        // The supplier's entries for the supplier tab, the client's for the other.
        const QStringList supplierRows{u"Kirim"_s, u"Chiqim"_s};
        if (other == u"supplier") QCOMPARE(ledgerRowTitles(sheet->list()), supplierRows);
        // Dismissed without a choice, so the run ends with no form opened and no further settings
        // request.
        rig.top()->dismiss();
        rig.settle();
        QCOMPARE(rig.service.count("PATCH", settings), 1);
    }

    // Follows a one-way chat through the whole run: sheet, debt form, submit, then the reloads.
    void aDebtFromTheSheetRefreshesTheThreadAfterItsDialog() {
        LedgerDemoRig rig;
        const qint64 chatId = devserver::demoClientChatId;
        QVERIFY(rig.openThread(chatId));
        const QString store = u"api/mobile/debts/store/{shopId}"_s;
        spawn(runChatLedger(&rig.window, rig.container(), chatId));
        rig.settle();
        // A one-way chat gets the plain list as its sheet, with no tabs around it.
        auto* sheet = rig.top() ? rig.top()->findChild<LedgerSheet*>() : nullptr;
        QVERIFY(sheet);
        QCOMPARE(sheet->choices(),
                 (QList<AttachChoice>{AttachChoice::sale, AttachChoice::debt, AttachChoice::repayment}));
        // Row 1 is debt, as the comparison above has just fixed.
        QTest::mouseClick(sheet->rows()[1], Qt::LeftButton);
        QVERIFY(rig.tc->runUntil([&] { return rig.top() && rig.top()->content()->objectName() == u"addDebtDialog"; },
                                 5'000));
        rig.settle();
        // Counted once the form is open and things are quiet, so loads from opening the thread are
        // not taken for the refresh.
        const int loads = rig.messageLoads(chatId);
        auto* amount = rig.top()->findChild<QLineEdit*>(u"amountField"_s);
        QVERIFY(amount);
        amount->setFocus();
        QTest::keyClicks(amount, u"25000"_s);
        rig.settle();
        // Typing in the open form must not load the thread; the refresh belongs after it.
        QCOMPARE(rig.messageLoads(chatId), loads);
        QTest::mouseClick(overlaytest::button(rig.top(), u"submitButton"_s), Qt::LeftButton);
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("POST", store) == 1; }, 5'000));
        // The typed text arrives as a number in the request.
        QCOMPARE(rig.service.lastRequest("POST", store)->json()["base_amount"].get<double>(), 25000.0);
        QVERIFY(rig.tc->runUntil([&] { return rig.host->dialogs().isEmpty(); }, 5'000));
        // Exactly one load more than before the form: the refresh that runChatLedger awaits last.
        QVERIFY(rig.tc->runUntil([&] { return rig.messageLoads(chatId) == loads + 1; }, 5'000));
        // Whatever the form: the chats' balances load again once it closed.
        QCOMPARE(rig.balanceReloads, 1);
    }
};

BEXLORA_TEST(ModeLedgerSheetTest)
#include "mode_ledger_sheet_test.moc"
