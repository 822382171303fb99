#pragma once
// The warehouse list exported as it is filtered and sorted: every matching product fetched page
// by page, sorted as the list sorts, named after the filter, and written as a workbook or an A4
// PDF with the same header, columns and totals.
#include "core/network/api_result.h"
#include "core/printer/receipt_pdf_builder.h"
#include "features/sklad/data/product_folders.h"
#include "features/sklad/data/sklad_models.h"
#include "features/sklad/sklad_controller.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QFont>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

inline constexpr int kProductsExportPageSize = 200;
inline constexpr int kProductsExportLimit = 10000;

struct ProductsExportFetch {
    QList<SkladProduct> items;  // server order, each id once
    qint64 total = 0;           // what page 1 reported
    bool capped = false;
};

struct ProductsExportColumns {
    bool retail = true;
    bool wholesale = false;
    bool cost = false;
    bool operator==(const ProductsExportColumns&) const = default;
};

struct ProductsExportMeta {
    QString shopName;
    QString filterText;
    QDateTime generatedAt;
    std::optional<qint64> cappedTotal;
};

// The export's texts, Russian or Uzbek.
struct ProductsExportLabels {
    bool isRussian = false;

    static ProductsExportLabels current();
    QString pick(QStringView ru, QStringView uz) const { return (isRussian ? ru : uz).toString(); }
    QString documentWord() const { return pick(u"Товары", u"Mahsulotlar"); }
    QString count(qint64 n) const;
    QString capped(qint64 shown, qint64 total) const;
    QString page(int n, int pages) const;
};

using ProductsExportPageFetcher = std::function<QCoro::Task<ApiResult<SkladProductPage>>(int page, int perPage)>;

// None when cancelled, asked before each request and once each answer is in.
QCoro::Task<std::optional<ApiResult<ProductsExportFetch>>> fetchAllProductsForExport(
    ProductsExportPageFetcher fetchPage, std::function<bool()> isCancelled,
    std::function<void(int loaded, int total)> onProgress);

// A sorted copy for every sort but none; names compare lower-cased by UTF-16 code units, a
// missing quantity or price counts as 0.
QList<SkladProduct> sortSkladProducts(const QList<SkladProduct>& products, SkladSort sort);

// Wholesale pricing counts as on while the shop information is not loaded.
ProductsExportColumns productsExportColumns(const SkladColumns& shown, std::optional<bool> wholesalePricingEnabled,
                                            bool canViewSklad);
// The name of the query's folder in folders; none without a folder or when it is not listed.
std::optional<QString> productsExportFolderName(const SkladQuery& query, const QList<ProductFolder>& folders);
QString productsExportFilterDescription(const SkladQuery& query, const ProductsExportLabels& labels,
                                        const std::optional<QString>& folderName);
QString productsExportFileName(const SkladQuery& query, const QDateTime& time, const QString& extension,
                               const std::optional<QString>& folderName);
QString productsExportSlug(const QString& text);

// Sums of quantity × last purchase price per currency code ("" for none), in first-seen order.
std::vector<std::pair<QString, double>> productsCostTotals(const QList<SkladProduct>& products);
// "0" when nothing counted; else each sum as money, joined with " · ".
QString productsCostTotalsText(const QList<SkladProduct>& products);

// The capped line, when fewer products were exported than the server counted.
std::optional<QString> productsExportCappedLine(const ProductsExportLabels& labels, const ProductsExportMeta& meta,
                                                qsizetype exported);

// The workbook's bytes; a failure "xlsx encode failed" when it cannot be written.
ApiResult<QByteArray> buildProductsXlsx(const ProductsExportColumns& columns, const QList<ProductFolder>& folders,
                                        const QList<SkladProduct>& products, const ProductsExportLabels& labels,
                                        const ProductsExportMeta& meta);

// The PDF fonts: the sheets' own faces, and a system face for the letters they lack.
struct ProductsPdfTheme {
    PdfFontTheme fonts;
    std::optional<QFont> fallback;
};

QString productsPdfSafeText(QString text, bool hasFallbackFont);
// None when the document cannot be written.
std::optional<QByteArray> buildProductsPdf(const ProductsExportColumns& columns, const QList<ProductFolder>& folders,
                                           bool hasFallbackFont, const QList<SkladProduct>& products,
                                           const ProductsExportLabels& labels, const ProductsExportMeta& meta,
                                           const ProductsPdfTheme& theme);
