/*
 * Checks the tick choice, the footer text, the quote's detail line and the quote as a live button.
 * The expected strings depend on the interface language, so a test that needs Russian sets it
 * first, and cleanup puts Uzbek back afterwards.
 */
#include "features/shop_chat/presentation/widgets/bubble_extras.h"

#include "features/shop_chat/presentation/widgets/bubble_test_support.h"
#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class BubbleExtrasTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this after each test function and each data row, so a switch to Russian does not
    // leak into the next one.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void ticks_data() {
        QTest::addColumn<bool>("mine");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<bool>("read");
        QTest::addColumn<ChatTick>("tick");
        // Both times are set, so this row passes only if the side is checked before them.
        QTest::newRow("theirs") << false << 0 << true << true << ChatTick::none;
        QTest::newRow("sending") << true << 1 << false << false << ChatTick::sending;
        QTest::newRow("failed") << true << 2 << false << false << ChatTick::failed;
        QTest::newRow("sent") << true << 0 << false << false << ChatTick::sent;
        QTest::newRow("delivered") << true << 0 << true << false << ChatTick::delivered;
        // Guards the order in chatTickOf: read must win without a delivery time.
        QTest::newRow("read without delivery") << true << 0 << false << true << ChatTick::read;
    }
    void ticks() {
        QFETCH(bool, mine);
        QFETCH(int, state);
        QFETCH(bool, delivered);
        QFETCH(bool, read);
        QFETCH(ChatTick, tick);
        ChatMessage m;
        m.mine = mine;
        // The rows hold plain numbers, 0 for sent, 1 for sending and 2 for failed, so reordering
        // the enum breaks them.
        m.sendState = ChatSendState(state);
        if (delivered) m.deliveredAt = QDateTime(QDate(2025, 3, 7), QTime(9, 0));
        if (read) m.readAt = QDateTime(QDate(2025, 3, 7), QTime(9, 1));
        QCOMPARE(chatTickOf(m), tick);
    }

    void footerText() {
        l10n::setLanguage(u"ru");
        ChatMessage m = bubbletest::chatMessage(bubbletest::textJson(5, true, "Ha"));
        QCOMPARE(ChatBubbleFooter(m, false).text(), u"09:30"_s);
        m.revisionCount = 1;
        QCOMPARE(ChatBubbleFooter(m, false).text(), u"изменено 09:30"_s);
        // With the count back at 0 the mark can come only from editedAt.
        m.revisionCount = 0;
        m.editedAt = m.createdAt;
        l10n::setLanguage(u"uz");
        QCOMPARE(ChatBubbleFooter(m, true).text(), u"tahrirlandi 09:30"_s);
    }

    void quoteDetail() {
        ChatReplyRef text;
        text.kind = u"text"_s;
        text.body = u"Salom"_s;
        QCOMPARE(replyQuoteDetail(text), u"Salom"_s);
        // A partner's sale is what I received; the amount unsigned with its currency.
        ChatReplyRef card;
        card.kind = u"sale"_s;
        card.mine = false;
        card.amount = u"-1500.5"_s;
        card.currencyCode = u"UZS"_s;
        card.body = u"Un"_s;
        QCOMPARE(replyQuoteDetail(card), u"Kirim · 1 500.5 UZS · Un"_s);
        // The same card from my side: the label changes, and the missing currency and empty body
        // leave no trailing space or separator.
        card.currencyCode.reset();
        card.body = u""_s;
        card.mine = true;
        QCOMPARE(replyQuoteDetail(card), u"Sotuv · 1 500.5"_s);
    }

    void quoteIsPlainText() {
        bubbletest::Rig rig;
        ChatReplyRef ref;
        ref.authorName = u"<b>Aziz</b>"_s;
        ref.body = u"<i>salom</i>"_s;
        int taps = 0;
        auto* quote = rig.show(new ReplyQuote(ref, [&] { ++taps; }));
        // The tags must come back as typed, neither stripped nor escaped.
        QCOMPARE(quote->title(), u"<b>Aziz</b>"_s);
        QCOMPARE(quote->detail(), u"<i>salom</i>"_s);
        QTest::mouseClick(quote, Qt::LeftButton);
        QCOMPARE(taps, 1);
    }
};

BEXLORA_TEST(BubbleExtrasTest)
#include "bubble_extras_test.moc"
