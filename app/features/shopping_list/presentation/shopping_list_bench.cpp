// The lists page of a demo shop of 1,000 lists, one of them of 2,000 items, timed offscreen in one
// process: the bare JSON decode of both answers (the floor); the same decode with the values
// read, both models filled and both lists painted (the first paint); and one item ticked, its
// row faded while saving and the items repainted. Goals: the first paint within 3 x the floor,
// a tick within one 16 ms frame. Built, not run by CTest: `bench_shopping_list` (medians of 5;
// add a number of runs to change).
#include "core/time/clock.h"
#include "devserver/demo/shopping_list.h"
#include "devserver/demo/world.h"
#include "features/shopping_list/data/shopping_list_models.h"
#include "features/shopping_list/presentation/shopping_item_row_delegate.h"
#include "features/shopping_list/presentation/shopping_items_model.h"
#include "features/shopping_list/presentation/shopping_list_row_delegate.h"
#include "features/shopping_list/presentation/shopping_lists_model.h"
#include "shared/widgets/row_list_view.h"
#include "testkit/bench_demo.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>

#include <cstdio>
#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
namespace sl = shoppinglist;

namespace {
// Totals, not numbers to add: what the demo shop already has is counted first and only the
// difference is posted.
constexpr int slBenchLists = 1000;
constexpr int slBenchItems = 2000;
constexpr double slBenchFloorFactor = 3;
constexpr double slBenchFrameMs = 16;

// Read in nanoseconds to keep fractions of a millisecond: 2,500,000 ns gives 2.5.
double slBenchMs(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

void slBenchSettle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// POSTs every body to its path as the demo user, all at once, and waits for the answers; the
// number that did not come back with 201.
int slBenchPostAll(bench::DemoBench& rig, const QList<std::pair<QString, QByteArray>>& posts) {
    // The handlers hold references to open, failed and loop, which stay valid because the function
    // does not return before the last reply has finished.
    QNetworkAccessManager nam;
    const QByteArray auth = "Bearer " + rig.demo.tokenFor(devserver::demoUserId).toUtf8();
    int open = int(posts.size());
    int failed = 0;
    QEventLoop loop;
    for (const auto& [path, body] : posts) {
        QNetworkRequest request{QUrl(rig.server.baseUrl() + path)};
        request.setRawHeader("Authorization", auth);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* reply = nam.post(request, body);
        QObject::connect(reply, &QNetworkReply::finished, &loop, [reply, &open, &failed, &loop] {
            // A request that never got an answer has no status, which reads as 0 and so counts as
            // failed too.
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 201) ++failed;
            reply->deleteLater();
            if (--open == 0) loop.quit();
        });
    }
    // With no posts nothing would ever call quit, and exec would wait forever.
    if (open > 0) loop.exec();
    return failed;
}

// The caller owns the view, which has no parent. The view takes over neither the model nor the
// delegate, so both must be kept and freed outside. It comes back shown and settled, so that
// opening the window is not part of a timing.
std::unique_ptr<QListView> slBenchView(QAbstractItemModel* model, QAbstractItemDelegate* delegate, QSize size) {
    std::unique_ptr<QListView> view(rowListView(nullptr, u"bench"_s));
    view->setModel(model);
    view->setItemDelegate(delegate);
    view->resize(size);
    view->show();
    slBenchSettle();
    return view;
}
}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform while it is constructed.
    bench::useOffscreenUnlessNamed();
    QApplication app(argc, argv);
    bench::prepareLook();
    const int runs = bench::runsFrom(argc, argv);

    bench::DemoBench rig;
    if (!rig.start("shopping_list")) return 1;
    const QString lists = u"api/mobile/shops/%1/shopping-lists"_s.arg(devserver::demoOwnedShopId);
    const QByteArray before = rig.get(lists);
    // With 3 lists already there the loop posts 997 more, named by the numbers 4 to 1000.
    const qsizetype seeded = Json::parse(before.begin(), before.end())["data"].size();
    QList<std::pair<QString, QByteArray>> posts;
    for (qsizetype i = seeded; i < slBenchLists; ++i)
        posts.push_back({lists, QByteArray("{\"name\":\"Ro'yxat ") + QByteArray::number(i + 1) + "\",\"color\":\"\"}"});
    if (const int failed = slBenchPostAll(rig, posts)) {
        std::fprintf(stderr, "shopping_list: %d lists were not created\n", failed);
        return 1;
    }
    const QString big = lists + u"/%1"_s.arg(devserver::demoWeeklyListId);
    QByteArray shown = rig.get(big);
    posts.clear();
    const qsizetype had = Json::parse(shown.begin(), shown.end())["data"]["items"].size();
    // Quantities run from 1 to 7 and start over: i = 6 gives 7, i = 7 gives 1.
    for (qsizetype i = had; i < slBenchItems; ++i)
        posts.push_back({big + u"/items"_s, QByteArray("{\"name\":\"Mahsulot ") + QByteArray::number(i + 1) +
                                                "\",\"quantity\":" + QByteArray::number(i % 7 + 1) +
                                                ",\"unit_id\":" + QByteArray::number(devserver::demoKilogramUnitId) +
                                                ",\"comment\":\"\"}"});
    if (const int failed = slBenchPostAll(rig, posts)) {
        std::fprintf(stderr, "shopping_list: %d items were not added\n", failed);
        return 1;
    }
    // Both answers are fetched once, so the runs decode the same bytes and no network time gets
    // into the numbers.
    const QByteArray listsBody = rig.get(lists);
    const QByteArray itemsBody = rig.get(big);

    QList<double> floors, paints, ticks;
    const QDateTime readAt = Clock::system().now();
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        // The floor is the two parses alone, with no value read from them yet.
        const Json bareLists = Json::parse(listsBody.begin(), listsBody.end());
        const Json bareItems = Json::parse(itemsBody.begin(), itemsBody.end());
        floors << slBenchMs(t);
        // The goals are meant for exactly these sizes, so an answer of another length ends the
        // program instead of giving numbers that cannot be compared.
        if (bareLists["data"].size() != slBenchLists || bareItems["data"]["items"].size() != slBenchItems) {
            std::fprintf(stderr, "shopping_list: the demo shop has %zu lists, its list %zu items\n",
                         bareLists["data"].size(), bareItems["data"]["items"].size());
            return 1;
        }

        // New models and views in each run, so that each first paint starts from nothing. The
        // models are declared before the views and are therefore destroyed after them.
        sl::ShoppingListsModel listsModel;
        sl::ShoppingItemsModel itemsModel;
        auto listsView = slBenchView(&listsModel, new sl::ShoppingListRowDelegate(), {320, 640});
        auto itemsView = slBenchView(&itemsModel, new sl::ShoppingItemRowDelegate(), {760, 640});
        t.restart();
        // Parsed again inside the timed part: the first paint contains the work of the floor,
        // which is what makes "3 x the floor" a fair measure.
        const Json listsJson = Json::parse(listsBody.begin(), listsBody.end());
        QList<sl::ShoppingList> all;
        all.reserve(qsizetype(listsJson["data"].size()));
        for (const Json& e : listsJson["data"]) all.push_back(sl::ShoppingList::fromJson(e, readAt));
        listsModel.setLists(all);
        listsModel.setChosen(devserver::demoWeeklyListId);
        // repaint() paints before it returns, whereas update() would only queue the work and leave
        // it out of the timing.
        listsView->viewport()->repaint();
        const Json itemsJson = Json::parse(itemsBody.begin(), itemsBody.end());
        const sl::ShoppingList list = sl::ShoppingList::fromJson(itemsJson["data"], readAt);
        itemsModel.setItems(list.items, std::nullopt);
        itemsView->viewport()->repaint();
        paints << slBenchMs(t);

        // The first unbought item ticked: shown at once, faded while the service saves it.
        QList<sl::ShoppingListItem> ticked = list.items;
        // A copy, since setItems below replaces the list that item() refers into. Row 0 is the
        // newest unbought item as long as there is one.
        const sl::ShoppingListItem first = itemsModel.item(0);
        for (sl::ShoppingListItem& i : ticked)
            if (i.id == first.id) i = i.withPurchased(true);
        t.restart();
        // The ticked item now sorts behind the unbought ones, so its row moves and the timing
        // covers a sort and a model reset, not just one repainted row.
        itemsModel.setItems(ticked, first.id);
        itemsView->viewport()->repaint();
        ticks << slBenchMs(t);
        std::printf("run %d: json_floor_ms=%.2f first_paint_ms=%.2f tick_ms=%.2f\n", run + 1, floors.last(),
                    paints.last(), ticks.last());
        // The views do not own their delegates and these have no parent, so they are freed by hand
        // in each run.
        delete listsView->itemDelegate();
        delete itemsView->itemDelegate();
    }
    const double floor = bench::median(floors);
    const double paint = bench::median(paints);
    const double tick = bench::median(ticks);
    // A missed goal is only printed: the exit code is 1 when the data could not be set up and 0
    // otherwise.
    std::printf("goal: first paint within %.0f x the floor (%s), a tick within a %.0f ms frame (%s)\n",
                slBenchFloorFactor, paint <= slBenchFloorFactor * floor ? "met" : "missed", slBenchFrameMs,
                tick <= slBenchFrameMs ? "met" : "missed");
    std::printf("shopping_list: json_floor_ms=%.1f first_paint_ms=%.1f tick_ms=%.1f\n", floor, paint, tick);
    return 0;
}
