/*
 * Drives a real settings page with mouse clicks against a fake service and checks two sides of
 * each action: what the switches, spinner and panels show, and which requests were recorded. Each
 * test builds its own SettingsRig and prepares the first load's state and replies before
 * showSettings(), because the page starts loading there. Replies delayed with after() wait for
 * rig.serviceClock, so a test can look at the page in the middle of a save and then advance the
 * clock to end it. The interface language outlives a rig, so it is set before and put back after
 * each test.
 */
#include "features/suppliers/presentation/supplier_settings_page.h"

#include "features/suppliers/presentation/supplier_settings_page_test_support.h"
#include "features/suppliers/suppliers_controller.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/supplier_widgets.h"
#include "shared/widgets/switch_row.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using suppliersettingstest::Reply;
using suppliersettingstest::SettingsRig;

namespace {

// Clicks the middle of the row and lets the immediate replies arrive, so the caller can check
// requests and widgets on the next line. A reply delayed with after() is still pending when this
// returns.
void settingsClick(SettingsRig& rig, SwitchRow* row) {
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    rig.settle();
}

// The switches that share the page's busy state; the cash register switch is left out because its
// save runs on its own. The order matters: eachChangeSendsOneKey() clicks them in this order and
// compares the recorded writes as an ordered list.
QList<SwitchRow*> settingsPerSupplier(SupplierSettingsPage* page) {
    return {page->multiBalanceSwitch(), page->smsSwitch(), page->pushSwitch(), page->autoDebtsSwitch(),
            page->autoRepaymentsSwitch()};
}

}  // namespace

class SupplierSettingsPageTest : public QObject {
    Q_OBJECT
private slots:
    // The expected titles and subtitles below are written in Russian.
    void init() { l10n::setLanguage(u"ru"); }
    // The language is global to the process, so it goes back to Uzbek for whatever runs next. Qt
    // Test calls cleanup() after a failed check too.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The notices can be changed only by someone who may edit suppliers, for a supplier whose
    // details allow it and belong to this page and this shop; they show in every case. Only the
    // owner sees the cash register switch.
    void whoMayChangeWhat_data() {
        // The first two columns describe the user, "detail" holds the keys that replace those of
        // the rig's default supplier, and the last two are the expected results: notices can be
        // changed, cash register card is shown.
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QString>("permissions");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("notices");
        QTest::addColumn<bool>("kassa");
        QTest::newRow("owner") << true << u"{}"_s << u"{}"_s << true << true;
        QTest::newRow("seller who edits suppliers")
            << false << uR"({"edit-supplier":true})"_s << u"{}"_s << true << false;
        QTest::newRow("seller who does not") << false << u"{}"_s << u"{}"_s << false << false;
        QTest::newRow("supplier without notices")
            << true << u"{}"_s << uR"({"can_manage_notifications":false})"_s << false << true;
        // The page is opened for supplier 7 while shop 3 is selected, so this row and the next
        // each break one half of that match. The owner still gets the cash register card, since
        // its value comes from the shop and not from the supplier's details.
        QTest::newRow("details of another shop") << true << u"{}"_s << uR"({"shop_id":4})"_s << false << true;
        QTest::newRow("details of another supplier") << true << u"{}"_s << uR"({"id":8})"_s << false << true;
    }
    void whoMayChangeWhat() {
        QFETCH(bool, owner);
        QFETCH(QString, permissions);
        QFETCH(QString, detail);
        QFETCH(bool, notices);
        QFETCH(bool, kassa);
        SettingsRig rig(owner, Json::parse(permissions.toStdString()));
        const Json changes = Json::parse(detail.toStdString());
        // Must happen before showSettings(), whose first load reads this state. Only the named
        // keys change: {"id":8} leaves the name, the shop and all the settings as they were.
        for (auto it = changes.begin(); it != changes.end(); ++it) rig.state->detail[it.key()] = it.value();
        SupplierSettingsPage* page = rig.showSettings();
        // Details that belong elsewhere are still displayed; they only keep the notices from being
        // changed.
        QCOMPARE(page->body()->page(), AsyncStack::Page::Content);
        QVERIFY(page->smsSwitch()->isVisible() && page->pushSwitch()->isVisible());
        QCOMPARE(page->smsSwitch()->isEnabled(), notices);
        QCOMPARE(page->pushSwitch()->isEnabled(), notices);
        // isVisibleTo(page) asks whether the card itself is hidden within the page, whatever the
        // state of the window around it.
        QCOMPARE(page->kassaCard()->isVisibleTo(page), kassa);
        // The per-currency switch does not follow the rule for notices: it stays usable in every
        // row, also for the seller without the right to edit suppliers.
        QVERIFY(page->multiBalanceSwitch()->isEnabled());
        // A click on a switch that cannot be changed sends nothing.
        settingsClick(rig, page->smsSwitch());
        QCOMPARE(rig.service.count("PATCH", suppliersettingstest::noticesRoute), notices ? 1 : 0);
    }

    // After a switch to shop 4 the details of shop 3 stay on screen while shop 4's load: the
    // notices wait for them.
    void aShopSwitchWaitsForTheNewShopsDetails() {
        SettingsRig rig;
        auto s = rig.state;
        // Takes the place of the rig's own reply. The details carry the shop they were asked for,
        // and those of shop 4 come only after 1000 on the service clock, which leaves a stretch
        // where the page has nothing but shop 3's details.
        rig.service.handle("GET", suppliersettingstest::detailRoute, [s](const testkit::Request& r) {
            Json detail = s->detail;
            detail["shop_id"] = r.params.value(u"shop"_s).toInt();
            const Reply reply = Reply::json(200, Json{{"data", detail}});
            return detail["shop_id"] == 4 ? reply.after(1000) : reply;
        });
        SupplierSettingsPage* page = rig.showSettings();
        // The starting point: without it, the disabled switches further down could have been
        // disabled all along.
        QVERIFY(page->smsSwitch()->isEnabled());
        rig.selectShop(4);
        rig.settle();
        QVERIFY(rig.container().read(supplierDetailProvider(7)).isLoading());
        QCOMPARE(page->body()->page(), AsyncStack::Page::Content);
        QVERIFY(!page->smsSwitch()->isEnabled() && !page->pushSwitch()->isEnabled());
        QVERIFY(page->headerSpinner()->isVisible());
        // Releases the delayed reply. From here the details say shop 4, the same as the selected
        // shop, and the notices open up again.
        rig.serviceClock.advance(1000);
        QVERIFY(rig.tc->runUntil([&] { return page->smsSwitch()->isEnabled(); }));
        QVERIFY(page->pushSwitch()->isEnabled());
    }

    // Each change sends its one key (the per-currency switch with the card's name and phone),
    // and the page reloads what shows it: the supplier, or the shop for the cash register.
    void eachChangeSendsOneKey() {
        SettingsRig rig;
        SupplierSettingsPage* page = rig.showSettings();
        // Taken before the requests are cleared and checked at the end of the test. They prove
        // that both routes match what the page really loads, so the zero counts in between are not
        // the result of a wrong route.
        const int details = rig.service.count("GET", suppliersettingstest::detailRoute);
        const int shops = rig.service.count("GET", suppliersettingstest::shopRoute);
        rig.service.clearRequests();
        // Each click settles before the next one, so the busy state of one save is over when the
        // following switch is clicked.
        for (SwitchRow* row : settingsPerSupplier(page)) settingsClick(rig, row);
        // Each value is the opposite of the rig's default: sms_setting starts as true and is sent
        // as false, push_setting starts as false and is sent as true.
        QCOMPARE(rig.writes(),
                 (QStringList{
                     uR"(PUT 7 {"name":"Nur Savdo","phone_number":"998901234567","show_multi_balance":true})"_s,
                     uR"(PATCH notification-settings {"sms_setting":false})"_s,
                     uR"(PATCH notification-settings {"push_setting":true})"_s,
                     uR"(PATCH auto-accept-settings {"auto_accept_debts":true})"_s,
                     uR"(PATCH auto-accept-settings {"auto_accept_repayments":false})"_s,
                 }));
        // Five saves, one reload of the details after each, and none of the shop.
        QCOMPARE(rig.service.count("GET", suppliersettingstest::detailRoute), 5);
        QCOMPARE(rig.service.count("GET", suppliersettingstest::shopRoute), 0);
        rig.service.clearRequests();
        // The canned reply to the PATCH does not touch the state, so the new value is put here by
        // hand before the click. The switch can turn on only through the shop reload that follows
        // the save.
        rig.state->kassaOn = true;
        settingsClick(rig, page->kassaSwitch());
        QCOMPARE(rig.writes(), QStringList{uR"(PATCH kassa-sync {"supplier_chiqim_enabled":true})"_s});
        QCOMPARE(rig.service.count("GET", suppliersettingstest::detailRoute), 0);
        QVERIFY(rig.service.count("GET", suppliersettingstest::shopRoute) >= 1);
        QVERIFY(page->kassaSwitch()->value());
        QVERIFY(details > 0 && shops > 0);
    }

    // While one setting of the supplier is saved the others cannot be changed, but the cash
    // register switch can; its own save takes no second click.
    void oneSupplierSaveAtATime() {
        SettingsRig rig;
        // Two saves of different length: the notices end at 1000 and the cash register at 2000, so
        // there is a moment when only the second is still running.
        rig.service.reply("PATCH", suppliersettingstest::noticesRoute,
                          Reply::json(200, Json{{"data", {{"id", 7}}}}).after(1000));
        rig.service.reply("PATCH", suppliersettingstest::kassaRoute,
                          Reply::json(200, Json{{"data", Json::object()}}).after(2000));
        SupplierSettingsPage* page = rig.showSettings();
        settingsClick(rig, page->smsSwitch());
        QVERIFY(page->isBusy());
        QVERIFY(page->headerSpinner()->isVisible());
        for (SwitchRow* row : settingsPerSupplier(page)) QVERIFY(!row->isEnabled());
        // Push is saved through the same route as SMS, so a second request would raise the count
        // from 1 to 2.
        settingsClick(rig, page->pushSwitch());
        QCOMPARE(rig.service.count("PATCH", suppliersettingstest::noticesRoute), 1);
        QVERIFY(page->kassaSwitch()->isEnabled());
        // The first click starts the save and the second meets kassaSaving_ already set, so one
        // request is expected from the pair.
        settingsClick(rig, page->kassaSwitch());
        settingsClick(rig, page->kassaSwitch());
        QVERIFY(page->isKassaSaving());
        QCOMPARE(rig.service.count("PATCH", suppliersettingstest::kassaRoute), 1);

        // At 1000 the supplier's save is over and its five switches are free again, while the cash
        // register has another 1000 to go. The two states must end independently.
        rig.serviceClock.advance(1000);
        QVERIFY(rig.tc->runUntil([&] { return !page->isBusy(); }));
        for (SwitchRow* row : settingsPerSupplier(page)) QVERIFY(row->isEnabled());
        QVERIFY(page->isKassaSaving());
        rig.serviceClock.advance(1000);
        QVERIFY(rig.tc->runUntil([&] { return !page->isKassaSaving(); }));
    }

    // A failed save shows the service's words; the switch keeps the loaded value.
    void aFailedSaveKeepsTheValue() {
        SettingsRig rig;
        rig.service.reply("PATCH", suppliersettingstest::noticesRoute,
                          Reply::json(422, Json{{"message", "Saqlab bo'lmadi"}}));
        SupplierSettingsPage* page = rig.showSettings();
        settingsClick(rig, page->smsSwitch());
        QCOMPARE(rig.toasts(), QStringList{u"Saqlab bo'lmadi"_s});
        // The rig loads sms_setting as true. The click asked for false, the service refused, and
        // the switch must not be left showing the refused value.
        QVERIFY(page->smsSwitch()->value());
        // A failure has to end the busy state as well, or all the supplier's switches would stay
        // locked.
        QVERIFY(!page->isBusy() && page->smsSwitch()->isEnabled());
    }

    // The auto-accept card only for a supplier that is a user of the service, usable with the
    // right; the subtitles say when the business has turned a kind of notice off.
    void autoAcceptAndTheBusinessSwitches() {
        // The right to edit suppliers is not enough for automatic acceptance: the card is there
        // because the supplier is a user of the service, but its switches stay disabled.
        SettingsRig seller(false, Json{{"edit-supplier", true}});
        SupplierSettingsPage* page = seller.showSettings();
        QVERIFY(page->autoAcceptCard()->isVisible());
        QCOMPARE(page->autoAcceptCard()->title(), u"Автоматическое подтверждение"_s);
        QVERIFY(!page->autoDebtsSwitch()->isEnabled() && !page->autoRepaymentsSwitch()->isEnabled());
        QCOMPARE(page->smsSwitch()->subtitleLabel()->text(),
                 u"Отправлять этому поставщику SMS о поступлениях и платежах."_s);
        QVERIFY(page->pushSwitch()->subtitleLabel()->text().startsWith(u"Push доступен только"_s));
        // Reloads the open page with three keys changed, which hides the card and adds the notes
        // about the business switches.
        seller.changeDetail(Json{
            {"is_bexlora_user", false}, {"shop_supplier_sms_setting", false}, {"shop_supplier_push_setting", false}});
        QVERIFY(!page->autoAcceptCard()->isVisibleTo(page));
        QVERIFY(page->smsSwitch()->subtitleLabel()->text().startsWith(u"SMS поставщикам отключены"_s));
        // The push subtitle holds two lines now: the note that the business turned push off comes
        // first, and the standing note about who can get push follows it.
        const QStringList push = page->pushSwitch()->subtitleLabel()->text().split(u'\n');
        QCOMPARE(push.size(), 2);
        QVERIFY(push[0].startsWith(u"Push поставщикам отключены"_s));
        QVERIFY(push[1].startsWith(u"Push доступен только"_s));
        // The supplier's own choice still saves.
        settingsClick(seller, page->smsSwitch());
        QCOMPARE(seller.writes(), QStringList{uR"(PATCH notification-settings {"sms_setting":false})"_s});

        // A second rig, this time with the acceptance right alone, shows that these switches do
        // not need the right to edit suppliers.
        SettingsRig accepting(false, Json{{"manage-supplier-auto-accept", true}});
        page = accepting.showSettings();
        QVERIFY(page->autoDebtsSwitch()->isEnabled() && page->autoRepaymentsSwitch()->isEnabled());
    }

    // Opened from a stored location without a name, with details that fail: the error panel and
    // its retry, the header usable; the retry loads them.
    void failingDetailsOfferRetry() {
        SettingsRig rig;
        auto s = rig.state;
        // Shared by the handler and the test body, so setting it to false below changes the answer
        // to the next request without registering a new handler.
        auto fails = std::make_shared<bool>(true);
        rig.service.handle("GET", suppliersettingstest::detailRoute, [s, fails](const testkit::Request&) {
            return *fails ? Reply::json(500, Json{{"message", "Server ishlamayapti"}})
                          : Reply::json(200, Json{{"data", s->detail}});
        });
        SupplierSettingsPage* page = rig.showSettings({1280, 800}, std::nullopt);
        rig.tc->runUntil([&] { return !rig.container().read(supplierDetailProvider(7)).isLoading(); });
        rig.settle();
        QCOMPARE(page->body()->page(), AsyncStack::Page::Error);
        QCOMPARE(page->body()->errorView()->message(), u"Server ishlamayapti"_s);
        QVERIFY(page->backButton()->isEnabled());
        // The navigator only records the move, so the page stays in place and its retry can still
        // be tried below.
        page->backButton()->click();
        QCOMPARE(rig.nav.moves(), QStringList{u"replace /suppliers/7"_s});
        *fails = false;
        page->body()->errorView()->retryButton()->click();
        QVERIFY(rig.tc->runUntil([&] { return page->body()->page() == AsyncStack::Page::Content; }));
        QCOMPARE(page->body()->page(), AsyncStack::Page::Content);
        // No name was passed to the page, so this one can only have come from the loaded details.
        QCOMPARE(page->nameLabel()->text(), u"Nur Savdo"_s);
        QCOMPARE(page->phoneLabel()->text(), u"+998 90 123 45 67"_s);
        QVERIFY(page->avatar()->look().verified);
    }
};

BEXLORA_TEST(SupplierSettingsPageTest)
#include "supplier_settings_page_test.moc"
