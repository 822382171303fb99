/*
 * Turns one DemoReportContent into the bytes of a PDF or of an xlsx workbook, entirely in memory.
 * The PDF path works out the place of each piece of text and hands the pages to demoTextPdf. The
 * workbook path has three layers: demoReportXlsx lays out rows of DemoCell, demoSheetXlsx turns
 * them into XML parts, and zipStored packs the parts with checksums from zipCrc. Only the checksum
 * table outlives a call.
 */
#include "devserver/demo/report_files.h"

#include "devserver/demo/demo_pdf.h"

#include <QtCore/QDataStream>

#include <array>

namespace devserver {
namespace {

// ---- a workbook: a zip of stored (uncompressed) parts ----

quint32 zipCrc(const QByteArray& data) {
    // The table of the reflected CRC-32 that zip requires, one entry per byte value, built on the
    // first call; C++ makes the initialisation of a local static thread-safe.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data) crc = table[(crc ^ static_cast<quint8>(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QByteArray zipStored(const QList<QPair<QByteArray, QByteArray>>& files) {
    QByteArray out;
    QByteArray directory;
    QDataStream body(&out, QIODevice::WriteOnly);
    QDataStream dir(&directory, QIODevice::WriteOnly);
    body.setByteOrder(QDataStream::LittleEndian);
    dir.setByteOrder(QDataStream::LittleEndian);
    // Packed as years since 1980, month and day: 46, 1 and 1 give 23585. With a fixed stamp, equal
    // parts always give equal bytes.
    const quint16 dosTime = 0, dosDate = (46 << 9) | (1 << 5) | 1;  // 2026-01-01
    for (const auto& [name, data] : files) {
        // Taken before the header is written, because the directory entry must point at the start
        // of this part's local header. The stream writes straight into out, so its size is the
        // current position.
        const quint32 offset = static_cast<quint32>(out.size());
        const quint32 crc = zipCrc(data);
        const auto size = static_cast<quint32>(data.size());
        // Method 0 means stored, so the packed and the plain size are one number written twice.
        // Sizes and offsets are 32-bit here, which keeps the archive below 4 GiB.
        body << quint32(0x04034b50) << quint16(20) << quint16(0) << quint16(0) << dosTime << dosDate << crc << size
             << size << quint16(name.size()) << quint16(0);
        // writeRawData adds nothing of its own, while streaming a QByteArray with << would put a
        // length in front and break the layout.
        body.writeRawData(name.constData(), static_cast<int>(name.size()));
        body.writeRawData(data.constData(), static_cast<int>(data.size()));
        dir << quint32(0x02014b50) << quint16(20) << quint16(20) << quint16(0) << quint16(0) << dosTime << dosDate
            << crc << size << size << quint16(name.size()) << quint16(0) << quint16(0) << quint16(0) << quint16(0)
            << quint32(0) << offset;
        dir.writeRawData(name.constData(), static_cast<int>(name.size()));
    }
    const auto directoryAt = static_cast<quint32>(out.size());
    body.writeRawData(directory.constData(), static_cast<int>(directory.size()));
    body << quint32(0x06054b50) << quint16(0) << quint16(0) << quint16(files.size()) << quint16(files.size())
         << quint32(directory.size()) << directoryAt << quint16(0);
    return out;
}

QByteArray xmlText(const QString& text) { return text.toHtmlEscaped().toUtf8(); }

// Column counts from 0 and row from 1, so (3, 4) is D4. The single letter covers columns 0 to 25.
QByteArray cellRef(int column, int row) {
    return QByteArray(1, static_cast<char>('A' + column)) + QByteArray::number(row);
}

// The text sits in the cell itself as an inline string, so the workbook needs no shared strings
// part.
QByteArray textCell(int column, int row, const QString& text) {
    return "<c r=\"" + cellRef(column, row) + "\" t=\"inlineStr\"><is><t>" + xmlText(text) + "</t></is></c>";
}

// A cell without a type is a number, so the grouping spaces have to go: "3 600 000" becomes
// 3600000. The rest is written unescaped and must already be a plain number.
QByteArray numberCell(int column, int row, const QString& amount) {
    QString plain = amount;
    plain.remove(u' ');
    return "<c r=\"" + cellRef(column, row) + "\"><v>" + plain.toLatin1() + "</v></c>";
}

const char* const xmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char* const spreadsheetNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const relationshipNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const char* const officeRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

}  // namespace

QByteArray demoReportPdf(const DemoReportContent& content) {
    // Lines from the top of the page down, the columns at fixed places; a page holds about fifty.
    QList<QList<DemoPdfText>> pages(1);
    double y = 32;
    // Each piece runs up to the next one's column.
    const auto line = [&pages, &y](const QList<QPair<double, QString>>& pieces) {
        // Checked before placing a line: from 32 in steps of 14, a page without gaps takes 54
        // lines, the last at 774. The first page, after two headings and a gap, takes 51 entries.
        if (y > 780) {
            pages.push_back({});
            y = 32;
        }
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            // Leaves 6 units clear before the next column: the note at 190 gets 284 before the
            // amount at 480. The last piece has no neighbour and passes 0.
            const double width = i + 1 < pieces.size() ? pieces[i + 1].first - pieces[i].first - 6 : 0;
            pages.last().push_back({pieces[i].first, y, 10, pieces[i].second, width});
        }
        y += 14;
    };
    const auto gap = [&y] { y += 16; };
    line({{40, content.title}});
    line({{40, content.period + QStringLiteral(" (") + content.currency + u')'}});
    gap();
    for (const DemoReportLine& l : content.lines) line({{40, l.date}, {120, l.kind}, {190, l.note}, {480, l.amount}});
    gap();
    line({{40, QStringLiteral("Chiqim")}, {480, content.debtsText}});
    line({{40, QStringLiteral("Kirim")}, {480, content.repaymentsText}});
    line({{40, QStringLiteral("Balans")}, {480, content.balanceText}});
    return demoTextPdf(pages);
}

QByteArray demoReportXlsx(const DemoReportContent& content) {
    QList<QList<DemoCell>> rows;
    rows.push_back({{content.title}});
    rows.push_back({{content.period}, {content.currency}});
    rows.push_back(
        {{QStringLiteral("Sana")}, {QStringLiteral("Amal")}, {QStringLiteral("Izoh")}, {QStringLiteral("Summa")}});
    for (const DemoReportLine& l : content.lines) rows.push_back({{l.date}, {l.kind}, {l.note}, {l.amount, true}});
    // The empty cells only hold places, so that the total lands in column D under "Summa".
    rows.push_back({{QStringLiteral("Chiqim")}, {}, {}, {content.debtsText, true}});
    rows.push_back({{QStringLiteral("Kirim")}, {}, {}, {content.repaymentsText, true}});
    rows.push_back({{QStringLiteral("Balans")}, {}, {}, {content.balanceText, true}});
    return demoSheetXlsx(QStringLiteral("Hisobot"), rows);
}

QByteArray demoSheetXlsx(const QString& sheetName, const QList<QList<DemoCell>>& table) {
    QByteArray rows;
    int row = 1;
    for (const QList<DemoCell>& cells : table) {
        QByteArray line;
        for (qsizetype column = 0; column < cells.size(); ++column) {
            const DemoCell& cell = cells[column];
            // The column index still advances past a skipped cell, and each written cell names its
            // own place, so later cells do not shift left.
            if (cell.text.isEmpty()) continue;
            line += cell.number ? numberCell(int(column), row, cell.text) : textCell(int(column), row, cell.text);
        }
        rows += "<row r=\"" + QByteArray::number(row) + "\">" + line + "</row>";
        ++row;
    }
    const QByteArray head = xmlHead;
    const QByteArray types =
        head +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>";
    const QByteArray rels = head + "<Relationships xmlns=\"" + relationshipNs + "\"><Relationship Id=\"rId1\" Type=\"" +
                            officeRel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    // The r:id here must equal the Id in workbookRels; that is how the sheet's name is tied to its
    // part.
    const QByteArray workbook = head + "<workbook xmlns=\"" + spreadsheetNs + "\" xmlns:r=\"" + officeRel +
                                "\"><sheets><sheet name=\"" + xmlText(sheetName) +
                                "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    // A target resolves from the folder of the part it belongs to, so this one means
    // xl/worksheets/sheet1.xml.
    const QByteArray workbookRels = head + "<Relationships xmlns=\"" + relationshipNs +
                                    "\"><Relationship Id=\"rId1\" Type=\"" + officeRel +
                                    "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    const QByteArray sheet =
        head + "<worksheet xmlns=\"" + spreadsheetNs + "\"><sheetData>" + rows + "</sheetData></worksheet>";
    return zipStored({{"[Content_Types].xml", types},
                      {"_rels/.rels", rels},
                      {"xl/workbook.xml", workbook},
                      {"xl/_rels/workbook.xml.rels", workbookRels},
                      {"xl/worksheets/sheet1.xml", sheet}});
}

}  // namespace devserver
