// The clients' feed of the demo service's shop of ten thousand clients, paged as the view pages
// it: 100 pages of 20 rows, each read from the service's answer. Timed, offscreen: the first page
// from its rows to the painted list, and the 100th page appended to the 1,980 rows shown until
// the list is painted again. Goal: each within one 16 ms frame. Built, not run by CTest:
// `bench_transactions_feed` (medians of 5; add a number of runs to change).
#include "devserver/demo/transactions_feed.h"
#include "devserver/demo/world.h"
#include "features/transactions_feed/data/transactions_feed_models.h"
#include "features/transactions_feed/presentation/feed_table_list.h"
#include "features/transactions_feed/presentation/feed_table_model.h"
#include "testkit/bench_demo.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>

#include <cstdio>
#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int feedBenchClients = 10000;
constexpr int feedBenchPages = devserver::demoFeedMostRows / 20;
constexpr double feedBenchFrameMs = 16;

double feedBenchMs(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

void feedBenchSettle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

std::unique_ptr<feed::FeedTableList> feedBenchList() {
    auto list = std::make_unique<feed::FeedTableList>([](const feed::FeedItem&, bool expense) { return expense; },
                                                      [](const feed::FeedItem&, bool) {}, [] {});
    list->resize(1100, 640);
    list->show();
    feedBenchSettle();
    return list;
}
}  // namespace

int main(int argc, char** argv) {
    bench::useOffscreenUnlessNamed();
    QApplication app(argc, argv);
    bench::prepareLook();
    const int runs = bench::runsFrom(argc, argv);

    bench::DemoBench rig;
    rig.demo.seedClients(feedBenchClients);
    if (!rig.start("transactions_feed")) return 1;
    QList<QList<feed::FeedItem>> pages;
    qsizetype rows = 0;
    for (int page = 1; page <= feedBenchPages + 1; ++page) {
        const QByteArray body =
            rig.get(u"api/mobile/monitoring/%1/transactions/history?currency_id=%2&page=%3&per_page=20"_s
                        .arg(devserver::demoOwnedShopId)
                        .arg(devserver::demoSumId)
                        .arg(page));
        const QList<feed::FeedItem> items = feed::feedPageFromJson(Json::parse(body.begin(), body.end()));
        if (items.isEmpty()) break;
        pages << items;
        rows += items.size();
    }
    if (rows != devserver::demoFeedMostRows || pages.size() != feedBenchPages) {
        std::fprintf(stderr, "transactions_feed: the demo feed has %lld rows in %lld pages\n", qlonglong(rows),
                     qlonglong(pages.size()));
        return 1;
    }
    QList<feed::FeedItem> allButLast;
    for (int i = 0; i + 1 < pages.size(); ++i) allButLast += pages[i];
    QList<feed::FeedItem> all = allButLast + pages.last();

    QList<double> firsts, appends;
    for (int run = 0; run < runs; ++run) {
        auto list = feedBenchList();
        QElapsedTimer t;
        t.start();
        list->setFeed(pages.first(), std::nullopt, true, false);
        list->view()->viewport()->repaint();
        firsts << feedBenchMs(t);

        // The 99 pages before, loading the last one; then its rows arrive.
        list->setFeed(allButLast, std::nullopt, true, true);
        list->view()->scrollToBottom();
        feedBenchSettle();
        list->view()->viewport()->repaint();
        t.restart();
        list->setFeed(all, std::nullopt, false, false);
        list->view()->viewport()->repaint();
        appends << feedBenchMs(t);
        if (list->model()->rowCount() != devserver::demoFeedMostRows) {
            std::fprintf(stderr, "transactions_feed: the list shows %d rows\n", list->model()->rowCount());
            return 1;
        }
        std::printf("run %d: first_page_ms=%.2f append_ms=%.2f\n", run + 1, firsts.last(), appends.last());
    }
    const double first = bench::median(firsts);
    const double append = bench::median(appends);
    std::printf("goal: each within a %.0f ms frame (first page %s, append %s)\n", feedBenchFrameMs,
                first <= feedBenchFrameMs ? "met" : "missed", append <= feedBenchFrameMs ? "met" : "missed");
    std::printf("transactions_feed: rows=%lld first_page_ms=%.1f append_ms=%.1f\n", qlonglong(rows), first, append);
    return 0;
}
