/*
 * Fills the community room with four prepared messages and saves three pictures of it: the thread,
 * the reply banner and the report dialog. No pixels are compared; the checks are that four rows
 * loaded, that the dialog is open and that saving gave a non-empty result. One view serves all
 * three pictures, so the order counts: the banner opened for the second is not closed before the
 * third.
 */
#include "features/community/presentation/community_chat_view.h"

#include "core/state/container.h"
#include "features/community/community_test_support.h"
#include "features/community/presentation/community_thread_model.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "theme/app_theme.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace communitytest;
using namespace community;

class CommunityChatViewScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void room() {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
        // A failing QCOMPARE or QVERIFY returns from the slot at once, so the language is put back
        // by a guard and not by a last line.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        testkit::RecordingNavigator nav;
        Rig rig;
        rig.extraOverrides = {navigatorProvider.overrideWithInstance(nav)};
        rig.start();
        rig.signIn(1);
        Json list = Json::array();
        list.push_back(messageJson(1, 7, "Assalomu alaykum! **Yangi** narxlar bormi?", "2026-01-04T09:00:00Z"));
        list.push_back(messageJson(2, 1, "Ha, ertaga _yuboraman_.", "2026-01-05T10:00:00Z"));
        Json reply = messageJson(3, 8, "Bu xabar yashirilgan xabarga javob", "2026-01-05T10:05:00Z");
        reply["shop"] = Json{{"name", "Do'kon Ali"}};
        // Message 99 is not in the list and is marked hidden, so the quote has only this JSON to
        // draw from.
        reply["reply_to"] = Json{{"id", 99}, {"author_name", "Vali"}, {"excerpt", "x"}, {"hidden", true}};
        list.push_back(reply);
        Json quote = messageJson(4, 9, "<b>x</b> tags stay as text", "2026-01-05T10:07:00Z");
        quote["reply_to"] =
            Json{{"id", 1}, {"author_name", "Ali"}, {"excerpt", "Assalomu alaykum! **Yangi** narxlar bormi?"}};
        list.push_back(quote);
        rig.service.reply("GET", messagesRoute, devserver::Reply::json(200, pageJson(list)));
        rig.service.reply("GET", unreadRoute, devserver::Reply::json(200, unreadJson(0)));
        rig.service.reply("POST", readRoute, Reply::json(200, Json{{"success", true}}));
        widgettest::HostFixture host({1000, 700});
        auto* view = host.setContent(new CommunityChatView(rig.container()));
        rig.tc->runUntil([&] { return rig.tc->clock().realWorkInFlight() == 0; }, 0);
        rig.tc->settle();
        QCoreApplication::processEvents();
        QCOMPARE(view->model()->rowCount(), 4);
        QVERIFY(!testkit::saveScreenshot(host.window.get(), u"community_room"_s).isEmpty());
        // Rows count from 0: row 2 is message 3, the one with a shop name.
        view->startReply(2);
        QCoreApplication::processEvents();
        QVERIFY(!testkit::saveScreenshot(host.window.get(), u"community_reply_banner"_s).isEmpty());
        view->report(0);
        QCoreApplication::processEvents();
        QVERIFY(overlaytest::topDialog(*host.host));
        QVERIFY(!testkit::saveScreenshot(host.window.get(), u"community_report_dialog"_s).isEmpty());
        overlaytest::topDialog(*host.host)->dismiss();
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
BEXLORA_TEST(CommunityChatViewScreenshotTest)
#include "community_chat_view_screenshot_test.moc"
