// Scrolling a long assistant conversation: 500 Markdown answers (headings, bullets, bold and
// italic spans, a divider, actions and charges on some) with the questions between them, shown
// by the chat's thread view in a panel of 400 x 680 offscreen. Each frame moves the view by a
// wheel step and paints it; the figure is the 95th percentile of the frames.
// It also times opening the thread with its 1,000 rows: set, laid out and the end painted.
// Built, not run by CTest: `bench_ai_thread` (medians of 5 sweeps; add a number to change).
// Goal: within the 16 ms budget of one frame.
#include "features/ai_support/presentation/ai_support_page.h"
#include "features/ai_support/presentation/ai_thread_model.h"
#include "testkit/bench.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cstdio>
#include <string>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace ai_support;

namespace {
constexpr int answers = 500;
constexpr int stepPx = 120;
constexpr double budgetMs = 16;

ChatMessagePtr message(qint64 id, bool user) {
    Json m{{"id", id}, {"role", user ? "user" : "assistant"}, {"created_at", "2026-01-05T10:00:00Z"}};
    if (user) {
        m["content"] = "Savol " + std::to_string(id) + ": qarzni qanday yozaman?";
    } else {
        m["content"] = "## **Javob " + std::to_string(id) +
                       "**\nMijoz **Alisher** qarzi *1 500 000* so'm.\n---\n- Mijozlar bo'limini oching\n- *Qarz* "
                       "tugmasini bosing\n\nSo'ng summani kiriting va saqlang.";
        if (id % 4 == 0)
            m["actions"] = Json::array({Json{{"type", "navigate"},
                                             {"action", "add_debt"},
                                             {"label", "Qarz qo'shish"},
                                             {"params", {{"client_id", 7}}}}});
        if (id % 6 == 0)
            m["charges"] =
                Json::array({Json{{"feature", "ai_scan"}, {"source", "quota"}, {"units", 1}, {"quota_left", 8}}});
    }
    return std::make_shared<const ChatMessage>(ChatMessage::fromJson(m));
}

double percentile95(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[qsizetype((v.size() - 1) * 0.95)];
}
}  // namespace

int main(int argc, char** argv) {
    bench::useOffscreenUnlessNamed();
    QApplication app(argc, argv);
    bench::prepareLook();
    const int runs = bench::runsFrom(argc, argv);

    QList<AiThreadEntry> entries;
    for (int i = 0; i < answers; ++i) {
        entries.push_back({message(2 * i + 1, true), false});
        entries.push_back({message(2 * i + 2, false), false});
    }
    // Opening: the rows set into an empty thread, laid out, and the end painted.
    QList<double> opens;
    for (int run = 0; run < runs; ++run) {
        AiThreadModel fresh;
        AiThreadView opened(&fresh);
        opened.setActionsShown(true);
        opened.resize(400, 680);
        opened.show();
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        fresh.setEntries(entries);
        opened.doItemsLayout();
        opened.verticalScrollBar()->setValue(opened.verticalScrollBar()->maximum());
        opened.viewport()->repaint();
        opens << double(t.nsecsElapsed()) / 1e6;
    }
    std::sort(opens.begin(), opens.end());
    const double openMs = opens[opens.size() / 2];

    AiThreadModel model;
    AiThreadView view(&model);
    view.setActionsShown(true);
    view.resize(400, 680);
    view.show();
    QElapsedTimer built;
    built.start();
    model.setEntries(entries);
    QCoreApplication::processEvents();
    const double buildMs = double(built.nsecsElapsed()) / 1e6;
    QScrollBar* bar = view.verticalScrollBar();
    if (view.rowCount() != 2 * answers || bar->maximum() <= 0) {
        std::fprintf(stderr, "ai_thread: %d rows, scroll range %d\n", view.rowCount(), bar->maximum());
        return 1;
    }

    QList<double> sweeps;
    int frames = 0;
    for (int run = 0; run < runs; ++run) {
        QList<double> times;
        bar->setValue(0);
        QCoreApplication::processEvents();
        for (int y = 0; y <= bar->maximum(); y += stepPx) {
            QElapsedTimer t;
            t.start();
            bar->setValue(y);
            view.viewport()->repaint();
            times << double(t.nsecsElapsed()) / 1e6;
        }
        frames = int(times.size());
        sweeps << percentile95(times);
    }
    std::sort(sweeps.begin(), sweeps.end());
    const double p95 = sweeps[sweeps.size() / 2];
    std::printf(
        "ai_thread: %d answers, %d frames a sweep, rows built in %.0f ms; goal the 95th percentile within %.0f ms\n",
        answers, frames, buildMs, budgetMs);
    std::printf("ai_thread: frame_ms_p95=%.2f budget_ms=%.0f open_ms=%.0f rows=%d\n", p95, budgetMs, openMs,
                2 * answers);
    return 0;
}
