/*
 * Checks the product export from end to end: fetching page by page, sorting, building file names
 * and filter lines, and writing the workbook and the PDF. A fake page source feeds the fetch and
 * counts requests, so the tests can check how many pages were asked for and when the fetch
 * stopped. Built files are not compared byte by byte: the workbook is read back through Python's
 * openpyxl as lines of text, and the PDF through the pdftest helpers. Both document tests build on
 * the same three mixed products, so changing one of those moves the expected cells, totals and
 * page texts together.
 */
#include "features/sklad/export/products_export.h"

#include "core/printer/pdf_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <qcoro/qcorotask.h>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// An empty name becomes "P" and the id, so product(7) is "P7". Passing nullopt for the quantity
// means stock is unknown: hasQuantity is false and quantity is left at 0, which differs from a
// known stock of 0.
SkladProduct product(qint64 id, QString name = {}, std::optional<double> quantity = 1) {
    SkladProduct p;
    p.id = id;
    p.name = name.isEmpty() ? u"P"_s + QString::number(id) : name;
    p.hasQuantity = quantity.has_value();
    p.quantity = quantity.value_or(0);
    return p;
}

// The price stays optional here, so a row without one can be sorted against rows that have one.
SkladProduct sortRow(qint64 id, const char* name, double quantity, std::optional<double> price) {
    SkladProduct p = product(id, QString::fromUtf8(name), quantity);
    p.price = price;
    return p;
}

// Pages of 200 over ids first..first+count-1; step lets pages overlap.
struct FakeSource {
    // count is how many products exist and total is what the answers claim. They are separate so
    // that a test can claim a nonsense total, such as -3, for five real products.
    qint64 count = 0;
    qint64 total = 0;
    // The distance between the first rows of two neighbouring pages. With 150 and 200 rows a page,
    // page 1 holds ids 1..200 and page 2 holds 151..350, so 151..200 arrive twice.
    int step = 200;
    int requests = 0;
    std::function<void()> onRequest;

    // The returned function keeps a pointer to this object, so the source must stay alive and in
    // place until the fetch is over. The tests hold it in a local and wait for the result.
    ProductsExportPageFetcher fetcher() {
        return [this](int page, int perPage) -> QCoro::Task<ApiResult<SkladProductPage>> {
            // Counted before onRequest runs, so the callback sees the number of the request being
            // served. The cancel test relies on this to act during request 2.
            ++requests;
            if (onRequest) onRequest();
            SkladProductPage out;
            out.currentPage = page;
            out.total = total;
            const qint64 from = qint64(page - 1) * step;
            // The last page is cut at count: with 450 products and a step of 200, page 3 starts at
            // offset 400 and holds 50 rows. A page starting past the end comes back empty.
            for (qint64 i = from; i < std::min(count, from + perPage); ++i) out.items << product(i + 1);
            // Division rounded up, and at least 1, so an empty source still reports one page. For
            // 450 products, a step of 200 gives 649 / 200 = 3, and a step of 150 gives 599 / 150 =
            // 3.
            out.lastPage = int(std::max<qint64>(1, (count + step - 1) / step));
            co_return out;
        };
    }
};

// Runs the script with the path as sys.argv[1]. A timeout of 60 seconds, a failed start or a
// non-zero exit gives an empty string, so a missing openpyxl shows up in the tests as missing
// cells, with Python's own message in the warning above them.
QString runPython(const QString& script, const QString& path) {
    QProcess python;
    python.start(QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s, {u"-c"_s, script, path});
    if (!python.waitForFinished(60'000) || python.exitCode() != 0) {
        qWarning().noquote() << python.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(python.readAllStandardOutput());
}

// Every written cell as "A1=<type>:<value>", one a line.
QStringList xlsxCells(const QByteArray& bytes) {
    // The folder is removed when this function returns, which is after Python has finished
    // reading.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"x.xlsx"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(bytes);
    // Closing writes out what QFile still buffers; without it Python could open a truncated
    // workbook.
    file.close();
    // Prints the sheet title, the widths of columns A to I, then the cells that hold a value.
    // Formulas are loaded as formulas, with type f, so a name starting with "=" is proved to be
    // plain text by its type s. Bold cells end in |bold, and cells with a number format other than
    // General in |fmt.
    const QString out = runPython(
        u"import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "print('SHEET=' + ws.title)\n"
        "for k in 'ABCDEFGHI': print('W' + k + '=' + str(ws.column_dimensions[k].width))\n"
        "for row in ws.iter_rows():\n"
        "  for c in row:\n"
        "    if c.value is not None: print(c.coordinate + '=' + c.data_type + ':' + str(c.value) "
        "+ ('|bold' if c.font.b else '') + ('|fmt' if c.number_format != 'General' else ''))\n"_s,
        path);
    return out.split(u'\n', Qt::SkipEmptyParts);
}

// Falls back to a default font theme when the Gilroy one can't be had, so the PDF tests still run.
ProductsPdfTheme plainPdfTheme() {
    const std::optional<PdfFontTheme> fonts = ReceiptPdfBuilder::pdfGilroyTheme();
    return {fonts.value_or(PdfFontTheme{}), std::nullopt};
}

QList<SkladProduct> mixedProducts() {
    // The name looks like a formula, to show that it is written as text. Its cost is 4 x 10000 =
    // 40000 UZS.
    SkladProduct a = product(1, u"=SUM(A1:A2)"_s, 4);
    a.code = u"A-1"_s;
    a.barcode = u"4780000000011"_s;
    a.unitShortName = u"dona"_s;
    a.price = 12000;
    a.lastPurchasePrice = 10000;
    a.currencyCode = u"UZS"_s;
    // Given in reverse on purpose: the workbook is expected to show "Ichimliklar, Choy", the order
    // of the folder list and not of these ids.
    a.folderIds = {2, 1};
    // Has a purchase price but no known stock, so it adds nothing to the cost total.
    SkladProduct b = product(2, u"Oʻzbek choy"_s, std::nullopt);
    // Code and barcode are equal, and the export shows the value once, as "B" and not "B · B".
    b.code = u"B"_s;
    b.barcode = u"B"_s;
    b.lastPurchasePrice = 3;
    b.currencyCode = u"USD"_s;
    // A fractional stock and a barcode without a code. Its cost is 2.5 x 4 = 10 USD.
    SkladProduct c = product(3, u"Kofe"_s, 2.5);
    c.barcode = u"999"_s;
    c.price = 7.5;
    c.wholesalePrice = 6;
    c.lastPurchasePrice = 4;
    c.currencyCode = u"USD"_s;
    return {a, b, c};
}

const QList<ProductFolder> folders{{1, u"Ichimliklar"_s, 0}, {2, u"Choy"_s, 0}};

// The filter text is passed ready-made, so it stays Russian even where a test builds the Uzbek
// document. The hour and minute have one digit each, to show the padding in "09:07".
ProductsExportMeta meta(QString shop = u"Shop"_s, std::optional<qint64> cappedTotal = std::nullopt) {
    return {shop, u"Фильтр: Все"_s, QDateTime(QDate(2024, 3, 5), QTime(9, 7)), cappedTotal};
}

}  // namespace

// QtTest runs the private slots as tests and calls the slot with the same name plus _data first,
// to fill the table that QFETCH reads.
class ProductsExportTest : public QObject {
    Q_OBJECT
private slots:
    void fetching_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("capped");
        QTest::addColumn<int>("requests");
        QTest::newRow("nothing matches") << 0LL << 0LL << 200 << 0 << false << 1;
        QTest::newRow("three pages") << 450LL << 450LL << 200 << 450 << false << 3;
        // The three pages bring 200 + 200 + 150 = 550 rows, of which 100 are repeats, leaving 450
        // items.
        QTest::newRow("overlapping pages") << 450LL << 450LL << 150 << 450 << false << 3;
        // Reaching the limit counts as capped even when nothing was left out. The document decides
        // from the total whether to say so, as theCappedLine checks.
        QTest::newRow("exactly the limit") << 10000LL << 10000LL << 200 << 10000 << true << 50;
        // The source has 51 pages here, but the fetch must stop once 50 x 200 rows have filled the
        // limit.
        QTest::newRow("one over the limit") << 10001LL << 10001LL << 200 << 10000 << true << 50;
    }
    void fetching() {
        QFETCH(qint64, count);
        QFETCH(qint64, total);
        QFETCH(int, step);
        QFETCH(int, items);
        QFETCH(bool, capped);
        QFETCH(int, requests);
        FakeSource source{count, total, step};
        QList<std::pair<int, int>> progress;
        auto result = QCoro::waitFor(fetchAllProductsForExport(
            source.fetcher(), [] { return false; },
            [&](int l, int t) {
                progress << std::pair{l, t};
            }));
        // Two layers: an empty optional means the fetch was cancelled, while a failed request is a
        // value that holds a failure.
        QVERIFY(result && result->isSuccess());
        const ProductsExportFetch& got = result->data();
        QCOMPARE(got.items.size(), items);
        QCOMPARE(got.capped, capped);
        QCOMPARE(got.total, total);
        QCOMPARE(source.requests, requests);
        QSet<qint64> ids;
        for (qsizetype i = 0; i < got.items.size(); ++i) {
            // Comparing each id with its position catches a repeated row, a gap and a changed
            // order at once.
            QCOMPARE(got.items[i].id, i + 1);  // first positions kept, server order
            ids.insert(got.items[i].id);
        }
        QCOMPARE(ids.size(), items);
        // Progress is reported once per answered page, including the single page of an empty
        // result.
        QCOMPARE(progress.size(), requests);
        // The reported total is held to the limit too: for 10001 matching products the bar must
        // run to 10000, or it would never fill.
        for (const auto& [l, t] : progress) QVERIFY(l <= 10000 && t <= 10000 && t >= 0);
    }

    void progressClampsANegativeTotal() {
        FakeSource source{5, -3};
        QList<std::pair<int, int>> progress;
        auto result = QCoro::waitFor(fetchAllProductsForExport(
            source.fetcher(), [] { return false; },
            [&](int l, int t) {
                progress << std::pair{l, t};
            }));
        QVERIFY(result && result->isSuccess());
        // The loaded count is the real 5, while the claimed -3 is raised to 0.
        QCOMPARE(progress, (QList<std::pair<int, int>>{{5, 0}}));
    }

    void cancellingAndFailing() {
        // A cancel while page 2 is in flight drops it and everything before it.
        bool cancelled = false;
        FakeSource source{450, 450};
        // True during request 2 and false again on a third, so the fetch has to notice the cancel
        // before it asks for page 3.
        source.onRequest = [&] { cancelled = source.requests == 2; };
        // The progress callback is left empty, which the fetch must accept.
        auto result = QCoro::waitFor(fetchAllProductsForExport(source.fetcher(), [&] { return cancelled; }, {}));
        QVERIFY(!result.has_value());
        QCOMPARE(source.requests, 2);

        // A cancel before the first request asks for nothing.
        FakeSource idle{450, 450};
        QVERIFY(!QCoro::waitFor(fetchAllProductsForExport(idle.fetcher(), [] { return true; }, {})).has_value());
        QCOMPARE(idle.requests, 0);

        int calls = 0;
        // Announces three pages and fails on the second. Two calls in total show that the fetch
        // neither repeats the failed page nor goes on to the third.
        ProductsExportPageFetcher failing = [&](int page, int) -> QCoro::Task<ApiResult<SkladProductPage>> {
            ++calls;
            if (page == 2) co_return ApiFailure{ApiFailureKind::network, u"Internetga ulanib bo'lmadi"_s, {}, {}};
            SkladProductPage p;
            p.items << product(1);
            p.lastPage = 3;
            co_return p;
        };
        auto failed = QCoro::waitFor(fetchAllProductsForExport(failing, [] { return false; }, {}));
        // The product from page 1 is not handed over as a partial result; the caller gets the
        // failure with its message unchanged.
        QVERIFY(failed && failed->isFailure());
        QCOMPARE(failed->failure().message, u"Internetga ulanib bo'lmadi"_s);
        QCOMPARE(calls, 2);
    }

    void theListSort_data() {
        // The sort travels through the table as an int and is cast back in theListSort.
        QTest::addColumn<int>("sort");
        QTest::addColumn<QList<qint64>>("order");
        QTest::newRow("none") << int(SkladSort::none) << QList<qint64>{1, 2, 3, 4};
        QTest::newRow("name ignoring case") << int(SkladSort::nameAsc) << QList<qint64>{2, 4, 1, 3};
        QTest::newRow("quantity up") << int(SkladSort::quantityAsc) << QList<qint64>{3, 1, 4, 2};
        QTest::newRow("quantity down") << int(SkladSort::quantityDesc) << QList<qint64>{2, 4, 1, 3};
        // The missing price of row 2 sorts as 0, before row 4 with 1, then 500 and 900.
        QTest::newRow("price up, none as 0") << int(SkladSort::priceAsc) << QList<qint64>{2, 4, 3, 1};
        QTest::newRow("price down") << int(SkladSort::priceDesc) << QList<qint64>{1, 3, 4, 2};
    }
    void theListSort() {
        QFETCH(int, sort);
        QFETCH(QList<qint64>, order);
        const QList<SkladProduct> rows{sortRow(1, "non", 2, 900), sortRow(2, "Ayron", 9, std::nullopt),
                                       sortRow(3, "sut", 0, 500), sortRow(4, "Banan", 5, 1)};
        QList<qint64> got;
        for (const SkladProduct& p : sortSkladProducts(rows, SkladSort(sort))) got << p.id;
        QCOMPARE(got, order);
        QCOMPARE(rows.first().id, 1);  // the given list stays as it was
    }

    void fileNames_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("inStock");
        QTest::addColumn<bool>("outOfStock");
        QTest::addColumn<std::optional<qint64>>("folder");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("name");
        // The parts come in the order stock, folder, search, date. Both stock flags are set and
        // the out-of-stock one wins, giving "tugagan".
        QTest::newRow("the whole filter") << u"кола"_s << true << true << std::optional<qint64>(1) << u"xlsx"_s
                                          << u"mahsulotlar_tugagan_ichimliklar_kola_2024-03-05.xlsx"_s;
        QTest::newRow("no filter") << QString() << false << false << std::optional<qint64>() << u"pdf"_s
                                   << u"mahsulotlar_2024-03-05.pdf"_s;
        // The search leaves an empty slug, so its part is dropped along with its underscore.
        QTest::newRow("punctuation only") << u" ?!.,"_s << true << false << std::optional<qint64>() << u"pdf"_s
                                          << u"mahsulotlar_mavjud_2024-03-05.pdf"_s;
        // Folder 77 is not in the shop's list, so its id stands in for the name.
        QTest::newRow("unknown folder") << QString() << false << false << std::optional<qint64>(77) << u"pdf"_s
                                        << u"mahsulotlar_77_2024-03-05.pdf"_s;
    }
    void fileNames() {
        QFETCH(QString, search);
        QFETCH(bool, inStock);
        QFETCH(bool, outOfStock);
        QFETCH(std::optional<qint64>, folder);
        QFETCH(QString, extension);
        QFETCH(QString, name);
        SkladQuery q;
        q.search = search;
        q.inStockOnly = inStock;
        q.outOfStock = outOfStock;
        q.folderId = folder;
        const QList<ProductFolder> shop{{1, u"Ичимликлар"_s, 0}};
        // One minute before midnight, and the name must still carry the same day.
        const QDateTime at(QDate(2024, 3, 5), QTime(23, 59));
        QCOMPARE(productsExportFileName(q, at, extension, productsExportFolderName(q, shop)), name);
    }

    void aLongSearchIsCut() {
        // The units put the cut at different places. "mahsulotlar_" takes 12 characters, so a cut
        // at 80 leaves 68 for the search: "ab-" and "abcd " end there on a letter, while "a_" ends
        // on a separator, which is trimmed to give 79.
        for (const QString& unit : {u"ab-"_s, u"a_"_s, u"abcd "_s}) {
            SkladQuery q;
            q.search = unit.repeated(100).left(100);
            const QString name = productsExportFileName(q, QDateTime(QDate(2024, 3, 5), QTime()), u"pdf"_s, {});
            // The date and extension stay whole; the limit of 80 applies to what stands before
            // them.
            QVERIFY(name.endsWith(u"_2024-03-05.pdf"_s));
            const QString before = name.chopped(u"_2024-03-05.pdf"_s.size());
            QVERIFY2(before.size() <= 80 && !before.endsWith(u'-') && !before.endsWith(u'_'), qPrintable(name));
            // A lower bound, so that cutting far too much would fail as well.
            QVERIFY(before.size() >= 79);
        }
    }

    void slugs_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("slug");
        QTest::newRow("cyrillic and digits") << u"Молоко 1л"_s << u"moloko-1l"_s;
        // An apostrophe separates like a space does, hence "o-zbek".
        QTest::newRow("apostrophe") << u"O'zbek choy"_s << u"o-zbek-choy"_s;
        // The hard sign vanishes without leaving a dash, so "Объём" becomes "obyom" in one piece.
        QTest::newRow("uzbek letters, hard sign") << u"Қовоқ ғўшт ҳа Объём Щи"_s << u"qovoq-gosht-ha-obyom-shi"_s;
        QTest::newRow("edges only punctuation") << u"--!Чай!--"_s << u"chay"_s;
        // Signs that have no letter of their own and punctuation leave an empty string, which
        // callers must be ready for.
        QTest::newRow("nothing left") << u"ъь ?"_s << QString();
    }
    void slugs() {
        QFETCH(QString, text);
        QFETCH(QString, slug);
        QCOMPARE(productsExportSlug(text), slug);
    }

    // One query is built up step by step, so the in-stock flag is still set when the out-of-stock
    // one is added and wins. A folder with no name given is shown as "#9", and the search is
    // trimmed.
    void filterLines() {
        SkladQuery q;
        const ProductsExportLabels ru{true}, uz{false};
        QCOMPARE(productsExportFilterDescription(q, ru, {}), u"Фильтр: Все"_s);
        q.inStockOnly = true;
        QCOMPARE(productsExportFilterDescription(q, uz, {}), u"Filtr: Mavjud"_s);
        q.outOfStock = true;
        q.folderId = 9;
        q.search = u"  cola "_s;
        QCOMPARE(productsExportFilterDescription(q, ru, {}), u"Фильтр: Закончились · Категория: #9 · Поиск: cola"_s);
        QCOMPARE(productsExportFilterDescription(q, uz, u"Choy"_s),
                 u"Filtr: Tugagan · Kategoriya: Choy · Qidiruv: cola"_s);
    }

    void columns() {
        // Without wholesale pricing the retail column is always there and wholesale never.
        QCOMPARE(productsExportColumns({false, true}, false, false), (ProductsExportColumns{true, false, false}));
        // Not loaded counts as enabled.
        QCOMPARE(productsExportColumns({false, true}, std::nullopt, true), (ProductsExportColumns{false, true, true}));
        // With wholesale pricing on, the choice is kept as made: retail alone.
        QCOMPARE(productsExportColumns({true, false}, true, false), (ProductsExportColumns{true, false, false}));
    }

    void costTotals() {
        QCOMPARE(productsCostTotalsText({}), u"0"_s);
        QList<SkladProduct> list = mixedProducts();
        // Has no currency, so its 3 x 2.5 = 7.5 forms a sum of its own under an empty code.
        SkladProduct none = product(4, u"x"_s, 3);
        none.lastPurchasePrice = 2.5;
        list << none;
        // A purchase price of 0 adds no sum, so EUR does not appear in the result.
        SkladProduct zero = product(5, u"y"_s, 3);
        zero.lastPurchasePrice = 0;
        zero.currencyCode = u"EUR"_s;
        list << zero;
        const auto sums = productsCostTotals(list);
        QCOMPARE(sums.size(), size_t(3));
        QCOMPARE(sums[0], (std::pair<QString, double>{u"UZS"_s, 40000}));
        QCOMPARE(sums[1], (std::pair<QString, double>{u"USD"_s, 10}));
        QCOMPARE(sums[2], (std::pair<QString, double>{QString(), 7.5}));
        // UZS is written without decimals and with grouped thousands, the others with two
        // decimals. A sum without a currency is a bare number.
        QCOMPARE(productsCostTotalsText(list), u"40 000 UZS · 10.00 USD · 7.50"_s);
    }

    void theWorkbook() {
        const QStringList cells =
            xlsxCells(buildProductsXlsx({true, true, true}, folders, mixedProducts(), {true}, meta()).data());
        // The expected layout is title, filter and date in rows 1 to 3, an empty row, the header
        // in row 5, products in 6 to 8, an empty row, then the two total lines.
        const QSet<QString> set(cells.begin(), cells.end());
        for (const QString& want : {u"SHEET=Товары"_s,
                                    u"A1=s:Shop — Товары|bold"_s,
                                    u"A2=s:Фильтр: Все"_s,
                                    u"A3=s:Дата: 05.03.2024 09:07"_s,
                                    u"A5=s:№|bold"_s,
                                    u"B5=s:Название товара|bold"_s,
                                    u"J5=s:Валюта|bold"_s,
                                    u"A6=n:1"_s,
                                    u"B6=s:=SUM(A1:A2)"_s,
                                    u"C6=s:A-1 · 4780000000011"_s,
                                    u"D6=s:Ichimliklar, Choy"_s,
                                    u"E6=n:4"_s,
                                    u"F6=s:dona"_s,
                                    u"G6=n:12000"_s,
                                    u"I6=n:10000"_s,
                                    u"J6=s:UZS"_s,
                                    u"B7=s:Oʻzbek choy"_s,
                                    u"C7=s:B"_s,
                                    u"C8=s:999"_s,
                                    u"E8=n:2.5"_s,
                                    u"G8=n:7.5"_s,
                                    u"H8=n:6"_s,
                                    u"I8=n:4"_s,
                                    u"I7=n:3"_s,
                                    u"A10=s:Итого: 3 товаров|bold"_s,
                                    u"A11=s:Себестоимость остатка: 40 000 UZS · 10.00 USD|bold"_s}) {
            QVERIFY2(set.contains(want), qPrintable(want + u"\n"_s + cells.join(u'\n')));
        }
        // Row 7 has no stock and no prices: the cells are not there; no number carries a format.
        for (const QString& absent : {u"E7="_s, u"G7="_s, u"H7="_s, u"D7="_s, u"F7="_s, u"A4="_s, u"A9="_s})
            QVERIFY2(!std::any_of(cells.begin(), cells.end(), [&](const QString& c) { return c.startsWith(absent); }),
                     qPrintable(absent));
        // Numbers must stay plain: 12000 is stored as a number with the General format, not as
        // grouped text.
        QVERIFY(!cells.join(u'\n').contains(u"|fmt"_s));
    }

    void workbookWidths() {
        const QStringList cells =
            xlsxCells(buildProductsXlsx({true, false, true}, {}, {product(1)}, {false}, meta(QString())).data());
        // The file holds each width with the writer's padding of 0.7109375 characters.
        for (const QString& want :
             {u"WA=6.7109375"_s, u"WB=40.7109375"_s, u"WC=18.7109375"_s, u"WD=22.7109375"_s, u"WE=10.7109375"_s,
              u"WF=8.7109375"_s, u"WG=15.7109375"_s, u"WH=15.7109375"_s, u"WI=9.7109375"_s, u"A1=s:Mahsulotlar|bold"_s,
              u"SHEET=Mahsulotlar"_s, u"G5=s:Dona narxi|bold"_s, u"H5=s:Tannarxi|bold"_s, u"I5=s:Valyuta|bold"_s,
              u"A8=s:Jami: 1 ta mahsulot|bold"_s, u"A9=s:Qoldiq tannarxi: 0|bold"_s})
            QVERIFY2(cells.contains(want), qPrintable(want + u"\n"_s + cells.join(u'\n')));
    }

    void theCappedLine_data() {
        QTest::addColumn<int>("exported");
        QTest::addColumn<std::optional<qint64>>("cappedTotal");
        QTest::addColumn<bool>("shown");
        QTest::newRow("12000 matching") << 10000 << std::optional<qint64>(12000) << true;
        // The limit was reached but nothing is missing, so the line must not appear.
        QTest::newRow("exactly 10000") << 10000 << std::optional<qint64>(10000) << false;
        QTest::newRow("not capped") << 500 << std::optional<qint64>() << false;
    }
    void theCappedLine() {
        QFETCH(int, exported);
        QFETCH(std::optional<qint64>, cappedTotal);
        QFETCH(bool, shown);
        QList<SkladProduct> list;
        for (int i = 1; i <= exported; ++i) list << product(i);
        for (bool ru : {true, false}) {
            const QStringList cells =
                xlsxCells(buildProductsXlsx({true, false, false}, {}, list, {ru}, meta(u"Shop"_s, cappedTotal)).data());
            const QString line = ru ? u"A4=s:Показаны первые 10000 из 12000 товаров"_s
                                    : u"A4=s:12000 ta mahsulotdan birinchi 10000 tasi"_s;
            QCOMPARE(cells.contains(line), shown);
            // The capped line takes row 4 and pushes the header from row 5 to row 6, keeping an
            // empty row between them.
            QCOMPARE(cells.contains((shown ? u"A6"_s : u"A5"_s) + u"=s:№|bold"_s), true);
            // The total stands after the products and one empty row: with the line shown, products
            // fill rows 7 to 10006 and the total is in 10008; for 500 products without it, the
            // total is in 507.
            if (ru)
                QVERIFY(
                    cells.contains(u"A%1=s:Итого: %2 товаров|bold"_s.arg((shown ? 8 : 7) + exported).arg(exported)));
        }
    }

    void theDocument() {
        QList<SkladProduct> list = mixedProducts();
        // Adds 120 plain rows to the three mixed ones, enough for a first, a middle and a last
        // page, which are checked for different things.
        for (int i = 10; i < 130; ++i) list << product(i);
        const QByteArray pdf =
            *buildProductsPdf({true, false, true}, folders, false, list, {true}, meta(), plainPdfTheme());
        const int pages = pdftest::pdfInfo(pdf, u"Pages"_s).toInt();
        QVERIFY(pages >= 3);
        QCOMPARE(pdftest::pdfInfo(pdf, u"Page size"_s), pdftest::a4Points(false));
        QCOMPARE(pdftest::pdfInfo(pdf, u"Title"_s), u"Товары"_s);
        const QString first = pdftest::pdfText(pdf, 1);
        QVERIFY2(first.startsWith(u"Shop\nТовары\nФильтр: Все\nДата: 05.03.2024 09:07\n"_s), qPrintable(first));
        QVERIFY(first.contains(u"=SUM(A1:A2)\nA-1 · 4780000000011"_s));
        // The Uzbek apostrophe letter is replaced by a quotation mark in the PDF, while the
        // workbook keeps the original.
        QVERIFY(first.contains(u"O‘zbek choy"_s) && !first.contains(u"Oʻzbek"_s));
        QVERIFY2(first.contains(u"4 dona"_s) && first.contains(u"12 000 UZS"_s) && first.contains(u"2.5"_s),
                 qPrintable(first));
        QVERIFY(first.contains(u"—"_s));
        // Page 1 already names the number of pages, so the count has to be known when its footer
        // is written.
        QVERIFY(first.contains(u"Стр. 1 из %1"_s.arg(pages)));
        QVERIFY(!first.contains(u"Shop · Товары"_s));
        const QString second = pdftest::pdfText(pdf, 2);
        // Later pages open with a short running title and repeat the table header; the first page
        // must not have that title.
        QVERIFY2(second.startsWith(u"Shop · Товары\n№"_s), qPrintable(second.left(200)));
        QVERIFY(second.contains(u"Стр. 2 из %1"_s.arg(pages)));
        const QString last = pdftest::pdfText(pdf, pages);
        QVERIFY2(
            last.contains(u"Итого: 123 товаров"_s) && last.contains(u"Себестоимость остатка: 40 000 UZS · 10.00 USD"_s),
            qPrintable(last));
        // Every font is in the file.
        const QString fonts = pdftest::runPdfTool(u"pdffonts"_s, pdf, {u"{in}"_s});
        // pdffonts prints two heading lines before its list of fonts.
        const QStringList lines = fonts.split(u'\n', Qt::SkipEmptyParts).mid(2);
        QVERIFY(!lines.isEmpty());
        for (const QString& line : lines) QVERIFY2(line.contains(u" yes "_s), qPrintable(fonts));
    }

    void withoutAShopName() {
        QList<SkladProduct> list;
        // Enough rows to reach a second page, with a name whose Uzbek Cyrillic letters must come
        // out as Russian ones under the plain theme.
        for (int i = 1; i < 100; ++i) list << product(i, u"Қовоқ"_s);
        const QByteArray pdf =
            *buildProductsPdf({true, false, false}, {}, false, list, {true}, meta(QString()), plainPdfTheme());
        // With no shop name the document title takes its place, so it appears twice.
        QVERIFY(pdftest::pdfText(pdf, 1).startsWith(u"Товары\nТовары\n"_s));
        // The separator remains without a shop name. Text extraction may or may not keep the space
        // before it, so both forms are accepted.
        QVERIFY(pdftest::pdfText(pdf, 2).startsWith(u" · Товары\n"_s) ||
                pdftest::pdfText(pdf, 2).startsWith(u"· Товары\n"_s));
        QVERIFY(pdftest::pdfText(pdf, 1).contains(u"Ковок"_s));
        QVERIFY(!pdftest::pdfText(pdf, 1).contains(u"Сост"_s));
    }

    void safeText() {
        // The flag decides about қ, ғ and ҳ: false swaps them for к, г and х, true keeps them. The
        // apostrophe letters are replaced either way.
        QCOMPARE(productsPdfSafeText(u"Oʻzbekʼ қғҳ ҚҒҲ"_s, false), u"O‘zbek’ кгх КГХ"_s);
        QCOMPARE(productsPdfSafeText(u"Oʻzbekʼ қғҳ ҚҒҲ"_s, true), u"O‘zbek’ қғҳ ҚҒҲ"_s);
    }
};

// Q_OBJECT in a .cpp file needs its generated .moc included after the class; without it the
// meta-object that QtTest finds the slots through would be missing.
BEXLORA_TEST(ProductsExportTest)
#include "products_export_test.moc"
