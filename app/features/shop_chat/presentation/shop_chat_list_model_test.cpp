/*
 * Checks that the list model resets only when the chats or their order change, that the open mark
 * follows its chat, and how the row delegate words times and unread counts. The model case is one
 * sequence in which each step builds on the rows and the open chat left by the step before, with
 * signal spies counting resets and changes.
 */
#include "features/shop_chat/presentation/shop_chat_list_model.h"
#include "features/shop_chat/presentation/shop_chat_row_delegate.h"

#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

ShopChatListRow chatListRow(qint64 id, int unread = 0, bool muted = false) {
    ShopChatListRow r;
    r.chatId = id;
    r.name = u"Do'kon "_s + QString::number(id);
    r.unread = unread;
    r.muted = muted;
    return r;
}

}  // namespace

class ShopChatListModelTest : public QObject {
    Q_OBJECT
private slots:
    void chatsChangeInPlaceAndMarkTheOpenOne() {
        ShopChatListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.setRows({chatListRow(3, 2), chatListRow(5, 0, true)});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(0), ShopChatListModel::UnreadRole).toInt(), 2);
        QVERIFY(model.data(model.index(1), ShopChatListModel::MutedRole).toBool());
        model.setOpenChat(5);
        QVERIFY(model.data(model.index(1), ShopChatListModel::OpenRole).toBool());
        QVERIFY(!model.data(model.index(0), ShopChatListModel::OpenRole).toBool());
        QCOMPARE(model.rowOf(5), 1);
        QCOMPARE(model.rowOf(9), -1);
        // New counts of the same chats: no reset.
        const qsizetype resetsBefore = resets.size();
        // The ids are still 3 and 5 in that order, so only the counts differ and the views keep
        // their state.
        model.setRows({chatListRow(3, 0), chatListRow(5, 4, true)});
        QCOMPARE(resets.size(), resetsBefore);
        QCOMPARE(model.data(model.index(1), ShopChatListModel::UnreadRole).toInt(), 4);
        // A chat that moved to the top: the rows are laid out again.
        model.setRows({chatListRow(5), chatListRow(3)});
        QCOMPARE(resets.size(), resetsBefore + 1);
        // Chat 5 was opened while it stood in row 1. After the reset it is in row 0 and still
        // marked, without another setOpenChat.
        QVERIFY(model.data(model.index(0), ShopChatListModel::OpenRole).toBool());
        // One change comes from setOpenChat, which reports row 1 alone as nothing was open before,
        // and one from the new counts. The resets add none.
        QVERIFY(changes.size() >= 2);
        model.setRows({});
        QCOMPARE(model.rowCount(), 0);
    }

    void rowTexts_data() {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("shown");
        const QDateTime now(QDate(2025, 3, 7), QTime(15, 0));
        QTest::newRow("today") << QDateTime(QDate(2025, 3, 7), QTime(9, 5)) << u"09:05"_s;
        QTest::newRow("this year") << QDateTime(QDate(2025, 1, 2), QTime(9, 5)) << u"02.01"_s;
        // Only 66 days before the reference day, yet shown with its year: the calendar year
        // decides, not the time passed.
        QTest::newRow("last year") << QDateTime(QDate(2024, 12, 31), QTime(23, 0)) << u"31.12.2024"_s;
        // A null time gives an empty text.
        QTest::newRow("none") << QDateTime() << QString();
    }
    void rowTexts() {
        QFETCH(QDateTime, at);
        QFETCH(QString, shown);
        // The present moment is passed in, so the results don't depend on the day the test runs.
        QCOMPARE(shopchatrow::lastTimeText(at, QDateTime(QDate(2025, 3, 7), QTime(15, 0))), shown);
    }

    void unreadBadge() {
        QCOMPARE(shopchatrow::unreadText(0), QString());
        // Counts below zero are treated like none and show no badge.
        QCOMPARE(shopchatrow::unreadText(-1), QString());
        QCOMPARE(shopchatrow::unreadText(7), u"7"_s);
        QCOMPARE(shopchatrow::unreadText(99), u"99"_s);
        // 99 is the last count written out; from 100 on the text stays at "99+".
        QCOMPARE(shopchatrow::unreadText(100), u"99+"_s);
    }
};

BEXLORA_TEST(ShopChatListModelTest)
#include "shop_chat_list_model_test.moc"
