#include "features/shop_chat/presentation/shop_chat_invitations_page.h"

#include "features/shop_chat/presentation/shop_chat_accept_sheet.h"
#include "features/shop_chat/presentation/shop_chat_invitations_model.h"
#include "features/shop_chat/presentation/shop_chat_pages_test_support.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/error_view.h"
#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;
using chatpagestest::Rig;
using testkit::Reply;

namespace {

ShopChatAcceptSheet* invitationSheetOf(Rig& rig) {
    OverlayDialog* top = rig.host->topDialog();
    return top ? qobject_cast<ShopChatAcceptSheet*>(top->content()) : nullptr;
}

void clickInvitationRow(ShopChatInvitationsPage* page, int row) {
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
        QAbstractItemModelTester tester(page->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(page->stack()->page(), AsyncStack::Page::Content);
        QVERIFY(page->list()->isVisible());
        QCOMPARE(page->model()->rowCount(), 2);
        QCOMPARE(page->model()->data(page->model()->index(0)).toString(), u"Baraka Savdo sizni chatga taklif qildi"_s);
        QCOMPARE(page->model()->data(page->model()->index(1), ShopChatInvitationsModel::InvitedByRole).toString(),
                 u"Aziz Karimov"_s);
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
        QCOMPARE(page->stack()->errorView()->message(), u"Server xatosi"_s);
        rig.world->invitationsFailure.reset();
        rig.world->invitations = {chatpagestest::invitation(1, "Baraka Savdo")};
        QTest::mouseClick(page->stack()->errorView()->retryButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(page->stack()->page(), AsyncStack::Page::Content);
        QCOMPARE(page->model()->rowCount(), 1);
    }

    void acceptingOpensTheNewChat() {
        Rig rig;
        rig.world->invitations = {chatpagestest::invitation(4, "Baraka Savdo")};
        rig.world->chats = {chatpagestest::chat(7, "Baraka Savdo")};
        auto* page = rig.show(new ShopChatInvitationsPage(rig.container()));
        clickInvitationRow(page, 0);
        rig.settle();
        ShopChatAcceptSheet* sheet = invitationSheetOf(rig);
        QVERIFY(sheet);
        QVERIFY(overlaytest::labelTexts(sheet).contains(u"Baraka Savdo sizni chatga taklif qildi"_s));
        // One eligible shop: nothing to choose.
        QVERIFY(!sheet->shopChoice()->isVisible());
        rig.world->invitations.clear();
        const int listLoads = rig.service.count("GET", chatpagestest::listRoute);
        QTest::mouseClick(sheet->acceptButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(!rig.host->topDialog());
        QCOMPARE(rig.bodyOf("POST", chatpagestest::acceptRoute),
                 R"({"shop_id":3,"terms_version":"v1","platform":"desktop"})");
        QCOMPARE(rig.service.lastRequest("POST", chatpagestest::acceptRoute)->params.value(u"id"_s), u"4"_s);
        QCOMPARE(rig.nav.moves(), QStringList{u"/chats/7?type=client&cp=107"_s});
        QCOMPARE(page->model()->rowCount(), 0);
        QVERIFY(rig.service.count("GET", chatpagestest::listRoute) >= listLoads);
    }

    void aChatWithoutItsRecordSaysItStarted() {
        Rig rig;
        rig.world->invitations = {chatpagestest::invitation(4, "Baraka Savdo", 3)};
        Json chat = chatpagestest::chat(7, "Baraka Savdo");
        chat.erase("counterparty");
        rig.world->chats = {chat};
        auto* page = rig.show(new ShopChatInvitationsPage(rig.container()));
        clickInvitationRow(page, 0);
        rig.settle();
        QTest::mouseClick(invitationSheetOf(rig)->acceptButton(), Qt::LeftButton);
        rig.settle();
        // The invitation named its shop: none goes along.
        QCOMPARE(rig.bodyOf("POST", chatpagestest::acceptRoute), R"({"terms_version":"v1","platform":"desktop"})");
        QVERIFY(rig.nav.calls.empty());
        QCOMPARE(rig.toasts(), QStringList{u"Chat boshlandi"_s});
    }

    void declineSendsNoReasonAndReloads() {
        Rig rig;
        rig.world->invitations = {chatpagestest::invitation(4, "Baraka Savdo")};
        auto* page = rig.show(new ShopChatInvitationsPage(rig.container()));
        clickInvitationRow(page, 0);
        rig.settle();
        rig.world->invitations.clear();
        QTest::mouseClick(invitationSheetOf(rig)->declineButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(!rig.host->topDialog());
        QCOMPARE(rig.service.count("POST", chatpagestest::declineRoute), 1);
        QVERIFY(rig.service.lastRequest("POST", chatpagestest::declineRoute)->body.isEmpty() ||
                rig.bodyOf("POST", chatpagestest::declineRoute) == "{}");
        QCOMPARE(page->model()->rowCount(), 0);
        QVERIFY(rig.nav.calls.empty());
        QVERIFY(rig.toasts().isEmpty());
    }

    void aRefusalStaysInTheSheet() {
        Rig rig;
        rig.world->invitations = {chatpagestest::invitation(4, "Baraka Savdo")};
        rig.service.reply("POST", chatpagestest::acceptRoute,
                          Reply::json(422, Json{{"error", "opening_basis_required"}, {"message", "Balansni tanlang"}}));
        auto* page = rig.show(new ShopChatInvitationsPage(rig.container()));
        clickInvitationRow(page, 0);
        rig.settle();
        ShopChatAcceptSheet* sheet = invitationSheetOf(rig);
        QTest::mouseClick(sheet->acceptButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(invitationSheetOf(rig), sheet);
        QVERIFY(sheet->errorLabel()->isVisible());
        QCOMPARE(sheet->errorLabel()->text(), u"Balansni tanlang"_s);
        QVERIFY(sheet->acceptButton()->isEnabled());
        QVERIFY(rig.toasts().isEmpty());
        // Dismissed: the lists load again, nothing opens.
        rig.host->topDialog()->dismiss();
        rig.settle();
        QVERIFY(rig.nav.calls.empty());
    }

    void whoMayAccept() {
        Rig rig;
        rig.world->eligible = {Json{{"id", 3}, {"name", "Bir"}}, Json{{"id", 4}, {"name", "Ikki"}}};
        Json open = chatpagestest::invitation(4, "Baraka Savdo");
        open["blocked_shops"] = Json::array({Json{{"shop_id", 4}, {"chat_id", 30}}});
        rig.world->invitations = {open, chatpagestest::invitation(5, "Nur", 9)};
        auto* page = rig.show(new ShopChatInvitationsPage(rig.container()));
        clickInvitationRow(page, 0);
        rig.settle();
        ShopChatAcceptSheet* sheet = invitationSheetOf(rig);
        QVERIFY(sheet->shopChoice()->isVisible());
        QCOMPARE(sheet->shopChoice()->count(), 2);
        QVERIFY(sheet->acceptButton()->isEnabled());
        // A shop already in a chat with the host: the hint, and no accept.
        sheet->shopChoice()->setCurrentIndex(1);
        QVERIFY(sheet->hintLabel()->isVisible());
        QVERIFY(sheet->hintLabel()->text().contains(u"Baraka Savdo bilan allaqachon chatda"_s));
        QVERIFY(!sheet->acceptButton()->isEnabled());
        QVERIFY(sheet->declineButton()->isEnabled());
        sheet->shopChoice()->setCurrentIndex(0);
        QVERIFY(sheet->acceptButton()->isEnabled());
        rig.host->topDialog()->dismiss();
        rig.settle();
        // Addressed to a shop of which the user is not eligible.
        clickInvitationRow(page, 1);
        rig.settle();
        sheet = invitationSheetOf(rig);
        QVERIFY(!sheet->canAccept());
        QVERIFY(!sheet->acceptButton()->isEnabled());
        QVERIFY(sheet->hintLabel()->isVisible());
        QCOMPARE(rig.service.count("POST", chatpagestest::acceptRoute), 0);
    }

    void aPageClosedWhileTheSheetAnswersStaysQuiet() {
        Rig rig;
        rig.world->invitations = {chatpagestest::invitation(4, "Baraka Savdo")};
        rig.world->chats = {chatpagestest::chat(7, "Baraka Savdo")};
        rig.service.reply("GET", chatpagestest::summaryRoute,
                          Reply::json(200, Json{{"data", chatpagestest::chat(7, "Baraka Savdo")}}).after(1000));
        QPointer<ShopChatInvitationsPage> page = rig.show(new ShopChatInvitationsPage(rig.container()));
        clickInvitationRow(page, 0);
        rig.settle();
        QTest::mouseClick(invitationSheetOf(rig)->acceptButton(), Qt::LeftButton);
        rig.settle();
        delete page.data();
        rig.tc->advance(1000);
        rig.settle();
        QVERIFY(rig.nav.calls.empty());
        QVERIFY(rig.toasts().isEmpty());
    }
};

BEXLORA_TEST(ShopChatInvitationsPageTest)
#include "shop_chat_invitations_page_test.moc"
