/*
 * Drives the two currency dialogs, the dropdown and the suggestion banner with simulated clicks
 * and keys against a scripted service, then checks the widgets and the requests they sent. Each
 * test builds its own fixture, so replies and request counts do not carry over. Replies are
 * registered before the action that requests them, and the fixture is settled after an action
 * before its effect is checked. Dialogs run in the background through start(), because their tasks
 * finish only when the test closes them.
 */
#include "core/currency/widgets/currency_dialogs.h"
#include "core/currency/widgets/currency_dropdown.h"
#include "core/currency/widgets/currency_suggestion_banner.h"
#include "shared/widgets/switch_toggle.h"

#include "core/currency/currency_providers.h"
#include "core/shop/shop_providers.h"
#include "core/shop/shop_test_support.h"
#include "core/state/spawn.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {
// The three arrays run in parallel: index i describes currency id i + 1, so id 4 is RUB, "Russian
// ruble", RU. They hold eight entries, which is the upper limit for count in the two builders
// below.
const char* codes[] = {"UZS", "USD", "EUR", "RUB", "KZT", "KGS", "TJS", "CNY"};
const char* names[] = {"Uzbek sum",    "US dollar",  "Euro",         "Russian ruble",
                       "Kazakh tenge", "Kyrgyz som", "Tajik somoni", "Chinese yuan"};
const char* countries[] = {"UZ", "US", "EU", "RU", "KZ", "KG", "TJ", "CN"};
const QString settingsPath = u"api/mobile/shops/3/currencies"_s;
const QString infoPath = u"api/mobile/shops/3"_s;

// The shop's currency settings: currencies 1..count, 1 the main one, the given ones enabled.
Json settings(int count, const QList<qint64>& enabled) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(Json{{"id", i + 1},
                            {"code", codes[i]},
                            {"name", names[i]},
                            {"country_code", countries[i]},
                            {"enabled", i == 0 || enabled.contains(i + 1)},
                            {"is_main", i == 0}});
    return Json{{"data", {{"currencies", list}}}};
}
// The full list of known currencies, without the enabled and is_main flags, since those belong to
// a shop and not to the catalogue.
Json catalogue(int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(Json{{"id", i + 1}, {"code", codes[i]}, {"name", names[i]}, {"country_code", countries[i]}});
    return Json{{"data", list}};
}

// A signed-in owner of shop 3, whose main currency is 1 and whose enabled ones are 1 and 2, plus a
// window to host widgets. The member order matters: ui is destroyed before rig, so widgets drop
// their subscriptions while the container still exists.
struct Fixture {
    shoptest::Rig rig;
    widgettest::HostFixture ui;

    Fixture() {
        rig.signIn();
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                          Reply::json(200, Json{{"data", {{{"id", 3}, {"user_type", "OWNER"}}}}}));
        rig.service.reply(
            "GET", infoPath,
            Reply::json(200, Json{{"data", {{"id", 3}, {"currency_id", 1}, {"enabled_currency_ids", {1, 2}}}},
                                  {"user_type", "OWNER"}}));
        rig.service.reply("GET", u"api/mobile/currencies"_s, Reply::json(200, catalogue(8)));
        // The list of shops has to be there before the selected shop is read, since the widgets
        // under test depend on that selection.
        rig.tc->waitForSettled(userShopsProvider);
        (void)rig.container().read(selectedShopProvider);
        rig.tc->settle();
    }
    ProviderContainer& container() { return rig.container(); }
    void settle() { rig.tc->settle(); }

    // Null while no dialog is open. The row helpers below use the result directly, so call them
    // only with a dialog showing its rows.
    QWidget* dialogContent() {
        OverlayDialog* d = ui.host->topDialog();
        return d ? d->content() : nullptr;
    }
    QWidget* row(qint64 id) { return dialogContent()->findChild<QWidget*>(u"currencyRow_"_s + QString::number(id)); }
    SwitchToggle* toggle(qint64 id) { return row(id)->findChild<SwitchToggle*>(u"rowSwitch"_s); }
    QList<qint64> visibleRows() {
        QList<qint64> out;
        for (QWidget* w : dialogContent()->findChildren<QWidget*>())
            if (w->objectName().startsWith(u"currencyRow_"_s) && w->isVisible())
                out.push_back(w->objectName().mid(12).toLongLong());
        return out;
    }
    QString errorText() {
        // A missing label and a hidden one both read as no error.
        auto* l = dialogContent()->findChild<QLabel*>(u"errorText"_s);
        return l && l->isVisible() ? l->text() : QString();
    }
};

// Runs a dialog to its end in the background; the answer lands in result.
template <class T>
std::shared_ptr<std::optional<T>> start(QCoro::Task<T> task) {
    // The outer optional tells whether the dialog has finished, whatever its answer was. It is
    // shared because the callback may still hold it after the test has let go.
    auto result = std::make_shared<std::optional<T>>();
    spawn(std::move(task), nullptr, [result](T value) { *result = std::move(value); });
    return result;
}
}  // namespace

class CurrencyWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void theDropdownOffersTheShopsCurrenciesAndAnOldOne() {
        Fixture f;
        std::optional<qint64> chosen;
        auto* form = f.ui.setContent(new QWidget());
        auto* column = new QVBoxLayout(form);
        column->setContentsMargins(24, 24, 24, 24);
        auto* dropdown = new CurrencyDropdown(
            f.container(), 4, [&](const CurrencyInfo& c) { chosen = c.id; }, std::nullopt, u"Valyuta"_s, true, 240,
            form);
        column->addWidget(dropdown);
        column->addStretch(1);
        f.rig.tc->waitForSettled(shopCurrenciesProvider);
        f.settle();
        QCOMPARE(dropdown->items().size(), 3);  // 1 and 2 of the shop, then the record's 4
        QCOMPARE(dropdown->items()[2].id, 4);
        // The two leading code points are the regional indicators R and U, which together form the
        // flag for the country code RU.
        QCOMPARE(dropdown->combo()->currentText(), u"\U0001F1F7\U0001F1FA RUB"_s);
        QVERIFY(!testkit::saveScreenshot(f.ui.window.get(), u"currency_dropdown"_s).isEmpty());

        // Moves from index 2, the appended currency 4, to index 1. A key press counts as a user
        // choice, so the callback runs and the selection is now currency 2.
        QTest::keyClick(dropdown->combo(), Qt::Key_Up);
        QCOMPARE(chosen, std::optional<qint64>(2));

        // A party with currencies of its own: those, plus the selected one.
        dropdown->setPartyIds(QList<qint64>{5, 3});
        QCOMPARE(dropdown->items().size(), 3);
        // The expected order is 2, 3, 5 although the party ids were given as 5, 3: the list
        // follows the catalogue. Currency 2 comes first, so forParty() itself included the
        // selection; the fallback in rebuild() would have put it last.
        QCOMPARE(dropdown->items()[0].id, 2);
        QCOMPARE(dropdown->items()[1].id, 3);
        QCOMPARE(dropdown->items()[2].id, 5);
        dropdown->setEditable(false);
        QVERIFY(!dropdown->combo()->isEnabled());
    }

    void withoutCurrenciesTheDropdownShowsADashOrProgress() {
        Fixture f;
        // Replaces the fixture's catalogue with a delayed one, so the dropdown can be seen before
        // any currency has arrived.
        f.rig.service.reply("GET", u"api/mobile/currencies"_s, Reply::json(200, catalogue(2)).after(1000));
        auto* dropdown =
            f.ui.setContent(new CurrencyDropdown(f.container(), std::nullopt, {}, std::nullopt, u"Valyuta"_s));
        f.settle();
        QVERIFY(dropdown->isShowingProgress());
        // Set while the first request is still waiting. Another request would get this error, so
        // the two currencies expected below must come from the first one.
        f.rig.service.reply("GET", u"api/mobile/currencies"_s, Reply::empty(500));
        f.rig.serviceClock.advance(1000);
        f.rig.tc->waitForSettled(shopCurrenciesProvider);
        f.settle();
        QCOMPARE(dropdown->items().size(), 2);

        Fixture failing;
        // A successful status with a body that does not fit: a bare array whose id is a string.
        // The list ends up empty and no longer loading, which calls for the dash instead of the
        // bar.
        failing.rig.service.reply("GET", u"api/mobile/currencies"_s, Reply::json(200, Json::parse(R"([{"id": "x"}])")));
        auto* empty = failing.ui.setContent(new CurrencyDropdown(failing.container(), std::nullopt, {}));
        failing.rig.tc->waitForSettled(shopCurrenciesProvider);
        failing.settle();
        QVERIFY(empty->items().isEmpty());
        QVERIFY(!empty->isShowingProgress());
        QVERIFY(overlaytest::labelTexts(empty).contains(u"\u2014"_s));
    }

    // The two rows sit on either side of the limit: six currencies show no search field, seven do.
    void searchFromSevenCurrencies_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("search");
        QTest::newRow("six") << 6 << false;
        QTest::newRow("seven") << 7 << true;
    }
    void searchFromSevenCurrencies() {
        QFETCH(int, count);
        QFETCH(bool, search);
        Fixture f;
        f.rig.service.reply("GET", settingsPath, Reply::json(200, settings(count, {3})));
        auto result = start(showShopCurrenciesDialog(f.ui.page, f.container(), 3));
        f.settle();
        QVERIFY(f.dialogContent());
        auto* field = f.dialogContent()->findChild<QLineEdit*>(u"currencySearch"_s);
        QCOMPARE(field->isVisible(), search);
        // Pinned first, then the ones on, then the others, each in load order.
        QList<qint64> expected = {1, 3, 2};
        for (int id = 4; id <= count; ++id) expected.push_back(id);
        QCOMPARE(f.visibleRows(), expected);
        if (search) {
            // The leading space and the capitals are deliberate input: the match must ignore both,
            // otherwise "US" would not be found inside "Russian ruble".
            QTest::keyClicks(field, u" US"_s);
            QCOMPARE(f.visibleRows(), (QList<qint64>{2, 4}));  // USD by its code, the ruble by its name
            f.settle();
            QVERIFY(!testkit::saveScreenshot(f.ui.window.get(), u"currency_switch_dialog_search"_s).isEmpty());
            field->clear();
            QCOMPARE(f.visibleRows().size(), count);
            QVERIFY(!testkit::saveScreenshot(f.ui.window.get(), u"currency_switch_dialog"_s).isEmpty());
        }
        QTest::mouseClick(overlaytest::button(f.dialogContent(), u"closeButton"_s), Qt::LeftButton);
        QVERIFY(f.rig.tc->runUntil([&] { return result->has_value(); }, 1000));
        // Searching changes nothing on the service, so the dialog reports false.
        QCOMPARE(**result, false);
    }

    // However the dialog is closed, a saved switch is reported and the shop's currencies reload.
    void aSavedChangeIsReportedHoweverTheDialogCloses_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("close button") << u"button"_s;
        QTest::newRow("escape") << u"escape"_s;
        QTest::newRow("outside click") << u"outside"_s;
    }
    void aSavedChangeIsReportedHoweverTheDialogCloses() {
        QFETCH(QString, how);
        Fixture f;
        f.rig.service.reply("GET", settingsPath, Reply::json(200, settings(4, {2})));
        f.rig.service.reply("PUT", settingsPath, Reply::json(200, settings(4, {2, 3})));
        // Held until the end of the test, so the shop's currencies still have a listener when
        // closing the dialog invalidates them.
        Subscription keep = f.container().listen(shopCurrenciesProvider, [] {});
        f.rig.tc->waitForSettled(shopCurrenciesProvider);
        // Taken before the dialog opens; the final comparison with infoLoads + 1 then proves
        // exactly one reload of the shop info.
        const int infoLoads = f.rig.service.count("GET", infoPath);
        auto result = start(showShopCurrenciesDialog(f.ui.page, f.container(), 3));
        f.settle();
        QTest::mouseClick(f.toggle(3), Qt::LeftButton);
        f.settle();
        QVERIFY(f.toggle(3)->isChecked());
        // The whole set is sent, with the newly enabled id appended to those already on.
        QVERIFY(f.rig.service.lastRequest("PUT", settingsPath)->json() ==
                Json::parse(R"({"currency_ids": [1, 2, 3]})"));

        OverlayDialog* dialog = f.ui.host->topDialog();
        if (how == u"button"_s)
            QTest::mouseClick(overlaytest::button(f.dialogContent(), u"closeButton"_s), Qt::LeftButton);
        else if (how == u"escape"_s)
            QTest::keyClick(f.toggle(3), Qt::Key_Escape);
        else
            overlaytest::clickOutside(dialog);
        QVERIFY(f.rig.tc->runUntil([&] { return result->has_value(); }, 1000));
        QCOMPARE(**result, true);
        f.rig.tc->waitForSettled(shopCurrenciesProvider);
        QCOMPARE(f.rig.service.count("GET", infoPath), infoLoads + 1);
    }

    void switchingEverythingOffStillSendsTheMainCurrency() {
        Fixture f;
        // Currency 2 is the only one besides the main currency that is on, so one click switches
        // off everything that can be switched off.
        f.rig.service.reply("GET", settingsPath, Reply::json(200, settings(3, {2})));
        f.rig.service.reply("PUT", settingsPath, Reply::json(200, settings(3, {})));
        auto result = start(showShopCurrenciesDialog(f.ui.page, f.container(), 3));
        f.settle();
        QVERIFY(!f.toggle(1)->isEnabled());  // the main currency is pinned
        QTest::mouseClick(f.toggle(2), Qt::LeftButton);
        f.settle();
        // The main id is still in the request.
        QVERIFY(f.rig.service.lastRequest("PUT", settingsPath)->json() == Json::parse(R"({"currency_ids": [1]})"));
        QVERIFY(!f.toggle(2)->isChecked());

        // A refused save leaves the switch where it was, with the reason below the list.
        f.rig.service.reply("PUT", settingsPath, Reply::json(422, Json{{"message", "Valyutani yoqib bo'lmadi"}}));
        // Tries to enable currency 3; the switch may only change on a successful answer, so it has
        // to stay off here.
        QTest::mouseClick(f.toggle(3), Qt::LeftButton);
        f.settle();
        QVERIFY(!f.toggle(3)->isChecked());
        QCOMPARE(f.errorText(), u"Valyutani yoqib bo'lmadi"_s);
        // The switches must be usable again after the refusal, not left locked from the running
        // request.
        QVERIFY(f.toggle(2)->isEnabled());
        QTest::keyClick(f.toggle(2), Qt::Key_Escape);
        QVERIFY(f.rig.tc->runUntil([&] { return result->has_value(); }, 1000));
        // Still true: the first save went through, and the later refusal does not undo it.
        QCOMPARE(**result, true);
    }

    void aSellerSeesTheSwitchesButCannotChangeThem() {
        Fixture f;
        f.rig.service.reply("GET", settingsPath, Reply::json(200, settings(3, {3})));
        // The last argument says the user is not the owner, so the dialog gets a note and no
        // toggle callback.
        auto result = start(showShopCurrenciesDialog(f.ui.page, f.container(), 3, false));
        f.settle();
        QVERIFY(
            overlaytest::labelTexts(f.dialogContent()).contains(u"Yangi valyutani faqat do'kon egasi yoqa oladi."_s));
        // Disabled switches still show the real state: 3 is on and 2 is off.
        for (qint64 id : {1, 2, 3}) QVERIFY(!f.toggle(id)->isEnabled());
        QVERIFY(f.toggle(3)->isChecked());
        QVERIFY(!f.toggle(2)->isChecked());
        QTest::mouseClick(f.toggle(2), Qt::LeftButton);
        f.settle();
        // Counting the requests shows that the click had no effect on the service either, which
        // the look of the switch alone would not prove.
        QCOMPARE(f.rig.service.count("PUT", settingsPath), 0);
        overlaytest::clickOutside(f.ui.host->topDialog());
        QVERIFY(f.rig.tc->runUntil([&] { return result->has_value(); }, 1000));
        QCOMPARE(**result, false);
    }

    void aFailedLoadOffersARetryOnly() {
        Fixture f;
        const Reply failure = Reply::json(500, Json{{"message", "Xato"}});
        // Three answers: the request and its two automatic retries.
        f.rig.service.sequence("GET", settingsPath, {failure, failure, failure, Reply::json(200, settings(3, {}))});
        auto result = start(showShopCurrenciesDialog(f.ui.page, f.container(), 3));
        // The button appears only after the automatic retries have used up three failures, so a
        // single settle is not relied on here.
        f.rig.tc->runUntil([&] { return overlaytest::button(f.dialogContent(), u"retryButton"_s) != nullptr; }, 5000);
        auto* retry = overlaytest::button(f.dialogContent(), u"retryButton"_s);
        QVERIFY(retry);
        QCOMPARE(retry->text(), u"Qayta urinish"_s);
        // A failed load keeps the service's message to itself, whereas a refused switch shows it
        // below the list.
        QVERIFY(!overlaytest::labelTexts(f.dialogContent()).contains(u"Xato"_s));
        QTest::mouseClick(retry, Qt::LeftButton);
        // The click uses the fourth scripted answer, and the rows replace the retry button.
        f.settle();
        QCOMPARE(f.visibleRows(), (QList<qint64>{1, 2, 3}));
    }

    void russianTexts() {
        Fixture f;
        f.rig.service.reply("GET", settingsPath, Reply::json(200, settings(3, {})));
        // Set before the dialog opens, because its title, subtitle and note are translated when
        // the config is built.
        l10n::setLanguage(u"ru");
        auto result = start(showShopCurrenciesDialog(f.ui.page, f.container(), 3, false));
        f.settle();
        const QStringList texts = overlaytest::labelTexts(f.dialogContent());
        // Restored before the checks: a failing QVERIFY returns from the function at once and
        // would leave Russian on for the tests that follow. The texts were collected beforehand
        // for the same reason.
        l10n::setLanguage(u"uz");
        QVERIFY(texts.contains(u"Валюты"_s));
        QVERIFY(texts.contains(u"Выберите валюты, в которых работает магазин."_s));
        QVERIFY(texts.contains(u"Включить новую валюту может только владелец."_s));
        QVERIFY(texts.contains(u"Uzbek sum · основная"_s));
        QVERIFY(texts.contains(u"\U0001F1FA\U0001F1F8 USD"_s));
        // The dialog is still open, so its button has followed the switch back to Uzbek.
        QCOMPARE(overlaytest::button(f.dialogContent(), u"closeButton"_s)->text(), u"Yopish"_s);  // retranslated back
    }

    void thePartyDialog() {
        Fixture f;
        f.rig.service.reply(
            "PATCH", u"api/mobile/shops/3/party-currencies"_s,
            Reply::json(200, Json{{"data", {{"enabled_currency_ids", {2}}, {"hidden_currency_ids", {1}}}}}));
        f.rig.service.reply("GET", settingsPath, Reply::json(200, settings(2, {2})));
        // The party dialog builds its rows from the shop's currencies, so they are loaded before
        // it opens.
        f.rig.tc->waitForSettled(shopCurrenciesProvider);
        // Causes the first request for the settings and keeps a listener on them, so the
        // invalidation on closing leads to a second one.
        Subscription keep = f.container().listen(shopCurrencySettingsProvider(3), [] {});
        f.rig.tc->waitForSettled(shopCurrencySettingsProvider(3));
        // The party starts with no currencies of its own, so the list of ids that are on is empty.
        auto result = start(showPartyCurrenciesDialog(f.ui.page, f.container(), {}, true, 12, u"client"_s, 3));
        f.settle();
        QCOMPARE(f.visibleRows(), (QList<qint64>{1, 2}));
        // Currency 1 shows as on although the given ids are empty, because the shop's main
        // currency is pinned.
        QVERIFY(f.toggle(1)->isChecked() && !f.toggle(1)->isEnabled());
        QVERIFY(!f.toggle(2)->isChecked());
        QVERIFY(overlaytest::button(f.dialogContent(), u"shopCurrenciesButton"_s));

        QTest::mouseClick(f.toggle(2), Qt::LeftButton);
        f.settle();
        // One currency and its new visibility are sent, not a list as in the shop's dialog.
        QVERIFY(f.rig.service.lastRequest("PATCH", u"api/mobile/shops/3/party-currencies"_s)->json() ==
                Json::parse(R"({"party_type": "client", "party_id": 12, "currency_id": 2, "visible": true})"));
        QVERIFY(f.toggle(2)->isChecked());
        QTest::keyClick(f.toggle(2), Qt::Key_Escape);
        QVERIFY(f.rig.tc->runUntil([&] { return result->has_value(); }, 1000));
        // The inner optional holds the party's currencies only when something was saved, so this
        // checks for a change, not just for a finished dialog.
        QVERIFY(**result);
        QCOMPARE((**result)->enabledCurrencyIds, QList<qint64>{2});
        f.rig.tc->waitForSettled(shopCurrencySettingsProvider(3));
        // One request from the listener above and one reload after the dialog closed. The dialog's
        // own load does not ask for the settings.
        QCOMPARE(f.rig.service.count("GET", settingsPath), 2);
    }

    void theSuggestionBanner() {
        Fixture f;
        f.rig.service.reply(
            "GET", infoPath,
            Reply::json(200, Json{{"data", {{"id", 3}, {"currency_id", 1}, {"suggested_currency", {{"code", "RUB"}}}}},
                                  {"user_type", "OWNER"}}));
        // The first click is refused and the second accepted. The error shown after one click also
        // proves that this request is not repeated by itself, or it would have used up the
        // success.
        f.rig.service.sequence(
            "POST", u"api/mobile/shops/3/currency-suggestion"_s,
            {Reply::json(500, Json{{"message", "Server xatosi"}}), Reply::json(200, Json{{"data", {}}})});
        auto* banner = f.ui.setContent(new CurrencySuggestionBanner(f.container()));
        f.rig.tc->waitForSettled(currentShopInfoProvider);
        f.settle();
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->yesButton()->text(), u"Ha, RUB"_s);
        QVERIFY(overlaytest::labelTexts(banner).contains(u"RUB valyutasida ishlaysizmi?"_s));

        QTest::mouseClick(banner->yesButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(overlaytest::toastTexts(*f.ui.host), QStringList{u"Server xatosi"_s});
        // After a failure the banner stays and its buttons are free again, which the second click
        // below depends on.
        QVERIFY(banner->isVisible() && !banner->isBusy());

        // Registered before the click, because a saved answer reloads the shop info at once. The
        // new info carries no suggestion and has 4 as its main currency.
        f.rig.service.reply("GET", infoPath,
                            Reply::json(200, Json{{"data", {{"id", 3}, {"currency_id", 4}}}, {"user_type", "OWNER"}}));
        // Answering no after a failed yes shows that the earlier choice is not remembered.
        QTest::mouseClick(banner->noButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(!banner->isVisible());
        QVERIFY(f.rig.service.lastRequest("POST", u"api/mobile/shops/3/currency-suggestion"_s)->json() ==
                Json::parse(R"({"accept": false})"));
        f.rig.tc->waitForSettled(currentShopInfoProvider);
        // Currency 4 exists only in the second info reply, so seeing it proves that the answer
        // caused a reload.
        QCOMPARE(f.container().read(currentShopInfoProvider).value()->currencyId, std::optional<qint64>(4));
    }
};

BEXLORA_TEST(CurrencyWidgetsTest)
#include "currency_widgets_test.moc"
