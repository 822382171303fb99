#pragma once
// The rigs of the return document page's tests: a recording navigator and a window whose
// in-window layer runs on the test container's clock, over a scripted service (signed in as user
// 7 of shop 12, owner or a seller with the given rights, the shop's currencies UZS (1) and USD
// (2), the document answered from `doc`, so a test changes it between loads) or over the demo.
#include "core/currency/currency_providers.h"
#include "core/permissions/capabilities.h"
#include "core/shop/shop_test_support.h"
#include "features/returns/presentation/return_detail_page.h"
#include "features/returns/presentation/return_widgets.h"
#include "router/navigator.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <memory>

#include "shared/models/json_io.h"

namespace returndetailtest {

using namespace Qt::StringLiterals;
using testkit::Reply;

inline const QString docRoute = u"api/mobile/shops/{shop}/returns/{id}"_s;
inline QString postRoute(QStringView suffix) { return u"api/mobile/shops/{shop}/returns"_s + suffix.toString(); }

// A posted customer return of 150 000 UZS (document 5), without refunds.
inline Json customerReturn() {
    Json items = Json::array();
    items.push_back(Json{{"product_name", "Choy Ahmad 100g"},
                         {"quantity", "3"},
                         {"base_quantity", "3"},
                         {"unit_mode", "base"},
                         {"base_unit_name", "dona"},
                         {"current_stock", "4"},
                         {"stock_after", "7"},
                         {"amount", "150000"},
                         {"currency_code", "UZS"}});
    Json totals = Json::array();
    totals.push_back(Json{{"currency_id", 1},
                          {"currency_code", "UZS"},
                          {"amount", "150000"},
                          {"balance_before", "0"},
                          {"balance_after", "-150000"}});
    return Json{{"id", 5},
                {"kind", "customer_return"},
                {"status", "posted"},
                {"created_at", "2024-03-05"},
                {"reason", "Qadoq ochilgan"},
                {"items", items},
                {"totals", totals},
                {"refunds", Json::array()}};
}

inline Json writeOff() {
    Json doc = customerReturn();
    doc["kind"] = "write_off";
    doc["items"][0].erase("amount");
    doc["items"][0]["cost_amount"] = "42000";
    doc["totals"] = Json::array({Json{{"currency_id", 1}, {"currency_code", "UZS"}, {"amount", "42000"}}});
    return doc;
}

inline Json refundRow(qint64 id, const char* amount, qint64 currency, const char* status = "posted") {
    Json row{{"id", id},
             {"amount", amount},
             {"currency_id", currency},
             {"currency_code", currency == 1 ? "UZS" : "USD"},
             {"payment_method", "cash"},
             {"created_at", "2024-03-06"},
             {"status", status}};
    if (QByteArray(status) == "cancelled") {
        row["cancelled_at"] = "2024-03-07";
        row["cancellation_reason"] = "Xato kiritilgan";
    }
    return row;
}

// The window, the navigator and the page's helpers; the service's answers are the deriving rig's.
struct PageBase : shoptest::Rig {
    explicit PageBase(bool demo)
        : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = false, .start = false}) {
        widgettest::prepareApplication();
        extraOverrides.push_back(navigatorProvider.overrideWithInstance(nav));
        start();
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
    }
    ~PageBase() {
        window.reset();
        currencies = {};
    }
    // Selects the shop and waits for what the page reads of it.
    void enterShop(qint64 shopId) {
        selectShop(shopId);
        currencies = container().listen(shopCurrenciesProvider, [] {});
        tc->waitForSettled(shopCurrenciesProvider);
        tc->waitForSettled(capabilitiesProvider);
    }

    ReturnDetailPage* showPage(std::optional<qint64> id = 5, QSize size = {1280, 800}) {
        return place(new ReturnDetailPage(container(), id), size);
    }
    ReturnDetailPage* place(QWidget* built, QSize size = {1280, 800}) {
        window->setFixedSize(size);
        page = dynamic_cast<ReturnDetailPage*>(built);
        window->layout()->addWidget(built);
        built->show();
        settle();
        return page;
    }
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }
    // Until the page's load or change has ended (also through the REST client's time-outs).
    void finish() {
        tc->runUntil([this] { return page && !page->isBusy(); });
        settle();
    }

    // The visible widgets of the page's body by object name.
    template <class W = QWidget>
    QList<W*> shown(const QString& name) const {
        QList<W*> out;
        if (!page || !page->body()) return out;
        for (W* w : page->body()->findChildren<W*>(name))
            if (w->isVisibleTo(page)) out << w;
        return out;
    }
    template <class W = QWidget>
    W* one(const QString& name) const {
        const QList<W*> all = shown<W>(name);
        return all.size() == 1 ? all.front() : nullptr;
    }
    QStringList texts(const QString& name) const {
        QStringList out;
        for (QLabel* l : shown<QLabel>(name)) out << l->text();
        return out;
    }

    OverlayDialog* dialog() const { return host->topDialog(); }
    ReturnActionDialog* actionDialog() const {
        return dialog() ? dynamic_cast<ReturnActionDialog*>(dialog()->content()) : nullptr;
    }
    // The body of the last post to that suffix, without its idempotency key.
    Json sent(QStringView suffix) const {
        const auto r = service.lastRequest("POST", postRoute(suffix));
        if (!r) return Json();
        Json body = r->json();
        body.erase("idempotency_key");
        return body;
    }
    int gets() const { return service.count("GET", docRoute); }

    testkit::RecordingNavigator nav;  // before the container, which hands it out
    Subscription currencies;
    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    ReturnDetailPage* page = nullptr;
};

struct DetailPageRig : PageBase {
    explicit DetailPageRig(bool owner = true, Json permissions = Json::object(), bool withShop = true)
        : PageBase(false), doc(std::make_shared<Json>()) {
        const char* role = owner ? "OWNER" : "SELLER";
        signIn(7, QString::fromLatin1(role));
        service.reply(
            "GET", u"api/mobile/shops/{shop}"_s,
            Reply::json(
                200, Json{{"data",
                           {{"id", 12}, {"user_type", role}, {"currency_id", 1}, {"enabled_currency_ids", {1, 2}}}}}));
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data",
                                             {{{"id", 12}, {"name", "Bir"}, {"user_type", role}},
                                              {{"id", 13}, {"name", "Ikki"}, {"user_type", role}}}}}));
        service.reply("GET", u"api/mobile/shops/{shop}/permissions"_s,
                      Reply::json(200, Json{{"data", {{"permissions", permissions}}}}));
        service.reply("GET", u"api/mobile/currencies"_s,
                      Reply::json(200, Json{{"data",
                                             {{{"id", 1}, {"code", "UZS"}, {"name", "So'm"}},
                                              {{"id", 2}, {"code", "USD"}, {"name", "Dollar"}}}}}));
        auto shown = doc;
        service.handle("GET", docRoute, [shown](const testkit::Request&) {
            if (shown->is_null()) return Reply::json(404, Json{{"message", "Topilmadi"}});
            return Reply::json(200, Json{{"data", *shown}});
        });
        if (withShop) enterShop(12);
    }

    std::shared_ptr<Json> doc;
};

// The demo service, signed in as its owner in the shop the owner keeps.
struct DemoPageRig : PageBase {
    DemoPageRig() : PageBase(true) {
        signIn(1);
        enterShop(1);
    }
};

inline void typeInto(QWidget* edit, const QString& text) {
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

}  // namespace returndetailtest
