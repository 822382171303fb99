/*
 * Gives a test a live inbox page whose service, clock and outside calls are scripted. The
 * constructor fills in the provider overrides, starts the container, signs in, scripts the routes
 * and opens an empty window; showPage then puts the page in it. Handlers and overrides share their
 * state with the test through shared pointers, so a change to the orders or the answers counts
 * from the next call on. The click helpers take their positions from the row delegate's own
 * geometry and so follow its layout.
 */
#pragma once
// The rig of the inbox page's tests: the incoming-orders rig with shop 3 selected, a scripted
// inbox (orders that change status when asked, paged as the service pages them), a window whose
// in-window layer runs on the test container's clock, the save dialog and the file opener
// answered by the test.
#include "core/desktop/url_opener.h"
#include "features/orders_inbox/orders_inbox_test_support.h"
#include "features/orders_inbox/presentation/orders_inbox_list_model.h"
#include "features/orders_inbox/presentation/orders_inbox_page.h"
#include "features/orders_inbox/presentation/orders_inbox_row_delegate.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"

#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace inboxpagetest {

using namespace Qt::StringLiterals;
using ordersinboxtest::Reply;

// The service's inbox: orders that change status, listed by the asked statuses, perPage a page.
struct ScriptedInbox {
    // Raw service JSON: each order needs a string status and an integer id, since the handlers
    // read both from it.
    std::vector<Json> orders;
    // Divides the order count when pages are worked out, so it must stay above zero.
    int perPage = 20;
};

struct SavePick {
    QString title;
    QString name;
    QString extension;
};

struct PageRig : ordersinboxtest::Rig {
    explicit PageRig(std::vector<Json> orders = {}, bool owner = true, Json permissions = Json::object())
        : inbox(std::make_shared<ScriptedInbox>()) {
        widgettest::prepareApplication();
        inbox->orders = std::move(orders);
        // The lambdas hold the shared pointers, not the rig. The default member initialisers have
        // run by now, so these are already set.
        auto picks = savePicks;
        auto answer = saveAnswer;
        extraOverrides.push_back(ordersSheetSavePickerProvider.overrideWithValue(
            [picks, answer](QWidget*, QString title, QString name,
                            QString extension) -> QCoro::Task<std::optional<QString>> {
                // The call is recorded even when the answer is empty, so a test can tell a
                // declined dialog from one that was never asked for.
                picks->push_back({title, name, extension});
                co_return std::optional<QString>(*answer);
            }));
        auto opened = openedUrls;
        auto opens = openerWorks;
        extraOverrides.push_back(urlOpenerProvider.overrideWithValue([opened, opens](const QUrl& url) {
            opened->push_back(url);
            return *opens;
        }));
        start();
        signIn(1, owner ? u"OWNER"_s : u"SELLER"_s);
        scriptShops(owner, std::move(permissions));
        scriptInbox();
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
        selectShop(3);
        // As the sidebar does.
        countWatch = container().listen(incomingOrdersCountProvider, [] {});
    }
    // Takes the page down while the base rig and the shared state still stand; page dangles from
    // here on.
    ~PageRig() { window.reset(); }

    void scriptInbox() {
        auto state = inbox;
        service.handle("GET", ordersinboxtest::incomingRoute, [state](const testkit::Request& r) {
            // No status in the query leaves this list empty, which below means that every order is
            // listed.
            const QStringList statuses = r.queryValue(u"status"_s).split(u',', Qt::SkipEmptyParts);
            Json shown = Json::array();
            for (const Json& o : state->orders)
                if (statuses.isEmpty() || statuses.contains(QString::fromStdString(o["status"].get<std::string>())))
                    shown.push_back(o);
            const int page = std::max(1, r.queryValue(u"page"_s).toInt());
            // Rounds up: 45 orders at 20 a page give (45 + 19) / 20 = 3, and an empty inbox still
            // has one page.
            const int last = std::max<int>(1, int((shown.size() + state->perPage - 1) / state->perPage));
            Json data = Json::array();
            // Page 3 of those 45 covers indexes 40 to 44; a page past the last returns no orders.
            for (std::size_t i = std::size_t((page - 1) * state->perPage);
                 i < shown.size() && i < std::size_t(page * state->perPage); ++i)
                data.push_back(shown[i]);
            return Reply::json(200, Json{{"data", data}, {"meta", {{"last_page", last}}}});
        });
        service.handle("PATCH", ordersinboxtest::statusRoute, [state](const testkit::Request& r) {
            const qint64 id = r.params.value(u"id"_s).toLongLong();
            for (Json& o : state->orders)
                if (o["id"].get<qint64>() == id) {
                    // Written into the shared list, so the next GET finds the order under its new
                    // status. Any status is taken, whatever the old one was.
                    o["status"] = r.json()["status"];
                    return Reply::json(200, Json{{"data", o}});
                }
            return Reply::json(404, Json{{"message", "Buyurtma topilmadi"}});
        });
    }

    OrdersInboxPage* showPage(QSize size = {1280, 800}) {
        window->resize(size);
        window->setFixedSize(size);
        page = new OrdersInboxPage(container(), window.get());
        window->layout()->addWidget(page);
        page->show();
        settle();
        return page;
    }
    // Settles again after advance(0), so that work set off by it is done too, without the clock's
    // time moving on.
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }

    // The row of the order with this id on the shown page; -1 when it is not shown.
    int rowOf(qint64 id) const {
        const QList<UserOrder>& orders = page->model()->orders();
        for (qsizetype i = 0; i < orders.size(); ++i)
            if (orders[i].id == id) return int(i);
        return -1;
    }
    QList<qint64> shownIds() const { return page->model()->pageIds(); }
    // In viewport coordinates, as the mouse helpers need; nothing here scrolls, so a row must be
    // in view to be clicked.
    QRect rowRect(int row) const { return page->list()->visualRect(page->model()->index(row)); }
    // A click on a row's painted button (by the status it asks for).
    bool clickAction(qint64 id, const QString& status) {
        // True means the button was found and pressed, not that the page acted on it: a busy row
        // is not noticed here, though the delegate ignores its buttons.
        const int row = rowOf(id);
        if (row < 0) return false;
        const QRect r = rowRect(row);
        for (const ordersinbox::RowAction& a :
             ordersinbox::rowActions(page->model()->at(row), ordersinbox::columnRects(r).at(7)))
            if (a.status == status) {
                QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, a.rect.center());
                return true;
            }
        return false;
    }
    // Meant for an order on the shown page; unlike clickAction it does not report a missing row.
    void clickTick(qint64 id) {
        QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {},
                          OrdersInboxRowDelegate::checkRect(rowRect(rowOf(id))).center());
    }
    // A click on the row away from its box and buttons (on the date).
    void clickRow(qint64 id) {
        QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {},
                          ordersinbox::columnRects(rowRect(rowOf(id))).at(3).center());
    }
    std::string lastStatusBody() const { return bodyOf("PATCH", ordersinboxtest::statusRoute); }
    QStringList toasts() const { return overlaytest::toastTexts(*host); }

    std::shared_ptr<ScriptedInbox> inbox;
    Subscription countWatch;
    std::shared_ptr<std::vector<SavePick>> savePicks = std::make_shared<std::vector<SavePick>>();
    std::shared_ptr<std::optional<QString>> saveAnswer = std::make_shared<std::optional<QString>>();
    std::shared_ptr<std::vector<QUrl>> openedUrls = std::make_shared<std::vector<QUrl>>();
    std::shared_ptr<bool> openerWorks = std::make_shared<bool>(true);
    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    OrdersInboxPage* page = nullptr;
};

}  // namespace inboxpagetest
