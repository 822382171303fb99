/*
 * Checks the wording rules as plain functions first, then whole MoneyContent widgets. Cards come
 * from a helper that takes a kind, a side, an amount and JSON fields to add or override, and
 * widgets are read back through the object names that rebuild gives its labels. Expected texts are
 * Russian, so the language is set before each test and put back after it. Each widget test
 * declares its clock before the content, because the content keeps a reference to it.
 */
#include "features/shop_chat/presentation/widgets/bubble_contents.h"

#include "core/time/clock.h"
#include "features/shop_chat/presentation/widgets/chat_formatters.h"
#include "features/shop_chat/presentation/widgets/chat_kit_test_support.h"
#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "features/shop_chat/presentation/widgets/chat_shop_names.h"
#include "features/shop_chat/presentation/widgets/items_quote.h"
#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;
using chatkittest::card;

namespace {

// A missing label gives the same empty string as an empty one, so tests for absence call findChild
// themselves.
QString bubbleText(const MoneyContent& content, const char* name) {
    const auto* label = content.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

// Lists repeated labels, such as one amount per member, in the order they were created.
QStringList bubbleTexts(const MoneyContent& content, const char* name) {
    QStringList texts;
    for (const QLabel* label : content.findChildren<QLabel*>(QString::fromLatin1(name))) texts << label->text();
    return texts;
}

}  // namespace

class BubbleContentsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { l10n::setLanguage(u"ru"); }
    // Qt Test runs this after a failed test too, so Russian does not leak into the tests that
    // follow.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // The preview travels as JSON text, so the column needs no metatype of its own; the test
    // parses it.
    void viewerKind_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("mine");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("seen");
        QTest::newRow("mine stays") << u"supplier_income"_s << true << u"{}"_s << u"supplier_income"_s;
        QTest::newRow("their sale") << u"sale"_s << false << u"{}"_s << u"supplier_income"_s;
        QTest::newRow("their debt") << u"debt"_s << false << u"{}"_s << u"supplier_income"_s;
        QTest::newRow("their repayment") << u"repayment"_s << false << u"{}"_s << u"supplier_expense"_s;
        // The key is present but null and must count as no invoice, so checking that the key
        // exists would not be enough.
        QTest::newRow("their income, null invoice")
            << u"supplier_income"_s << false << u"{\"invoice_id\": null}"_s << u"debt"_s;
        QTest::newRow("their income, invoice")
            << u"supplier_income"_s << false << u"{\"invoice_id\": 5}"_s << u"sale"_s;
        QTest::newRow("their expense") << u"supplier_expense"_s << false << u"{}"_s << u"repayment"_s;
        QTest::newRow("their return") << u"return"_s << false << u"{}"_s << u"return"_s;
    }
    // Inside the class this name hides the free viewerKind; the test calls viewerKindOf, which
    // takes the preview directly.
    void viewerKind() {
        QFETCH(QString, kind);
        QFETCH(bool, mine);
        QFETCH(QString, preview);
        QFETCH(QString, seen);
        QCOMPARE(viewerKindOf(kind, mine, Json::parse(preview.toStdString())), seen);
    }

    // Their supplier_income is tried with a null and with a real invoice, as the preview alone
    // separates my debt from my sale.
    void kindLine() {
        QCOMPARE(cardTitleOf(card("supplier_income", false, "1", Json{{"preview", {{"invoice_id", nullptr}}}})).text,
                 u"Долг"_s);
        QCOMPARE(cardTitleOf(card("supplier_income", false, "1", Json{{"preview", {{"invoice_id", 5}}}})).text,
                 u"Продажа"_s);
        const ChatCardTitle purchase = cardTitleOf(card("sale", false, "1"));
        QCOMPARE(purchase.text, u"Покупка"_s);
        QCOMPARE(purchase.icon, chaticons::shoppingBag);
        QCOMPARE(cardTitleOf(card("return", false, "1")).text, u"Возврат"_s);
        // All members void: the title says so.
        const ChatMessage a = card("sale", true, "1", Json{{"id", 1}, {"status", "cancelled"}});
        const ChatMessage b = card("sale", true, "1", Json{{"id", 2}, {"status", "deleted"}});
        QCOMPARE(cardTitleOf(chatkittest::group({a, b})).text, u"Продажа · Отменено"_s);
        // A single live member is enough to keep the title plain.
        const ChatMessage live = card("sale", true, "1", Json{{"id", 3}});
        QCOMPARE(cardTitleOf(chatkittest::group({a, live})).text, u"Продажа"_s);
    }

    // Each row starts from an amount of 1000, and the fields column overrides what it names.
    // Negative figures use the minus sign U+2212, not a hyphen. The tone is a word that the test
    // turns into a palette colour.
    void amountLines_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("mine");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tone");  // main, red, green, muted
        QTest::newRow("my sale") << u"sale"_s << true << u"{}"_s << u"1 000 UZS"_s << u"main"_s;
        QTest::newRow("their sale") << u"sale"_s << false << u"{}"_s << u"1 000 UZS"_s << u"main"_s;
        QTest::newRow("debt") << u"debt"_s << true << u"{}"_s << u"\u22121 000 UZS"_s << u"red"_s;
        // The same result as my own debt: who wrote the record changes neither the sign nor the
        // colour.
        QTest::newRow("their debt") << u"debt"_s << false << u"{}"_s << u"\u22121 000 UZS"_s << u"red"_s;
        QTest::newRow("repayment") << u"repayment"_s << true << u"{}"_s << u"+1 000 UZS"_s << u"green"_s;
        // The plus sign survives the cancelling; just the colour and the strike change.
        QTest::newRow("void repayment") << u"repayment"_s << true << u"{\"status\": \"cancelled\"}"_s << u"+1 000 UZS"_s
                                        << u"muted"_s;
        // signed_amount gives only the direction: 20 raises the debt and -20 lowers it, while the
        // figure shown stays the card's own 1000.
        QTest::newRow("return raising") << u"return"_s << true << u"{\"preview\": {\"signed_amount\": \"20\"}}"_s
                                        << u"\u22121 000 UZS"_s << u"red"_s;
        QTest::newRow("return lowering") << u"return"_s << true << u"{\"preview\": {\"signed_amount\": \"-20\"}}"_s
                                         << u"+1 000 UZS"_s << u"green"_s;
        // The invoice turns this into a sale for the viewer, so the figure loses its sign and
        // takes the main colour.
        QTest::newRow("their income as sale")
            << u"supplier_income"_s << false << u"{\"preview\": {\"invoice_id\": 1}}"_s << u"1 000 UZS"_s << u"main"_s;
        // Both fields are null: the amount falls back to 0 and no trailing space is left where the
        // currency would be.
        QTest::newRow("no currency, no amount")
            << u"debt"_s << true << u"{\"amount\": null, \"currency\": null}"_s << u"0"_s << u"red"_s;
    }
    void amountLines() {
        QFETCH(QString, kind);
        QFETCH(bool, mine);
        QFETCH(QString, fields);
        QFETCH(QString, text);
        QFETCH(QString, tone);
        // The temporary from toUtf8 lives until the end of this statement, so the pointer is good
        // for the call but must not be stored.
        const ChatMessage m = card(kind.toUtf8().constData(), mine, "1000", Json::parse(fields.toStdString()));
        for (const bool dark : {false, true}) {
            const ChatPalette palette(dark);
            // The message serves as card and as member, as for a card without a group. Trying both
            // palettes shows that the colours come from the argument and not from the current
            // theme.
            const ChatAmountLine line = amountLineOf(m, m, true, palette);
            QCOMPARE(line.text, text);
            const QColor expected = tone == u"main"    ? palette.mainText()
                                    : tone == u"red"   ? palette.red()
                                    : tone == u"green" ? palette.green()
                                                       : palette.mutedText();
            QCOMPARE(line.color, expected);
            // Muted is the tone of the void row alone, so it doubles as the expected strike.
            QCOMPARE(line.struck, tone == u"muted");
        }
    }

    void profitOnlyOnMyLiveSale() {
        const ChatPalette palette(false);
        const ChatMessage mine = card("sale", true, "1000", Json{{"my_profit", "250"}});
        QCOMPARE(amountLineOf(mine, mine, true, palette).profit, u"+250 UZS"_s);
        QCOMPARE(amountLineOf(mine, mine, true, palette).profitColor, palette.green());
        // The same card without the right to view statistics: the amount line stays and the profit
        // goes.
        QCOMPARE(amountLineOf(mine, mine, false, palette).profit, std::nullopt);
        const ChatMessage loss = card("sale", true, "1000", Json{{"my_profit", "-5"}});
        QCOMPARE(amountLineOf(loss, loss, true, palette).profit, u"\u22125 UZS"_s);
        QCOMPARE(amountLineOf(loss, loss, true, palette).profitColor, palette.red());
        // my_profit is filled in here and on the cancelled sale below, so it is the side and the
        // void state that hide it, not a missing value.
        const ChatMessage theirs = card("sale", false, "1000", Json{{"my_profit", "250"}});
        QCOMPARE(amountLineOf(theirs, theirs, true, palette).profit, std::nullopt);
        const ChatMessage cancelled = card("sale", true, "1000", Json{{"my_profit", "250"}, {"status", "cancelled"}});
        QCOMPARE(amountLineOf(cancelled, cancelled, true, palette).profit, std::nullopt);
        const ChatMessage unreadable = card("sale", true, "1000", Json{{"my_profit", "n/a"}});
        QCOMPARE(amountLineOf(unreadable, unreadable, true, palette).profit, std::nullopt);
    }

    // A two-currency sale group: two amounts, one quote of both lists without a total, one
    // after-record line.
    void saleGroupContent() {
        ManualClock clock;
        const ChatMessage uzs = card("sale", true, "1200",
                                     Json{{"id", 1},
                                          {"agreement", "agreed"},
                                          {"balance_after", {{"amount", "-1200"}}},
                                          {"preview",
                                           {{"items", {{{"name", "Un"}, {"quantity", 2}, {"total", "1200"}}}},
                                            {"items_count", 1},
                                            {"items_total", "1200"}}}});
        // Differs from the first member on purpose: another currency, an item without a total, a
        // count of 3 for one listed item, and a record still pending.
        const ChatMessage usd =
            card("sale", true, "50",
                 Json{{"id", 2},
                      {"their_record_state", "pending"},
                      {"balance_after", {{"amount", "-50"}}},
                      {"preview", {{"items", {{{"name", "Yog"}, {"quantity", 1}}}}, {"items_count", 3}}}},
                 "USD");
        MoneyContent content(clock, chatkittest::group({uzs, usd}), true, false, false);
        QCOMPARE(bubbleText(content, "cardTitle"), u"Продажа"_s);
        QCOMPARE(bubbleTexts(content, "amount"), (QStringList{u"1 200 UZS"_s, u"50 USD"_s}));
        const auto* quote = content.findChild<ItemsQuote*>(u"itemsQuote"_s);
        QVERIFY(quote);
        QCOMPARE(quote->allLines(), (QStringList{u"Un · 2"_s, u"Yog · 1"_s}));
        // The counts add up as 1 + 3 = 4, although only two lines are listed, and no sum of money
        // follows because the card has two members.
        QCOMPARE(quote->totalText(), u"Итого: 4"_s);
        QVERIFY(quote->isExpandable());
        QCOMPARE(bubbleText(content, "afterRecord"), u"После продажи — Их долг: \u22121 200 UZS, \u221250 USD"_s);
        // One pending member is enough for the waiting text, even though the other is agreed.
        QVERIFY(content.shownTexts().contains(u"Ждёт подтверждения клиента"_s));
        QVERIFY(!content.findChild<QWidget*>(u"directionTip"_s));
    }

    void cancelledCardDropsTheAfterLine() {
        ManualClock clock;
        // Carries an agreement and a balance, so the missing chip and after line below come from
        // the cancelling and not from absent data.
        const ChatMessage gone = card("debt", true, "100",
                                      Json{{"status", "cancelled"},
                                           {"agreement", "agreed"},
                                           {"balance_after", {{"amount", "-100"}}},
                                           {"cancelled_by", {{"side", "mine"}, {"is_me", true}}}});
        MoneyContent content(clock, gone, true, false, false);
        QCOMPARE(bubbleText(content, "cardTitle"), u"Долг · Отменено"_s);
        QVERIFY(!content.findChild<QLabel*>(u"afterRecord"_s));
        QVERIFY(!content.findChild<QWidget*>(u"agreement"_s));
        QCOMPARE(bubbleText(content, "answeredBy"), u"Вы отменили"_s);
        QVERIFY(content.findChild<QLabel*>(u"amount"_s)->font().strikeOut());
        // With books the chip stays.
        ChatMessage withBooks = gone;
        // Set on a copy, which leaves the card above as it was. Books are the only difference
        // between the two, and they alone bring the chip back.
        withBooks.books = std::make_shared<const Json>(Json{{"mine", {{"status", "cancelled"}}}});
        MoneyContent differing(clock, withBooks, true, false, false);
        QVERIFY(differing.shownTexts().contains(u"Записи расходятся"_s));
        QVERIFY(differing.shownTexts().contains(u"У вас: отменено · У них: отменено"_s));
    }

    void commentDateAndDirection() {
        ManualClock clock;
        const ChatMessage m = card("repayment", false, "500",
                                   Json{{"body", "<b>naqd</b>"},
                                        {"occurred_at", "2026-02-20T18:00:00"},
                                        {"direction", {{"partner_role", "supplier"}}}});
        MoneyContent twoWay(clock, m, false, false, true);
        // The tags come out as typed: a comment is user text and must not be read as markup.
        QCOMPARE(bubbleText(twoWay, "body"), u"<b>naqd</b>"_s);
        QCOMPARE(twoWay.findChild<QLabel*>(u"body"_s)->textFormat(), Qt::PlainText);
        QCOMPARE(bubbleText(twoWay, "recordDate"), u"Дата: 20.02.2026"_s);
        // Their repayment is money I paid out.
        QCOMPARE(bubbleText(twoWay, "cardTitle"), u"Расход"_s);
        const auto* tip = twoWay.findChild<QWidget*>(u"directionTip"_s);
        QVERIFY(tip);
        // A partner role of supplier picks the text about what the viewer bought.
        QCOMPARE(tip->accessibleName(), u"Как поставщик: то, что купили вы"_s);
        // The same message, still with its direction: without the two-way flag the tip is left
        // out.
        MoneyContent oneWay(clock, m, false, false, false);
        QVERIFY(!oneWay.findChild<QWidget*>(u"directionTip"_s));
    }

    // The actors are named by the conversation's shops once the card sits in it.
    void followsTheConversationsNames() {
        ManualClock clock;
        QWidget conversation;
        // Installed before the content is created under the conversation, so the first rebuild in
        // the constructor already finds the names.
        ChatShopNames* names = ChatShopNames::install(&conversation, u"Men"_s, u"Baraka"_s);
        const ChatMessage m =
            card("debt", true, "100",
                 Json{{"agreement", "disputed"}, {"rejected_by", {{"side", "theirs"}, {"name", "Aziz"}}}});
        // Owned by the conversation, which deletes it at the end of the test.
        auto* content = new MoneyContent(clock, m, true, false, false, &conversation);
        QCOMPARE(bubbleText(*content, "answeredBy"), u"Baraka отклонил(а)"_s);
        // Reaches the card through the changed signal, which rebuilds it before the call returns.
        // The old label is deleted by then, so bubbleText looks it up anew each time.
        names->setNames(u"Men"_s, u"Nur savdo"_s);
        QCOMPARE(bubbleText(*content, "answeredBy"), u"Nur savdo отклонил(а)"_s);
        l10n::setLanguage(u"uz");
        QCOMPARE(bubbleText(*content, "answeredBy"), u"Nur savdo rad etdi"_s);
    }

    // Opened items stay open when the card is drawn again in another language.
    void rebuildKeepsTheItemsOpen() {
        ManualClock clock;
        const ChatMessage m =
            card("sale", true, "10",
                 Json{{"preview", {{"items", {{{"name", "Un"}, {"quantity", 1}}}}, {"items_count", 9}}}});
        MoneyContent content(clock, m, true, false, false);
        content.findChild<ItemsQuote*>()->setExpanded(true);
        l10n::setLanguage(u"uz");
        // Has to be looked up again: the quote opened above was deleted together with the old
        // content.
        const auto* quote = content.findChild<ItemsQuote*>();
        QVERIFY(quote->isExpanded());
        // The Uzbek text proves that a rebuild did take place, so the open state was carried over
        // and not merely left alone.
        QCOMPARE(quote->totalText(), u"Jami: 9 ta"_s);
    }
};

BEXLORA_TEST(BubbleContentsTest)
#include "bubble_contents_test.moc"
