/*
 * Shows real ChatBubble widgets, clicks, hovers and taps them, and checks their widths, child
 * widgets, texts and the callbacks they make. Each test builds a Rig for showing bubbles, turns
 * Json into a ChatMessage and passes it through BubbleCalls::wire, whose lambdas append one short
 * string per callback to a shared log. Comparing the whole log, rather than searching it, makes an
 * extra, missing or reordered call fail too. The log grows through a test unless it is cleared, so
 * later expectations may include earlier entries. The interface language outlives a test, which is
 * why cleanup sets it back.
 */
#include "features/shop_chat/presentation/widgets/chat_bubble.h"

#include "features/shop_chat/presentation/widgets/bubble_extras.h"
#include "features/shop_chat/presentation/widgets/bubble_test_support.h"
#include "features/shop_chat/presentation/widgets/inline_action_buttons.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/spinner.h"
#include "testkit/test_registry.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// Every call the bubble made, in order.
struct BubbleCalls {
    QStringList log;
    // The lambdas capture this, so the BubbleCalls must stay alive and in place for as long as a
    // bubble wired from it may call back. Window width, run flags and running keys keep their
    // defaults here; a test sets them on the returned args.
    ChatBubbleArgs wire(ChatMessage message, ChatMedia* media) {
        ChatBubbleArgs a;
        a.message = std::move(message);
        a.media = media;
        a.onInlineAction = [this](const ChatAction& action) { log << u"action:"_s + action.key; };
        a.onMenu = [this] { log << u"menu"_s; };
        a.onReply = [this] { log << u"reply"_s; };
        a.onOpenPhoto = [this](int i) { log << u"photo:"_s + QString::number(i); };
        a.onRetry = [this] { log << u"retry"_s; };
        a.onJumpTo = [this](qint64 id) { log << u"jump:"_s + QString::number(id); };
        // Inside this lambda a is the attachment, hiding the args of the same name outside it, so
        // the logged id is the attachment's.
        a.onVoicePlayed = [this](const ChatAttachment& a) { log << u"played:"_s + QString::number(a.id); };
        return a;
    }
};

// Starts from a text message and turns it into a card. The body key is erased rather than left as
// an empty string, so the card has no body at all, and the amount stays a decimal string.
Json bubbleCard(qint64 id, const char* kind, bool mine, const char* amount) {
    Json o = bubbletest::textJson(id, mine, "");
    o["kind"] = kind;
    o.erase("body");
    o["amount"] = amount;
    o["currency"] = Json{{"code", "UZS"}};
    return o;
}

}  // namespace

// Qt Test runs each private slot as a test, except those it knows by name: cleanup, and the _data
// slot that fills the table for widthLimit.
class ChatBubbleTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test and every data row, even when a failed check returned early, so a test
    // that switched to Russian can't change the texts the next one sees.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Three rows cover the three cases: 1000 falls between the bounds and gives 400, 600 is raised
    // to the floor of 300, and 2000 is cut to the ceiling of 520. widthLimit runs once per row and
    // fetches the columns by these names.
    void widthLimit_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("limit");
        QTest::newRow("1000") << 1000 << 400;
        QTest::newRow("600 held at 300") << 600 << 300;
        QTest::newRow("2000 held at 520") << 2000 << 520;
    }
    void widthLimit() {
        QFETCH(int, window);
        QFETCH(int, limit);
        QCOMPARE(chatBubbleMaxWidth(window), limit);
        // A card is exactly that wide; a short text is narrower.
        bubbletest::Rig rig;
        BubbleCalls calls;
        ChatBubbleArgs card = calls.wire(bubbletest::chatMessage(bubbleCard(5, "debt", true, "1000")), rig.media);
        card.windowWidth = window;
        QCOMPARE(rig.show(new ChatBubble(card))->bubbleWidth(), limit);
        ChatBubbleArgs text = calls.wire(bubbletest::chatMessage(bubbletest::textJson(6, true, "Ha")), rig.media);
        text.windowWidth = window;
        auto* shortText = rig.show(new ChatBubble(text));
        // The limit is a maximum for text, not a fixed width: a two-letter message has to stay
        // below even the smallest limit, 300, and its body fills the whole bubble.
        QVERIFY(shortText->bubbleWidth() < limit);
        QCOMPARE(shortText->body()->width(), shortText->bubbleWidth());
        // A long text wraps within the limit, its footer below its last line.
        text.message.body = QString(u"Ertaga ertalab olib ketaman "_s).repeated(12);
        // The same args are used again with only the body replaced, so the window width, and with
        // it the limit, is unchanged.
        auto* longText = rig.show(new ChatBubble(text));
        QCOMPARE(longText->bubbleWidth(), limit);
        // Twelve repeats can't fit on one line even at 520 px, so the body must be taller than 54
        // px.
        QVERIFY(longText->body()->height() > 3 * 18);
    }

    // Message id 5 is a stored one and offers both reply and menu; id 0 is one still on its way
    // and offers the menu alone.
    void hoverButtonsByStorage() {
        bubbletest::Rig rig;
        BubbleCalls calls;
        auto* stored = rig.show(
            new ChatBubble(calls.wire(bubbletest::chatMessage(bubbletest::textJson(5, false, "Salom")), rig.media)));
        QVERIFY(stored->replyButton());
        QVERIFY(stored->menuButton());
        QCOMPARE(stored->replyButton()->toolTip(), u"Javob berish"_s);
        // Hidden until the pointer is on the line, keeping its place.
        QEvent away(QEvent::Leave);
        // The real pointer may happen to be over the new window, so a Leave is sent first to start
        // from a known state. sendEvent delivers at once, and the next check already sees the
        // result.
        QCoreApplication::sendEvent(stored, &away);
        QVERIFY(!stored->hoverRow()->isVisible());
        // Taken while the row is hidden and compared after it appears: the body must not shift
        // sideways under the pointer.
        const int placeBefore = stored->body()->x();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(stored, &enter);
        QVERIFY(stored->hovered());
        QVERIFY(stored->hoverRow()->isVisible());
        QCOMPARE(stored->body()->x(), placeBefore);
        stored->replyButton()->click();
        stored->menuButton()->click();
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(stored, &leave);
        QVERIFY(!stored->hoverRow()->isVisible());

        Json optimistic = bubbletest::textJson(0, true, "Yo'lda");
        auto* sending = rig.show(new ChatBubble(calls.wire(bubbletest::chatMessage(optimistic), rig.media)));
        QVERIFY(!sending->replyButton());
        QVERIFY(sending->menuButton());
        // Both entries come from the stored bubble; the one being sent is only inspected, never
        // clicked.
        QCOMPARE(calls.log, (QStringList{u"reply"_s, u"menu"_s}));
    }

    void aFailedSend() {
        bubbletest::Rig rig;
        l10n::setLanguage(u"ru");
        BubbleCalls calls;
        // The failed state and the client id for the retry are set on the parsed message, as the
        // Json built here carries neither.
        ChatMessage m = bubbletest::chatMessage(bubbletest::textJson(-3, true, "Salom"));
        m.sendState = ChatSendState::failed;
        m.retryClientId = u"c-1"_s;
        auto* bubble = rig.show(new ChatBubble(calls.wire(m, rig.media)));
        QVERIFY(bubble->failedRow());
        QCOMPARE(bubble->failedRow()->button()->text(), u"Не отправлено · Повторить"_s);
        QCOMPARE(bubble->footer()->tick(), ChatTick::failed);
        // Two ways to retry, the button in the failed row and a plain tap on the body, so the log
        // gets two equal entries.
        bubble->failedRow()->button()->click();
        QTest::mouseClick(bubble->body(), Qt::LeftButton);
        QCOMPARE(calls.log, (QStringList{u"retry"_s, u"retry"_s}));
        // Right click and long press open the menu.
        QTest::mouseClick(bubble->body(), Qt::RightButton);
        QTest::mousePress(bubble->body(), Qt::LeftButton);
        rig.tc->advance(600);
        // The release that ends a long press must not count as a tap as well. If it did, a third
        // retry would stand in the log next to the two menu entries.
        QTest::mouseRelease(bubble->body(), Qt::LeftButton);
        QCOMPARE(calls.log, (QStringList{u"retry"_s, u"retry"_s, u"menu"_s, u"menu"_s}));
    }

    // The tap opens details, else the receipt; neither is ever an inline button.
    void cardTapAndSpecialActions() {
        bubbletest::Rig rig;
        BubbleCalls calls;
        Json card = bubbleCard(5, "sale", true, "120000");
        // Three actions go in and one button comes out: details moves to the tap on the body,
        // receipt to its link, and only cancel stays inline.
        card["actions"] = Json::array({bubbletest::actionJson("receipt", "navigate", "Chek"),
                                       bubbletest::actionJson("details", "navigate", "Batafsil"),
                                       bubbletest::actionJson("cancel", "mutate", "Bekor qilish", 0, "danger")});
        auto* both = rig.show(new ChatBubble(calls.wire(bubbletest::chatMessage(card), rig.media)));
        QVERIFY(both->receiptLink());
        QCOMPARE(both->buttons()->buttons().size(), 1);
        QCOMPARE(both->buttons()->buttons()[0]->action().key, u"cancel"_s);
        QTest::mouseClick(both->body(), Qt::LeftButton);
        both->receiptLink()->click();
        both->buttons()->buttons()[0]->click();
        QCOMPARE(calls.log, (QStringList{u"action:details"_s, u"action:receipt"_s, u"action:cancel"_s}));

        calls.log.clear();
        card["actions"] = Json::array({bubbletest::actionJson("receipt", "navigate", "Chek")});
        auto* receiptOnly = rig.show(new ChatBubble(calls.wire(bubbletest::chatMessage(card), rig.media)));
        QVERIFY(receiptOnly->receiptLink());
        // With the receipt as the sole action nothing is left to show inline, so there is no
        // button block at all, not an empty one.
        QVERIFY(!receiptOnly->buttons());
        QTest::mouseClick(receiptOnly->body(), Qt::LeftButton);
        QCOMPARE(calls.log, QStringList{u"action:receipt"_s});

        // A text's actions are no special ones: nothing opens on a tap.
        calls.log.clear();
        Json text = bubbletest::textJson(6, false, "Salom");
        text["actions"] = Json::array({bubbletest::actionJson("details", "navigate", "Batafsil")});
        auto* plain = rig.show(new ChatBubble(calls.wire(bubbletest::chatMessage(text), rig.media)));
        QTest::mouseClick(plain->body(), Qt::LeftButton);
        QVERIFY(calls.log.isEmpty());
        // Since a text gives details no special place, the action stays an ordinary inline button.
        QVERIFY(plain->buttons());
    }

    void saleGroupButtonsAndRunningKeys() {
        bubbletest::Rig rig;
        BubbleCalls calls;
        ChatMessage first = bubbletest::chatMessage(bubbleCard(5, "sale", false, "100"));
        ChatMessage second = bubbletest::chatMessage(bubbleCard(6, "sale", false, "50"));
        const ChatAction accept =
            ChatAction::fromJson(bubbletest::actionJson("accept", "mutate", "Tasdiqlash", 0, "primary"));
        const ChatAction dispute =
            ChatAction::fromJson(bubbletest::actionJson("dispute", "mutate", "Rad etish", 0, "danger"));
        first.actions = {accept, dispute};
        second.actions = {accept, ChatAction::fromJson(bubbletest::actionJson("open", "navigate", "Ochish", 1))};
        // The group is a copy of its second message with both messages as members, so it has that
        // message's own actions as well as those of the members.
        ChatMessage group = second;
        group.groupMembers = {first, second};
        // The members carry four actions, but accept is in both and counts once: accept, dispute
        // and open make three. Open was built with 1 where the others have 0, which gives the two
        // rows checked below.
        QCOMPARE(ChatBubble::inlineActions(group).size(), 3);
        auto* bubble = rig.show(new ChatBubble(calls.wire(group, rig.media)));
        QCOMPARE(bubble->buttons()->rowCount(), 2);
        QCOMPARE(bubble->buttons()->buttons().size(), 3);
        bubble->buttons()->buttons()[0]->click();
        QCOMPARE(calls.log, QStringList{u"action:accept"_s});

        ChatBubbleArgs running = calls.wire(group, rig.media);
        // One running key disables the whole set, so no second action can start meanwhile, but
        // only the button with that key shows a spinner.
        running.runningKeys = {u"accept"_s};
        auto* busy = rig.show(new ChatBubble(running));
        for (InlineActionButton* b : busy->buttons()->buttons()) QVERIFY(!b->isEnabled());
        QVERIFY(busy->buttons()->buttons()[0]->spinner());
        QVERIFY(!busy->buttons()->buttons()[1]->spinner());
        busy->buttons()->buttons()[1]->click();
        // The log still holds only the accept from the first bubble: click() on a disabled button
        // does nothing.
        QCOMPARE(calls.log, QStringList{u"action:accept"_s});
    }

    void contentByKind() {
        bubbletest::Rig rig;
        l10n::setLanguage(u"ru");
        BubbleCalls calls;
        Json deleted = bubbletest::textJson(5, false, "Yashirin");
        deleted["status"] = "deleted";
        auto* gone = rig.show(new ChatBubble(calls.wire(bubbletest::chatMessage(deleted), rig.media)));
        QVERIFY(gone->texts().contains(u"Сообщение удалено"_s));
        // The body is still in the message, so this proves the bubble holds it back and shows the
        // deletion notice instead.
        QVERIFY(!gone->texts().contains(u"Yashirin"_s));

        Json deletedCard = bubbleCard(6, "debt", true, "1000");
        deletedCard["status"] = "deleted";
        // The receipt action is given on purpose: a deleted card must drop its link even when the
        // message still lists one, while the footer stays.
        deletedCard["actions"] = Json::array({bubbletest::actionJson("receipt", "navigate", "Chek")});
        auto* goneCard = rig.show(new ChatBubble(calls.wire(bubbletest::chatMessage(deletedCard), rig.media)));
        QVERIFY(!goneCard->receiptLink());
        QVERIFY(goneCard->footer());

        Json unknown = bubbletest::textJson(7, false, "Izoh");
        // A kind the bubble doesn't know still shows what can be read: the notice, the amount
        // grouped from 1500.5 to 1 500.5 with its currency, and the body.
        unknown["kind"] = "loyalty_points";
        unknown["amount"] = "1500.5";
        unknown["currency"] = Json{{"code", "UZS"}};
        auto* fallback = rig.show(new ChatBubble(calls.wire(bubbletest::chatMessage(unknown), rig.media)));
        QVERIFY(fallback->texts().contains(u"Новый тип записи — обновите приложение"_s));
        QVERIFY(fallback->texts().contains(u"1 500.5 UZS"_s));
        QVERIFY(fallback->texts().contains(u"Izoh"_s));

        // A partner's voice note: unread until played, told once.
        Json voice = bubbletest::textJson(8, false, "");
        voice["kind"] = "voice";
        voice["attachments"] = Json::array({Json{{"id", 71}, {"type", "voice"}, {"url", "storage/v.m4a"}}});
        auto* note = rig.show(new ChatBubble(calls.wire(bubbletest::chatMessage(voice), rig.media)));
        QVERIFY(note->voice()->showsDot());
        note->voice()->play();
        // The id logged is that of the attachment, 71, not of the message, 8.
        QCOMPARE(calls.log, QStringList{u"played:71"_s});
        voice["side"] = "mine";
        auto* mine = rig.show(new ChatBubble(calls.wire(bubbletest::chatMessage(voice), rig.media)));
        QVERIFY(!mine->voice()->showsDot());
    }

    void photosAndTheirFooter() {
        bubbletest::Rig rig;
        BubbleCalls calls;
        Json photo = bubbletest::textJson(5, false, "");
        photo["kind"] = "photo";
        // Without a body there is no caption, and the footer then lies over the album as its
        // overlay. Adding a body further down moves it off the image and leaves the overlay null.
        photo.erase("body");
        photo["attachments"] =
            Json::array({bubbletest::imageJson(1, "storage/a.jpg"), bubbletest::imageJson(2, "storage/b.jpg")});
        auto* bare = rig.show(new ChatBubble(calls.wire(bubbletest::chatMessage(photo), rig.media)));
        QVERIFY(bare->album());
        QCOMPARE(bare->album()->width(), 280);
        QVERIFY(bare->footer()->onImage());
        QCOMPARE(bare->album()->overlay(), bare->footer());
        // Indexes start at 0, so this is the second photo.
        bare->album()->tap(1);
        QCOMPARE(calls.log, QStringList{u"photo:1"_s});

        photo["body"] = "Mana bu";
        auto* captioned = rig.show(new ChatBubble(calls.wire(bubbletest::chatMessage(photo), rig.media)));
        QVERIFY(!captioned->footer()->onImage());
        QCOMPARE(captioned->album()->overlay(), nullptr);
        QVERIFY(captioned->texts().contains(u"Mana bu"_s));

        // A card with five photos: three 52 px thumbnails and "+2", each opening its own index.
        Json card = bubbleCard(6, "supplier_income", true, "5000");
        Json images = Json::array();
        for (int i = 0; i < 5; ++i) images.push_back(bubbletest::imageJson(10 + i, "storage/p.jpg"));
        // The voice attachment must not count as a photo: five images less three thumbnails gives
        // +2, where counting all six would give +3.
        images.push_back(Json{{"id", 99}, {"type", "voice"}, {"url", "storage/v.m4a"}});
        card["attachments"] = images;
        auto* cardBubble = rig.show(new ChatBubble(calls.wire(bubbletest::chatMessage(card), rig.media)));
        QCOMPARE(cardBubble->thumbnails().size(), 3);
        for (PhotoAlbum* thumb : cardBubble->thumbnails()) QCOMPARE(thumb->size(), QSize(52, 52));
        QVERIFY(cardBubble->moreThumbnails());
        QVERIFY(cardBubble->texts().contains(u"+2"_s));
        // Each thumbnail is an album of its own with a single photo, so the tap is on its index 0
        // and the bubble has to turn that into index 2 of the card. Only the last entry is
        // compared, as photo:1 is still in the log.
        cardBubble->thumbnails()[2]->tap(0);
        QCOMPARE(calls.log.last(), u"photo:2"_s);
        QVERIFY(cardBubble->voice()->compact());
        QVERIFY(!cardBubble->voice()->showsDot());
    }

    void runsOfBubbles() {
        bubbletest::Rig rig;
        BubbleCalls calls;
        ChatBubbleArgs middle = calls.wire(bubbletest::chatMessage(bubbletest::textJson(5, false, "Salom")), rig.media);
        // Neither first nor last of its run, so it shows no name and no avatar. The copy below
        // sets both flags, as for a message standing alone, and shows both.
        middle.startsGroup = false;
        middle.endsGroup = false;
        auto* inRun = rig.show(new ChatBubble(middle));
        QVERIFY(!inRun->nameLine());
        QVERIFY(!inRun->avatar());
        ChatBubbleArgs first = middle;
        first.startsGroup = true;
        first.endsGroup = true;
        auto* alone = rig.show(new ChatBubble(first));
        QVERIFY(alone->nameLine());
        QVERIFY(alone->texts().contains(u"Baraka Savdo"_s));
        QVERIFY(alone->avatar());
        // The avatar column keeps both aligned.
        QCOMPARE(inRun->body()->mapTo(inRun, QPoint()).x(), alone->body()->mapTo(alone, QPoint()).x());

        // A quote jumps to the message it quotes.
        Json reply = bubbletest::textJson(6, true, "Ha");
        reply["reply_to"] =
            Json{{"id", 5}, {"kind", "text"}, {"author_name", "Aziz"}, {"body", "Salom"}, {"side", "theirs"}};
        auto* quoting = rig.show(new ChatBubble(calls.wire(bubbletest::chatMessage(reply), rig.media)));
        QVERIFY(quoting->quote());
        // The jump must carry the id of the quoted message, 5, not that of the reply itself, 6.
        quoting->quote()->click();
        QCOMPARE(calls.log, QStringList{u"jump:5"_s});
    }
};

// The class has Q_OBJECT but is defined in a .cpp, so its moc output is included below, where the
// class is already complete.
BEXLORA_TEST(ChatBubbleTest)
#include "chat_bubble_test.moc"
