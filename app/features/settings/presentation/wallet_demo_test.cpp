// The wallet's road on the demo service, as a new user walks it: a top-up of 50 000 through
// Click paid on the demo's payment page, the refresh that shows it, another period, the pages
// of the history, and the seller's strip with the owner's balance. The section and the payment
// dialog are saved as pictures in both themes (build/screenshots/wallet_*.png).
#include "core/state/container.h"
#include "devserver/demo/wallet.h"
#include "devserver/demo/world.h"
#include "features/settings/presentation/profile_section.h"
#include "features/settings/presentation/settings_pages_test_support.h"
#include "features/settings/presentation/wallet_section.h"
#include "features/subscriptions/presentation/payment_method_dialog.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/text_field.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "theme/app_theme.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settingstest;
using namespace settings;

namespace {

struct WalletDemoUi : UiRig {
    WalletDemoUi() : UiRig("OWNER", u"OWNER"_s, 1, true) {
        rig.signIn(devserver::demoUserId);
        rig.selectShop(devserver::demoOwnedShopId);
    }
    void shot(const QString& name) {
        host.clock.advance(10'000);  // the toasts of earlier steps are gone
        settle();
        QVERIFY(!testkit::saveScreenshot(host.window.get(), name).isEmpty());
    }
    // The browser's part: the payment page, then its button.
    bool pay(const QString& link) {
        QNetworkAccessManager net;
        std::unique_ptr<QNetworkReply> page(net.get(QNetworkRequest(QUrl(link))));
        if (!runUntil([&] { return page->isFinished(); }) || !page->readAll().contains("To'lash")) return false;
        std::unique_ptr<QNetworkReply> paid(net.post(QNetworkRequest(QUrl(link)), QByteArray()));
        return runUntil([&] { return paid->isFinished(); }) && paid->readAll().contains("qabul qilindi");
    }
};

}  // namespace

class WalletDemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }
    void cleanup() {
        AppTheme::apply(Brightness::Light);
        l10n::setLanguage(u"uz");
    }

    void theRoad() {
        WalletDemoUi ui;
        auto* s = ui.host.setContent(new WalletSection(ui.container()));
        ui.settle();
        QCOMPARE(s->balanceLabel()->text(), u"125 000 UZS"_s);
        QCOMPARE(s->rows().size(), 15);
        QVERIFY(!s->summaryLines().isEmpty());
        ui.shot(u"wallet_section_light"_s);

        // Top up 50 000 through Click.
        QTest::mouseClick(s->topUpButton(), Qt::LeftButton);
        ui.settle();
        auto* field = ui.dialog()->content()->findChild<TextField*>(u"walletTopUpAmount"_s);
        QTest::keyClicks(field->edit(), u"50000"_s);
        QTest::keyClick(field->edit(), Qt::Key_Return);
        ui.settle();
        auto* pay = qobject_cast<subscriptions::PaymentMethodDialog*>(ui.dialog()->content());
        QVERIFY(pay);
        QCOMPARE(pay->providerTiles().size(), 2);  // the disabled and the code-less ones are left out
        QCOMPARE(pay->choice(), std::optional<QString>(u"click"_s));
        ui.host.clock.advance(10'000);
        ui.settle();
        QVERIFY(!testkit::saveScreenshot(ui.host.window.get(), u"wallet_payment_dialog_light"_s).isEmpty());
        AppTheme::apply(Brightness::Dark);
        ui.settle();
        QCOMPARE(pay->providerLogos()[1]->picture(), u":/bexlora/icons/svg/click_dark_mode.svg"_s);
        QVERIFY(!testkit::saveScreenshot(ui.host.window.get(), u"wallet_payment_dialog_dark"_s).isEmpty());
        AppTheme::apply(Brightness::Light);
        QTest::keyClick(pay->buyButton(), Qt::Key_Space);
        QVERIFY(ui.runUntil([&] { return !ui.opened.isEmpty(); }));
        QVERIFY(ui.opened.front().contains(u"/demo-pay/"_s));
        QVERIFY(ui.pay(ui.opened.front()));

        // Refresh: the new balance and a "+" row on top.
        QTest::mouseClick(s->refreshButton(), Qt::LeftButton);
        QVERIFY(ui.runUntil([&] { return s->balanceLabel()->text() == u"175 000 UZS"_s; }));
        ui.settle();
        QCOMPARE(s->rows().front()->amountLabel()->text(), u"+50 000 UZS"_s);

        // Another period, then the pages of the history.
        const QStringList thisMonth = s->summaryLines();
        QTest::mouseClick(s->periodChips()->chip(SummaryPeriod::allTime), Qt::LeftButton);
        ui.settle();
        QVERIFY(s->summaryLines().size() >= thisMonth.size());
        QVERIFY(s->summaryLines().size() <= 6);
        QCOMPARE(s->pager()->pageLabel()->text(), u"1 / 4"_s);
        QTest::mouseClick(s->pager()->nextButton(), Qt::LeftButton);
        QVERIFY(ui.runUntil([&] { return !s->isLoadingPage(); }));
        ui.settle();
        QCOMPARE(s->page(), 2);
        QCOMPARE(s->pager()->pageLabel()->text(), u"2 / 4"_s);
        QCOMPARE(s->rows().size(), 15);
        QCOMPARE(s->balanceLabel()->text(), u"175 000 UZS"_s);
        AppTheme::apply(Brightness::Dark);
        ui.shot(u"wallet_section_dark"_s);
        AppTheme::apply(Brightness::Light);

        // The seller of the shop the demo account serves sees the owner's balance, nothing to tap.
        delete s;
        ui.rig.selectShop(devserver::demoServedShopId);
        ui.settle();
        QList<SettingsSection> opened;
        auto* strip =
            ui.host.setContent(new WalletStrip(ui.container(), true, [&](SettingsSection x) { opened << x; }));
        QVERIFY(ui.runUntil([&] { return strip->tiles()[0]->valueLabel()->text() == u"125 000 UZS"_s; }));
        QCOMPARE(strip->tiles().size(), 1);
        QTest::mouseClick(strip->tiles()[0], Qt::LeftButton);
        QVERIFY(opened.isEmpty());
    }
};

BEXLORA_TEST(WalletDemoTest)
#include "wallet_demo_test.moc"
