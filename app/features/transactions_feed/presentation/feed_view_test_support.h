#pragma once
// The rig of the feed screens' tests: shop 3 selected by its owner (or a seller with the rights
// given), the feed answered page by page as the test says, a recording navigator, a supplier
// record opener the test answers, and a window whose in-window layer runs on the test clock.
#include "features/transactions_feed/presentation/transactions_feed_view.h"
#include "features/transactions_feed/transactions_feed_controller.h"
#include "features/transactions_feed/transactions_feed_test_support.h"
#include "router/navigator.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace feedviewtest {

using namespace Qt::StringLiterals;
using feedtest::Reply;

// Rows as the service sends them, with a counterparty, who recorded it and a comment.
inline Json namedRows(int n, int first = 1, const char* direction = nullptr) {
    Json rows = Json::array();
    for (int i = 0; i < n; ++i) {
        Json row{{"id", first + i},
                 {"amount", 125000 + 1000 * i},
                 {"date", "2024-03-05 14:30:00"},
                 {"client", {{"id", 40 + i}, {"name", "Mijoz " + std::to_string(first + i)}}},
                 {"created_by", {{"name", "Sotuvchi"}}},
                 {"description", "Izoh"}};
        if (direction) row["direction"] = direction;
        rows.push_back(row);
    }
    return rows;
}

inline const QString employeeHistoryRoute = u"api/mobile/monitoring/{shop}/employee-transactions/history"_s;
inline const QString employeeSummaryRoute = u"api/mobile/monitoring/{shop}/employee-transactions/summary"_s;

struct SupplierOpener {
    QList<QPair<qint64, qint64>> opened;  // supplier id, transaction id
    bool answer = false;
};

struct NavigatorHolder {
    testkit::RecordingNavigator nav;
    std::shared_ptr<SupplierOpener> opener = std::make_shared<SupplierOpener>();
};

struct ViewRig : NavigatorHolder, feedtest::Rig {
    // role "OWNER" owns shop 3; any other is a seller there with these rights.
    explicit ViewRig(const char* role = "OWNER", Json rights = Json::object(), int currencies = 2) {
        widgettest::prepareApplication();
        container().addOverride(navigatorProvider.overrideWithInstance(nav));
        container().addOverride(feed::feedSupplierDetailProvider.overrideWithValue(
            [o = opener](QWidget*, ProviderContainer&, qint64 supplier, qint64 transaction) -> QCoro::Task<bool> {
                o->opened.append({supplier, transaction});
                co_return o->answer;
            }));
        setToday(QDate(2024, 3, 5), QTime(12, 0));
        service.reply("GET", feedtest::permissionsRoute, Reply::json(200, Json{{"data", {{"permissions", rights}}}}));
        Json list = Json::array(
            {Json{{"id", 1}, {"code", "UZS"}}, Json{{"id", 2}, {"code", "USD"}}, Json{{"id", 3}, {"name", "Euro"}}});
        list.erase(list.begin() + currencies, list.end());
        service.reply("GET", u"api/mobile/currencies"_s, Reply::json(200, Json{{"data", list}}));
        pages(feedtest::clientHistoryRoute, {3});
        pages(feedtest::supplierHistoryRoute, {3});
        pages(employeeHistoryRoute, {2});
        summary(feedtest::clientSummaryRoute);
        summary(feedtest::supplierSummaryRoute);
        summary(employeeSummaryRoute);
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
        selectShopAs(role, u"owner"_s);
        settle();
    }
    ~ViewRig() { window.reset(); }

    // Answers page p with counts[p - 1] rows (none past the end).
    void pages(const QString& route, QList<int> counts, const char* direction = nullptr) {
        service.handle("GET", route, [counts, direction](const devserver::Request& r) {
            const int page = r.queryValue(u"page"_s).toInt();
            const int n = page >= 1 && page <= counts.size() ? counts[page - 1] : 0;
            return devserver::Reply::json(200, Json{{"data", namedRows(n, page * 100, direction)}});
        });
    }
    void summary(const QString& route,
                 Json body = Json{{"kirim", 1250000}, {"chiqim", 480000.5}, {"currency_code", "UZS"}}) {
        service.reply("GET", route, Reply::json(200, std::move(body)));
    }

    template <class W>
    W* place(W* widget) {
        window->layout()->addWidget(widget);
        widget->show();
        settle();
        return widget;
    }
    feed::TransactionsFeedView* openView(feed::FeedSource source = feed::FeedSource::client,
                                         std::optional<QString> direction = std::nullopt,
                                         feed::FeedPeriod period = feed::FeedPeriod::allTime, int currency = 1) {
        return place(new feed::TransactionsFeedView(container(), source, 3, currency, std::move(direction), period,
                                                    window.get()));
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            tc->settle();
            tc->advance(0);
        }
        tc->settle();
    }
    int requests(const QString& route) const { return service.count("GET", route); }
    // The query of the last request to route, "&"-joined.
    QString query(const QString& route) const { return queryOf("GET", route).join(u'&'); }

    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
};

// A widget pressed from the keyboard.
inline void press(QWidget* widget) {
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Space);
}

}  // namespace feedviewtest
