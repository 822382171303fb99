/*
 * Sets up a signed-in container with replaced providers, puts a review page into a real window,
 * and offers helpers that press, wait and count. The constructor prepares everything up to the
 * visible window; a test then calls open and drives the page through press, settle and later. Two
 * counters, shared with the replaced callbacks, show which lists were reloaded. The functions
 * after the rig build the draft JSON that such tests serve.
 */
#pragma once
// The rig of the review page's tests: a recording navigator, the reloads of the clients and
// warehouse lists counted, and a window whose in-window layer runs on the test clock.
#include "core/shop/ledger_reloads.h"
#include "features/ai_import/ai_import_test_support.h"
#include "features/ai_import/presentation/ai_import_review_page.h"
#include "features/sklad/sklad_controller.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace aiimportpagetest {

using testkit::Reply;

// The base is told not to start by itself, because the overrides have to be in place before
// start() runs.
struct PageRig : shoptest::Rig {
    explicit PageRig(bool demo = false)
        : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = false, .start = false}) {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
        auto reloads = std::make_shared<LedgerReloads>();
        // Stands in for the reload of the client lists: it loads nothing and only counts the
        // calls.
        reloads->add(LedgerChange::clientsChanged,
                     [n = clientReloads](const ReloadTarget&, std::optional<qint64>) { ++*n; });
        addSkladLedgerReloads(*reloads);
        extraOverrides = {
            navigatorProvider.overrideWithInstance(nav), ledgerReloadsProvider.overrideWithValue(*reloads),
            skladProductsProvider.overrideWith([n = productLoads](Ref) -> QCoro::Task<ApiResult<SkladProductPage>> {
                ++*n;
                co_return SkladProductPage{};
            })};
        start();
        signIn();
        // The listener keeps the products provider in use, so that invalidating it leads to a new
        // load. Its first load is settled and the counter then set back to 0, so tests count only
        // the reloads they cause.
        keepProducts = container().listen(skladProductsProvider, [](const auto&) {});
        tc->settle();
        *productLoads = 0;
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
    }
    ~PageRig() {
        // The window takes the page with it before the language returns to uz, so no page is left
        // to react to that change.
        window.reset();
        l10n::setLanguage(u"uz");
    }

    // What the page starts on opening is settled before this returns, so the service's replies
    // must be set up first. The default id is the one productsDraft carries.
    ai_import::AiImportReviewPage* open(const QString& id = QStringLiteral("d1")) {
        page = new ai_import::AiImportReviewPage(container(), id);
        window->layout()->addWidget(page);
        page->show();
        settle();
        return page;
    }
    // The zero advance gives timers due at this moment their turn, and the second settle finishes
    // the work they started.
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }
    void later(qint64 ms) {
        tc->advance(ms);
        settle();
    }
    QStringList toasts() const { return overlaytest::toastTexts(*host); }
    QWidget* topDialog() const { return overlaytest::topDialog(*host); }
    // Returns false when the top dialog has no button of that key, so a test can check the press
    // itself.
    bool press(const QString& key) {
        QAbstractButton* b = overlaytest::button(topDialog(), key);
        if (!b) return false;
        b->click();
        settle();
        return true;
    }
    int requests(QByteArrayView method, const QString& route) const { return service.count(method, route); }

    testkit::RecordingNavigator nav;
    // Held by shared pointer because the callbacks given to the container keep their own copies;
    // the numbers stay valid for as long as either side needs them.
    std::shared_ptr<int> clientReloads = std::make_shared<int>(0);
    std::shared_ptr<int> productLoads = std::make_shared<int>(0);
    Subscription keepProducts;
    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    ai_import::AiImportReviewPage* page = nullptr;
};

// A products draft "d1" of two rows in the stock mode given, without a supplier.
inline Json productsDraft(const char* stockMode = "kirim", const char* status = "ready") {
    // The suggestion stays kirim whatever mode is passed, so productsDraft("catalog") gives a
    // draft whose chosen and suggested modes differ. One row is to be created and one updated, and
    // only the second carries a note.
    Json rows = Json::array();
    rows.push_back(Json{{"index", 0},
                        {"source_row", 2},
                        {"status", "create"},
                        {"fields", {{"name", "Ko'k choy"}, {"sale_price", 25000.0}, {"quantity", 12.0}}}});
    rows.push_back(Json{{"index", 1},
                        {"source_row", 3},
                        {"status", "update"},
                        {"fields", {{"name", "Shakar"}, {"sale_price", 14000}, {"quantity", 40}}},
                        {"notes", {"Narx yangilanadi"}}});
    return Json{{"id", "d1"},
                {"status", status},
                {"target", "products"},
                {"file_name", "nakladnaya.jpg"},
                {"version", 1},
                {"options", {{"stock_mode", stockMode}}},
                {"suggestion", {{"stock_mode", "kirim"}, {"reason", "Накладная поставщика"}}},
                {"quote",
                 {{"feature", "ai_import"}, {"source", "wallet"}, {"units", 1}, {"amount", 1500}, {"currency", "UZS"}}},
                {"columns",
                 {{{"key", "name"}, {"label", "Название"}},
                  {{"key", "sale_price"}, {"label", "Цена"}},
                  {{"key", "quantity"}, {"label", "Кол-во"}}}},
                {"rows", rows}};
}

// The number of row errors is independent of the failed count, so the two can be made to disagree.
// Rows are numbered from 2: three errors name rows 2, 3 and 4.
inline Json doneDraft(const char* target, int created, int updated, int failed, int rowErrors) {
    Json errors = Json::array();
    for (int i = 0; i < rowErrors; ++i) errors.push_back(Json{{"row", i + 2}, {"message", "Telefon noto'g'ri"}});
    Json d = aiimporttest::draftJson("done");
    d["target"] = target;
    d["result"] =
        Json{{"created", created}, {"updated", updated}, {"skipped", 0}, {"failed", failed}, {"row_errors", errors}};
    return d;
}

}  // namespace aiimportpagetest
