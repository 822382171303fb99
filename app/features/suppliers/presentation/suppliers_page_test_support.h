/*
 * Constructing PageRig signs in, scripts the fake service, shows an empty window and selects a
 * shop; showPage() then puts the page under test into that window and waits for it to settle. The
 * list route's handler and the test share one ScriptedList, so rows or fails changed in mid-test
 * take effect on the next request. lists() and lastQuery() read back what the page asked for,
 * while rowRect() needs showPage() to have run first.
 */
#pragma once
// The rig of the suppliers page's tests: the suppliers rig with shops 3 and 4 (owner, or a
// seller with the rights given), a scripted list that pages and counts as the service does,
// a window whose in-window layer runs on the test container's clock, and the recording
// navigator.
#include "features/suppliers/presentation/suppliers_list_model.h"
#include "features/suppliers/presentation/suppliers_page.h"
#include "features/suppliers/presentation/suppliers_row_delegate.h"
#include "features/suppliers/suppliers_test_support.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include <memory>

#include "shared/models/json_io.h"

namespace supplierspagetest {

using namespace Qt::StringLiterals;
using supplierstest::Reply;

inline const QString listRoute = u"api/mobile/shops/{shop}/suppliers"_s;

// A supplier row as the service sends it, balances in UZS.
inline Json supplierRow(qint64 id, const std::string& name, double uzs = 0) {
    // total_amount and the single UZS balance carry the same figure, so the two cannot disagree in
    // a test.
    return Json{{"id", id},
                {"name", name},
                {"phone_number", "998901234567"},
                {"address", "Toshkent"},
                {"creator_name", "Aziz"},
                {"total_amount", uzs},
                {"currency_code", "UZS"},
                {"balances", Json::array({Json{{"currency_code", "UZS"}, {"balance", uzs}}})}};
}

// Ids run from 1 to n and balances rise by 1000. manySuppliers(16) fills page one with ids 1 to 15
// and leaves id 16, with 16000, alone on page two.
inline std::vector<Json> manySuppliers(int n) {
    std::vector<Json> rows;
    for (int i = 1; i <= n; ++i) rows.push_back(supplierRow(i, "Supplier " + std::to_string(i), 1000.0 * i));
    return rows;
}

// The service's list: 15 a page, the total and last page counted from the rows.
struct ScriptedList {
    std::vector<Json> rows;
    bool fails = false;
};

// First among the bases: the navigator outlives the container that hands it out.
struct NavigatorHolder {
    testkit::RecordingNavigator nav;
};

struct PageRig : NavigatorHolder, supplierstest::Rig {
    explicit PageRig(std::vector<Json> rows = {}, bool owner = true, Json permissions = Json::object(),
                     bool demo = false)
        : supplierstest::Rig(demo), list(std::make_shared<ScriptedList>()) {
        widgettest::prepareApplication();
        container().addOverride(navigatorProvider.overrideWithInstance(nav));
        list->rows = std::move(rows);
        // A demo rig scripts no routes, so rows and permissions passed along with demo have no
        // effect there.
        if (demo) {
            signIn();
        } else {
            signIn(1, owner ? u"OWNER"_s : u"SELLER"_s);
            scriptShops(owner, std::move(permissions));
            scriptList();
        }
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
        window->activateWindow();
        // The focus bar of a row is painted only while the view has focus, which needs an active
        // window. The result is dropped, so a platform that never activates windows costs a wait
        // and not a failure.
        QWidget* w = window.get();
        (void)QTest::qWaitFor([w] { return w->isActiveWindow(); });
        selectShop(demo ? 1 : 3);
    }
    // Deletes the window, and the page inside it, while the container and clock of the base are
    // still alive.
    ~PageRig() { window.reset(); }

    void scriptShops(bool owner, Json permissions) {
        const char* role = owner ? "OWNER" : "SELLER";
        // The reply echoes the id from the path, so one handler answers for shop 3 and shop 4
        // alike.
        service.handle("GET", u"api/mobile/shops/{shop}"_s, [role](const testkit::Request& r) {
            return Reply::json(
                200,
                Json{{"data", {{"id", r.params.value(u"shop"_s).toInt()}, {"user_type", role}, {"currency_id", 2}}}});
        });
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data",
                                             {{{"id", 3}, {"name", "Bir"}, {"user_type", role}},
                                              {{"id", 4}, {"name", "Ikki"}, {"user_type", role}}}}}));
        service.reply("GET", u"api/mobile/shops/{shop}/permissions"_s,
                      Reply::json(200, Json{{"data", {{"permissions", permissions}}}}));
    }

    void scriptList() {
        // The handler captures this copy of the shared pointer by value, so it keeps the list
        // alive and holds no reference to the rig.
        auto state = list;
        service.handle("GET", listRoute, [state](const testkit::Request& r) {
            if (state->fails) return Reply::json(500, Json{{"message", "Server ishlamayapti"}});
            const int perPage = 15;
            const int total = int(state->rows.size());
            // Rounds up: 31 rows give (31 + 14) / 15 = 3 pages. No rows give 0, which is raised to
            // 1, so an empty list still has a first page.
            const int last = std::max(1, (total + perPage - 1) / perPage);
            // A query without a page parameter converts to 0 and is served as page 1. A page past
            // the last gets empty data with the true total.
            const int page = std::max(1, r.queryValue(u"page"_s).toInt());
            Json data = Json::array();
            for (int i = (page - 1) * perPage; i < total && i < page * perPage; ++i) data.push_back(state->rows[i]);
            return Reply::json(
                200,
                Json{{"data", data},
                     {"meta", {{"current_page", page}, {"last_page", last}, {"per_page", perPage}, {"total", total}}}});
        });
    }

    SuppliersPage* showPage(QSize size = {1280, 800}) {
        window->resize(size);
        // With the size fixed, the page's own minimum size cannot stretch the window away from the
        // size under test.
        window->setFixedSize(size);
        page = new SuppliersPage(container(), nullptr, window.get());
        window->layout()->addWidget(page);
        page->show();
        settle();
        return page;
    }
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }
    int lists() const { return service.count("GET", listRoute); }
    QStringList lastQuery() const { return queryOf("GET", listRoute); }
    // In viewport coordinates, as mouse events sent to the list's viewport expect.
    QRect rowRect(int row) const { return page->list()->visualRect(page->model()->index(row)); }

    std::shared_ptr<ScriptedList> list;
    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    // Null until showPage(); the window owns the page.
    SuppliersPage* page = nullptr;
};

}  // namespace supplierspagetest
