/*
 * Drives the dialog and the section through real clicks against scripted HTTP answers, then looks
 * at the widgets and at the requests that went out. Each test builds its own PageRig, scripts the
 * answers first and selects the shop afterwards, so the answers are in place when loading starts.
 * rig.settle() follows each step that starts a request, before its effects are checked. The cases
 * cover loading and saving, a refused save, a missing shop, chip changes, a pending request and a
 * client that is not linked.
 */
#include "features/client_profile/presentation/debt_settings_dialog.h"

#include "features/client_profile/presentation/profile_page_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/toast.h"
#include "testkit/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;

namespace {
namespace debtsettingstest {

const QString settingsPath = u"api/mobile/shops/5/sms-settings"_s;
const QString transactionPath = u"api/mobile/shops/5/clients/7/transaction-settings"_s;

// Wraps a linked client's settings in "data", with acceptance overridden to yes and both
// permissions left to the shop. The given fields are laid over these defaults, so a test names
// just what differs, and the same key replaces the default.
Json linkedSettings(Json fields) {
    Json data{{"is_linked_client", true},
              {"accept_client_transactions", true},
              {"client_income_enabled", nullptr},
              {"client_expense_enabled", nullptr}};
    for (auto it = fields.begin(); it != fields.end(); ++it) data[it.key()] = it.value();
    return Json{{"data", data}};
}

}  // namespace debtsettingstest
}  // namespace

class DebtSettingsDialogTest : public QObject {
    Q_OBJECT
private slots:
    void theStoredSettingsComeBackAsSaved() {
        profilepagetest::PageRig rig;
        rig.answer("GET", debtsettingstest::settingsPath,
                   Json{{"data",
                         {{"send_sms_before_deadline", true},
                          {"send_sms_on_deadline", true},
                          {"send_sms_after_deadline", false},
                          {"days_to_deadline", 5},
                          {"days_passed", 9},
                          {"sms_time", "09:30:00"}}}});
        // The write gets its own answer, so the dialog can close after the save.
        rig.answer("PUT", debtsettingstest::settingsPath, Json{{"message", "ok"}});
        rig.selectShop();
        DebtSettingsDialog* dialog = openDebtSettingsDialog(rig.window.get(), rig.container());
        rig.settle();
        QVERIFY(dialog->isLoaded());
        QCOMPARE(dialog->daysBeforeField()->text(), u"5"_s);
        QCOMPARE(dialog->daysAfterField()->text(), u"2"_s);  // its switch is off
        QVERIFY(!dialog->daysAfterField()->isVisibleTo(dialog));
        QCOMPARE(dialog->timeButton()->text(), u"09:30"_s);

        // The field was filled with 2 while hidden, so turning on the switch reveals it without
        // changing the number.
        dialog->afterSwitch()->click();
        QCOMPARE(dialog->daysAfterField()->text(), u"2"_s);
        QVERIFY(dialog->daysAfterField()->isVisibleTo(dialog));
        // An emptied field has to be sent as 0, not left out and not as the earlier 5.
        dialog->daysBeforeField()->clear();
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        rig.settle();
        const Json body = rig.lastBody("PUT", debtsettingstest::settingsPath);
        // Comparing the dumped text pins the order of the keys as well as the values. The time,
        // loaded with seconds, goes out as "09:30".
        QCOMPARE(QString::fromStdString(body.dump()),
                 uR"({"send_sms_before_deadline":true,"send_sms_on_deadline":true,"send_sms_after_deadline":true,)"
                 uR"("days_to_deadline":0,"days_passed":2,"sms_time":"09:30"})"_s);
        QVERIFY(rig.host->dialogs().isEmpty());
        QCOMPARE(rig.host->toast()->text(), u"So'rov muvofaqqiyatli bajarildi."_s);
    }

    void aFailedSaveKeepsTheDialogAndSendsNoTimeWhenNoneIsChosen() {
        profilepagetest::PageRig rig;
        // Most keys are missing here: the day field falls back to 2 and the time shows as "--:--".
        rig.answer("GET", debtsettingstest::settingsPath, Json{{"data", {{"send_sms_before_deadline", false}}}});
        rig.service.reply("PUT", debtsettingstest::settingsPath,
                          testkit::Reply::json(422, Json{{"message", "Vaqt noto'g'ri"}}));
        rig.selectShop();
        DebtSettingsDialog* dialog = openDebtSettingsDialog(rig.window.get(), rig.container());
        rig.settle();
        QCOMPARE(dialog->timeButton()->text(), u"--:--"_s);
        QCOMPARE(dialog->daysBeforeField()->text(), u"2"_s);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        rig.settle();
        // A time that was never chosen is sent as null. The picker's starting point of 10:00 must
        // not slip in.
        QVERIFY(rig.lastBody("PUT", debtsettingstest::settingsPath)["sms_time"].is_null());
        QCOMPARE(rig.host->dialogs().size(), 1);
        QCOMPARE(dialog->errorLine()->text(), u"Vaqt noto'g'ri"_s);
        // The write has ended, so the button must work again for another attempt.
        QVERIFY(dialog->saveButton()->isEnabled());
        QVERIFY(!rig.host->toast());
    }

    void withoutAShopTheDialogCannotSave() {
        profilepagetest::PageRig rig;
        // An empty list of shops leaves nothing to select. The settings then have no value, and
        // the dialog must stay unloaded with saving disabled.
        rig.service.reply("GET", u"api/mobile/shops/user-shops"_s,
                          testkit::Reply::json(200, Json{{"data", Json::array()}}));
        rig.selectShop();
        DebtSettingsDialog* dialog = openDebtSettingsDialog(rig.window.get(), rig.container());
        rig.settle();
        QVERIFY(!dialog->isLoaded());
        QVERIFY(!dialog->saveButton()->isEnabled());
    }

    void theTransactionChipsSendOnlyARealChange() {
        profilepagetest::PageRig rig;
        rig.answer("GET", debtsettingstest::transactionPath, debtsettingstest::linkedSettings(Json::object()));
        rig.answer("PATCH", debtsettingstest::transactionPath, debtsettingstest::linkedSettings(Json::object()));
        rig.selectShop();
        auto* section =
            rig.show(new TransactionSettingsSection(rig.container(), profilepagetest::clientId, rig.window.get()));
        rig.settle();
        QVERIFY(section->isVisible());
        const QList<AppButton*> accept = section->chips(u"accept_client_transactions"_s);
        QCOMPARE(accept.size(), 3);
        // Shop information without the keys: acceptance "no", income and expense "yes".
        QCOMPARE(accept[0]->text(), u"Do'kon bo'yicha (Yo'q)"_s);
        QCOMPARE(section->chips(u"client_income_enabled"_s)[0]->text(), u"Do'kon bo'yicha (Ha)"_s);
        // The override to yes selects the second chip, while the null for expense selects the
        // first, the shop's own value.
        QVERIFY(accept[1]->isChecked());
        QVERIFY(section->chips(u"client_expense_enabled"_s)[0]->isChecked());

        // This chip is the selected one, so the click must send nothing.
        QTest::mouseClick(accept[1], Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.count("PATCH", debtsettingstest::transactionPath), 0);

        // The chips are asked for again because a render() replaces them, which would leave the
        // earlier list pointing at discarded buttons.
        QTest::mouseClick(section->chips(u"accept_client_transactions"_s)[0], Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.count("PATCH", debtsettingstest::transactionPath), 1);
        // Returning to the shop's setting is sent as an explicit null for that one key, and the
        // other keys stay out of the body.
        QCOMPARE(QString::fromStdString(rig.lastBody("PATCH", debtsettingstest::transactionPath).dump()),
                 uR"({"accept_client_transactions":null})"_s);
    }

    void aPendingRequestHidesTheRejectionAndCanBeWithdrawn() {
        profilepagetest::PageRig rig;
        // Both states are given at once to show that the pending request wins. It names income
        // alone, so expense must read as allowed.
        rig.answer("GET", debtsettingstest::transactionPath,
                   debtsettingstest::linkedSettings(Json{{"pending_entry_request", {{"client_income_enabled", false}}},
                                                         {"last_entry_request_status", "rejected"}}));
        // The withdrawal is made to fail, so the stored request stays as it was.
        rig.service.reply("DELETE", debtsettingstest::transactionPath + u"/request"_s,
                          testkit::Reply::json(500, Json{{"message", "Xato"}}));
        rig.selectShop();
        auto* section =
            rig.show(new TransactionSettingsSection(rig.container(), profilepagetest::clientId, rig.window.get()));
        rig.settle();
        QVERIFY(section->pendingBox());
        QVERIFY(!section->rejectedLine());
        QStringList lines;
        for (QLabel* l : section->pendingBox()->findChildren<QLabel*>()) lines << l->text();
        QVERIFY2(lines.contains(u"Kirim: ruxsat yo'q"_s), qPrintable(lines.join(u'|')));
        QVERIFY(lines.contains(u"Chiqim: ruxsat"_s));
        QTest::mouseClick(section->cancelRequestButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.count("DELETE", debtsettingstest::transactionPath + u"/request"_s), 1);
        QCOMPARE(rig.host->toast()->text(), u"Xato"_s);
        // After the failure the box is built anew from the unchanged settings, with its button
        // enabled because no write is running.
        QVERIFY(section->pendingBox());
        QVERIFY(section->cancelRequestButton()->isEnabled());
    }

    void aClientThatIsNotLinkedShowsNoSection() {
        profilepagetest::PageRig rig;
        // The flag is the number 1 here instead of true, and it must not count as linked.
        rig.answer("GET", debtsettingstest::transactionPath,
                   debtsettingstest::linkedSettings(Json{{"is_linked_client", 1}}));
        rig.selectShop();
        auto* section =
            rig.show(new TransactionSettingsSection(rig.container(), profilepagetest::clientId, rig.window.get()));
        rig.settle();
        QVERIFY(!section->isVisible());
    }
};

BEXLORA_TEST(DebtSettingsDialogTest)
#include "debt_settings_dialog_test.moc"
