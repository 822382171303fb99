#pragma once
// The rig of the client lists' tests: the chart page's rig (shop 3 of its owner, currency 1),
// every list answered empty until a test scripts it, and helpers for pages of rows.
#include "features/statistics/presentation/stats_page_test_support.h"

namespace statslisttest {

using namespace Qt::StringLiterals;
using statstest::Reply;

inline Json paginator(int current, int last, int total = 0) {
    return Json{{"current_page", current}, {"last_page", last}, {"per_page", 20}, {"total", total}};
}

// A page of debtors: each {id, name, balance}; the rest of a row as the service leaves it.
inline Json debtorsPage(Json rows, int current = 1, int last = 1) {
    return Json{{"data", std::move(rows)}, {"paginator", paginator(current, last)}};
}

inline Json summaryBody() {
    return Json{{"data",
                 {{"lookback_days", 30},
                  {"debtors",
                   {{"total", 1250000.5},
                    {"count", 12},
                    {"total_before", 900000},
                    {"overdue_count", 3},
                    {"overdue_balance", 400000}}},
                  {"creditors", {{"total", 300000}, {"count", 2}, {"total_before", 0}, {"overdue_count", 1}}},
                  {"installments",
                   {{"total", 2500000},
                    {"count", 4},
                    {"total_before", 3000000},
                    {"overdue_count", 2},
                    {"overdue_amount", 700000}}}}}};
}

struct ListsRig : statspagetest::PageRig {
    // The owner, or a seller with these rights.
    explicit ListsRig(QString userType = u"OWNER"_s, Json rights = Json::object())
        : PageRig(std::move(userType), std::move(rights)) {
        for (const QString& route : {statstest::sumRoute, statstest::transactionsRoute, statstest::debtorsRoute,
                                     statstest::creditorsRoute, statstest::instalmentsRoute})
            service.reply("GET", route, Reply::json(200, Json::object()));
        service.reply("GET", statstest::summaryRoute, Reply::json(200, summaryBody()));
        service.reply("GET", statstest::balancesRoute,
                      Reply::json(200, Json{{"in_balance", 0}, {"out_balance", 0}, {"currency_code", "UZS"}}));
    }

    // Puts w in the window and lets what it asks for arrive.
    template <class W>
    W* mount(W* w) {
        window->layout()->addWidget(w);
        w->show();
        settle();
        return w;
    }
    QString lastQuery(const QString& route) const { return queryOf("GET", route).join(u'&'); }
};

}  // namespace statslisttest
