/*
 * Turns the bytes of an uploaded spreadsheet into rows of text, and splits a multipart form body
 * into its parts. readDemoSheet picks a reader by the name's ending, and both readers fill a
 * SheetCells, a sparse grid that toSheet unrolls into rows at the end. For csv and xlsx, orcus
 * drives the import: it asks FirstSheetFactory for sheets, shared strings and a reference
 * resolver, then hands over the cells through them. For xls, the code walks the grid itself
 * through FreeXL. demoFormParts stands apart and shares no state with the sheet readers.
 */
#include "devserver/demo/sheet_reader.h"

#include <QtCore/QDate>
#include <QtCore/QTemporaryFile>

#include <orcus/orcus_csv.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>

#include <freexl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <map>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

namespace ss = orcus::spreadsheet;

// Cells by position, as text.
struct SheetCells {
    // Row, then column, then text, all counted from 0. Ordered maps matter here: toSheet takes the
    // last key of each as the last used row or column.
    std::map<int, std::map<int, QString>> cells;

    void put(int row, int col, QString text) {
        // Dropping empty text keeps blank cells from stretching the sheet, since the last stored
        // cell sets the size. It also lets callers pass on an empty result, such as numberText
        // gives for a value that is not finite.
        if (row < 0 || col < 0 || text.isEmpty()) return;
        cells[row][col] = std::move(text);
    }
    DemoSheet toSheet() const {
        DemoSheet out;
        if (cells.empty()) return out;
        const int lastRow = cells.rbegin()->first;
        // Rows without cells in between stay as empty lists, so row numbers still match the sheet.
        // Cells at (0,0) and (2,1) give three rows of 1, 0 and 2 entries, the last one starting
        // with an empty string.
        for (int r = 0; r <= lastRow; ++r) {
            QStringList row;
            const auto it = cells.find(r);
            if (it != cells.end() && !it->second.empty()) {
                const int lastCol = it->second.rbegin()->first;
                for (int c = 0; c <= lastCol; ++c) {
                    const auto cell = it->second.find(c);
                    row << (cell != it->second.end() ? cell->second : QString());
                }
            }
            out.rows << row;
        }
        return out;
    }
};

// Whole numbers without a fraction ("901234567"), others as the shortest text.
QString numberText(double v) {
    if (!std::isfinite(v)) return {};
    // The bound keeps the cast within qint64 and within the range where a double holds whole
    // numbers exactly. 2.0 gives "2", while 2.5 goes on to the next line and gives "2.5".
    if (v == std::floor(v) && std::abs(v) < 1e15) return QString::number(static_cast<qint64>(v));
    return QString::number(v, 'g', 15);
}

// The workbook's string table. Cells refer to a text by its index here, which is why append, add
// and commit_segments each return the position of the text they stored or found.
class SharedStrings final : public ss::iface::import_shared_strings {
public:
    std::vector<QString> strings;
    size_t append(std::string_view s) override {
        strings.push_back(QString::fromUtf8(s.data(), qsizetype(s.size())));
        return strings.size() - 1;
    }
    size_t add(std::string_view s) override {
        const QString text = QString::fromUtf8(s.data(), qsizetype(s.size()));
        // A linear search for a text already stored, so adding the same text twice gives the same
        // index and leaves the table as it was.
        for (size_t i = 0; i < strings.size(); ++i)
            if (strings[i] == text) return i;
        return append(s);
    }
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    // A text with mixed formatting arrives in pieces. They gather in segments_ until
    // commit_segments stores them as one string and clears the buffer for the next; the formatting
    // setters above do nothing.
    void append_segment(std::string_view s) override { segments_ += QString::fromUtf8(s.data(), qsizetype(s.size())); }
    size_t commit_segments() override {
        strings.push_back(segments_);
        segments_.clear();
        return strings.size() - 1;
    }

private:
    QString segments_;
};

// Receives one sheet's cells and writes each as text into the grid it was given. It holds
// references to that grid and to the string table, so both must outlive it.
class CellSheet final : public ss::iface::import_sheet {
public:
    CellSheet(SheetCells& cells, const SharedStrings& strings) : cells_(cells), strings_(strings) {}
    void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override {
        cells_.put(row, col, QString::fromUtf8(s.data(), qsizetype(s.size())).trimmed());
    }
    void set_string(ss::row_t row, ss::col_t col, ss::string_id_t id) override {
        // An index beyond the table is skipped, which leaves the cell empty.
        if (id < strings_.strings.size()) cells_.put(row, col, strings_.strings[id].trimmed());
    }
    void set_value(ss::row_t row, ss::col_t col, double value) override { cells_.put(row, col, numberText(value)); }
    void set_bool(ss::row_t row, ss::col_t col, bool value) override {
        cells_.put(row, col, value ? u"true"_s : u"false"_s);
    }
    void set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int, int, double) override {
        // The time of day is dropped. An impossible date gives an empty string, which put then
        // ignores.
        cells_.put(row, col, QDate(year, month, day).toString(Qt::ISODate));
    }
    void set_format(ss::row_t, ss::col_t, size_t) override {}
    void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override {}
    void fill_down_cells(ss::row_t, ss::col_t, ss::row_t) override {}
    ss::range_size_t get_sheet_size() const override { return {1048576, 16384}; }

private:
    SheetCells& cells_;
    const SharedStrings& strings_;
};

// Cell references ("B2", "A1:C9") the reader asks about while it walks a sheet.
class A1Resolver final : public ss::iface::import_reference_resolver {
public:
    ss::src_address_t resolve_address(std::string_view address) override {
        ss::src_address_t out{0, 0, 0};
        size_t i = 0;
        // Cuts off a sheet name, so "Sheet1!B2" is read as "B2". The index i is still 0 here and
        // counts within the shortened text.
        if (const size_t bang = address.rfind('!'); bang != std::string_view::npos) address = address.substr(bang + 1);
        int col = 0;
        // Letters are digits in base 26 with A as 1, and the $ of absolute references is passed
        // over. "AA10" gives 1 * 26 + 1 = 27, which becomes column 26 once counted from 0, with
        // row 9.
        for (; i < address.size() && (std::isalpha(static_cast<unsigned char>(address[i])) || address[i] == '$'); ++i)
            if (address[i] != '$') col = col * 26 + (std::toupper(static_cast<unsigned char>(address[i])) - 'A' + 1);
        int row = 0;
        for (; i < address.size(); ++i)
            if (std::isdigit(static_cast<unsigned char>(address[i]))) row = row * 10 + (address[i] - '0');
        // A missing part clamps to 0 rather than turning into -1, so "C" alone means row 0.
        out.column = std::max(col - 1, 0);
        out.row = std::max(row - 1, 0);
        return out;
    }
    ss::src_range_t resolve_range(std::string_view range) override {
        const size_t colon = range.find(':');
        // Without a colon, substr takes the whole text and the range is a single cell. "A1:C9"
        // gives rows 0 to 8 and columns 0 to 2.
        const ss::src_address_t first = resolve_address(range.substr(0, colon));
        const ss::src_address_t last =
            colon == std::string_view::npos ? first : resolve_address(range.substr(colon + 1));
        return {first, last};
    }
};

// Keeps the first sheet only; the others are read into nothing.
class FirstSheetFactory final : public ss::iface::import_factory {
public:
    // Filled through first_ during the read and taken out by readWithOrcus afterwards. The two
    // sheets below hold references into this same object, so a copy of the factory would still
    // write into the original.
    SheetCells cells;
    ss::iface::import_shared_strings* get_shared_strings() override { return &strings_; }
    ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override {
        return &resolver_;
    }
    ss::iface::import_sheet* append_sheet(ss::sheet_t index, std::string_view) override {
        // Later sheets still need a real object to write to. Theirs is ignored_, whose grid
        // others_ is not turned into rows.
        if (index == 0) return &first_;
        return &ignored_;
    }
    ss::iface::import_sheet* get_sheet(std::string_view) override { return &first_; }
    ss::iface::import_sheet* get_sheet(ss::sheet_t index) override { return index == 0 ? &first_ : &ignored_; }
    void finalize() override {}

private:
    SharedStrings strings_;
    A1Resolver resolver_;
    SheetCells others_;
    CellSheet first_{cells, strings_};
    CellSheet ignored_{others_, strings_};
};

std::optional<DemoSheet> readWithOrcus(bool csv, const QByteArray& bytes) {
    FirstSheetFactory factory;
    try {
        // A view of the caller's bytes without a copy, which must stay alive until read_stream
        // returns.
        const std::string_view stream(bytes.constData(), size_t(bytes.size()));
        if (csv) {
            orcus::orcus_csv reader(&factory);
            reader.read_stream(stream);
        } else {
            orcus::orcus_xlsx reader(&factory);
            reader.read_stream(stream);
        }
    } catch (const std::exception& e) {
        // Cells read before the failure are thrown away with the factory, and readDemoSheet
        // reports the file as unreadable.
        return std::nullopt;
    }
    return factory.cells.toSheet();
}

std::optional<DemoSheet> readWithFreeXl(const QByteArray& bytes) {
    // FreeXL opens files by name only.
    QTemporaryFile file;
    // The flush is needed because FreeXL opens the file a second time by its name and would miss
    // bytes still in Qt's buffer. The temporary file is removed when it goes out of scope, on
    // every return below.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush()) return std::nullopt;
    const QByteArray path = QFile::encodeName(file.fileName());
    const void* handle = nullptr;
    if (freexl_open(path.constData(), &handle) != FREEXL_OK) {
        // A failed open may still have left a handle, which has to be released.
        if (handle) freexl_close(handle);
        return std::nullopt;
    }
    SheetCells cells;
    unsigned int rows = 0;
    unsigned short cols = 0;
    // The dimensions belong to the active worksheet, so the first sheet is selected before they
    // are asked for. If either call fails, ok stays false and the loop does not run.
    bool ok = freexl_select_active_worksheet(handle, 0) == FREEXL_OK &&
              freexl_worksheet_dimensions(handle, &rows, &cols) == FREEXL_OK;
    // At most 100000 rows are read, whatever the file says its size is.
    for (unsigned int r = 0; ok && r < rows && r < 100000; ++r)
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            // A cell that can't be read is left out, and the rest of the sheet still counts.
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) continue;
            switch (v.type) {
            case FREEXL_CELL_INT: cells.put(int(r), c, QString::number(v.value.int_value)); break;
            case FREEXL_CELL_DOUBLE: cells.put(int(r), c, numberText(v.value.double_value)); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            // Dates and times are taken as text here, unlike the numbers above. The text is copied
            // into a QString before the handle is closed.
            case FREEXL_CELL_TIME: cells.put(int(r), c, QString::fromUtf8(v.value.text_value).trimmed()); break;
            default: break;
            }
        }
    freexl_close(handle);
    if (!ok) return std::nullopt;
    return cells.toSheet();
}

}  // namespace

DemoSheetRead readDemoSheet(const QString& fileName, const QByteArray& bytes) {
    // The error starts out as unreadable and has a meaning only while sheet is empty. A reader
    // that returns nullopt therefore needs no error of its own.
    DemoSheetRead out;
    if (bytes.isEmpty()) {
        out.error = DemoSheetError::empty;
        return out;
    }
    // Lower case makes "Prices.XLSX" match as well. Only the ending decides; the bytes are not
    // looked at to pick the reader.
    const QString name = fileName.toLower();
    if (name.endsWith(u".csv"_s)) {
        out.sheet = readWithOrcus(true, bytes);
    } else if (name.endsWith(u".xlsx"_s)) {
        out.sheet = readWithOrcus(false, bytes);
    } else if (name.endsWith(u".xls"_s)) {
        out.sheet = readWithFreeXl(bytes);
    } else {
        out.error = DemoSheetError::unsupported;
        return out;
    }
    // A file that reads well but holds no cell with text counts as empty, the same as a file of no
    // bytes.
    if (out.sheet && out.sheet->rows.isEmpty()) {
        out.sheet.reset();
        out.error = DemoSheetError::empty;
    }
    return out;
}

QList<DemoFormPart> demoFormParts(const QByteArray& contentType, const QByteArray& body) {
    QList<DemoFormPart> parts;
    const qsizetype at = contentType.indexOf("boundary=");
    if (!contentType.trimmed().startsWith("multipart/form-data") || at < 0) return parts;
    // Skips the 9 characters of "boundary=" and stops at the next parameter. The value may stand
    // in quotes, which are then removed: boundary="abc" gives the delimiter --abc.
    QByteArray boundary = contentType.mid(at + 9).split(';').first().trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // A delimiter followed by two dashes closes the body.
        if (body.mid(pos, 2) == "--") break;
        if (body.mid(pos, 2) == "\r\n") pos += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        if (headersEnd < 0) break;
        // The search includes the line break before the delimiter, because that break belongs to
        // the delimiter and not to the data. If no delimiter follows, the part is cut short: it is
        // dropped and the parts before it are kept.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headersEnd + 4);
        if (next < 0) break;
        DemoFormPart part;
        for (const QByteArray& line : body.mid(pos, headersEnd - pos).split('\n')) {
            const QByteArray header = line.trimmed();
            if (!header.toLower().startsWith("content-disposition:")) continue;
            for (const QByteArray& piece : header.split(';')) {
                const QByteArray p = piece.trimmed();
                // The text after the key, without quotes. Since the piece must start with the key,
                // "filename=" is not mistaken for "name=".
                const auto value = [&](const QByteArray& key) {
                    QByteArray v = p.mid(key.size());
                    if (v.startsWith('"') && v.endsWith('"') && v.size() >= 2) v = v.mid(1, v.size() - 2);
                    return QString::fromUtf8(v);
                };
                if (p.startsWith("name=")) part.name = value("name=");
                if (p.startsWith("filename=")) part.fileName = value("filename=");
            }
        }
        // The 4 is the length of the blank line that ends the headers. The data stays as raw
        // bytes, so binary files come through unchanged.
        part.data = body.mid(headersEnd + 4, next - headersEnd - 4);
        parts << part;
        // Steps over the line break, so pos stands on the delimiter again, as the top of the loop
        // expects.
        pos = next + 2;
    }
    return parts;
}

}  // namespace devserver
