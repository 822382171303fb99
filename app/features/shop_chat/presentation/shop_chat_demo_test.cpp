// As the demo user would: a client's chip opens its chat, a message goes out and the partner's
// answer shows a few seconds later, brought by the chat's realtime notice well before any poll.
#include "core/shop/shop_test_support.h"
#include "devserver/demo/shop_chat.h"
#include "devserver/demo/world.h"
#include "features/shop_chat/presentation/shop_chat_chip.h"
#include "features/shop_chat/presentation/shop_chats_page.h"
#include "features/shop_chat/presentation/widgets/chat_bubble.h"
#include "features/shop_chat/presentation/widgets/chat_message_list.h"
#include "features/shop_chat/shop_chat_controller.h"
#include "router/navigator.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtCore/QUrlQuery>
#include <QtTest/QTest>

#include <QtWidgets/QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct ChatDemoRig : shoptest::Rig {
    ChatDemoRig() : shoptest::Rig(shoptest::RigOptions{.demo = true, .start = false}) {
        widgettest::prepareApplication();
        (void)service.realtime();
        extraOverrides.push_back(navigatorProvider.overrideWithInstance(nav));
        start();
        signIn(devserver::demoUserId);
        selectShop(devserver::demoOwnedShopId);
        window.resize(1280, 800);
        new QVBoxLayout(&window);
        new OverlayHost(&window, tc->clock());
        window.show();
    }
    ~ChatDemoRig() { tc.reset(); }

    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }

    testkit::RecordingNavigator nav;
    QWidget window;
};

}  // namespace

class ShopChatDemoTest : public QObject {
    Q_OBJECT
private slots:
    void aClientsChipOpensItsChatAndThePartnerAnswers() {
        ChatDemoRig rig;
        const ShopChatList list = rig.tc->waitForSettled(shopChatListProvider).value();
        std::optional<qint64> clientId;
        for (const ShopChatSummary& chat : list.chats)
            if (chat.id == devserver::demoClientChatId) clientId = chat.counterpartyId;
        QVERIFY(clientId);

        auto* chip =
            new ShopChatChip(rig.container(), u"client"_s, *clientId, u"Baraka Savdo"_s, QString(), &rig.window);
        rig.window.layout()->addWidget(chip);
        chip->show();
        QVERIFY(rig.tc->runUntil([&] { return !chip->label().isEmpty(); }, 10'000));
        QCOMPARE(chip->label(), u"Chat"_s);
        QTest::mouseClick(chip->button(), Qt::LeftButton);
        rig.settle();
        QCOMPARE(rig.nav.moves(), QStringList{u"push /chats/1?type=client&cp="_s + QString::number(*clientId)});
        delete chip;

        ShopChatRouteArgs args;
        args.chatId = devserver::demoClientChatId;
        args.type = u"client"_s;
        args.counterpartyId = clientId;
        auto* page = new ShopChatsPage(rig.container(), args, &rig.window);
        rig.window.layout()->addWidget(page);
        page->show();
        QVERIFY(rig.tc->runUntil([&] { return int(page->messageViews().size()) > 0; }, 10'000));
        QVERIFY(rig.tc->runUntil(
            [&] { return container(rig).read(shopChatThreadProvider(devserver::demoClientChatId)).subscribed; },
            10'000));
        // Only what is on screen is built: the thread tells how many there are.
        auto listed = [&] {
            return int(container(rig).read(shopChatThreadProvider(devserver::demoClientChatId)).messages.size());
        };
        auto newest = [&] {
            return qobject_cast<ChatBubble*>(page->messageViews().value(page->messageViews().size() - 1));
        };
        const int before = listed();
        QTest::keyClicks(page->input(), u"Salom, bugun ochiqmisiz?"_s);
        QTest::keyClick(page->input(), Qt::Key_Return);
        rig.settle();
        QVERIFY(rig.tc->runUntil([&] { return listed() == before + 1 && newest(); }, 2'000));
        QVERIFY(newest()->message().mine);
        QCOMPARE(newest()->message().body, u"Salom, bugun ochiqmisiz?"_s);
        // The answer comes in seconds, long before the 300 s poll of a subscribed chat.
        // The partner answers on the service's clock; the notice then reaches the open chat.
        rig.serviceClock.advance(devserver::demoChatReplyDelayMs);
        QVERIFY(
            rig.tc->runUntil([&] { return listed() == before + 2 && newest() && !newest()->message().mine; }, 5'000));
        const ChatMessage answer = newest()->message();
        QVERIFY(!answer.mine);
        QVERIFY(!answer.body.value_or(QString()).isEmpty());
    }

    // The client's chat of the demo, as it first opens: its newest cards, photos and notes.
    void theDemoConversation() {
        ChatDemoRig rig;
        rig.window.setFixedSize(1600, 900);
        ShopChatRouteArgs args;
        args.chatId = devserver::demoClientChatId;
        args.type = u"client"_s;
        auto* page = new ShopChatsPage(rig.container(), args, &rig.window);
        rig.window.layout()->addWidget(page);
        page->show();
        QVERIFY(rig.tc->runUntil([&] { return page->messageViews().size() >= 3; }, 10'000));
        // What the demo holds (only what is on screen is built).
        int cards = 0, albums = 0, notes = 0, buttons = 0;
        for (const ChatMessage& m : container(rig).read(shopChatThreadProvider(devserver::demoClientChatId)).messages) {
            cards += m.isLedger();
            albums += std::any_of(m.attachments.begin(), m.attachments.end(),
                                  [](const ChatAttachment& a) { return a.isImage(); });
            notes += std::any_of(m.attachments.begin(), m.attachments.end(),
                                 [](const ChatAttachment& a) { return a.type == u"voice"; });
            buttons += !ChatBubble::inlineActions(m).isEmpty();
        }
        QVERIFY(cards >= 8);
        QVERIFY(albums >= 3);
        QVERIFY(notes >= 2);
        QVERIFY(buttons >= 2);
        rig.settle();
        QVERIFY(!testkit::saveScreenshot(&rig.window, u"shop_chat_demo_conversation"_s).isEmpty());
        page->messageList()->scrollToOffset(page->messageList()->maxOffset() / 2);
        rig.settle();
        QVERIFY(!testkit::saveScreenshot(&rig.window, u"shop_chat_demo_conversation_middle"_s).isEmpty());
    }

private:
    static ProviderContainer& container(ChatDemoRig& rig) { return rig.container(); }
};

BEXLORA_TEST(ShopChatDemoTest)
#include "shop_chat_demo_test.moc"
