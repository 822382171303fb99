/*
 * Prepares a report test: the routes of the fake service, a page of sales in the shape the service
 * answers with, and a rig that runs the program over that service. A test registers its replies,
 * signs in through selectShop3(), lets the program send its requests and reads them back with
 * queryOf() or pathOf(). Replies have to be registered before the step that sends the matching
 * request.
 */
#pragma once
// The rig of the report tests: the fake service and a run of the program signed in over it,
// with the requests' queries at hand.
#include "core/shop/shop_test_support.h"
#include "features/operation_reports/operation_reports_controller.h"

#include <QtCore/QStringList>
#include <QtCore/QUrlQuery>

#include "shared/models/json_io.h"

namespace opreportstest {

using testkit::Reply;

// The routes are patterns: {shop} stays in the text and stands for the id in the requested path.
inline const QString salesRoute = QStringLiteral("api/mobile/monitoring/{shop}/product-statistics/sales");
inline const QString returnsRoute = QStringLiteral("api/mobile/shops/{shop}/returns");
inline const QString summaryRoute = QStringLiteral("api/mobile/shops/{shop}/returns/summary");
inline const QString permissionsRoute = QStringLiteral("api/mobile/shops/{shop}/permissions");

// n sales with ids from first, of page `page` of `last`.
inline Json salesPage(int n, int first = 1, int page = 1, int last = 1) {
    // Starts as an array, so n = 0 still sends an empty list of items.
    Json items = Json::array();
    for (int i = 0; i < n; ++i)
        items.push_back(Json{{"id", first + i},
                             {"client_name", "Mijoz " + std::to_string(first + i)},
                             {"date", "2024-03-05T10:00:00"},
                             {"total", 1000},
                             {"cash", 1000}});
    // A sale is 1000 paid in cash, so the sums agree with the rows: n = 2 gives sales_count 2 with
    // total and cash at 2000. A last above page tells the program that more pages follow.
    return Json{{"data",
                 {{"currency_id", 1},
                  {"sales_count", n},
                  {"payment_breakdown", {{"total", 1000 * n}, {"cash", 1000 * n}}},
                  {"items", items},
                  {"meta", {{"current_page", page}, {"last_page", last}}}}}};
}

struct Rig : shoptest::Rig {
    explicit Rig(bool demo = false, bool start = true)
        : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = false, .start = start}) {}

    opreports::OperationReportsRepository& repo() {
        return container().read(opreports::operationReportsRepositoryProvider);
    }

    // Takes day and time as local time, 10:00 unless given.
    void setToday(QDate day, QTime time = QTime(10, 0)) {
        tc->clock().setNowMs(QDateTime(day, time).toMSecsSinceEpoch());
    }

    // Shop 3, where the user's role is the one given, selected; the account itself is typed
    // accountType.
    void selectShop3(const char* role = "OWNER", QString accountType = QStringLiteral("OWNER")) {
        // Both replies carry the same role and stand ready before signIn() and selectShop() run
        // below.
        service.reply("GET", QStringLiteral("api/mobile/shops/{shop}"),
                      Reply::json(200, Json{{"data", {{"id", 3}, {"user_type", role}}}}));
        service.reply("GET", QStringLiteral("api/mobile/shops/user-shops"),
                      Reply::json(200, Json{{"data",
                                             {{{"id", 3},
                                               {"name", "Bir"},
                                               {"user_type", role},
                                               {"currency", {{"id", 1}, {"code", "UZS"}}}}}}}));
        signIn(1, accountType);
        selectShop(3);
    }
    // Replaces the earlier answer for the rights, so a test can turn a failure into a success
    // before a retry.
    void grant(Json permissions) {
        service.reply("GET", permissionsRoute, Reply::json(200, Json{{"data", {{"permissions", permissions}}}}));
    }

    // Items read "key=value" with percent escapes decoded. The list is empty when no such request
    // was made.
    QStringList queryOf(QByteArrayView method, const QString& path) const {
        QStringList items;
        if (const auto r = service.lastRequest(method, path))
            for (const auto& [k, v] : r->query.queryItems(QUrl::FullyDecoded)) items << k + u'=' + v;
        return items;
    }
    // Null when no request matched the pattern.
    QString pathOf(QByteArrayView method, const QString& pattern) const {
        const auto r = service.lastRequest(method, pattern);
        return r ? r->path : QString();
    }
};

}  // namespace opreportstest
