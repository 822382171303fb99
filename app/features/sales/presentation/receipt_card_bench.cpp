// The on-screen receipt of a long sale, offscreen: 300 lines in sum and dollars in a scrolled
// column as the receipt dialog holds it. One run opens the receipt and times it until the window
// is painted, then narrows the window by 40 px ten times and times each resize until it is
// painted again (the tables fitted anew). Beside it, one paint of the whole card at once.
// Built, not run by CTest: `bench_receipt_card` (medians of 7; add a number of runs to change).
#include "features/sales/presentation/receipt_card.h"
#include "shared/l10n/l10n.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The narrowing runs from 720 down to 760 - 40 * 10 = 360, so it passes through 520, below which
// the card turns to its compact tables: both layouts are timed.
constexpr int benchStartWidth = 760;
constexpr int benchSteps = 10;
// Both goals only decide between "met" and "MISSED" in the printout; the exit code does not depend
// on them.
constexpr double benchResizeGoalMs = 16;
constexpr double benchFirstPaintGoalMs = 100;

// Takes the list by value because it sorts it. An even count gives the upper of the two middle
// values: of ten resizes v[5], the sixth smallest. An empty list gives 0.
double benchMedian(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Goes through nanoseconds to keep the fraction of a millisecond, which elapsed() would drop.
double benchMs(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

void benchSettle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// 200 lines in sum and 100 in dollars, names short and long, a client with balances in both.
ReceiptData benchReceipt() {
    ReceiptData r;
    r.id = 90817;
    r.currencyCode = u"UZS"_s;
    r.currencyId = 1;
    r.date = QDateTime(QDate(2024, 5, 2), QTime(9, 30));
    r.shop = ReceiptShop{1, u"Baraka savdo — oziq-ovqat va xo'jalik mollari"_s, u"+998901112233"_s, std::nullopt};
    r.client = ReceiptClient{5, u"Abdurahmonov Abdulaziz"_s, u"+998907654321"_s, false};
    r.createdBy = ReceiptCreator{1, u"Sobirova Dilnoza"_s};
    r.qrUrl = u"https://bexlora.uz/r/90817?t=Zx81Qa"_s;
    // Whole numbers in 64 bits: the 200 lines in sum add up to more than 2.4 billion, past a
    // signed 32-bit int.
    qint64 sum = 0;
    double dollars = 0;
    for (int i = 0; i < 300; ++i) {
        ReceiptItem item;
        const bool usd = i % 3 == 2;
        const int quantity = 1 + i % 24;
        item.label = i % 5 == 0 ? u"Kungaboqar yog'i «Oltin vodiy» 5 litr, plastik idishda, 1-nav, partiya %1"_s.arg(i)
                                : u"Mahsulot %1"_s.arg(i);
        if (usd) {
            const double price = 2.5 + i % 7;
            item.expression = u"%1*%2"_s.arg(quantity).arg(price);
            item.result = quantity * price;
            item.currencyId = 2;
            item.currencyCode = u"USD"_s;
            dollars += item.result;
        } else {
            const qint64 price = 1000 + qint64(i) * 7350;
            item.expression = u"%1*%2"_s.arg(quantity).arg(price);
            item.result = double(quantity * price);
            item.currencyId = 1;
            item.currencyCode = u"UZS"_s;
            sum += quantity * price;
        }
        r.items << item;
    }
    r.baseAmount = double(sum);
    r.totals = {ReceiptCurrencyTotal{1, u"UZS"_s, QString::number(sum)},
                ReceiptCurrencyTotal{2, u"USD"_s, QString::number(dollars)}};
    r.clientBalances = {ReceiptCurrencyBalance{u"UZS"_s, 150000, 150000 + double(sum), 0, u"cash"_s},
                        ReceiptCurrencyBalance{u"USD"_s, -20, dollars - 20, 10, u"card"_s}};
    return r;
}

struct BenchRun {
    double firstPaint = 0;
    QList<double> resizes;
    double wholeCard = 0;
    int tables = 0;
};

// Each run makes its own window and card, and the unique_ptr deletes both at the end, so no run
// starts from a card already laid out.
BenchRun benchOnce(const ReceiptData& receipt) {
    BenchRun run;
    auto window = std::make_unique<QWidget>();
    window->resize(benchStartWidth, 900);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* area = new QScrollArea(window.get());
    // Lets the card follow the width of the area; without it, narrowing the window would not fit
    // the tables anew.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    layout->addWidget(area);
    // The empty window is shown and settled before the clock starts, so opening it does not count
    // towards the first paint.
    window->show();
    benchSettle();

    QElapsedTimer t;
    t.start();
    auto* card = new sales::ReceiptCard(receipt);
    area->setWidget(card);
    benchSettle();
    // repaint() paints at once rather than posting an update, so the painting falls inside the
    // measured time.
    window->repaint();
    run.firstPaint = benchMs(t);
    run.tables = card->tableCount();

    for (int step = 1; step <= benchSteps; ++step) {
        t.restart();
        window->resize(benchStartWidth - 40 * step, window->height());
        benchSettle();
        window->repaint();
        run.resizes << benchMs(t);
    }
    // grab() draws the whole card into a pixmap, with the part scrolled out of view that the
    // window's own repaints leave out.
    t.restart();
    (void)card->grab();
    run.wholeCard = benchMs(t);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication, which picks its platform plugin when constructed. A
    // platform already set in the environment is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    theme::loadFonts();
    AppTheme::apply(Brightness::Light);
    l10n::setLanguage(u"uz");
    // Text that is no number reads as 0 and is raised to 1, so there is at least one run.
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;

    const ReceiptData receipt = benchReceipt();
    QList<double> firstPaints, resizes, wholeCards;
    for (int i = 0; i < runs; ++i) {
        const BenchRun run = benchOnce(receipt);
        // Other than two tables means that a different layout was timed, so the bench stops with
        // exit code 1 instead of printing figures that can't be compared.
        if (run.tables != 2) {
            std::fprintf(stderr, "receipt_card: %d item tables instead of 2\n", run.tables);
            return 1;
        }
        firstPaints << run.firstPaint;
        wholeCards << run.wholeCard;
        // Each run is reduced to the median of its ten resizes, and the final figure is the median
        // of those, so a single slow step hardly moves it.
        const double resize = benchMedian(run.resizes);
        resizes << resize;
        QString steps;
        for (const double ms : run.resizes) steps += QString::number(ms, 'f', 1) + u' ';
        std::printf("run %d: first_paint_ms=%.1f resize_ms=%.1f whole_card_paint_ms=%.1f, each resize: %s\n", i + 1,
                    run.firstPaint, resize, run.wholeCard, qPrintable(steps.trimmed()));
    }
    const double firstPaint = benchMedian(firstPaints);
    const double resize = benchMedian(resizes);
    std::printf("whole card painted at once (medians): %.1f ms\n", benchMedian(wholeCards));
    std::printf("goals: first_paint_ms < %.0f %s, resize_ms <= %.0f %s\n", benchFirstPaintGoalMs,
                firstPaint < benchFirstPaintGoalMs ? "met" : "MISSED", benchResizeGoalMs,
                resize <= benchResizeGoalMs ? "met" : "MISSED");
    std::printf("receipt_card: first_paint_ms=%.1f resize_ms=%.1f\n", firstPaint, resize);
    return 0;
}
