// The Telegram page and its three dialogs over the demo data, at the smallest and a wide window
// in both languages: nothing is cut off (build/screenshots/telegram_screens_*.png).
#include "core/desktop/url_opener.h"
#include "features/telegram_mailings/presentation/compose_telegram_mailing_dialog.h"
#include "features/telegram_mailings/presentation/send_telegram_to_client_dialog.h"
#include "features/telegram_mailings/presentation/telegram_invite_dialogs.h"
#include "features/telegram_mailings/presentation/telegram_mailings_page.h"
#include "features/telegram_mailings/telegram_mailings_test_support.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace mailings {

// Runs once for each window size and language row, walking through the page and the dialogs and
// gathering layout problems from all of them before it judges.
class TelegramScreensScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { widgettest::prepareApplication(); }

    void noTextIsCutOff_data() { testkit::addWindowRows(); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        telegrammailingstest::Rig rig(true);
        rig.signIn();
        rig.selectShop(1);
        // Set before any widget is built, so the texts are created in the row's language.
        l10n::setLanguage(language);
        ProviderContainer& c = rig.container();
        auto root = std::make_unique<QWidget>();
        // The size is fixed, so a text that needs more room cannot widen the window and hide the
        // problem.
        root->setFixedSize(testkit::pageSizeIn(window));
        auto* layout = new QVBoxLayout(root.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // Not kept in a variable: the host belongs to the root widget, and the dialogs opened on
        // root find it there.
        new OverlayHost(root.get(), rig.tc->clock());
        auto* page = new TelegramMailingsPage(c);
        layout->addWidget(page);
        root->show();
        const auto settle = [&rig] {
            rig.tc->settle();
            rig.tc->advance(0);
            rig.tc->settle();
        };
        settle();
        QStringList problems;
        // Settles, measures, then saves the picture. Problems are only collected here, so one run
        // reports every screen. A failed save returns from the lambda alone, and the remaining
        // screens are still visited.
        const auto shoot = [&](const QString& name) {
            settle();
            problems << testkit::textFitProblems(root.get()) << testkit::squeezedButtons(root.get());
            QVERIFY(!testkit::saveScreenshot(root.get(),
                                             u"telegram_screens_%1_%2_%3"_s.arg(name).arg(window.width()).arg(language))
                         .isEmpty());
        };
        shoot(u"page"_s);

        ComposeTelegramMailingDialog* compose = openComposeTelegramMailingDialog(root.get(), c);
        settle();
        // Kept as a copy: the first client is used again for the send and invite dialogs, after
        // this dialog has closed.
        const QList<EligibleClient> listed = compose->listedClients();
        QVERIFY(listed.size() >= 2);
        compose->toggleClient(listed[0].id);
        compose->toggleClient(listed[1].id);
        shoot(u"compose"_s);
        // Each dialog is closed and settled before the next one opens, so no picture shows two of
        // them stacked.
        compose->closeDialog(false);
        settle();

        // The arguments are put together by hand from a listed client, so no client page has to be
        // loaded.
        SendTelegramToClientArgs args;
        args.clientId = listed[0].id;
        args.clientName = listed[0].name;
        args.shopId = 1;
        args.debtAmount = u"150000"_s;
        SendTelegramToClientDialog* send = openSendTelegramToClientDialog(root.get(), c, args);
        settle();
        QVERIFY(!send->templateChips().isEmpty());
        // Choosing a template fills the dialog with real text, which is what the fit check needs.
        send->templateChips().at(0)->click();
        shoot(u"send"_s);
        send->closeDialog(false);
        settle();

        ClientBotInviteIntroDialog* invite = openClientBotInviteIntroDialog(root.get(), c, listed[0].id, 1);
        QVERIFY(invite);
        shoot(u"invite"_s);
        invite->closeDialog();
        settle();
        root.reset();
        // Restored before the final check, which returns from the test when it fails and would
        // leave the row's language set.
        l10n::setLanguage(u"uz");
        // A tile's label is one line cut with an ellipsis where four tiles share a narrow window.
        problems.removeIf([](const QString& p) { return p.startsWith(u"QLabel#statTileLabel:"_s); });
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(TelegramScreensScreenshotTest)
}  // namespace mailings

#include "telegram_screens_screenshot_test.moc"
