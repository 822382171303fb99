/*
 * Supplies route patterns, JSON builders and a Rig on top of the shared shop rig. A test scripts
 * replies by method and pattern, lets the program send its requests, then reads back the last
 * matching one through queryOf, bodyOf or pathOf. selectShop3 scripts its replies before it signs
 * in and selects the shop, so they are in place when the program asks; permissions are scripted
 * separately with grant.
 */
#pragma once
// The rig of the employees tests: the fake service (scripted, or with the demo data) and a run
// of the program signed in over it.
#include "core/shop/shop_test_support.h"
#include "features/employees/employees_controller.h"

#include <QtCore/QStringList>
#include <QtCore/QUrlQuery>

#include "shared/models/json_io.h"

namespace employeestest {

using testkit::Reply;

// Replies and recorded requests are both looked up by these patterns, so one constant serves
// scripting and checking.
inline const QString listRoute = QStringLiteral("api/mobile/shops/{shop}/employees");
inline const QString employeeRoute = QStringLiteral("api/mobile/shops/{shop}/employees/{id}");
inline const QString salariesRoute = QStringLiteral("api/mobile/shops/{shop}/employees/{id}/salaries");
inline const QString historyRoute = QStringLiteral("api/mobile/shops/{shop}/employees/{id}/transactions");
inline const QString addTxnRoute = QStringLiteral("api/mobile/shops/{shop}/employees/{id}/transactions/{kind}");
inline const QString partyRoute = QStringLiteral("api/mobile/shops/{shop}/party-currencies");
inline const QString currenciesRoute = QStringLiteral("api/mobile/shops/{shop}/currencies");
inline const QString permissionsRoute = QStringLiteral("api/mobile/shops/{shop}/permissions");

inline Json employeeJson(qint64 id, const char* name, double balance = 0, const char* phone = nullptr) {
    Json e{{"id", id},
           {"name", name},
           {"balance", balance},
           {"currency_code", "UZS"},
           {"created_at", "2025-03-01T10:00:00"}};
    // The key is present even without a phone, as an explicit JSON null rather than a missing
    // field.
    e["phone_number"] = phone ? Json(phone) : Json(nullptr);
    return e;
}

inline Json pageJson(Json rows, int current = 1, int last = 1, int total = -1) {
    // A negative total stands for the number of rows, counted before rows is moved from. Two rows
    // alone give total 2; a total of 45 makes them one page of a longer list.
    const int count = total < 0 ? int(rows.size()) : total;
    return Json{{"data", std::move(rows)},
                {"pagination", {{"current_page", current}, {"last_page", last}, {"per_page", 20}, {"total", count}}}};
}

struct Rig : shoptest::Rig {
    explicit Rig(bool demo = false, bool start = true)
        : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = false, .start = start}) {}

    employees::EmployeeRepository& repo() { return container().read(employees::employeeRepositoryProvider); }

    // Shop 3, where the user's role is the one given, selected.
    void selectShop3(const char* role = "OWNER", QString accountType = QStringLiteral("OWNER")) {
        // Both replies carry the same role, so the shop's details and the user's shop list agree.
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
    void grant(Json permissions) {
        service.reply("GET", permissionsRoute, Reply::json(200, Json{{"data", {{"permissions", permissions}}}}));
    }

    // Decoded "key=value" items. The list is empty both for a request without a query and when no
    // request was made.
    QStringList queryOf(QByteArrayView method, const QString& path) const {
        QStringList items;
        if (const auto r = service.lastRequest(method, path))
            for (const auto& [k, v] : r->query.queryItems(QUrl::FullyDecoded)) items << k + u'=' + v;
        return items;
    }
    // The body as compact JSON text, for comparing with a literal; an empty string means no such
    // request was recorded.
    std::string bodyOf(QByteArrayView method, const QString& path) const {
        const auto r = service.lastRequest(method, path);
        return r ? r->json().dump() : std::string();
    }
    QString pathOf(QByteArrayView method, const QString& pattern) const {
        const auto r = service.lastRequest(method, pattern);
        return r ? r->path : QString();
    }
};

}  // namespace employeestest
