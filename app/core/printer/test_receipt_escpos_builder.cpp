/*
 * Writes the test page as one ESC/POS stream, from the heading down to the cut. The generator
 * collects the commands in call order, so the order of calls is the order on paper. The code table
 * is set before the first text.
 */
#include "core/printer/test_receipt_escpos_builder.h"

#include "core/printer/product_label_escpos_builder.h"

using namespace Qt::StringLiterals;

namespace TestReceiptEscposBuilder {
namespace {

EscposStyle testStyle(EscposAlign align, int width, int height) {
    EscposStyle s;
    s.align = align;
    s.bold = true;
    s.width = width;
    s.height = height;
    return s;
}

}  // namespace

PrintBytes build(int paperWidthMm, const TestReceiptTexts& texts, const QDateTime& now) {
    // Any width other than 80 is laid out as 58 mm paper, while the printed width line still shows
    // the number passed in.
    const bool wide = paperWidthMm == 80;
    EscposGenerator g(wide ? EscposPaper::mm80 : EscposPaper::mm58, EscposEncoding::cp866);
    g.setGlobalCodeTable(u"CP866"_s);
    g.text(texts.title, testStyle(EscposAlign::center, 2, 2));
    g.rule();
    g.text(texts.paperWidth + u": "_s + QString::number(paperWidthMm) + u"mm"_s, testStyle(EscposAlign::center, 1, 1));
    g.text(now.toLocalTime().toString(u"dd.MM.yyyy HH:mm"_s), testStyle(EscposAlign::center, 1, 1));
    g.rule();
    const auto twoColumns = [&g](const QString& name, const QString& price) {
        g.row({{name, 8, testStyle(EscposAlign::left, 1, 2)}, {price, 4, testStyle(EscposAlign::right, 1, 2)}});
    };
    twoColumns(texts.name, texts.price);
    static const std::pair<const char16_t*, const char16_t*> rows[] = {
        {u"Go'sht", u"1 008 000"}, {u"Сут", u"50 000"}, {u"Non", u"15 000"}};
    for (const auto& [name, amount] : rows)
        twoColumns(ProductLabelEscposBuilder::sanitize(QString::fromUtf16(name)), QString::fromUtf16(amount));
    g.rule();
    // A constant, not a computed sum: 1 008 000 + 50 000 + 15 000. Change it together with the
    // rows.
    twoColumns(texts.total, u"1 073 000"_s);
    g.feed(1);
    g.text(texts.readyLine, testStyle(EscposAlign::center, 1, 1));
    g.feed(2);
    g.cut();
    return g.result();
}

}  // namespace TestReceiptEscposBuilder
