#pragma once
// The rig of the debtors page and list tests: the debtors rig (signed in over the fake service,
// shops 3 and 7), a window with the in-window layer, and the recording navigator.
#include "features/debtors/debtors_test_support.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

namespace debtorspagetest {

// A debtor row as the service sends it.
inline Json debtorJson(qint64 id, const char* name, const char* phone = "+998 90 000 00 00",
                       const char* balance = "-1000") {
    Json row{{"id", id}, {"balance", balance}, {"currency_code", "UZS"}};
    if (name) row["name"] = name;
    if (phone) row["phone_number"] = phone;
    return row;
}

inline Json pageJson(const Json& rows, int current = 1, int last = 1, int total = -1) {
    return Json{{"data", rows},
                {"paginator",
                 {{"current_page", current},
                  {"last_page", last},
                  {"per_page", 20},
                  {"total", total < 0 ? int(rows.size()) : total}}}};
}

// n rows named "Client 0001"… (sorted as they are numbered).
inline Json manyRows(int n, int firstId = 1) {
    Json rows = Json::array();
    for (int i = 0; i < n; ++i) {
        const std::string name = QStringLiteral("Client %1").arg(i + 1, 4, 10, QLatin1Char('0')).toStdString();
        rows.push_back(debtorJson(firstId + i, name.c_str()));
    }
    return rows;
}

struct PageRig {
    PageRig() : host({1280, 800}) {
        widgettest::prepareApplication();
        rig.container().addOverride(navigatorProvider.overrideWithInstance(nav));
    }

    void debtors(const Json& page) {
        rig.service.reply("GET", QStringLiteral("api/mobile/shops/{shop}/shop-clients"),
                          debtorstest::Reply::json(200, page));
    }
    void directory(const Json& rows) {
        rig.service.reply(
            "GET", QStringLiteral("api/mobile/shops/{shop}/clients-directory"),
            debtorstest::Reply::json(200, Json{{"total", rows.size()}, {"currency_code", "UZS"}, {"data", rows}}));
    }

    template <class W, class... Args>
    W* open(Args&&... args) {
        auto* w = new W(rig.container(), std::forward<Args>(args)...);
        host.setContent(w);
        settle();
        return w;
    }

    // Lets requests on the wire land and their answers reach the widgets; no timer fires. A
    // request still out after that fails the test: what it checks next would be stale.
    void settle() {
        for (int i = 0; i < 50; ++i) {
            rig.tc->settle();
            if (rig.tc->clock().realWorkInFlight() == 0) {
                rig.tc->settle();
                return;
            }
            QTest::qWait(5);
        }
        QFAIL(qPrintable(
            QStringLiteral("settle: %1 request(s) still on the wire").arg(rig.tc->clock().realWorkInFlight())));
    }
    bool until(const std::function<bool()>& pred) { return rig.tc->runUntil(pred, 60'000); }
    ProviderContainer& container() { return rig.container(); }

    testkit::RecordingNavigator nav;  // outlives the container that hands it out
    debtorstest::Rig rig;
    widgettest::HostFixture host;
};

}  // namespace debtorspagetest
