/*
 * Sets up a signed-in user over a scripted service, then lets a test open the page in a real
 * window and read back its rows, tabs, toasts and requests. The constructors start the container,
 * override the navigator, script the answers and sign in before a shop is selected, because each
 * step relies on the ones before it. The request handlers share one Book with the test, so a
 * change to it shows in the next answer. A test calls open() before the helpers that read page.
 */
#pragma once
// The rig of the returns page's tests: the user in shop 3 of shops 3 and 4 (owner, or a seller
// with the given rights), a scripted book of return documents and requests per shop (three rows
// a page, as many pages as the test says), a recording navigator, and a window whose
// in-window layer runs on the test container's clock.
#include "core/shop/shop_test_support.h"
#include "core/storage/local_storage.h"
#include "features/returns/data/return_request.h"
#include "features/returns/presentation/returns_page.h"
#include "features/returns/presentation/returns_page_rows_model.h"
#include "features/returns/returns_controller.h"
#include "router/navigator.h"
#include "router/route.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/page_tab_bar.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtCore/QUrlQuery>
#include <QtWidgets/QVBoxLayout>

#include <memory>

#include "shared/models/json_io.h"

namespace returnspagetest {

using namespace Qt::StringLiterals;
using testkit::Reply;

// The {shop} part is a placeholder that the handlers read back from the request's params.
// scriptBook answers GET on this route and on the linked one; a test that reconciles has to script
// the third itself.
inline const QString listRoute = u"api/mobile/shops/{shop}/returns"_s;
inline const QString linkedRoute = u"api/mobile/shops/{shop}/returns/linked"_s;
inline const QString reconcileRoute = u"api/mobile/shops/{shop}/returns/operations/reconcile"_s;

// What the service holds, per shop alike: documents numbered shop * 100 + 10 * (page - 1) + row.
struct Book {
    // Sent as last_page only. The handler does not cap the page asked for, so page 5 still gets
    // three rows when this is 1.
    int historyPages = 1;
    int linkedRows = 0;  // on the first page of requests
    int linkedPages = 1;
    // The one page answered late, on the service's clock: {shop, page}, for the history or the
    // requests.
    std::optional<std::pair<int, int>> lateHistory;
    std::optional<std::pair<int, int>> lateLinked;
};

inline Json historyRow(qint64 id, const char* kind, const char* status = "posted") {
    return Json{{"id", id}, {"kind", kind}, {"status", status}, {"created_at", "2025-03-07T09:30:00"}};
}

inline Json linkedRow(qint64 id, const char* operation = "return", const char* status = "pending") {
    return Json{{"id", id},
                {"operation", operation},
                {"status", status},
                {"initiating_shop_name", "Chilonzor savdo"},
                {"destination_shop_name", "Yunusobod ulgurji"}};
}

// The location as the router hands it to the page.
inline RouteMatch returnsMatch(const QString& location) {
    // For "/returns?a=1" the path becomes "/returns", the query holds a=1 and location keeps the
    // whole text. Without a question mark the path is the whole location and the query is empty.
    RouteMatch m;
    m.pattern = u"/returns"_s;
    const qsizetype q = location.indexOf(u'?');
    m.path = q < 0 ? location : location.left(q);
    m.location = location;
    m.query = QUrlQuery(q < 0 ? QString() : location.mid(q + 1));
    return m;
}

// A base class rather than a member, so that nav is built before shoptest::Rig and destroyed after
// it: the container is given a reference to nav and must not outlive it.
struct NavigatorHolder {
    testkit::RecordingNavigator nav;
};

struct PageRig : NavigatorHolder, shoptest::Rig {
    // The base is told not to start, which leaves room for prepareApplication() to run before
    // start(). The navigator override and the scripts follow at once, before sign-in and shop
    // selection can cause any provider to ask for them.
    explicit PageRig(bool owner = true, Json permissions = Json::object(), bool inShop = true)
        : shoptest::Rig(shoptest::RigOptions{.realtime = false, .start = false}), book(std::make_shared<Book>()) {
        widgettest::prepareApplication();
        start();
        container().addOverride(navigatorProvider.overrideWithInstance(nav));
        scriptShops(owner, std::move(permissions));
        scriptBook();
        // Has to follow scriptShops, which scripts the same route with two shops, and precede
        // signIn. No shop is selected in this case, so returns() gives null and pendingStore()
        // must not be called.
        if (!inShop)
            service.reply("GET", u"api/mobile/shops/user-shops"_s, Reply::json(200, Json{{"data", Json::array()}}));
        signIn(7, owner ? u"OWNER"_s : u"SELLER"_s);
        if (inShop) selectShop(3);
        makeWindow();
    }
    // Over the demo data set: its owner in the shop they own.
    struct Demo {};
    // Neither scriptShops nor scriptBook runs here, so changes to book have no effect on this rig.
    explicit PageRig(Demo)
        : shoptest::Rig(shoptest::RigOptions{.demo = true, .realtime = false, .start = false}),
          book(std::make_shared<Book>()) {
        widgettest::prepareApplication();
        start();
        container().addOverride(navigatorProvider.overrideWithInstance(nav));
        signIn(1, u"OWNER"_s);
        selectShop(1);
        makeWindow();
    }
    // The window takes the page with it while the container and its clock, which live in the base
    // class, still exist.
    ~PageRig() { window.reset(); }

    void makeWindow() {
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
    }

    // What a restart sees: the same folder, a new container, the same user in shop 3.
    void restart() {
        // The window goes before start() replaces the container its page was built on. The page
        // pointer would dangle after that, so it is cleared until the next open(). nav and book
        // are kept, so earlier navigation stays recorded and the scripted pages stay as set.
        window.reset();
        page = nullptr;
        start();
        container().addOverride(navigatorProvider.overrideWithInstance(nav));
        selectShop(3);
        makeWindow();
    }

    void scriptShops(bool owner, Json permissions) {
        const char* role = owner ? "OWNER" : "SELLER";
        service.handle("GET", u"api/mobile/shops/{shop}"_s, [role](const testkit::Request& r) {
            // Echoes the shop id from the path, so the same handler serves shops 3 and 4.
            return Reply::json(200, Json{{"data", {{"id", r.params.value(u"shop"_s).toInt()}, {"user_type", role}}}});
        });
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data",
                                             {{{"id", 3}, {"name", "Bir"}, {"user_type", role}},
                                              {{"id", 4}, {"name", "Ikki"}, {"user_type", role}}}}}));
        service.reply("GET", u"api/mobile/shops/{shop}/permissions"_s,
                      Reply::json(200, Json{{"data", {{"permissions", permissions}}}}));
    }

    void scriptBook() {
        auto state = book;
        service.handle("GET", listRoute, [state](const testkit::Request& r) {
            const int shop = r.params.value(u"shop"_s).toInt();
            // A request without a page parameter converts to 0 and is raised to 1, the first page.
            const int page = std::max(1, r.queryValue(u"page"_s).toInt());
            const char* kinds[] = {"customer_return", "supplier_return", "write_off"};
            Json data = Json::array();
            // For shop 3, page 2 the ids are 310, 311 and 312, one of each kind, and the middle
            // one is cancelled.
            for (int i = 0; i < 3; ++i)
                data.push_back(historyRow(shop * 100 + 10 * (page - 1) + i, kinds[i], i == 1 ? "cancelled" : "posted"));
            Reply reply = Reply::json(200, Json{{"data", data}, {"meta", {{"last_page", state->historyPages}}}});
            // An empty lateHistory equals no pair, so nothing is delayed by default. A delayed
            // page stays unanswered through settle(), until the test advances the clock.
            if (state->lateHistory == std::make_pair(shop, page)) reply = reply.after(1000);
            return reply;
        });
        service.handle("GET", linkedRoute, [state](const testkit::Request& r) {
            const int shop = r.params.value(u"shop"_s).toInt();
            const int page = std::max(1, r.queryValue(u"page"_s).toInt());
            Json data = Json::array();
            // The first page follows linkedRows; later pages hold two rows whatever it says. Keep
            // linkedRows at 10 or less: an eleventh row in shop 3 would get id 310, the same as
            // the first row of page 2.
            const int rows = page == 1 ? state->linkedRows : 2;
            for (int i = 0; i < rows; ++i) data.push_back(linkedRow(shop * 100 + 10 * (page - 1) + i));
            Reply reply = Reply::json(200, Json{{"data", data}, {"meta", {{"last_page", state->linkedPages}}}});
            if (state->lateLinked == std::make_pair(shop, page)) reply = reply.after(1000);
            return reply;
        });
    }

    ReturnsPage* open(const QString& location = u"/returns"_s, QSize size = {1280, 800}) {
        window->resize(size);
        window->setFixedSize(size);
        // The cast is unchecked and relies on buildReturnsPage making a ReturnsPage. Setting the
        // parent then hands ownership to the window, so page must not be deleted by the test.
        page = static_cast<ReturnsPage*>(buildReturnsPage(container(), returnsMatch(location)));
        page->setParent(window.get());
        window->layout()->addWidget(page);
        page->show();
        settle();
        return page;
    }
    // Finishes queued work, runs what is due at the present clock time, then finishes what that
    // started. Time does not move, so late answers stay outstanding.
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }

    std::shared_ptr<ReturnsService> returns() { return container().read(returnsServiceProvider); }
    ReturnPendingStore pendingStore() {
        const std::shared_ptr<ReturnsService> s = returns();
        // The user id must match the one given to signIn, 1 for the demo and 7 otherwise, or the
        // store would address a different user's record than the service does.
        return ReturnPendingStore(store(), s->baseUrl(), s->shopId(), demo_ ? 1 : 7);
    }
    // A write-off whose answer never came, as a time-out leaves it.
    void leaveRecord() { run(pendingStore().save(QString(), ReturnRequest(Json{{"kind", "write_off"}}))); }
    // A record whose request can no longer be read.
    void leaveUnreadableRecord() {
        // Written straight under the store's key, past save(). The suffix is a valid string, so
        // only the request part can make the record unreadable.
        run(store().write<QString>(pendingStore().key(), u"{\"suffix\":\"\",\"request\":{\"key\":5}}"_s));
    }

    QList<qint64> historyIds() const {
        QList<qint64> ids;
        // A row without a readable id is listed as -1 instead of being skipped, so positions and
        // counts still match the model.
        for (const Json& row : page->historyModel()->rows()) ids << returnspage::rowId(row).value_or(-1);
        return ids;
    }
    QList<qint64> linkedIds() const {
        QList<qint64> ids;
        for (const Json& row : page->linkedModel()->rows()) ids << returnspage::rowId(row).value_or(-1);
        return ids;
    }
    QStringList tabTexts() const {
        QStringList out;
        for (int i = 0; i < page->tabBar()->count(); ++i) out << page->tabBar()->tabText(i);
        return out;
    }
    QStringList queryOf(const QString& route) const {
        QStringList items;
        // Looks at the latest GET on the route only. An empty list means either no such request or
        // one without a query.
        if (const auto r = service.lastRequest("GET", route))
            for (const auto& [k, v] : r->query.queryItems(QUrl::FullyDecoded)) items << k + u'=' + v;
        return items;
    }
    QStringList toasts() const { return overlaytest::toastTexts(*host); }

    std::shared_ptr<Book> book;
    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    ReturnsPage* page = nullptr;
};

}  // namespace returnspagetest
