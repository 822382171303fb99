/*
 * Runs the message list in a real window against a hand-moved clock and checks what it builds,
 * where the items stand, what it reports and when it asks for older messages. The entry derivation
 * is tested apart from the widget, by comparing a short text form of its result. The widget tests
 * create a rig, feed it messages and turn the event loop before they read its counters, because a
 * report of visible messages arrives only with the loop. Builder calls are counted, so a test can
 * tell a kept widget from one built again.
 */
#include "features/shop_chat/presentation/widgets/chat_message_list.h"

#include "core/state/spawn.h"
#include "shared/l10n/l10n.h"
#include "testkit/pump.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"
#include "theme/app_theme.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <ctime>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The result is in local time, which is what the day pills are split by, so the day boundaries in
// the tests hold in whatever zone they run.
QDateTime listAt(int day, int h, int m, int s = 0, int ms = 0) {
    return QDateTime(QDate(2026, 3, day), QTime(h, m, s, ms));
}

// An own message gets shop 1 and any other the given shop, so switching mine changes both side and
// shop, while another shop number alone changes only the author.
ChatMessage listMessage(qint64 id, const QDateTime& at, bool mine = false, qint64 shop = 7) {
    ChatMessage m;
    m.id = id;
    m.createdAt = at;
    m.mine = mine;
    m.author.isMe = mine;
    m.author.shopId = mine ? 1 : shop;
    m.body = u"m%1"_s.arg(id);
    return m;
}

// "id:SE" for a message (S starts a run, E ends it, - for neither), "U" the band, "D" a day pill.
QString listSignature(const QList<ChatMessage>& list, const std::vector<ChatListEntry>& entries) {
    // The entries must come from this same list, because each one holds an index into it and not
    // an id.
    QStringList out;
    for (const ChatListEntry& e : entries) {
        if (e.kind == ChatListEntry::Kind::day)
            out << u"D"_s;
        else if (e.kind == ChatListEntry::Kind::unread)
            out << u"U"_s;
        else
            out << u"%1:%2%3"_s.arg(list[e.message].id)
                       .arg(e.startsGroup ? u"S"_s : u"-"_s, e.endsGroup ? u"E"_s : u"-"_s);
    }
    return out.join(u' ');
}

// Heights differ by id, so that measuring matters.
int listItemHeight(qint64 id) { return 30 + int(id % 3) * 12; }

// 3,000 messages, 7 minutes apart (none grouped), newest first; days change every ~205.
const QList<ChatMessage>& longConversation() {
    // Built once and then shared: each call hands out the same list object, so feeding it twice
    // counts as the same list and derives no new entries.
    static const QList<ChatMessage> list = [] {
        QList<ChatMessage> out;
        const QDateTime start = listAt(1, 0, 0);
        // Ids rise with time, so id 3000 is the newest, 21,000 minutes after the start, and even
        // ids are the user's own.
        for (qint64 id = 3000; id >= 1; --id) out << listMessage(id, start.addSecs(id * 7 * 60), id % 2 == 0);
        return out;
    }();
    return list;
}

// The clock is declared before the window because members are destroyed in reverse order: the list
// is a child of the window and holds a reference to the clock, which must outlive it. The
// controller goes before the list does, which both sides allow.
struct ListRig {
    ManualClock clock;
    QWidget window;
    ChatListController controller;
    ChatMessageList* list = nullptr;
    int built = 0;
    QList<QList<qint64>> reports;
    int loadMoreCalls = 0;

    explicit ListRig(QSize size = {400, 400}) {
        list = new ChatMessageList(
            clock,
            [this](const ChatMessage& m, bool, bool) {
                // Counts builder calls, not living widgets, so a needless second build of the same
                // message shows up in the sum.
                ++built;
                auto* label = new QLabel(QString::number(m.id));
                label->setTextFormat(Qt::PlainText);
                // The height depends on the id alone: 30, 42 or 54 px for a remainder of 0, 1 or
                // 2, so three messages in a row average 42 px.
                label->setFixedHeight(listItemHeight(m.id));
                return label;
            },
            &controller, &window);
        list->setGeometry(QRect(QPoint(0, 0), size));
        // Keeps one id list per call, so tests can check both how often the list reports and what
        // each report holds.
        list->setOnVisible([this](const QList<ChatMessage>& shown) {
            QList<qint64> ids;
            for (const ChatMessage& m : shown) ids << m.id;
            reports << ids;
        });
        list->setOnLoadMore([this] { ++loadMoreCalls; });
        window.resize(size);
        // The window is shown before anything is fed, because the list reports nothing while
        // hidden.
        window.show();
    }
    // Passes the whole state as the page does; a flag left out goes back to false, so a test that
    // wants older messages to exist must say so in each feed.
    void feed(const QList<ChatMessage>& messages, std::optional<qint64> unread = std::nullopt, bool hasMore = false,
              bool loading = false) {
        list->setMessages(messages, unread, hasMore, loading);
        pump();
    }
    // The second turn gives work queued during the first one a chance to run before a test looks.
    static void pump() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    int viewHeight() const { return list->viewport()->height(); }
    // Every built item stands within the viewport or 120 px of it, the items touch, and the
    // newest stands on the bottom edge at the newest end.
    void verifyWindow() const {
        // A failed check here returns from this function only. It is recorded as a failure, but
        // the calling test goes on with its next line.
        const QList<QWidget*> items = list->builtItems();
        QVERIFY(!items.isEmpty());
        const int ext = ChatMessageList::cacheExtent;
        for (int i = 0; i < items.size(); ++i) {
            const QRect g = items[i]->geometry();
            // QRect's bottom is the last row inside the item, so an item whose bottom is at -120
            // still passes. With a view of 400 px a top at 519 passes and one at 520 fails.
            QVERIFY2(g.bottom() >= -ext && g.top() < viewHeight() + ext, qPrintable(u"item at %1"_s.arg(g.top())));
            // Items come newest first, so each one stands above the one before it. If the newer
            // item's top is 130, the older one's bottom row must be 129: no gap and no overlap.
            if (i > 0) QCOMPARE(g.bottom() + 1, items[i - 1]->geometry().top());
        }
    }
    // A set, because the tests compare which messages are built and not their order.
    QSet<qint64> builtIds() const {
        const QList<qint64> ids = list->builtMessageIds();
        return QSet<qint64>(ids.begin(), ids.end());
    }
};

}  // namespace

class ChatMessageListTest : public QObject {
    Q_OBJECT
private slots:
    void entriesGroupAndSeparate() {
        struct Case {
            const char* name;
            QList<ChatMessage> list;  // newest first
            std::optional<qint64> unread;
            QString expected;
        };
        // Both service messages share time, side and shop, so nothing but the service flag can
        // keep them from running together.
        ChatMessage service1 = listMessage(1, listAt(2, 10, 0));
        service1.isService = true;
        ChatMessage service2 = service1;
        service2.id = 2;
        // The same holds for this pair, where only the kind keeps them apart.
        ChatMessage opening1 = listMessage(1, listAt(2, 10, 0));
        opening1.kind = u"opening_balance"_s;
        ChatMessage opening2 = opening1;
        opening2.id = 2;
        // The time cases stand around the limit of 5 whole minutes: 4:59.999 counts as 4 and
        // groups, 5:00 counts as 5 and does not. The pair over midnight is only 3 minutes apart,
        // yet the change of day splits it. The unread band does not split a run: with 2 unread,
        // message 2 still lacks its S and message 1 its E.
        const QList<Case> cases = {
            {"empty", {}, std::nullopt, QString()},
            {"single", {listMessage(1, listAt(2, 10, 0))}, std::nullopt, u"1:SE D"_s},
            {"4:59 apart",
             {listMessage(2, listAt(2, 10, 4, 59)), listMessage(1, listAt(2, 10, 0))},
             std::nullopt,
             u"2:-E 1:S- D"_s},
            {"fraction dropped",
             {listMessage(2, listAt(2, 10, 4, 59, 999)), listMessage(1, listAt(2, 10, 0))},
             std::nullopt,
             u"2:-E 1:S- D"_s},
            {"5 minutes apart",
             {listMessage(2, listAt(2, 10, 5)), listMessage(1, listAt(2, 10, 0))},
             std::nullopt,
             u"2:SE 1:SE D"_s},
            {"over midnight",
             {listMessage(2, listAt(3, 0, 1)), listMessage(1, listAt(2, 23, 58))},
             std::nullopt,
             u"2:SE D 1:SE D"_s},
            {"run of three",
             {listMessage(3, listAt(2, 10, 2)), listMessage(2, listAt(2, 10, 1)), listMessage(1, listAt(2, 10, 0))},
             std::nullopt,
             u"3:-E 2:-- 1:S- D"_s},
            {"other side",
             {listMessage(2, listAt(2, 10, 1), true), listMessage(1, listAt(2, 10, 0))},
             std::nullopt,
             u"2:SE 1:SE D"_s},
            {"other shop",
             {listMessage(2, listAt(2, 10, 1), false, 8), listMessage(1, listAt(2, 10, 0))},
             std::nullopt,
             u"2:SE 1:SE D"_s},
            {"service messages", {service2, service1}, std::nullopt, u"2:SE 1:SE D"_s},
            {"opening balances", {opening2, opening1}, std::nullopt, u"2:SE 1:SE D"_s},
            {"unread matches nothing",
             {listMessage(2, listAt(2, 10, 1)), listMessage(1, listAt(2, 10, 0))},
             99,
             u"2:-E 1:S- D"_s},
            {"unread newest",
             {listMessage(2, listAt(2, 10, 1)), listMessage(1, listAt(2, 10, 0))},
             2,
             u"2:-E U 1:S- D"_s},
            // The band of the oldest loaded message stands below its day pill.
            {"unread oldest",
             {listMessage(2, listAt(2, 10, 1)), listMessage(1, listAt(2, 10, 0))},
             1,
             u"2:-E 1:S- U D"_s},
        };
        // The message carries the case name and the signature that came out, since one check
        // serves the whole table. The first mismatch ends the test.
        for (const Case& c : cases)
            QVERIFY2(listSignature(c.list, chatListEntries(c.list, c.unread)) == c.expected,
                     qPrintable(u"%1: %2"_s.arg(QString::fromLatin1(c.name),
                                                listSignature(c.list, chatListEntries(c.list, c.unread)))));
    }

    void groupingCountsRealMinutesAcrossAClockChange() {
        const QByteArray zone = qgetenv("TZ");
        // Set up before the zone changes, so a failing comparison, which returns early, still puts
        // the old zone back for the tests that follow.
        const auto restore = qScopeGuard([zone] {
            qputenv("TZ", zone);
            tzset();
        });
        qputenv("TZ", "Europe/Berlin");
        // Changing the variable alone is not enough: tzset makes the C library read it again, and
        // local times are converted with its rules.
        tzset();
        // Clocks jump from 02:00 to 03:00: 01:58 and 03:01 are 3 minutes apart, 01:30 and 01:58
        // are not within 5 by either clock.
        const QList<ChatMessage> list = {listMessage(3, QDateTime(QDate(2026, 3, 29), QTime(3, 1))),
                                         listMessage(2, QDateTime(QDate(2026, 3, 29), QTime(1, 58))),
                                         listMessage(1, QDateTime(QDate(2026, 3, 29), QTime(1, 30)))};
        // By the wall clock 01:58 and 03:01 are 63 minutes apart and would split. Messages 3 and 2
        // form a run only if the real 3 minutes are counted. Message 1 is 28 minutes older and
        // stands alone.
        QCOMPARE(listSignature(list, chatListEntries(list, std::nullopt)), u"3:-E 2:S- 1:SE D"_s);
    }

    void buildsAndReportsOnlyWhatIsOnScreen() {
        ListRig rig;
        rig.feed(longConversation());
        rig.verifyWindow();
        // The newest stands at the bottom edge.
        QCOMPARE(rig.list->builtItems().first()->geometry().bottom(), rig.viewHeight() - 1);
        const QSet<qint64> first = rig.builtIds();
        // At the newest end nothing lies below the view, so at most 400 + 120 = 520 px are filled,
        // about 13 messages at 42 px each. In the middle it is up to 640 px, about 16, so 20
        // leaves room in both places.
        QVERIFY2(first.size() < 20, qPrintable(QString::number(first.size())));
        QVERIFY(first.contains(3000));
        // Equal counts mean that each message was built exactly once, with no extra build just to
        // measure it.
        QCOMPARE(rig.built, first.size());
        // One report, of exactly what was built.
        QCOMPARE(rig.reports.size(), 1);
        QCOMPARE(QSet<qint64>(rig.reports[0].begin(), rig.reports[0].end()), first);

        // Half of a conversation of 3,000 messages is far more than one window, so the two sets of
        // built messages cannot overlap.
        rig.list->scrollToOffset(rig.list->maxOffset() / 2);
        ListRig::pump();
        rig.verifyWindow();
        const QSet<qint64> middle = rig.builtIds();
        QVERIFY(!middle.intersects(first));
        QVERIFY(middle.size() < 20);
        QCOMPARE(rig.reports.size(), 2);
        QCOMPARE(QSet<qint64>(rig.reports[1].begin(), rig.reports[1].end()), middle);
        // The sum holds only if the way to the middle built nothing in between and no item was
        // built twice.
        QCOMPARE(rig.built, first.size() + middle.size());
        // What left the window is gone.
        QVERIFY(!rig.list->builtItem(3000));
    }

    void groupedSaleReportsAllItsMembersInOneCall() {
        ListRig rig;
        ChatMessage sale = listMessage(10, listAt(2, 10, 3));
        sale.kind = u"sale"_s;
        ChatMessage a = sale, b = sale;
        a.id = 8;
        b.id = 9;
        // The sale is copied into the list before the assignment takes place, so the copy among
        // its members has no members of its own and the nesting stops there.
        sale.groupMembers = {a, b, sale};
        rig.feed({sale, listMessage(7, listAt(2, 10, 0)), listMessage(6, listAt(2, 9, 0))});
        QCOMPARE(rig.reports.size(), 1);
        QList<qint64> ids = rig.reports[0];
        // Sorted because the order within a report is not part of the check. A message reported
        // twice would still fail the comparison.
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, (QList<qint64>{6, 7, 8, 9, 10}));
        // A member is not an entry of its own: a jump to it finds nothing.
        std::optional<bool> found;
        spawn(rig.controller.jumpTo(9), nullptr, [&found](bool r) { found = r; });
        // Compared without turning the event loop, so the refusal has to come within the call
        // itself.
        QCOMPARE(found, std::optional<bool>(false));
    }

    void loadsMoreNearTheOldestEndUnlessLoading() {
        ListRig rig;
        const QList<ChatMessage>& list = longConversation();
        rig.feed(list, std::nullopt, true, false);
        QCOMPARE(rig.loadMoreCalls, 0);
        // At the oldest end while a page loads: nothing; the busy mark stands there.
        rig.feed(list, std::nullopt, true, true);
        // 1 << 24 is over 16 million px, while the messages stand about 126,000 px tall, so this
        // also shows that an offset beyond the end is held at the oldest end.
        rig.list->scrollToOffset(1 << 24);
        QCOMPARE(rig.loadMoreCalls, 0);
        QVERIFY(rig.list->progressItem());
        QCOMPARE(rig.list->progressItem()->geometry().top(), 0);
        // Exactly 400 px from it is not within; one pixel nearer is.
        // (Twice: the first visit measures what was estimated and so moves the oldest end.)
        for (int i = 0; i < 2; ++i) rig.list->scrollToOffset(rig.list->maxOffset() - ChatMessageList::loadMoreDistance);
        QCOMPARE(rig.list->maxOffset() - rig.list->offset(), ChatMessageList::loadMoreDistance);
        // The view has not moved; only the loading flag falls. That makes the list test its
        // distance again, and 400 is not below 400.
        rig.feed(list, std::nullopt, true, false);
        QCOMPARE(rig.loadMoreCalls, 0);
        // One pixel further up leaves 399 px to the oldest end. The call is counted at once,
        // without a turn of the event loop.
        rig.list->scrollToOffset(rig.list->maxOffset() - ChatMessageList::loadMoreDistance + 1);
        QCOMPARE(rig.loadMoreCalls, 1);
        // The page's answer ends the loading: the list asks again where it stands.
        rig.feed(list, std::nullopt, true, true);
        rig.feed(list, std::nullopt, true, false);
        QCOMPARE(rig.loadMoreCalls, 2);
        // Without older messages nothing is asked and the busy mark goes.
        rig.feed(list, std::nullopt, false, false);
        // One pixel from the oldest end is well within the distance, so only the missing older
        // messages hold the request back.
        rig.list->scrollToOffset(rig.list->maxOffset() - 1);
        QCOMPARE(rig.loadMoreCalls, 2);
        QVERIFY(!rig.list->progressItem());
    }

    void entriesFollowTheListObjectAndTheUnreadId() {
        ListRig rig;
        QList<ChatMessage> list = longConversation().mid(0, 50);
        rig.feed(list);
        QCOMPARE(rig.list->entriesDerived(), 1);
        const int built = rig.built;
        // The same object with other paging flags keeps its entries and its items.
        rig.feed(list, std::nullopt, true, true);
        rig.feed(list, std::nullopt, false, false);
        QCOMPARE(rig.list->entriesDerived(), 1);
        QCOMPARE(rig.built, built);
        // Another unread id derives them again.
        rig.feed(list, 3000);
        QCOMPARE(rig.list->entriesDerived(), 2);
        // A new object with equal content derives them again but keeps the unchanged items; a
        // changed message is built anew.
        QList<ChatMessage> copy = list;
        // Gives the copy storage of its own, so the edit below leaves the first list as it was.
        copy.detach();
        copy[0].body = u"edited"_s;
        rig.feed(copy, 3000);
        QCOMPARE(rig.list->entriesDerived(), 3);
        // The count runs from before the unread id changed, so it covers both feeds: moving the
        // items for the band built none again, and the edit built one.
        QCOMPARE(rig.built, built + 1);
        QCOMPARE(qobject_cast<QLabel*>(rig.list->builtItem(3000))->text(), u"3000"_s);
        rig.verifyWindow();
    }

    void itemsAreBuiltAgainOnRequest() {
        ListRig rig;
        rig.feed(longConversation());
        const int built = rig.built;
        QWidget* before = rig.list->builtItem(2999);
        // Message 2999 stands in the window at the newest end and message 5 does not, so one of
        // the two ids leads to a build and the other is passed over.
        rig.list->rebuildItems({2999, 5});
        QCOMPARE(rig.built, built + 1);
        QVERIFY(rig.list->builtItem(2999) != before);
        rig.verifyWindow();
        rig.list->rebuildItems();
        QCOMPARE(rig.built, built + 1 + rig.list->builtMessageIds().size());
        rig.verifyWindow();
    }

    void aNewMessageKeepsTheViewOfAReader() {
        ListRig rig;
        QList<ChatMessage> list = longConversation();
        rig.feed(list);
        rig.list->scrollToOffset(1000);
        ListRig::pump();
        const QList<qint64> ids = rig.list->builtMessageIds();
        // Taken from the middle of the built items, so that a small shift cannot push it out of
        // the window.
        const qint64 watched = ids[ids.size() / 2];
        const int top = rig.list->builtItem(watched)->geometry().top();
        QList<ChatMessage> newer = list;
        newer.prepend(listMessage(3001, list.first().createdAt.addSecs(3600)));
        rig.feed(newer);
        // The new message lies below the view, so its top stays put only if the offset grows by
        // the height the list gives the new item.
        QCOMPARE(rig.list->builtItem(watched)->geometry().top(), top);
        rig.verifyWindow();
        // At the newest end the new message comes into view.
        rig.list->scrollToOffset(0);
        QList<ChatMessage> newest = newer;
        newest.prepend(listMessage(3002, newer.first().createdAt.addSecs(3600)));
        rig.feed(newest);
        QVERIFY(rig.list->builtItem(3002));
        QCOMPARE(rig.list->builtItem(3002)->geometry().bottom(), rig.viewHeight() - 1);
    }

    void anItemThatGrowsIsMeasuredAgain() {
        ListRig rig;
        rig.feed(longConversation());
        rig.list->scrollToOffset(1000);
        ListRig::pump();
        // The lowest built item stands in the cache extent below the view: it grows under the
        // view, which keeps what it shows.
        const QList<qint64> ids = rig.list->builtMessageIds();
        QWidget* lowest = rig.list->builtItem(ids.first());
        // Items are at most 54 px tall and the cache extent is 120 px, so the lowest built one
        // starts below the view.
        QVERIFY(lowest->geometry().top() >= rig.viewHeight());
        QWidget* shown = rig.list->builtItem(ids[ids.size() / 2]);
        const int top = shown->geometry().top();
        lowest->setFixedHeight(lowest->height() + 50);
        ListRig::pump();
        QCOMPARE(lowest->geometry().height(), lowest->height());
        // The offset has to take up the 50 px of growth; otherwise everything on screen would jump
        // up by that much.
        QCOMPARE(shown->geometry().top(), top);
        rig.verifyWindow();
        // One on screen pushes the older ones up.
        shown->setFixedHeight(shown->height() + 30);
        ListRig::pump();
        QCOMPARE(shown->geometry().height(), shown->height());
        rig.verifyWindow();
    }

    void jumpsToABuiltMessageOnly() {
        ListRig rig;
        rig.feed(longConversation());
        rig.list->scrollToOffset(2000);
        ListRig::pump();
        const int at = rig.list->offset();
        // Never built: false at once, no scroll.
        std::optional<bool> found;
        spawn(rig.controller.jumpTo(5), nullptr, [&found](bool r) { found = r; });
        QCOMPARE(found, std::optional<bool>(false));
        QCOMPARE(rig.list->offset(), at);
        QVERIFY(!rig.list->isAnimating());

        // The highest built message (in the cache extent above the view) comes to 0.4.
        const qint64 target = rig.list->builtMessageIds().last();
        // Clears the false of the first jump, so that the empty value below proves this one is
        // still under way.
        found.reset();
        spawn(rig.controller.jumpTo(target), nullptr, [&found](bool r) { found = r; });
        QVERIFY(!found);
        QVERIFY(rig.list->isAnimating());
        // Exactly the length of the animation: at that moment it must have ended and the waiting
        // jump must have answered.
        testkit::advance(rig.clock, ChatMessageList::jumpMs);
        QCOMPARE(found, std::optional<bool>(true));
        QVERIFY(!rig.list->isAnimating());
        const QRect g = rig.list->builtItem(target)->geometry();
        // The free rows under the item. With a view of 400 px and an item of 30 the free height is
        // 370, so 0.4 of it puts 148 px below. One pixel is allowed for rounding to whole offsets.
        const double below = rig.viewHeight() - 1 - g.bottom();
        QVERIFY2(std::abs(below - ChatMessageList::jumpAlignment * (rig.viewHeight() - g.height())) <= 1,
                 qPrintable(u"%1 px below the item"_s.arg(below)));
        rig.verifyWindow();
    }

    void controllerWithoutAListFindsNothing() {
        ChatListController controller;
        std::optional<bool> found;
        spawn(controller.jumpTo(1), nullptr, [&found](bool r) { found = r; });
        QCOMPARE(found, std::optional<bool>(false));
        controller.toBottom();
        {
            ListRig rig;
            rig.feed(longConversation().mid(0, 5));
            QCOMPARE(rig.controller.list(), rig.list);
            // A second list given the same handle takes it; the first one's end leaves it alone.
            auto* other = new ChatMessageList(rig.clock, {}, &rig.controller, &rig.window);
            // A child widget leaves its parent when deleted, so the window does not delete it
            // again. The rig's pointer dangles from here on and must not be used in the rest of
            // this block.
            delete rig.list;
            // The first list may clear the handle only while the handle still points to it, or its
            // end would detach the second one.
            QCOMPARE(rig.controller.list(), other);
            delete other;
            QCOMPARE(rig.controller.list(), nullptr);
            found.reset();
            spawn(rig.controller.jumpTo(3000), nullptr, [&found](bool r) { found = r; });
            QCOMPARE(found, std::optional<bool>(false));
        }
    }

    void jumpButtonBeyond400AndBackToTheNewest() {
        ListRig rig;
        rig.feed(longConversation());
        QAbstractButton* button = rig.list->jumpButton();
        QVERIFY(button->isHidden());
        // Exactly 400 px still hides the button; it takes one more to show it.
        rig.list->scrollToOffset(ChatMessageList::jumpButtonDistance);
        QVERIFY(button->isHidden());
        rig.list->scrollToOffset(ChatMessageList::jumpButtonDistance + 1);
        QVERIFY(button->isVisible());
        QVERIFY(rig.list->rect().contains(button->geometry()));
        rig.list->scrollToOffset(3000);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(rig.list->isAnimating());
        // Runs 20 ms past the 250 ms of the animation and expects the offset to stop at 0.
        testkit::advance(rig.clock, ChatMessageList::toBottomMs + 20);
        QCOMPARE(rig.list->offset(), 0);
        QVERIFY(button->isHidden());
        QVERIFY(rig.list->builtItem(3000));
        // The user's own scrolling stops an animation.
        rig.list->scrollToOffset(3000);
        const int at = rig.list->offset();
        rig.controller.toBottom();
        // The scroll bar counts down towards older messages while the offset counts up, so 10 less
        // on the bar is 10 more in the offset. The clock has not moved since the animation began,
        // so the whole change comes from the bar.
        rig.list->verticalScrollBar()->setValue(rig.list->verticalScrollBar()->value() - 10);
        QVERIFY(!rig.list->isAnimating());
        QCOMPARE(rig.list->offset(), at + 10);
    }

    void nothingReportedWhileHidden() {
        ListRig rig;
        rig.window.hide();
        rig.feed(longConversation().mid(0, 5));
        QVERIFY(rig.reports.isEmpty());
        rig.window.show();
        ListRig::pump();
        QCOMPARE(rig.reports.size(), 1);
        // The five messages are 30 + 54 + 42 + 30 + 54 = 210 px tall and fit the view, so the one
        // report that waited for the window holds all of them.
        QCOMPARE(rig.reports[0].size(), 5);
    }

    void emptyListShowsOnlyTheBusyMarkWhenMoreExist() {
        ListRig rig;
        rig.feed({});
        QVERIFY(rig.list->builtItems().isEmpty());
        // The busy mark follows the entries as an item of its own, so it is built even when there
        // are no entries.
        rig.feed({}, std::nullopt, true, true);
        QCOMPARE(rig.list->builtItems().size(), 1);
        QCOMPARE(rig.list->builtItems().first(), rig.list->progressItem());
    }

    void pillsBandAndButtonInBothLanguagesAndThemes_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("yesterday");
        QTest::newRow("uz light") << u"uz"_s << false << u"O'qilmagan xabarlar"_s << u"Kecha"_s;
        QTest::newRow("ru light") << u"ru"_s << false << u"Непрочитанные сообщения"_s << u"Вчера"_s;
        QTest::newRow("uz dark") << u"uz"_s << true << u"O'qilmagan xabarlar"_s << u"Kecha"_s;
        QTest::newRow("ru dark") << u"ru"_s << true << u"Непрочитанные сообщения"_s << u"Вчера"_s;
    }
    void pillsBandAndButtonInBothLanguagesAndThemes() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(QString, band);
        QFETCH(QString, yesterday);
        // Language and theme apply to the whole process. The guard puts back Uzbek and light even
        // when a check fails, so later tests start from the same state.
        const auto restore = qScopeGuard([] {
            l10n::setLanguage(u"uz");
            AppTheme::apply(Brightness::Light);
        });
        l10n::setLanguage(language);
        AppTheme::apply(dark ? Brightness::Dark : Brightness::Light);
        ListRig rig({480, 420});
        // Times are counted from the rig's clock, so the expected word for yesterday does not
        // depend on the day of the run.
        const QDateTime now = rig.clock.now();
        QList<ChatMessage> list;
        for (int i = 0; i < 12; ++i) list << listMessage(40 - i, now.addSecs(-i * 120), i % 4 < 2);
        // Message 20 is in this older batch, so the unread band falls among yesterday's messages,
        // near the oldest end.
        for (int i = 0; i < 12; ++i) list << listMessage(28 - i, now.addDays(-1).addSecs(-i * 120), i % 3 == 0);
        list << listMessage(16, now.addDays(-40));
        rig.feed(list, 20);
        rig.list->scrollToOffset(rig.list->maxOffset());
        ListRig::pump();
        // The 25 messages alone are 1,050 px tall against a view of at most 420, so the oldest end
        // is at least 630 px from the newest, beyond the button's 400.
        QVERIFY(rig.list->jumpButton()->isVisible());
        // The texts the pill and the band draw.
        QStringList pills;
        // The pills paint their text themselves, so it is read through the accessible name.
        for (QWidget* w : rig.list->builtItems())
            if (w->objectName() == u"chatDayPill") pills << w->accessibleName();
        QVERIFY2(pills.contains(yesterday), qPrintable(pills.join(u", "_s)));
        QWidget* unread = rig.list->findChild<QWidget*>(u"chatUnreadBand"_s);
        // Above the band stand messages 16 to 19, 42 + 54 + 30 + 42 = 168 px, and the day pills,
        // so it fits in the view at the oldest end.
        QVERIFY(unread && unread->isVisible() && rig.list->viewport()->rect().contains(unread->geometry()));
        QCOMPARE(unread->accessibleName(), band);
        // An empty result means that no picture was saved. Language and theme are part of the
        // name, so the four rows do not overwrite one another.
        QVERIFY(!testkit::saveScreenshot(&rig.window,
                                         u"chat_message_list_%1_%2"_s.arg(language, dark ? u"dark"_s : u"light"_s))
                     .isEmpty());
    }
};

BEXLORA_TEST(ChatMessageListTest)

#include "chat_message_list_test.moc"
