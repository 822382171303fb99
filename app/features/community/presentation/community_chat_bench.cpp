// A busy community room: 2,000 messages (Markdown, quotes, shops, several days) opened in the
// room's thread, and a fetched batch of 50 appended to it. Offscreen, 1000 x 700.
// - decode: the answer's bytes parsed and read as the room's page, nothing else;
// - load: the same decode, then the thread's model filled (its newest page shown as rows), laid
//   out, scrolled to the end and painted, as the chat view does on opening;
// - append: a batch of 50 decoded, appended (new ids only) and the end painted.
// Built, not run by CTest: `bench_community_chat` (medians of 5 runs; add a number to change).
// Goals: load within three times the bare decode, an append within 16 ms.
#include "features/community/data/community_models.h"
#include "features/community/presentation/community_bubble_delegate.h"
#include "features/community/presentation/community_thread_model.h"
#include "testkit/bench.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include <cstdio>
#include <string>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace community;

namespace {

constexpr int roomSize = 2000;
constexpr int batchSize = 50;

const char* const communityBenchLines[] = {
    "Assalomu alaykum, hamkasblar!",
    "Kim **ulgurji** shakar sotadi? Narxi qancha?",
    "Bizda bor, *50 kg* qop 620 000 so'm. Yetkazib berish ham bor, ertalab soat 9 dan keyin.",
    "# Yangilik\nErtadan yangi mahsulotlar keladi:\n- un\n- yog'\n- guruch",
    "Rahmat, **katta** yordam bo'ldi!",
    "Kassa apparatini qaysi printer bilan ulayapsizlar? Bizda 58 mm bor, lekin chek kichik chiqyapti.",
};

Json communityBenchMessage(qint64 id) {
    Json m{{"id", id},
           {"content", communityBenchLines[id % 6]},
           {"created_at",
            QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC).addSecs(id * 600).toString(Qt::ISODate).toStdString()},
           {"author", {{"id", 200 + id % 7}, {"name", "Aziz Karimov"}, {"avatar_url", nullptr}}}};
    m["shop"] = id % 3 == 0 ? Json{{"name", "Aziz Market"}} : Json(nullptr);
    m["reply_to"] =
        id % 9 == 0 && id > 1
            ? Json{{"id", id - 1}, {"author_name", "Dilnoza"}, {"excerpt", communityBenchLines[(id - 1) % 6]}}
            : Json(nullptr);
    return m;
}

QByteArray communityBenchBody(qint64 first, int count) {
    Json list = Json::array();
    for (qint64 id = first; id < first + count; ++id) list.push_back(communityBenchMessage(id));
    return QByteArray::fromStdString(
        Json{{"success", true}, {"data", {{"messages", list}, {"room_key", "main"}}}}.dump());
}

CommunityChatPage communityBenchDecode(const QByteArray& body) {
    return CommunityChatPage::fromJson(Json::parse(body.constData(), body.constData() + body.size()).at("data"));
}

// The thread as the chat view sets it up.
struct CommunityBenchThread {
    CommunityThreadModel model;
    CommunityBubbleDelegate delegate;
    QListView view;
    CommunityBenchThread() {
        model.setOwnId(203);
        delegate.setWindowWidth(1000);
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setResizeMode(QListView::Adjust);
        view.setUniformItemSizes(false);
        view.resize(1000, 700);
        view.show();
        QCoreApplication::processEvents();
    }
    void toTheEnd() {
        view.doItemsLayout();
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        view.viewport()->repaint();
    }
};

double communityBenchMs(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    bench::useOffscreenUnlessNamed();
    QApplication app(argc, argv);
    bench::prepareLook();
    const int runs = bench::runsFrom(argc, argv);
    const QByteArray room = communityBenchBody(1, roomSize);
    const QByteArray batch = communityBenchBody(roomSize - 9, batchSize);  // ten already shown

    QList<double> decodes, loads, appends;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        const CommunityChatPage bare = communityBenchDecode(room);
        decodes << communityBenchMs(t);
        if (bare.messages.size() != roomSize) {
            std::fprintf(stderr, "community_chat: decoded %d messages\n", int(bare.messages.size()));
            return 1;
        }

        CommunityBenchThread thread;
        t.restart();
        thread.model.setMessages(communityBenchDecode(room).messages);
        thread.toTheEnd();
        loads << communityBenchMs(t);

        t.restart();
        const int added = thread.model.appendNew(communityBenchDecode(batch).messages);
        thread.toTheEnd();
        appends << communityBenchMs(t);
        if (added != batchSize - 10 || thread.view.verticalScrollBar()->maximum() <= 0) {
            std::fprintf(stderr, "community_chat: appended %d\n", added);
            return 1;
        }
    }
    const double decodeMs = bench::median(decodes), loadMs = bench::median(loads), appendMs = bench::median(appends);
    std::printf(
        "community_chat: %d messages, a batch of %d; goals: load within 3 x decode (%.1f ms), append "
        "within 16 ms\n",
        roomSize, batchSize, 3 * decodeMs);
    std::printf("community_chat: decode_ms=%.1f load_ms=%.1f append_ms=%.1f\n", decodeMs, loadMs, appendMs);
    return 0;
}
