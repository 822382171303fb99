// The road a new user walks in the demo: an invitation whose books differ, a first accept that
// finds them moved, whose figures are right, and the new chat; and the invitation of a partner
// the shop already chats with, which leads to that chat.
#include "core/shop/shop_test_support.h"
#include "devserver/demo/shop_chat.h"
#include "devserver/demo/shop_chat_joining.h"
#include "devserver/demo/world.h"
#include "features/shop_chat/presentation/shop_chat_invitations_model.h"
#include "features/shop_chat/presentation/shop_chat_invitations_page.h"
#include "features/shop_chat/presentation/shop_chats_page.h"
#include "features/shop_chat/presentation/widgets/chat_header.h"
#include "features/shop_chat/presentation/widgets/chat_mode_toggle.h"
#include "features/shop_chat/presentation/widgets/chat_net_bar.h"
#include "features/shop_chat/presentation/widgets/direction_cards.h"
#include "features/shop_chat/presentation/widgets/invitation_accept_sheet.h"
#include "features/shop_chat/presentation/widgets/link_accept_sheet.h"
#include "features/shop_chat/presentation/widgets/opening_balance_card.h"
#include "router/navigator.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The shop rig on demo data, with a real window and an overlay host for the sheets. It is built
// with start = false, because the navigator override has to be in place before start() runs.
struct JoiningDemoRig : shoptest::Rig {
    JoiningDemoRig() : shoptest::Rig(shoptest::RigOptions{.demo = true, .start = false}) {
        widgettest::prepareApplication();
        extraOverrides.push_back(navigatorProvider.overrideWithInstance(nav));
        start();
        // The user comes first and the shop after: the shop selected is one this demo user owns.
        signIn(devserver::demoUserId);
        selectShop(devserver::demoOwnedShopId);
        window.resize(1280, 800);
        // The layout installs itself on the window; showPage and the tests add their pages through
        // window.layout().
        new QVBoxLayout(&window);
        host = new OverlayHost(&window, tc->clock());
        window.show();
    }
    // Closes the dialogs from the top down, settling after each so that the next one becomes the
    // top before the loop looks again.
    ~JoiningDemoRig() {
        while (OverlayDialog* top = host->topDialog()) {
            top->dismiss();
            settle();
        }
        // Done in the body on purpose: members of the base are destroyed after nav and window, so
        // leaving it to the base would let it outlive both.
        tc.reset();
    }

    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }

    ShopChatInvitationsPage* showPage() {
        // Made without a parent; adding it to the layout gives it to the window, which then
        // deletes it.
        auto* page = new ShopChatInvitationsPage(container());
        window.layout()->addWidget(page);
        page->show();
        settle();
        return page;
    }

    // Looks the row up by invitation id, so the tests don't depend on the order of the demo list.
    // Returns null when the id is not listed or the click opened no accept sheet. The page has to
    // be shown already, because the click uses the row's place on screen.
    InvitationAcceptSheet* open(ShopChatInvitationsPage* page, qint64 invitationId) {
        for (int row = 0; row < page->model()->rowCount(); ++row)
            if (page->model()->at(row).id == invitationId) {
                QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {},
                                  page->list()->visualRect(page->model()->index(row)).center());
                settle();
                OverlayDialog* top = host->topDialog();
                return top ? top->findChild<InvitationAcceptSheet*>() : nullptr;
            }
        return nullptr;
    }

    testkit::RecordingNavigator nav;
    QWidget window;
    OverlayHost* host = nullptr;
};

}  // namespace

class ShopChatJoiningDemoTest : public QObject {
    Q_OBJECT
private slots:
    void acceptingAfterTheBooksMovedLandsInTheNewChat() {
        JoiningDemoRig rig;
        auto* page = rig.showPage();
        InvitationAcceptSheet* sheet = rig.open(page, devserver::demoDifferingInvitationId);
        QVERIFY(sheet);
        QVERIFY(sheet->preview());
        // One currency differs and the other agrees; a single differing row is enough to require a
        // choice of side.
        QCOMPARE(sheet->previewBlock()->rows().size(), 2);
        QVERIFY(sheet->previewBlock()->rows()[0].differs);
        QVERIFY(!sheet->previewBlock()->rows()[1].differs);
        // Kept as text to prove later that the figure on screen was replaced, not just loaded
        // again unchanged.
        const QString before = sheet->previewBlock()->rows()[0].theirs->text();
        QTest::mouseClick(sheet->previewBlock()->option(u"theirs"), Qt::LeftButton);
        // This accept is turned down: the sheet stays open with fresh figures and the service's
        // message.
        QTest::mouseClick(sheet->acceptButton(), Qt::LeftButton);
        rig.settle();
        // The host's book moved: a new preview, the choice to make again, the service's word.
        QCOMPARE(rig.host->topDialog()->findChild<InvitationAcceptSheet*>(), sheet);
        QVERIFY(sheet->previewBlock()->rows()[0].theirs->text() != before);
        // A choice made on the old figures does not carry over to the new ones, so the side is
        // clicked again before the second accept.
        QVERIFY(!sheet->chosenBasis());
        QCOMPARE(sheet->errorLabel()->text(), u"Boshlang'ich qoldiqlar o'zgardi, qaytadan tekshiring"_s);
        // Read only now, from the second preview; the figure from before the first accept would
        // not match the new chat's bar.
        const double theirs = sheet->preview()->openingBalance.value(0).hostBuyerOwes;
        QTest::mouseClick(sheet->previewBlock()->option(u"theirs"), Qt::LeftButton);
        QTest::mouseClick(sheet->acceptButton(), Qt::LeftButton);
        rig.settle();
        QVERIFY(!rig.host->topDialog());
        QCOMPARE(rig.nav.moves().size(), 1);
        QVERIFY2(rig.nav.moves().first().startsWith(u"/chats/"_s), qPrintable(rig.nav.moves().first()));
        QVERIFY(rig.nav.moves().first().contains(u"type=client&cp="_s));
        // The new chat opens on its opening balance card.
        const QString move = rig.nav.moves().first();
        ShopChatRouteArgs args;
        // For "/chats/7?type=client&cp=107", cutting at '/' from section 2 gives
        // "7?type=client&cp=107", and the part before '?' is "7". The id is taken from the route
        // because the chat was only just created.
        args.chatId = move.section(u'/', 2).section(u'?', 0, 0).toLongLong();
        args.type = u"client"_s;
        // The navigator here records the move and shows no page, so the test builds the chat page
        // from the same arguments.
        auto* chat = new ShopChatsPage(rig.container(), args, &rig.window);
        rig.window.layout()->addWidget(chat);
        chat->show();
        // The messages load after the page is shown, so the card is polled for with a limit of 5
        // seconds.
        QVERIFY(rig.tc->runUntil(
            [&] {
                const QList<QWidget*> views = chat->messageViews();
                return std::any_of(views.begin(), views.end(),
                                   [](QWidget* w) { return qobject_cast<OpeningBalanceCard*>(w) != nullptr; });
            },
            5'000));
        // The bar shows the figure agreed on: theirs, the host's book, which mine took.
        QVERIFY(rig.tc->runUntil([&] { return chat->netBar()->isVisible(); }, 5'000));
        QCOMPARE(chat->netBar()->mainLine()->text(), chatnet::signedMoney(theirs) + u" UZS"_s);
    }

    void thePartnersInvitationLeadsToTheOpenChat() {
        JoiningDemoRig rig;
        auto* page = rig.showPage();
        InvitationAcceptSheet* sheet = rig.open(page, devserver::demoOpenChatInvitationId);
        QVERIFY(sheet);
        QVERIFY(sheet->blockedNote()->isVisible());
        // A shop that already chats with the host has nothing to accept, so no opening figures are
        // loaded.
        QVERIFY(!sheet->preview());
        QVERIFY(sheet->openChatButton()->isVisible());
        QTest::mouseClick(sheet->openChatButton(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.nav.moves().size(), 1);
        // The '?' closes the id: without it a route to chat 70 would pass as one to chat 7.
        QVERIFY2(rig.nav.moves().first().startsWith(u"/chats/"_s + QString::number(devserver::demoClientChatId) + u'?'),
                 qPrintable(rig.nav.moves().first()));
    }

    // The partner's second direction, accepted from its card: the bar gains the other side and
    // the header its mode toggle.
    void thePartnersProposalMakesTheChatTwoWay() {
        JoiningDemoRig rig;
        ShopChatRouteArgs args;
        args.chatId = devserver::demoClientChatId;
        args.type = u"client"_s;
        auto* page = new ShopChatsPage(rig.container(), args, &rig.window);
        rig.window.layout()->addWidget(page);
        page->show();
        QVERIFY(rig.tc->runUntil([&] { return page->netBar()->isVisible(); }, 10'000));
        // The one-way state is checked first, so that the two-way bar at the end is known to come
        // from the accept.
        QVERIFY(!page->netBar()->isTwoWay());
        QVERIFY(!page->header()->modeToggle() || !page->header()->modeToggle()->isVisible());
        // The proposal stands near the newest end.
        DirectionCard* card = nullptr;
        // Looks through the views again on each try, as they appear while the messages load. Only
        // a card with a visible review button counts, which leaves out direction cards that have
        // nothing to answer. With several matches the last one is kept.
        QVERIFY(rig.tc->runUntil(
            [&] {
                for (QWidget* w : page->messageViews())
                    if (auto* c = qobject_cast<DirectionCard*>(w);
                        c && c->reviewButton() && c->reviewButton()->isVisible())
                        card = c;
                return card != nullptr;
            },
            5'000));
        QTest::mouseClick(card->reviewButton(), Qt::LeftButton);
        rig.settle();
        auto* sheet = rig.host->topDialog() ? rig.host->topDialog()->findChild<LinkAcceptSheet*>() : nullptr;
        QVERIFY(sheet);
        // The button's state means something only once the preview is there, so this wait comes
        // before it is read.
        QVERIFY(rig.tc->runUntil([&] { return sheet->preview().has_value(); }, 5'000));
        // When the books agree the accept is open at once; when they differ a side has to be
        // picked first. The click is made only in the second case, so the test holds for both.
        if (!sheet->acceptButton()->isEnabled())
            QTest::mouseClick(sheet->previewBlock()->option(u"mine"), Qt::LeftButton);
        QVERIFY(sheet->acceptButton()->isEnabled());
        QTest::mouseClick(sheet->acceptButton(), Qt::LeftButton);
        // The sheet closing and the bar turning two-way need not happen together, so both are
        // awaited in one condition.
        QVERIFY(rig.tc->runUntil([&] { return !rig.host->topDialog() && page->netBar()->isTwoWay(); }, 5'000));
        QVERIFY(page->header()->modeToggle() && page->header()->modeToggle()->isVisible());
        // An empty result means no picture was saved and fails the test.
        QVERIFY(!testkit::saveScreenshot(&rig.window, u"shop_chat_joining_two_way"_s).isEmpty());
    }
};

BEXLORA_TEST(ShopChatJoiningDemoTest)
#include "shop_chat_joining_demo_test.moc"
