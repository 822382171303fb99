/*
 * Turns the JSON of a return into a column of labels: a block per item, a divider, a block per
 * total, and a closing note when a write-off has an item without a cost. The widget keeps its own
 * copy of the JSON and builds the whole body from it again when setReturn() brings new data or the
 * language changes. The kind decides between amounts and costs, while the compact form leaves out
 * the stock notes and balances.
 */
#include "features/returns/presentation/return_summary.h"

#include "features/returns/data/returns_wire.h"
#include "features/returns/presentation/return_widgets.h"
#include "features/returns/returns_texts.h"
#include "shared/format/trade_decimal.h"
#include "shared/models/json_read.h"
#include "shared/widgets/labels.h"

#include <QtCore/QEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// A null value counts as absent, so "amount": null shows no amount line at all.
bool summaryHas(const Json& object, const char* key) { return !returnField(object, key).is_null(); }

QString summaryDecimal(const Json& value) {
    return format::formatTradeDisplayDecimal(format::TradeValue::fromJson(value));
}

QString summaryText(const Json& object, const char* key) {
    return jsonread::toText(returnField(object, key)).value_or(QString());
}

// "Qarz: 0.00" or, for a negative balance, "Ortiqcha to‘lov: 1,500.00".
QString summaryBalance(const Json& value) {
    const QString text = summaryDecimal(value);
    // The sign is read from the formatted text, so the word and the figure beside it come from the
    // same string. The minus is cut off because the word for credit already says it.
    if (text.startsWith(u'-')) return RS::credit() + u": "_s + text.mid(1);
    return RS::debt() + u": "_s + text;
}

QLabel* summaryLabel(const QString& role, const QString& text, QWidget* parent) {
    QLabel* label = plainLabel(role, parent, true);
    label->setText(text);
    return label;
}

}  // namespace

ReturnSummary::ReturnSummary(const Json& ret, bool compact, QWidget* parent)
    : QWidget(parent), return_(std::make_shared<const Json>(ret)), compact_(compact) {
    setObjectName(u"returnSummary"_s);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    // Needs column_, the stored return and compact_ in place, since it reads all three.
    rebuild();
}

ReturnSummary::~ReturnSummary() = default;

void ReturnSummary::setReturn(const Json& ret, bool compact) {
    // The JSON is copied, so the caller's object may change or go away while later rebuilds still
    // have their data.
    return_ = std::make_shared<const Json>(ret);
    compact_ = compact;
    rebuild();
}

void ReturnSummary::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The children are gone before the event is passed on to them.
    if (event->type() == QEvent::LanguageChange) rebuild();
}

void ReturnSummary::rebuild() {
    // Deleting the body takes the labels and nested layouts of the last pass with it and removes
    // it from the column. It happens at once, so the old and new bodies never stand together.
    delete body_;
    body_ = new QWidget(this);
    body_->setObjectName(u"returnSummaryBody"_s);
    column_->addWidget(body_);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    const Json& ret = *return_;
    const QString kind = summaryText(ret, "kind");
    // A missing or unknown kind is neither of the two: it shows amounts like a return, with the
    // note that goods leave the stock.
    const bool writeOff = kind == u"write_off";
    const bool customer = kind == u"customer_return";
    const QList<Json> lines = returnRows(returnField(ret, "items"));
    const ReturnTextStyle nameStyle = returnProductNameStyle(this);
    bool costUnknown = false;

    for (const Json& line : lines) {
        auto* block = new QVBoxLayout;
        block->setSpacing(0);
        const QString code = returnText(returnField(line, "currency_code"));
        const bool damaged = summaryText(line, "condition") == u"damaged";

        QLabel* name = summaryLabel(QString(), returnText(returnField(line, "product_name")), body_);
        name->setObjectName(u"returnLineName"_s);
        name->setFont(nameStyle.font);
        block->addWidget(name);
        block->addWidget(returnDetail(formatReturnQuantityLine(line), body_));
        if (damaged) block->addWidget(returnDetail(RS::damaged(), body_));
        if (!compact_) {
            // The condition matters only for a customer return. A damaged line of any other kind
            // has its damaged label from above and still gets the stock-out note here.
            const QString note = !customer ? RS::stockOut() : damaged ? RS::damageStock() : RS::sellable();
            block->addWidget(returnDetail(note, body_));
            // Both ends are needed: "10" and "12" read as 10 → 12 in the base unit, and with one
            // of them missing the row is left out.
            if (summaryHas(line, "current_stock") && summaryHas(line, "stock_after"))
                block->addWidget(returnDetail(RS::stock() + u": "_s +
                                                  summaryDecimal(returnField(line, "current_stock")) + u" → "_s +
                                                  summaryDecimal(returnField(line, "stock_after")) + u' ' +
                                                  returnText(returnField(line, "base_unit_name")),
                                              body_));
        }
        if (!writeOff && summaryHas(line, "amount")) {
            QLabel* amount =
                summaryLabel(u"strong"_s, summaryDecimal(returnField(line, "amount")) + u' ' + code, body_);
            amount->setObjectName(u"returnLineAmount"_s);
            amount->setContentsMargins(0, 2, 0, 0);
            block->addWidget(amount);
        }
        // One item without a cost is enough to set the flag for the whole write-off; the note then
        // appears once, under the totals.
        if (writeOff && !summaryHas(line, "cost_amount")) costUnknown = true;
        // A write-off of one line shows its cost only in the total.
        if (writeOff && lines.size() >= 2 && summaryHas(line, "cost_amount"))
            block->addWidget(returnDetail(
                RS::cost() + u": "_s + summaryDecimal(returnField(line, "cost_amount")) + u' ' + code, body_));
        column->addLayout(block);
    }

    auto* divider = new QFrame(body_);
    divider->setObjectName(u"returnSummaryDivider"_s);
    divider->setProperty("role", u"divider"_s);
    divider->setFrameShape(QFrame::NoFrame);
    column->addWidget(divider);

    // Each entry has its own currency code, so a return in two currencies lists two sums instead
    // of adding them up.
    for (const Json& total : returnRows(returnField(ret, "totals"))) {
        auto* block = new QVBoxLayout;
        block->setSpacing(4);
        const QString code = returnText(returnField(total, "currency_code"));
        QLabel* sum = summaryLabel(u"emphasis"_s,
                                   (writeOff ? RS::cost() : RS::total()) + u": "_s +
                                       summaryDecimal(returnField(total, "amount")) + u' ' + code,
                                   body_);
        sum->setObjectName(u"returnTotal"_s);
        block->addWidget(sum);
        // Each side gets its own word: a balance going from 10000.00 to -14000.00 starts as debt
        // and ends as credit of 14000.00. Without both values there is no row.
        if (!compact_ && !writeOff && summaryHas(total, "balance_before") && summaryHas(total, "balance_after")) {
            QLabel* balance = summaryLabel(u"body"_s,
                                           summaryBalance(returnField(total, "balance_before")) + u" → "_s +
                                               summaryBalance(returnField(total, "balance_after")) + u' ' + code,
                                           body_);
            balance->setObjectName(u"returnBalance"_s);
            block->addWidget(balance);
        }
        column->addLayout(block);
    }

    if (costUnknown) {
        QLabel* unknown = returnDetail(RS::unknownCost(), body_);
        unknown->setObjectName(u"returnUnknownCost"_s);
        column->addWidget(unknown);
    }
    // A child created under a widget already on screen starts hidden, so a later rebuild needs
    // this to show at once. During construction the body simply appears along with its parent.
    body_->show();
}
