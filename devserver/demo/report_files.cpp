#include "devserver/demo/report_files.h"

#include <QtCore/QDataStream>

#include <array>

namespace devserver {
namespace {

// ---- PDF: Helvetica, which every reader has, so nothing is embedded ----

// Latin-1 text in a PDF string, with its delimiters escaped; other characters become "?".
QByteArray pdfString(const QString& text) {
    QByteArray out = "(";
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u'(' || u == u')' || u == u'\\') out += '\\';
        out += u >= 0x20 && u < 0x100 ? static_cast<char>(u) : '?';
    }
    return out + ')';
}

QByteArray pdfPage(const QList<QPair<int, QString>>& lines) {
    QByteArray stream = "BT /F1 10 Tf\n";
    int y = 800;
    for (const auto& [x, text] : lines) {
        if (x < 0) {
            y -= 16;
            continue;
        }
        stream += "1 0 0 1 " + QByteArray::number(x) + ' ' + QByteArray::number(y) + " Tm " + pdfString(text) + " Tj\n";
        if (x == 40) y -= 14;
    }
    return stream + "ET\n";
}

// ---- a workbook: a zip of stored (uncompressed) parts ----

quint32 zipCrc(const QByteArray& data) {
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
    const quint16 dosTime = 0, dosDate = (46 << 9) | (1 << 5) | 1;  // 2026-01-01
    for (const auto& [name, data] : files) {
        const quint32 offset = static_cast<quint32>(out.size());
        const quint32 crc = zipCrc(data);
        const auto size = static_cast<quint32>(data.size());
        body << quint32(0x04034b50) << quint16(20) << quint16(0) << quint16(0) << dosTime << dosDate << crc << size
             << size << quint16(name.size()) << quint16(0);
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

QByteArray cellRef(int column, int row) {
    return QByteArray(1, static_cast<char>('A' + column)) + QByteArray::number(row);
}

QByteArray textCell(int column, int row, const QString& text) {
    return "<c r=\"" + cellRef(column, row) + "\" t=\"inlineStr\"><is><t>" + xmlText(text) + "</t></is></c>";
}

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
    // Each page: a list of (x, text) pieces; x 40 starts a line, a negative x leaves a gap.
    QList<QList<QPair<int, QString>>> pages(1);
    const auto line = [&pages](const QList<QPair<int, QString>>& pieces) {
        if (pages.last().size() > 200) pages.push_back({});
        for (qsizetype i = 1; i < pieces.size(); ++i) pages.last().push_back(pieces[i]);
        pages.last().push_back(pieces.first());
    };
    line({{40, content.title}});
    line({{40, content.period + QStringLiteral(" (") + content.currency + u')'}});
    pages.last().push_back({-1, QString()});
    for (const DemoReportLine& l : content.lines)
        line({{40, l.date}, {120, l.kind}, {190, l.note.left(50)}, {480, l.amount}});
    pages.last().push_back({-1, QString()});
    line({{40, QStringLiteral("Chiqim")}, {480, content.debtsText}});
    line({{40, QStringLiteral("Kirim")}, {480, content.repaymentsText}});
    line({{40, QStringLiteral("Balans")}, {480, content.balanceText}});

    QList<QByteArray> objects;  // 1-based: catalog, page tree, font, then page and content pairs
    QByteArray kids;
    for (qsizetype i = 0; i < pages.size(); ++i) kids += QByteArray::number(4 + 2 * i) + " 0 R ";
    objects << "<< /Type /Catalog /Pages 2 0 R >>"
            << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>"
            << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QByteArray stream = pdfPage(pages[i]);
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
                   "/Contents " +
                       QByteArray::number(5 + 2 * i) + " 0 R >>"
                << "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "endstream";
    }
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype at : offsets) pdf += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QByteArray demoReportXlsx(const DemoReportContent& content) {
    QList<QList<DemoCell>> rows;
    rows.push_back({{content.title}});
    rows.push_back({{content.period}, {content.currency}});
    rows.push_back(
        {{QStringLiteral("Sana")}, {QStringLiteral("Amal")}, {QStringLiteral("Izoh")}, {QStringLiteral("Summa")}});
    for (const DemoReportLine& l : content.lines) rows.push_back({{l.date}, {l.kind}, {l.note}, {l.amount, true}});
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
    const QByteArray workbook = head + "<workbook xmlns=\"" + spreadsheetNs + "\" xmlns:r=\"" + officeRel +
                                "\"><sheets><sheet name=\"" + xmlText(sheetName) +
                                "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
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
