// As the demo user would: a client's chip opens its chat, a message goes out and the partner's
// answer shows a few seconds later, brought by the chat's realtime notice well before any poll.
#include "core/shop/ledger_reloads.h"
#include "core/shop/shop_test_support.h"
#include "devserver/demo/shop_chat.h"
#include "devserver/demo/world.h"
#include "devserver/realtime_server.h"
#include "features/shop_chat/presentation/shop_chat_chip.h"
#include "features/shop_chat/presentation/shop_chats_page.h"
#include "features/shop_chat/presentation/widgets/chat_bubble.h"
#include "features/shop_chat/presentation/widgets/chat_composer.h"
#include "features/shop_chat/presentation/widgets/chat_header.h"
#include "features/shop_chat/presentation/widgets/chat_message_list.h"
#include "features/shop_chat/presentation/widgets/chat_mode_toggle.h"
#include "features/shop_chat/presentation/widgets/chat_net_bar.h"
#include "features/shop_chat/presentation/widgets/mode_ledger_sheet.h"
#include "features/shop_chat/shop_chat_controller.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "testkit/text_fit.h"
#include "theme/app_theme.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QUrlQuery>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTextEdit>

#include <QtWidgets/QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct ChatDemoRig : shoptest::Rig {
    ChatDemoRig() : shoptest::Rig(shoptest::RigOptions{.demo = true, .start = false}) {
        widgettest::prepareApplication();
        (void)service.realtime();
        extraOverrides.push_back(navigatorProvider.overrideWithInstance(nav));
        LedgerReloads reloads;
        addShopChatLedgerReloads(reloads);
        extraOverrides.push_back(ledgerReloadsProvider.overrideWithValue(reloads));
        start();
        signIn(devserver::demoUserId);
        selectShop(devserver::demoOwnedShopId);
        window.resize(1280, 800);
        new QVBoxLayout(&window);
        new OverlayHost(&window, tc->clock());
        window.show();
    }
    ~ChatDemoRig() {
        // What a failed check left open (a page, a dialog, the overlay on the rig's clock), and
        // the flows waiting on it, end before the container and the clock they read.
        while (!window.children().isEmpty()) delete window.children().constFirst();
        // A closed dialog's answer reaches the flow that opened it through the event loop.
        tc->settle();
        tc.reset();
    }

    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }

    // The conversation page of that chat, shown in the window.
    ShopChatsPage* openChat(qint64 chatId, std::optional<qint64> counterpartyId = std::nullopt) {
        ShopChatRouteArgs args;
        args.chatId = chatId;
        args.type = QStringLiteral("client");
        args.counterpartyId = counterpartyId;
        auto* page = new ShopChatsPage(container(), args, &window);
        window.layout()->addWidget(page);
        page->show();
        return page;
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

        auto* page = rig.openChat(devserver::demoClientChatId, clientId);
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

    // A debt recorded through the chat's ledger button moves the figure under the header while
    // the chat stays open.
    void aDebtFromTheChatMovesItsBalance() {
        ChatDemoRig rig;
        auto* page = rig.openChat(devserver::demoClientChatId);
        QVERIFY(rig.tc->runUntil(
            [&] {
                return page->netBar()->isVisible() && page->composer() &&
                       page->composer()->ledgerButton()->isVisibleTo(page);
            },
            10'000));
        ChatNetBar* bar = page->netBar();
        const auto net = [bar] { return chatnet::figureOf(bar->args().netBalances, bar->shownCurrency().id); };
        const auto shown = [bar](double figure) {
            return std::abs(figure) < 0.005 ? u"Qarzdorlik yo'q"_s
                                            : chatnet::signedMoney(figure) + u' ' + bar->shownCurrency().code;
        };
        const double before = net();
        QCOMPARE(bar->mainLine()->text(), shown(before));
        auto* host = rig.window.findChild<OverlayHost*>();
        QTest::mouseClick(page->composer()->ledgerButton(), Qt::LeftButton);
        rig.settle();
        auto* sheet = host->topDialog() ? host->topDialog()->findChild<LedgerSheet*>() : nullptr;
        QVERIFY(sheet);
        QCOMPARE(sheet->choices().value(1), AttachChoice::debt);
        QTest::mouseClick(sheet->rows()[1], Qt::LeftButton);
        QVERIFY(rig.tc->runUntil(
            [&] { return host->topDialog() && host->topDialog()->content()->objectName() == u"addDebtDialog"; },
            5'000));
        rig.settle();
        auto* amount = host->topDialog()->findChild<QLineEdit*>(u"amountField"_s);
        QVERIFY(amount);
        amount->setFocus();
        QTest::keyClicks(amount, u"25000"_s);
        rig.settle();
        QTest::mouseClick(overlaytest::button(host->topDialog(), u"submitButton"_s), Qt::LeftButton);
        QVERIFY(rig.tc->runUntil([&] { return host->dialogs().isEmpty(); }, 5'000));
        QVERIFY(rig.tc->runUntil([&] { return net() == before + 25000; }, 5'000));
        QCOMPARE(bar->mainLine()->text(), shown(before + 25000));
    }

    // The client's chat of the demo, as it first opens: its newest cards, photos and notes.
    void theDemoConversation() {
        ChatDemoRig rig;
        rig.window.setFixedSize(1600, 900);
        auto* page = rig.openChat(devserver::demoClientChatId);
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

    // The road through the demo's chats at the smallest window: older pages, a jump, a reply;
    // then the two-way chat's currencies, mode and ledger sheet.
    void theConversationRoad() {
        ChatDemoRig rig;
        rig.window.setFixedSize(1024, 640);
        const qint64 chatId = devserver::demoClientChatId;
        auto thread = [&](qint64 id) { return rig.container().read(shopChatThreadProvider(id)); };
        auto* page = rig.openChat(chatId);
        QVERIFY(rig.tc->runUntil([&] { return !page->messageViews().isEmpty() && thread(chatId).nextCursor; }, 10'000));
        // Only what is on screen is built.
        const int firstPage = int(thread(chatId).messages.size());
        QVERIFY(page->messageViews().size() < firstPage);

        // Up to the oldest end: the next page comes.
        const QString messages = u"api/mobile/shops/{shopId}/chats/1/messages"_s;
        page->messageList()->scrollToOffset(page->messageList()->maxOffset());
        QVERIFY(rig.tc->runUntil([&] { return int(thread(chatId).messages.size()) > firstPage; }, 5'000));
        QVERIFY(!rig.service.lastRequest("GET", messages)->queryValue(u"cursor"_s).isEmpty());
        // The partner's messages seen there are reported read.
        rig.tc->advance(ShopChatThreadNotifier::readDelayMs);
        QVERIFY(
            rig.tc->runUntil([&] { return rig.service.count("POST", messages.chopped(8) + u"read"_s) > 0; }, 5'000));

        // Back down to my answer; its quote leads to the question.
        page->messageList()->scrollToOffset(0);
        rig.settle();
        std::optional<qint64> asked, answer;
        for (const ChatMessage& m : thread(chatId).messages)
            if (m.replyTo) {
                asked = m.replyTo->id;
                answer = m.id;
            }
        QVERIFY(asked);
        for (int offset = 0; !page->messageList()->builtItem(*answer) && offset < 20'000; offset += 200) {
            page->messageList()->scrollToOffset(offset);
            rig.settle();
        }
        // One step more: the question above it is built too.
        page->messageList()->scrollToOffset(page->messageList()->offset() + 200);
        rig.settle();
        auto* reply = qobject_cast<ChatBubble*>(page->messageList()->builtItem(*answer));
        QVERIFY(reply);
        QVERIFY(page->messageList()->builtItem(*asked));
        reply->args().onJumpTo(*asked);
        rig.tc->advance(ChatMessageList::jumpMs);
        QVERIFY(rig.tc->runUntil([&] { return thread(chatId).highlightedId == asked; }, 5'000));
        QVERIFY(page->messageList()->builtItem(*asked));
        rig.tc->advance(ShopChatThreadNotifier::highlightMs);
        QVERIFY(rig.tc->runUntil([&] { return !thread(chatId).highlightedId; }, 5'000));

        // Answering it: the reply shows over the field and goes with the text.
        auto* question = qobject_cast<ChatBubble*>(page->messageList()->builtItem(*asked));
        QVERIFY(question);
        question->args().onReply();
        rig.settle();
        QVERIFY(page->composer()->replyPreview()->isVisible());
        QCOMPARE(rig.window.focusWidget(), page->input());
        QTest::keyClicks(page->input(), u"Ha, ertaga"_s);
        QTest::keyClick(page->input(), Qt::Key_Return);
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("POST", messages) == 1; }, 5'000));
        QCOMPARE(rig.service.lastRequest("POST", messages)->json()["reply_to_id"].get<qint64>(), *asked);
        QVERIFY(rig.tc->runUntil([&] { return !page->composer()->replyPreview()->isVisible(); }, 5'000));
        // The newest end, where the answer stands.
        rig.tc->advance(ChatMessageList::toBottomMs);
        rig.settle();
        QCOMPARE(page->messageList()->offset(), 0);
        delete page;

        // The two-way chat: the currencies its records hold.
        const qint64 twoWay = devserver::demoTwoWayChatId;
        page = rig.openChat(twoWay);
        QVERIFY(rig.tc->runUntil([&] { return page->netBar()->isVisible(); }, 10'000));
        QVERIFY(page->header()->modeToggle() && page->header()->modeToggle()->isVisible());
        QVERIFY(!page->balanceStrip()->isVisible());
        QCOMPARE(page->netBar()->args().mode, u"client"_s);
        // Its client's and supplier's records are all in so'm, and my book is the only one kept.
        QStringList codes;
        for (int i = 0; i < 2; ++i) {
            codes << page->netBar()->shownCurrency().code;
            QVERIFY(page->netBar()->bookText().isEmpty());
            page->netBar()->switchCurrency();
        }
        QCOMPARE(codes, (QStringList{u"UZS"_s, u"UZS"_s}));
        // The other mode, from the header.
        const QString settings = u"api/mobile/shops/{shopId}/chats/3/settings"_s;
        page->header()->modeToggle()->option(u"supplier"_s)->click();
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("PATCH", settings) == 1; }, 5'000));
        QCOMPARE(rig.service.lastRequest("PATCH", settings)->json()["mode"].get<std::string>(), "supplier");
        QVERIFY(rig.tc->runUntil([&] { return page->netBar()->args().mode == u"supplier"; }, 5'000));
        QCOMPARE(page->header()->modeToggle()->mode(), u"supplier"_s);
        // The ledger sheet of a two-way chat, with its tabs.
        QVERIFY(page->composer()->ledgerButton() && page->composer()->ledgerButton()->isVisible());
        page->composer()->ledgerButton()->click();
        rig.settle();
        auto* host = rig.window.findChild<OverlayHost*>();
        QVERIFY(host->topDialog() && host->topDialog()->findChild<ModeLedgerSheet*>());
        QCOMPARE(host->topDialog()->findChild<ModeLedgerSheet*>()->mode(), u"supplier"_s);
        host->topDialog()->dismiss();
        rig.settle();
    }

    // While the socket is down (broken off, or gone quiet until the ping's wait gives up) the
    // chat says it is reconnecting, in either language; the line goes once the channel is back.
    // A frame too large to read keeps the socket and says nothing.
    void theChatSaysWhileItsSocketIsDown_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown");
        QTest::newRow("dropped") << u"drop"_s << u"uz"_s << u"Aloqa tiklanmoqda…"_s;
        QTest::newRow("silent") << u"mute"_s << u"ru"_s << u"Восстанавливаем соединение…"_s;
        QTest::newRow("large event") << u"pad"_s << u"uz"_s << QString();
    }
    void theChatSaysWhileItsSocketIsDown() {
        QFETCH(QString, fault);
        QFETCH(QString, language);
        QFETCH(QString, shown);
        ChatDemoRig rig;
        l10n::setLanguage(language);
        const auto back = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        auto* page = rig.openChat(devserver::demoClientChatId);
        const auto listening = [&] {
            return container(rig).read(shopChatThreadProvider(devserver::demoClientChatId)).subscribed &&
                   rig.service.realtime().subscribedChannels().contains(shopChatUserChannel(devserver::demoUserId));
        };
        QVERIFY(rig.tc->runUntil(listening, 30'000));
        QVERIFY(!page->linkNote()->isVisible());

        if (fault == u"drop") rig.service.realtime().dropAll();
        if (fault == u"mute") rig.service.realtime().muteOpenConnections();
        if (fault == u"pad") {
            rig.service.realtime().padNextEvent(200 * 1024);
            rig.service.realtime().push(shopChatUserChannel(devserver::demoUserId),
                                        QString::fromLatin1(shopChatChangedEvent), Json{{"chat_id", 1}});
        }
        if (shown.isEmpty()) {
            rig.tc->advance(200'000);
            QVERIFY(!page->linkNote()->isVisible());
            QCOMPARE(rig.service.realtime().acceptedConnections(), 1);
            return;
        }
        QVERIFY(rig.tc->runUntil([&] { return page->linkNote()->isVisible(); }, 200'000));
        QCOMPARE(page->linkNote()->text(), shown);
        QVERIFY(rig.tc->runUntil([&] { return listening() && !page->linkNote()->isVisible(); }, 60'000));
        QVERIFY(rig.service.realtime().acceptedConnections() > 1);
    }

    // The two-way chat in each mode, both themes, both languages, the smallest and a wide window.
    void theTwoWayChatFits_data() { testkit::addThemedWindowRows(); }
    void theTwoWayChatFits() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        QFETCH(bool, dark);
        ChatDemoRig rig;
        // After the rig, which starts in the default look.
        l10n::setLanguage(language);
        if (dark) AppTheme::apply(Brightness::Dark);
        const auto restore = qScopeGuard([] {
            l10n::setLanguage(u"uz");
            AppTheme::apply(Brightness::Light);
        });
        rig.window.setFixedSize(testkit::pageSizeIn(window));
        auto* page = rig.openChat(devserver::demoTwoWayChatId);
        QVERIFY(
            rig.tc->runUntil([&] { return page->netBar()->isVisible() && !page->messageViews().isEmpty(); }, 10'000));
        for (const QString mode : {u"client"_s, u"supplier"_s}) {
            if (page->header()->modeToggle()->mode() != mode) {
                page->header()->modeToggle()->option(mode)->click();
                QVERIFY(rig.tc->runUntil([&] { return page->netBar()->args().mode == mode; }, 5'000));
            }
            rig.settle();
            QCOMPARE(testkit::textFitProblems(page), QStringList());
            const QString name = u"shop_chat_two_way_%1_%2_%3_%4"_s.arg(mode)
                                     .arg(window.width())
                                     .arg(language, dark ? u"dark"_s : u"light"_s);
            QVERIFY(!testkit::saveScreenshot(&rig.window, name).isEmpty());
        }
    }

private:
    static ProviderContainer& container(ChatDemoRig& rig) { return rig.container(); }
};

BEXLORA_TEST(ShopChatDemoTest)
#include "shop_chat_demo_test.moc"
