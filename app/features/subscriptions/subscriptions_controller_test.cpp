/*
 * Tests how payment providers are read and how an order's answer is shown to the user. The
 * provider tests script a server reply, settle paymentProvidersProvider and compare the codes that
 * come out. The payment tests hand an answer or a failure straight to handlePaymentResult and
 * check three effects together: the returned reload flag, the toast shown and the links opened.
 * Each test builds its own rig; the language is the state that outlives one, which is why it is
 * set back after every test.
 */
#include "features/subscriptions/subscriptions_controller.h"

#include "features/settings/presentation/settings_pages_test_support.h"
#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace subscriptions;

namespace {

// The reply and the request check must name the same route, so both take it from here.
const QString providersRoute = u"api/mobile/payment-providers"_s;

// Flattens a list to one text per provider, with "*" after the default one, so a single comparison
// covers order, codes and the default flag: click as default gives "click*".
QStringList codes(const QList<PaymentProvider>& list) {
    QStringList out;
    for (const PaymentProvider& p : list) out << p.code + (p.isDefault ? u"*"_s : QString());
    return out;
}

}  // namespace

// Covers the provider list as fetched through the container, and a single record read directly
// from JSON.
class PaymentProvidersTest : public QObject {
    Q_OBJECT
private slots:
    void providers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("codes");
        // The list expected whenever the answer yields no usable provider; click is its default.
        // An error status, an empty selection and a wrongly shaped body all have to end here.
        const QStringList builtIn{u"payme"_s, u"click*"_s};
        QTest::newRow("failing") << 500 << R"({"message":"x"})"_ba << builtIn;
        QTest::newRow("none enabled") << 200 << R"({"data":[{"code":"uzum","is_enabled":false}]})"_ba << builtIn;
        QTest::newRow("data no list") << 200 << R"({"data":{"code":"uzum","is_enabled":true}})"_ba << builtIn;
        QTest::newRow("body a list") << 200 << R"([{"code":"uzum","is_enabled":true}])"_ba << builtIn;
        // Mixes entries that must be dropped with two that must stay. uzum passes on the text "1";
        // octo passes on the number 1 and is default through "1". The bare 3 is no object and must
        // be skipped without spoiling the rest.
        QTest::newRow("enabled by 1, \"1\"; not by \"true\", no code or no flag")
            << 200 << R"({"data":[{"code":"uzum","is_enabled":"1"},{"code":"apelsin","is_enabled":"true"},3,
                  {"code":"","is_enabled":1},{"is_enabled":1},{"code":"paynet"},
                  {"code":"octo","is_enabled":1,"is_default":"1"}]})"_ba
            << QStringList{u"uzum"_s, u"octo*"_s};
    }
    // Runs once per row above. The reply is registered before the provider is awaited, since
    // waiting is what brings the request about.
    void providers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, codes);
        settingstest::Rig rig;
        rig.signIn();
        rig.service.reply("GET", providersRoute, devserver::Reply::text(status, body, "application/json"));
        const auto value = rig.tc->waitForSettled(paymentProvidersProvider);
        // Holds for the 500 row too: a failed request must still settle with a value, not an
        // error.
        QVERIFY(value.hasValue());
        // The leading :: is needed because the fetched column named codes hides the helper
        // function inside this method.
        QCOMPARE(::codes(value.value()), codes);
        // Proves that the service was asked, so the built-in list cannot pass by being returned
        // without a request.
        QVERIFY(rig.service.lastRequest("GET", providersRoute));
    }

    // Loose field types: id "7.9" is cut to 7 and true reads as 1. The label takes display_name,
    // but an empty one gives way to name, where the number 12 becomes the text "12".
    void providerRecord() {
        const Json p = Json::parse(R"({"id":"7.9","name":12,"code":"x","display_name":"","logo_url":null})");
        const PaymentProvider read = PaymentProvider::fromJson(p);
        QCOMPARE(read.id, 7);
        QCOMPARE(read.label(), u"12"_s);
        QCOMPARE(PaymentProvider::fromJson(Json::parse(R"({"id":true,"display_name":"Uzum"})")).id, 1);
        QCOMPARE(PaymentProvider::fromJson(Json::parse(R"({"display_name":"Uzum"})")).label(), u"Uzum"_s);
        // The internal code is spelled with a single r, "referal_balance"; the usual spelling must
        // not match. Correcting it on one side only would break the match.
        QVERIFY(!PaySys::isInternal(u"click"_s) && PaySys::isInternal(u"wallet"_s) &&
                PaySys::isInternal(u"referal_balance"_s) && !PaySys::isInternal(u"referral_balance"_s));
    }
};

// Covers what the user sees after an order is answered, with real widgets because toasts need a
// host.
class PaymentResultTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests, as widgets cannot be created until the application is prepared.
    void initTestCase() { widgettest::prepareApplication(); }
    // Qt Test calls this after every test function and every data row. Without it the Russian set
    // in failureAndRefusal would carry over into tests that expect Uzbek texts.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // An empty link or message cell stands for an absent one. The reload column is the expected
    // return value, and opened lists the links that must reach the opener.
    void outcomes_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("paysys");
        QTest::addColumn<bool>("reload");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("page opened") << u"https://pay.example/o/1"_s << QString() << u"click"_s << true
                                     << u"To'lov sahifasi brauzerda ochildi. To'lovdan so'ng ma'lumotlarni yangilang."_s
                                     << QStringList{u"https://pay.example/o/1"_s};
        // The link is refused before anything is opened: the toast quotes it, opened stays empty
        // and the result is false, so the caller does not reload.
        QTest::newRow("a file link is not opened") << u"file:///etc/passwd"_s << QString() << u"click"_s << false
                                                   << u"Havolani ochib bo'lmadi: file:///etc/passwd"_s << QStringList();
        QTest::newRow("no scheme") << u"pay example"_s << QString() << u"payme"_s << false
                                   << u"Havolani ochib bo'lmadi: pay example"_s << QStringList();
        // With neither link nor message the text depends on the payment system: this code gives
        // the "paid" text, while click in the next row gives the general success text.
        QTest::newRow("referral settled")
            << QString() << QString() << u"referal_balance"_s << true << u"Muvaffaqiyatli to'landi"_s << QStringList();
        QTest::newRow("provider without link")
            << QString() << QString() << u"click"_s << true << u"So'rov muvaffaqiyatli bajarildi"_s << QStringList();
        QTest::newRow("the service's message")
            << QString() << u"Hisob to'ldirildi"_s << u"wallet"_s << true << u"Hisob to'ldirildi"_s << QStringList();
    }
    void outcomes() {
        QFETCH(QString, link);
        QFETCH(QString, message);
        QFETCH(QString, paysys);
        QFETCH(bool, reload);
        QFETCH(QString, toast);
        QFETCH(QStringList, opened);
        settingstest::UiRig ui;
        auto* view = ui.host.setContent(new QWidget);
        settings::PaymentLink answer;
        // Assigned only when the cell has text, so the rows test a member left at its default and
        // not one holding an empty string.
        if (!link.isEmpty()) answer.link = link;
        if (!message.isEmpty()) answer.message = message;
        const auto result = ui.rig.run(handlePaymentResult(view, ui.container(), answer, paysys));
        QCOMPARE(*result, reload);
        // Compares the whole list, so a second toast would fail the row as well as a wrong one.
        QCOMPARE(ui.toasts(), QStringList{toast});
        QCOMPARE(ui.opened, opened);
    }

    // Three calls share one rig. Each check expects a single toast, so the texts of the earlier
    // calls must no longer be listed by then.
    void failureAndRefusal() {
        settingstest::UiRig ui;
        auto* view = ui.host.setContent(new QWidget);
        // Passed in the place of the answer: its message becomes the toast and the result is
        // false.
        ApiFailure failure;
        failure.message = u"Mablag' yetarli emas"_s;
        QVERIFY(!*ui.rig.run(handlePaymentResult(view, ui.container(), failure, u"click"_s)));
        QCOMPARE(ui.toasts(), QStringList{u"Mablag' yetarli emas"_s});
        // The system refusing the page counts as not opened.
        ui.accepts = [](const QUrl&) { return false; };
        // Switched between calls to show that the text follows the language in force when the
        // result is handled.
        l10n::setLanguage(u"ru");
        QVERIFY(!*ui.rig.run(
            handlePaymentResult(view, ui.container(), settings::PaymentLink{u"https://p/2"_s, {}}, u"click"_s)));
        QCOMPARE(ui.toasts(), QStringList{u"Не удалось открыть ссылку: https://p/2"_s});
        // A success message of the caller's comes before the code's text.
        QVERIFY(*ui.rig.run(handlePaymentResult(view, ui.container(), settings::PaymentLink{}, u"referal_balance"_s,
                                                u"SMS sotib olindi"_s)));
        QCOMPARE(ui.toasts(), QStringList{u"SMS sotib olindi"_s});
    }
};

// Registers both classes with the test runner. The .moc include below has to stay, because classes
// with Q_OBJECT are defined in this .cpp.
BEXLORA_TEST(PaymentProvidersTest)
BEXLORA_TEST(PaymentResultTest)
#include "subscriptions_controller_test.moc"
