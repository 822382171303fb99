/*
 * Tests the AI support page through its real widgets: key presses and clicks go in, and the checks
 * read the models, toasts and requests that come out. The first class covers the pure rules for
 * file names, sizes and the unread position, with no page at all. The second builds a PageRig per
 * test, which signs in against a fake service and swaps the pickers, navigator and URL opener for
 * fakes. A test scripts the history and other replies, calls open(), acts, then runs the test
 * clock until a condition holds. Replies must be set before the step that asks for them, and
 * history() before open().
 */
#include "features/ai_support/presentation/ai_support_page.h"

#include "core/desktop/url_opener.h"
#include "core/state/container.h"
#include "features/ai_support/ai_support_controller.h"
#include "features/ai_support/ai_support_test_support.h"
#include "features/ai_support/presentation/ai_thread_model.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/chat_input_field.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"
#include "testkit/screenshot.h"
#include "testkit/test_registry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace ai_support;
using namespace aisupporttest;

namespace {

// Which of the first two routes an attachment goes to depends on the files capability: with it off
// the attach button posts to the image route, with it on to the file route.
const QString imagesRoute = u"api/mobile/images/upload"_s;
const QString filesRoute = u"api/mobile/ai-support/files"_s;
const QString transcribeRoute = u"api/mobile/ai-support/transcribe"_s;
const QString ratingsRoute = u"api/mobile/ai-support/ratings"_s;

// What the fake pickers hand out next, and whether the opener takes an address.
struct Picks {
    // An empty optional stands for a picker the user cancelled; a value stays in place, so
    // repeated clicks pick the same path again.
    std::optional<QString> file;
    std::optional<QString> image;
    std::optional<QString> audio;
    bool openerTakes = true;
    // Filled before the opener answers, so an address is recorded even when the opener refuses it.
    QList<QUrl> opened;
};

// Ten lines of text per message make a handful of messages taller than the window, which the
// scroll tests need: without overflow the bar's maximum would be 0 and every position would look
// right.
Json longAnswer(qint64 id, const char* role) {
    Json m = messageJson(id, role, "");
    std::string text;
    for (int i = 0; i < 10; ++i) text += "Javobning " + std::to_string(i) + "-qatori, ancha uzun matn bilan.\n";
    m["content"] = text;
    return m;
}

// Holds everything one page test needs. The members here are destroyed before the AiRig base, so
// the window goes while the base's container still exists. The default member initialisers run
// before the constructor body, which is why the body can already hand picks to the fakes.
struct PageRig : AiRig {
    explicit PageRig(int unread = 0, bool files = false) {
        // The overrides are filled in before start(), so that the page gets the fakes from its
        // first read. The lambdas share ownership of picks, and a test can change a pick or
        // openerTakes later and still reach them.
        extraOverrides = {navigatorProvider.overrideWithInstance(nav),
                          aiSupportPickersProvider.overrideWithValue(fakePickers(picks)),
                          urlOpenerProvider.overrideWithValue(UrlOpener([picks = picks](const QUrl& url) {
                              picks->opened << url;
                              return picks->openerTakes;
                          }))};
        start();
        signIn();
        service.reply("GET", unreadRoute,
                      Reply::json(200, Json{{"success", true}, {"data", {{"unread_count", unread}}}}));
        service.reply("POST", readRoute, Reply::json(200, Json{{"success", true}, {"data", {{"unread_count", 0}}}}));
        // history() copies this into each thread reply, so the files flag given to the constructor
        // decides whether the page attaches files or images.
        capabilities = Json{{"files", files}, {"actions", true}};
        (void)container().read(aiSupportUnreadProvider);
        // Waits until the unread count has arrived, because the page places its divider by that
        // count when it opens. A page opened earlier could still see no unread replies.
        tc->runUntil([&] { return container().read(aiSupportUnreadProvider) == unread; });
    }
    static AiSupportPickers fakePickers(std::shared_ptr<Picks> picks) {
        AiSupportPickers p;
        p.file = [picks](QWidget*, QStringList) -> QCoro::Task<std::optional<QString>> {
            std::optional<QString> chosen = picks->file;  // a copy: the next pick gets it too
            co_return chosen;
        };
        // This picker returns a list, unlike the other two: no choice is an empty list, and a
        // choice is a list of one.
        p.image = [picks](QWidget*) -> QCoro::Task<QStringList> {
            co_return picks->image ? QStringList{*picks->image} : QStringList{};
        };
        p.audio = [picks](QWidget*) -> QCoro::Task<std::optional<QString>> {
            std::optional<QString> chosen = picks->audio;
            co_return chosen;
        };
        return p;
    }
    // Sets what the next load of the thread returns. Calling it again replaces the reply, which is
    // how tests let new messages arrive before a refresh.
    void history(Json messages) {
        Json body = historyJson(std::move(messages));
        body["data"]["capabilities"] = capabilities;
        service.reply("GET", messagesRoute, Reply::json(200, body));
    }
    // Shows the page and returns once its first load is over, whether that succeeded or failed;
    // serviceDownView relies on the failing case.
    AiSupportPage* open() {
        page = host.setContent(new AiSupportPage(container(), nullptr));
        // Both conditions are needed: before the request is made the loading flag may still be
        // false, and the flag alone would end the wait too early.
        tc->runUntil([&] {
            return service.count("GET", messagesRoute) >= 1 && !container().read(aiSupportProvider).isLoadingHistory;
        });
        // What the page does at the next turn: the scroll, the mark-read.
        tc->advance(0);
        return page;
    }
    // Sends real key events, so the field's typing limit and its change handling take part.
    // setText() on the input goes round that limit, as the transcript test shows.
    void type(const QString& text) {
        page->input()->edit()->setFocus();
        QTest::keyClicks(page->input()->edit(), text);
    }
    // Only the name and the size matter to the tests, so the content is filler. The QFile closes
    // when it goes out of scope, so the bytes are on disk before the path is used; a second call
    // with the same name truncates the file.
    QString writeFile(const QString& name, qint64 bytes) {
        const QString path = files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(bytes, 'x'));
        return path;
    }
    // Writes a picture that can really be decoded, unlike writeFile(). The format follows from the
    // suffix of the name, so the name needs one that Qt can write.
    QString writeImage(const QString& name) {
        const QString path = files.filePath(name);
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(path);
        return path;
    }
    QStringList toasts() { return overlaytest::toastTexts(*host.host); }

    widgettest::HostFixture host{{420, 640}};
    testkit::RecordingNavigator nav;
    std::shared_ptr<Picks> picks = std::make_shared<Picks>();
    Json capabilities;
    QTemporaryDir files;
    AiSupportPage* page = nullptr;
};

}  // namespace

// Rules that need neither a page nor a service: they are called as static functions with plain
// values.
class AiSupportFileRulesTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs check() once for each row here, matched by the _data suffix. The problem is
    // stored as an int so that -1 can stand for no problem beside the enum's values.
    void check_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("problem");  // -1: none
        // The extension is compared without regard to case: XLSX passes here and HEIC below.
        QTest::newRow("report.XLSX") << u"report.XLSX"_s << qint64(5) << -1;
        QTest::newRow("photo.gif") << u"photo.gif"_s << qint64(5) << int(AiSupportFileProblem::unsupportedType);
        QTest::newRow("no extension") << u"notes"_s << qint64(5) << int(AiSupportFileProblem::unsupportedType);
        QTest::newRow("ends with a dot") << u"notes."_s << qint64(5) << int(AiSupportFileProblem::unsupportedType);
        QTest::newRow("empty csv") << u"data.csv"_s << qint64(0) << int(AiSupportFileProblem::empty);
        // The limit itself is allowed: 10 x 1024 x 1024 = 10485760 bytes passes, and 10485761 is
        // too large.
        QTest::newRow("10 MiB") << u"scan.pdf"_s << qint64(10'485'760) << -1;
        QTest::newRow("one byte more") << u"scan.pdf"_s << qint64(10'485'761) << int(AiSupportFileProblem::tooLarge);
        // This file breaks two rules, an unsupported type and 0 bytes, and the type is what gets
        // reported. The order of the checks therefore matters: testing the size first would answer
        // empty.
        QTest::newRow("too large before empty")
            << u"x.gif"_s << qint64(0) << int(AiSupportFileProblem::unsupportedType);
        QTest::newRow("heic") << u"IMG.HEIC"_s << qint64(9) << -1;
    }
    void check() {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(int, problem);
        const std::optional<AiSupportFileProblem> p = AiSupportFileRules::check(name, size);
        QCOMPARE(p ? int(*p) : -1, problem);
    }

    // Below 1 MiB the size is rounded up to whole KB and is at least 1 KB: 1025 bytes give 2 KB,
    // and 0 bytes still give 1 KB. From 1048576 bytes on it is shown in MB.
    void formatSize_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << qint64(1) << u"1 KB"_s;
        QTest::newRow("0") << qint64(0) << u"1 KB"_s;
        QTest::newRow("1025") << qint64(1025) << u"2 KB"_s;
        // One byte short of 1 MiB rounds up to 1024 KB and does not turn into 1.0 MB, so the unit
        // is chosen from the bytes and not from the rounded figure.
        QTest::newRow("1048575") << qint64(1'048'575) << u"1024 KB"_s;
        QTest::newRow("1048576") << qint64(1'048'576) << u"1.0 MB"_s;
        // 10443000 / 1048576 is about 9.96, which rounds to 10.0 yet keeps its decimal, while
        // exactly 15 MB has none. The decimal is decided before rounding.
        QTest::newRow("9.96 MB") << qint64(10'443'000) << u"10.0 MB"_s;
        QTest::newRow("15728640") << qint64(15'728'640) << u"15 MB"_s;
    }
    void formatSize() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(AiSupportFileRules::formatSize(bytes), text);
    }

    // Counts replies back from the end, where assistant and operator messages are replies and the
    // user's own are passed over. In the list below the replies sit at 1 and 3, so one unread
    // gives 3 and two give 1. Three is more than there are, so it falls back to 0, the top; a
    // count of 0 or an empty list gives no index.
    void firstUnreadIndex() {
        auto m = [](ChatRole role) {
            auto x = std::make_shared<ChatMessage>();
            x->role = role;
            return ChatMessagePtr(x);
        };
        const QList<ChatMessagePtr> list{m(ChatRole::user), m(ChatRole::assistant), m(ChatRole::user),
                                         m(ChatRole::operator_), m(ChatRole::user)};
        QCOMPARE(AiSupportPage::firstUnreadIndex(list, 0), std::nullopt);
        QCOMPARE(AiSupportPage::firstUnreadIndex(list, 1), 3);
        QCOMPARE(AiSupportPage::firstUnreadIndex(list, 2), 1);
        QCOMPARE(AiSupportPage::firstUnreadIndex(list, 3), 0);
        QCOMPARE(AiSupportPage::firstUnreadIndex({}, 3), std::nullopt);
    }
};

// Each test makes its own PageRig, so no replies, toasts or page state carry over from one to the
// next.
class AiSupportPageTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once, before the first test of the class, so the application is prepared
    // before any widget is made.
    void initTestCase() { widgettest::prepareApplication(); }

    // Two unread replies: the divider stands above the second-last one, the replies below it
    // are new, and the view stays at the divider.
    void dividerAboveTheUnreadReplies() {
        PageRig rig(2);
        Json messages = Json::array();
        // Odd ids are the user's and even ids are replies, so the two unread ones are 6 and 8.
        for (int i = 1; i <= 8; ++i) messages.push_back(longAnswer(i, i % 2 ? "user" : "assistant"));
        rig.history(messages);
        rig.open();
        // Checks the model's signals and indexes for as long as it lives and fails the test on a
        // breach, so it also watches the refresh further down.
        QAbstractItemModelTester tester(rig.page->threadModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        AiThreadModel* model = rig.page->threadModel();
        // Eight messages and the divider. Messages 1 to 5 take rows 0 to 4 and the divider row 5,
        // so from message 6 on the row equals the id.
        QCOMPARE(model->rowCount(), 9);
        QCOMPARE(model->dividerRow(), 5);  // above message 6
        QCOMPARE(model->entry(6).message->id, 6);
        QVERIFY(model->entry(6).isNew);
        QVERIFY(!model->entry(7).isNew);  // the user's own
        QVERIFY(model->entry(8).isNew);
        QVERIFY(!model->entry(4).isNew);
        QVERIFY(model->entry(5).isDivider());
        QCOMPARE(rig.page->thread()->bubbles()->dividerText(), u"Yangi xabarlar (2)"_s);
        QScrollBar* bar = rig.page->thread()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QVERIFY(rig.page->thread()->rowTop(5) > 0);
        // The view wants the divider at its top edge, but a scroll bar can't pass its maximum,
        // hence the smaller of the two. The check after this one makes sure the view isn't simply
        // at the end.
        QCOMPARE(bar->value(), std::min(rig.page->thread()->rowTop(5), bar->maximum()));
        QVERIFY(bar->value() < bar->maximum());
        // Read once shown: one mark-read, the badge at 0.
        QCOMPARE(rig.service.count("POST", readRoute), 1);
        QCOMPARE(rig.container().read(aiSupportUnreadProvider), 0);

        // A later load that brings the same thread leaves the divider where it was.
        rig.run(rig.container().notifier(aiSupportProvider).refresh());
        rig.tc->settle();
        QCOMPARE(model->dividerRow(), 5);
    }

    // With nothing unread the thread opens at its end; a reply that comes while the user reads
    // further up leaves him there, one that comes within 120 px of the end is followed.
    void followsRepliesOnlyNearTheEnd() {
        PageRig rig;
        Json messages = Json::array();
        for (int i = 1; i <= 8; ++i) messages.push_back(longAnswer(i, i % 2 ? "user" : "assistant"));
        rig.history(messages);
        rig.open();
        rig.tc->settle();
        QScrollBar* bar = rig.page->thread()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        // Lets one more reply arrive the way the page sees it, as a longer thread from a refresh.
        // Pending events are processed last, so the bar is read after the layout has caught up.
        auto arrives = [&](int id) {
            messages.push_back(longAnswer(id, "assistant"));
            rig.history(messages);
            rig.run(rig.container().notifier(aiSupportProvider).refresh());
            rig.tc->settle();
            QCoreApplication::processEvents();
        };
        bar->setValue(0);
        arrives(9);
        QCOMPARE(rig.page->threadModel()->rowCount(), 9);
        QCOMPARE(bar->value(), 0);
        // 100 px from the end lies within the 120 px in which replies are followed. The maximum is
        // read again after the reply has made the thread taller, so matching it means the view
        // moved and did not just stay put.
        bar->setValue(bar->maximum() - 100);
        arrives(10);
        QCOMPARE(rig.page->threadModel()->rowCount(), 10);
        QCOMPARE(bar->value(), bar->maximum());
    }

    // A long history shows its newest messages; scrolling to the top of the rows brings older
    // ones above them without moving what is on screen, until the whole history is shown. When
    // the page closes, the history goes with it.
    void aLongHistoryShowsItsNewestRowsFirst() {
        constexpr int window = AiSupportPage::threadWindow;
        // Chosen so that it takes two scrolls to the top to show everything: the first brings a
        // full window of older messages, the second only the 50 that are left.
        constexpr int total = 2 * window + 50;
        PageRig rig;
        Json messages = Json::array();
        for (int i = 1; i <= total; ++i) messages.push_back(messageJson(i, i % 2 ? "user" : "assistant", "Savol"));
        rig.history(messages);
        rig.open();
        rig.tc->settle();
        AiThreadModel* model = rig.page->threadModel();
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model->rowCount(), window);
        // Ids start at 1 without gaps, so the newest rows begin at total - window + 1, which is
        // window + 51.
        QCOMPARE(model->entry(0).message->id, total - window + 1);
        QCOMPARE(rig.page->olderHidden(), total - window);
        QScrollBar* bar = rig.page->thread()->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());

        // A new answer at the end keeps the rows above it.
        messages.push_back(messageJson(total + 1, "assistant", "Javob"));
        rig.history(messages);
        rig.run(rig.container().notifier(aiSupportProvider).refresh());
        rig.tc->settle();
        // The shown range grows by one and does not slide. Dropping the oldest row to keep the
        // size at window would shift the rows under a reader.
        QCOMPARE(model->rowCount(), window + 1);
        QCOMPARE(model->entry(0).message->id, total - window + 1);

        const int all = total + 1;
        // The row counts expected after each scroll to the top. The history now has 2 * window +
        // 51 messages, so the first pass leaves 50 hidden and the second none.
        for (const int rows : {2 * window + 1, all}) {
            const qint64 topId = model->entry(0).message->id.value_or(0);
            bar->setValue(0);
            // Measured before settling, while the old top row is still row 0. After the older rows
            // come in above it, the same message must stand at the same height.
            const int onScreen = rig.page->thread()->rowTop(0) - bar->value();
            rig.tc->settle();
            QCOMPARE(model->rowCount(), rows);
            QCOMPARE(rig.page->olderHidden(), all - rows);
            QCOMPARE(model->entry(0).message->id, all - rows + 1);
            // Where the old top message has moved to. On the first pass its id is window + 51 and
            // the new top id is 51, so it is at row window; on the second pass 51 - 1 gives row
            // 50.
            const int row = int(topId) - (all - rows + 1);
            QCOMPARE(model->entry(row).message->id, topId);
            QCOMPARE(rig.page->thread()->rowTop(row) - bar->value(), onScreen);
        }

        // A weak pointer watches the oldest message without keeping it alive. Once the page is
        // gone it can expire only if no state, model or cache still holds the message.
        const std::weak_ptr<const ChatMessage> oldest = model->entry(0).message;
        delete rig.page;
        // Cleared because the test deleted the page itself, so that nothing in the rig uses the
        // old pointer.
        rig.page = nullptr;
        rig.tc->settle();
        QVERIFY(oldest.expired());
    }

    // Three unread are reported but the thread has only two replies, so the divider goes to row 0.
    // Its text shows the reported 3, not the number of replies found.
    void dividerAtTheTopWithFewerReplies() {
        PageRig rig(3);
        rig.history(Json::array({messageJson(1, "user", "q"), messageJson(2, "assistant", "a"),
                                 messageJson(3, "user", "q2"), messageJson(4, "operator", "o")}));
        rig.open();
        QCOMPARE(rig.page->threadModel()->dividerRow(), 0);
        QCOMPARE(rig.page->thread()->bubbles()->dividerText(), u"Yangi xabarlar (3)"_s);
    }

    // The number is left out of the divider's text when it would be 1.
    void oneUnreadHasNoCount() {
        PageRig rig(1);
        rig.history(Json::array({messageJson(1, "user", "q"), messageJson(2, "assistant", "a")}));
        rig.open();
        QCOMPARE(rig.page->threadModel()->dividerRow(), 1);
        QCOMPARE(rig.page->thread()->bubbles()->dividerText(), u"Yangi xabarlar"_s);
    }

    // Blanks keep the send button off, and Enter sends nothing; Enter with text sends it.
    void blanksSendNothing() {
        PageRig rig;
        rig.history(Json::array());
        rig.open();
        // An empty history shows the start screen; the first question sent switches the body to
        // the thread, which the end of this test checks.
        QCOMPARE(rig.page->body()->currentWidget(), rig.page->emptyState());
        rig.type(u"   "_s);
        QVERIFY(!rig.page->sendButton()->isEnabled());
        QTest::keyClick(rig.page->input()->edit(), Qt::Key_Return);
        rig.tc->settle();
        QCOMPARE(rig.service.count("POST", askRoute), 0);

        rig.service.reply("POST", askRoute, Reply::json(200, Json{{"success", true}, {"data", {{"answer", "Javob"}}}}));
        rig.type(u"Salom"_s);
        QVERIFY(rig.page->sendButton()->isEnabled());
        QTest::keyClick(rig.page->input()->edit(), Qt::Key_Return);
        QVERIFY(rig.tc->runUntil([&] { return !rig.container().read(aiSupportProvider).isSending; }));
        QCOMPARE(rig.service.count("POST", askRoute), 1);
        // The message must be exactly this word, without the three blanks typed earlier.
        QVERIFY(rig.service.lastRequest("POST", askRoute)->json().at("message") == "Salom");
        QVERIFY(rig.page->input()->text().isEmpty());
        QCOMPARE(rig.page->body()->currentWidget(), rig.page->thread());
    }

    // A transcript may take the question past 1000: it stays, and sending it is refused.
    void transcriptPastTheLimitIsRefusedOnSend() {
        PageRig rig;
        rig.history(Json::array());
        rig.open();
        rig.service.reply(
            "POST", transcribeRoute,
            Reply::json(200, Json{{"success", true}, {"data", {{"text", "yana o'n ikki"}, {"voice_id", 4}}}}));
        rig.picks->audio = rig.writeFile(u"note.m4a"_s, 10);
        rig.page->input()->setText(QString(990, u'a'));
        // The field holds 990 characters, so only 10 of these 20 keys are taken. The text is then
        // put back to 990 before the recording is added.
        QTest::keyClicks(rig.page->input()->edit(), QString(20, u'b'));
        QCOMPARE(rig.page->input()->text().size(), 1000);  // typing stops at the limit
        rig.page->input()->setText(QString(990, u'a'));
        QTest::mouseClick(rig.page->voiceButton(), Qt::LeftButton);
        // The voice id shows that the transcript has come back; the text is checked only after
        // that.
        QVERIFY(rig.tc->runUntil([&] { return rig.page->voiceId().has_value(); }));
        QCOMPARE(rig.page->input()->text(), QString(990, u'a') + u" yana o'n ikki"_s);
        QTest::mouseClick(rig.page->sendButton(), Qt::LeftButton);
        rig.tc->settle();
        QCOMPARE(rig.toasts(), QStringList{u"Savol 1000 belgidan oshmasin"_s});
        QCOMPARE(rig.service.count("POST", askRoute), 0);
        // 990 characters, a joining space and the 13 of the transcript make 1004. The refusal
        // leaves the text whole, so the user can shorten it.
        QCOMPARE(rig.page->input()->text().size(), 1004);
    }

    // A cleared field drops the voice id: the next question goes without it.
    void clearedFieldSendsNoVoiceId() {
        PageRig rig;
        rig.history(Json::array());
        rig.open();
        rig.service.reply(
            "POST", transcribeRoute,
            Reply::json(200, Json{{"success", true}, {"data", {{"text", "ovozli savol"}, {"voice_id", 4}}}}));
        rig.service.reply("POST", askRoute, Reply::json(200, Json{{"success", true}, {"data", {{"answer", "ok"}}}}));
        rig.picks->audio = rig.writeFile(u"note.m4a"_s, 10);
        // The transcript's id goes with the question that still holds it.
        QTest::mouseClick(rig.page->voiceButton(), Qt::LeftButton);
        QVERIFY(rig.tc->runUntil([&] { return rig.page->voiceId().has_value(); }));
        QCOMPARE(rig.page->input()->text(), u"ovozli savol"_s);
        QTest::keyClick(rig.page->input()->edit(), Qt::Key_Return);
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("POST", askRoute) == 1; }));
        // The unedited transcript is sent with its id, and afterwards the page has let the id go,
        // so the next question doesn't repeat it.
        QVERIFY(rig.service.lastRequest("POST", askRoute)->json().at("voice_id") == 4);
        QVERIFY(rig.tc->runUntil([&] { return !rig.container().read(aiSupportProvider).isSending; }));
        QVERIFY(!rig.page->voiceId());

        // A cleared field drops it.
        QTest::mouseClick(rig.page->voiceButton(), Qt::LeftButton);
        // On failure this prints the toasts, which may tell why the transcript never came.
        QVERIFY2(rig.tc->runUntil([&] { return rig.page->voiceId().has_value(); }),
                 qPrintable(rig.toasts().join(u'|')));
        // Clears the field with real keys, as a user would. The id must go at once, before new
        // text is typed, or the typed question would be sent as if it had been spoken.
        rig.page->input()->edit()->selectAll();
        QTest::keyClick(rig.page->input()->edit(), Qt::Key_Delete);
        QVERIFY(!rig.page->voiceId());
        rig.type(u"yozma savol"_s);
        QTest::keyClick(rig.page->input()->edit(), Qt::Key_Return);
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("POST", askRoute) == 2; }));
        // The key must be absent altogether; a null value would fail this check.
        QVERIFY(!rig.service.lastRequest("POST", askRoute)->json().contains("voice_id"));
    }

    // A suggested question takes the attached image with it.
    void chipTakesTheAttachedImage() {
        PageRig rig;
        rig.history(Json::array());
        rig.open();
        rig.service.reply("POST", imagesRoute, Reply::json(200, Json{{"success", true}, {"data", {{"image_id", 55}}}}));
        rig.service.reply("POST", askRoute, Reply::json(200, Json{{"success", true}, {"data", {{"answer", "ok"}}}}));
        rig.picks->image = rig.writeImage(u"shelf.png"_s);
        QTest::mouseClick(rig.page->attachButton(), Qt::LeftButton);
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("POST", imagesRoute) == 1; }));
        rig.tc->settle();
        QVERIFY(rig.page->attachmentRow()->isVisible());
        QCOMPARE(rig.page->attachmentName()->text(), u"shelf.png"_s);
        QTest::mouseClick(rig.page->emptyState()->chips().at(1), Qt::LeftButton);
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("POST", askRoute) == 1; }));
        const Json body = rig.service.lastRequest("POST", askRoute)->json();
        QVERIFY(body.at("message") == "Qarzni qanday yozaman?");
        QVERIFY(body.at("image_id") == 55);
        QVERIFY(!rig.page->attachmentRow()->isVisible());
    }

    // In file mode the rules apply: a refused file leaves the earlier attachment; a file
    // removed while it uploads gives way to the next one, whose upload alone counts.
    void fileModeRulesAndReplacedUploads() {
        PageRig rig(0, true);
        rig.history(Json::array());
        rig.open();
        // Shared with the handler, so it counts uploads across calls: the first gets id 71 and a
        // delayed answer, any later one 72 at once.
        auto served = std::make_shared<int>(0);
        rig.service.handle("POST", filesRoute, [served](const devserver::Request&) {
            const int n = ++*served;
            devserver::Reply r = devserver::Reply::json(
                200, Json{{"success", true},
                          {"data", {{"file_id", n == 1 ? 71 : 72}, {"name", n == 1 ? "a.csv" : "b.xlsx"}}}});
            // Keeps the first upload under way until the test moves the service clock by 5000 ms,
            // long after the file was removed and replaced.
            if (n == 1) r.delayMs = 5000;
            return r;
        });
        rig.picks->file = rig.writeFile(u"photo.gif"_s, 5);
        QTest::mouseClick(rig.page->attachButton(), Qt::LeftButton);
        rig.tc->settle();
        QCOMPARE(rig.toasts(),
                 QStringList{u"Bu turdagi fayl qo'llab-quvvatlanmaydi. Excel, CSV, TXT, PDF yoki rasm yuboring"_s});
        QVERIFY(!rig.page->attachmentRow()->isVisible());

        rig.picks->file = rig.writeFile(u"a.csv"_s, 5);
        QTest::mouseClick(rig.page->attachButton(), Qt::LeftButton);
        // A count of exactly 1 also shows that the refused gif before it was never uploaded.
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("POST", filesRoute) == 1; }, 0));
        QCOMPARE(rig.page->attachmentName()->text(), u"a.csv"_s);
        QVERIFY(rig.page->attachmentStatus()->text().startsWith(u"Yuklanmoqda… "_s));
        QVERIFY(!rig.page->attachButton()->isEnabled());
        // Nothing goes while the file is on its way.
        rig.type(u"shu fayl"_s);
        QVERIFY(!rig.page->sendButton()->isEnabled());
        QTest::keyClick(rig.page->input()->edit(), Qt::Key_Return);
        rig.tc->settle();
        QCOMPARE(rig.service.count("POST", askRoute), 0);
        // Empties the field so that the later question holds only its own text.
        rig.page->input()->clear();
        QTest::mouseClick(rig.page->removeAttachmentButton(), Qt::LeftButton);
        QVERIFY(!rig.page->attachmentRow()->isVisible());

        // 2048 bytes, so the status can be checked as 2 KB once the upload is done. That status
        // replaces the progress text.
        rig.picks->file = rig.writeFile(u"b.xlsx"_s, 2048);
        QTest::mouseClick(rig.page->attachButton(), Qt::LeftButton);
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("POST", filesRoute) == 2; }, 0));
        // The attach button is off during an upload, so its coming back on marks the end of this
        // one.
        QVERIFY(rig.tc->runUntil([&] { return rig.page->attachButton()->isEnabled(); }, 0));
        QCOMPARE(rig.page->attachmentStatus()->text(), u"2 KB"_s);
        // The first answer comes late: it changes nothing.
        rig.serviceClock.advance(5000);
        rig.tc->settle();
        QCOMPARE(rig.page->attachmentName()->text(), u"b.xlsx"_s);
        QCOMPARE(rig.page->attachmentStatus()->text(), u"2 KB"_s);

        rig.service.reply("POST", askRoute, Reply::json(200, Json{{"success", true}, {"data", {{"answer", "ok"}}}}));
        rig.type(u"import"_s);
        QTest::keyClick(rig.page->input()->edit(), Qt::Key_Return);
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("POST", askRoute) == 1; }));
        QVERIFY(rig.service.lastRequest("POST", askRoute)->json().at("file_id") == 72);
    }

    // With a 422 the user sees the service's own message, and the attachment goes, since there is
    // no file id to send.
    void uploadRefusedShowsTheServiceMessage() {
        PageRig rig(0, true);
        rig.history(Json::array());
        rig.open();
        rig.service.reply("POST", filesRoute, Reply::json(422, Json{{"message", "Fayl formati noto'g'ri"}}));
        rig.picks->file = rig.writeFile(u"a.csv"_s, 5);
        QTest::mouseClick(rig.page->attachButton(), Qt::LeftButton);
        QVERIFY(rig.tc->runUntil([&] { return !rig.toasts().isEmpty(); }));
        QCOMPARE(rig.toasts(), QStringList{u"Fayl formati noto'g'ri"_s});
        QVERIFY(!rig.page->attachmentRow()->isVisible());
    }

    // The bar keeps its first question's id and takes the newest token; a failed save keeps it.
    void ratingCoversARunOfAnswers() {
        PageRig rig;
        rig.history(Json::array());
        rig.open();
        // Each question gets the next reply in turn. The two differ in both id and token, so the
        // checks can tell which turn each value in the rating came from.
        rig.service.sequence(
            "POST", askRoute,
            {Reply::json(200, Json{{"success", true},
                                   {"data", {{"answer", "bir"}, {"user_message_id", 11}, {"rating_token", "t1"}}}}),
             Reply::json(200, Json{{"success", true},
                                   {"data", {{"answer", "ikki"}, {"user_message_id", 13}, {"rating_token", "t2"}}}})});
        for (const QString& q : {u"birinchi"_s, u"ikkinchi"_s}) {
            rig.type(q);
            QTest::keyClick(rig.page->input()->edit(), Qt::Key_Return);
            QVERIFY(rig.tc->runUntil([&] { return !rig.container().read(aiSupportProvider).isSending; }));
            rig.tc->settle();
        }
        QVERIFY(rig.page->ratingBar()->isVisible());
        // Id 11 comes from the first turn and t2 from the second: one rating spans the whole run
        // of answers.
        QCOMPARE(rig.page->pendingRating()->firstUserMessageId, 11);
        QCOMPARE(rig.page->pendingRating()->ratingToken, u"t2"_s);

        // The failing save comes first: the bar must stay, so that the click after it can send the
        // same rating again.
        rig.service.reply("POST", ratingsRoute, Reply::empty(500));
        QTest::mouseClick(rig.page->rateUpButton(), Qt::LeftButton);
        QVERIFY(rig.tc->runUntil([&] { return !rig.toasts().isEmpty(); }));
        QCOMPARE(rig.toasts(),
                 QStringList{u"Bahoni saqlab bo‘lmadi. Qaytadan urinib ko‘ring yoki o‘tkazib yuboring."_s});
        QVERIFY(rig.page->ratingBar()->isVisible());

        rig.service.reply("POST", ratingsRoute, Reply::json(200, Json{{"success", true}}));
        QTest::mouseClick(rig.page->rateDownButton(), Qt::LeftButton);
        QVERIFY(rig.tc->runUntil([&] { return !rig.page->ratingBar()->isVisible(); }));
        const Json body = rig.service.lastRequest("POST", ratingsRoute)->json();
        // The shape of a random version 4 UUID in lower case without braces: the third group
        // starts with 4, the fourth with 8, 9, a or b.
        static const QRegularExpression v4(u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
        QVERIFY(v4.match(QString::fromStdString(body.at("interaction_id").get<std::string>())).hasMatch());
        QVERIFY(body.at("rating_token") == "t2");
        QVERIFY(body.at("first_user_message_id") == 11);
        // The thumb pressed last decides; the failed save with the other thumb leaves no trace in
        // the request.
        QVERIFY(body.at("helpful") == false);
    }

    // Answers completed before the page opened bring no bar; a skip keeps it away.
    void skipKeepsTheBarAway() {
        PageRig rig;
        rig.history(Json::array());
        rig.service.reply(
            "POST", askRoute,
            Reply::json(200, Json{{"success", true}, {"data", {{"answer", "a"}, {"rating_token", "t"}}}}));
        rig.open();
        rig.type(u"savol"_s);
        QTest::keyClick(rig.page->input()->edit(), Qt::Key_Return);
        QVERIFY(rig.tc->runUntil([&] { return rig.page->ratingBar()->isVisible(); }));
        QTest::mouseClick(rig.page->skipRatingButton(), Qt::LeftButton);
        QVERIFY(!rig.page->ratingBar()->isVisible());
        // A refresh rebuilds the thread, so it is the likeliest moment for a skipped bar to
        // return.
        rig.run(rig.container().notifier(aiSupportProvider).refresh());
        rig.tc->settle();
        QVERIFY(!rig.page->ratingBar()->isVisible());
    }

    // The first click is taken and must stay silent; the second is refused, and only then does a
    // toast appear.
    void telegramOpenerRefuses() {
        PageRig rig;
        rig.history(Json::array());
        rig.open();
        QTest::mouseClick(rig.page->telegramButton(), Qt::LeftButton);
        QCOMPARE(rig.picks->opened, QList<QUrl>{aiSupportTelegramUrl()});
        QVERIFY(rig.toasts().isEmpty());
        rig.picks->openerTakes = false;
        QTest::mouseClick(rig.page->telegramButton(), Qt::LeftButton);
        QCOMPARE(rig.toasts(), QStringList{u"Telegram ochilmadi. Qaytadan urinib ko‘ring."_s});
    }

    // Nothing shown yet and the service down: the service-down view, its button off while loading.
    void serviceDownView() {
        PageRig rig;
        // Set before open(), since the view depends on the very first load failing with nothing to
        // show yet.
        rig.service.reply("GET", messagesRoute, Reply::empty(503));
        rig.open();
        QCOMPARE(rig.page->body()->currentWidget(), rig.page->serviceDownView());
        QVERIFY(!rig.page->historyStrip()->isVisible());
        QVERIFY(rig.page->refreshButton()->isEnabled());
    }

    // The page as the panel shows it over a 1024 x 640 and a 1600 x 900 window, in both
    // languages: the start screen, the thread with its divider and rating bar and an upload,
    // and the service-down view.
    void screenshots() {
        // Two heights by two languages by three states make twelve pictures. The test checks that
        // each one was saved; it doesn't compare them with earlier ones.
        for (const QSize panel : {QSize(400, 508), QSize(400, 680)}) {
            for (const char16_t* lang : {u"uz", u"ru"}) {
                // Set before a rig is built, so the page's texts are made in this language from
                // the start.
                l10n::setLanguage(lang);
                // Keeps the file names apart, for example 508_uz and 680_ru.
                const QString tag = QString::number(panel.height()) + u'_' + QString::fromUtf16(lang);
                {
                    // Each state has its own block, so one window and its rig are gone before the
                    // next is built.
                    PageRig rig;
                    rig.host.window->resize(panel);
                    rig.history(Json::array());
                    rig.open();
                    QVERIFY(!testkit::saveScreenshot(rig.host.window.get(), u"ai_page_empty_"_s + tag).isEmpty());
                }
                {
                    // Two unread among the replies 2, 4 and 5 put the divider above message 4, the
                    // one with formatting, actions and a charge. The files capability is on for
                    // the upload shown below.
                    PageRig rig(2, true);
                    rig.host.window->resize(panel);
                    Json answer = messageJson(4, "assistant", "");
                    answer["content"] =
                        "## **Qarzlar**\n**Alisher** mijozning qarzi *1 500 000* so'm.\n---\n- Quyidagi tugma bilan "
                        "qo'shing";
                    answer["actions"] =
                        Json::array({Json{{"type", "navigate"},
                                          {"action", "add_debt"},
                                          {"label", "Qarz qo'shish"},
                                          {"params", {{"client_id", 1}}}},
                                     Json{{"type", "review_import"}, {"draft_id", 42}, {"label", "Importni ko'rish"}}});
                    answer["charges"] = Json::array(
                        {Json{{"feature", "ai_scan"}, {"source", "quota"}, {"units", 2}, {"quota_left", 8}}});
                    rig.history(Json::array({messageJson(1, "user", "Salom"),
                                             messageJson(2, "assistant", "Salom! Savolingiz bormi?"),
                                             messageJson(3, "user", "Alisher qancha qarz?"), answer,
                                             messageJson(5, "operator", "Operator: kerak bo'lsa yozing.")}));
                    rig.service.reply("POST", askRoute,
                                      Reply::json(200, Json{{"success", true},
                                                            {"data", {{"answer", "Tayyor."}, {"rating_token", "t"}}}}));
                    rig.open();
                    // The history alone brings no rating bar; this question and its answer with a
                    // token do.
                    rig.type(u"Rahmat"_s);
                    QTest::keyClick(rig.page->input()->edit(), Qt::Key_Return);
                    QVERIFY(rig.tc->runUntil([&] { return rig.page->ratingBar()->isVisible(); }));
                    rig.service.handle("POST", filesRoute, [](const devserver::Request&) {
                        devserver::Reply r =
                            devserver::Reply::json(200, Json{{"success", true}, {"data", {{"file_id", 9}}}});
                        // Held back for a minute of service time, so the picture is taken while
                        // the upload is still running.
                        r.delayMs = 60'000;
                        return r;
                    });
                    rig.picks->file = rig.writeFile(u"narxlar-ro'yxati-2026-yanvar.xlsx"_s, 300'000);
                    QTest::mouseClick(rig.page->attachButton(), Qt::LeftButton);
                    QVERIFY(rig.tc->runUntil([&] { return rig.service.count("POST", filesRoute) == 1; }, 0));
                    rig.tc->settle();
                    QVERIFY(!testkit::saveScreenshot(rig.host.window.get(), u"ai_page_thread_"_s + tag).isEmpty());
                }
                {
                    PageRig rig;
                    rig.host.window->resize(panel);
                    rig.service.reply("GET", messagesRoute, Reply::empty(503));
                    rig.open();
                    QVERIFY(!testkit::saveScreenshot(rig.host.window.get(), u"ai_page_down_"_s + tag).isEmpty());
                }
            }
        }
        // Back to the language the text checks in this class are written in, since the setting
        // outlives this test.
        l10n::setLanguage(u"uz");
    }
};

// Both classes declare Q_OBJECT in a .cpp, so the .moc generated from it is included after them;
// without it their meta-object code would be undefined at link time.
BEXLORA_TEST(AiSupportFileRulesTest)
BEXLORA_TEST(AiSupportPageTest)
#include "ai_support_page_test.moc"
