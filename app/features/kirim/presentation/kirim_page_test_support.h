#pragma once
// The rig of the goods-receipt page's tests: the demo shop's owner signed in, a recording
// navigator, the page in a window on the container's clock, and scripted lists.
#include "features/kirim/presentation/kirim_form_test_support.h"
#include "features/kirim/presentation/kirim_page.h"

#include <QtWidgets/QListView>

#include "shared/models/json_io.h"

namespace kirimpagetest {

inline const QString shopPath = QStringLiteral("api/mobile/shops/1");
inline const QString invoicesPath = shopPath + QStringLiteral("/supplier-invoices");
inline const QString draftsPath = invoicesPath + QStringLiteral("/drafts");

// A draft as the service lists it.
inline Json draft(qint64 id, const char* source, bool confirmed = false, std::optional<qint64> by = std::nullopt) {
    Json d{{"id", id},
           {"source", source},
           {"supplier_name", "Baraka Savdo"},
           {"total_amount", 125000},
           {"line_count", 3},
           {"updated_at", "2024-03-05T10:00:00Z"}};
    if (confirmed) d["confirmed_at"] = "2024-03-05T11:00:00Z";
    if (by) d["created_by"] = Json{{"id", *by}, {"name", "Ali"}};
    return d;
}

inline Json receipt(qint64 id, std::optional<qint64> group, bool cancelled = false, double remaining = 0) {
    Json r{{"id", id},
           {"currency_id", 1},
           {"currency", {{"code", "UZS"}}},
           {"total_amount", 150000},
           {"remaining_amount", remaining},
           {"is_cancelled", cancelled},
           {"supplier", {{"name", "Nur Distribution"}}},
           {"items", Json::array({Json{{"id", id * 10}, {"product_name", "Cola"}}})},
           {"kirim_at", "2024-03-05T10:00:00Z"}};
    if (group) r["delivery_group_id"] = *group;
    return r;
}

inline testkit::Reply listReply(Json items) { return testkit::Reply::json(200, Json{{"data", std::move(items)}}); }

struct Fixture {
    explicit Fixture(QSize size = {1400, 860}) : window(rig, size) {}

    kirim::KirimPage* open(int tab = 0) {
        page = window.setContent(new kirim::KirimPage(rig.container(), tab));
        settle();
        return page;
    }
    void settle() {
        rig.settle();
        rig.tc->settle();
    }
    // The list answers from now on.
    void drafts(Json items) {
        rig.service.handle("GET", draftsPath, [items](const testkit::Request&) { return listReply(items); });
    }
    void receipts(Json items) {
        rig.service.handle("GET", invoicesPath, [items](const testkit::Request&) { return listReply(items); });
    }
    int requests(QByteArrayView method, const QString& path) const { return rig.service.count(method, path); }

    kirimformtest::Rig rig;
    kirimformtest::Window window;
    kirim::KirimPage* page = nullptr;
};

// A click at a point of one row of a list.
inline void clickRow(QListView* list, int row, std::optional<QPoint> at = std::nullopt) {
    const QRect r = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at.value_or(r.center()));
}

}  // namespace kirimpagetest
