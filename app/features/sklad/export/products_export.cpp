/*
 * Turns the filtered warehouse list into a downloadable document. Products are gathered page by
 * page into one de-duplicated list, put in the chosen order, and then laid out either as a
 * workbook or as an A4 PDF. Both builders share the small text helpers for codes, folders, cost
 * totals and the capped line, so the two formats agree on these. The labels, the column choice and
 * the meta data are plain values handed in by the caller, and the one thing kept between calls is
 * static tables. The workbook goes through a temporary file, while the PDF is measured completely
 * before its first page is drawn.
 */
#include "features/sklad/export/products_export.h"

#include "core/printer/pdf_kit.h"
#include "shared/format/trade_decimal.h"
#include "shared/l10n/l10n.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <xlsxwriter.h>

#ifdef BEXLORA_XLSXWRITER_SONAME
#include <dlfcn.h>
#endif

#include <algorithm>
#include <type_traits>

using namespace Qt::StringLiterals;

ProductsExportLabels ProductsExportLabels::current() { return {l10n::isRussian()}; }

QString ProductsExportLabels::count(qint64 n) const { return QString::number(n) + pick(u" товаров", u" ta mahsulot"); }

// The two languages name the numbers in opposite order. With shown 10000 and total 12345, Russian
// reads "первые 10000 из 12345", Uzbek "12345 ta mahsulotdan birinchi 10000 tasi".
QString ProductsExportLabels::capped(qint64 shown, qint64 total) const {
    if (isRussian)
        return u"Показаны первые "_s + QString::number(shown) + u" из "_s + QString::number(total) + u" товаров"_s;
    return QString::number(total) + u" ta mahsulotdan birinchi "_s + QString::number(shown) + u" tasi"_s;
}

QString ProductsExportLabels::page(int n, int pages) const {
    if (isRussian) return u"Стр. "_s + QString::number(n) + u" из "_s + QString::number(pages);
    return QString::number(n) + u" / "_s + QString::number(pages) + u" bet"_s;
}

// The result has three outcomes: nothing for a cancel, a failure passed on from a page, or the
// collected list. Products loaded before a cancel or a failure are dropped, so a caller never gets
// a partial list by accident. The callables are taken by value because the coroutine still needs
// them after it has been suspended.
QCoro::Task<std::optional<ApiResult<ProductsExportFetch>>> fetchAllProductsForExport(
    ProductsExportPageFetcher fetchPage, std::function<bool()> isCancelled,
    std::function<void(int loaded, int total)> onProgress) {
    ProductsExportFetch out;
    // The list can shift on the server between two requests, and a product may then turn up on two
    // pages. The first copy is kept.
    QSet<qint64> seen;
    for (int page = 1;; ++page) {
        if (isCancelled()) co_return std::nullopt;
        ApiResult<SkladProductPage> answer = co_await fetchPage(page, kProductsExportPageSize);
        // Asked again because the wait may have been long. A cancel wins even over an answer that
        // is a failure.
        if (isCancelled()) co_return std::nullopt;
        if (answer.isFailure()) co_return ApiResult<ProductsExportFetch>(answer.failure());
        const SkladProductPage& got = answer.data();
        // Later pages do not change the total, so the progress goal stays steady during the fetch.
        if (page == 1) out.total = got.total;
        for (const SkladProduct& p : got.items) {
            if (seen.contains(p.id)) continue;
            seen.insert(p.id);
            out.items.push_back(p);
        }
        // Both numbers are held to the limit before they become int. With 9950 items loaded, a
        // page of 200 new ones gives 10150, reported as 10000.
        if (onProgress)
            onProgress(int(std::min<qsizetype>(out.items.size(), kProductsExportLimit)),
                       int(std::clamp<qint64>(out.total, 0, kProductsExportLimit)));
        // Reaching the limit exactly also sets capped, even if the server has no more.
        // productsExportCappedLine compares the counts itself, so 10000 exported out of 10000
        // prints no line.
        if (out.items.size() >= kProductsExportLimit) {
            out.items.resize(kProductsExportLimit);
            out.capped = true;
            co_return ApiResult<ProductsExportFetch>(std::move(out));
        }
        // An empty page ends the loop even when lastPage promises more, so a list that shrinks
        // meanwhile does not lead to a run of empty requests.
        if (got.items.isEmpty() || page >= got.lastPage) co_return ApiResult<ProductsExportFetch>(std::move(out));
    }
}

// The sort is stable: products with equal keys keep the order they came in, which is the server's
// order after a fetch.
QList<SkladProduct> sortSkladProducts(const QList<SkladProduct>& products, SkladSort sort) {
    QList<SkladProduct> out = products;
    // A product without a price ties with one priced at 0, and so comes before the positive prices
    // in priceAsc and after them in priceDesc.
    const auto price = [](const SkladProduct& p) { return p.price.value_or(0); };
    // The record reads a missing quantity as 0.
    const auto quantity = [](const SkladProduct& p) { return p.quantity; };
    const auto by = [&out](auto less) { std::stable_sort(out.begin(), out.end(), less); };
    switch (sort) {
    case SkladSort::none: return out;
    case SkladSort::nameAsc: {
        // Lower-cased once per product rather than once per comparison.
        QHash<qint64, QString> keys;
        // Keys are found by product id, so this relies on each id occurring once, as the fetch
        // ensures. Two products with one id would both be compared by the name inserted last.
        for (const SkladProduct& p : out) keys.insert(p.id, p.displayName().toLower());
        by([&keys](const SkladProduct& a, const SkladProduct& b) { return keys.value(a.id) < keys.value(b.id); });
        break;
    }
    case SkladSort::quantityAsc:
        by([&](const SkladProduct& a, const SkladProduct& b) { return quantity(a) < quantity(b); });
        break;
    // Descending order swaps the comparison instead of reversing an ascending result, which would
    // also turn ties around.
    case SkladSort::quantityDesc:
        by([&](const SkladProduct& a, const SkladProduct& b) { return quantity(a) > quantity(b); });
        break;
    case SkladSort::priceAsc:
        by([&](const SkladProduct& a, const SkladProduct& b) { return price(a) < price(b); });
        break;
    case SkladSort::priceDesc:
        by([&](const SkladProduct& a, const SkladProduct& b) { return price(a) > price(b); });
        break;
    }
    return out;
}

// With wholesale pricing off, the retail column is forced in and the wholesale one out. For
// example, shown retail off and wholesale on, with pricing disabled, gives retail on and wholesale
// off. The cost column ignores the shown set and follows canViewSklad.
ProductsExportColumns productsExportColumns(const SkladColumns& shown, std::optional<bool> wholesalePricingEnabled,
                                            bool canViewSklad) {
    const bool wholesale = wholesalePricingEnabled.value_or(true);
    return {shown.retail || !wholesale, shown.wholesale && wholesale, canViewSklad};
}

std::optional<QString> productsExportFolderName(const SkladQuery& query, const QList<ProductFolder>& folders) {
    if (!query.folderId) return std::nullopt;
    for (const ProductFolder& f : folders)
        if (f.id == *query.folderId) return f.name;
    return std::nullopt;
}

// If both stock flags are set, outOfStock wins, as it does in the file name. A folder without a
// known name appears by id: out of stock, folder 7 unlisted and search " cola " give "Фильтр:
// Закончились · Категория: #7 · Поиск: cola".
QString productsExportFilterDescription(const SkladQuery& query, const ProductsExportLabels& l,
                                        const std::optional<QString>& folderName) {
    QStringList parts;
    const QString stock = query.outOfStock    ? l.pick(u"Закончились", u"Tugagan")
                          : query.inStockOnly ? l.pick(u"В наличии", u"Mavjud")
                                              : l.pick(u"Все", u"Barchasi");
    parts << l.pick(u"Фильтр", u"Filtr") + u": "_s + stock;
    if (query.folderId)
        parts << l.pick(u"Категория", u"Kategoriya") + u": "_s +
                     (folderName ? *folderName : u"#"_s + QString::number(*query.folderId));
    const QString search = query.search.trimmed();
    if (!search.isEmpty()) parts << l.pick(u"Поиск", u"Qidiruv") + u": "_s + search;
    return parts.join(u" · "_s);
}

// Works in two passes: letters are first mapped to Latin, then whatever is not a-z or 0-9
// collapses into single hyphens. "Чай & Кофе 3" becomes "chay & kofe 3" and then "chay-kofe-3".
// Text with nothing to keep gives an empty string, which the caller has to expect.
QString productsExportSlug(const QString& text) {
    // Built once, at the first call. The hard and soft signs map to an empty string so that they
    // vanish without splitting a word: "объём" gives "obyom", not "ob-yom".
    static const QHash<QChar, QString> table = [] {
        QHash<QChar, QString> t;
        const std::pair<char16_t, const char*> pairs[] = {
            {u'а', "a"},  {u'б', "b"},  {u'в', "v"},  {u'г', "g"}, {u'д', "d"}, {u'е', "e"}, {u'ё', "yo"}, {u'ж', "j"},
            {u'з', "z"},  {u'и', "i"},  {u'й', "y"},  {u'к', "k"}, {u'л', "l"}, {u'м', "m"}, {u'н', "n"},  {u'о', "o"},
            {u'п', "p"},  {u'р', "r"},  {u'с', "s"},  {u'т', "t"}, {u'у', "u"}, {u'ф', "f"}, {u'х', "x"},  {u'ц', "ts"},
            {u'ч', "ch"}, {u'ш', "sh"}, {u'щ', "sh"}, {u'ъ', ""},  {u'ы', "i"}, {u'ь', ""},  {u'э', "e"},  {u'ю', "yu"},
            {u'я', "ya"}, {u'ў', "o"},  {u'қ', "q"},  {u'ғ', "g"}, {u'ҳ', "h"}};
        for (const auto& [c, latin] : pairs) t.insert(QChar(c), QString::fromLatin1(latin));
        return t;
    }();
    QString mapped;
    // Lower-casing comes first, since the table and the filter below know lower-case letters
    // alone.
    for (const QChar c : text.toLower()) {
        const auto it = table.constFind(c);
        // An unmapped character passes through and is judged in the second pass, so the letter
        // mark in "Oʻzbek" ends as a hyphen: "o-zbek".
        mapped += it != table.constEnd() ? *it : QString(c);
    }
    QString out;
    bool run = false;
    for (const QChar c : mapped) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            // The hyphen is written late, when the next kept character arrives. That is what keeps
            // it from the start and the end of the slug.
            if (run && !out.isEmpty()) out += u'-';
            run = false;
            out += c;
        } else {
            run = true;
        }
    }
    return out;  // runs before the first and after the last kept character are dropped
}

// Underscores divide the parts and hyphens stay inside them. In stock, folder "Чай" and search
// "Cola 1.5" give "mahsulotlar_mavjud_chay_cola-1-5", followed by the date and the extension.
QString productsExportFileName(const SkladQuery& query, const QDateTime& time, const QString& extension,
                               const std::optional<QString>& folderName) {
    QStringList parts{u"mahsulotlar"_s};
    if (query.outOfStock)
        parts << u"tugagan"_s;
    else if (query.inStockOnly)
        parts << u"mavjud"_s;
    if (query.folderId) parts << productsExportSlug(folderName ? *folderName : QString::number(*query.folderId));
    if (!query.search.trimmed().isEmpty()) parts << productsExportSlug(query.search);
    // A folder name or search made wholly of other scripts has an empty slug, which would leave a
    // doubled underscore.
    parts.removeAll(QString());
    QString base = parts.join(u'_');
    // The cut comes before the date and extension are added, so these survive whole. The base is
    // plain ASCII by now, which makes 80 characters 80 bytes too. Separators left hanging at the
    // cut are removed, and the fixed first word keeps the base from becoming empty.
    if (base.size() > 80) {
        base.truncate(80);
        while (base.endsWith(u'-') || base.endsWith(u'_')) base.chop(1);
    }
    return base + u'_' + time.date().toString(u"yyyy-MM-dd"_s) + u'.' + extension;
}

// Currencies are never added together. Stock of 2 at 1000 UZS, 3 at 5 USD and 1 at 500 UZS gives
// UZS 2500 and then USD 15. A vector with a linear search keeps the first-seen order, which a hash
// would lose.
std::vector<std::pair<QString, double>> productsCostTotals(const QList<SkladProduct>& products) {
    std::vector<std::pair<QString, double>> sums;
    for (const SkladProduct& p : products) {
        if (!p.hasQuantity) continue;
        const double q = p.quantity;
        const double price = p.lastPurchasePrice.value_or(0);
        // Negative stock must not lower the total, so it is skipped like a zero price. Written as
        // a negated "greater than", the test also rejects NaN, which would spoil the whole sum.
        if (!(q > 0 && price > 0)) continue;
        const QString code = p.currencyCode.value_or(QString());
        auto it = std::find_if(sums.begin(), sums.end(), [&](const auto& s) { return s.first == code; });
        if (it == sums.end())
            sums.emplace_back(code, q * price);
        else
            it->second += q * price;
    }
    return sums;
}

QString productsCostTotalsText(const QList<SkladProduct>& products) {
    const auto sums = productsCostTotals(products);
    if (sums.empty()) return u"0"_s;
    QStringList parts;
    // The empty code stands for "no currency" in the sums and is turned back into an absent value
    // for skladMoney.
    for (const auto& [code, sum] : sums)
        parts << skladMoney(sum, code.isEmpty() ? std::nullopt : std::optional<QString>(code));
    return parts.join(u" · "_s);
}

// Both the total and a real shortfall are needed: without cappedTotal in the meta data nothing is
// printed, however many products were exported.
std::optional<QString> productsExportCappedLine(const ProductsExportLabels& labels, const ProductsExportMeta& meta,
                                                qsizetype exported) {
    if (!meta.cappedTotal || exported >= *meta.cappedTotal) return std::nullopt;
    return labels.capped(exported, *meta.cappedTotal);
}

namespace {

QString dateText(const QDateTime& at) { return at.toString(u"dd.MM.yyyy HH:mm"_s); }

// A barcode equal to the code is printed once. With neither of them the result is empty, which the
// PDF uses to leave out the second line of the name cell.
QString codeText(const SkladProduct& p) {
    QStringList parts;
    const QString code = p.code.value_or(QString());
    const QString barcode = p.barcode.value_or(QString());
    if (!code.isEmpty()) parts << code;
    if (!barcode.isEmpty() && barcode != code) parts << barcode;
    return parts.join(u" · "_s);
}

// Names come in the order of the folder list, not of the product's own ids, and an id missing from
// that list is left out silently.
QString foldersText(const SkladProduct& p, const QList<ProductFolder>& folders) {
    QStringList names;
    for (const ProductFolder& f : folders)
        if (p.folderIds.contains(f.id)) names << f.name;
    return names.join(u", "_s);
}

// A zero or negative purchase price counts as unknown, the same rule productsCostTotals applies,
// so a cost shown as missing adds nothing to the total either.
std::optional<double> costValue(const SkladProduct& p) {
    if (p.lastPurchasePrice && *p.lastPurchasePrice > 0) return p.lastPurchasePrice;
    return std::nullopt;
}

// The writer's functions. Where the build names its library (Linux) it is opened at the first
// workbook rather than with the program: it brings the whole of libcrypto along.
struct SheetWriter {
    // Each pointer takes its type from the library's own declaration, so a call through it is
    // checked like a direct one. The leading :: is needed because the field has the same name as
    // the function.
    decltype(&::workbook_new) workbook_new = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::format_set_bold) format_set_bold = nullptr;
    decltype(&::format_set_font_size) format_set_font_size = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    // One missing function makes the whole writer unusable. This has to be checked before the
    // first call, as the pointers may be null.
    bool complete() const {
        return workbook_new && workbook_add_worksheet && workbook_add_format && format_set_bold &&
               format_set_font_size && worksheet_write_string && worksheet_write_number && worksheet_set_column &&
               workbook_close;
    }
};

const SheetWriter& sheetWriter() {
#ifdef BEXLORA_XLSXWRITER_SONAME
    // The lookup runs once and its outcome is kept, including a failed one: a library that could
    // not be opened is not tried again until the program restarts.
    static const SheetWriter w = [] {
        SheetWriter found;
        // RTLD_NOW makes unresolved functions fail here instead of in the middle of an export, and
        // RTLD_LOCAL keeps the library's symbols out of later lookups by other libraries. The
        // handle is not closed, since the pointers stay in use.
        void* lib = ::dlopen(BEXLORA_XLSXWRITER_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!lib) return found;
        auto resolve = [lib](auto& fn, const char* name) {
            // A name that is not found leaves null in the field, which complete() reports later.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
        };
        resolve(found.workbook_new, "workbook_new");
        resolve(found.workbook_add_worksheet, "workbook_add_worksheet");
        resolve(found.workbook_add_format, "workbook_add_format");
        resolve(found.format_set_bold, "format_set_bold");
        resolve(found.format_set_font_size, "format_set_font_size");
        resolve(found.worksheet_write_string, "worksheet_write_string");
        resolve(found.worksheet_write_number, "worksheet_write_number");
        resolve(found.worksheet_set_column, "worksheet_set_column");
        resolve(found.workbook_close, "workbook_close");
        return found;
    }();
#else
    // The values are matched by position, so they must follow the order of the fields above.
    static const SheetWriter w{&::workbook_new,           &::workbook_add_worksheet, &::workbook_add_format,
                               &::format_set_bold,        &::format_set_font_size,   &::worksheet_write_string,
                               &::worksheet_write_number, &::worksheet_set_column,   &::workbook_close};
#endif
    return w;
}

ApiResult<QByteArray> xlsxFailed() { return ApiFailure::unknownFailure(u"xlsx encode failed"_s); }

}  // namespace

// The sheet runs from title, filter and date through an optional capped line and a blank row to
// the header, the products, another blank row and the totals. Without the capped line the header
// is on row 4, counted from 0, and with it on row 5. A failed cell does not stop the work: it is
// remembered in ok and turns the result into a failure at the end.
ApiResult<QByteArray> buildProductsXlsx(const ProductsExportColumns& columns, const QList<ProductFolder>& folders,
                                        const QList<SkladProduct>& products, const ProductsExportLabels& l,
                                        const ProductsExportMeta& meta) {
    // This writer only writes to a file: it is made in a folder of its own and read back.
    const SheetWriter& x = sheetWriter();
    // The folder and the file in it are removed when this goes out of scope, on every return path.
    QTemporaryDir dir;
    if (!dir.isValid() || !x.complete()) return xlsxFailed();
    const QByteArray path = QFile::encodeName(dir.filePath(u"export.xlsx"_s));
    lxw_workbook* book = x.workbook_new(path.constData());
    if (!book) return xlsxFailed();
    const QByteArray sheetName = l.documentWord().toUtf8();
    lxw_worksheet* sheet = x.workbook_add_worksheet(book, sheetName.constData());
    lxw_format* bold = x.workbook_add_format(book);
    lxw_format* title = x.workbook_add_format(book);
    if (!sheet || !bold || !title) {
        // Closing also frees the workbook with its sheets and formats, so it is needed on every
        // exit once the book exists.
        x.workbook_close(book);
        return xlsxFailed();
    }
    x.format_set_bold(bold);
    x.format_set_bold(title);
    x.format_set_font_size(title, 14);
    bool ok = true;
    const auto text = [&](lxw_row_t row, lxw_col_t col, const QString& value, lxw_format* format = nullptr) {
        const QByteArray utf8 = value.toUtf8();
        // The write stands before "&& ok" on purpose: the other way round, the first failure would
        // short-circuit all later writes. Once false, ok stays false.
        ok = x.worksheet_write_string(sheet, row, col, utf8.constData(), format) == LXW_NO_ERROR && ok;
    };
    const auto number = [&](lxw_row_t row, lxw_col_t col, std::optional<double> value) {
        // A missing value leaves the cell empty, so that it cannot be mistaken for a real 0.
        if (value) ok = x.worksheet_write_number(sheet, row, col, *value, nullptr) == LXW_NO_ERROR && ok;
    };

    const QString word = l.documentWord();
    text(0, 0, meta.shopName.isEmpty() ? word : meta.shopName + u" — "_s + word, title);
    text(1, 0, meta.filterText);
    text(2, 0, l.pick(u"Дата", u"Sana") + u": "_s + dateText(meta.generatedAt));
    lxw_row_t row = 3;
    if (const auto capped = productsExportCappedLine(l, meta, products.size())) text(row++, 0, *capped);
    row += 1;

    QStringList header{u"№"_s,
                       l.pick(u"Название товара", u"Mahsulot nomi"),
                       l.pick(u"Код", u"Kod"),
                       l.pick(u"Категории", u"Kategoriyalar"),
                       l.pick(u"Остаток", u"Qoldiq"),
                       l.pick(u"Ед.", u"Birlik")};
    // The product loop tests these same flags in the same order. A change on one side alone would
    // shift values under the wrong headings.
    if (columns.retail) header << l.pick(u"Цена за штуку", u"Dona narxi");
    if (columns.wholesale) header << l.pick(u"Оптовая цена", u"Ulgurji narxi");
    if (columns.cost) header << l.pick(u"Себестоимость", u"Tannarxi");
    header << l.pick(u"Валюта", u"Valyuta");
    for (int c = 0; c < header.size(); ++c) text(row, lxw_col_t(c), header[c], bold);
    ++row;

    int n = 0;
    for (const SkladProduct& p : products) {
        lxw_col_t c = 0;
        number(row, c++, double(++n));
        text(row, c++, p.displayName());
        text(row, c++, codeText(p));
        text(row, c++, foldersText(p, folders));
        number(row, c++, p.hasQuantity ? std::optional<double>(p.quantity) : std::nullopt);
        text(row, c++, p.unitLabel());
        // Prices are written as bare numbers so that they can still be calculated with. The
        // currency has its own column at the end.
        if (columns.retail) number(row, c++, p.price);
        if (columns.wholesale) number(row, c++, p.wholesalePrice);
        if (columns.cost) number(row, c++, costValue(p));
        text(row, c++, p.currencyCode.value_or(QString()));
        ++row;
    }
    ++row;
    text(row++, 0, l.pick(u"Итого", u"Jami") + u": "_s + l.count(products.size()), bold);
    // The cost total follows the cost column, so someone who may not see the costs does not learn
    // their sum either.
    if (columns.cost)
        text(row, 0, l.pick(u"Себестоимость остатка", u"Qoldiq tannarxi") + u": "_s + productsCostTotalsText(products),
             bold);

    const double widths[] = {6, 40, 18, 22, 10, 8};
    for (lxw_col_t c = 0; c < 6; ++c) x.worksheet_set_column(sheet, c, c, widths[c], nullptr);
    // With no optional column the header has 7 entries and last is 6, so the loop for the middle
    // columns does nothing. With all three there are 10 entries, and columns 6 to 8 get width 15.
    const lxw_col_t last = lxw_col_t(header.size() - 1);
    for (lxw_col_t c = 6; c < last; ++c) x.worksheet_set_column(sheet, c, c, 15, nullptr);
    x.worksheet_set_column(sheet, last, last, 9, nullptr);

    // Closing is what writes the file, and it comes first in the test so that the book is freed
    // even when ok is false. The sheet and the formats are gone after this line.
    if (x.workbook_close(book) != LXW_NO_ERROR || !ok) return xlsxFailed();
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly)) return xlsxFailed();
    // The bytes are read out before dir is destroyed and takes the file with it.
    return file.readAll();
}

// The Uzbek letter marks always become ordinary curly quotes. The other replacements depend on the
// fallback font: without one "қанд" becomes "канд". Each swap is one character for one, so the
// length does not change.
QString productsPdfSafeText(QString text, bool hasFallbackFont) {
    text.replace(QChar(0x02BB), QChar(0x2018)).replace(QChar(0x02BC), QChar(0x2019));
    if (!hasFallbackFont) {
        // The sheets' own faces lack these Uzbek letters: the nearest Russian ones stand in.
        text.replace(u'қ', u'к').replace(u'Қ', u'К').replace(u'ғ', u'г').replace(u'Ғ', u'Г');
        text.replace(u'ҳ', u'х').replace(u'Ҳ', u'Х');
    }
    return text;
}

namespace {

// Lengths are in points. The content width works out to 595.28 − 28 − 28 = 539.28.
constexpr double kPageW = 595.28, kPageH = 841.89;
constexpr double kLeft = 28, kTop = 28, kRight = 28, kBottom = 32;
constexpr double kContentW = kPageW - kLeft - kRight;
constexpr double kPadX = 4, kPadY = 3;
// The row number column has a fixed width, and the other columns share the remaining 513.28 by
// weight.
constexpr double kRowNumberW = 26;

const QColor kGrey(0x6B, 0x72, 0x80);
const QColor kRed(0xD9, 0x2D, 0x20);
const QColor kHeaderFill(0xE5, 0xE7, 0xEB);
const QColor kShade(0xF5, 0xF6, 0xF8);
const QColor kLine(0x9C, 0xA3, 0xAF);

struct Cell {
    QString text;
    Qt::Alignment align = Qt::AlignLeft;
};

// One table's cell measuring and drawing: a text that fits on one line skips the text layout.
struct CellPainter {
    // Held by reference, so the device must outlive the painter. Measuring against the device that
    // is drawn on keeps measured and printed sizes the same.
    const QPaintDevice& device;
    QFont font;
    QFontMetricsF metrics;
    CellPainter(const QPaintDevice& d, QFont f) : device(d), font(f), metrics(f, const_cast<QPaintDevice*>(&d)) {}

    bool oneLine(const QString& text, double width) const {
        return !text.contains(u'\n') && metrics.horizontalAdvance(text) <= width;
    }
    // Uses the same oneLine test as draw, so a cell is measured the way it will be drawn. Callers
    // must pass both the same width. An empty text still counts as one line, which keeps a row of
    // empty cells from collapsing.
    double height(const QString& text, double width) const {
        if (oneLine(text, width)) return metrics.height();
        return pdfkit::TextBox{text, font, Qt::black, Qt::AlignLeft, 0}.height(device, width);
    }
    void draw(QPainter& painter, const Cell& cell, double x, double y, double width) const {
        if (cell.text.isEmpty()) return;
        if (oneLine(cell.text, width)) {
            painter.setFont(font);
            painter.setPen(Qt::black);
            // For x 100, width 60 and a text 25 wide, right alignment starts at 100 + 60 − 25 =
            // 135.
            const double left = cell.align & Qt::AlignRight ? x + width - metrics.horizontalAdvance(cell.text) : x;
            // drawText expects the baseline, so the ascent is added to the top edge.
            painter.drawText(QPointF(left, y + metrics.ascent()), cell.text);
            return;
        }
        pdfkit::TextBox{cell.text, font, Qt::black, cell.align, 0}.draw(painter, x, y, width);
    }
};

}  // namespace

// Works in two passes: all texts and heights are prepared and the rows divided into pages, then
// the pages are drawn from the stored numbers. Every gap used in the first pass must be repeated
// in the second, or rows will run into the footer. hasFallbackFont decides which letters are
// replaced and theme.fallback which font draws them, so the caller has to keep the two in step.
std::optional<QByteArray> buildProductsPdf(const ProductsExportColumns& columns, const QList<ProductFolder>& folders,
                                           bool hasFallbackFont, const QList<SkladProduct>& products,
                                           const ProductsExportLabels& l, const ProductsExportMeta& meta,
                                           const ProductsPdfTheme& theme) {
    const auto safe = [hasFallbackFont](const QString& t) { return productsPdfSafeText(t, hasFallbackFont); };
    const auto face = [&](const QFont& f, double size, bool useFallback = true) {
        QFont out = pdfkit::sized(f, size);
        // The fallback comes second in the list, so Qt turns to it for characters the sheet's own
        // face lacks.
        if (useFallback && theme.fallback) out.setFamilies({f.family(), theme.fallback->family()});
        return out;
    };
    const QFont& base = theme.fonts.base;
    const QFont& bold = theme.fonts.bold;

    pdfkit::Sheet sheet(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(kLeft, kTop, kRight, kBottom), QPageLayout::Point));
    const QString word = l.documentWord();
    sheet.writer().setTitle(safe(word));
    // Qt writes no author entry: the shop's name goes into the document's creator instead.
    sheet.writer().setCreator(safe(meta.shopName));
    // The texts are measured on the PDF writer itself, before any painter is open on it.
    const QPaintDevice& device = sheet.writer();

    // Columns and their widths.
    std::vector<Cell> headerCells{{u"№"_s, Qt::AlignRight},
                                  {safe(l.pick(u"Название товара", u"Mahsulot nomi")), Qt::AlignLeft},
                                  {safe(l.pick(u"Категории", u"Kategoriyalar")), Qt::AlignLeft},
                                  {safe(l.pick(u"Остаток", u"Qoldiq")), Qt::AlignRight}};
    // Weights run parallel to the header cells and to the cells of each row. The first is 0
    // because the row number column takes no share.
    std::vector<double> weights{0, 4, 2, 1.6};
    if (columns.retail)
        headerCells.push_back({safe(l.pick(u"Цена за штуку", u"Dona narxi")), Qt::AlignRight}), weights.push_back(1.8);
    if (columns.wholesale)
        headerCells.push_back({safe(l.pick(u"Оптовая цена", u"Ulgurji narxi")), Qt::AlignRight}),
            weights.push_back(1.8);
    if (columns.cost)
        headerCells.push_back({safe(l.pick(u"Себестоимость", u"Tannarxi")), Qt::AlignRight}), weights.push_back(1.8);
    double weightSum = 0;
    for (double w : weights) weightSum += w;
    std::vector<double> widths{kRowNumberW};
    // With retail as the one optional column the weights add up to 9.4, and the name column gets
    // 513.28 × 4 / 9.4, about 218.4 points.
    for (size_t i = 1; i < weights.size(); ++i) widths.push_back((kContentW - kRowNumberW) * weights[i] / weightSum);

    // The rows' texts.
    std::vector<std::vector<Cell>> rows;
    rows.reserve(products.size());
    int n = 0;
    for (const SkladProduct& p : products) {
        std::vector<Cell> r;
        r.push_back({QString::number(++n), Qt::AlignRight});
        const QString code = codeText(p);
        // There is no code column here as in the workbook: the code goes on a second line under
        // the name. The line break sends the cell through the full text layout.
        r.push_back({safe(code.isEmpty() ? p.displayName() : p.displayName() + u'\n' + code), Qt::AlignLeft});
        r.push_back({safe(foldersText(p, folders)), Qt::AlignLeft});
        // An unknown quantity prints as a dash, unlike a real 0. Trimming removes the space left
        // over when the unit is empty.
        const QString stock =
            p.hasQuantity
                ? (format::formatTradeQuantity(format::TradeValue(p.quantity), u" ") + u' ' + safe(p.unitLabel()))
                      .trimmed()
                : u"—"_s;
        r.push_back({stock, Qt::AlignRight});
        if (columns.retail) r.push_back({skladMoney(p.price, p.currencyCode), Qt::AlignRight});
        if (columns.wholesale) r.push_back({skladMoney(p.wholesalePrice, p.currencyCode), Qt::AlignRight});
        if (columns.cost) r.push_back({skladMoney(costValue(p), p.currencyCode), Qt::AlignRight});
        rows.push_back(std::move(r));
    }

    const CellPainter bodyCells(device, face(base, 8.5));
    const CellPainter headCells(device, face(bold, 8.5));
    // The tallest cell sets the height. The padding taken off the width and added to the height is
    // the same that drawRow applies.
    const auto rowHeight = [&](const std::vector<Cell>& r, const CellPainter& cells) {
        double h = 0;
        for (size_t c = 0; c < r.size(); ++c) h = std::max(h, cells.height(r[c].text, widths[c] - 2 * kPadX));
        return h + 2 * kPadY;
    };

    // The blocks above the table on the first page.
    const QString shopName = safe(meta.shopName);
    const pdfkit::TextBox titleBox{shopName.isEmpty() ? safe(word) : shopName, face(bold, 16)};
    const pdfkit::TextBox wordBox{safe(word), face(bold, 12)};
    const pdfkit::TextBox filterBox{safe(meta.filterText), face(base, 10)};
    const pdfkit::TextBox dateBox{safe(l.pick(u"Дата", u"Sana") + u": "_s + dateText(meta.generatedAt)), face(base, 9),
                                  kGrey};
    const std::optional<QString> cappedText = productsExportCappedLine(l, meta, products.size());
    const pdfkit::TextBox cappedBox{safe(cappedText.value_or(QString())), face(base, 9), kRed};
    const pdfkit::TextBox pageHeaderBox{shopName + u" · "_s + safe(word), face(base, 8), kGrey};
    const pdfkit::TextBox totalBox{safe(l.pick(u"Итого", u"Jami") + u": "_s + l.count(products.size())),
                                   face(bold, 10)};
    const pdfkit::TextBox costBox{
        safe(l.pick(u"Себестоимость остатка", u"Qoldiq tannarxi") + u": "_s + productsCostTotalsText(products)),
        face(bold, 10), Qt::black, Qt::AlignRight};
    const QFont footerFont = face(base, 8);
    const double footerH = QFontMetricsF(footerFont, const_cast<QPaintDevice*>(&device)).height();
    // Keeps a strip for the footer and 4 points of air above it. A footer 10 high gives 841.89 −
    // 32 − 10 − 4 = 795.89.
    const double bottomLimit = kPageH - kBottom - footerH - 4;

    // Sums the blocks and the gaps of 2, 4 and 10 exactly as the first page draws them, so that
    // its rows start where the pagination assumes.
    double intro = titleBox.height(device, kContentW) + 2 + wordBox.height(device, kContentW) + 4 +
                   filterBox.height(device, kContentW) + dateBox.height(device, kContentW);
    if (cappedText) intro += cappedBox.height(device, kContentW);
    intro += 10;
    const double laterTop = kTop + pageHeaderBox.height(device, kContentW) + 6;
    const double headerH = rowHeight(headerCells, headCells);
    // The two totals stand side by side, each wrapped within half the width, so the taller one
    // counts.
    const double totalsH =
        std::max(totalBox.height(device, kContentW / 2), columns.cost ? costBox.height(device, kContentW / 2) : 0.0);

    // Pagination first: the footer names the page count.
    std::vector<double> heights(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) heights[i] = rowHeight(rows[i], bodyCells);
    // Starting with row 0 gives an empty list one page too, with the heading, the table header and
    // the totals.
    std::vector<size_t> pageStarts{0};  // the first row of each page
    double y = kTop + intro + headerH;
    for (size_t i = 0; i < rows.size(); ++i) {
        // A row moves to a new page when it would cross the limit: y 780 plus 20 passes 795.89.
        // The second condition lets a row taller than a page stay as the first one on it, where
        // otherwise a page without rows would be opened before it.
        if (y + heights[i] > bottomLimit && i > pageStarts.back()) {
            pageStarts.push_back(i);
            y = laterTop + headerH;
        }
        y += heights[i];
    }
    // After the loop y is the end of the last page's rows, so this tells whether the totals still
    // fit below them.
    const bool totalsOwnPage = y + 8 + totalsH > bottomLimit;
    const int pages = int(pageStarts.size()) + (totalsOwnPage ? 1 : 0);

    QPainter painter;
    if (!painter.begin(&sheet.writer())) return std::nullopt;
    const auto drawRow = [&](const std::vector<Cell>& r, double top, double h, const CellPainter& cells,
                             std::optional<QColor> fill) {
        double x = kLeft;
        QPen pen(kLine);
        pen.setWidthF(0.4);
        for (size_t c = 0; c < r.size(); ++c) {
            const QRectF box(x, top, widths[c], h);
            if (fill) painter.fillRect(box, *fill);
            cells.draw(painter, r[c], x + kPadX, top + kPadY, widths[c] - 2 * kPadX);
            // Drawing the text may change the pen, so the border's pen is set again for each cell.
            // The border comes last, over the fill.
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
            x += widths[c];
        }
    };
    const auto footer = [&](int page) {
        const pdfkit::TextBox box{safe(l.page(page, pages)), footerFont, kGrey, Qt::AlignRight};
        box.draw(painter, kLeft, kPageH - kBottom - footerH, kContentW);
    };

    for (size_t pg = 0; pg < pageStarts.size(); ++pg) {
        // The painter starts on a page of its own, so a new one is asked for from the second page
        // on.
        if (pg > 0) sheet.writer().newPage();
        double top = kTop;
        if (pg == 0) {
            top += titleBox.draw(painter, kLeft, top, kContentW) + 2;
            top += wordBox.draw(painter, kLeft, top, kContentW) + 4;
            top += filterBox.draw(painter, kLeft, top, kContentW);
            top += dateBox.draw(painter, kLeft, top, kContentW);
            if (cappedText) top += cappedBox.draw(painter, kLeft, top, kContentW);
            top += 10;
        } else {
            top += pageHeaderBox.draw(painter, kLeft, top, kContentW) + 6;
        }
        drawRow(headerCells, top, headerH, headCells, kHeaderFill);
        top += headerH;
        // Page starts 0, 30 and 65 with 70 rows give the ranges 0–29, 30–64 and 65–69.
        const size_t end = pg + 1 < pageStarts.size() ? pageStarts[pg + 1] : rows.size();
        for (size_t i = pageStarts[pg]; i < end; ++i) {
            // The shading goes by the row's place in the whole list, so the stripes carry on
            // across a page break.
            drawRow(rows[i], top, heights[i], bodyCells, i % 2 == 1 ? std::optional<QColor>(kShade) : std::nullopt);
            top += heights[i];
        }
        // Overwritten on each page, so after the loop it holds the end of the last table, where
        // the totals go.
        y = top;
        footer(int(pg) + 1);
    }
    if (totalsOwnPage) {
        sheet.writer().newPage();
        pageHeaderBox.draw(painter, kLeft, kTop, kContentW);
        // The 8 is taken off in advance because the shared step below adds it again, which puts
        // the totals at laterTop.
        y = laterTop - 8;
        footer(pages);
    }
    y += 8;
    totalBox.draw(painter, kLeft, y, kContentW / 2);
    if (columns.cost) costBox.draw(painter, kLeft + kContentW / 2, y, kContentW / 2);
    return sheet.finish(painter).bytes;
}
