// Timing of an employee's history against the bare decode of its answer: the service sends the
// whole history in one body, so ten years of daily records (3,650) come at once. One run times
// the JSON decode alone, then the decode, the history read from it, the table's rows (the model)
// and the first paint of the table with its row delegate (offscreen).
// Built, not run by CTest: `bench_employee_history` (medians of 5; add a number of runs to
// change). Goal: the first paint within 3 times the bare decode.
#include "features/employees/data/employees_models.h"
#include "features/employees/presentation/employee_transaction_row_delegate.h"
#include "features/employees/presentation/employee_transactions_model.h"
#include "shared/widgets/row_list_view.h"
#include "testkit/bench.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>

#include <cstdio>
#include <memory>
#include <string>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int benchTransactions = 3650;

// One day's record for ten years, newest first, as the service writes them: incomes and payouts,
// some taken from the cash register, some without a description or a user.
QByteArray historyBody() {
    Json list = Json::array();
    const QDateTime last(QDate(2025, 3, 1), QTime(18, 0));
    double earned = 0, paid = 0;
    for (int i = 0; i < benchTransactions; ++i) {
        const bool income = i % 3 != 0;
        const double amount = income ? 150000.0 + (i * 7919) % 90000 : 250000.5 + (i * 104729) % 400000;
        (income ? earned : paid) += amount;
        Json t{{"transaction_id", 100000 - i},
               {"deduct_from_cash", !income && i % 2 == 0},
               {"type", income ? "kirim" : "chiqim"},
               {"amount", amount},
               {"created_at", last.addDays(-i).toString(u"yyyy-MM-ddTHH:mm:ss"_s).toStdString()}};
        t["description"] = i % 5 == 0 ? Json(nullptr) : Json("Kunlik ish haqi, " + std::to_string(i) + "-kun");
        t["user_name"] = i % 7 == 0 ? Json(nullptr) : Json("Demo Egasi");
        list.push_back(std::move(t));
    }
    const std::string text = Json{{"data",
                                   {{"total_earned", earned},
                                    {"total_paid", paid},
                                    {"balance", earned - paid},
                                    {"currency_code", "UZS"},
                                    {"can_deduct_from_cash", true},
                                    {"transactions", list}}}}
                                 .dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

double benchMs(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

double firstPaint(const QByteArray& body, int* rows) {
    QElapsedTimer t;
    t.start();
    const Json json = Json::parse(body.begin(), body.end(), nullptr, false);
    employees::EmployeeTransactionHistory history = employees::EmployeeTransactionHistory::fromJson(json.at("data"));
    std::unique_ptr<QListView> view(rowListView(nullptr, u"employeeTransactions"_s));
    view->setUniformItemSizes(true);
    view->resize(1000, 560);
    auto* model = new employees::EmployeeTransactionsModel(view.get());
    view->setItemDelegate(new employees::EmployeeTransactionRowDelegate(view.get()));
    model->setHistory(history.currencyCode, std::move(history.transactions), true, false);
    view->setModel(model);
    (void)view->grab();
    *rows = model->rowCount();
    return benchMs(t);
}
}  // namespace

int main(int argc, char** argv) {
    bench::useOffscreenUnlessNamed();
    QApplication app(argc, argv);
    bench::prepareLook();
    const int runs = bench::runsFrom(argc, argv);
    const QByteArray body = historyBody();

    QList<double> floor, shown;
    int rows = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        const Json bare = Json::parse(body.begin(), body.end(), nullptr, false);
        floor << benchMs(t);
        if (!bare.is_object()) {
            std::fprintf(stderr, "employee_history: the answer is not JSON\n");
            return 1;
        }
        shown << firstPaint(body, &rows);
        QCoreApplication::processEvents();
    }
    if (rows != benchTransactions) {
        std::fprintf(stderr, "employee_history: the table holds %d rows\n", rows);
        return 1;
    }
    const double f = bench::median(floor);
    const double s = bench::median(shown);
    std::printf("employee_history: %lld bytes, first paint %.1f ms, %.2f x the decode (goal 3)\n",
                qlonglong(body.size()), s, s / f);
    std::printf("employee_history: rows=%d json_floor_ms=%.1f first_paint_ms=%.1f\n", rows, f, s);
    return 0;
}
