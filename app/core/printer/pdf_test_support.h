#pragma once
// Reading a PDF back with poppler's tools, as a viewer or a printer would see it.
#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRectF>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include <algorithm>

namespace pdftest {

// Runs a tool with the document as its input file; gives standard output.
inline QString runPdfTool(const QString& program, const QByteArray& pdf, QStringList args,
                          const QString& extension = QStringLiteral(".pdf")) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in") + extension);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) return {};
    file.close();
    for (QString& a : args) a.replace(QStringLiteral("{in}"), path).replace(QStringLiteral("{dir}"), dir.path());
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000)) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of one page, or of the part of it inside rect (points), in the order it was drawn.
inline QString pdfText(const QByteArray& pdf, int page, const QRectF& rect = {}) {
    QStringList args{QStringLiteral("-raw"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                     QString::number(page)};
    if (!rect.isNull())
        args << QStringLiteral("-x") << QString::number(int(rect.x())) << QStringLiteral("-y")
             << QString::number(int(rect.y())) << QStringLiteral("-W") << QString::number(int(rect.width()))
             << QStringLiteral("-H") << QString::number(int(rect.height()));
    args << QStringLiteral("{in}") << QStringLiteral("-");
    return runPdfTool(QStringLiteral("pdftotext"), pdf, args);
}

// Whole points, as Qt writes a page's box.
inline QString a4Points(bool landscape) {
    return landscape ? QStringLiteral("842 x 595 pts (A4)") : QStringLiteral("595 x 842 pts (A4)");
}

// "Pages", "Page size", ... as pdfinfo prints them.
inline QString pdfInfo(const QByteArray& pdf, const QString& key) {
    const QString out = runPdfTool(QStringLiteral("pdfinfo"), pdf, {QStringLiteral("{in}")});
    for (const QString& line : out.split(u'\n'))
        if (line.startsWith(key + u':')) return line.mid(key.size() + 1).trimmed();
    return {};
}

// One page, or the part of it inside area (points), as a picture at dpi.
inline QImage pdfPage(const QByteArray& pdf, int page, int dpi, const QRectF& area = {}) {
    QTemporaryDir out;
    QStringList args{QStringLiteral("-f"),  QString::number(page), QStringLiteral("-l"),
                     QString::number(page), QStringLiteral("-r"),  QString::number(dpi)};
    if (!area.isNull()) {
        const double k = dpi / 72.0;
        args << QStringLiteral("-x") << QString::number(int(area.x() * k)) << QStringLiteral("-y")
             << QString::number(int(area.y() * k)) << QStringLiteral("-W") << QString::number(int(area.width() * k))
             << QStringLiteral("-H") << QString::number(int(area.height() * k));
    }
    args << QStringLiteral("-png") << QStringLiteral("-singlefile") << QStringLiteral("{in}")
         << out.filePath(QStringLiteral("page"));
    runPdfTool(QStringLiteral("pdftoppm"), pdf, args);
    return QImage(out.filePath(QStringLiteral("page.png")));
}

// The box, in points of the page, of everything not white inside area (points), drawn at dpi.
inline QRectF inkBox(const QByteArray& pdf, int page, int dpi, const QRectF& area) {
    const QImage image = pdfPage(pdf, page, dpi, area);
    const double k = dpi / 72.0;
    const double x0 = int(area.x() * k), y0 = int(area.y() * k);
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qGray(line[x]) < 235) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (right < 0) return {};
    return QRectF((x0 + left) / k, (y0 + top) / k, (right + 1 - left) / k, (bottom + 1 - top) / k);
}

// What zbarimg reads from the QR codes in a picture, one text a line.
inline QStringList qrTexts(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QString out =
        runPdfTool(QStringLiteral("zbarimg"), png,
                   {QStringLiteral("-q"), QStringLiteral("--raw"), QStringLiteral("{in}")}, QStringLiteral(".png"));
    return out.split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace pdftest
