// The chat's locations and what its routes hand the page, and the ledger entries a chat offers.
#include "features/shop_chat/shop_chat_routes.h"

#include "core/permissions/capabilities.h"
#include "core/shop/shop_test_support.h"
#include "core/state/spawn.h"
#include "features/shop_chat/shop_chat_feature.h"
#include "features/suppliers/presentation/supplier_transaction_dialogs.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_feature.h"
#include "router/router.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/recording_navigator.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

// Lets the struct serve as a QtTest data column, which addColumn and QFETCH handle through Qt's
// metatypes.
Q_DECLARE_METATYPE(ShopChatRouteArgs)

namespace {

// Takes a plain function pointer, which a lambda without captures converts to. Null grants
// nothing, and isOwner keeps its default, so the result holds just the flags that were set.
Capabilities chatRoutesSeller(void (*grant)(SellerPermissions&)) {
    Capabilities c;
    if (grant) grant(c.permissions);
    return c;
}

// Shop 3 of user 1 selected, a window for toasts and a navigator that writes down the moves.
struct ChatFormsRig : shoptest::Rig {
    // The base is told not to start by itself, because the navigator override has to be in the
    // list before start() runs. The members are built before this body, so nav already exists when
    // it is handed over.
    ChatFormsRig() : shoptest::Rig(shoptest::RigOptions{.realtime = false, .start = false}) {
        extraOverrides = {navigatorProvider.overrideWithInstance(nav)};
        start();
        signIn(1);
        // The answers for shop 3 are in place before selectShop(3), so that a read started by the
        // selection finds them.
        service.reply("GET", u"api/mobile/shops/{shop}"_s, testkit::Reply::json(200, Json{{"data", {{"id", 3}}}}));
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      testkit::Reply::json(200, Json{{"data", Json::array({Json{{"id", 3}, {"name", "Bir"}}})}}));
        selectShop(3);
    }
    // The task is spawned and not awaited, since openForm() completes only when its dialog closes.
    // Waiting for the work in flight and then settling lets the supplier's settings arrive; a
    // dialog that opened is still open on return.
    void openForm(AttachChoice choice, ChatCounterparty counterparty) {
        spawn(ShopChatNavigator::openForm(screen.page, container(), choice, std::move(counterparty)));
        testkit::waitFor([this] { return tc->clock().realWorkInFlight() == 0; });
        tc->settle();
    }
    testkit::RecordingNavigator nav;
    widgettest::HostFixture screen;
};

}  // namespace

class ShopChatRoutesTest : public QObject {
    Q_OBJECT

private slots:
    // The language is global and supplierEntriesFollowItsSettings() switches it to Russian, so it
    // is set back after each test.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void theChatLocationCarriesTheCounterparty() {
        QCOMPARE(ShopChatRoutes::chat(5), u"/chats/5"_s);
        QCOMPARE(ShopChatRoutes::chat(5, u"client"_s, 9), u"/chats/5?type=client&cp=9"_s);
        // With the type missing, "cp" must follow the question mark directly.
        QCOMPARE(ShopChatRoutes::chat(5, std::nullopt, 9), u"/chats/5?cp=9"_s);
    }

    void theRoutesHandThePageItsChat_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<ShopChatRouteArgs>("args");
        QTest::newRow("list") << u"/chats"_s << u"/chats"_s << ShopChatRouteArgs{};
        // This row depends on the order of the routes: were the chat pattern tried first,
        // "invitations" would match as a chat id and the pattern compared below would differ.
        QTest::newRow("invitations") << u"/chats/invitations"_s << u"/chats/invitations"_s << ShopChatRouteArgs{};
        QTest::newRow("chat") << u"/chats/5?type=supplier&cp=9"_s << u"/chats/:chatId"_s
                              << ShopChatRouteArgs{5, u"supplier"_s, 9};
        QTest::newRow("bare chat") << u"/chats/12"_s << u"/chats/:chatId"_s << ShopChatRouteArgs{12, {}, {}};
        // "cp" also comes before "type" here, so the reading must not depend on the order of the
        // query.
        QTest::newRow("cp not a number") << u"/chats/5?cp=x&type=client"_s << u"/chats/:chatId"_s
                                         << ShopChatRouteArgs{5, u"client"_s, {}};
        // The type and "cp" are valid, yet both are dropped, because without a chat id the args
        // stay empty.
        QTest::newRow("id not a number: the list alone")
            << u"/chats/abc?type=client&cp=3"_s << u"/chats/:chatId"_s << ShopChatRouteArgs{};
        // "5.5" is still one path segment, so the chat pattern matches and it is the number check
        // that refuses it.
        QTest::newRow("id with a fraction") << u"/chats/5.5"_s << u"/chats/:chatId"_s << ShopChatRouteArgs{};
    }
    void theRoutesHandThePageItsChat() {
        QFETCH(QString, location);
        QFETCH(QString, pattern);
        QFETCH(ShopChatRouteArgs, args);
        testkit::TestContainer tc;
        // The table comes from shopChatFeature() itself, so the order of the routes registered
        // there is tested along with the argument reading.
        Router router(tc.container(), RouteTable{{}, shopChatFeature().shellRoutes});
        const std::optional<RouteMatch> match = router.match(location);
        // QVERIFY leaves the function on failure, so the match is not dereferenced when empty.
        QVERIFY(match);
        QCOMPARE(match->pattern, pattern);
        QCOMPARE(shopChatRouteArgs(*match), args);
    }

    void ledgerChoicesFollowTheRights() {
        Capabilities owner;
        owner.isOwner = true;
        using C = AttachChoice;
        struct Case {
            const char* name;
            Capabilities rights;
            QString type;
            QList<C> choices;
        };
        // The lists are compared with their order. The seller with supplier expense also holds
        // addDebt, which must not show in a supplier's chat.
        const Case cases[] = {
            {"owner, client", owner, u"client"_s, {C::sale, C::debt, C::repayment}},
            {"owner, supplier", owner, u"supplier"_s, {C::income, C::expense}},
            {"seller with the calculator and repayments",
             chatRoutesSeller([](SellerPermissions& p) { p.useSalesCalc = p.addRepayment = true; }),
             u"client"_s,
             {C::sale, C::repayment}},
            {"seller with debts only",
             chatRoutesSeller([](SellerPermissions& p) { p.addDebt = true; }),
             u"client"_s,
             {C::debt}},
            {"seller with supplier expense",
             chatRoutesSeller([](SellerPermissions& p) { p.addSupplierExpense = p.addDebt = true; }),
             u"supplier"_s,
             {C::expense}},
            {"seller with supplier income",
             chatRoutesSeller([](SellerPermissions& p) { p.addSupplierIncome = true; }),
             u"supplier"_s,
             {C::income}},
            {"seller without rights", chatRoutesSeller(nullptr), u"client"_s, {}},
        };
        // A plain loop has no row names, so the case's name is passed as the failure message.
        for (const Case& c : cases)
            QVERIFY2(ShopChatNavigator::ledgerChoices(c.rights, ChatCounterparty{c.type, 4, {}, {}}) == c.choices,
                     c.name);
    }

    // A supplier that refuses this shop's income says so; its expense, or a supplier whose
    // settings cannot be read, opens the supplier's own form for that entry.
    void supplierEntriesFollowItsSettings() {
        l10n::setLanguage(u"ru");
        ChatFormsRig rig;
        const QString detail = u"api/mobile/shops/{shop}/suppliers/{id}"_s;
        // Only the income flag is given. The expense step below opens its form from the same
        // answer, so it relies on a missing flag counting as enabled.
        rig.service.reply("GET", detail,
                          testkit::Reply::json(200, Json{{"data", {{"id", 4}, {"client_income_enabled", false}}}}));
        const ChatCounterparty supplier{u"supplier"_s, 4, u"Baraka"_s, {}};
        // Null when no dialog is open as well as when the top one holds something other than a
        // supplier form.
        auto openedForm = [&rig]() -> SupplierRecordDialog* {
            OverlayDialog* top = rig.screen.host->topDialog();
            return top ? qobject_cast<SupplierRecordDialog*>(top->content()) : nullptr;
        };
        rig.openForm(AttachChoice::income, supplier);
        QVERIFY(!openedForm());
        QCOMPARE(overlaytest::toastTexts(*rig.screen.host),
                 QStringList{u"Этот поставщик не принимает от вас такие записи"_s});

        // The same supplier now gets an expense, so the refusal above must have come from the
        // income flag alone.
        rig.openForm(AttachChoice::expense, supplier);
        QVERIFY(openedForm());
        QVERIFY(!openedForm()->isIncome());
        // Closing the dialog lets the waiting openForm() task finish and leaves the host free, so
        // the next check cannot find this form again.
        rig.screen.host->topDialog()->dismiss();
        rig.tc->settle();

        rig.service.reply("GET", detail, testkit::Reply::json(404, Json::object()));
        // The settings were already read with income refused. Without dropping them the 404 might
        // not be asked for, and the old refusal would still hold.
        rig.container().invalidate(supplierDetailProvider(4));
        rig.openForm(AttachChoice::income, supplier);
        QVERIFY(openedForm());
        QVERIFY(openedForm()->isIncome());
        rig.screen.host->topDialog()->dismiss();
        rig.tc->settle();

        // A client's entry for a supplier does nothing.
        rig.openForm(AttachChoice::debt, supplier);
        QVERIFY(!openedForm());
        // Checked once at the end, this covers the whole test: the supplier steps open dialogs or
        // a toast and do not navigate, and neither does the mismatched debt.
        QVERIFY(rig.nav.calls.empty());
    }
};

BEXLORA_TEST(ShopChatRoutesTest)
#include "shop_chat_routes_test.moc"
