/*
 * Checks the community room from its message model up to the whole widget, against canned service
 * replies and a clock the tests move by hand. A view test builds a ViewRig, opens the room with a
 * first page, changes the reply for the next fetch, then advances the clock or acts on a widget.
 * After each such step that starts a request, settle() must run before the results are read.
 * Checks look at the ids shown, the request bodies sent, and the toasts. The model, markdown and
 * avatar letter tests need no rig.
 */
#include "features/community/presentation/community_chat_view.h"

#include "core/state/container.h"
#include "features/community/community_controller.h"
#include "features/community/community_test_support.h"
#include "features/community/presentation/community_bubble_delegate.h"
#include "features/community/presentation/community_thread_model.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/chat_input_field.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"
#include "testkit/test_registry.h"

#include <QtCore/QBuffer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtTest/QAbstractItemModelTester>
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
using namespace communitytest;
using namespace community;

namespace {

// Both ends are included: messages(3, 4) gives ids 3 and 4. The default author 7 differs from user
// 1, whom ViewRig signs in, so these are other people's messages.
Json messages(qint64 from, qint64 to, qint64 authorId = 7) {
    Json out = Json::array();
    for (qint64 id = from; id <= to; ++id) out.push_back(messageJson(id, authorId, "hello"));
    return out;
}

// Member order matters, since members are destroyed in reverse: host goes first, while the
// container in rig that the view refers to still exists, and nav goes last because the container
// was given a reference to it.
struct ViewRig {
    ViewRig() : rig(false), host({1000, 700}) {
        // The expected toasts and labels in the tests are Russian. The language is global, so the
        // destructor sets it back to Uzbek for whatever runs next.
        l10n::setLanguage(u"ru");
        rig.extraOverrides = {navigatorProvider.overrideWithInstance(nav)};
        rig.start();
        rig.signIn(1);
        // The server reports 5 unread whatever the view does, so a counter of 0 in a test can only
        // come from the app's side.
        rig.service.reply("GET", unreadRoute, devserver::Reply::json(200, unreadJson(5)));
        rig.service.reply("POST", readRoute, Reply::json(200, Json{{"success", true}}));
    }
    ~ViewRig() { l10n::setLanguage(u"uz"); }

    // The reply is registered before the view is built, because the view sends its first request
    // without being asked.
    CommunityChatView* open(const Json& first) {
        rig.service.reply("GET", messagesRoute, devserver::Reply::json(200, pageJson(first)));
        view = host.setContent(new CommunityChatView(rig.container()));
        settle();
        return view;
    }
    // Replies arrive through real work that moving the test clock does not finish, so that is
    // waited for first; then the test clock's pending tasks run, and last the events Qt has
    // queued, such as layout and repaint.
    void settle() {
        rig.tc->runUntil([this] { return rig.tc->clock().realWorkInFlight() == 0; }, 0);
        rig.tc->settle();
        QCoreApplication::processEvents();
    }
    QList<qint64> shown() const {
        QList<qint64> ids;
        for (const CommunityMessage& m : view->model()->messages()) ids << m.id;
        return ids;
    }
    std::string lastRead() const { return rig.bodyOf("POST", readRoute); }
    QStringList toasts() const { return overlaytest::toastTexts(*host.host); }
    // Counts the first load too, so a room that was opened and never polled gives 1.
    int fetches() const { return rig.service.count("GET", messagesRoute); }
    void fetchReturns(const Json& list) {
        rig.service.reply("GET", messagesRoute, devserver::Reply::json(200, pageJson(list)));
    }

    testkit::RecordingNavigator nav;
    Rig rig;
    widgettest::HostFixture host;
    CommunityChatView* view = nullptr;
};

}  // namespace

// Each view test makes its own ViewRig, so replies, counts and messages do not pass from one slot
// to the next.
class CommunityChatViewTest : public QObject {
    Q_OBJECT
private slots:
    void modelKeepsOrderAndIds() {
        CommunityThreadModel model;
        // The tester must exist before the first change: it follows the model's signals and fails
        // the test when rows are inserted or removed without matching announcements.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto msg = [](qint64 id, qint64 author, const char* at) {
            return CommunityMessage::fromJson(messageJson(id, author, "x", at));
        };
        // Ids are out of order on purpose: the model keeps the order it is given. Message 1 below
        // is already known, so appendNew adds only message 2, and lastId is then 2, the id of the
        // last row, although 3 is larger.
        model.setMessages({msg(3, 1, "2026-01-05T10:00:00"), msg(1, 2, "2026-01-05T11:00:00")});
        QCOMPARE(model.appendNew({msg(1, 2, "2026-01-05T11:00:00"), msg(2, 1, "2026-01-06T09:00:00")}), 1);
        QCOMPARE(model.lastId(), 2);
        // Row 0 has nothing before it and starts a day; row 1 is still 5 January; row 2 is 6
        // January and starts another.
        QCOMPARE(model.index(0).data(CommunityThreadModel::NewDayRole).toBool(), true);
        QCOMPARE(model.index(1).data(CommunityThreadModel::NewDayRole).toBool(), false);
        QCOMPARE(model.index(2).data(CommunityThreadModel::NewDayRole).toBool(), true);
        QCOMPARE(model.removeIf([](const CommunityMessage& m) { return m.authorId == 1; }), 2);
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(!model.rowOf(3));
    }

    // A long thread shows its newest page; earlier pages come on asking, separators and
    // removals counting the messages not shown yet.
    void aLongThreadShowsItsNewestPage() {
        CommunityThreadModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setPageRows(3);
        auto msg = [](qint64 id, qint64 author, const char* at) {
            return CommunityMessage::fromJson(messageJson(id, author, "x", at));
        };
        auto ids = [&model] {
            QList<qint64> out;
            for (int row = 0; row < model.rowCount(); ++row) out << model.at(row).id;
            return out;
        };
        model.setMessages({msg(1, 1, "2026-01-05T10:00:00"), msg(2, 2, "2026-01-05T11:00:00"),
                           msg(3, 1, "2026-01-06T10:00:00"), msg(4, 2, "2026-01-06T11:00:00"),
                           msg(5, 1, "2026-01-06T12:00:00"), msg(6, 2, "2026-01-07T10:00:00"),
                           msg(7, 1, "2026-01-07T11:00:00")});
        // Seven messages with a page of 3 leave rows 5, 6 and 7, and four earlier ones held back.
        // A held-back message has no row, so rowOf(4) is empty.
        QCOMPARE(ids(), (QList<qint64>{5, 6, 7}));
        QCOMPARE(model.earlierCount(), 4);
        QVERIFY(!model.rowOf(4));
        // Message 5 follows 4 of the same day, not shown: no separator.
        QCOMPARE(model.index(0).data(CommunityThreadModel::NewDayRole).toBool(), false);
        // Message 2 is held back but still counts as known, so only 8 is added. New messages
        // extend the shown part past the page size instead of pushing out its oldest row.
        QCOMPARE(model.appendNew({msg(2, 2, "2026-01-05T11:00:00"), msg(8, 2, "2026-01-07T12:00:00")}), 1);
        QCOMPARE(ids(), (QList<qint64>{5, 6, 7, 8}));

        // One page of 3 comes out of the four held back, leaving message 1. Row 1 is then message
        // 3, the first of 6 January after message 2 of the 5th.
        QCOMPARE(model.showEarlier(), 3);
        QCOMPARE(ids(), (QList<qint64>{2, 3, 4, 5, 6, 7, 8}));
        QCOMPARE(model.index(1).data(CommunityThreadModel::NewDayRole).toBool(), true);

        // Author 1's messages go, shown or not; the rest keep their places.
        QCOMPARE(model.removeIf([](const CommunityMessage& m) { return m.authorId == 1; }), 4);
        // Of the four removed, 3, 5 and 7 had rows and 1 was held back, which is why nothing
        // earlier remains afterwards.
        QCOMPARE(ids(), (QList<qint64>{2, 4, 6, 8}));
        QCOMPARE(model.earlierCount(), 0);
        QCOMPARE(model.showEarlier(), 0);

        model.setMessages({msg(1, 1, "2026-01-05T10:00:00"), msg(2, 2, "2026-01-05T11:00:00"),
                           msg(3, 1, "2026-01-06T10:00:00"), msg(4, 2, "2026-01-06T11:00:00")});
        // With four messages and a page of 3, only message 1 is held back. Removing it counts as
        // one removal yet leaves the rows alone; reveal then succeeds for 2, already shown, and
        // fails for 1, which is gone.
        QCOMPARE(model.removeIf([](const CommunityMessage& m) { return m.id == 1; }), 1);
        QCOMPARE(ids(), (QList<qint64>{2, 3, 4}));
        QVERIFY(model.reveal(2));
        QVERIFY(!model.reveal(1));
        QCOMPARE(model.rowOf(2), 0);
    }

    void theCounterStaysZeroWhileOpen() {
        ViewRig r;
        r.open(messages(1, 3));
        QCOMPARE(r.shown(), (QList<qint64>{1, 2, 3}));
        QCOMPARE(r.lastRead(), R"({"message_id":3})");
        // A minute spans three poll periods of 20 s, so the counter has to hold at 0 through
        // repeated refreshes and not just after the first load.
        r.rig.tc->advance(60'000);
        r.settle();
        QCOMPARE(r.rig.container().read(communityUnreadProvider), 0);
        // The view's end must also end its hold on the counter, which then takes the server's 5.
        // From here r.view dangles: settle() does not use it, but shown() would.
        delete r.view;
        r.rig.tc->advance(60'000);
        r.settle();
        QCOMPARE(r.rig.container().read(communityUnreadProvider), 5);
    }

    void anEmptyRoomIsNotPolled() {
        ViewRig r;
        r.open(Json::array());
        QCOMPARE(r.view->stateText()->isVisible(), false);
        QCOMPARE(r.fetches(), 1);
        // Both triggers are tried, three poll periods and then the change signal. The count
        // staying at 1 shows that neither sends a request while the room has no last message.
        r.rig.tc->advance(3 * CommunityChatView::pollMs);
        emit r.rig.container().notifier(communityUnreadProvider).changes().changed();
        r.settle();
        QCOMPARE(r.fetches(), 1);
    }

    void aSentMessageFetchedAgainShowsOnce() {
        ViewRig r;
        r.open(messages(1, 2));
        r.rig.service.reply("POST", messagesRoute, Reply::json(200, Json{{"data", messageJson(3, 1, "mine")}}));
        // The spaces around the text are dropped before sending, as the request body below shows,
        // and the field is emptied once the send succeeds.
        r.view->input()->setText(u"  mine  "_s);
        QTest::keyClick(r.view->input()->edit(), Qt::Key_Return);
        r.settle();
        QCOMPARE(r.rig.bodyOf("POST", messagesRoute), R"({"content":"mine"})");
        QCOMPARE(r.view->input()->text(), QString());
        QCOMPARE(r.shown(), (QList<qint64>{1, 2, 3}));

        // The reply overlaps on purpose: message 3 is already shown from the send. The query
        // after_id=3 shows that a sent message moves the point from which the next fetch starts,
        // and only 4 is added.
        r.fetchReturns(messages(3, 4));
        r.rig.tc->advance(CommunityChatView::pollMs);
        r.settle();
        QCOMPARE(r.rig.service.lastRequest("GET", messagesRoute)->query.toString(), u"after_id=3"_s);
        QCOMPARE(r.shown(), (QList<qint64>{1, 2, 3, 4}));
        QCOMPARE(r.lastRead(), R"({"message_id":4})");

        // Only known ones: nothing added, the read mark still goes out.
        const int reads = r.rig.service.count("POST", readRoute);
        r.fetchReturns(messages(4, 4));
        // The signal is emitted by hand with no clock advance, so this fetch comes from the signal
        // and not from the poll.
        emit r.rig.container().notifier(communityUnreadProvider).changes().changed();
        r.settle();
        QCOMPARE(r.shown(), (QList<qint64>{1, 2, 3, 4}));
        QCOMPARE(r.rig.service.count("POST", readRoute), reads + 1);
    }

    void theEndIsFollowedOnlyWhenClose() {
        ViewRig r;
        r.open(messages(1, 60));
        QScrollBar* bar = r.view->thread()->verticalScrollBar();
        // The thread must be long enough for the positions set below to exist; a scroll bar clamps
        // values outside its range, and the test would then measure something else.
        QVERIFY(bar->maximum() > 400);
        QCOMPARE(bar->value(), bar->maximum());

        // The limit is strict. At exactly 120 from the end the new message leaves the reader where
        // they are; at 119, set further down, the view goes to the new end.
        bar->setValue(bar->maximum() - CommunityChatView::followDistance);
        const int kept = bar->value();
        r.fetchReturns(messages(61, 61));
        r.rig.tc->advance(CommunityChatView::pollMs);
        r.settle();
        QCOMPARE(r.shown().size(), 61);
        QCOMPARE(bar->value(), kept);

        bar->setValue(bar->maximum() - CommunityChatView::followDistance + 1);
        r.fetchReturns(messages(62, 62));
        r.rig.tc->advance(CommunityChatView::pollMs);
        r.settle();
        QCOMPARE(bar->value(), bar->maximum());
    }

    // Scrolling to the top brings the earlier page in above what the reader looks at, and a quote
    // of a message not shown yet still jumps to it.
    void earlierMessagesComeInAboveTheReader() {
        ViewRig r;
        // With 30 messages more than a page, ids 1 to 30 are held back and the first row is
        // message 31.
        const int total = CommunityThreadModel::defaultPageRows + 30;
        Json list = messages(1, total);
        list[total - 1]["reply_to"] = Json{{"id", 2}, {"author_name", "Ali"}, {"excerpt", "hello"}};
        r.open(list);
        CommunityThreadModel* model = r.view->model();
        QListView* thread = r.view->thread();
        QCOMPARE(model->rowCount(), CommunityThreadModel::defaultPageRows);
        QCOMPARE(model->at(0).id, 31);

        QScrollBar* bar = thread->verticalScrollBar();
        // Just over one screen from the top, which brings in nothing. The next move of 20 lands 10
        // inside the limit, and the rows are there as soon as setValue returns, without settle().
        bar->setValue(thread->viewport()->height() + 10);
        QCOMPARE(model->rowCount(), CommunityThreadModel::defaultPageRows);
        const int topBefore = thread->visualRect(model->index(0)).top();
        bar->setValue(bar->value() - 20);
        QCOMPARE(model->rowCount(), total);
        // Scrolling up by 20 moves the content down by 20. Any other difference would mean that
        // the 30 rows added above had shifted what the reader was looking at.
        QCOMPARE(thread->visualRect(model->index(*model->rowOf(31))).top(), topBefore + 20);

        // A reloaded thread is the newest page again; the quote of message 2 brings it in.
        r.view->reload();
        r.settle();
        QCOMPARE(model->rowCount(), CommunityThreadModel::defaultPageRows);
        QCOMPARE(bar->value(), bar->maximum());
        r.view->jumpTo(2);
        // The row must exist right after the call, since the scroll needs a target; the highlight
        // is checked only after jumpMs, when the scroll has ended.
        QVERIFY(model->rowOf(2));
        r.rig.tc->advance(CommunityChatView::jumpMs);
        QCOMPARE(model->highlight(), 2);
        const QRect target = thread->visualRect(model->index(*model->rowOf(2)));
        QVERIFY(thread->viewport()->rect().intersects(target));
    }

    void blockingRemovesTheAuthorsMessages() {
        ViewRig r;
        Json list = messages(1, 2, 7);
        list.push_back(messageJson(3, 8));
        list.push_back(messageJson(4, 7));
        list.push_back(messageJson(5, 0));
        r.open(list);
        r.rig.service.reply("POST", blockRoute, Reply::json(200, Json{{"success", true}}));
        // Row 4 is message 5. Its author id is 0, so there is no one to block and no confirmation
        // opens.
        r.view->block(4);  // author 0
        r.settle();
        QVERIFY(!overlaytest::topDialog(*r.host.host));
        // Row 1 is message 2 by author 7. Confirming removes messages 1, 2 and 4, all by that
        // author, and not just the row the action started from.
        r.view->block(1);
        r.settle();
        OverlayDialog* confirm = overlaytest::topDialog(*r.host.host);
        QVERIFY(confirm);
        confirm->done(true);
        r.settle();
        QCOMPARE(r.rig.pathOf("POST", blockRoute), u"api/mobile/community/chat/blocks/7"_s);
        QCOMPARE(r.shown(), (QList<qint64>{3, 5}));
        QVERIFY(r.toasts().contains(u"Пользователь заблокирован"_s));
    }

    void reportRemovesTheMessage() {
        struct Case {
            Json hidden;
            QString toast;
        };
        // The message leaves the thread in both cases; the server's hidden flag only chooses the
        // toast. Each case needs a fresh rig because the first one takes message 2 away.
        for (const Case& c : {Case{true, u"Сообщение скрыто"_s}, Case{false, u"Спасибо, ваша жалоба принята"_s}}) {
            ViewRig r;
            r.open(messages(1, 3));
            r.rig.service.reply("POST", reportRoute, Reply::json(200, Json{{"data", {{"hidden", c.hidden}}}}));
            QMenu* menu = r.view->openMenu(1);
            QVERIFY(menu);
            QStringList keys;
            for (QAction* a : menu->actions()) keys << a->data().toString();
            // The order is checked because actions are picked by position: 2 is report here, and
            // the copy test uses 1.
            QCOMPARE(keys, (QStringList{u"reply"_s, u"copy"_s, u"report"_s, u"block"_s}));
            menu->actions().at(2)->trigger();
            r.settle();
            OverlayDialog* dialog = overlaytest::topDialog(*r.host.host);
            QVERIFY(dialog);
            auto* spam = dialog->findChild<QPushButton*>(u"spam"_s);
            QCOMPARE(spam->text(), u"Спам или реклама"_s);
            spam->click();
            r.settle();
            QCOMPARE(r.rig.bodyOf("POST", reportRoute), R"({"reason":"spam"})");
            QCOMPARE(r.shown(), (QList<qint64>{1, 3}));
            QVERIFY2(r.toasts().contains(c.toast), qPrintable(r.toasts().join(u'|')));
            menu->close();
        }
    }

    void aFailedSendKeepsTextAndReply() {
        ViewRig r;
        Json list = messages(1, 2);
        // With no author name the banner title falls back to the bare word for replying.
        list[1]["author"]["name"] = nullptr;
        r.open(list);
        r.rig.service.reply("POST", messagesRoute, Reply::json(500, Json{{"message", "down"}}));
        r.view->thread()->setFocus();
        r.view->thread()->setCurrentIndex(r.view->model()->index(1));
        // R acts on the current row, so the thread needs both the focus and a current index first.
        // The focus then moves to the input, where the typed answer goes.
        QTest::keyClick(r.view->thread(), Qt::Key_R);
        QVERIFY(r.view->replyBanner()->isVisible());
        QCOMPARE(r.view->replyTitle()->text(), u"Ответить"_s);
        QVERIFY(r.view->input()->edit()->hasFocus());
        QTest::keyClicks(r.view->input()->edit(), u"answer"_s);
        QTest::keyClick(r.view->input()->edit(), Qt::Key_Return);
        r.settle();
        QCOMPARE(r.rig.bodyOf("POST", messagesRoute), R"({"content":"answer","reply_to_id":2})");
        // After the 500 the text, the quoted message and an enabled button all remain, so the user
        // can send again without retyping.
        QCOMPARE(r.view->input()->text(), u"answer"_s);
        QCOMPARE(r.view->replyTo()->id, 2);
        QVERIFY(r.toasts().contains(u"Что-то пошло не так"_s));
        QVERIFY(r.view->sendButton()->isEnabled());
    }

    void aFailedLoadOffersRetry() {
        ViewRig r;
        r.rig.service.reply("GET", messagesRoute, Reply::json(404, Json{{"message", "down"}}));
        // Built here and not through open(), which would replace the failing reply with a good
        // page. r.view is set by hand because shown() reads it.
        r.view = r.host.setContent(new CommunityChatView(r.rig.container()));
        r.settle();
        QVERIFY(r.view->stateText()->isVisible());
        QCOMPARE(r.view->stateText()->text(), u"Что-то пошло не так"_s);
        r.fetchReturns(messages(1, 1));
        r.view->findChild<QToolButton*>(u"communityRetry"_s)->click();
        r.settle();
        QCOMPARE(r.shown(), QList<qint64>{1});
    }

    // Markdown spans become formats, markup of the message's own stays text.
    void theTextKeepsTagsAndDrawsMarkdown() {
        const auto text = CommunityMessageText::build(u"<b>x</b> **y** *z*\n# Head\n---\n- item"_s, 300);
        QCOMPARE(text->shownText(), u"<b>x</b> y z\nHead\n---\n• item"_s);
        // Ranges count in the text without its markers: in "<b>x</b> y z" the y is at 9 and the z
        // at 11. The tags are ordinary characters and get no range of their own.
        const QList<QTextLayout::FormatRange> spans = text->pieces.front().layout->formats();
        QCOMPARE(spans.size(), 2);
        QCOMPARE(text->pieces.front().layout->text().mid(spans[0].start, spans[0].length), u"y"_s);
        QCOMPARE(spans[0].format.fontWeight(), int(QFont::Bold));
        QVERIFY(spans[1].format.fontItalic());
        QCOMPARE(text->pieces[1].layout->font().bold(), true);
        // The rule is a piece of its own with no text layout, so code that walks the pieces has to
        // check for null.
        QVERIFY(!text->pieces[2].layout);
        // Wider text wraps: more lines, never wider than the room.
        const auto narrow = CommunityMessageText::build(QString(40, u'a') + u' ' + QString(40, u'b'), 120);
        QVERIFY(narrow->width <= 120);
        // Breaking only at the single space would give two lines. Asking for more than two heading
        // lines of height means a word too long for the width has to break inside.
        QVERIFY(narrow->height > 2 * text->pieces[1].layout->lineAt(0).height());
    }

    void theAvatarLetter() {
        // Leading spaces are skipped and accented letters are capitalised; a blank or absent name
        // gives a question mark. The emoji takes two QChars, so taking only the first would cut it
        // in half.
        const QList<std::pair<std::optional<QString>, QString>> cases{
            {u"  élan"_s, u"É"_s}, {u"ali"_s, u"A"_s}, {u"   "_s, u"?"_s}, {std::nullopt, u"?"_s}, {u"😀 x"_s, u"😀"_s}};
        for (const auto& [name, letter] : cases) {
            CommunityMessage m;
            m.authorName = name;
            QCOMPARE(CommunityBubbleDelegate::avatarLetter(m), letter);
        }
    }

    // An author's picture arrives through the shared images and fills the circle.
    void theAvatarImageIsDrawn() {
        ViewRig r;
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        r.rig.service.reply("GET", u"media/avatars/7.png"_s, devserver::Reply::text(200, png, "image/png"));
        Json list = Json::array();
        list.push_back(messageJson(1, 7, "with a picture"));
        // The address is built on the rig's own service, so the picture request arrives there and
        // can be counted.
        list[0]["author"]["avatar_url"] = (r.rig.service.devUrls().dev + u"media/avatars/7.png"_s).toStdString();
        list.push_back(messageJson(2, 8, "without"));
        r.open(list);
        QVERIFY(r.rig.tc->runUntil([&] { return r.rig.service.count("GET", u"media/avatars/7.png"_s) == 1; }, 0));
        r.settle();
        auto centreOf = [&](int row) {
            const QModelIndex index = r.view->model()->index(row);
            const QRect author = r.view->delegate()->layout(r.view->thread()->visualRect(index), index).author;
            // The point lies 11 px in from the left and top of the author area, inside the avatar
            // circle.
            return QPoint(author.left() + 11, author.top() + 11);
        };
        const QImage shown = r.view->thread()->viewport()->grab().toImage();
        const QColor withPicture = shown.pixelColor(centreOf(0));
        QVERIFY2(withPicture.red() > 200 && withPicture.green() < 80, qPrintable(withPicture.name()));
        const QColor withLetter = shown.pixelColor(centreOf(1) + QPoint(-8, 0));
        // The second author has no picture, so this spot must not be the strong red of the first.
        // It is sampled 8 px left of the first row's point.
        QVERIFY2(withLetter.red() < 240 || withLetter.green() > 80, qPrintable(withLetter.name()));
    }

    void copyPutsTheRawText() {
        ViewRig r;
        Json list = Json::array();
        list.push_back(messageJson(1, 7, "<b>x</b> **y**"));
        r.open(list);
        QMenu* menu = r.view->openMenu(0);
        menu->actions().at(1)->trigger();
        // The clipboard gets the message as written, asterisks included, not the text as drawn,
        // which drops them.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"<b>x</b> **y**"_s);
        menu->close();
    }
};

// The .moc include that follows is required because the Q_OBJECT class lives in this .cpp.
BEXLORA_TEST(CommunityChatViewTest)
#include "community_chat_view_test.moc"
