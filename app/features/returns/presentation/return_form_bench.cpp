// A long sale coming back: the return form offscreen at 1600 x 900 with a source of 200 lines,
// timed from choosing it in the list until the editor of its lines is painted (the first
// screenful of cards; the time until the last card is there is printed beside it); then the demo
// service's preview of a real sale, timed from its answer until its summary is painted (the time
// the demo took to answer is printed beside it). One repaint of the page is the floor under
// both. The page runs over the test kit's fake service, as the page tests build it.
// Built, not run by CTest: `bench_return_form` (medians of 5 runs; add a number of runs).
#include "features/returns/data/returns_wire.h"
#include "features/returns/presentation/return_form_page.h"
#include "features/returns/presentation/return_form_rows_model.h"
#include "features/returns/presentation/return_form_state.h"
#include "features/returns/presentation/return_form_test_support.h"
#include "features/returns/presentation/return_form_widgets.h"
#include "features/returns/presentation/return_summary.h"
#include "features/returns/presentation/return_widgets.h"
#include "shared/widgets/text_field.h"
#include "testkit/stall.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <cstdio>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int formBenchLines = 200;
constexpr double formBenchGoalMs = 100;

double formBenchMs(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

Json formBenchSource() {
    Json lines = Json::array();
    for (int i = 0; i < formBenchLines; ++i)
        lines.push_back(returnformtest::formLine(1000 + i, "Mahsulot " + std::to_string(i + 1)));
    return returnformtest::formSource(5, "Abdurahmonov Sardor", lines);
}

// Waits until the watched widget has been painted, or two seconds went by.
bool formBenchPainted(testkit::PaintWatch& watch, const QElapsedTimer& since) {
    while (!watch.painted && since.elapsed() < 2000) QCoreApplication::processEvents();
    return watch.painted;
}

// From the choice of the 200-line source to its editor on screen; *all: until the last of its
// line cards is there too.
double formBenchEditor(returnformtest::Rig& rig, testkit::PaintWatch& watch, int* cards, double* all) {
    ReturnFormPage* page = rig.page;
    page->state()->backToChooser();
    QCoreApplication::processEvents();
    page->repaint();
    page->editor()->installEventFilter(&watch);
    watch.painted = false;
    QElapsedTimer t;
    t.start();
    page->state()->choose(0);
    const bool painted = formBenchPainted(watch, t);
    const double ms = formBenchMs(t);
    page->editor()->removeEventFilter(&watch);
    while (page->lineCards().size() < formBenchLines && t.elapsed() < 10'000) QCoreApplication::processEvents();
    *all = formBenchMs(t);
    *cards = painted ? int(page->lineCards().size()) : 0;
    return ms;
}

// From the demo's preview answer to its summary on screen; *answer: the press until the answer
// came (the demo service's own work and the local round trip).
double formBenchSummary(returnformtest::Rig& rig, testkit::PaintWatch& watch, bool* shown, double* answer) {
    ReturnFormPage* page = rig.page;
    if (page->state()->preview()) page->state()->edit();
    QCoreApplication::processEvents();
    page->previewSection()->installEventFilter(&watch);
    watch.painted = false;
    QElapsedTimer t;
    t.start();
    // The answer lands in the state when the request's coroutine resumes; the page builds the
    // summary from there on.
    QElapsedTimer fromAnswer;
    const QMetaObject::Connection landed = QObject::connect(page->state(), &ReturnFormState::changed, [&] {
        if (!page->state()->busy() && !fromAnswer.isValid()) {
            *answer = formBenchMs(t);
            fromAnswer.start();
        }
    });
    page->state()->calculate();
    while (!fromAnswer.isValid() && t.elapsed() < 10'000) QCoreApplication::processEvents();
    QObject::disconnect(landed);
    *shown = fromAnswer.isValid() && page->summary() != nullptr && formBenchPainted(watch, t);
    const double ms = fromAnswer.isValid() ? formBenchMs(fromAnswer) : formBenchMs(t);
    page->previewSection()->removeEventFilter(&watch);
    return ms;
}

double formBenchRepaint(QWidget* page) {
    QElapsedTimer t;
    t.start();
    page->repaint();
    return formBenchMs(t);
}
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    widgettest::prepareApplication();
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    testkit::PaintWatch watch;

    returnformtest::Rig scripted;
    scripted.service.reply("GET", returnformtest::returnsRoute(u"/sources"),
                           testkit::Reply::json(200, returnformtest::formPage(Json::array({formBenchSource()}))));
    scripted.open(u"customer_return"_s, {}, QSize(1600, 900));
    if (scripted.page->model()->rowCount() != 1) {
        std::fprintf(stderr, "return_form: the long source never arrived\n");
        return 1;
    }

    // The demo's first sale that can go back, one piece of its first line.
    returnformtest::Rig demo(std::nullopt, true);
    demo.open(u"customer_return"_s, {}, QSize(1600, 900));
    int sale = -1;
    const QList<Json>& rows = demo.page->state()->rows();
    for (int i = 0; i < rows.size() && sale < 0; ++i) {
        const Json& linked = returnField(rows.at(i), "linked_business");
        if (returnSourceAvailable(rows.at(i)) && !(linked.is_boolean() && linked.get<bool>())) sale = i;
    }
    if (sale < 0) {
        std::fprintf(stderr, "return_form: the demo has no sale to return\n");
        return 1;
    }
    demo.page->state()->choose(sale);
    demo.settle();
    demo.page->lineCards().at(0)->quantityField()->edit()->setText(u"1"_s);

    QList<double> editors, alls, summaries, answers, floors;
    int cards = 0;
    bool shown = true;
    for (int i = 0; i < runs; ++i) {
        double all = 0;
        editors << formBenchEditor(scripted, watch, &cards, &all);
        alls << all;
        floors << formBenchRepaint(scripted.page);
        bool summary = false;
        double answer = 0;
        summaries << formBenchSummary(demo, watch, &summary, &answer);
        answers << answer;
        shown = shown && summary;
        std::printf(
            "run %d: editor_ms=%.1f (all %d line cards after %.1f ms) summary_ms=%.1f%s (the answer after %.1f ms); "
            "repaint floor_ms=%.2f\n",
            i + 1, editors.last(), cards, alls.last(), summaries.last(), summary ? "" : " (no summary)", answers.last(),
            floors.last());
    }
    const double editor = testkit::median(editors);
    const double summary = testkit::median(summaries);
    const double floor = testkit::median(floors);
    std::printf(
        "every line card built after %.0f ms (the first screenful is the editor_ms); the demo answered its "
        "preview after %.0f ms\n",
        testkit::median(alls), testkit::median(answers));
    std::printf(
        "goal: editor_ms at most %.0f ms (%s), summary_ms at most %.0f ms (%s); floor (one repaint of the page) "
        "%.2f ms\n",
        formBenchGoalMs, editor <= formBenchGoalMs ? "met" : "missed", formBenchGoalMs,
        summary <= formBenchGoalMs ? "met" : "missed", floor);
    std::printf("return_form: lines=%d editor_ms=%.0f summary_ms=%.0f\n", cards, editor, summary);
    return cards == formBenchLines && shown ? 0 : 1;
}
