/*
 * Drives the settings dialog by real mouse clicks against scripted service answers, then checks
 * the request bodies, the switch positions and the toasts. Each test builds its own PageRig,
 * scripts the client card and the answers, opens the dialog and calls settle() after each click so
 * that the answers arrive. State checked before settle() is what the user sees while a request is
 * still open. The last test goes through the profile page instead and checks that its buttons open
 * the right dialogs.
 */
#include "features/client_profile/presentation/client_settings_dialog.h"

#include "features/client_profile/presentation/client_profile_page.h"
#include "features/client_profile/presentation/debt_settings_dialog.h"
#include "features/client_profile/presentation/profile_page_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/toast.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace Qt::StringLiterals;

namespace {
namespace settingstest {

const QString toggleSms = u"api/mobile/clients/toggle-sms"_s;

// Selects the shop before opening, because the toggle requests carry its id. It also settles, so
// the card must be scripted before this call; answers to later clicks can still be set afterwards.
ClientSettingsDialog* open(profilepagetest::PageRig& rig) {
    rig.selectShop();
    ClientSettingsDialog* dialog =
        openClientSettingsDialog(rig.window.get(), rig.container(), profilepagetest::clientId);
    rig.settle();
    return dialog;
}

}  // namespace settingstest
}  // namespace

class ClientSettingsDialogTest : public QObject {
    Q_OBJECT
private slots:
    void theReminderSentenceShowsHoursAndMinutesOnly_data() {
        QTest::addColumn<Json>("smsTime");
        QTest::addColumn<QString>("shown");
        // Seconds are dropped, so "09:30:00" is shown as "09:30".
        QTest::newRow("with seconds") << Json("09:30:00") << u"09:30"_s;
        // Json() is null: the key is present but has no time, and dashes stand in for it.
        QTest::newRow("none") << Json() << u"--:--"_s;
    }
    void theReminderSentenceShowsHoursAndMinutesOnly() {
        QFETCH(Json, smsTime);
        QFETCH(QString, shown);
        profilepagetest::PageRig rig;
        // Fields not given here keep the rig's defaults, which is why other tests can expect a
        // name they never set.
        rig.client(Json{{"shop", {{"name", "Do'kon"}, {"sms_settings", {{"sms_time", smsTime}}}}}});
        ClientSettingsDialog* dialog = settingstest::open(rig);
        QVERIFY(dialog->isShowingContent());
        // The plainText property holds the sentence without markup, so the wording can be compared
        // whole.
        QCOMPARE(dialog->reminderLine()->property("plainText").toString(),
                 u"Eslatmalar belgilangan kuni soat "_s + shown + u" da 3700 qisqa raqamdan yuboriladi"_s);
        // The time must fill the bold part alone: the end of the opening tag comes right before it
        // and the closing tag right after, so leftover seconds would fail here.
        QVERIFY(dialog->reminderLine()->text().contains(u">"_s + shown + u"</b>"_s));
    }

    void aRefusedSmsToggleGoesBackWithTheMessage() {
        profilepagetest::PageRig rig;
        rig.client(Json{{"sending_sms", false}});
        rig.service.reply("PATCH", settingstest::toggleSms,
                          testkit::Reply::json(422, Json{{"message", "SMS o'chirilgan"}}));
        ClientSettingsDialog* dialog = settingstest::open(rig);
        QVERIFY(!dialog->smsSwitch()->isChecked());
        QTest::mouseClick(dialog->smsSwitch(), Qt::LeftButton);
        QVERIFY(dialog->smsSwitch()->isChecked());  // at once, before the answer
        // Disabled until the answer comes, so a second click can't send another request meanwhile.
        QVERIFY(!dialog->smsSwitch()->isEnabled());
        rig.settle();
        QCOMPARE(rig.count("PATCH", settingstest::toggleSms), 1);
        // The body carries the new value, not the stored one: the card said false, so true is
        // sent.
        const Json body = rig.lastBody("PATCH", settingstest::toggleSms);
        QCOMPARE(body["sending_sms"].get<bool>(), true);
        QCOMPARE(body["shop_id"].get<qint64>(), profilepagetest::shopId);
        // The refusal undoes the early flip, and the switch can be used again.
        QVERIFY(!dialog->smsSwitch()->isChecked());
        QVERIFY(dialog->smsSwitch()->isEnabled());
        QVERIFY(rig.host->toast());
        // The toast repeats the service's own message from the 422 answer.
        QCOMPARE(rig.host->toast()->text(), u"SMS o'chirilgan"_s);

        // An accepted one keeps its new position even before the card reloads.
        rig.service.reply("PATCH", settingstest::toggleSms,
                          testkit::Reply::json(200, Json{{"client", {{"sending_sms", true}}}}));
        // The scripted card still says sending_sms is false, so the checked state below can't have
        // come from the card.
        QTest::mouseClick(dialog->smsSwitch(), Qt::LeftButton);
        rig.settle();
        QVERIFY(dialog->smsSwitch()->isChecked());
    }

    void onlyTheSmsBalancesSwitchSendsTheAddressAndPoint() {
        profilepagetest::PageRig rig;
        // The address and point are set so that their presence in one request and absence in the
        // other can be told apart.
        rig.client(Json{{"address", "Chorsu 5"}, {"latitude", 41.3}, {"longitude", 69.25}, {"locale_id", "uz"}});
        rig.answer("PUT", profiletest::clientPath(), Json{{"message", "ok"}});
        ClientSettingsDialog* dialog = settingstest::open(rig);

        QTest::mouseClick(dialog->smsBalancesSwitch(), Qt::LeftButton);
        rig.settle();
        Json body = rig.lastBody("PUT", profiletest::clientPath());
        QCOMPARE(body["send_multiple_balances_in_sms"].get<bool>(), true);
        // The address and both coordinates go back unchanged along with the switch, and so does
        // the name.
        QCOMPARE(body["address"].get<std::string>(), "Chorsu 5");
        QCOMPARE(body["latitude"].get<double>(), 41.3);
        QCOMPARE(body["longitude"].get<double>(), 69.25);
        QCOMPARE(body["name"].get<std::string>(), "Mirzo Karimov");
        // Fields the switch has no need to send stay out of the body.
        QVERIFY(!body.contains("about"));

        QTest::mouseClick(dialog->multiBalanceSwitch(), Qt::LeftButton);
        rig.settle();
        body = rig.lastBody("PUT", profiletest::clientPath());
        QCOMPARE(body["show_multi_balance"].get<bool>(), true);
        // The list includes the other switch's key, so saving one display setting doesn't also
        // write the other.
        for (const char* key : {"address", "latitude", "longitude", "send_multiple_balances_in_sms"})
            QVERIFY2(!body.contains(key), key);
        // Two clicks make exactly two requests, which shows that neither switch triggers the
        // other's save.
        QCOMPARE(rig.count("PUT", profiletest::clientPath()), 2);
    }

    void aFailedSmsBalancesSaveSaysSoAndKeepsTheStoredValue() {
        profilepagetest::PageRig rig;
        // The message "x" is there to show that it is not used: the toast below has the dialog's
        // own text, unlike a refused SMS toggle.
        rig.service.reply("PUT", profiletest::clientPath(), testkit::Reply::json(500, Json{{"message", "x"}}));
        ClientSettingsDialog* dialog = settingstest::open(rig);
        QTest::mouseClick(dialog->smsBalancesSwitch(), Qt::LeftButton);
        rig.settle();
        // The switch returns to the stored value, which is off for the rig's default client.
        QVERIFY(!dialog->smsBalancesSwitch()->isChecked());
        QCOMPARE(rig.host->toast()->text(), u"Sozlamani saqlab bo‘lmadi. Qayta urinib ko‘ring."_s);
    }

    void theBusinessRowNeedsAServiceUserWithTwoBusinesses_data() {
        QTest::addColumn<Json>("fields");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("subtitle");
        const Json two = Json::array({{{"id", 11}, {"name", "Ulgurji"}}, {{"id", 12}, {"name", "Chakana"}}});
        const Json one = Json::array({{{"id", 11}, {"name", "Ulgurji"}}});
        // Preferred id 12 matches the second business, so its name is the subtitle.
        QTest::newRow("two, preferred") << Json{{"is_bexlora_user", true},
                                                {"bexlora_user_shops", two},
                                                {"preferred_transaction_shop_id", 12}}
                                        << true << u"Chakana"_s;
        // Id 99 is in neither business, so the row stays but shows the "asked each time" text
        // instead of a name.
        QTest::newRow("preferred unknown")
            << Json{{"is_bexlora_user", true}, {"bexlora_user_shops", two}, {"preferred_transaction_shop_id", 99}}
            << true << u"Har safar so'raladi"_s;
        // With a single business there is nothing to choose, so the row is hidden.
        QTest::newRow("one") << Json{{"is_bexlora_user", true}, {"bexlora_user_shops", one}} << false << QString();
        // The flag decides even when two businesses are listed.
        QTest::newRow("not a user") << Json{{"is_bexlora_user", false}, {"bexlora_user_shops", two}} << false
                                    << QString();
        // An allowed list that is present but empty hides the row, although the same two
        // businesses show it when the test leaves that key out.
        QTest::newRow("allowed list empty") << Json{{"is_bexlora_user", true},
                                                    {"bexlora_user_shops", two},
                                                    {"allowed_transaction_shops", Json::array()}}
                                            << false << QString();
    }
    void theBusinessRowNeedsAServiceUserWithTwoBusinesses() {
        QFETCH(Json, fields);
        QFETCH(bool, shown);
        QFETCH(QString, subtitle);
        profilepagetest::PageRig rig;
        rig.client(fields);
        ClientSettingsDialog* dialog = settingstest::open(rig);
        // isVisibleTo asks whether the row would show if the dialog did, so the result doesn't
        // depend on the window being on screen.
        QCOMPARE(dialog->businessRow()->isVisibleTo(dialog), shown);
        if (shown) QCOMPARE(dialog->businessName()->text(), subtitle);
    }

    void cancellingTheBlockConfirmationSendsNothing() {
        profilepagetest::PageRig rig;
        rig.answer("PATCH", u"api/mobile/clients/toggle-block"_s, Json{{"message", "ok"}});
        ClientSettingsDialog* dialog = settingstest::open(rig);
        QTest::mouseClick(dialog->blockButton(), Qt::LeftButton);
        rig.settle();
        OverlayDialog* question = rig.host->topDialog();
        // The top dialog must be a new one; otherwise the dismiss below would close the settings
        // dialog and the test would prove nothing.
        QVERIFY(question && question->content() != dialog);
        question->dismiss();
        rig.settle();
        QCOMPARE(rig.count("PATCH", u"api/mobile/clients/toggle-block"_s), 0);

        QTest::mouseClick(dialog->blockButton(), Qt::LeftButton);
        rig.settle();
        // done(true) is the confirming answer, while dismiss() above counted as a no.
        rig.host->topDialog()->done(true);
        rig.settle();
        QCOMPARE(rig.count("PATCH", u"api/mobile/clients/toggle-block"_s), 1);
        // The default client is not blocked, so the toggle sends true.
        QCOMPARE(rig.lastBody("PATCH", u"api/mobile/clients/toggle-block"_s)["is_client_blocked"].get<bool>(), true);
        QCOMPARE(rig.host->toast()->text(), u"Mijoz muvafiyatli block qilindi"_s);
    }

    void theDialogAsShown() {
        profilepagetest::PageRig rig;
        rig.client(Json{
            {"sending_sms", true},
            {"is_bexlora_user", true},
            {"bexlora_user_shops", Json::array({{{"id", 11}, {"name", "Ulgurji"}}, {{"id", 12}, {"name", "Chakana"}}})},
            {"shop", {{"sms_settings", {{"sms_time", "10:00:00"}}}}}});
        // A linked client makes the transaction section visible, and the "rejected" status gives
        // it the line checked below.
        rig.answer("GET", u"api/mobile/shops/5/clients/7/transaction-settings"_s,
                   Json{{"data",
                         {{"is_linked_client", true},
                          {"accept_client_transactions", nullptr},
                          {"client_income_enabled", true},
                          {"client_expense_enabled", false},
                          {"last_entry_request_status", "rejected"}}}});
        rig.window->resize(900, 1000);
        ClientSettingsDialog* dialog = settingstest::open(rig);
        QVERIFY(dialog->transactionSection()->isVisibleTo(dialog));
        QVERIFY(dialog->transactionSection()->rejectedLine());
        // An empty result means that no picture was saved.
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"client_settings_dialog"_s).isEmpty());
        auto* scroll = dialog->findChild<QScrollArea*>();
        // The content may be taller than the window, so a second picture is taken from the far
        // end.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        rig.settle();
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"client_settings_dialog_bottom"_s).isEmpty());
    }

    void theHeaderOpensTheClientDialogs() {
        profilepagetest::PageRig rig;
        rig.client(Json{{"share_url", "https://bexlora.uz/h/7"}, {"latitude", 41.3}, {"longitude", 69.25}});
        rig.selectShop();
        auto* page = rig.show(new ClientProfilePage(rig.container(), profilepagetest::clientId));
        rig.settle();
        // Finds the button by object name and the dialog by class name through Qt's meta-object,
        // so the other dialogs' headers aren't needed. A failed check returns from this lambda
        // only, and the remaining buttons are still tried.
        const auto opens = [&](const QString& button, const char* dialogClass) {
            auto* b = page->findChild<QAbstractButton*>(button);
            QVERIFY2(b && b->isEnabled(), qPrintable(button));
            QTest::mouseClick(b, Qt::LeftButton);
            rig.settle();
            QVERIFY2(rig.host->topDialog() && rig.host->topDialog()->content()->inherits(dialogClass), dialogClass);
            // Closed before the next call, so that topDialog() then means the newly opened one.
            rig.host->topDialog()->dismiss();
            rig.settle();
        };
        opens(u"profileSettings"_s, "ClientSettingsDialog");
        opens(u"profileLimit"_s, "ClientLimitDialog");
        opens(u"profileQr"_s, "ClientQrDialog");
        opens(u"contactLocation"_s, "ClientLocationDialog");
    }
};

// The include below brings in the meta-object code, which a Q_OBJECT class declared in a .cpp file
// needs.
BEXLORA_TEST(ClientSettingsDialogTest)
#include "client_settings_dialog_test.moc"
