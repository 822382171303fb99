/*
 * Turns a sale receipt into the byte stream of an ESC/POS text printer. build() fixes the line
 * length in characters, then sends the blocks from the shop name down to the cut through one
 * EscposGenerator, so the order of its calls is the order on paper. Names and descriptions pass
 * through sanitize(), ReceiptLineComposer breaks text into lines, and the sums come from
 * moneyRows(), which needs no printer. The helpers that change the line spacing put the default
 * back before they return, because a spacing stays in force for whatever is printed next.
 */
#include "core/printer/receipt_escpos_builder.h"

#include "core/printer/receipt_line_composer.h"
#include "shared/format/trade_decimal.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace ReceiptEscposBuilder {
namespace {

EscposStyle receiptStyle(EscposAlign align, bool bold, std::optional<EscposFont> font = std::nullopt, int size = 1) {
    EscposStyle s;
    s.align = align;
    s.bold = bold;
    s.font = font;
    s.width = size;
    s.height = size;
    return s;
}

void receiptLines(EscposGenerator& g, const QStringList& lines, const EscposStyle& style) {
    for (const QString& l : lines) g.text(l, style);
}

// The sign is written from the client's side, the reverse of the number's own: -5000 gives "+5
// 000", and 0 has no sign. The magnitude must already be formatted from the absolute value, or a
// second minus would appear.
QString receiptSignedText(double amount, const QString& magnitude) {
    const QString sign = amount < 0 ? u"+"_s : amount > 0 ? u"-"_s : QString();
    return sign + magnitude;
}

void composedItems(EscposGenerator& g, const ReceiptData& r, const ReceiptPrintTexts& texts, int n) {
    // The number column holds the longest number and its dot: 9 items give a width of 2, 10 items
    // a width of 3, so " 1." and "10." end in the same column. The header pads its "#" to this
    // width to put its title above the names.
    const int w = int(QString::number(r.items.size()).size()) + 1;
    // ESC 3 sets the line spacing to 34 units, which lasts until the ESC 2 at the end restores the
    // default.
    g.raw("\x1b\x33\x22");
    const EscposStyle plain = receiptStyle(EscposAlign::left, false, EscposFont::a);
    const EscposStyle bold = receiptStyle(EscposAlign::left, true, EscposFont::a);
    receiptLines(g, ReceiptLineComposer::labelValue(u"#"_s.leftJustified(w, u' ') + u' ' + texts.name, texts.price, n),
                 plain);
    const bool multi = r.isMultiCurrency();
    for (int k = 1; k <= r.items.size(); ++k) {
        const ReceiptItem& item = r.items[k - 1];
        // ESC J feeds 4 extra units, which sets the item apart from the line above it.
        g.raw("\x1b\x4a\x04");
        const QString prefix = (QString::number(k) + u'.').rightJustified(w, u' ') + u' ';
        const QString value = sanitize(
            item.formatResult(format::formatTradeMoney(item.result, r.currencyCode.value_or(QString())), multi));
        receiptLines(g, ReceiptLineComposer::item(sanitize(item.displayName(k - 1, r.currencyCode)), prefix, value, n),
                     bold);
        // The prefix of blanks is as long as the number prefix, and wrap() takes its length as the
        // indent of later lines too, so the whole breakdown stands under the name.
        if (const OptText b = item.breakdown(k - 1, r.currencyCode))
            receiptLines(g, ReceiptLineComposer::wrap(sanitize(*b), n, std::nullopt, QString(prefix.size(), u' ')),
                         plain);
    }
    g.raw("\x1b\x32");
}

void composedTotals(EscposGenerator& g, const QString& label, const ReceiptMoneyRows& money, int n) {
    for (const QString& t : money.totalLines) {
        // Large text takes two columns a character, so a total qualifies with at most half the
        // line, 24 characters of 48 on 80 mm. Label and total are then laid out in 24 columns, and
        // the spacing grows from 34 to 60 units to hold the double height.
        const bool large = t.size() <= n / 2;
        g.raw(large ? "\x1b\x33\x3c" : "\x1b\x33\x22");
        receiptLines(g, ReceiptLineComposer::labelValue(label, t, large ? n / 2 : n),
                     receiptStyle(EscposAlign::left, true, EscposFont::a, large ? 2 : 1));
    }
    if (!money.rows.isEmpty()) {
        g.raw("\x1b\x33\x24");
        for (const auto& [rowLabel, value] : money.rows)
            receiptLines(g, ReceiptLineComposer::labelValue(sanitize(rowLabel), value, n),
                         receiptStyle(EscposAlign::left, false, EscposFont::a));
    }
    g.raw("\x1b\x32");
}

}  // namespace

QString sanitize(const QString& text) {
    QString t = text;
    // Replacements here are one character for one, so the length, and with it the column layout,
    // does not change.
    for (const char16_t c : {u'\u02BB', u'\u02BC', u'\u2019', u'\u2018'}) t.replace(QChar(c), u'\'');
    t.replace(u'\u201C', u'"').replace(u'\u201D', u'"');
    for (const char16_t c : {u'\u2013', u'\u2014', u'\u2212'}) t.replace(QChar(c), u'-');
    t.replace(u'\u00D7', u'x');
    return t;
}

QString signedBalance(double amount, const OptText& currencyCode) {
    const format::TradeMoneyFormatter money(currencyCode);
    return receiptSignedText(amount, money.format(std::abs(amount)));
}

ReceiptMoneyRows moneyRows(const ReceiptData& r, const ReceiptPrintTexts& texts) {
    ReceiptMoneyRows out;
    // A code of blanks counts as no code, and the single total then ends with the number.
    const QString code = r.currencyCode ? r.currencyCode->trimmed() : QString();
    const format::TradeMoneyFormatter money(code.isEmpty() ? std::nullopt : std::optional<QString>(code));
    if (r.showsCurrencyTotals()) {
        for (const ReceiptCurrencyTotal& t : r.currencyTotals()) out.totalLines.push_back(t.display());
    } else {
        out.totalLines.push_back(money.format(r.baseAmount) + (code.isEmpty() ? QString() : u' ' + code));
    }
    // Two or more balances switch paid amounts and balances to rows by currency. The receipt-wide
    // paid amount is then not read, so a payment is not listed twice.
    const bool perCurrency = r.clientBalances.size() >= 2;
    if (!perCurrency && r.paidAmount.value_or(0) > 0)
        out.rows.push_back({r.paidLabel(texts.paid, texts.paymentLabels), money.format(*r.paidAmount)});
    if (perCurrency) {
        for (const ReceiptCurrencyBalance& b : r.clientBalances) {
            // A currency with nothing paid gets no paid row, but the second loop still prints its
            // balances.
            if (b.paidAmount.value_or(0) <= 0) continue;
            QString label = texts.paid;
            if (b.paymentType && texts.paymentLabels.contains(*b.paymentType))
                label += u" ("_s + texts.paymentLabels.value(*b.paymentType) + u')';
            const QString c = b.currencyCode.value_or(QString());
            // trimmed() drops the space left at the end when the balance has no code.
            out.rows.push_back({label, (format::formatTradeMoney(*b.paidAmount, c) + u' ' + c).trimmed()});
        }
        for (const ReceiptCurrencyBalance& b : r.clientBalances) {
            const QString c = b.currencyCode.value_or(QString());
            const auto signedIn = [&](double amount) {
                return (receiptSignedText(amount, format::formatTradeMoney(std::abs(amount), c)) + u' ' + c).trimmed();
            };
            // An unset balance is left out, while a balance of 0 prints, as "0 UZS" without a
            // sign.
            if (b.before) out.rows.push_back({texts.balanceBefore, signedIn(*b.before)});
            if (b.after) out.rows.push_back({texts.balanceAfter, signedIn(*b.after)});
        }
    }
    if (r.showsClient() && !perCurrency && r.clientBalanceBefore)
        out.rows.push_back({texts.balanceBefore, signedBalance(*r.clientBalanceBefore, money.currencyCode())});
    if (r.showsClient() && !r.hasBalancesPerCurrency() && r.clientBalanceAfter)
        out.rows.push_back({texts.balanceAfter, signedBalance(*r.clientBalanceAfter, money.currencyCode())});
    return out;
}

PrintBytes build(const ReceiptData& r, int paperWidthMm, const ReceiptPrintTexts& texts) {
    const bool wide = paperWidthMm == 80;
    const int n = wide ? 48 : 32;
    EscposGenerator g(wide ? EscposPaper::mm80 : EscposPaper::mm58, EscposEncoding::cp866);
    // Returns before anything is written, so this failure carries an error text and no bytes.
    if (!g.setGlobalCodeTable(u"CP866"_s)) return {{}, u"The printer profile has no code table CP866"_s};

    // ESC @ resets the printer and has to come first, since it would wipe any mode set before it.
    g.raw("\x1b\x40");
    const QString shopName = r.shop ? sanitize(r.shop->name) : QString();
    if (!shopName.isEmpty()) {
        const EscposStyle style = receiptStyle(EscposAlign::center, true);
        EscposStyle big = style;
        big.height = 2;
        // Double width needs twice the columns: with 48 columns a name of 24 characters prints
        // wide and tall, one of 25 only tall. A wide name therefore fits on one line, which lets
        // wrap() go on counting n columns.
        big.width = 2 * shopName.size() <= n ? 2 : 1;
        receiptLines(g, ReceiptLineComposer::wrap(shopName, n), big);
    }
    const QString shopPhone = r.shop ? sanitize(r.shop->phoneNumber.value_or(QString())) : QString();
    if (!shopPhone.isEmpty()) g.text(shopPhone, receiptStyle(EscposAlign::center, true));
    g.rule();

    const QString number =
        texts.number + u": "_s + (r.name && !r.name->isEmpty() ? sanitize(*r.name) : u"#"_s + QString::number(r.id));
    const QString date =
        r.date ? r.date->toLocalTime().toString(wide ? u"dd.MM.yyyy HH:mm"_s : u"dd.MM.yy HH:mm"_s) : QString();
    EscposStyle dateStyle = receiptStyle(EscposAlign::right, true);
    g.row({{number, 5, receiptStyle(EscposAlign::left, true)}, {date, 7, dateStyle}});
    g.rule();

    // The client is read without a further test, so showsClient() may be true only when one is
    // set.
    if (r.showsClient()) {
        const QString head = texts.client + u": "_s;
        const QString l = head + sanitize(r.client->name);
        const QString p = sanitize(r.client->phone.value_or(QString()));
        const QString oneLine = l + u"  "_s + p;
        const EscposStyle bold = receiptStyle(EscposAlign::left, true);
        // Name and phone share a line when both fit with two spaces between them; "Mijoz: Alisher
        // +998911112233" takes 29 columns. Otherwise the name wraps with its later lines indented
        // past the heading, and the phone gets a labelled line of its own.
        if (!p.isEmpty() && oneLine.size() <= n) {
            g.text(oneLine, bold);
        } else {
            receiptLines(g, ReceiptLineComposer::wrap(l, n, int(head.size())), bold);
            if (!p.isEmpty()) g.text(texts.phone + u": "_s + p, bold);
        }
        g.rule();
    }

    // Structured items win over the free description, which goes out unwrapped and with its own
    // line breaks.
    if (r.hasStructuredItems()) {
        composedItems(g, r, texts, n);
    } else if (r.description && !r.description->trimmed().isEmpty()) {
        g.text(sanitize(*r.description), receiptStyle(EscposAlign::left, true));
    }
    g.rule();

    if (const OptText discount = r.discountDisplay())
        receiptLines(g, ReceiptLineComposer::labelValue(sanitize(texts.discount), sanitize(*discount), n),
                     receiptStyle(EscposAlign::left, false, EscposFont::a));
    composedTotals(g, texts.total, moneyRows(r, texts), n);
    g.rule();

    g.text(texts.seller + u": "_s + (r.createdBy ? sanitize(r.createdBy->name) : u"-"_s),
           receiptStyle(EscposAlign::left, true, EscposFont::b));
    g.feed(1);
    if (r.qrUrl && !r.qrUrl->isEmpty()) {
        g.qrCode(*r.qrUrl);
        g.feed(1);
    }
    g.text(printsites::receiptFooterSite(), receiptStyle(EscposAlign::center, false));
    // The feed moves the last line past the cutter before GS V 0 cuts the paper.
    g.feed(5);
    g.raw("\x1d\x56\x30");
    return g.result();
}

}  // namespace ReceiptEscposBuilder
