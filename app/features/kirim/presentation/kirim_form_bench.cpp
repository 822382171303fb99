// A receiver typing a cost into a long receipt: the goods-receipt form offscreen with 200
// lines, 10 digits typed into line 100's cost field, each timed from its key event until the
// summary's new total is painted (the row writes its line, the form sums every line again and
// the cards follow). Beside it, one repaint of the page as the keys left it: the floor under any
// key. The page runs over the demo service, as the page tests build it.
// Built, not run by CTest: `bench_kirim_form` (medians of 5 runs; add a number of runs).
#include "features/kirim/presentation/kirim_form_cards.h"
#include "features/kirim/presentation/kirim_form_page.h"
#include "features/kirim/presentation/kirim_form_test_support.h"
#include "features/kirim/presentation/kirim_line_row.h"
#include "shared/widgets/text_field.h"
#include "testkit/stall.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
constexpr int kirimBenchLines = 200;
constexpr int kirimBenchLine = 99;  // line 100
constexpr double kirimBenchGoalP95Ms = 16;
const QString kirimBenchTyped = u"1234567890"_s;

struct KirimBench {
    std::unique_ptr<kirimformtest::Rig> rig;
    std::unique_ptr<kirimformtest::Window> window;
    kirim::KirimFormPage* page = nullptr;
    testkit::PaintWatch watch;

    bool start() {
        rig = std::make_unique<kirimformtest::Rig>();
        window = std::make_unique<kirimformtest::Window>(*rig, QSize(1600, 900));
        KirimFormArgs args;
        for (int i = 0; i < kirimBenchLines; ++i)
            args.lines << kirimformtest::productLine(10'000 + i, u"Mahsulot "_s + QString::number(i + 1), u"3"_s,
                                                     u"12000"_s, 1);
        page = window->setContent(new kirim::KirimFormPage(rig->container(), std::move(args)));
        return testkit::pumpUntil(
            [this] {
                return page->form()->capabilities().has_value() && page->form()->usdRate().has_value() &&
                       rig->tc->clock().realWorkInFlight() == 0;
            },
            {&rig->tc->clock()}, 60'000);
    }

    QLineEdit* costField() const {
        const QString key = page->form()->lines().at(kirimBenchLine)->lineKey;
        KirimLineRow* row = page->rowFor(key);
        return row ? row->costField() : nullptr;
    }

    // One run: line 100's cost emptied, then the digits; the time of each.
    QList<double> typeRun(int& changedTotals) {
        QList<double> times;
        QLineEdit* cost = costField();
        if (!cost) {
            std::fprintf(stderr, "kirim_form: line 100 has no cost field\n");
            return times;
        }
        cost->setFocus();
        cost->selectAll();
        QTest::keyClick(cost, Qt::Key_Backspace);
        QCoreApplication::processEvents();
        QLabel* total = page->summaryCard()->totalLabels().value(0);
        if (!total) return times;
        total->installEventFilter(&watch);
        changedTotals = 0;
        for (QChar c : kirimBenchTyped) {
            const QString before = total->text();
            watch.painted = false;
            QElapsedTimer t;
            t.start();
            QTest::keyClick(cost, c.toLatin1());
            if (total->text() != before) {
                ++changedTotals;
                while (!watch.painted && t.elapsed() < 2000) QCoreApplication::processEvents();
            } else {
                QCoreApplication::processEvents();
            }
            times << double(t.nsecsElapsed()) / 1e6;
        }
        total->removeEventFilter(&watch);
        if (decimalText(cost->text()) != kirimBenchTyped)
            std::fprintf(stderr, "kirim_form: the cost reads %s\n", qPrintable(cost->text()));
        return times;
    }

    // The supplier's name typed beside the 200 lines: every key redraws the whole form (the
    // rows only look whether their inputs changed).
    QList<double> nameRun() {
        QList<double> times;
        QLineEdit* name = page->supplierCard()->nameField()->edit();
        name->setFocus();
        name->clear();
        QCoreApplication::processEvents();
        for (QChar c : u"Baraka Savdo"_s) {
            QElapsedTimer t;
            t.start();
            QTest::keyClick(name, c.toLatin1());
            QCoreApplication::processEvents();
            times << double(t.nsecsElapsed()) / 1e6;
        }
        return times;
    }

    double repaint() {
        QElapsedTimer t;
        t.start();
        page->repaint();
        return double(t.nsecsElapsed()) / 1e6;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    widgettest::prepareApplication();
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    KirimBench bench;
    if (!bench.start()) {
        std::fprintf(stderr, "kirim_form: the form never settled\n");
        return 1;
    }
    QList<double> medians, p95s, floors, names;
    bool ok = true;
    for (int i = 0; i < runs; ++i) {
        int changed = 0;
        const QList<double> keys = bench.typeRun(changed);
        ok = ok && keys.size() == kirimBenchTyped.size() && changed == keys.size();
        floors << bench.repaint();
        names << testkit::p95(bench.nameRun());
        medians << testkit::median(keys);
        p95s << testkit::p95(keys);
        std::printf(
            "run %d: %lld keys (%d changed the total), median_ms=%.2f p95_ms=%.2f max_ms=%.2f; repaint floor_ms=%.2f\n",
            i + 1, qlonglong(keys.size()), changed, medians.last(), p95s.last(),
            keys.isEmpty() ? 0 : *std::max_element(keys.begin(), keys.end()), floors.last());
    }
    const double median = testkit::median(medians);
    const double p95 = testkit::median(p95s);
    std::printf("supplier name beside the lines: p95_ms=%.2f\n", testkit::median(names));
    std::printf("goal: p95 at most %.0f ms per key (%s); floor (one repaint of the page) %.2f ms\n",
                kirimBenchGoalP95Ms, p95 <= kirimBenchGoalP95Ms ? "met" : "missed", testkit::median(floors));
    std::printf("kirim_form_keystroke: median_ms=%.2f p95_ms=%.2f\n", median, p95);
    return ok ? 0 : 1;
}
