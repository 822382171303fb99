// A big AI import draft: 5,000 proposed rows of a clients spreadsheet (some amber cells, some
// errors and notes). It times the bare decode of the service's answer (JSON and the draft's
// readers), showing it (the rows' model and the review with its first paint) and one edit
// shown (a row's value changed as the review's controller lays it over the draft, and the
// repaint). Built, not run by CTest: `bench_ai_import_table` (medians of 5 runs; add a number
// to change). Goals: the first paint within three times the bare decode, an edit within 16 ms.
#include "features/ai_import/data/ai_import_models.h"
#include "features/ai_import/presentation/ai_import_review_table.h"
#include "features/ai_import/presentation/ai_import_rows_model.h"
#include "testkit/bench.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>

#include <cstdio>
#include <string>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace ai_import;

namespace {
constexpr int aiBenchRows = 5000;
constexpr double aiBenchFrameMs = 16;

std::string aiBenchAnswer() {
    Json rows = Json::array();
    for (int i = 0; i < aiBenchRows; ++i) {
        Json row{{"index", i},
                 {"source_row", i + 2},
                 {"status", i % 17 == 0 ? "error" : (i % 5 == 0 ? "update" : "create")},
                 {"fields",
                  {{"name", "Mijoz " + std::to_string(i) + " Abdullayev"},
                   {"phone", "+99890" + std::to_string(1000000 + i)},
                   {"address", "Toshkent, Chilonzor " + std::to_string(i % 30) + "-kvartal"},
                   {"debt_amount", (i % 3) ? Json(1500.5 * i) : Json(12.0)}}}};
        if (i % 7 == 0) row["low_confidence"] = Json::array({"phone"});
        if (i % 17 == 0) row["errors"] = Json::array({"Telefon raqami noto'g'ri"});
        if (i % 11 == 0) row["notes"] = Json::array({"Mavjud mijoz bilan birlashtiriladi"});
        rows.push_back(std::move(row));
    }
    Json draft{{"id", "big"},
               {"status", "ready"},
               {"target", "clients"},
               {"file_name", "mijozlar.xlsx"},
               {"version", 3},
               {"columns",
                {{{"key", "name"}, {"label", "Ism"}},
                 {{"key", "phone"}, {"label", "Telefon"}},
                 {{"key", "address"}, {"label", "Manzil"}},
                 {{"key", "debt_amount"}, {"label", "Qarz"}}}},
               {"rows", std::move(rows)}};
    return Json{{"data", std::move(draft)}}.dump();
}

double aiBenchMs(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }
}  // namespace

int main(int argc, char** argv) {
    bench::useOffscreenUnlessNamed();
    QApplication app(argc, argv);
    bench::prepareLook();
    const int runs = bench::runsFrom(argc, argv);
    const std::string answer = aiBenchAnswer();

    QList<double> decodes;
    QList<double> paints;
    QList<double> edits;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        const std::optional<AiImportDraft> draft = AiImportDraft::tryParse(Json::parse(answer));
        decodes << aiBenchMs(t);
        if (!draft || draft->rows.size() != aiBenchRows) {
            std::fprintf(stderr, "ai_import_table: the draft did not decode\n");
            return 1;
        }

        AiImportReviewTable table({}, {});
        table.resize(1280, 720);
        table.show();
        QCoreApplication::processEvents();
        t.restart();
        table.setDraft(*draft, true, u"UZS"_s);
        table.list()->doItemsLayout();
        table.repaint();
        paints << aiBenchMs(t);

        // One edit as the controller shows it: the draft's rows copied with one laid over.
        t.restart();
        QList<AiImportRow> rows = draft->rows;
        const int at = aiBenchRows / 2;
        Json fields = rows[at].fields();
        fields["phone"] = "+998901112233";
        rows[at] = rows[at].copyWith(AiRowStatus::create, &fields);
        const AiImportDraft edited = draft->copyWith(draft->options, std::move(rows));
        table.setDraft(edited, true, u"UZS"_s);
        table.list()->viewport()->repaint();
        edits << aiBenchMs(t);
        if (table.model()->index(at, 1).data().toString() != u"+998901112233") {
            std::fprintf(stderr, "ai_import_table: the edit was not shown\n");
            return 1;
        }
    }
    const double decode = bench::median(decodes);
    const double paint = bench::median(paints);
    const double edit = bench::median(edits);
    std::printf("ai_import_table: %d rows; goals: paint within 3 x decode (%s), edit within %.0f ms (%s)\n",
                aiBenchRows, paint <= 3 * decode ? "met" : "missed", aiBenchFrameMs,
                edit <= aiBenchFrameMs ? "met" : "missed");
    std::printf("ai_import_table: decode_ms=%.1f paint_ms=%.1f edit_ms=%.1f\n", decode, paint, edit);
    return 0;
}
