#pragma once
// The rig of the client page's widget tests: the client profile rig (shop 5, client 7) with a
// window whose in-window layer runs on the test container's clock, and the client's ledger
// answered by the fake service.
#include "features/client_profile/client_profile_test_support.h"
#include "features/client_profile/presentation/transaction_dialogs.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/widget_test_support.h"

#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace profilepagetest {

using namespace Qt::StringLiterals;
using profiletest::clientId;
using profiletest::shopId;

inline Json historyRow(const char* type, qint64 id, const char* amount, const char* date = "2026-12-10 10:00:00") {
    Json row{{"type", type},     {"amount", amount},      {"date", date},         {"currency_code", "UZS"},
             {"currency_id", 1}, {"seller_name", "Aziz"}, {"is_cancelled", false}};
    row[std::string(type) == "debt" ? "debt_id" : "repayment_id"] = id;
    return row;
}

struct PageRig : profiletest::Rig {
    PageRig() {
        widgettest::prepareApplication();
        Json list = Json::array({{{"id", 1}, {"code", "UZS"}}});
        answer("GET", u"api/mobile/currencies"_s, Json{{"data", list}});
        client(Json::object());
        summary("-900000", "900000", "0");
        history(Json::array());
        answer("GET", u"api/mobile/shops/5/shop-clients"_s, Json{{"data", Json::array()}});
        answer("GET", u"api/mobile/shops/5/debts"_s, Json{{"data", {{"total", 0}}}});
        answer("GET", u"api/mobile/shops/5/permissions"_s, Json{{"data", {{"permissions", Json::object()}}}});
        window = std::make_unique<QWidget>();
        window->resize(1280, 860);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
    }
    ~PageRig() { window.reset(); }

    // The client's card; fields are added to a Mirzo with a phone.
    void client(Json fields) {
        Json data{{"id", clientId}, {"name", "Mirzo Karimov"}, {"phone", "998901234567"}};
        for (auto it = fields.begin(); it != fields.end(); ++it) data[it.key()] = it.value();
        answer("GET", profiletest::clientPath(), Json{{"data", data}});
    }
    void summary(const char* left, const char* debts, const char* repayments) {
        answer("GET", u"api/mobile/clients/7/summary"_s,
               Json{{"data",
                     {{"left_balance", left},
                      {"total_debts", debts},
                      {"total_repayments", repayments},
                      {"installment_balance", 0},
                      {"currency_code", "UZS"}}}});
    }
    void history(Json rows, int lastPage = 1) {
        answer("GET", u"api/mobile/clients/history/7"_s,
               Json{{"data", rows},
                    {"paginator",
                     {{"current_page", 1}, {"last_page", lastPage}, {"per_page", 20}, {"total", rows.size()}}}});
    }
    // Image and audio files the dialogs "pick".
    void pickFiles(QStringList images, std::optional<QString> audio = std::nullopt) {
        ProfileFilePickers pickers{[images](QWidget*, bool) -> QCoro::Task<QStringList> { co_return images; },
                                   [audio](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return audio; }};
        container().addOverride(profileFilePickersProvider.overrideWithValue(pickers));
    }

    template <class W>
    W* show(W* w) {
        window->layout()->addWidget(w);
        w->show();
        settle();
        return w;
    }
    // Events, then what is due now on the clock (the first-frame steps), then their events.
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }
    // Runs virtual time on the container's clock (timers of the page and its dialogs).
    void advance(qint64 ms) { tc->advance(ms); }
    int count(QByteArrayView method, const QString& path) { return service.count(method, path); }

    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
};

}  // namespace profilepagetest
