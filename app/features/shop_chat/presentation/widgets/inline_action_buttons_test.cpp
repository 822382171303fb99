/*
 * Checks how a card's actions become rows of buttons: which ones are kept, how they are grouped
 * and ordered, and what a running key does to them. The first two tests compare plain lists
 * returned by the free functions, while the last one shows real widgets through the rig and clicks
 * them.
 */
#include "features/shop_chat/presentation/widgets/inline_action_buttons.h"

#include "features/shop_chat/presentation/widgets/bubble_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// The key is passed a second time as the label, which is why a button's accessible name can be
// compared with its key further down.
ChatAction inlineAction(const char* key, const char* type, int row, const char* style = "default") {
    return ChatAction::fromJson(bubbletest::actionJson(key, type, key, row, style));
}

QStringList inlineKeys(const QList<ChatAction>& actions) {
    QStringList out;
    for (const ChatAction& a : actions) out << a.key;
    return out;
}

}  // namespace

class InlineActionButtonsTest : public QObject {
    Q_OBJECT
private slots:
    void rowsAndKinds() {
        // The rows come as 1, 0, 0, 1, -1 to prove sorting, with negative rows first. "webhook" is
        // no button type and shares row 0 with "a", so that row must come out holding "a" alone.
        const QList<ChatAction> actions{inlineAction("b", "mutate", 1), inlineAction("a", "navigate", 0),
                                        inlineAction("odd", "webhook", 0), inlineAction("c", "client", 1),
                                        inlineAction("d", "mutate", -1)};
        const QList<QList<ChatAction>> rows = chatInlineRows(actions);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(inlineKeys(rows[0]), QStringList{u"d"_s});
        QCOMPARE(inlineKeys(rows[1]), QStringList{u"a"_s});
        QCOMPARE(inlineKeys(rows[2]), (QStringList{u"b"_s, u"c"_s}));
        QVERIFY(!chatShowsInlineButtons({inlineAction("odd", "webhook", 0)}));
        QVERIFY(chatShowsInlineButtons({inlineAction("odd", "webhook", 0), inlineAction("x", "client", 0)}));
    }

    void keptActionsOfAMessage() {
        ChatMessage sale;
        sale.kind = u"sale"_s;
        // The second "accept" has another row but the same key, so only one survives; "receipt"
        // and "details" go because a sale is a ledger kind.
        sale.actions = {inlineAction("receipt", "navigate", 0), inlineAction("accept", "mutate", 0),
                        inlineAction("details", "navigate", 0), inlineAction("accept", "mutate", 1)};
        QCOMPARE(inlineKeys(chatInlineActions(sale)), QStringList{u"accept"_s});
        // Not a ledger kind: its "details" is an ordinary action.
        ChatMessage text = sale;
        text.kind = u"text"_s;
        QCOMPARE(inlineKeys(chatInlineActions(text)), (QStringList{u"receipt"_s, u"accept"_s, u"details"_s}));
    }

    void busyAndRunning() {
        bubbletest::Rig rig;
        QStringList ran;
        const QList<ChatAction> actions{inlineAction("accept", "mutate", 0, "primary"),
                                        inlineAction("dispute", "mutate", 0, "danger"),
                                        inlineAction("open", "navigate", 1)};
        auto* idle = rig.show(new InlineActionButtons(actions, {}, [&](const ChatAction& a) { ran << a.key; }));
        QVERIFY(!idle->busy());
        QCOMPARE(idle->rowCount(), 2);
        // One row shares its width equally.
        idle->setFixedWidth(400);
        rig.settle();
        QCOMPARE(idle->buttons()[0]->width(), idle->buttons()[1]->width());
        QCOMPARE(idle->buttons()[2]->width(), 400);
        QVERIFY(idle->buttons()[0]->height() >= 36);
        idle->buttons()[1]->click();
        QCOMPARE(ran, QStringList{u"dispute"_s});
        QCOMPARE(idle->buttons()[2]->accessibleName(), u"open"_s);

        auto* busy =
            rig.show(new InlineActionButtons(actions, {u"dispute"_s}, [&](const ChatAction& a) { ran << a.key; }));
        QVERIFY(busy->busy());
        // Both widgets' callbacks write to the same list, so a click that got through a disabled
        // button would add an entry beside the earlier "dispute".
        for (InlineActionButton* b : busy->buttons()) {
            QVERIFY(!b->isEnabled());
            QTest::mouseClick(b, Qt::LeftButton);
        }
        QVERIFY(busy->buttons()[1]->running());
        QVERIFY(busy->buttons()[1]->spinner());
        QVERIFY(!busy->buttons()[0]->spinner());
        QCOMPARE(ran, QStringList{u"dispute"_s});
        // A key running elsewhere in the card still makes every button wait.
        auto* other = rig.show(new InlineActionButtons(actions, {u"receipt"_s}, {}));
        QVERIFY(!other->buttons()[0]->isEnabled());
        QVERIFY(!other->buttons()[0]->spinner());

        // With no action of a button type there are no rows, and the widget must then ask for no
        // height.
        auto* empty = rig.show(new InlineActionButtons({inlineAction("x", "webhook", 0)}, {}, {}));
        QCOMPARE(empty->rowCount(), 0);
        QCOMPARE(empty->sizeHint().height(), 0);
    }
};

BEXLORA_TEST(InlineActionButtonsTest)
#include "inline_action_buttons_test.moc"
