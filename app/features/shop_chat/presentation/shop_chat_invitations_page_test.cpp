/*
 * Drives the invitations page by mouse and keys against a scripted service and checks what the
 * user sees, which requests go out and where the navigator is sent. Each case fills the rig's
 * world or replies first, shows the page, clicks a row and works the sheet found in the top
 * dialog. Calls to settle stand between the steps, because loads and sheet answers finish
 * asynchronously. The final checks usually pair navigation with toasts, since an answer should
 * lead to one of them or to neither.
 */
#include "features/shop_chat/presentation/shop_chat_invitations_page.h"

#include "features/shop_chat/presentation/shop_chat_invitations_model.h"
#include "features/shop_chat/presentation/shop_chat_pages_test_support.h"
#include "features/shop_chat/presentation/widgets/invitation_accept_sheet.h"
#include "features/shop_chat/presentation/widgets/message_sheets.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/error_view.h"
#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using chatpagestest::Rig;
using testkit::Reply;

namespace {

// Null both when no dialog is open and when the top one holds something else, such as the prompt
// for a decline reason.
InvitationAcceptSheet* invitationSheetOf(Rig& rig) {
    OverlayDialog* top = rig.host->topDialog();
    return top ? top->findChild<InvitationAcceptSheet*>() : nullptr;
}

// Both books say 10, the gap is 0 and agreed is true, so the accept button works without choosing
// a side first. Call it before the row is clicked, as the sheet asks for the preview once open.
void scriptAgreedPreview(Rig& rig) {
    const Json row{{"currency_code", "UZS"}, {"host_buyer_owes", "10"}, {"guest_buyer_owes", "10"}, {"gap", "0"}};
    rig.service.reply("GET", u"api/mobile/chat-invitations/{id}/preview"_s,
                      Reply::json(200, Json{{"success", true},
                                            {"data", {{"opening_balance", Json::array({row})}, {"agreed", true}}}}));
}

// By keys: Tab to the list, then Space on the row.
void clickInvitationRow(ShopChatInvitationsPage* page, int row, bool byKeys = false) {
    if (byKeys) {
        // A failing QVERIFY returns from this helper only; the calling test runs on with no sheet
        // open.
        QVERIFY(widgettest::tabTo(page->list()));
        return widgettest::keyOnRow(page->list(), row, Qt::Key_Space);
    }
    // The click goes to the viewport, because visualRect gives its rectangle in viewport
    // coordinates.
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {},
                      page->list()->visualRect(page->model()->index(row)).center());
}

}  // namespace

class ShopChatInvitationsPageTest : public QObject {
    Q_OBJECT
private slots:
    void listsTheInvitationsOrSaysThereAreNone() {
        Rig rig;
        rig.world->invitations = {chatpagestest::invitation(1, "Baraka Savdo"), chatpagestest::invitation(2, "Nur")};
        auto* page = rig.show(new ShopChatInvitationsPage(rig.container()));
        // Watches the model for the rest of the case, so the refresh to an empty list is checked
        // against the item model rules too.
        QAbstractItemModelTester tester(page->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(page->stack()->page(), AsyncStack::Page::Content);
        QVERIFY(page->list()->isVisible());
        QCOMPARE(page->model()->rowCount(), 2);
        QCOMPARE(page->model()->data(page->model()->index(0)).toString(), u"Baraka Savdo sizni chatga taklif qildi"_s);
        QCOMPARE(page->model()->data(page->model()->index(1), ShopChatInvitationsModel::InvitedByRole).toString(),
                 u"Aziz Karimov"_s);
        // The page keeps its two rows until the refresh asks again; only that second load sees the
        // empty world.
        rig.world->invitations.clear();
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(!page->list()->isVisible());
        QVERIFY(page->emptyState()->isVisible());
        QCOMPARE(page->emptyState()->title(), u"Takliflar yo'q"_s);
    }

    void aFailedLoadOffersARetry() {
        Rig rig;
        rig.world->invitationsFailure = Reply::json(500, Json{{"message", "Server xatosi"}});
        auto* page = rig.show(new ShopChatInvitationsPage(rig.container()));
        rig.tc->advance(60'000);  // past the loader's own retries
        rig.settle();
        QCOMPARE(page->stack()->page(), AsyncStack::Page::Error);
        // The text comes from the message in the 500 reply's body.
        QCOMPARE(page->stack()->errorView()->message(), u"Server xatosi"_s);
        // The failure is lifted before the retry is clicked, so the load which that click starts
        // is the one that succeeds.
        rig.world->invitationsFailure.reset();
        rig.world->invitations = {chatpagestest::invitation(1, "Baraka Savdo")};
        QTest::mouseClick(page->stack()->errorView()->retryButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(page->stack()->page(), AsyncStack::Page::Content);
        QCOMPARE(page->model()->rowCount(), 1);
    }

    void acceptingOpensTheNewChat_data() {
        QTest::addColumn<bool>("byKeys");
        // The same flow runs twice, as a row has to open from the keyboard just as it does from
        // the mouse.
        QTest::newRow("mouse") << false;
        QTest::newRow("keys") << true;
    }
    void acceptingOpensTheNewChat() {
        QFETCH(bool, byKeys);
        Rig rig;
        scriptAgreedPreview(rig);
        rig.world->invitations = {chatpagestest::invitation(4, "Baraka Savdo")};
        rig.world->chats = {chatpagestest::chat(7, "Baraka Savdo")};
        auto* page = rig.show(new ShopChatInvitationsPage(rig.container()));
        clickInvitationRow(page, 0, byKeys);
        rig.settle();
        InvitationAcceptSheet* sheet = invitationSheetOf(rig);
        QVERIFY(sheet);
        QCOMPARE(sheet->titleLabel()->text(), u"Baraka Savdo · Aziz Karimov"_s);
        QVERIFY(sheet->acceptButton()->isEnabled());
        // Emptied while the sheet is open: the row can then only vanish from the page if accepting
        // loads the invitations again.
        rig.world->invitations.clear();
        // Counted after the page's first load, so a higher number at the end proves a reload.
        const int invitationLoads = rig.service.count("GET", chatpagestest::invitationsRoute);
        QTest::mouseClick(sheet->acceptButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(!rig.host->topDialog());
        QCOMPARE(rig.service.lastRequest("POST", chatpagestest::acceptRoute)->params.value(u"id"_s), u"4"_s);
        // The route is built from the chat's summary: chat 7 with its counterparty 107 as a
        // client. One entry in the list also means the navigator was moved just once.
        QCOMPARE(rig.nav.moves(), QStringList{u"/chats/7?type=client&cp=107"_s});
        QCOMPARE(page->model()->rowCount(), 0);
        QVERIFY(rig.service.count("GET", chatpagestest::invitationsRoute) > invitationLoads);
        // Arriving in the chat is the answer here, so no message is added to it.
        QVERIFY(rig.toasts().isEmpty());
    }

    void aChatThatCannotBeOpenedSaysItStarted() {
        Rig rig;
        scriptAgreedPreview(rig);
        rig.world->invitations = {chatpagestest::invitation(4, "Baraka Savdo", 3)};
        Json chat = chatpagestest::chat(7, "Baraka Savdo");
        // A chat's route needs the type and id of its counterparty. With that gone from the
        // summary the accept still succeeds, but the flow falls back to the message.
        chat.erase("counterparty");
        rig.world->chats = {chat};
        auto* page = rig.show(new ShopChatInvitationsPage(rig.container()));
        clickInvitationRow(page, 0);
        rig.settle();
        QTest::mouseClick(invitationSheetOf(rig)->acceptButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(rig.nav.calls.empty());
        QCOMPARE(rig.toasts(), QStringList{u"Chat boshlandi"_s});
    }

    void goingToTheOpenChatStartsNothing() {
        Rig rig;
        Json open = chatpagestest::invitation(4, "Baraka Savdo");
        // Shop 3 already has chat 30 with the host, so the sheet offers to go there. No preview is
        // scripted, as there is nothing to accept.
        open["blocked_shops"] = Json::array({Json{{"shop_id", 3}, {"chat_id", 30}}});
        rig.world->invitations = {open};
        auto* page = rig.show(new ShopChatInvitationsPage(rig.container()));
        clickInvitationRow(page, 0);
        rig.settle();
        QTest::mouseClick(invitationSheetOf(rig)->openChatButton(), Qt::LeftButton);
        rig.settle();
        // Chat 30 is not in the list: it cannot be opened, and it did not just start either.
        QCOMPARE(rig.service.lastRequest("GET", chatpagestest::summaryRoute)->params.value(u"chat"_s), u"30"_s);
        QVERIFY(rig.nav.calls.empty());
        QVERIFY(rig.toasts().isEmpty());
    }

    void aDeclineOrADismissalShowsNothing() {
        Rig rig;
        scriptAgreedPreview(rig);
        rig.world->invitations = {chatpagestest::invitation(4, "Baraka Savdo")};
        auto* page = rig.show(new ShopChatInvitationsPage(rig.container()));
        clickInvitationRow(page, 0);
        rig.settle();
        // First half: closing the sheet without an answer must leave the row in place, since it is
        // clicked again below.
        rig.host->topDialog()->dismiss();
        rig.settle();
        // Taken after the dismissal, so loads caused by it are not counted as the decline's.
        const int invitationLoads = rig.service.count("GET", chatpagestest::invitationsRoute);
        clickInvitationRow(page, 0);
        rig.settle();
        rig.world->invitations.clear();
        QTest::mouseClick(invitationSheetOf(rig)->declineButton(), Qt::LeftButton);
        rig.settle();
        // Declining opens a second dialog for the reason, which is now the top one. Confirming it
        // has to close both, as the check for no top dialog shows.
        auto* prompt = rig.host->topDialog()->findChild<ChatPromptSheet*>();
        QVERIFY(prompt);
        prompt->field()->setPlainText(u"Kerak emas"_s);
        prompt->confirm();
        rig.settle();
        QVERIFY(!rig.host->topDialog());
        QCOMPARE(rig.bodyOf("POST", chatpagestest::declineRoute), R"({"reason":"Kerak emas"})");
        QVERIFY(rig.service.count("GET", chatpagestest::invitationsRoute) > invitationLoads);
        QCOMPARE(page->model()->rowCount(), 0);
        QVERIFY(rig.nav.calls.empty());
        QVERIFY(rig.toasts().isEmpty());
    }

    void whoMayAccept() {
        Rig rig;
        // The user may answer for shops 3 and 4. Invitation 5 is addressed to shop 9, which is not
        // among them, and invitation 6 to shop 4, which is.
        rig.world->eligible = {Json{{"id", 3}, {"name", "Bir"}}, Json{{"id", 4}, {"name", "Ikki"}}};
        rig.world->invitations = {chatpagestest::invitation(5, "Nur", 9), chatpagestest::invitation(6, "Olma", 4)};
        auto* page = rig.show(new ShopChatInvitationsPage(rig.container()));
        // Addressed to a shop the user may not answer for.
        clickInvitationRow(page, 0);
        rig.settle();
        QVERIFY(invitationSheetOf(rig)->cannotAcceptNote()->isVisible());
        // The first sheet has to go before the next click, or the lookups below could find it
        // instead of the second one.
        rig.host->topDialog()->dismiss();
        rig.settle();
        clickInvitationRow(page, 1);
        rig.settle();
        QVERIFY(!invitationSheetOf(rig)->cannotAcceptNote()->isVisible());
        // Shop 4 is chosen although shop 3 comes first in the list: the shop the invitation names
        // wins over the order.
        QCOMPARE(invitationSheetOf(rig)->selectedShop(), std::optional<qint64>(4));
    }

    void aPageClosedWhileTheSheetAnswersStaysQuiet() {
        Rig rig;
        scriptAgreedPreview(rig);
        rig.world->invitations = {chatpagestest::invitation(4, "Baraka Savdo")};
        rig.world->chats = {chatpagestest::chat(7, "Baraka Savdo")};
        // The summary is held back by 1000, which keeps the coroutine waiting after the sheet has
        // closed. That is the gap in which the page is deleted.
        rig.service.reply("GET", chatpagestest::summaryRoute,
                          Reply::json(200, Json{{"data", chatpagestest::chat(7, "Baraka Savdo")}}).after(1000));
        QPointer<ShopChatInvitationsPage> page = rig.show(new ShopChatInvitationsPage(rig.container()));
        clickInvitationRow(page, 0);
        rig.settle();
        QTest::mouseClick(invitationSheetOf(rig)->acceptButton(), Qt::LeftButton);
        rig.settle();
        // The accept has gone through by now, but its summary has not arrived, so the page goes
        // while openShopChatInvitation is still under way.
        delete page.data();
        // Brings the late reply in. With the page gone it must cause neither a move nor a toast,
        // even though chat 7 could be opened.
        rig.tc->advance(1000);
        rig.settle();
        QVERIFY(rig.nav.calls.empty());
        QVERIFY(rig.toasts().isEmpty());
    }
};

BEXLORA_TEST(ShopChatInvitationsPageTest)
#include "shop_chat_invitations_page_test.moc"
