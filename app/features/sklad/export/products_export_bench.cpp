// The products export on the demo shop of 10,000 products: the 50 pages fetched over HTTP and
// read, against the workbook and the PDF built from them, in one process.
#include "features/sklad/export/products_export.h"
#include "features/sklad/export/products_export_button.h"
#include "testkit/bench_demo.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <qcoro/qcorotask.h>

#include <cstdio>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

// Each run goes through the whole chain, fetch, sort, workbook and PDF, and adds one time per
// stage to its list; the medians are compared after the last run. A missed goal is only printed,
// while a failed start, fetch or document ends the program with 1.
int main(int argc, char** argv) {
    bench::useOffscreenUnlessNamed();
    QApplication app(argc, argv);
    bench::prepareLook();
    l10n::setLanguage(u"ru");
    const int runs = bench::runsFrom(argc, argv);

    bench::DemoBench world;
    world.demo.seedProducts(10000);
    if (!world.start("products_export")) return 1;

    // The arguments are filled in order, perPage into %1 and page into %2, so page 3 at 200 a page
    // asks for per_page=200&page=3. The lambda holds world by reference, which therefore has to
    // outlive the fetches.
    ProductsExportPageFetcher fetchPage = [&world](int page, int perPage) -> QCoro::Task<ApiResult<SkladProductPage>> {
        const QByteArray body =
            world.get(u"api/mobile/shops/1/inventory/products?per_page=%1&page=%2"_s.arg(perPage).arg(page));
        co_return SkladProductPage::fromJson(Json::parse(body.toStdString()), page);
    };
    const QList<ProductFolder> folders{{1, u"Ichimliklar"_s, 0}, {2, u"Oziq-ovqat"_s, 0}};
    const ProductsExportLabels labels{true};
    const ProductsExportColumns columns{true, true, true};

    QList<double> fetchMs, xlsxMs, pdfMs;
    qsizetype rows = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        // The cancel test answers false throughout and the progress callback is empty, so the time
        // is that of the fetch without a dialog.
        auto fetched = QCoro::waitFor(fetchAllProductsForExport(fetchPage, [] { return false; }, {}));
        fetchMs << t.nsecsElapsed() / 1e6;
        if (!fetched || fetched->isFailure()) {
            std::fprintf(stderr, "products_export: the fetch failed\n");
            return 1;
        }
        // Sorting falls between two timers: the fetch time is already stored and t restarts below,
        // so no stage is charged for it.
        const QList<SkladProduct> products = sortSkladProducts(fetched->data().items, SkladSort::nameAsc);
        rows = products.size();
        ProductsExportMeta meta{u"Demo do'kon"_s, u"Фильтр: Все"_s, QDateTime(QDate(2024, 3, 5), QTime(9, 0)),
                                std::nullopt};

        t.restart();
        const ApiResult<QByteArray> xlsx = buildProductsXlsx(columns, folders, products, labels, meta);
        xlsxMs << t.nsecsElapsed() / 1e6;

        // The fonts are loaded inside the PDF's time, as the button also loads them anew for each
        // PDF.
        t.restart();
        const auto [theme, hasFallback] = loadProductsPdfTheme();
        const std::optional<QByteArray> pdf =
            buildProductsPdf(columns, folders, hasFallback, products, labels, meta, theme);
        pdfMs << t.nsecsElapsed() / 1e6;
        if (xlsx.isFailure() || !pdf) {
            std::fprintf(stderr, "products_export: a document failed\n");
            return 1;
        }
        std::printf("run %d: %lld products, xlsx %lld bytes, pdf %lld bytes\n", run + 1, qlonglong(rows),
                    qlonglong(xlsx.data().size()), qlonglong(pdf->size()));
    }
    const double fetch = bench::median(fetchMs), xlsx = bench::median(xlsxMs), pdf = bench::median(pdfMs);
    // With a median fetch of 400 ms, the workbook meets its goal up to 400 ms and the PDF up to
    // 1200 ms.
    std::printf("goals: xlsx within 1x the fetch (%s), pdf within 3x (%s)\n", xlsx <= fetch ? "met" : "missed",
                pdf <= 3 * fetch ? "met" : "missed");
    std::printf("products_export: fetch_ms=%.0f xlsx_ms=%.0f pdf_ms=%.0f\n", fetch, xlsx, pdf);
    return 0;
}
