// The chat's locations and what its routes hand the page, and the ledger entries a chat offers.
#include "features/shop_chat/shop_chat_routes.h"

#include "core/permissions/capabilities.h"
#include "features/shop_chat/shop_chat_feature.h"
#include "router/router.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(ShopChatRouteArgs)

namespace {

Capabilities chatRoutesSeller(void (*grant)(SellerPermissions&)) {
    Capabilities c;
    if (grant) grant(c.permissions);
    return c;
}

}  // namespace

class ShopChatRoutesTest : public QObject {
    Q_OBJECT

private slots:
    void theChatLocationCarriesTheCounterparty() {
        QCOMPARE(ShopChatRoutes::chat(5), u"/chats/5"_s);
        QCOMPARE(ShopChatRoutes::chat(5, u"client"_s, 9), u"/chats/5?type=client&cp=9"_s);
        QCOMPARE(ShopChatRoutes::chat(5, std::nullopt, 9), u"/chats/5?cp=9"_s);
    }

    void theRoutesHandThePageItsChat_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<ShopChatRouteArgs>("args");
        QTest::newRow("list") << u"/chats"_s << u"/chats"_s << ShopChatRouteArgs{};
        QTest::newRow("invitations") << u"/chats/invitations"_s << u"/chats/invitations"_s << ShopChatRouteArgs{};
        QTest::newRow("chat") << u"/chats/5?type=supplier&cp=9"_s << u"/chats/:chatId"_s
                              << ShopChatRouteArgs{5, u"supplier"_s, 9};
        QTest::newRow("bare chat") << u"/chats/12"_s << u"/chats/:chatId"_s << ShopChatRouteArgs{12, {}, {}};
        QTest::newRow("cp not a number") << u"/chats/5?cp=x&type=client"_s << u"/chats/:chatId"_s
                                         << ShopChatRouteArgs{5, u"client"_s, {}};
        QTest::newRow("id not a number: the list alone")
            << u"/chats/abc?type=client&cp=3"_s << u"/chats/:chatId"_s << ShopChatRouteArgs{};
        QTest::newRow("id with a fraction") << u"/chats/5.5"_s << u"/chats/:chatId"_s << ShopChatRouteArgs{};
    }
    void theRoutesHandThePageItsChat() {
        QFETCH(QString, location);
        QFETCH(QString, pattern);
        QFETCH(ShopChatRouteArgs, args);
        testkit::TestContainer tc;
        Router router(tc.container(), RouteTable{{}, shopChatFeature().shellRoutes});
        const std::optional<RouteMatch> match = router.match(location);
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
        for (const Case& c : cases)
            QVERIFY2(ShopChatNavigator::ledgerChoices(c.rights, ChatCounterparty{c.type, 4, {}, {}}) == c.choices,
                     c.name);
    }
};

BEXLORA_TEST(ShopChatRoutesTest)
#include "shop_chat_routes_test.moc"
