/*
 * Runs the payment method dialog against scripted service replies. Each test builds a rig,
 * registers any replies it needs, then opens the dialog and inspects the tiles, logos and buttons,
 * using key presses where a choice has to be made. The dialog's final answer comes back through
 * shared state that a callback fills once the dialog has closed. Language and brightness are
 * global, so they are put back after each test.
 */
#include "features/subscriptions/presentation/payment_method_dialog.h"

#include "core/state/spawn.h"
#include "features/settings/presentation/settings_pages_test_support.h"
#include "features/subscriptions/subscriptions_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace subscriptions;

namespace {

struct DialogRig {
    settingstest::UiRig ui;
    QWidget* view = nullptr;
    // Two layers of optional: the outer one stays empty until the dialog's coroutine finishes, the
    // inner one is empty when it finished without a choice.
    std::shared_ptr<std::optional<std::optional<QString>>> answer =
        std::make_shared<std::optional<std::optional<QString>>>();

    // With null providers no reply is registered for the list, and tests relying on that expect
    // the two built-in ones.
    explicit DialogRig(qint64 referralBalance = 0, Json providers = Json()) {
        ui.rig.service.reply("GET", u"api/mobile/users/balance-history"_s,
                             devserver::Reply::json(200, Json{{"total_balance", referralBalance}}));
        if (!providers.is_null())
            ui.rig.service.reply("GET", u"api/mobile/payment-providers"_s,
                                 devserver::Reply::json(200, Json{{"data", providers}}));
        view = ui.host.setContent(new QWidget);
    }
    PaymentMethodDialog* open(std::optional<double> required, bool referral = true) {
        QList<QWidget*> rows{summaryRow(u"Miqdori"_s, u"10 000 UZS"_s, true)};
        // The callback holds its own copy of the shared pointer instead of the rig, so a late
        // completion still writes to live memory.
        auto keep = answer;
        // The coroutine ends only when the dialog closes, so it is spawned rather than waited for;
        // otherwise the test could not press anything.
        spawn(showPaymentMethodDialog(view, ui.container(), rows, u"SMS paket"_s, referral, {}, required), view,
              [keep](std::optional<QString> code) { *keep = code; });
        ui.settle();
        // Null when no dialog came up or its content is of another type, hence the check of the
        // pointer in each test before it is used.
        return ui.dialog() ? qobject_cast<PaymentMethodDialog*>(ui.dialog()->content()) : nullptr;
    }
};

}  // namespace

class PaymentMethodDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    // Qt Test calls this after each test function and each data row, even a failed one. Without it
    // the Russian or dark setting of one test would leak into the next, which compares Uzbek texts
    // or light pictures.
    void cleanup() {
        l10n::setLanguage(u"uz");
        AppColors::setBrightness(Brightness::Light);
    }

    // The built-in providers arrive, Click is chosen; the referral balance never by itself.
    void defaults() {
        DialogRig rig(3000);
        PaymentMethodDialog* d = rig.open(std::nullopt);
        QVERIFY(d);
        QVERIFY(d->referralTile() && d->referralTile()->isVisible());
        QCOMPARE(d->providerTiles().size(), 2);
        QCOMPARE(d->choice(), std::optional<QString>(u"click"_s));
        // Index 1 is Click, since the built-in list puts Payme first.
        QVERIFY(d->providerTiles()[1]->isSelected() && !d->referralTile()->isSelected());
        QCOMPARE(d->buyButton()->text(), u"Xarid qilish"_s);
        QVERIFY(d->buyButton()->isEnabled());
        QVERIFY(overlaytest::labelTexts(d).contains(u"Referal hisob — 3 000 UZS"_s));
        QCOMPARE(d->providerLogos()[0]->picture(), u":/bexlora/icons/svg/payme.svg"_s);
        // Keyboard: Space on Payme's tile chooses it, Space on the buy button closes with it.
        d->providerTiles()[0]->setFocus();
        QTest::keyClick(d->providerTiles()[0], Qt::Key_Space);
        QCOMPARE(d->choice(), std::optional<QString>(u"payme"_s));
        d->buyButton()->setFocus();
        QTest::keyClick(d->buyButton(), Qt::Key_Space);
        rig.ui.settle();
        // Checked first because the next line dereferences the outer optional, which is empty
        // while the dialog is still open.
        QVERIFY(rig.answer->has_value());
        QCOMPARE(**rig.answer, std::optional<QString>(u"payme"_s));
    }

    // The rows sit around the boundary: 5000 of 10000 is short, exactly 10000 is enough. The
    // column is a plain double, so -1 marks "no amount required" and becomes nullopt in the test.
    void shortfall_data() {
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<double>("required");
        QTest::addColumn<bool>("isShort");
        QTest::newRow("5 000 of 10 000") << qint64(5000) << 10000.0 << true;
        QTest::newRow("equal is not short") << qint64(10000) << 10000.0 << false;
        QTest::newRow("more") << qint64(12000) << 10000.0 << false;
        QTest::newRow("no amount required") << qint64(0) << -1.0 << false;
    }
    void shortfall() {
        QFETCH(qint64, balance);
        QFETCH(double, required);
        QFETCH(bool, isShort);
        DialogRig rig(balance);
        PaymentMethodDialog* d = rig.open(required < 0 ? std::nullopt : std::optional<double>(required));
        QVERIFY(d);
        // The referral balance has to be picked by hand, as a shortfall counts only while it is
        // the choice.
        QTest::keyClick(d->referralTile(), Qt::Key_Space);
        QCOMPARE(d->choice(), std::optional<QString>(u"referal_balance"_s));
        QCOMPARE(d->shortfallWarning()->isVisible(), isShort);
        // Compared in the rows without a shortfall too, so the label must carry its text even
        // while hidden.
        QCOMPARE(d->shortfallWarning()->text(), u"Referal hisobingizda yetarli mablag' mavjud emas"_s);
        QCOMPARE(d->buyButton()->isEnabled(), !isShort);
        // Back to a provider: no warning whatever the balance.
        QTest::keyClick(d->providerTiles()[0], Qt::Key_Space);
        QVERIFY(!d->shortfallWarning()->isVisible());
        QVERIFY(d->buyButton()->isEnabled());
    }

    void cancelGivesNothing() {
        DialogRig rig;
        // Set before opening, so the dialog's texts are built in Russian from the start.
        l10n::setLanguage(u"ru");
        PaymentMethodDialog* d = rig.open(std::nullopt, false);
        QVERIFY(d && !d->referralTile());
        QCOMPARE(d->buyButton()->text(), u"Купить"_s);
        QTest::keyClick(d->cancelButton(), Qt::Key_Space);
        rig.ui.settle();
        QVERIFY(rig.answer->has_value());
        // The outer value shows that the dialog closed, the empty inner one that cancelling
        // returns no code.
        QVERIFY(!rig.answer->value());
    }

    // Three cases in one list: a logo served over http, a logo address with another scheme, and
    // Payme's code in mixed case.
    void otherProviders() {
        DialogRig rig;
        QString base = rig.ui.rig.service.baseUrl();
        // Exactly one slash must stand between the base and the path, whichever way the base ends.
        if (!base.endsWith(u'/')) base += u'/';
        // The upper-case extension makes sure a vector logo is recognised whatever the case of its
        // address.
        rig.ui.rig.service.reply("GET", u"logos/UZUM.SVG"_s,
                                 devserver::Reply::text(200,
                                                        "<svg xmlns=\"http:/"
                                                        "/www.w3.org/2000/svg\" width=\"48\" height=\"26\">"
                                                        "<rect width=\"48\" height=\"26\" fill=\"#f00\"/></svg>",
                                                        "image/svg+xml"));
        Json providers = Json::parse(R"([
            {"code":"uzum","name":"Uzum","is_enabled":1},
            {"code":"octo","name":"Octo","display_name":"Octo Pay","is_enabled":1,"logo_url":"ftp:x/o.png"},
            {"code":"PayMe","name":"Payme","is_enabled":1,"is_default":1}])");
        // The service's address is known only at run time, so the logo's address is filled in
        // after parsing.
        providers[0]["logo_url"] = (base + u"logos/UZUM.SVG"_s).toStdString();
        rig.ui.rig.service.reply("GET", u"api/mobile/payment-providers"_s,
                                 devserver::Reply::json(200, Json{{"data", providers}}));
        AppColors::setBrightness(Brightness::Dark);
        PaymentMethodDialog* d = rig.open(std::nullopt, false);
        QVERIFY(d);
        const QList<ProviderLogo*> logos = d->providerLogos();
        QCOMPARE(logos.size(), 3);
        QVERIFY(logos[0]->logo() && logos[0]->logo()->isVector());
        // Being a vector is known from the address at once, while the picture arrives later and
        // has to be waited for.
        QVERIFY(rig.ui.runUntil([&] { return logos[0]->logo()->hasPicture(); }));
        QCOMPARE(logos[0]->label()->text(), u"Uzum"_s);
        QVERIFY(!logos[1]->logo());
        // The display name wins over the plain name "Octo".
        QCOMPARE(logos[1]->label()->text(), u"Octo Pay"_s);
        QCOMPARE(logos[2]->picture(), u":/bexlora/icons/svg/payme_dark.svg"_s);
        // The default flag selects the third entry rather than the first, and the choice keeps the
        // service's spelling although the picture was found regardless of case.
        QCOMPARE(d->choice(), std::optional<QString>(u"PayMe"_s));
    }
};

BEXLORA_TEST(PaymentMethodDialogTest)
#include "payment_method_dialog_test.moc"
