/*
 * Lays out a receipt as a PDF on landscape A4, with one copy in the left half or the same copy in
 * both halves and a dashed line between. build() loads the fonts, fetches the shop logo and passes
 * both to layOutReceipt(), which turns the receipt into a list of blocks, measures them into pages
 * and only then paints. The blocks refer to one shared ReceiptPdfContext, which must outlive them.
 * Missing fonts, a block taller than a page or a painter that cannot start yield no document; a
 * missing logo is just left out.
 */
#include "core/printer/receipt_pdf_builder.h"

#include "core/network/file_download.h"
#include "core/printer/pdf_kit.h"
#include "core/time/clock.h"
#include "shared/format/trade_decimal.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtNetwork/QNetworkAccessManager>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace ReceiptPdfBuilder {
namespace {

// Sizes and positions here are in points, the unit the page layout is created with.
constexpr double kSheetWidth = 841.89;
constexpr double kSheetHeight = 595.28;
constexpr double kMarginSide = 8;
constexpr double kMarginTopBottom = 20;
constexpr double kHalfGap = 13;
constexpr double kHalfInset = 12;
// The sheet less its side margins and the gap, halved: (841.89 - 16 - 13) / 2 = 406.445. The inset
// on both sides leaves 382.445 for the content of one copy.
constexpr double kHalfWidth = (kSheetWidth - 2 * kMarginSide - kHalfGap) / 2;
constexpr double kCopyWidth = kHalfWidth - 2 * kHalfInset;
constexpr double kContentHeight = kSheetHeight - 2 * kMarginTopBottom;
constexpr double kRule = 0.6;
// Used for connecting and for receiving separately, so a slow logo can hold up the receipt for
// longer than this value.
constexpr qint64 kLogoTimeoutMs = 5000;
constexpr qint64 kLogoMaxBytes = 16 * 1024 * 1024;

QColor receiptGrey(int level) { return QColor(level, level, level); }

// Every block is laid out by one function: painter null measures, otherwise it also paints at
// (x, y). Both runs go through the same code, so what was measured is what is drawn.
using ReceiptBlock = std::function<double(QPainter* painter, double x, double y, double width)>;

// Blocks capture this by reference and copy their text boxes, so it has to stay in place until the
// last page is painted. The device serves for measuring, which happens before any painter is open.
struct ReceiptPdfContext {
    const QPaintDevice* device = nullptr;
    PdfFontTheme fonts;

    pdfkit::TextBox text(const QString& s, double size, bool bold = false, QColor color = Qt::black,
                         Qt::Alignment align = Qt::AlignLeft) const {
        return {s, pdfkit::sized(bold ? fonts.bold : fonts.base, size), color, align, 0};
    }
    // The one place where measuring and painting part. Blocks pass their painter through and get a
    // height back either way.
    double run(const pdfkit::TextBox& box, QPainter* painter, double x, double y, double width) const {
        return painter ? box.draw(*painter, x, y, width) : box.height(*device, width);
    }
    double natural(const pdfkit::TextBox& box) const { return box.naturalWidth(*device); }
};

ReceiptBlock receiptSpace(double height) {
    return [height](QPainter*, double, double, double) { return height; };
}

ReceiptBlock receiptText(const ReceiptPdfContext& c, pdfkit::TextBox box) {
    return [&c, box](QPainter* p, double x, double y, double w) { return c.run(box, p, x, y, w); };
}

// A column of blocks, top to bottom.
ReceiptBlock receiptColumn(std::vector<ReceiptBlock> blocks) {
    // Each block starts where the one before it ended. To the page break the whole column counts
    // as one block, so its parts stay together on a page.
    return [blocks = std::move(blocks)](QPainter* p, double x, double y, double w) {
        double h = 0;
        for (const ReceiptBlock& b : blocks) h += b(p, x, y + h, w);
        return h;
    };
}

// A row with the label at the left edge and the value at the right edge, in one style.
ReceiptBlock receiptKv(const ReceiptPdfContext& c, const QString& label, const QString& value, double size,
                       bool bold = false) {
    const pdfkit::TextBox left = c.text(label, size, bold);
    const pdfkit::TextBox right = c.text(value, size, bold, Qt::black, Qt::AlignRight);
    return [&c, left, right](QPainter* p, double x, double y, double w) {
        // The value takes its natural width up to 60% of the row and the label gets the rest less
        // a gap of 8. In a row of 382.445, a value 100 wide leaves 274.445; a longer one stops at
        // 229.467 and has to wrap.
        const double valueWidth = std::min(c.natural(right), w * 0.6);
        const double labelWidth = std::max(1.0, w - valueWidth - 8);
        // Both sides are measured before anything is drawn, since the taller one sets the row's
        // height. Their tops stay aligned.
        const double h = std::max(c.run(left, nullptr, 0, 0, labelWidth), c.run(right, nullptr, 0, 0, valueWidth));
        if (p) {
            c.run(left, p, x, y, labelWidth);
            c.run(right, p, x + w - valueWidth, y, valueWidth);
        }
        return h;
    };
}

// The top or bottom rule is left out when a neighbour already draws a line at that height, which
// avoids a double line. The painter's state is saved and restored so that the pen does not leak
// into the next block.
void receiptRules(QPainter& p, double x, double y, double w, double h, bool top, bool bottom = true) {
    p.save();
    QPen pen(receiptGrey(0x9E), kRule);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawLine(QPointF(x, y), QPointF(x, y + h));
    p.drawLine(QPointF(x + w, y), QPointF(x + w, y + h));
    if (bottom) p.drawLine(QPointF(x, y + h), QPointF(x + w, y + h));
    if (top) p.drawLine(QPointF(x, y), QPointF(x + w, y));
    p.restore();
}

// Dashes and gaps come out 3 long at any line width. With a width of 0.8 the pattern is 3 / 0.8 =
// 3.75, and 3.75 × 0.8 gives 3 again.
void receiptDashedLine(QPainter& p, QPointF from, QPointF to, double width) {
    p.save();
    QPen pen(receiptGrey(0x75), width);
    pen.setCapStyle(Qt::FlatCap);
    // Dash lengths are in multiples of the pen width.
    pen.setDashPattern({3 / width, 3 / width});
    p.setPen(pen);
    p.drawLine(from, to);
    p.restore();
}

// A missing or empty name falls back to the id, so record 501 is printed as "#501".
QString receiptNumber(const ReceiptData& r) {
    return r.name && !r.name->isEmpty() ? *r.name : u"#"_s + QString::number(r.id);
}

// The space is part of the suffix, so callers can append it without a check: a missing or blank
// code adds nothing, not even a trailing space.
QString receiptSuffix(const OptText& code) {
    const QString c = code.value_or(QString()).trimmed();
    return c.isEmpty() ? QString() : u' ' + c;
}

// The printed sign is the opposite of the stored one: a debt the client owes prints as minus.
QString receiptSigned(const format::TradeMoneyFormatter& money, double value) {
    // A stored -112500 becomes 112500 and gets a plus; a stored 112500 gets a minus. For zero both
    // comparisons fail, so no sign is printed, and std::abs also removes the sign of a negative
    // zero.
    const double shown = -value;
    const QString sign = shown > 0 ? u"+"_s : shown < 0 ? u"-"_s : QString();
    return sign + money.format(std::abs(shown));
}

// The logo must not be null, because its width and height are divisors; receiptHeader() checks
// this before calling.
void drawReceiptLogo(QPainter& p, const QRectF& box, const QImage& logo) {
    // Scaled to cover the box, centred, cut to the rounded corners.
    const double scale = std::max(box.width() / logo.width(), box.height() / logo.height());
    // The larger scale wins, so the box has no empty strips. A logo of 100 × 50 in a box of 34 ×
    // 34 is scaled by 0.68 to 68 × 34, and 17 are cut off at the left and at the right.
    const QSizeF size(logo.width() * scale, logo.height() * scale);
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                        size.height());
    QPainterPath clip;
    clip.addRoundedRect(box, 4, 4);
    // Restoring the painter also drops the clip; without that, everything painted later would be
    // cut to the logo's box.
    p.save();
    p.setClipPath(clip);
    p.drawImage(target, logo);
    p.restore();
}

ReceiptBlock receiptHeader(const ReceiptPdfContext& c, const ReceiptData& r, const ReceiptPrintTexts& texts,
                           const QImage& logo) {
    const pdfkit::TextBox shopName = c.text(r.shop ? r.shop->name : u"Bexlora"_s, 16, true);
    const QString phone = r.shop ? r.shop->phoneNumber.value_or(QString()) : QString();
    const pdfkit::TextBox shopPhone = c.text(phone, 10, false, receiptGrey(0x61));
    const pdfkit::TextBox number =
        c.text(texts.number + u": "_s + receiptNumber(r), 11, true, Qt::black, Qt::AlignRight);
    const QString date = r.date ? r.date->toLocalTime().toString(u"dd.MM.yyyy HH:mm"_s) : QString();
    const pdfkit::TextBox dateBox = c.text(date, 10, false, receiptGrey(0x61), Qt::AlignRight);
    return [&c, shopName, shopPhone, number, dateBox, logo, hasPhone = !phone.isEmpty()](QPainter* p, double x,
                                                                                         double y, double w) {
        // The number and date column takes what its wider text needs, at most half the row. The
        // shop's side gets the rest, less a gap of 8 and, with a logo, 34 + 8 more.
        const double rightWidth = std::min(w / 2, std::max(c.natural(number), c.natural(dateBox)));
        const double logoWidth = logo.isNull() ? 0 : 34 + 8;
        const double leftWidth = std::max(1.0, w - rightWidth - 8 - logoWidth);
        double left = c.run(shopName, p, x + logoWidth, y, leftWidth);
        if (hasPhone) left += c.run(shopPhone, p, x + logoWidth, y + left, leftWidth);
        if (!logo.isNull()) {
            // The logo may be taller than the name and phone beside it, so the left side is at
            // least its height. This happens when measuring too, or the next block would start
            // inside the logo.
            left = std::max(left, 34.0);
            if (p) drawReceiptLogo(*p, QRectF(x, y, 34, 34), logo);
        }
        double right = c.run(number, p, x + w - rightWidth, y, rightWidth);
        right += c.run(dateBox, p, x + w - rightWidth, y + right, rightWidth);
        return std::max(left, right);
    };
}

ReceiptBlock receiptClientLine(const ReceiptPdfContext& c, const ReceiptData& r, const ReceiptPrintTexts& texts) {
    const pdfkit::TextBox label = c.text(texts.client + u": "_s, 10, false, receiptGrey(0x61));
    // Needs a client in the receipt, as it is dereferenced unchecked. layOutReceipt() asks
    // showsClient() before it builds this line.
    const pdfkit::TextBox name = c.text(r.client->name, 11, true);
    const QString phone = r.client->phone.value_or(QString());
    const pdfkit::TextBox phoneBox = c.text(phone, 10, false, receiptGrey(0x61));
    return [&c, label, name, phoneBox, hasPhone = !phone.isEmpty()](QPainter* p, double x, double y, double w) {
        // Label and phone are held to a third of the row each, so the name keeps some room even
        // when both are long: of 382.445 at least about 119 remain.
        const double labelWidth = std::min(c.natural(label), w / 3);
        const double phoneWidth = hasPhone ? std::min(c.natural(phoneBox), w / 3) : 0;
        const double nameRoom = std::max(1.0, w - labelWidth - (hasPhone ? phoneWidth + 8 : 0));
        // The name takes only the width it needs, which puts the phone 8 after its end and not at
        // the right edge.
        const double nameWidth = std::min(c.natural(name), nameRoom);
        const double h = std::max({c.run(label, nullptr, 0, 0, labelWidth), c.run(name, nullptr, 0, 0, nameWidth),
                                   hasPhone ? c.run(phoneBox, nullptr, 0, 0, phoneWidth) : 0.0});
        if (p) {
            // The texts differ in size, so each is centred on the height of the tallest.
            const auto centred = [&](const pdfkit::TextBox& box, double left, double width) {
                c.run(box, p, left, y + (h - c.run(box, nullptr, 0, 0, width)) / 2, width);
            };
            centred(label, x, labelWidth);
            centred(name, x + labelWidth, nameWidth);
            if (hasPhone) centred(phoneBox, x + labelWidth + nameWidth + 8, phoneWidth);
        }
        return h;
    };
}

// The widths of the "#", name, quantity, price and sum columns and the size of the numbers.
struct ReceiptColumns {
    std::array<double, 5> widths{};
    double numberSize = 10;
};

// One table row as its own block, so that a page may break between any two rows; only the
// header row has a top rule, so the stacked rows read as one grid.
ReceiptBlock receiptTableRow(const ReceiptPdfContext& c, const ReceiptColumns& columns,
                             const std::array<QString, 5>& cells, bool header) {
    static constexpr std::array<Qt::Alignment::enum_type, 5> aligns{Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignHCenter,
                                                                    Qt::AlignRight, Qt::AlignRight};
    std::array<pdfkit::TextBox, 5> boxes;
    for (int i = 0; i < 5; ++i) {
        const bool bold = header || i == 4;
        // Only the number cells shrink with the chosen scale; the name stays at 10 and may wrap.
        // The sum is bold in each row, as nakladnoyColumnWidths() measures it.
        boxes[i] = c.text(cells[i], i == 1 ? 10 : columns.numberSize, bold, Qt::black, aligns[i]);
    }
    // The width passed in is ignored: a row is as wide as its columns together, so rows built from
    // the same columns line up.
    return [&c, boxes, columns, header](QPainter* p, double x, double y, double) {
        double inner = 0;
        for (int i = 0; i < 5; ++i)
            inner = std::max(inner, c.run(boxes[i], nullptr, 0, 0, std::max(1.0, columns.widths[i] - 8)));
        // The tallest cell plus 3 above and 3 below. Cell texts get the column width less 8, which
        // is 4 on each side.
        const double h = inner + 6;
        if (!p) return h;
        double width = 0;
        for (const double cw : columns.widths) width += cw;
        // The fill comes first, because anything painted before it would be covered.
        if (header) p->fillRect(QRectF(x, y, width, h), receiptGrey(0xEE));
        double left = x;
        for (int i = 0; i < 5; ++i) {
            const double room = std::max(1.0, columns.widths[i] - 8);
            const double th = c.run(boxes[i], nullptr, 0, 0, room);
            // Lower cells are centred on the tallest one: with an inner height of 24 and a text of
            // 12, the text starts 3 + 6 below the row's top.
            c.run(boxes[i], p, left + 4, y + 3 + (inner - th) / 2, room);
            // Draws the line at the left of each column but the first, whose left edge belongs to
            // the outer rules drawn at the end.
            if (i > 0) {
                p->save();
                p->setPen(QPen(receiptGrey(0x9E), kRule, Qt::SolidLine, Qt::FlatCap));
                p->drawLine(QPointF(left, y), QPointF(left, y + h));
                p->restore();
            }
            left += columns.widths[i];
        }
        receiptRules(*p, x, y, width, h, header);
        return h;
    };
}

// A box around inner: optional fill, rules on the sides and the bottom, and the top on request.
ReceiptBlock receiptBox(ReceiptBlock inner, double insetX, double insetY, std::optional<QColor> fill, bool top) {
    return [inner = std::move(inner), insetX, insetY, fill, top](QPainter* p, double x, double y, double w) {
        // The content is measured even when painting, since the fill needs the full height before
        // the content goes on top of it. The rules come last, so the fill cannot cover them.
        const double h = inner(nullptr, 0, 0, w - 2 * insetX) + 2 * insetY;
        if (p) {
            if (fill) p->fillRect(QRectF(x, y, w, h), *fill);
            inner(p, x + insetX, y + insetY, w - 2 * insetX);
            receiptRules(*p, x, y, w, h, top);
        }
        return h;
    };
}

ReceiptBlock receiptTotals(const ReceiptPdfContext& c, const ReceiptData& r, const ReceiptPrintTexts& texts,
                           std::optional<qint64> currencyId, const QString& fallback) {
    std::vector<ReceiptBlock> rows;
    // Without a currency id this is the text of all discounts, otherwise the one for that
    // currency, and there is no row when nothing can be shown. The text carries the minus sign
    // U+2212, replaced here by the hyphen that receiptSigned() prints too.
    if (OptText discount = r.discountFor(currencyId)) {
        discount->replace(QChar(0x2212), u'-');
        rows.push_back(receiptKv(c, texts.discount, *discount, 11));
    }
    // There can be several totals when no currency is given; each gets a row of its own.
    for (const QString& total : r.jamiFor(currencyId, fallback))
        rows.push_back(receiptKv(c, texts.total, total, 12, true));
    return receiptColumn(std::move(rows));
}

std::vector<ReceiptBlock> receiptItemBlocks(const ReceiptPdfContext& c, const ReceiptData& r,
                                            const ReceiptPrintTexts& texts, const QString& fallback) {
    const QList<ReceiptItemTable> tables = r.itemTables();
    // Numbering restarts in each table, so the longest table holds the highest number to make room
    // for. Its row count is the only sample the "#" column needs.
    qsizetype longest = 0;
    for (const ReceiptItemTable& t : tables) longest = std::max(longest, t.indexes.size());
    std::array<QStringList, 4> samples;
    samples[0] = {QString::number(longest)};
    // Samples are taken from the lines of all tables together, which gives the tables the same
    // column widths and number size.
    for (const ReceiptItem& item : r.items) {
        const ReceiptCells cells = item.columns(r.currencyCode);
        samples[1].push_back(cells.quantity.value_or(QString()));
        samples[2].push_back(cells.price);
        samples[3].push_back(cells.sum);
    }
    // Measures with the fonts and the device that the rows are painted with; other metrics would
    // give columns in which the numbers wrap.
    const auto measure = [&c](const QString& text, double scale, bool header, bool bold) {
        const QFont font = pdfkit::sized(header || bold ? c.fonts.bold : c.fonts.base, 10 * scale);
        return QFontMetricsF(font, const_cast<QPaintDevice*>(c.device)).horizontalAdvance(text);
    };
    // The padding is 9.6: the 4 + 4 that a row keeps free, the rule and 1 to spare. As a row
    // subtracts only 8, a number that was given its full width has 1.6 of slack and does not wrap
    // through rounding. The numbers may shrink to 0.8, that is from size 10 to 8.
    const WaybillColumns waybill = nakladnoyColumnWidths(samples, {u"#"_s, texts.quantity, texts.price, texts.sum},
                                                         measure, kCopyWidth, 4 + 4 + kRule + 1, 0.8);
    ReceiptColumns columns;
    columns.widths = {waybill.number, waybill.name, waybill.quantity, waybill.price, waybill.sum};
    columns.numberSize = 10 * waybill.scale;

    std::vector<ReceiptBlock> blocks;
    for (int ti = 0; ti < tables.size(); ++ti) {
        if (ti > 0) blocks.push_back(receiptSpace(10));
        blocks.push_back(
            receiptTableRow(c, columns, {u"#"_s, texts.name, texts.quantity, texts.price, texts.sum}, true));
        int position = 0;
        for (const int index : tables[ti].indexes) {
            const ReceiptItem& item = r.items[index];
            const ReceiptCells cells = item.columns(r.currencyCode);
            // The printed position counts within the table, but tableName() gets the line's index
            // in the whole receipt. The two differ once there is more than one table.
            blocks.push_back(receiptTableRow(c, columns,
                                             {QString::number(++position), item.tableName(index, r.currencyCode),
                                              cells.quantity.value_or(QString()), cells.price, cells.sum},
                                             false));
        }
        // The totals box has no top rule because the last row above has drawn its bottom rule at
        // that height.
        blocks.push_back(
            receiptBox(receiptTotals(c, r, texts, tables[ti].currencyId, fallback), 4, 4, receiptGrey(0xF5), false));
    }
    return blocks;
}

std::vector<ReceiptBlock> receiptDescriptionBlocks(const ReceiptPdfContext& c, const ReceiptData& r,
                                                   const ReceiptPrintTexts& texts, const QString& fallback) {
    std::vector<ReceiptBlock> blocks;
    // Trimming removes blank lines at both ends, and a description of blanks alone then adds no
    // block at all.
    QString description = r.description.value_or(QString()).trimmed();
    description.replace(u"\r\n"_s, u"\n"_s);
    if (!description.isEmpty()) {
        // Each line is a block of its own, so a long description can continue on the next page.
        // Blank lines inside the text are kept as empty blocks.
        for (const QString& line : description.split(u'\n')) blocks.push_back(receiptText(c, c.text(line, 10)));
        blocks.push_back(receiptSpace(6));
    }
    // There are no tables on this path, so the totals for all currencies go into one box, with a
    // top rule since nothing above supplies one.
    blocks.push_back(receiptBox(receiptTotals(c, r, texts, std::nullopt, fallback), 6, 4, std::nullopt, true));
    return blocks;
}

struct ReceiptBalanceRow {
    QString label;
    QString value;
    bool bold = false;
};

std::optional<ReceiptBlock> receiptBalances(const ReceiptPdfContext& c, const ReceiptData& r,
                                            const ReceiptPrintTexts& texts) {
    QList<QList<ReceiptBalanceRow>> groups;
    // Per-currency balances are used only when there are at least two. With none or one, the
    // receipt's own paid amount and balances are printed, in the receipt's currency.
    if (r.clientBalances.size() < 2) {
        const format::TradeMoneyFormatter money(r.currencyCode);
        const QString suffix = receiptSuffix(r.currencyCode);
        QList<ReceiptBalanceRow> group;
        // A missing payment counts as zero, and zero prints no row. The comparison also guards the
        // dereference below it.
        if (r.paidAmount.value_or(0) > 0)
            group.push_back({r.paidLabel(texts.paid, texts.paymentLabels), money.format(*r.paidAmount) + suffix});
        if (r.showsClient() && r.clientBalanceBefore)
            group.push_back({texts.balanceBefore, receiptSigned(money, *r.clientBalanceBefore) + suffix});
        if (r.showsClient() && r.clientBalanceAfter)
            group.push_back({texts.balanceAfter, receiptSigned(money, *r.clientBalanceAfter) + suffix, true});
        groups.push_back(group);
    } else {
        for (const ReceiptCurrencyBalance& b : r.clientBalances) {
            const format::TradeMoneyFormatter money(b.currencyCode);
            const QString suffix = receiptSuffix(b.currencyCode);
            QList<ReceiptBalanceRow> group;
            if (b.paidAmount.value_or(0) > 0) {
                QString label = texts.paid;
                // The payment type is added in brackets only if the texts have a label for it; an
                // unknown type leaves the plain label and its raw value is not printed.
                if (b.paymentType && texts.paymentLabels.contains(*b.paymentType))
                    label += u" ("_s + texts.paymentLabels.value(*b.paymentType) + u')';
                group.push_back({label, money.format(*b.paidAmount) + suffix});
            }
            if (b.before) group.push_back({texts.balanceBefore, receiptSigned(money, *b.before) + suffix});
            if (b.after) group.push_back({texts.balanceAfter, receiptSigned(money, *b.after) + suffix, true});
            groups.push_back(group);
        }
    }
    // Groups left without rows go before the separators are placed, so a dashed line stands only
    // between two groups that print something. If none remain, the caller also leaves out the
    // space above.
    groups.removeIf([](const QList<ReceiptBalanceRow>& g) { return g.isEmpty(); });
    if (groups.isEmpty()) return std::nullopt;
    std::vector<ReceiptBlock> parts;
    for (int gi = 0; gi < groups.size(); ++gi) {
        if (gi > 0) {
            parts.push_back(receiptSpace(5));
            // The line is drawn at half its thickness, so it fills exactly the 0.5 that the block
            // reports.
            parts.push_back([](QPainter* p, double x, double y, double w) {
                if (p) receiptDashedLine(*p, QPointF(x, y + 0.25), QPointF(x + w, y + 0.25), 0.5);
                return 0.5;
            });
            parts.push_back(receiptSpace(5));
        }
        for (int ri = 0; ri < groups[gi].size(); ++ri) {
            if (ri > 0) parts.push_back(receiptSpace(3));
            const ReceiptBalanceRow& row = groups[gi][ri];
            parts.push_back(receiptKv(c, row.label, row.value, 11, row.bold));
        }
    }
    return receiptColumn(std::move(parts));
}

ReceiptBlock receiptFooter(const ReceiptPdfContext& c, const ReceiptData& r, const ReceiptPrintTexts& texts) {
    // The parts are joined into one column, so the seller, the QR code and the site line move to
    // the next page together.
    std::vector<ReceiptBlock> parts;
    if (r.createdBy && !r.createdBy->name.isEmpty())
        parts.push_back(
            receiptText(c, c.text(texts.seller + u": "_s + r.createdBy->name, 10, false, receiptGrey(0x61))));
    parts.push_back(receiptSpace(4));
    if (const QString url = r.qrUrl.value_or(QString()); !url.isEmpty()) {
        // The code is a square of 64, centred: in a copy of 382.445 it starts 159.2225 from the
        // left. The address is captured by value, since painting happens after this function has
        // returned.
        parts.push_back([url](QPainter* p, double x, double y, double w) {
            if (p) pdfkit::drawQr(*p, QRectF(x + (w - 64) / 2, y, 64, 64), url);
            return 64.0;
        });
        parts.push_back(receiptSpace(4));
    }
    parts.push_back(
        receiptText(c, c.text(printsites::receiptFooterSite(), 9, false, receiptGrey(0x75), Qt::AlignHCenter)));
    return receiptColumn(std::move(parts));
}

// Each failure on the way ends in a null image, which the header treats as having no logo, so a
// receipt is still printed. The image text is taken by value because the coroutine may suspend;
// the clock is a reference and must live until the task is done.
QCoro::Task<QImage> receiptLogo(Clock& clock, OptText image) {
    const QString address = image.value_or(QString()).trimmed();
    if (address.isEmpty()) co_return QImage();
    // Only a web address: a file or resource URL from the service must not reach the sheet.
    const QUrl url(address);
    if (!url.isValid() || (url.scheme() != u"http"_s && url.scheme() != u"https"_s)) co_return QImage();
    // The directory and the file in it are deleted when the coroutine ends, so the picture has to
    // be read into memory before that.
    QTemporaryDir dir;
    if (!dir.isValid()) co_return QImage();
    network::DownloadRequest request;
    request.url = url;
    request.targetPath = dir.filePath(u"logo"_s);
    request.headers = {{"Accept", "image/*"}};
    request.connectTimeoutMs = kLogoTimeoutMs;
    request.receiveTimeoutMs = kLogoTimeoutMs;
    // Taken out of the request so that the progress callback can stop a transfer that grows past
    // the limit, without waiting for its end.
    CancelToken cancel = request.cancel;
    request.onProgress = [cancel](qint64 received, qint64) mutable {
        if (received > kLogoMaxBytes) cancel.cancel();
    };
    // A local of the coroutine, so it stays alive across the co_await, for as long as the download
    // needs it.
    QNetworkAccessManager network;
    const network::DownloadOutcome outcome = co_await network::downloadToFile(network, clock, request);
    if (!outcome.ok) co_return QImage();
    QFile file(request.targetPath);
    // The size limit is applied again to the finished file before all of it is read into memory.
    // Data that is no picture Qt can decode gives a null image as well.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLogoMaxBytes) co_return QImage();
    co_return QImage::fromData(file.readAll());
}

std::optional<PdfDocument> layOutReceipt(const ReceiptData& r, const ReceiptPrintTexts& texts, int copies,
                                         const PdfFontTheme& fonts, const QImage& logo) {
    pdfkit::Sheet sheet(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                    QMarginsF(kMarginSide, kMarginTopBottom, kMarginSide, kMarginTopBottom),
                                    QPageLayout::Point));
    // Declared before the blocks that refer to it, and after the sheet whose writer it points to,
    // so it is destroyed in the right order.
    const ReceiptPdfContext c{&sheet.writer(), fonts};
    // Any number other than 1 prints two copies; the sheet has no room for more.
    const bool two = copies != 1;
    const format::TradeMoneyFormatter money(r.currencyCode);
    // The base amount as text, handed down to jamiFor() as its fallback for the total.
    const QString fallback = money.format(r.baseAmount) + receiptSuffix(r.currencyCode);

    std::vector<ReceiptBlock> blocks;
    blocks.push_back(receiptHeader(c, r, texts, logo));
    blocks.push_back(receiptSpace(8));
    if (r.showsClient()) blocks.push_back(receiptClientLine(c, r, texts));
    blocks.push_back(receiptSpace(6));
    // Both functions return a new vector that lives for the whole loop, so its blocks can be moved
    // out.
    for (ReceiptBlock& b : r.hasStructuredItems() ? receiptItemBlocks(c, r, texts, fallback)
                                                  : receiptDescriptionBlocks(c, r, texts, fallback))
        blocks.push_back(std::move(b));
    if (std::optional<ReceiptBlock> balances = receiptBalances(c, r, texts)) {
        blocks.push_back(receiptSpace(12));
        blocks.push_back(std::move(*balances));
    }
    blocks.push_back(receiptSpace(14));
    blocks.push_back(receiptFooter(c, r, texts));

    const QString number = receiptNumber(r);
    const auto pageHeader = [&](int page, int count) {
        return c.text(
            texts.number + u": "_s + number + u" · "_s + QString::number(page) + u'/' + QString::number(count), 9,
            false, receiptGrey(0x61));
    };
    // Measured with 1/1 because the page count is not known until the blocks are placed. The extra
    // 6 is the gap below the line.
    const double headerHeight = c.run(pageHeader(1, 1), nullptr, 0, 0, kCopyWidth) + 6;

    // Blocks are never split: one that does not fit in what is left of a page starts the next.
    struct Placed {
        std::size_t block;
        double y;
    };
    // Starts with one empty page, so pages.back() is valid from the first block on.
    std::vector<std::vector<Placed>> pages(1);
    double y = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const double h = blocks[i](nullptr, 0, 0, kCopyWidth);
        // The first page has the full 555.28, since it begins with the receipt's own header. Later
        // pages lose the height of the page header.
        double room = pages.size() == 1 ? kContentHeight : kContentHeight - headerHeight;
        // At y = 540 a block of 20 would end at 560, past 555.28, and so opens a new page at y =
        // 0. The tiny tolerance keeps rounding in the summed heights from causing a break. A page
        // that is still empty is not left behind, as another one would have no more room.
        if (y + h > room + 1e-6 && !pages.back().empty()) {
            pages.emplace_back();
            y = 0;
            room = kContentHeight - headerHeight;
        }
        // Checked against the room of the page it would now go on. A block that is too tall even
        // there ends the layout without a document, before any painting has begun.
        if (h > room + 1e-6) {
            qDebug().noquote() << u"PDF receipt: a block of %1 pt does not fit on a page"_s.arg(h);
            return std::nullopt;
        }
        pages.back().push_back({i, y});
        y += h;
    }

    // The left edges of the two copies, 20 and 439.445. The right copy ends at 821.89, which is 20
    // from the paper's edge, the same as on the left.
    const std::array<double, 2> lefts{kMarginSide + kHalfInset, kMarginSide + kHalfWidth + kHalfGap + kHalfInset};
    QPainter painter;
    if (!painter.begin(&sheet.writer())) return std::nullopt;
    painter.setRenderHint(QPainter::Antialiasing);
    const int count = int(pages.size());
    for (int page = 0; page < count; ++page) {
        // The writer starts with a page open, so only the later ones are asked for; a call for the
        // first would leave a blank sheet in front.
        if (page > 0) sheet.writer().newPage();
        double top = kMarginTopBottom;
        if (page > 0) {
            const pdfkit::TextBox line = pageHeader(page + 1, count);
            for (int copy = 0; copy < (two ? 2 : 1); ++copy) line.draw(painter, lefts[copy], top, kCopyWidth);
            top += headerHeight;
        }
        // The copies are painted from the same blocks and differ only in their left edge, so they
        // cannot break into pages differently.
        for (const Placed& placed : pages[page])
            for (int copy = 0; copy < (two ? 2 : 1); ++copy)
                blocks[placed.block](&painter, lefts[copy], top + placed.y, kCopyWidth);
        if (two) {
            // The strip's left edge, 6 past the middle of the paper inside an inset of 8.
            const double x = 8 + (kSheetWidth - 16 - 1 - 12) / 2 + 6 + 0.4;
            // x comes to 420.845, inside the gap between the halves, which runs from 414.445 to
            // 427.445. The line stops 8 short of the paper's top and bottom.
            receiptDashedLine(painter, QPointF(x, 8), QPointF(x, kSheetHeight - 8), 0.8);
        }
    }
    return sheet.finish(painter);
}

}  // namespace

double tableWidth() { return kCopyWidth; }

// An empty directory means the fonts that ship as assets. Both files must load: there is no
// fallback font, and a receipt without either is not built. The size 12 is only a starting value,
// as each text sets its own.
std::optional<PdfFontTheme> pdfGilroyTheme(const QString& fontDir) {
    const QString dir = fontDir.isEmpty() ? pdfkit::fontAssetDir() : fontDir;
    const std::optional<QFont> base = pdfkit::loadFont(dir + u"/Gilroy-Regular.ttf"_s);
    const std::optional<QFont> bold = pdfkit::loadFont(dir + u"/Gilroy-Semibold.ttf"_s);
    if (!base || !bold) return std::nullopt;
    return PdfFontTheme{pdfkit::sized(*base, 12), pdfkit::sized(*bold, 12)};
}

// The receipt and texts are taken by value because the coroutine may suspend for the logo while
// the caller's objects go away. The clock is held by reference and must outlive the task.
QCoro::Task<std::optional<PdfDocument>> build(Clock& clock, ReceiptData receipt, ReceiptPrintTexts texts, int copies) {
    // Fonts come first: without them there is no document, and the logo download is spared.
    const std::optional<PdfFontTheme> fonts = pdfGilroyTheme();
    if (!fonts) {
        qDebug() << "PDF receipt: the fonts cannot be loaded";
        co_return std::nullopt;
    }
    OptText image = receipt.shop ? receipt.shop->image : std::nullopt;
    const QImage logo = co_await receiptLogo(clock, std::move(image));
    co_return layOutReceipt(receipt, texts, copies, *fonts, logo);
}

}  // namespace ReceiptPdfBuilder
