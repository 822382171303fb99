/*
 * Runs ProfileRepository against a fake service and checks both directions: the verb, path, query
 * and body that go out, and the value or failure that comes back. A test makes its own Rig, so no
 * reply or request count carries over from another. It registers canned replies for a verb and
 * route, runs a repository task to its end through rig.run, and then inspects the recorded
 * request. Replies have to be in place before the task is created. Routes may hold {id}, which
 * stands for the real number, so the concrete path is checked separately.
 */
#include "features/settings/data/profile_repository.h"

#include "devserver/demo/sheet_reader.h"
#include "features/settings/settings_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settingstest;
using namespace settings;

namespace {
// Shared answer for writes whose body the repository does not read; tests that need a particular
// answer build their own.
const Json okBody{{"success", true}};
}

// Qt Test runs the private slots as tests, except that a slot ending in _data only supplies the
// rows for the slot whose name it extends.
class ProfileRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    void readsAccount() {
        Rig rig;
        rig.signIn();
        // user_type sits beside "data" and the name inside it, so the parser has to read both
        // levels: isOwner depends on the outer one.
        rig.service.reply(
            "GET", u"api/mobile/users/info"_s,
            devserver::Reply::json(200, Json{{"user_type", "OWNER"},
                                             {"data", {{"id", 1}, {"name", "Ali"}, {"image", "https://x/y.png"}}}}));
        rig.service.reply("GET", u"api/mobile/user-settings"_s,
                          devserver::Reply::json(200, Json{{"data", {{"daily_reminder_time", "21:15:00"}}}}));
        // The second session carries no is_current, which must read as false and not as a failure.
        rig.service.reply(
            "GET", u"api/mobile/sessions"_s,
            devserver::Reply::json(200, Json{{"data", {{{"id", 5}, {"is_current", true}}, {{"id", 6}}}}}));
        const auto info = rig.run(rig.repo().getUserInfo());
        QCOMPARE(info->data().name, std::optional<QString>(u"Ali"_s));
        QVERIFY(info->data().isOwner());
        // The service sends seconds and the model drops them: "21:15:00" becomes "21:15".
        QCOMPARE(rig.run(rig.repo().getUserSettings())->data().dailyReminderTime, u"21:15"_s);
        const auto sessions = rig.run(rig.repo().getSessions());
        QCOMPARE(sessions->data().size(), 2);
        QVERIFY(sessions->data().at(0).isCurrent && !sessions->data().at(1).isCurrent);
    }

    // A sessions answer whose "data" is no list of objects, or an info that is no object, fails
    // with the unknown failure; settings of another shape read as the defaults.
    void unreadableAnswers_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QByteArray>("answer");
        // An object under "data" must not pass for a list with one session.
        QTest::newRow("sessions data a map") << u"api/mobile/sessions"_s << R"({"data":{"id":1}})"_ba;
        // One bad element fails the whole list; the valid session before it is not returned alone.
        QTest::newRow("session not an object") << u"api/mobile/sessions"_s << R"({"data":[{"id":1},2]})"_ba;
        QTest::newRow("info a list") << u"api/mobile/users/info"_s << R"([{"id":1}])"_ba;
        // A number is not converted to a name, unlike the version in versionCheck, where 2.1
        // becomes text.
        QTest::newRow("info name a number") << u"api/mobile/users/info"_s << R"({"data":{"name":12}})"_ba;
    }
    void unreadableAnswers() {
        QFETCH(QString, route);
        QFETCH(QByteArray, answer);
        Rig rig;
        rig.signIn();
        // The status is 200 in each row, so the failure can only come from reading the body.
        rig.service.reply("GET", route, devserver::Reply::text(200, answer, "application/json"));
        // This must come before the call that logs. It also works as a check, since Qt Test fails
        // a test whose expected message never arrives.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Parse error: "_s));
        // The end of the route picks the method to run. The two results have different types, so
        // each branch is reduced to its failure to give the conditional one type.
        const ApiFailure failure = route.endsWith(u"sessions") ? rig.run(rig.repo().getSessions())->failure()
                                                               : rig.run(rig.repo().getUserInfo())->failure();
        QCOMPARE(failure.kind, ApiFailureKind::unknown);
        QCOMPARE(failure.message, u"Kechirasiz, noma'lum xatolik yuz berdi"_s);
    }

    void settingsWrites() {
        Rig rig;
        rig.signIn();
        // One row for each setting: where it goes, how to send it and the exact body expected.
        struct Write {
            QString slug;
            // Holds a function that makes the task, not the task itself: QCoro tasks start as soon
            // as they are created, so a stored task would send before its reply was registered.
            std::function<QCoro::Task<ApiResult<Unit>>()> send;
            const char* body;
        };
        // The lambdas below capture this reference, so they are valid only while rig lives.
        ProfileRepository& repo = rig.repo();
        const QList<Write> writes{
            {u"notification-enabled"_s, [&] { return repo.updateNotificationEnabled(false); },
             R"({"notification_enabled":false})"},
            {u"daily-reminder-time"_s, [&] { return repo.updateDailyReminderTime(u"21:30"_s); },
             R"({"daily_reminder_time":"21:30"})"},
            {u"morning-greeting-time"_s, [&] { return repo.updateMorningGreetingTime(u"07:05"_s); },
             R"({"morning_greeting_time":"07:05"})"},
            {u"show-kassa-tab"_s, [&] { return repo.updateShowKassaTab(true); }, R"({"show_kassa_tab":true})"},
            {u"show-mahsulot-tab"_s, [&] { return repo.updateShowMahsulotTab(false); },
             R"({"show_mahsulot_tab":false})"},
        };
        for (const Write& w : writes) {
            const QString path = u"api/mobile/user-settings/"_s + w.slug;
            // Whatever a write answers, a 2xx is success.
            rig.service.reply("PATCH", path, devserver::Reply::text(200, "not json", "text/plain"));
            // The slug is the failure message, as the loop would otherwise not show which setting
            // broke.
            QVERIFY2(rig.run(w.send())->isSuccess(), qPrintable(w.slug));
            // The whole text is compared, so an extra key, or "true" in quotes in place of the
            // boolean, fails too.
            QCOMPARE(rig.bodyOf("PATCH", path), std::string(w.body));
        }
    }

    void sessionsAndPasswords() {
        Rig rig;
        rig.signIn();
        // Both routes are registered, one with an id and one without, so a request sent to the
        // wrong one would still be answered and has to be caught by the path and count checks
        // below.
        rig.service.reply("DELETE", u"api/mobile/sessions/{id}"_s, devserver::Reply::json(200, okBody));
        rig.service.reply("DELETE", u"api/mobile/sessions"_s, devserver::Reply::json(200, okBody));
        rig.service.reply("POST", u"api/mobile/users/{id}/change_password"_s, devserver::Reply::json(200, okBody));
        rig.service.reply("POST", u"api/mobile/seller/{id}/change-password"_s, devserver::Reply::json(200, okBody));
        QVERIFY(rig.run(rig.repo().deleteSession(302))->isSuccess());
        QCOMPARE(rig.pathOf("DELETE", u"api/mobile/sessions/{id}"_s), u"api/mobile/sessions/302"_s);
        QVERIFY(rig.run(rig.repo().deleteAllSessions())->isSuccess());
        // A count of 1 also shows that deleteSession(302) did not reach the route that clears the
        // whole list.
        QCOMPARE(rig.service.count("DELETE", u"api/mobile/sessions"_s), 1);

        // All three passwords differ, so a value placed under the wrong key shows up in the body
        // check. The mismatch between new123 and new124 is passed on and not stopped in the app.
        QVERIFY(rig.run(rig.repo().changePassword(u"old1"_s, u"new123"_s, u"new124"_s, 9))->isSuccess());
        QCOMPARE(rig.pathOf("POST", u"api/mobile/users/{id}/change_password"_s),
                 u"api/mobile/users/9/change_password"_s);
        QCOMPARE(rig.bodyOf("POST", u"api/mobile/users/{id}/change_password"_s),
                 R"({"password":"new123","password_confirmation":"new124","old_password":"old1"})");
        QVERIFY(rig.run(rig.repo().changePasswordSeller(u"new123"_s, 9))->isSuccess());
        QCOMPARE(rig.pathOf("POST", u"api/mobile/seller/{id}/change-password"_s),
                 u"api/mobile/seller/9/change-password"_s);
        // The seller's body has the new password alone, with no confirmation and no old one.
        QCOMPARE(rig.bodyOf("POST", u"api/mobile/seller/{id}/change-password"_s), R"({"password":"new123"})");
    }

    void writesAreSentOnce() {
        Rig rig;
        rig.signIn();
        // The text to show is nested under errors and the field name, not in a top-level message,
        // and must still become the failure's message.
        rig.service.reply("POST", u"api/mobile/users/{id}/change_password"_s,
                          devserver::Reply::json(422, Json{{"errors", {{"old_password", {"Eski parol noto'g'ri"}}}}}));
        const auto r = rig.run(rig.repo().changePassword(u"x"_s, u"y"_s, u"y"_s, 1));
        QCOMPARE(r->failure().message, u"Eski parol noto'g'ri"_s);
        QCOMPARE(r->failure().statusCode, 422);
        // The refused write reached the service once and was not repeated.
        QCOMPARE(rig.service.count("POST", u"api/mobile/users/{id}/change_password"_s), 1);
    }

    void versionCheck() {
        Rig rig;
        rig.signIn();
        // back_version is a JSON number here, yet the model holds text, so 2.1 has to arrive as
        // "2.1".
        rig.service.reply("POST", u"api/mobile/version"_s,
                          devserver::Reply::json(
                              200, Json{{"back_version", 2.1}, {"update_needed", true}, {"message", "Yangilang"}}));
        const auto v = rig.run(rig.repo().getAppVersion());
        // The number is written out, so this line has to change whenever
        // RequestClient::appVersionHeader does.
        QCOMPARE(rig.bodyOf("POST", u"api/mobile/version"_s), R"({"version":"1.4.55"})");
        QCOMPARE(v->data().backVersion, std::optional<QString>(u"2.1"_s));
        QVERIFY(v->data().updateNeeded);
        QCOMPARE(v->data().message, std::optional<QString>(u"Yangilang"_s));
    }

    void referralCalls() {
        Rig rig;
        rig.signIn();
        rig.service.reply("POST", u"api/mobile/users/send-ivite-link"_s,
                          devserver::Reply::json(200, Json{{"message", "Taklif yuborildi"}}));
        const auto sent = rig.run(rig.repo().sendInviteLink(u"901234567"_s));
        QCOMPARE(rig.bodyOf("POST", u"api/mobile/users/send-ivite-link"_s), R"({"phone_number":"+998901234567"})");
        QCOMPARE(sent->data(), std::optional<QString>(u"Taklif yuborildi"_s));
        // A new reply for the same route replaces the earlier one. A list has no message to read,
        // and the call still succeeds with nullopt.
        rig.service.reply("POST", u"api/mobile/users/send-ivite-link"_s, devserver::Reply::json(200, Json::array()));
        QCOMPARE(rig.run(rig.repo().sendInviteLink(u"901234567"_s))->data(), std::nullopt);

        rig.service.reply("POST", u"api/mobile/users/create-referal"_s,
                          devserver::Reply::json(200, Json{{"success", true}, {"referal_code", "ALI5"}}));
        QVERIFY(rig.run(rig.repo().createUserReferral(u"ALI5"_s, 7))->isSuccess());
        QCOMPARE(rig.bodyOf("POST", u"api/mobile/users/create-referal"_s), R"({"referal_code":"ALI5","user_id":7})");

        // Vali has is_registered 0 and Sami has no such key: 0 reads as not registered, a missing
        // key as registered.
        const Json invited{{"referal_code", "ALI5"},
                           {"invited_count", 2},
                           {"invited_users", {{{"name", "Vali"}, {"is_registered", 0}}, {{"name", "Sami"}}}}};
        rig.service.reply("GET", u"api/mobile/users/invited-users"_s, devserver::Reply::json(200, invited));
        // The paid list comes without the code and the count, which the shared parser must accept.
        rig.service.reply("GET", u"api/mobile/users/paid-invited-users"_s,
                          devserver::Reply::json(200, Json{{"invited_users", {{{"name", "Sami"}}}}}));
        const auto all = rig.run(rig.repo().getInvitedUsers());
        QCOMPARE(all->data().users.size(), 2);
        QVERIFY(!all->data().users.at(0).isRegistered && all->data().users.at(1).isRegistered);
        QCOMPARE(rig.run(rig.repo().getPaidUsers())->data().users.size(), 1);

        // In this answer invited_count holds the list of entries, while in the invited list above
        // it is a number. The amount is text with a space, and "100 000" must read as 100000.
        rig.service.reply(
            "GET", u"api/mobile/users/balance-history"_s,
            devserver::Reply::json(200, Json{{"total_balance", 125000},
                                             {"invited_count", {{{"amount", "100 000"}, {"description", "bonus"}}}}}));
        const auto history = rig.run(rig.repo().getBalanceHistory());
        QCOMPARE(history->data().total, 125000);
        QCOMPARE(history->data().entries.at(0).value(), 100000.0);

        // An empty text answer is enough for this write, whose body is never parsed.
        rig.service.reply("POST", u"api/mobile/users/referral-rewards/{id}/choose"_s,
                          devserver::Reply::text(200, "", "text/plain"));
        QVERIFY(rig.run(rig.repo().chooseReferralReward(u"balance"_s, 71))->isSuccess());
        QCOMPARE(rig.pathOf("POST", u"api/mobile/users/referral-rewards/{id}/choose"_s),
                 u"api/mobile/users/referral-rewards/71/choose"_s);
        QCOMPARE(rig.bodyOf("POST", u"api/mobile/users/referral-rewards/{id}/choose"_s), R"({"choice":"balance"})");
    }

    // The summary is asked once: a transient failure is not tried again, unlike other reads.
    void totalIsNotRetried() {
        Rig rig;
        rig.signIn();
        // The second answer would succeed, so a failed result proves that no second attempt was
        // made.
        const QList<devserver::Reply> flaky{devserver::Reply::empty(502),
                                            devserver::Reply::json(200, Json{{"total_balance", 5}})};
        rig.service.sequence("GET", u"api/mobile/users/balance-summary"_s, flaky);
        // The same pair of answers on an ordinary read gives the contrast: the 502 is followed by
        // another request, the total is 5 and the count is 2.
        rig.service.sequence("GET", u"api/mobile/users/balance-history"_s,
                             {devserver::Reply::empty(502), devserver::Reply::json(200, Json{{"total_balance", 5}})});
        QVERIFY(rig.run(rig.repo().getReferralTotal())->isFailure());
        QCOMPARE(rig.service.count("GET", u"api/mobile/users/balance-summary"_s), 1);
        QCOMPARE(rig.run(rig.repo().getBalanceHistory())->data().total, 5);
        QCOMPARE(rig.service.count("GET", u"api/mobile/users/balance-history"_s), 2);
    }

    void rewardsWithoutTheFeature_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("empty");
        QTest::newRow("404") << 404 << true;
        QTest::newRow("405") << 405 << true;
        // Guards against widening the rule: an error of the service itself must not look like a
        // user without rewards.
        QTest::newRow("500 stays a failure") << 500 << false;
    }
    void rewardsWithoutTheFeature() {
        QFETCH(int, status);
        QFETCH(bool, empty);
        Rig rig;
        rig.signIn();
        // The body is the same in each row, so the status alone decides the outcome.
        rig.service.reply("GET", u"api/mobile/users/referral-rewards"_s,
                          devserver::Reply::json(status, Json{{"message", "Yo'q"}}));
        const auto r = rig.run(rig.repo().getReferralRewards());
        QCOMPARE(r->isSuccess(), empty);
        // Compared only in the rows that succeed, as a failed result has no data to read.
        if (empty) QCOMPARE(r->data(), ReferralRewards{});
    }

    void linkToken() {
        Rig rig;
        rig.signIn();
        // The answer names no bot, so the name falls back to testBot. The domain=b inside the
        // deeplink is not taken for the name.
        rig.service.reply("POST", u"api/mobile/owner/telegram-link-token"_s,
                          devserver::Reply::json(200, Json{{"deeplink", "tg://resolve?domain=b&start=1"}}));
        const auto t = rig.run(rig.repo().getTelegramLinkToken());
        QCOMPARE(t->data().botUsername, testBot);
        QCOMPARE(t->data().deeplink, std::optional<QString>(u"tg://resolve?domain=b&start=1"_s));
        // The token is asked for with a POST that has no body at all, not even an empty object.
        QVERIFY(rig.service.lastRequest("POST", u"api/mobile/owner/telegram-link-token"_s)->body.isEmpty());
    }
};

// The profile update and the account's own actions, against the fake service.
class AccountRepositoryTest : public QObject {
    Q_OBJECT

    // name=value, or name=file:<file name> for a file part, in the order sent.
    static QStringList partsOf(const Rig& rig, const QString& path) {
        QStringList out;
        // Looks at the latest request on the route; when there was none the list is empty, and the
        // comparison in the test fails instead of crashing.
        const std::optional<devserver::Request> sent = rig.service.lastRequest("POST", path);
        if (!sent) return out;
        // The Content-Type header is passed along because it holds the boundary that separates the
        // parts.
        for (const devserver::DemoFormPart& p : devserver::demoFormParts(sent->header("Content-Type"), sent->body))
            out << p.name + u'=' + (p.fileName.isEmpty() ? QString::fromUtf8(p.data) : u"file:"_s + p.fileName);
        return out;
    }

private slots:
    void updateParts_data() {
        QTest::addColumn<QString>("name");  // "-": none given
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QStringList>("parts");
        const QString phone = u"phone_number=+998901234567"_s;
        const QString put = u"_method=PUT"_s;
        // The expected lists fix the order too: name first when there is one, then phone and
        // _method, and the photo last.
        QTest::newRow("name sent untrimmed") << u" Ali "_s << QString() << QStringList{u"name= Ali "_s, phone, put};
        QTest::newRow("blank name left out") << u"   "_s << QString() << QStringList{phone, put};
        // A missing name and a blank one give the same parts but take different ways through
        // update: nullopt here, a given string in the row above.
        QTest::newRow("no name") << u"-"_s << QString() << QStringList{phone, put};
        // Where a backslash is an ordinary character, the file is really called rasm\yuz.jpg, and
        // still only the piece after it is sent.
        QTest::newRow("photo named after a backslash")
            << u"Ali"_s << u"rasm\\yuz.jpg"_s << QStringList{u"name=Ali"_s, phone, put, u"image=file:yuz.jpg"_s};
    }
    void updateParts() {
        QFETCH(QString, name);
        QFETCH(QString, photo);
        QFETCH(QStringList, parts);
        Rig rig;
        rig.signIn();
        // Deletes its folder when it goes out of scope, so it has to outlive the update that reads
        // the photo.
        QTemporaryDir dir;
        std::optional<QString> imagePath;
        // The file exists only in rows that name one; otherwise imagePath stays empty and no image
        // part is expected.
        if (!photo.isEmpty()) {
            QFile f(dir.filePath(photo));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("jpeg");
            // The path is kept but the file object is not: it closes at the end of this block,
            // which writes the bytes out before update opens the file.
            imagePath = f.fileName();
        }
        const QString path = u"api/mobile/users/{id}"_s;
        rig.service.reply("POST", path, devserver::Reply::json(200, Json{{"message", "Saqlandi"}}));
        const auto r = rig.run(rig.repo().update(
            u"+998901234567"_s, 7, name == u"-" ? std::nullopt : std::optional<QString>(name), imagePath));
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(r->data(), (ProfileUpdateResult{u"Saqlandi"_s, false}));
        QCOMPARE(rig.pathOf("POST", path), u"api/mobile/users/7"_s);
        // Only the start is compared, since the boundary follows it.
        QVERIFY(rig.service.lastRequest("POST", path)->header("Content-Type").startsWith("multipart/form-data"));
        QCOMPARE(partsOf(rig, path), parts);
    }

    // Only the boolean true asks for a code; any other answer shape reads as none asked.
    void updateAsksForACode_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("asks");
        QTest::newRow("true") << R"({"requires_verification":true})"_ba << true;
        // The text "true" and the number 1 could pass under a loose conversion; reading them as
        // true would ask the user for a code that was not requested.
        QTest::newRow("text true") << R"({"requires_verification":"true"})"_ba << false;
        QTest::newRow("one") << R"({"requires_verification":1})"_ba << false;
        QTest::newRow("a list") << R"([true])"_ba << false;
    }
    void updateAsksForACode() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, asks);
        Rig rig;
        rig.signIn();
        rig.service.reply("POST", u"api/mobile/users/{id}"_s, devserver::Reply::text(200, answer, "application/json"));
        // Name and photo are left at their defaults, so this is the short form with the phone and
        // the id alone.
        const auto r = rig.run(rig.repo().update(u"+998901234567"_s, 7));
        QCOMPARE(r->data().requiresVerification, asks);
        QCOMPARE(r->data().message, std::nullopt);
    }

    void accountActions() {
        Rig rig;
        rig.signIn();
        const QString verify = u"api/mobile/users/{id}/verify-phone"_s;
        // No JSON at all, which a write without a parser must take as success.
        rig.service.reply("POST", verify, devserver::Reply::text(200, "", "text/plain"));
        QVERIFY(rig.run(rig.repo().verifyPhone(u"1234"_s, 7))->isSuccess());
        QCOMPARE(rig.pathOf("POST", verify), u"api/mobile/users/7/verify-phone"_s);
        QCOMPARE(rig.bodyOf("POST", verify), std::string(R"({"otp":"1234"})"));

        rig.service.reply("POST", u"api/mobile/seller/leave-shop"_s, devserver::Reply::json(200, okBody));
        QVERIFY(rig.run(rig.repo().leaveShop(4))->isSuccess());
        QCOMPARE(rig.bodyOf("POST", u"api/mobile/seller/leave-shop"_s), std::string(R"({"shop_id":4})"));

        rig.service.reply("DELETE", u"api/mobile/users/{id}/delete"_s, devserver::Reply::json(200, okBody));
        QVERIFY(rig.run(rig.repo().deleteUser(7))->isSuccess());
        QCOMPARE(rig.pathOf("DELETE", u"api/mobile/users/{id}/delete"_s), u"api/mobile/users/7/delete"_s);

        // Takes the place of the empty 200 above for the same route, so the same method now fails.
        // Here the text comes from the top-level message, not from errors.
        rig.service.reply("POST", verify, devserver::Reply::json(422, Json{{"message", "Kod noto'g'ri"}}));
        QCOMPARE(rig.run(rig.repo().verifyPhone(u"0000"_s, 7))->failure().message, u"Kod noto'g'ri"_s);
    }
};

// The wallet's and SMS packages' calls, against the fake service.
class WalletRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    void smsOrders() {
        Rig rig;
        rig.signIn();
        const QString order = u"api/mobile/sms/store-order"_s;
        rig.service.reply("POST", order, devserver::Reply::json(200, Json{{"link", "https://pay/1"}}));
        // The order has the count as a plain 250, which converts to the optional parameter; the
        // second order passes nullopt for the package alone.
        const auto withCount = rig.run(rig.repo().buySmsTariffOrder(u"click"_s, 250, 3, 7));
        QCOMPARE(withCount->data().link, std::optional<QString>(u"https://pay/1"_s));
        QCOMPARE(rig.bodyOf("POST", order),
                 std::string(R"({"user_id":7,"sms_tariff_id":3,"paysys":"click","selected_sms_count":250})"));
        (void)rig.run(rig.repo().buySmsTariffOrder(u"wallet"_s, std::nullopt, 2, 7));
        // The key must stay in the body as null; leaving it out would fail this comparison.
        QCOMPARE(rig.bodyOf("POST", order),
                 std::string(R"({"user_id":7,"sms_tariff_id":2,"paysys":"wallet","selected_sms_count":null})"));

        const QString byCount = u"api/mobile/sms/get-sms/by-count"_s;
        // The tariff's id is nested and the price is not: together they give SmsCountPrice{5,
        // 18000}.
        rig.service.reply("POST", byCount,
                          devserver::Reply::json(200, Json{{"tariff", {{"id", 5}}}, {"total_price", 18000}}));
        QCOMPARE(rig.run(rig.repo().getSmsCountPrice(120))->data(), (SmsCountPrice{5, 18000}));
        QCOMPARE(rig.bodyOf("POST", byCount), std::string(R"({"selected_sms_count":120})"));

        // An empty object in place of the list is a failure, not an empty set of tariffs.
        rig.service.reply("GET", u"api/mobile/sms/get-tariffs"_s,
                          devserver::Reply::json(200, Json{{"sms_tariffs", Json::object()}}));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Parse error: "_s));
        QCOMPARE(rig.run(rig.repo().getSmsTariffs())->failure().kind, ApiFailureKind::unknown);
    }

    void topUp() {
        Rig rig;
        rig.signIn();
        const QString store = u"api/mobile/wallet-orders/store"_s;
        // A readable answer of the wrong shape: the write succeeds and gives an empty PaymentLink,
        // so the missing link is left for the caller to notice.
        rig.service.reply("POST", store, devserver::Reply::text(200, "[]", "application/json"));
        const auto r = rig.run(rig.repo().topUpBalance(50000, u"payme"_s, 9));
        QCOMPARE(r->data(), PaymentLink{});
        QCOMPARE(rig.bodyOf("POST", store), std::string(R"({"user_id":9,"amount":50000,"paysys":"payme"})"));
    }

    void historyAndSummary() {
        Rig rig;
        rig.signIn();
        const QString history = u"api/mobile/users/wallet-balance-history"_s;
        // The total lies at the top level and the page numbers inside "history". The same answer
        // serves both calls below, so what tells them apart is the query.
        rig.service.reply("GET", history,
                          devserver::Reply::json(200, Json{{"total_wallet_balance", 700},
                                                           {"history", {{"current_page", 3}, {"last_page", 4}}}}));
        const auto first = rig.run(rig.repo().getWalletBalanceHistory());
        QCOMPARE(first->data().totalWalletBalance, 700.0);
        // Calling without a page must send no parameter, not page=1 or an empty value.
        QCOMPARE(rig.queryOf("GET", history), QStringList());
        QCOMPARE(rig.run(rig.repo().getWalletBalanceHistory(3))->data().currentPage, 3);
        QCOMPARE(rig.queryOf("GET", history), QStringList{u"page=3"_s});

        const QString summary = u"api/mobile/users/wallet-balance-summary"_s;
        rig.service.reply("GET", summary, devserver::Reply::json(200, Json{{"total_spent", 100}}));
        QCOMPARE(rig.run(rig.repo().getWalletBalanceSummary(u"previous_month"_s))->data().totalSpent, 100.0);
        // The period travels unchanged as the text the caller gave.
        QCOMPARE(rig.queryOf("GET", summary), QStringList{u"period=previous_month"_s});
    }

    void historyLoader() {
        Rig rig;
        const QString history = u"api/mobile/users/wallet-balance-history"_s;
        rig.service.reply("GET", history, devserver::Reply::json(200, Json{{"total_wallet_balance", 5}}));
        // Signed out, the provider settles on an empty history even though a reply with a total of
        // 5 is waiting.
        QCOMPARE(rig.tc->waitForSettled(walletHistoryProvider).value(), WalletHistory{});
        // Shows that the empty value did not come from an answer: no request was sent.
        QVERIFY(!rig.service.lastRequest("GET", history));
        // A second Rig starts with nothing loaded, so the first result cannot be reused once the
        // user is signed in.
        Rig signedIn;
        signedIn.signIn();
        signedIn.service.reply("GET", history, devserver::Reply::json(200, Json{{"total_wallet_balance", 5}}));
        QCOMPARE(signedIn.tc->waitForSettled(walletHistoryProvider).value().totalWalletBalance, 5.0);
    }
};

// The .moc include below has to stay in this source file: the classes use Q_OBJECT in a .cpp, and
// without their generated code they do not link.
BEXLORA_TEST(ProfileRepositoryTest)
BEXLORA_TEST(WalletRepositoryTest)
BEXLORA_TEST(AccountRepositoryTest)
#include "profile_repository_test.moc"
