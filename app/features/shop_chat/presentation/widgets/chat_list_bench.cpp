// Timing of a long conversation: 3,000 messages as the service sends them, 100 pages of 30. One
// run times the bare JSON decode of the page answers, then the whole way to the first paint
// (decode, the messages read from the pages, the sale cards folded, the lazy list fed and the
// window painted, offscreen); then the list scrolled from the newest end to the oldest, 96 px a
// frame, each frame timed from the scroll until its events are handled and the viewport is
// painted, beside one repaint of the unmoved viewport as the floor under any frame.
// Built, not run by CTest: `bench_chat_list` (medians of 5; add a number of runs).
#include "core/time/clock.h"
#include "features/shop_chat/data/shop_chat_models.h"
#include "features/shop_chat/presentation/widgets/chat_message_list.h"
#include "shared/l10n/l10n.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// The message count has to be a multiple of the page size: chatBenchPages() stores a page when it
// is full, so a remainder would be left out and the count check in main() would end the program.
constexpr int chatBenchMessages = 3000;
constexpr int chatBenchPageSize = 30;
// This ratio and the frame goal below decide the words "met" or "missed" in the report; the exit
// code does not depend on them.
constexpr double chatBenchPaintRatio = 2;
constexpr double chatBenchFrameGoalMs = 16;
constexpr int chatBenchStepPx = 96;

// What testkit/bench.h gives the benchmarks that link the test kit; this one links the program
// alone.
void chatBenchOffscreenUnlessNamed() {
    // Has to run before QApplication is constructed, because the platform plugin is chosen there.
    // A platform named in the environment is kept, which lets the benchmark run on a real screen.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
}

void chatBenchPrepareLook() {
    theme::loadFonts();
    AppTheme::apply(Brightness::Light);
    l10n::setLanguage(u"uz");
}

// Without an argument there are 5 runs. Text that is not a number converts to 0 and is raised to
// 1, as are zero and negative counts, so at least one run happens.
int chatBenchRuns(int argc, char** argv) { return argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5; }

// Takes its list by value, so sorting leaves the caller's order alone, and main() can still read
// last() as the latest run. With an even count the upper of the two middle values is returned:
// index 2 of four.
double chatBenchMedian(QList<double> v) {
    if (v.isEmpty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double chatBenchMs(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// The fraction is literal zeros, as the input holds whole seconds.
std::string chatBenchTime(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(u"yyyy-MM-ddTHH:mm:ss.000000Z"_s).toStdString();
}

// The two sides differ in shop_id as well as in side, and chatListEntries() compares both when it
// groups neighbours.
Json chatBenchAuthor(bool mine) {
    if (mine)
        return Json{{"id", 1},
                    {"name", "Dilnoza"},
                    {"shop_id", 1},
                    {"shop_name", "Baraka savdo"},
                    {"telegram_connected", false},
                    {"is_me", true}};
    return Json{{"id", 20},
                {"name", "Jasur Karimov"},
                {"shop_id", 2},
                {"shop_name", "Ulgurji markaz"},
                {"telegram_connected", true},
                {"is_me", false}};
}

// A day of talk: runs of a few messages from one side, minutes apart, some sale and repayment
// cards among them; the newest message first, as the service pages them.
QList<QByteArray> chatBenchPages() {
    // A fixed moment in epoch seconds instead of the current time, so the conversation has the
    // same instants on each run.
    const qint64 newest = 1'780'000'000;
    const char* bodies[] = {"Assalomu alaykum, bugun yuk chiqadimi?",
                            "Ha, kechki payt yetkazamiz. Ro'yxatni tekshirib qo'ying, iltimos.", "Rahmat!",
                            "Narxlar o'zgardimi? O'tgan haftagi kabi olsak bo'ladimi yoki yangi prays bormi?",
                            "To'lovni ertaga qilaman."};
    QList<QByteArray> pages;
    Json page = Json::array();
    qint64 at = newest;
    for (int i = 0; i < chatBenchMessages; ++i) {
        // Ids fall from 3000 to 1 as i rises, so the newest message has the highest id. The check
        // at the end of the scroll looks for id 1, the oldest.
        const qint64 id = chatBenchMessages - i;
        // Sides change every three messages: 0 to 2 are mine, 3 to 5 theirs, and so on.
        const bool mine = (i / 3) % 2 == 0;
        // Each seventh step goes back three hours; the others go back 90 to 250 seconds, below the
        // five minutes at which the list stops grouping. Groups therefore break at the long gaps
        // and where the side changes. The whole conversation spans about 58 days, which gives the
        // list plenty of day pills.
        at -= (i % 7 == 0) ? 3 * 3600 : 90 + (i % 5) * 40;
        // The sale test comes first, so a number divisible by both, such as 187, becomes a sale.
        const char* kind = i % 11 == 0 ? "sale" : i % 17 == 0 ? "repayment" : "text";
        Json m{{"id", id},
               {"kind", kind},
               {"side", mine ? "mine" : "theirs"},
               {"is_service", false},
               {"author", chatBenchAuthor(mine)},
               {"created_at", chatBenchTime(at)},
               {"status", "active"},
               {"delivered_at", chatBenchTime(at)},
               {"read_at", chatBenchTime(at + 60)},
               {"revision_count", 0},
               {"actions", Json::array()},
               {"attachments", Json::array()}};
        if (std::string_view(kind) == "text") {
            m["body"] = bodies[i % 5];
        } else {
            m["amount"] = std::to_string(150000 + i * 1000);
            m["currency"] = Json{{"code", "UZS"}};
            m["agreement"] = "agreed";
            m["preview"] = Json{{"invoice_id", 9000 + i}, {"items_count", 3}};
        }
        page.push_back(std::move(m));
        if (page.size() == size_t(chatBenchPageSize)) {
            // The page is moved into the answer, so it must be made a fresh array below before the
            // next message is pushed.
            Json answer{{"success", true}, {"data", std::move(page)}, {"first_unread_id", nullptr}};
            // The last page goes without a cursor, which marks the end of the conversation.
            if (i + 1 < chatBenchMessages) answer["next_cursor"] = "c" + std::to_string(id);
            const std::string text = answer.dump();
            pages << QByteArray(text.data(), qsizetype(text.size()));
            page = Json::array();
        }
    }
    return pages;
}

// This is the baseline that the first paint is compared with. The parsed value is used for a
// count, which also shows whether each answer was a JSON object.
double chatBenchDecode(const QList<QByteArray>& pages) {
    QElapsedTimer t;
    t.start();
    size_t objects = 0;
    for (const QByteArray& body : pages) {
        // Exceptions are switched off, so a broken answer gives a discarded value that is not an
        // object, and the count below falls short.
        const Json json = Json::parse(body.begin(), body.end(), nullptr, false);
        objects += json.is_object() ? 1 : 0;
    }
    const double ms = chatBenchMs(t);
    if (objects != size_t(pages.size())) std::fprintf(stderr, "chat_list: an answer is not JSON\n");
    return ms;
}

// The pages decoded and read as the thread reads them; models: the reading beyond the decode.
QList<ChatMessage> chatBenchRead(const QList<QByteArray>& pages, const QDateTime& readAt, double* modelsMs = nullptr) {
    QList<ChatMessage> newestFirst;
    newestFirst.reserve(chatBenchMessages);
    qint64 models = 0;
    for (const QByteArray& body : pages) {
        const Json json = Json::parse(body.begin(), body.end(), nullptr, false);
        // Started after the parse, so the models time leaves the decode out although both happen
        // in the same loop.
        QElapsedTimer t;
        t.start();
        newestFirst << ChatMessagesPage::fromJson(json, readAt).messages;
        models += t.nsecsElapsed();
    }
    QElapsedTimer t;
    t.start();
    // Folding runs once over the joined list rather than page by page, and its time is added to
    // that of the models.
    QList<ChatMessage> folded = foldSaleGroups(newestFirst);
    if (modelsMs) *modelsMs = double(models + t.nsecsElapsed()) / 1e6;
    return folded;
}

// A plain bubble: the author over the first of a run, the wrapped text, the time.
QWidget* chatBenchBubble(const ChatMessage& m, bool startsGroup, bool endsGroup) {
    auto* card = new QFrame;
    auto* column = new QVBoxLayout(card);
    // The wide 120 px margin stands on the far side, pushing my messages right and theirs left.
    // Ends of a group get 8 px and inner edges 2 px, so a group reads as one block.
    column->setContentsMargins(m.mine ? 120 : 12, startsGroup ? 8 : 2, m.mine ? 12 : 120, endsGroup ? 8 : 2);
    column->setSpacing(2);
    if (startsGroup && !m.mine) {
        auto* name = new QLabel(m.author.shopName.value_or(m.author.name), card);
        // Plain text keeps a name that contains markup from being rendered as rich text.
        name->setTextFormat(Qt::PlainText);
        column->addWidget(name);
    }
    QString text = m.body.value_or(QString());
    if (m.isLedger()) text = m.kind + u" · "_s + m.amount.value_or(QString()) + u" UZS"_s;
    auto* body = new QLabel(text, card);
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    column->addWidget(body);
    auto* time = new QLabel(m.createdAt.toString(u"HH:mm"_s), card);
    column->addWidget(time, 0, m.mine ? Qt::AlignRight : Qt::AlignLeft);
    return card;
}

// Member order matters: members are destroyed in reverse, so the window and the list inside it go
// first, while the controller, which the list's destructor touches, is still alive.
struct ChatBenchView {
    ChatListController controller;
    QWidget window;
    ChatMessageList* list = nullptr;

    ChatBenchView() {
        window.resize(900, 700);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        list = new ChatMessageList(Clock::system(), chatBenchBubble, &controller, &window);
        // The report does nothing here, but with it set the list still goes through its whole
        // read-report path, so that work is part of what is timed.
        list->setOnVisible([](const QList<ChatMessage>&) {});
        column->addWidget(list);
        // Shown and laid out before the clock starts, as the page is when its thread answers.
        window.show();
        QCoreApplication::processEvents();
    }
};

// The entries figure is measured separately after the first paint and is already contained in
// list; adding the two would count it twice.
struct ChatBenchSteps {
    double read = 0, models = 0, entries = 0, list = 0, paint = 0;
    int built = 0;
};

double chatBenchFirstPaint(const QList<QByteArray>& pages, ChatBenchView& view, ChatBenchSteps* steps) {
    QElapsedTimer t;
    t.start();
    // Each call returns the time since the previous one: std::exchange hands back the old mark
    // while storing the new. With calls at 10 ms and 25 ms it returns 10, then 15.
    auto lap = [&t, last = qint64(0)]() mutable {
        const qint64 now = t.nsecsElapsed();
        return double(now - std::exchange(last, now)) / 1e6;
    };
    const QList<ChatMessage> messages = chatBenchRead(pages, Clock::system().now(), &steps->models);
    steps->read = lap();
    view.list->setMessages(messages, std::nullopt, false, false);
    steps->list = lap();
    (void)view.window.grab();
    // grab() renders the window before it returns, so this lap holds the painting itself and not
    // just a request for it.
    steps->paint = lap();
    const double ms = chatBenchMs(t);
    steps->built = int(view.list->builtItems().size());
    // The entries alone (day pills, band, grouping), which the list derived within its step.
    QElapsedTimer e;
    e.start();
    const std::vector<ChatListEntry> entries = chatListEntries(messages, std::nullopt);
    steps->entries = chatBenchMs(e);
    // Each day adds a pill, so a list with messages must have more entries than messages.
    if (entries.size() <= size_t(messages.size())) std::fprintf(stderr, "chat_list: no day pills\n");
    return ms;
}

struct ChatBenchScroll {
    QList<double> frames;
    double floor = 0;
};

ChatBenchScroll chatBenchScrollThrough(ChatBenchView& view) {
    ChatBenchScroll out;
    ChatMessageList* list = view.list;
    QWidget* viewport = list->viewport();
    // Clears what the first paint left queued, so that it is not charged to the floor or to the
    // first frame.
    QCoreApplication::processEvents();
    {
        QElapsedTimer t;
        t.start();
        (void)viewport->grab();
        out.floor = chatBenchMs(t);
    }
    // maxOffset() is read anew on each turn because items reached for the first time replace their
    // estimated heights with measured ones. The list clamps the target, so the last step may be
    // shorter than 96 px and the loop still arrives at the end.
    while (list->offset() < list->maxOffset()) {
        QElapsedTimer t;
        t.start();
        list->scrollToOffset(list->offset() + chatBenchStepPx);
        QCoreApplication::sendPostedEvents();
        // Deferred deletes have to be asked for by name here, as no event loop is running to
        // deliver them. Otherwise the widgets dropped by the list would pile up, and their cost
        // would be missing from the frame.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        (void)viewport->grab();
        out.frames << chatBenchMs(t);
    }
    return out;
}

// Takes the value at index q times n, rounded down: with 200 frames and 0.99 that is index 198,
// the second largest. The cap keeps q = 1 inside the list.
double chatBenchQuantile(QList<double> v, double q) {
    if (v.isEmpty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min<qsizetype>(v.size() - 1, qsizetype(q * double(v.size())))];
}
}  // namespace

int main(int argc, char** argv) {
    chatBenchOffscreenUnlessNamed();
    QApplication app(argc, argv);
    chatBenchPrepareLook();
    const int runs = chatBenchRuns(argc, argv);

    const QList<QByteArray> pages = chatBenchPages();
    qsizetype bytes = 0;
    for (const QByteArray& p : pages) bytes += p.size();
    // An untimed read that proves the data before anything is measured. A folded sale counts with
    // all its members, so the sum must come back to 3000 even though the list has fewer entries.
    const QList<ChatMessage> check = chatBenchRead(pages, Clock::system().now());
    qsizetype members = 0;
    for (const ChatMessage& m : check) members += m.allMembers().size();
    std::printf("conversation: %d messages in %lld pages (%lld entries after folding sales), %lld bytes\n",
                int(members), qlonglong(pages.size()), qlonglong(check.size()), qlonglong(bytes));
    if (members != chatBenchMessages) {
        std::fprintf(stderr, "chat_list: the pages hold %lld messages\n", qlonglong(members));
        return 1;
    }

    QList<double> decode, paint, worst, floors;
    bool scrolled = true;
    for (int i = 0; i < runs; ++i) {
        decode << chatBenchDecode(pages);
        ChatBenchSteps steps;
        // A new view for each run, so neither built widgets nor remembered heights from an earlier
        // run make the next one faster.
        ChatBenchView view;
        paint << chatBenchFirstPaint(pages, view, &steps);
        const ChatBenchScroll scroll = chatBenchScrollThrough(view);
        // The scroll counts as complete when frames were timed, the list stands at its oldest end,
        // and the message with id 1 really has a widget there.
        scrolled = scrolled && !scroll.frames.isEmpty() && view.list->offset() == view.list->maxOffset() &&
                   view.list->builtItem(1) != nullptr;
        worst << *std::max_element(scroll.frames.begin(), scroll.frames.end());
        floors << scroll.floor;
        std::printf(
            "run %d: decode_ms=%.1f first_paint_ms=%.1f (read %.1f [of which models %.1f], list %.1f [entries alone "
            "%.1f], paint %.1f) items_built=%d; "
            "%lld frames median_ms=%.2f p99_ms=%.2f max_ms=%.2f; repaint floor_ms=%.2f\n",
            i + 1, decode.last(), paint.last(), steps.read, steps.models, steps.list, steps.entries, steps.paint,
            steps.built, qlonglong(scroll.frames.size()), chatBenchMedian(scroll.frames),
            chatBenchQuantile(scroll.frames, 0.99), worst.last(), scroll.floor);
        QCoreApplication::processEvents();
    }
    const double d = chatBenchMedian(decode);
    const double p = chatBenchMedian(paint);
    // The median over the runs of each run's worst frame, so one disturbed run does not decide the
    // result.
    const double f = chatBenchMedian(worst);
    std::printf("goal: first_paint_ms at most %.0f x decode_ms (%s: ratio %.2f)\n", chatBenchPaintRatio,
                p <= chatBenchPaintRatio * d ? "met" : "missed", d > 0 ? p / d : 0);
    std::printf(
        "goal: every scroll frame within %.0f ms (%s: the worst frame of a run %.2f ms); floor (one repaint "
        "of the viewport) %.2f ms\n",
        chatBenchFrameGoalMs, f <= chatBenchFrameGoalMs ? "met" : "missed", f, chatBenchMedian(floors));
    std::printf("chat_list: decode_ms=%.1f first_paint_ms=%.1f scroll_frame_ms=%.2f\n", d, p, f);
    // Reports whether the scrolling went through to the end. Missed time goals still exit with 0.
    return scrolled ? 0 : 1;
}
