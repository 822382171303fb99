/*
 * Sets up what a test of the page needs and lets it change the replies before or after the page is
 * shown. The constructor replaces the navigator and the dialog hooks, signs in, scripts the
 * replies, builds the window and selects the shop last. A test then scripts what it wants to
 * differ, calls showPage and, after each later action, settle before checking. Requests are
 * recorded by the service, dialogs in opened and routes in nav.
 */
#pragma once
// The rig of the cash register page's tests: a signed-in user in shop 7, every endpoint the page
// reads answered from a small scripted book of entries (paged by 20), the page's dialogs recorded
// instead of opened, and a window whose in-window layer runs on the test container's clock.
#include "features/cash_register/cash_register_test_support.h"
#include "features/cash_register/presentation/kassa_page.h"
#include "router/navigator.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>

#include <memory>

#include "shared/models/json_io.h"

namespace kassapagetest {

using namespace Qt::StringLiterals;
using cashregistertest::Reply;

// The braces are placeholders: replies and counts are kept under the template, so a request for
// shops/7/expenses/1 is found under the expenses route with an id.
inline const QString incomesRoute = u"api/mobile/shops/{shop}/incomes"_s;
inline const QString expensesRoute = u"api/mobile/shops/{shop}/expenses"_s;
inline const QString incomesBalanceRoute = u"api/mobile/shops/{shop}/incomes/balance"_s;
inline const QString expensesBalanceRoute = u"api/mobile/shops/{shop}/expenses/balance"_s;
inline const QString expenseRoute = u"api/mobile/shops/{shop}/expenses/{id}"_s;
inline const QString currenciesRoute = u"api/mobile/currencies"_s;

// An entry as the service lists it.
inline Json entry(qint64 id, const char* type, double amount, const char* category = "Savdo") {
    // Payment follows the id, odd in cash and even by card, and the description carries the id, so
    // rows differ from each other without further arguments.
    return Json{{"id", id},
                {"amount", amount},
                {"type", type},
                {"currency", "UZS"},
                {"category", category},
                {"description", "Izoh " + std::to_string(id)},
                {"payment_type", id % 2 ? "cash" : "card"},
                {"creator_name", "Aziz Karimov"},
                {"created_at", "2025-03-09T10:30:00"}};
}

// What the page opened instead of the dialogs: "add income", "detail expense 5", "sync".
struct Opened {
    QStringList calls;
};

// A base class listed before the rig is built first and destroyed last, so the navigator outlives
// the container that is given it. As a member of PageRig it would be gone before the container.
struct NavigatorHolder {
    testkit::RecordingNavigator nav;
};

struct PageRig : NavigatorHolder, cashregistertest::Rig {
    // userType "OWNER" is the owner; any other is a seller with these rights.
    explicit PageRig(QString userType = u"OWNER"_s, Json rights = Json::object()) : opened(std::make_shared<Opened>()) {
        widgettest::prepareApplication();
        container().addOverride(navigatorProvider.overrideWithInstance(nav));
        // The hooks hold shared copies of the log, so it lives as long as any of them does.
        auto log = opened;
        KassaPageHooks hooks;
        hooks.addEntry = [log](QWidget*, ProviderContainer&, bool incomes) -> QCoro::Task<bool> {
            log->calls << (incomes ? u"add income"_s : u"add expense"_s);
            co_return false;
        };
        hooks.openDetail = [log](QWidget*, ProviderContainer&, bool incomes, qint64 id) -> QCoro::Task<bool> {
            log->calls << (incomes ? u"detail income "_s : u"detail expense "_s) + QString::number(id);
            co_return false;
        };
        hooks.syncSettings = [log](QWidget*, ProviderContainer&) -> QCoro::Task<void> {
            log->calls << u"sync"_s;
            co_return;
        };
        container().addOverride(kassaPageHooksProvider.overrideWithValue(hooks));
        signIn(1, userType);
        // The replies have to be in place before the shop is selected at the end, as that sets off
        // requests.
        script(userType, std::move(rights));
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        auto* layout = new QVBoxLayout(window.get());
        // Without margins the page gets exactly the window size that showPage is given.
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
        selectShop(7);
    }
    // The window goes first and takes the page along, while the container and the clock they refer
    // to still exist.
    ~PageRig() { window.reset(); }

    void script(const QString& userType, Json rights) {
        const std::string type = userType.toStdString();
        service.reply("GET", cashregistertest::shopRoute,
                      Reply::json(200, Json{{"user_type", type}, {"data", {{"id", 7}, {"currency_id", 1}}}}));
        service.reply("GET", cashregistertest::userShopsRoute,
                      Reply::json(200, Json{{"data", {{{"id", 7}, {"name", "Bir"}, {"currency", {{"id", 1}}}}}}}));
        service.reply("GET", cashregistertest::permissionsRoute,
                      Reply::json(200, Json{{"data", {{"permissions", rights}}}}));
        service.reply("GET", currenciesRoute,
                      Reply::json(200, Json{{"data", {{{"id", 1}, {"code", "UZS"}}, {{"id", 2}, {"code", "USD"}}}}}));
        // The figures fit together: 1 000 000 of income less 1 250 000 of expenses is the balance
        // of -250 000. Tests compare these numbers as text, so changing one here changes what they
        // expect.
        service.reply("GET", expensesBalanceRoute,
                      Reply::json(200, Json{{"balance", -250000},
                                            {"total_expence", 1250000},
                                            {"total_income", 1000000},
                                            {"daily_expence", 0},
                                            {"monthly_expense", 300000},
                                            {"monthly_income", 400000},
                                            {"currency_code", "UZS"}}));
        service.reply("GET", incomesBalanceRoute,
                      Reply::json(200, Json{{"total_income", 1000000},
                                            {"daily_income", 50000},
                                            {"monthly_income", 400000},
                                            {"currency_code", "UZS"}}));
        scriptList(false, {entry(1, "expence", 120000), entry(2, "income", 5000, "Qaytim")});
        scriptList(true, {entry(3, "income", 70000)});
    }

    // Sets the whole list of one kind. The rows are copied into the handler, so later changes to
    // the caller's vector have no effect.
    void scriptList(bool incomes, std::vector<Json> rows) {
        service.handle("GET", incomes ? incomesRoute : expensesRoute, [rows](const testkit::Request& r) {
            // A missing or unreadable page gives 0 and is taken as page 1.
            const int page = std::max(1, r.queryValue(u"page"_s).toInt());
            // Rounds up: 45 rows give 64 / 20 = 3 pages, and an empty list still reports one.
            const int last = std::max<int>(1, int((rows.size() + 19) / 20));
            Json data = Json::array();
            // Page 3 of 45 rows runs from index 40 to 44; a page past the end answers with an
            // empty list.
            for (std::size_t i = std::size_t((page - 1) * 20); i < rows.size() && i < std::size_t(page * 20); ++i)
                data.push_back(rows[i]);
            return Reply::json(
                200,
                Json{{"data", data}, {"meta", {{"current_page", page}, {"last_page", last}, {"total", rows.size()}}}});
        });
    }

    CashRegisterPage* showPage(int initialTab = 0, bool openAdd = false, QSize size = {1280, 800}) {
        window->resize(size);
        // The fixed size keeps the layout from widening the window to the page's minimum, so a
        // page too large for it shows up as cut text.
        window->setFixedSize(size);
        page = new CashRegisterPage(container(), initialTab, openAdd, window.get());
        window->layout()->addWidget(page);
        page->show();
        settle();
        return page;
    }
    // The zero advance lets work that is due right now run without moving the time on, and the
    // second pass finishes what that work started.
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }
    int count(const QString& route) const { return service.count("GET", route); }
    QStringList toasts() const { return overlaytest::toastTexts(*host); }
    KassaFilterController& filter() { return container().notifier(kassaFilterProvider); }

    std::shared_ptr<Opened> opened;
    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    // Borrowed: the window owns the page and deletes it.
    CashRegisterPage* page = nullptr;
};

}  // namespace kassapagetest
