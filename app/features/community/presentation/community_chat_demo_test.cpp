// The road a new user walks in the community room on the demo service: the room opens at its
// end, a reply to a message, a tap on a quote that jumps to it and lights it up, a spam message
// reported, its author blocked, and a member's new message arriving by the poll. The room, the
// reply banner and the report dialog are saved as pictures in both languages and two window
// sizes (build/screenshots/community_demo_*.png).
#include "core/shop/shop_test_support.h"
#include "core/state/container.h"
#include "devserver/demo/community.h"
#include "devserver/demo/world.h"
#include "features/community/community_controller.h"
#include "features/community/presentation/community_bubble_delegate.h"
#include "features/community/presentation/community_chat_view.h"
#include "features/community/presentation/community_thread_model.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/chat_input_field.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace community;

namespace {

struct CommunityDemoRoad {
    explicit CommunityDemoRoad(QSize size = {1024, 640})
        : rig(shoptest::RigOptions{.demo = true, .realtime = false, .start = false}), host(size) {
        widgettest::prepareApplication();
        rig.extraOverrides = {navigatorProvider.overrideWithInstance(nav)};
        rig.start();
        rig.signIn(devserver::demoUserId);
        view = host.setContent(new CommunityChatView(rig.container()));
        settle();
    }
    void settle() {
        rig.tc->runUntil([this] { return rig.tc->clock().realWorkInFlight() == 0; }, 0);
        rig.tc->settle();
        QCoreApplication::processEvents();
    }
    int rowOf(qint64 id) const { return view->model()->rowOf(id).value_or(-1); }
    QList<qint64> authors() const {
        QList<qint64> out;
        for (const CommunityMessage& m : view->model()->messages()) out << m.authorId;
        return out;
    }
    // Clicks the part of a message's bubble the delegate says is there.
    void clickOn(int row, CommunityBubbleDelegate::Hit part) {
        QListView* list = view->thread();
        const QModelIndex index = view->model()->index(row);
        list->scrollTo(index, QAbstractItemView::PositionAtCenter);
        QCoreApplication::processEvents();
        const CommunityBubbleLayout l = view->delegate()->layout(list->visualRect(index), index);
        const QRect target = part == CommunityBubbleDelegate::Hit::quote ? l.quote : l.menu;
        QVERIFY(target.isValid());
        QCOMPARE(view->delegate()->hitAt(list->visualRect(index), index, target.center()), part);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, target.center());
    }
    QMenu* menuOf(int row) {
        clickOn(row, CommunityBubbleDelegate::Hit::menu);
        QMenu* menu = nullptr;
        for (QMenu* m : view->findChildren<QMenu*>())
            if (m->isVisible()) menu = m;
        return menu;
    }
    static void choose(QMenu* menu, const QString& key) {
        for (QAction* a : menu->actions())
            if (a->data().toString() == key) a->trigger();
        menu->close();
    }
    void shot(const QString& name) {
        QCoreApplication::processEvents();
        QVERIFY(!testkit::saveScreenshot(host.window.get(), name).isEmpty());
    }

    testkit::RecordingNavigator nav;
    shoptest::Rig rig;
    widgettest::HostFixture host;
    CommunityChatView* view = nullptr;
};

}  // namespace

class CommunityChatDemoTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { l10n::setLanguage(u"uz"); }

    void theRoad() {
        CommunityDemoRoad road;
        l10n::setLanguage(u"ru");
        CommunityChatView* view = road.view;
        QCOMPARE(view->model()->rowCount(), 59);  // one of the 60 is hidden
        QScrollBar* bar = view->thread()->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());

        // The banner of a reply keeps a reader at the end there; its close button ends the reply.
        view->startReply(view->model()->rowCount() - 1);
        road.settle();
        QVERIFY(view->replyBanner()->isVisible());
        QCOMPARE(bar->value(), bar->maximum());
        view->replyBanner()->findChild<QToolButton*>(u"communityReplyClose"_s)->click();
        QVERIFY(!view->replyBanner()->isVisible());
        QVERIFY(!view->replyTo());

        // Reply to message 10 from its menu, then send.
        QMenu* menu = road.menuOf(road.rowOf(10));
        QVERIFY(menu);
        CommunityDemoRoad::choose(menu, u"reply"_s);
        QVERIFY(view->replyBanner()->isVisible());
        QCOMPARE(view->replyTitle()->text(), view->model()->at(road.rowOf(10)).authorName.value());
        QTest::keyClicks(view->input()->edit(), u"Men ham qo'shilaman"_s);
        QTest::keyClick(view->input()->edit(), Qt::Key_Return);
        road.settle();
        const CommunityMessage& sent = view->model()->messages().last();
        QCOMPARE(sent.content, u"Men ham qo'shilaman"_s);
        QCOMPARE(sent.replyTo->id, 10);
        QVERIFY(!view->replyBanner()->isVisible());

        // The quote of message 46 jumps to message 2 and lights it for a while.
        road.clickOn(road.rowOf(46), CommunityBubbleDelegate::Hit::quote);
        road.rig.tc->advance(CommunityChatView::jumpMs);
        road.settle();
        QCOMPARE(view->model()->highlight(), 2);
        const QRect target = view->thread()->visualRect(view->model()->index(road.rowOf(2)));
        QVERIFY(view->thread()->viewport()->rect().intersects(target));
        road.rig.tc->advance(CommunityChatView::highlightMs);
        road.settle();
        QVERIFY(!view->model()->highlight());

        // The spam message is reported as spam: gone, and hidden for everyone.
        menu = road.menuOf(road.rowOf(41));
        QVERIFY(menu);
        CommunityDemoRoad::choose(menu, u"report"_s);
        road.settle();
        OverlayDialog* dialog = overlaytest::topDialog(*road.host.host);
        QVERIFY(dialog);
        dialog->findChild<QPushButton*>(u"spam"_s)->click();
        road.settle();
        QCOMPARE(road.rowOf(41), -1);
        QVERIFY(overlaytest::toastTexts(*road.host.host).contains(u"Сообщение скрыто"_s));

        // Its author is blocked from his other message: all of his go.
        QVERIFY(road.authors().contains(204));
        menu = road.menuOf(road.rowOf(51));
        CommunityDemoRoad::choose(menu, u"block"_s);
        road.settle();
        dialog = overlaytest::topDialog(*road.host.host);
        QVERIFY(dialog);
        dialog->done(true);
        road.settle();
        QVERIFY(!road.authors().contains(204));
        QVERIFY(overlaytest::toastTexts(*road.host.host).contains(u"Пользователь заблокирован"_s));

        // A member writes; the next poll brings it to the end the reader is at.
        const int before = view->model()->rowCount();
        bar->setValue(bar->maximum());
        road.rig.serviceClock.advance(devserver::demoCommunityWriterMs);
        road.rig.tc->advance(CommunityChatView::pollMs);
        road.settle();
        QCOMPARE(view->model()->rowCount(), before + 1);
        QCOMPARE(bar->value(), bar->maximum());
    }

    // The room, the reply banner and the report dialog, for a look by eye.
    void pictures() {
        for (const QSize size : {QSize(1024, 640), QSize(1600, 900)}) {
            for (const char16_t* language : {u"uz", u"ru"}) {
                CommunityDemoRoad road(size);
                l10n::setLanguage(language);
                const QString suffix = QString::fromUtf16(language) + u'_' + QString::number(size.width());
                road.shot(u"community_demo_room_"_s + suffix);
                road.view->startReply(road.rowOf(46));
                road.shot(u"community_demo_reply_"_s + suffix);
                road.view->report(road.rowOf(41));
                road.settle();
                QVERIFY(overlaytest::topDialog(*road.host.host));
                road.shot(u"community_demo_report_"_s + suffix);
                overlaytest::topDialog(*road.host.host)->dismiss();
            }
        }
    }
};

BEXLORA_TEST(CommunityChatDemoTest)
#include "community_chat_demo_test.moc"
