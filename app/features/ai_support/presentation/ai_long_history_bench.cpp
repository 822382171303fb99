// The assistant's chat opened on a history of 100,000 messages (about 18 MB of JSON), over the
// test kit's fake service as the page tests build it: the longest gap of a 1 ms heartbeat on the
// UI thread from the page's opening until its rows are painted, and the process's resident
// memory before, with the thread shown and after the page closed. Beside them, the floor of the
// old way: the same answer decoded and read on the UI thread, which stalled it that long.
// Built, not run by CTest: `bench_ai_long_history` (one run; add a number of messages to change).
#include "features/ai_support/ai_support_controller.h"
#include "features/ai_support/ai_support_test_support.h"
#include "features/ai_support/presentation/ai_support_page.h"
#include "features/ai_support/presentation/ai_thread_model.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/stall.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtWidgets/QApplication>

#include <unistd.h>
#include <cstdio>
#include <string>

#include "shared/models/json_io.h"
#include "shared/models/json_parse.h"

using namespace Qt::StringLiterals;
using namespace ai_support;
using namespace aisupporttest;

namespace {

double residentMb() {
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

Json history(int n) {
    Json messages = Json::array();
    for (int i = 1; i <= n; ++i) {
        const bool user = i % 2 == 1;
        Json m = messageJson(i, user ? "user" : "assistant", "");
        m["content"] = user ? "Savol " + std::to_string(i) + ": qarzni qanday yozaman?"
                            : "## Javob\n\n- **Mijozlar** bo'limini oching\n- *Qarz* tugmasini bosing\n---\nSumma: " +
                                  std::to_string(i * 1000) + " so'm";
        messages.push_back(std::move(m));
    }
    return historyJson(std::move(messages));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    widgettest::prepareApplication();
    const int n = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100'000;

    AiRig rig;
    widgettest::HostFixture host({1280, 800});
    rig.start();
    rig.signIn();
    rig.service.reply("GET", unreadRoute, Reply::json(200, Json{{"success", true}, {"data", {{"unread_count", 0}}}}));
    rig.service.reply("POST", readRoute, Reply::json(200, Json{{"success", true}, {"data", {{"unread_count", 0}}}}));
    const std::string body = history(n).dump();
    std::printf("ai_long_history: %d messages, %zu bytes\n", n, body.size());

    // The old way's floor: the answer decoded and read where the page waits for it.
    QElapsedTimer floor;
    floor.start();
    {
        const std::optional<Json> decoded = parseJson(body);
        const AiSupportHistory read = AiSupportRepository::historyOf(*decoded);
        if (read.messages.size() != n)
            std::fprintf(stderr, "ai_long_history: %lld read\n", qlonglong(read.messages.size()));
    }
    const double floorMs = double(floor.nsecsElapsed()) / 1e6;

    rig.service.reply("GET", messagesRoute, Reply::text(200, QByteArray::fromStdString(body), "application/json"));
    rig.tc->settle();
    const double before = residentMb();
    testkit::Heartbeat heart;
    QElapsedTimer total;
    heart.start();
    total.start();
    auto* page = host.setContent(new AiSupportPage(rig.container(), nullptr));
    const bool shown =
        testkit::pumpUntil([page] { return page->threadModel()->rowCount() > 0; }, {&rig.tc->clock(), &host.clock});
    (void)host.window->grab();
    const double stallMs = heart.stopMs();
    const double shownMs = double(total.nsecsElapsed()) / 1e6;
    rig.tc->settle();
    const double open = residentMb();
    const int rows = page->threadModel()->rowCount();
    delete page;
    rig.tc->settle();
    rig.tc->settle();
    const double closed = residentMb();
    if (!shown) std::fprintf(stderr, "ai_long_history: the thread never showed its rows\n");
    std::printf(
        "ai_long_history: stall_ms=%.0f shown_ms=%.0f ui_decode_floor_ms=%.0f rows=%d rss_before_mb=%.0f "
        "rss_open_mb=%.0f rss_closed_mb=%.0f\n",
        stallMs, shownMs, floorMs, rows, before, open, closed);
    return shown ? 0 : 1;
}
