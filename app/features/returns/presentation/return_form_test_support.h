/*
 * Puts a signed-in shop, a scripted service and a shown window together, then drives the return
 * form as a user would and reads back what it sent. The free functions make the JSON that a test
 * registers as replies. Rig registers the shop and rights replies itself, signs in, and leaves the
 * window empty until open() adds a page. After that a test alternates keys or clicks with settle()
 * or finish(), and checks the recorded requests through posts(), sent() and query().
 */
#pragma once
// The rig of the return form's tests: shop 12 of a scripted service (or the demo's owned shop)
// with its owner, or a seller holding the rights given, signed in; a recording navigator; a
// window whose in-window layer runs on the container's clock; and small source fixtures.
#include "core/permissions/capabilities.h"
#include "core/shop/shop_test_support.h"
#include "features/returns/presentation/return_form_page.h"
#include "features/returns/presentation/return_form_state.h"
#include "router/navigator.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <memory>

#include "shared/models/json_io.h"

namespace returnformtest {

using namespace Qt::StringLiterals;
using testkit::Reply;

inline const QString returnsBase = u"api/mobile/shops/{shop}/returns"_s;
// The suffix brings its own slash: "/x" gives "api/mobile/shops/{shop}/returns/x". {shop} stays a
// placeholder, the same form the replies in Rig are registered under.
inline QString returnsRoute(QStringView suffix) { return returnsBase + suffix.toString(); }

// A line of a sale: 5 left of it in its base unit, priced in so'm.
inline Json formLine(qint64 id, const std::string& name, const std::string& remaining = "5") {
    // Quantities and money are strings, so "12000.00" keeps its decimals. The two unit names
    // differ, which lets a test tell the original unit from the base one.
    return Json{{"id", id},
                {"product_name", name},
                {"remaining_base_quantity", remaining},
                {"base_unit_name", "dona"},
                {"unit_name", "quti"},
                {"unit_price", "12000.00"},
                {"currency_code", "UZS"},
                {"discount_percent", "0"}};
}

inline Json formSource(qint64 id, const std::string& party, Json items, Json extra = Json::object()) {
    // The number is derived from the id, so source 5 is shown as "1005" and the two can't be
    // mistaken for each other.
    Json s{{"id", id},
           {"number", std::to_string(1000 + id)},
           {"counterparty", {{"name", party}}},
           {"date", "2025-03-05"},
           {"available", true},
           {"linked_business", false},
           {"linked_sources", Json::array()},
           {"items", std::move(items)}};
    // Extra is laid over the defaults last, so a key present in both takes the value from extra;
    // formLinkedSource() turns "available" to false this way.
    for (auto it = extra.begin(); it != extra.end(); ++it) s[it.key()] = it.value();
    return s;
}

// A sale to another business of the service, with one entry per invoice of the other side.
inline Json formLinkedSource(qint64 id, std::vector<qint64> invoices) {
    // Invoices {7, 8} give "Baraka 7" with shop 47 and "Baraka 8" with shop 48. Two entries make
    // the form ask for the invoice; an empty list leaves a linked business without entries.
    Json linked = Json::array();
    for (qint64 invoice : invoices)
        linked.push_back(Json{{"invoice_id", invoice},
                              {"destination_shop_name", "Baraka " + std::to_string(invoice)},
                              {"destination_shop_id", 40 + invoice}});
    return formSource(
        id, "Baraka Savdo", Json::array({formLine(31, "Olma"), formLine(32, "Nok")}),
        Json{{"available", false}, {"linked_business", true}, {"linked_available", true}, {"linked_sources", linked}});
}

inline Json formPage(Json rows, int lastPage = 1) {
    // The current page stays 1 whatever lastPage is, so lastPage 2 describes a first page with one
    // more to come.
    return Json{{"data", std::move(rows)}, {"meta", {{"current_page", 1}, {"last_page", lastPage}}}};
}

// A preview as the service works it out, enough for the summary.
inline Json formPreview() {
    // The figures agree with each other and with formLine(): 2 at 12000.00 make 24000.00, stock
    // goes from 10 to 12, and the balance falls from 50000.00 to 26000.00. Change them together.
    return Json{{"data",
                 {{"kind", "customer_return"},
                  {"items", Json::array({Json{{"product_name", "Olma"},
                                              {"quantity", "2"},
                                              {"base_quantity", "2"},
                                              {"unit_mode", "original"},
                                              {"unit_name", "dona"},
                                              {"base_unit_name", "dona"},
                                              {"condition", "sellable"},
                                              {"currency_code", "UZS"},
                                              {"amount", "24000.00"},
                                              {"current_stock", "10"},
                                              {"stock_after", "12"}}})},
                  {"totals", Json::array({Json{{"currency_id", 1},
                                               {"currency_code", "UZS"},
                                               {"amount", "24000.00"},
                                               {"balance_before", "50000.00"},
                                               {"balance_after", "26000.00"}}})}}}};
}

struct Rig : shoptest::Rig {
    // The shop's owner, or a seller with these rights ({"manage-write-offs": true}).
    explicit Rig(std::optional<Json> sellerRights = std::nullopt, bool demo = false)
        : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = false, .start = false}) {
        widgettest::prepareApplication();
        // The base is built with start = false so that this override is in the list before start()
        // runs.
        extraOverrides.push_back(navigatorProvider.overrideWithInstance(nav));
        start();
        const qint64 user = demo ? 1 : 7;
        if (!demo) {
            const std::string role = sellerRights ? "SELLER" : "OWNER";
            // The replies are registered before signIn() and selectShop(), so a read that these
            // set off finds its answer. The demo has its own data and needs none.
            service.reply("GET", u"api/mobile/shops/{shop}"_s,
                          Reply::json(200, Json{{"data", {{"id", 12}, {"user_type", role}}}}));
            service.reply("GET", u"api/mobile/shops/user-shops"_s,
                          Reply::json(200, Json{{"data", Json::array({Json{{"id", 12}, {"name", "Bir"}},
                                                                      Json{{"id", 13}, {"name", "Ikki"}}})}}));
            // An owner gets an empty permissions object here; only a seller's rights come from the
            // argument.
            service.reply("GET", u"api/mobile/shops/{shop}/permissions"_s,
                          Reply::json(200, Json{{"data", {{"permissions", sellerRights.value_or(Json::object())}}}}));
        }
        signIn(user, sellerRights ? u"SELLER"_s : u"OWNER"_s);
        selectShop(demo ? 1 : 12);
        // Without this wait a page opened next could still find the rights loading and put off its
        // first load.
        tc->waitForSettled(capabilitiesProvider);
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
    }
    ~Rig() {
        // The page holds a reference to the container, so the window goes first, while the base
        // and its container still exist. Events still queued then run before the members are
        // destroyed.
        window.reset();
        QCoreApplication::processEvents();
    }

    ReturnFormPage* open(const QString& kind, ReturnFormArgs args = {}, QSize size = {1280, 800}) {
        window->resize(size);
        // An explicit minimum and maximum keep the page's own minimum size from widening the
        // window, so a narrow-size test really runs at that size.
        window->setFixedSize(size);
        page = new ReturnFormPage(container(), kind, std::move(args), window.get());
        window->layout()->addWidget(page);
        page->show();
        window->activateWindow();
        QWidget* w = window.get();
        // Focus, and with it type() and key(), depends on the window being active. A time-out only
        // logs a warning and the page is still opened.
        if (!QTest::qWaitFor([w] { return w->isActiveWindow(); })) qWarning("test window did not become active");
        settle();
        return page;
    }
    void settle() {
        // The zero advance moves no time but gives timers already due their turn; the second
        // settle() takes up what they started.
        tc->settle();
        tc->advance(0);
        tc->settle();
    }
    // Runs the clock until the page's request ended (a time-out runs a minute).
    void finish() {
        // A page that closed itself after posting also ends the wait, since the guarded pointer is
        // null by then.
        tc->runUntil([this] { return !page || !page->state()->busy(); });
        settle();
    }

    int posts(const QString& route) const { return service.count("POST", route); }
    // The body of the last post to the route, without its idempotency key; null when none.
    Json sent(const QString& route) const {
        const auto r = service.lastRequest("POST", route);
        if (!r) return Json();
        // Parsing without exceptions turns a malformed body into a discarded value, which is not
        // an object and is returned as it is.
        Json body = Json::parse(r->body.toStdString(), nullptr, false);
        if (body.is_object()) body.erase("idempotency_key");
        return body;
    }
    QStringList query(const QString& route) const {
        QStringList items;
        // Gives decoded "key=value" items in the order they were sent, or an empty list when the
        // route had no GET.
        if (const auto r = service.lastRequest("GET", route))
            for (const auto& [k, v] : r->query.queryItems(QUrl::FullyDecoded)) items << k + u'=' + v;
        return items;
    }

    // Keys as a user types them into the focused widget.
    static void type(const QString& text) {
        // Only Latin-1 text can be typed, since any other character becomes 0. The focused widget
        // is looked up for each key, so typing follows the focus if it moves.
        for (QChar c : text) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    static void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
    static QWidget* focused() { return QApplication::focusWidget(); }

    testkit::RecordingNavigator nav;
    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    QPointer<ReturnFormPage> page;
};

}  // namespace returnformtest
