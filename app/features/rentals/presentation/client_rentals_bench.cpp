// Timing of a client's rental list against the bare decode of its answer: the service sends the
// whole list at once, without paging, so a client with 2,000 agreements comes in one body. One
// run times the JSON decode alone, then the agreements read from the answer, the section's rows
// (the model) and the first paint of its list with the row delegate (offscreen).
// Built, not run by CTest: `bench_client_rentals` (medians of 5; add a number of runs to change).
#include "features/rentals/data/rentals_models.h"
#include "features/rentals/presentation/client_rentals_list_model.h"
#include "features/rentals/presentation/client_rentals_row_delegate.h"
#include "shared/widgets/row_list_view.h"
#include "testkit/bench.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int benchAgreements = 2000;

// The answer the service gives for one client: every shape the readers accept, mixed as a long
// history would mix them (texts and numbers, a currency as a code or an object, ids as texts).
QByteArray clientRentalsBody() {
    const char* frequencies[] = {"daily", "weekly", "monthly", "yearly"};
    const char* statuses[] = {"active", "completed", "cancelled", "active", "active"};
    const char* objects[] = {"Ombor 2", "Chilonzor, 2-xonali kvartira", "Generator 5 kVt", "Beton qorgich",
                             "Savdo rastasi, Chorsu bozori, 3-qator"};
    Json data = Json::array();
    for (int i = 1; i <= benchAgreements; ++i) {
        Json row{{"id", i % 7 == 0 ? Json(std::to_string(i)) : Json(i)},
                 {"customer_name", "Aziz Karimov"},
                 {"property_name", std::string(objects[i % 5]) + " #" + std::to_string(i)},
                 {"rental_frequency", frequencies[i % 4]},
                 {"rate_per_period", i % 3 == 0 ? Json(150000 + i) : Json(std::to_string(1500000 + i * 10))},
                 {"total_paid", i % 2 == 0 ? Json(std::to_string(i * 25000)) : Json(i * 25000.5)},
                 {"created_at", QStringLiteral("2025-%1-%2T09:30:00")
                                    .arg(1 + i % 12, 2, 10, QChar(u'0'))
                                    .arg(1 + i % 28, 2, 10, QChar(u'0'))
                                    .toStdString()},
                 {"document_id", i % 4 == 0 ? Json(nullptr) : Json("IJ-" + std::to_string(100000 + i))},
                 {"status", statuses[i % 5]}};
        row["currency"] = i % 2 == 0 ? Json{{"id", 1}, {"code", "UZS"}} : Json("USD");
        data.push_back(std::move(row));
    }
    const std::string text = Json{{"data", data}}.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

double decodeOnly(const QByteArray& body) {
    QElapsedTimer t;
    t.start();
    const Json json = Json::parse(body.begin(), body.end(), nullptr, false);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!json.is_object()) std::fprintf(stderr, "client_rentals: the answer is not JSON\n");
    return ms;
}

struct Steps {
    double decode = 0, read = 0, model = 0, paint = 0;
};

double decodeToFirstPaint(const QByteArray& body, int* rows, Steps* steps) {
    QElapsedTimer t;
    t.start();
    auto lap = [&t, last = qint64(0)]() mutable {
        const qint64 now = t.nsecsElapsed();
        return double(now - std::exchange(last, now)) / 1e6;
    };
    const Json json = Json::parse(body.begin(), body.end(), nullptr, false);
    steps->decode = lap();
    QList<RentalItem> items = rentalItemsFromBody(json);
    steps->read = lap();
    // The section's list as the section builds it.
    std::unique_ptr<QListView> view(rowListView(nullptr, u"rentalsList"_s));
    view->setUniformItemSizes(true);
    view->resize(1000, 560);
    auto* model = new ClientRentalsListModel(view.get());
    view->setItemDelegate(new ClientRentalsRowDelegate(view.get(), model));
    model->setItems(std::move(items));
    view->setModel(model);
    steps->model = lap();
    (void)view->grab();
    steps->paint = lap();
    *rows = model->rowCount();
    return double(t.nsecsElapsed()) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
    bench::useOffscreenUnlessNamed();
    QApplication app(argc, argv);
    bench::prepareLook();
    const int runs = bench::runsFrom(argc, argv);

    const QByteArray body = clientRentalsBody();
    const QList<RentalItem> check = rentalItemsFromBody(Json::parse(body.begin(), body.end(), nullptr, false));
    std::printf("client_rentals: %lld agreements, %lld bytes\n", qlonglong(check.size()), qlonglong(body.size()));
    if (check.size() != benchAgreements) {
        std::fprintf(stderr, "client_rentals: the readers gave %lld agreements\n", qlonglong(check.size()));
        return 1;
    }

    QList<double> decode;
    QList<double> shown;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        decode << decodeOnly(body);
        Steps steps;
        shown << decodeToFirstPaint(body, &rows, &steps);
        std::printf("run %d: decode_ms=%.1f shown_ms=%.1f (decode %.1f, read %.1f, model %.1f, paint %.1f) rows=%d\n",
                    i + 1, decode.last(), shown.last(), steps.decode, steps.read, steps.model, steps.paint, rows);
        QCoreApplication::processEvents();
    }
    const double d = bench::median(decode);
    const double s = bench::median(shown);
    std::printf("client_rentals: rows=%d decode_ms=%.0f shown_ms=%.0f ratio=%.2f\n", rows, d, s, s / d);
    return 0;
}
