/*
 * Turns literal JSON into the chat's value types and compares every figure, flag and list with
 * what the readers and the functions built on them should give. Most cases go through one of the
 * builders below or straight through a type's fromJson, then check the result field by field. A
 * fixed read time replaces the clock, so a message without its own time still has a known one. The
 * later cases feed built or parsed values into agreement, confirmation merging, sale folding and
 * the invitation check.
 */
#include "features/shop_chat/data/shop_chat_models.h"

#include "testkit/test_registry.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

#include <ctime>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// Two uses: the fallback for messages without "created_at", and the "now" of the mute checks in
// chatList. Moving it means checking both, since the mute there ends exactly one day later.
const QDateTime chatReadAt = QDateTime(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);

ChatMessage chatMessageOf(const char* json) { return ChatMessage::fromJson(Json::parse(json), chatReadAt); }

// Built by hand, not read from JSON, so a case states only what folding looks at: id, kind, side
// and invoice. Without an invoice the preview is still an object, just an empty one, so the key is
// missing rather than the whole preview.
ChatMessage chatSale(qint64 id, bool mine, std::optional<int> invoice) {
    ChatMessage m;
    m.id = id;
    m.kind = u"sale"_s;
    m.mine = mine;
    m.preview = std::make_shared<const Json>(invoice ? Json{{"invoice_id", *invoice}} : Json::object());
    return m;
}

// The lines and summary rows are taken by value and moved in, so a case can pass braced lists
// directly. Each inner list of the summary is one row, a label followed by its value.
ConfirmBlock chatBlock(const QString& title, QStringList lines, QList<QStringList> summary, bool reason = false) {
    ConfirmBlock b;
    b.title = title;
    b.onConfirm = std::move(lines);
    b.summary = std::move(summary);
    b.requiresReason = reason;
    return b;
}
}  // namespace

// Qt Test runs each private slot as a case of its own; a slot ending in _data fills the table for
// the slot of the same name without the ending, which then runs once per row.
class ShopChatModelsTest : public QObject {
    Q_OBJECT
private slots:
    // The flags that take only a JSON true, the reply that is only a map, the actions without a
    // key, and the defaults of a bare message.
    void messageReader() {
        // Books and preview must be there even for an empty message: both are pointers, and the
        // check wants an empty object behind each rather than null. The missing time becomes the
        // read time, turned into local time.
        const ChatMessage bare = chatMessageOf("{}");
        QCOMPARE(bare.kind, u"text"_s);
        QCOMPARE(bare.status, u"active"_s);
        QCOMPARE(bare.sendState, ChatSendState::sent);
        QCOMPARE(bare.createdAt, chatReadAt.toLocalTime());
        QVERIFY(bare.books && bare.books->empty() && bare.preview && bare.preview->empty());
        QVERIFY(!bare.direction && !bare.replyTo && !bare.balanceAfter);

        // One message with a wrong or loose type in many places. Numbers given as text are read
        // (shop_id "4" gives 4, revision_count "3" gives 3), while 1 or "1" in place of true
        // leaves a flag off. Of the four actions only "accept" survives: one has an empty key, one
        // has none and one is not an object.
        const ChatMessage m = chatMessageOf(R"({
            "id": 7, "kind": "debt", "side": "mine", "is_service": 1,
            "author": {"id": 2, "name": "Ali", "shop_id": "4", "telegram_connected": "1", "is_me": true},
            "created_at": "2026-03-01T09:30:00Z", "currency": {"code": "UZS"}, "amount": "1500.50",
            "reply_to": 5, "revision_count": "3", "balance_after": {"amount": "9000.00"},
            "actions": [{"key": "", "label": "x"}, {"type": "mutate"}, {"key": "accept", "row": 1,
                         "confirm": {"title": "T", "danger": 1, "requires_reason": true}}, "junk"],
            "direction": {}, "my_profit": "abc"})");
        QVERIFY(m.mine);
        QVERIFY(!m.isService);
        QVERIFY(!m.author.telegramConnected);
        QVERIFY(m.author.isMe);
        QCOMPARE(m.author.shopId, 4);
        // Local: the system zone's wall clock and offset at that instant.
        QCOMPARE(m.createdAt.time(), m.createdAt.toLocalTime().time());
        // Two QDateTime values are equal when they name the same instant, whatever their zone, so
        // the comparison below would also pass for a time left in UTC. Comparing the offset is
        // what catches that.
        QCOMPARE(m.createdAt.offsetFromUtc(), m.createdAt.toLocalTime().offsetFromUtc());
        QCOMPARE(m.createdAt, QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC));
        QCOMPARE(m.currencyCode, u"UZS"_s);
        QCOMPARE(m.amountValue(), 1500.5);
        QVERIFY(!m.replyTo);
        QCOMPARE(m.revisionCount, 3);
        // The balance stays as the text that came, with its trailing zeros, while amountValue
        // turns "1500.50" into the number 1500.5.
        QCOMPARE(m.balanceAfter, u"9000.00"_s);
        QCOMPARE(m.actions.size(), 1);
        QCOMPARE(m.actions[0].key, u"accept"_s);
        QVERIFY(m.actions[0].confirm && !m.actions[0].confirm->danger && m.actions[0].confirm->requiresReason);
        QVERIFY(!m.direction);
        // A profit that is not a number gives no value at all, so it cannot be mistaken for a
        // profit of zero.
        QVERIFY(!m.myProfitValue());
        QVERIFY(m.isLedger());

        // An empty map is not treated alike everywhere: as "reply_to" it still makes a quote with
        // default fields, as "balance_after" it gives nothing for want of an amount, and as
        // "direction" in the message above it counted as absent. A direction with an unknown key
        // is kept and takes the default role.
        const ChatMessage service = chatMessageOf(
            R"({"is_service": true, "reply_to": {}, "direction": {"x": 1}, "balance_after": {}, "side": "theirs"})");
        QVERIFY(service.isService);
        QVERIFY(!service.mine);
        QVERIFY(service.replyTo);
        QCOMPARE(service.replyTo->kind, u"text"_s);
        QVERIFY(!service.replyTo->sideKnown);  // a quote without "side" names no shop
        QVERIFY(chatMessageOf(R"({"reply_to": {"side": "theirs"}})").replyTo->sideKnown);
        QCOMPARE(service.direction->partnerRole, u"client"_s);
        QVERIFY(!service.balanceAfter);
    }

    // A page read in one go keeps to the zone's offsets on both sides of its clock changes,
    // whichever way the page runs through them.
    void pageTimesAreLocalAcrossClockChanges_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("with summer time") << QByteArray("Europe/Berlin");
        QTest::newRow("other hemisphere") << QByteArray("Australia/Sydney");
        QTest::newRow("without") << QByteArray("Asia/Tashkent");
    }
    void pageTimesAreLocalAcrossClockChanges() {
        QFETCH(QByteArray, zone);
        const QByteArray saved = qgetenv("TZ");
        // A failed QCOMPARE returns from the function at once, so the old zone has to come back
        // through a scope guard. Without it one failure would leave the process in this row's zone
        // for the cases that follow.
        const auto restore = qScopeGuard([saved] {
            qputenv("TZ", saved);
            tzset();
        });
        qputenv("TZ", zone);
        // The C library goes on using the zone it has already read until tzset makes it look at TZ
        // again, hence the call after each change of the variable.
        tzset();
        // Picked around the clock changes and not in time order. In Berlin 00:30Z and 01:30Z on 25
        // October both read 02:30, first at +2 and then at +1, so only the offset tells them
        // apart. 00:59:59Z on 29 March is the last second of winter time there. The last entry
        // repeats the second, so the page returns to an offset it had left.
        const char* times[] = {"2026-10-25T01:30:00Z", "2026-10-25T00:30:00Z", "2026-10-04T16:30:00Z",
                               "2026-07-01T12:00:00Z", "2026-04-04T16:30:00Z", "2026-03-29T01:30:00.250Z",
                               "2026-03-29T00:59:59Z", "2026-01-15T08:00:00Z", "2026-10-25T00:30:00Z"};
        Json data = Json::array();
        for (const char* t : times) data.push_back(Json{{"created_at", t}, {"delivered_at", t}});
        const ChatMessagesPage page = ChatMessagesPage::fromJson(Json{{"data", data}}, chatReadAt);
        QCOMPARE(page.messages.size(), qsizetype(std::size(times)));
        for (qsizetype i = 0; i < page.messages.size(); ++i) {
            const QDateTime at = QDateTime::fromString(QString::fromLatin1(times[i]), Qt::ISODateWithMs);
            const QDateTime local = at.toLocalTime();
            // Both fields are read from the same text, so each must match on its own. The instant
            // alone would not show a wrong offset; date, time and offset together do.
            for (const QDateTime& read : {page.messages[i].createdAt, *page.messages[i].deliveredAt}) {
                QCOMPARE(read, at);
                QCOMPARE(read.offsetFromUtc(), local.offsetFromUtc());
                QCOMPARE(read.date(), local.date());
                QCOMPARE(read.time(), local.time());
            }
        }
    }

    // The calendar day decides, not the length of the gap: 23:00 on 28 February is only eleven
    // hours before the creation at 10:00 on 1 March, yet it counts as backdated. A time that
    // cannot be read counts as not backdated.
    void backdated_data() {
        QTest::addColumn<QString>("occurred");  // empty: absent
        QTest::addColumn<bool>("backdated");
        QTest::newRow("absent") << QString() << false;
        QTest::newRow("same local day") << u"2026-03-01T06:00:00"_s << false;
        QTest::newRow("the day before") << u"2026-02-28T23:00:00"_s << true;
        QTest::newRow("unreadable") << u"yesterday"_s << false;
    }
    void backdated() {
        QFETCH(QString, occurred);
        QFETCH(bool, backdated);
        Json o{{"created_at", "2026-03-01T10:00:00"}};
        if (!occurred.isEmpty()) o["occurred_at"] = occurred.toStdString();
        QCOMPARE(ChatMessage::fromJson(o, chatReadAt).isBackdated(), backdated);
    }

    void items() {
        // The bare 3 in the list is dropped, leaving two items, but the count follows
        // "items_count" and gives 5. The two may differ, so neither can stand in for the other.
        const ChatMessage m = chatMessageOf(
            R"({"preview": {"items": [{"name": "Un"}, 3, {"name": "Tuz"}], "items_count": "5", "invoice_id": 9}})");
        QCOMPARE(m.items().size(), 2);
        QCOMPARE(m.itemsCount(), 5);
        QCOMPARE(m.previewInt("invoice_id"), 9);
        QCOMPARE(chatMessageOf("{}").itemsCount(), 0);
    }

    // The rows fix which sign wins when several are present. Books with content beat "agreed", and
    // "disputed" beats an accepted record on their side. Empty books say nothing, and a record
    // state of "none" is an answer of its own, distinct from nothing.
    void agreement_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<CardAgreement>("agreement");
        QTest::newRow("books differ first")
            << uR"({"books":{"mine":"1"},"agreement":"agreed"})"_s << CardAgreement::booksDiffer;
        QTest::newRow("disputed") << uR"({"agreement":"disputed","their_record_state":"accepted"})"_s
                                  << CardAgreement::rejected;
        QTest::newRow("their rejection") << uR"({"their_record_state":"rejected"})"_s << CardAgreement::rejected;
        QTest::newRow("agreed") << uR"({"agreement":"agreed"})"_s << CardAgreement::agreed;
        QTest::newRow("their acceptance") << uR"({"their_record_state":"accepted"})"_s << CardAgreement::agreed;
        QTest::newRow("pending") << uR"({"their_record_state":"pending"})"_s << CardAgreement::pending;
        QTest::newRow("none") << uR"({"their_record_state":"none"})"_s << CardAgreement::none;
        QTest::newRow("one-sided only") << uR"({"agreement":"one_sided"})"_s << CardAgreement::nothing;
        QTest::newRow("empty books") << uR"({"books":{}})"_s << CardAgreement::nothing;
    }
    void agreement() {
        QFETCH(QString, json);
        QFETCH(CardAgreement, agreement);
        QCOMPARE(agreementOf(chatMessageOf(json.toUtf8().constData())), agreement);
    }

    void cardAgreementIsTheWorst() {
        const ChatMessage agreed = chatMessageOf(R"({"agreement":"agreed"})");
        const ChatMessage pending = chatMessageOf(R"({"their_record_state":"pending"})");
        const ChatMessage none = chatMessageOf(R"({"their_record_state":"none"})");
        // The same pair is tried in both orders, so the result must come from comparing the
        // members and not from whichever stands first or last.
        QCOMPARE(cardAgreement({agreed, pending}), CardAgreement::pending);
        QCOMPARE(cardAgreement({pending, agreed}), CardAgreement::pending);
        QCOMPARE(cardAgreement({agreed, none}), CardAgreement::none);
        QCOMPARE(cardAgreement({agreed}), CardAgreement::agreed);
        QCOMPARE(cardAgreement({}), CardAgreement::nothing);
    }

    void mergedConfirmation() {
        const ConfirmBlock a = chatBlock(u"First"_s, {u"shared"_s, u"only a"_s}, {{u"Sum"_s, u"10"_s}});
        const ConfirmBlock b =
            chatBlock(u"Second"_s, {u"shared"_s, u"only b"_s}, {{u"Sum"_s, u"10"_s}, {u"Sum"_s, u"20"_s}}, true);
        // Lines found in both blocks move behind those that belong to one, so "shared" ends up
        // last though both lists start with it. Summary rows are compared whole: the second "Sum
        // 10" disappears, while "Sum 20" stays despite the same label. One block that requires a
        // reason makes the merged one require it.
        const ConfirmBlock m = mergedConfirm({a, b});
        QCOMPARE(m.title, u"First"_s);
        QCOMPARE(m.onConfirm, (QStringList{u"only a"_s, u"only b"_s, u"shared"_s}));
        QCOMPARE(m.summary, (QList<QStringList>{{u"Sum"_s, u"10"_s}, {u"Sum"_s, u"20"_s}}));
        QVERIFY(m.requiresReason);
        // One block stays as it is, shared line first and all.
        QCOMPARE(mergedConfirm({a}), a);

        // Inside the summary only lists count as rows: "x" is skipped, while the one-cell row "c"
        // is kept as it is.
        const ConfirmBlock read = ConfirmBlock::fromJson(
            Json::parse(R"({"summary": [["a", "b"], "x", ["c"]], "on_confirm": ["y"], "expected_version": "4"})"));
        QCOMPARE(read.summary, (QList<QStringList>{{u"a"_s, u"b"_s}, {u"c"_s}}));
        QCOMPARE(read.expectedVersion, 4);
        QCOMPARE(read.confirmLabel, QString());
    }

    // Adjacent sales of one side and one invoice make one card; anything between breaks the run.
    void saleFolding() {
        // Ids 12, 10 and 11 share side and invoice and fold into one card, then 9 and 8 do the
        // same for the other side. Id 7 has another invoice and stays alone. Ids 6 and 5 are
        // neighbours of one side but have no invoice, and a missing invoice never matches another
        // missing one.
        const QList<ChatMessage> folded =
            foldSaleGroups({chatSale(12, true, 7), chatSale(10, true, 7), chatSale(11, true, 7), chatSale(9, false, 7),
                            chatSale(8, false, 7), chatSale(7, false, 8), chatSale(6, true, std::nullopt),
                            chatSale(5, true, std::nullopt)});
        QList<qint64> cards;
        for (const ChatMessage& m : folded) cards << m.id;
        QCOMPARE(cards, (QList<qint64>{12, 9, 7, 6, 5}));
        QList<qint64> members;
        for (const ChatMessage& m : folded[0].allMembers()) members << m.id;
        // The members come back by ascending id, though the list had them as 12, 10, 11. Simply
        // reversing the run would give 11, 10, 12 and fail here.
        QCOMPARE(members, (QList<qint64>{10, 11, 12}));
        QCOMPARE(folded[1].allMembers().size(), 2);
        QCOMPARE(folded[2].allMembers(), QList<ChatMessage>{folded[2]});
        // A debt between two sales of one invoice keeps them apart.
        ChatMessage debt = chatSale(3, true, 7);
        debt.kind = u"debt"_s;
        QCOMPARE(foldSaleGroups({chatSale(4, true, 7), debt, chatSale(2, true, 7)}).size(), 3);
        // A run after single messages: those before it stay as they were.
        const QList<ChatMessage> late =
            foldSaleGroups({debt, chatSale(6, false, 7), chatSale(5, true, 7), chatSale(4, true, 7)});
        QCOMPARE(late.size(), 3);
        QCOMPARE(late[0].id, 3);
        QCOMPARE(late[1].id, 6);
        QCOMPARE(late[2].allMembers().size(), 2);
    }

    // Absent is not zero for the optional figures; the required ones read 0.
    void openingBalanceRow() {
        // The text "x" for the required gap reads as 0, while "abc" for the optional adjustment
        // gives no value. "0" for mine_buyer_owes must be present and zero, which the comparison
        // with 0.0 checks, because an empty optional does not equal it.
        const OpeningBalanceRow r = OpeningBalanceRow::fromJson(
            Json::parse(R"({"host_buyer_owes": "150.5", "gap": "x", "mine_buyer_owes": "0", "adjustment": "abc",
                            "agreed_buyer_owes": 12})"));
        QCOMPARE(r.currencyCode, QString());
        QCOMPARE(r.hostBuyerOwes, 150.5);
        QCOMPARE(r.guestBuyerOwes, 0.0);
        QCOMPARE(r.gap, 0.0);
        QCOMPARE(r.mineBuyerOwes, 0.0);
        QVERIFY(!r.theirsBuyerOwes);
        QCOMPARE(r.agreedBuyerOwes, 12.0);
        QVERIFY(!r.adjustment);

        const AcceptPreview p = AcceptPreview::fromJson(
            Json::parse(R"({"opening_balance": [{"currency_code": "USD"}], "agreed": 1, "will_create_record": true})"));
        QCOMPARE(p.termsVersion, u"v1"_s);
        QVERIFY(!p.agreed);
        QVERIFY(p.willCreateRecord);
        QCOMPARE(p.openingBalance.size(), 1);
        QVERIFY(!p.guestRecordName && !p.openingToken);
    }

    void invitations() {
        // Only two of the five blocked shops are kept: 1, and 2 although its id is text. The
        // others lack a chat id, have a fractional shop id, or have one that is not a number.
        const ShopChatInvitations read = ShopChatInvitations::fromJson(Json::parse(R"({
            "data": [{"id": 3, "host_shop": {"id": 9, "name": "Nur"}, "invited_by": {"telegram_connected": "1"},
                      "blocked_shops": [{"shop_id": 1, "chat_id": 4}, {"shop_id": "2", "chat_id": 5},
                                        {"shop_id": 3}, {"shop_id": 4.5, "chat_id": 6}, {"shop_id": "x", "chat_id": 7}]},
                     {"id": 4, "guest_shop_id": 2}],
            "eligible_shops": [{"id": 1, "name": "Bir"}]})"));
        QCOMPARE(read.invitations.size(), 2);
        const ShopChatInvitation& i = read.invitations[0];
        QCOMPARE(i.hostShopName, u"Nur"_s);
        QCOMPARE(i.invitedByName, QString());
        QVERIFY(!i.invitedByTelegram);
        QCOMPARE(i.blockedShops, (QMap<qint64, qint64>{{1, 4}, {2, 5}}));
        QCOMPARE(read.eligibleShops, (QList<ShopRef>{{1, u"Bir"_s}}));
        // The first invitation names no guest shop, so having one eligible shop is enough. The
        // second names shop 2, which is not on the eligible list. With an empty list even the
        // first cannot be accepted.
        QVERIFY(canAcceptInvitation(i, read.eligibleShops));
        QVERIFY(!canAcceptInvitation(read.invitations[1], read.eligibleShops));
        QVERIFY(!canAcceptInvitation(i, {}));
    }

    void chatList() {
        // Only a JSON false turns chats off, so the 0 here leaves them on. The first chat is muted
        // until noon on 6 March: muted at the read time a day earlier, no longer so two days after
        // it. The second has no end time and is muted by its flag alone. The stray 5 is not
        // counted as a chat.
        const ShopChatList list = ShopChatList::fromJson(Json::parse(R"({
            "data": [{"id": 1, "unread_count": 3, "muted_until": "2026-03-06T12:00:00Z",
                      "directions": [{"status": "active"}, {"partner_role": "supplier"}],
                      "partner_shop": {"id": 9, "name": "Nur"}}, {"id": 2, "is_muted": true}, 5],
            "chats_enabled": 0})"));
        QVERIFY(list.chatsEnabled);
        QCOMPARE(list.chats.size(), 2);
        const ShopChatSummary& s = list.chats[0];
        QCOMPARE(s.name, u"Nur"_s);
        QCOMPARE(s.partnerShopId, 9);
        QVERIFY(s.isTwoWay());
        QVERIFY(s.mutedAt(chatReadAt));
        QVERIFY(!s.mutedAt(chatReadAt.addDays(2)));
        QVERIFY(list.chats[1].mutedAt(chatReadAt));
        QVERIFY(!ShopChatList::fromJson(Json::parse(R"({"data": [], "chats_enabled": false})")).chatsEnabled);

        // Without a role and a status the direction reads as an active client. The amounts behave
        // like the required figures elsewhere: text that is not a number gives 0.0, and a balance
        // that is absent is the text "0".
        const ChatDirection d = ChatDirection::fromJson(Json::parse(
            R"({"balances": [{"currency_code": "UZS", "partner_owes_me": "-12.5"}, {"partner_owes_me": "x"}]})"));
        QVERIFY(d.isClient() && d.isActive());
        QCOMPARE(d.balances[0].partnerOwesMe, -12.5);
        QCOMPARE(d.balances[1].partnerOwesMe, 0.0);
        QCOMPARE(ChatBalance::fromJson(Json::object()).balance, u"0"_s);
        QCOMPARE(ChatBalance::fromJson(Json{{"balance", "n/a"}}).value(), 0.0);
    }
};

BEXLORA_TEST(ShopChatModelsTest)
#include "shop_chat_models_test.moc"
