// The chats page with an open chat, the invitations page and the accept sheet at the smallest
// and a wide window in both languages: nothing is cut off (build/screenshots/shop_chat_*.png).
#include "features/shop_chat/presentation/shop_chat_invitations_model.h"
#include "features/shop_chat/presentation/shop_chat_invitations_page.h"
#include "features/shop_chat/presentation/shop_chat_pages_test_support.h"
#include "features/shop_chat/presentation/shop_chats_page.h"
#include "shared/l10n/l10n.h"
#include "testkit/screens.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QListView>

using namespace Qt::StringLiterals;
using chatpagestest::Rig;

// One screen of 1920 by 1080 at the origin holds the windows this test opens.
BEXLORA_TEST_SCREENS({{"main", 0, 0, 1920, 1080}})

namespace {

// Call it before a page is shown, since the pages load what the world holds at that moment. Chat 1
// is the one opened later, so only it gets messages.
void fillChatShotWorld(Rig& rig) {
    // A long name, a two-digit unread count and the muted mark share one row, which leaves the
    // text the least room.
    Json muted = chatpagestest::chat(2, "Nur Ulgurji Savdo Markazi Chilonzor filiali", 12, "Narxlar o'zgardi");
    muted["is_muted"] = true;
    Json ended = chatpagestest::chat(3, "Olmazor", 0, "Rahmat");
    ended["status"] = "ended";
    rig.world->chats = {chatpagestest::chat(1, "Baraka Savdo", 3, "Ertaga ertalab olib ketaman, tayyorlab qo'ying"),
                        muted, ended, chatpagestest::chat(4, "Sardor", 0)};
    // Listed newest first, ids 14 down to 10, with text from both sides, a sale card and the start
    // pill, so each kind of view is measured.
    rig.world->messages[1] = {
        chatpagestest::message(14, false, "Ertaga ertalab olib ketaman, tayyorlab qo'ying", "2025-03-07T10:05:00"),
        chatpagestest::message(13, true, "Yaxshi, 20 qop un va 5 quti yog' tayyor turadi", "2025-03-07T09:58:00"),
        Json{{"id", 12},
             {"kind", "sale"},
             {"side", "theirs"},
             {"amount", "1250000"},
             {"currency", {{"code", "UZS"}}},
             {"author", {{"name", "Aziz"}}},
             {"created_at", "2025-03-07T09:40:00"}},
        chatpagestest::message(11, false, "Salom! Bugun nima bor?", "2025-03-07T09:30:00"),
        Json{{"id", 10}, {"kind", "chat_started"}, {"is_service", true}, {"created_at", "2025-03-06T18:00:00"}}};
    // The second name is the long one; its row is clicked further down to open the accept sheet.
    rig.world->invitations = {chatpagestest::invitation(1, "Baraka Savdo"),
                              chatpagestest::invitation(2, "Toshkent Ulgurji Oziq-ovqat Bozori Yunusobod filiali")};
    rig.world->eligible = {Json{{"id", 3}, {"name", "Bir"}}, Json{{"id", 4}, {"name", "Ikki"}}};
}

}  // namespace

class ShopChatPagesScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    // One row per window size and language; the test fetches both columns by name.
    void noTextIsCutOff_data() { testkit::addWindowRows(); }
    void noTextIsCutOff() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        Rig rig;
        fillChatShotWorld(rig);
        l10n::setLanguage(language);
        // QVERIFY returns early on failure, so a guard puts Uzbek back for the tests that follow.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        // Goes into the picture's file name: a window 1280 wide in uz gives 1280_uz, so rows do
        // not overwrite each other.
        const QString size = u"%1_%2"_s.arg(window.width()).arg(language);
        ShopChatRouteArgs args;
        args.chatId = 1;
        args.type = u"client"_s;
        args.counterpartyId = 101;
        auto* chats = rig.show(new ShopChatsPage(rig.container(), args), testkit::pageSizeIn(window));
        QStringList problems = testkit::textFitProblems(chats);
        QVERIFY(!testkit::saveScreenshot(chats, u"shop_chat_chats_"_s + size).isEmpty());
        // Each page is deleted and the loop settled before the next one is shown, so only one page
        // is alive at a time.
        delete chats;
        rig.settle();

        auto* list = rig.show(new ShopChatsPage(rig.container(), ShopChatRouteArgs{}));
        problems << testkit::textFitProblems(list);
        QVERIFY(!testkit::saveScreenshot(list, u"shop_chat_list_"_s + size).isEmpty());
        delete list;
        rig.settle();

        auto* invitations = rig.show(new ShopChatInvitationsPage(rig.container()));
        problems << testkit::textFitProblems(invitations);
        QVERIFY(!testkit::saveScreenshot(invitations, u"shop_chat_invitations_"_s + size).isEmpty());
        // Index 1 is the second invitation, the one with the long shop name.
        QTest::mouseClick(invitations->list()->viewport(), Qt::LeftButton, {},
                          invitations->list()->visualRect(invitations->model()->index(1)).center());
        rig.settle();
        QVERIFY(rig.host->topDialog());
        problems << testkit::textFitProblems(rig.host->topDialog()) << testkit::squeezedButtons(rig.host->topDialog());
        // The whole window is captured here, because the sheet lies over the page.
        QVERIFY(!testkit::saveScreenshot(rig.window.get(), u"shop_chat_accept_"_s + size).isEmpty());
        rig.host->topDialog()->dismiss();
        rig.settle();
        // Problems are gathered to the end, so cut-off text on one page does not stop the later
        // pictures from being saved.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

BEXLORA_TEST(ShopChatPagesScreenshotTest)
#include "shop_chats_page_screenshot_test.moc"
