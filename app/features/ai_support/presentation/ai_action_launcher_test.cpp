/*
 * Runs the launcher against fake dialogs and a recording navigator, so a test can compare what was
 * opened, with which values, and where the program went. The rig replaces the providers the
 * launcher reads, and the fakes write one text line per call into a record shared with the test.
 * Product loads are counted the same way, through a shared counter. A launch that opens a page
 * waiting for a result finishes only once the navigator supplies one, either through autoResult or
 * by completing the recorded call by hand.
 */
#include "features/ai_support/presentation/ai_action_launcher.h"

#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/ai_support/ai_support_controller.h"
#include "features/ai_support/ai_support_test_support.h"
#include "features/sklad/sklad_controller.h"
#include "router/navigator.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace ai_support;

namespace {

// What the fake dialogs were opened with, one line each.
struct Opened {
    QStringList calls;
    // The answer the fake product dialog gives; set it before the launch that should see it.
    bool productCreated = false;
};

QString opt(const std::optional<QString>& v) { return v ? *v : u"-"_s; }
// Fixed notation without decimals prints 25000 in full and avoids an exponent for large sums.
QString opt(const std::optional<double>& v) { return v ? QString::number(*v, 'f', 0) : u"-"_s; }
QString opt(const std::optional<qint64>& v) { return v ? QString::number(*v) : u"-"_s; }

// Each lambda holds its own share of the record, so it stays valid however often the dialogs are
// copied.
AiActionDialogs fakeDialogs(std::shared_ptr<Opened> opened) {
    AiActionDialogs d;
    d.addClient = [opened](QWidget*) -> QCoro::Task<void> {
        opened->calls << u"addClient"_s;
        co_return;
    };
    d.importClients = [opened](QWidget*) -> QCoro::Task<void> {
        opened->calls << u"importClients"_s;
        co_return;
    };
    d.addSupplier = [opened](QWidget*, std::optional<QString> name, std::optional<QString> phone) -> QCoro::Task<void> {
        opened->calls << u"addSupplier "_s + opt(name) + u' ' + opt(phone);
        co_return;
    };
    d.createProduct = [opened](QWidget*, std::optional<QString> name,
                               std::optional<double> price) -> QCoro::Task<bool> {
        opened->calls << u"createProduct "_s + opt(name) + u' ' + opt(price);
        co_return opened->productCreated;
    };
    d.addDebt = [opened](QWidget*, qint64 client, std::optional<double> amount,
                         std::optional<qint64> shop) -> QCoro::Task<void> {
        opened->calls << u"addDebt "_s + QString::number(client) + u' ' + opt(amount) + u' ' + opt(shop);
        co_return;
    };
    return d;
}

AiChatAction navigate(const char* action, Json params, const char* label = "Go") {
    // Dereferenced unchecked: callers must pass parameters the reader accepts, such as a client_id
    // for add_debt.
    return *AiChatAction::tryParse(
        Json{{"type", "navigate"}, {"action", action}, {"label", label}, {"params", std::move(params)}});
}

struct LauncherRig : aisupporttest::AiRig {
    explicit LauncherRig(Capabilities caps = ownerCaps()) {
        // The overrides must be in place before start. The members they use are already built,
        // since their initialisers run ahead of the constructor's body.
        extraOverrides = {
            navigatorProvider.overrideWithInstance(nav), currentCapabilitiesProvider.overrideWithValue(caps),
            aiActionDialogsProvider.overrideWithValue(fakeDialogs(opened)),
            skladProductsProvider.overrideWith([loads = loads](Ref) -> QCoro::Task<ApiResult<SkladProductPage>> {
                ++*loads;
                co_return SkladProductPage{};
            })};
        start();
        signIn();
        // The standing subscription keeps the product list in use, so invalidating it leads to a
        // new load that can be counted. Settling afterwards lets the first load finish before a
        // test takes its baseline.
        keepProducts = container().listen(skladProductsProvider, [](const auto&) {});
        tc->settle();
    }
    static Capabilities ownerCaps() {
        Capabilities c;
        c.isOwner = true;
        return c;
    }
    // Runs to completion, so opening a client this way needs autoResult set first.
    void launch(const AiChatAction& action) { run(AiActionLauncher::launch(host.page, container(), action)); }

    widgettest::HostFixture host;
    testkit::RecordingNavigator nav;
    std::shared_ptr<Opened> opened = std::make_shared<Opened>();
    std::shared_ptr<int> loads = std::make_shared<int>(0);
    Subscription keepProducts;
};

}  // namespace

class AiActionLauncherTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    // An empty permission marks an action that needs no right.
    void permissions_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("permission");
        QTest::newRow("add_debt") << u"add_debt"_s << u"add-debt"_s;
        QTest::newRow("create_supplier") << u"create_supplier"_s << u"edit-supplier"_s;
        QTest::newRow("create_product") << u"create_product"_s << u"manage-products"_s;
        QTest::newRow("import_clients") << u"import_clients"_s << u"import-clients"_s;
        QTest::newRow("open_client") << u"open_client"_s << QString();
        QTest::newRow("create_client") << u"create_client"_s << QString();
    }
    void permissions() {
        QFETCH(QString, action);
        QFETCH(QString, permission);
        Capabilities owner;
        owner.isOwner = true;
        QVERIFY(aiActionAllowed(action, owner));
        const Capabilities none;
        // With no rights at all, exactly the rows without a permission are allowed. The seller
        // built below then gets that single right, which shows that it alone is enough.
        QCOMPARE(aiActionAllowed(action, none), permission.isEmpty());
        if (permission.isEmpty()) return;
        Capabilities seller;
        seller.permissions = SellerPermissions::fromJson(Json{{permission.toStdString(), true}});
        QVERIFY(aiActionAllowed(action, seller));
    }

    // A dash stands for no value. Amount and text are read from the same JSON: "25 000" is the
    // amount 25000 but keeps its space as text, and 0 is no amount yet still the text "0".
    void readers_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("number") << u"25000"_s << u"25000"_s << u"25000"_s;
        QTest::newRow("grouped text") << u"\"25 000\""_s << u"25000"_s << u"25 000"_s;
        QTest::newRow("decimal text") << u"\" 12.5 \""_s << u"12.5"_s << u"12.5"_s;
        QTest::newRow("zero") << u"0"_s << u"-"_s << u"0"_s;
        QTest::newRow("negative") << u"-5"_s << u"-"_s << u"-5"_s;
        QTest::newRow("word") << u"\"abc\""_s << u"-"_s << u"abc"_s;
        QTest::newRow("blanks") << u"\"   \""_s << u"-"_s << u"-"_s;
        QTest::newRow("bool") << u"true"_s << u"-"_s << u"-"_s;
        QTest::newRow("phone number") << u"998901234567"_s << u"998901234567"_s << u"998901234567"_s;
    }
    void readers() {
        QFETCH(QString, json);
        QFETCH(QString, amount);
        QFETCH(QString, text);
        const Json v = Json::parse(json.toStdString());
        const std::optional<double> a = aiActionAmount(v);
        // Fifteen significant digits keep 998901234567 out of exponent form and preserve the
        // fraction of 12.5, which opt would round away.
        QCOMPARE(a ? QString::number(*a, 'g', 15) : u"-"_s, amount);
        QCOMPARE(opt(aiActionText(v)), text);
    }

    void ownerRunsEveryAction() {
        LauncherRig rig;
        rig.launch(navigate("create_client", Json::object()));
        rig.launch(navigate("import_clients", Json::object()));
        // The name arrives trimmed and the numeric phone turns into text. In the next launch a
        // phone of blanks counts as absent and shows as a dash.
        rig.launch(navigate("create_supplier", {{"name", " Ali "}, {"phone", 998901234567}}));
        rig.launch(navigate("create_supplier", {{"name", "Vali"}, {"phone", "   "}}));
        // The amount of -5 is dropped while the shop "7" is read. In the next launch "1 500"
        // becomes 1500 and shop 0 is dropped, yet both debt dialogs open.
        rig.launch(navigate("add_debt", {{"client_id", 5}, {"name", "Ali"}, {"shop_id", "7"}, {"amount", -5}}));
        rig.launch(navigate("add_debt", {{"client_id", "6"}, {"amount", "1 500"}, {"shop_id", 0}}));
        QCOMPARE(rig.opened->calls, (QStringList{u"addClient"_s, u"importClients"_s, u"addSupplier Ali 998901234567"_s,
                                                 u"addSupplier Vali -"_s, u"addDebt 5 - 7"_s, u"addDebt 6 1500 -"_s}));
        // Only the two debt actions moved to a page; the launches before them opened dialogs
        // alone.
        QCOMPARE(rig.nav.moves(), (QStringList{u"push /clients/5"_s, u"push /clients/6"_s}));
        QCOMPARE(rig.nav.calls.front().extra.toMap().value(u"name"_s).toString(), u"Ali"_s);

        // Opening a client waits until its page is left.
        auto opening =
            AiActionLauncher::launch(rig.host.page, rig.container(), navigate("open_client", {{"client_id", 9}}));
        rig.tc->settle();
        QCOMPARE(rig.nav.lastLocation(), u"/clients/9"_s);
        QVERIFY(!opening.isReady());
        // Completing the recorded result stands for leaving the page. Without it the launch would
        // have nothing to end its wait.
        rig.nav.calls.back().result->complete(QVariant());
        rig.run(std::move(opening));
    }

    void productPrice_data() {
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("opened");
        QTest::newRow("grouped price") << uR"({"name":"Choy","price":"25 000"})"_s << u"createProduct Choy 25000"_s;
        QTest::newRow("sale price") << uR"({"sale_price":25000})"_s << u"createProduct - 25000"_s;
        // A price that is present wins even when it is unusable: 0 gives no price and sale_price
        // is not consulted. A null price counts as absent, so the next row falls through to 9.
        QTest::newRow("price 0") << uR"({"price":0,"sale_price":25000})"_s << u"createProduct - -"_s;
        QTest::newRow("price null") << uR"({"price":null,"sale_price":"9"})"_s << u"createProduct - 9"_s;
    }
    void productPrice() {
        QFETCH(QString, params);
        QFETCH(QString, opened);
        LauncherRig rig;
        rig.launch(navigate("create_product", Json::parse(params.toStdString())));
        QCOMPARE(rig.opened->calls, QStringList{opened});
    }

    // The warehouse list reloads only when the dialog created a product.
    void productReloadsOnlyWhenCreated() {
        LauncherRig rig;
        // The count is compared with this baseline because the rig has already loaded the list
        // once.
        const int before = *rig.loads;
        rig.launch(navigate("create_product", {{"name", "x"}}));
        rig.tc->settle();
        QCOMPARE(*rig.loads, before);
        rig.opened->productCreated = true;
        rig.launch(navigate("create_product", {{"name", "x"}}));
        rig.tc->settle();
        QCOMPARE(*rig.loads, before + 1);
    }

    void sellerWithoutRightIsRefused() {
        Capabilities seller;
        seller.permissions = SellerPermissions::fromJson(Json::object());
        LauncherRig rig(seller);
        rig.launch(navigate("add_debt", {{"client_id", 5}, {"amount", 100}}));
        // The refusal comes before any navigation, so neither the client's page nor the dialog
        // opens and the toast is the only effect.
        QVERIFY(rig.opened->calls.isEmpty());
        QVERIFY(rig.nav.calls.empty());
        QCOMPARE(overlaytest::toastTexts(*rig.host.host), QStringList{u"Bu amal uchun ruxsat yo'q"_s});
        // The same client opens.
        rig.nav.autoResult = QVariant();
        rig.launch(navigate("open_client", {{"client_id", 5}}));
        QCOMPARE(rig.nav.moves(), QStringList{u"push /clients/5"_s});
    }

    void reviewImportClosesThePanel() {
        LauncherRig rig;
        // The panel has to be open beforehand, or the check that it closed would prove nothing.
        rig.container().notifier(aiSupportPanelProvider).open();
        rig.nav.autoResult = QVariant();
        rig.launch(*AiChatAction::tryParse(Json{{"type", "review_import"}, {"draft_id", "a/b"}, {"label", "Ko'rish"}}));
        QVERIFY(!rig.container().read(aiSupportPanelProvider));
        QCOMPARE(rig.nav.moves(), QStringList{u"push /ai-support/imports/a%2Fb"_s});
    }

    // The chat went within the 50 ms: the client page stays, the debt dialog does not open.
    void goneChatOpensNoDebtDialog() {
        LauncherRig rig;
        // A separate child widget plays the chat page, so it can be deleted while the host stays.
        auto* page = new QWidget(rig.host.page);
        auto launching = AiActionLauncher::launch(page, rig.container(), navigate("add_debt", {{"client_id", 5}}));
        rig.tc->settle();
        QCOMPARE(rig.nav.moves(), QStringList{u"push /clients/5"_s});
        // Stops at 49 of the 50 ms, so the page is deleted while the launch is still waiting.
        // Running it to the end then passes the last millisecond and meets the cleared pointer.
        rig.tc->advance(AiActionLauncher::debtDialogDelayMs - 1);
        delete page;
        rig.run(std::move(launching));
        QVERIFY(rig.opened->calls.isEmpty());
    }
};

BEXLORA_TEST(AiActionLauncherTest)
#include "ai_action_launcher_test.moc"
