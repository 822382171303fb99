/*
 * Turns the lines of a sale into the texts of checkout rows and serves them as a flat Qt list
 * model. Free functions build the title, subtitle and amount from a line and its currency code,
 * and data() picks among them by role, pairing the line with the code at the same position.
 * Replacing the lines is a model reset, while the editing flag is announced as a data change on
 * the existing rows.
 */
#include "features/sales/presentation/checkout_line_list_model.h"

#include "shared/format/number_text.h"
#include "shared/format/trade_decimal.h"

using namespace Qt::StringLiterals;

namespace sales {

namespace {
// The trim drops the dangling space when code is empty: "150.50" with no code stays "150.50".
QString checkoutLineWithCode(const QString& amount, const QString& code) { return (amount + u' ' + code).trimmed(); }
}  // namespace

QString checkoutLineTitle(const SalesCalcItem& line, int number, const QString& code) {
    const QString label = line.label ? line.label->trimmed() : QString();
    // A blank label counts as none. The expression comes next, and a line with neither falls back
    // to its number, such as "#3".
    if (!label.isEmpty()) return label;
    if (!line.expression.trimmed().isEmpty()) return format::formatTradeProductExpression(line.expression, code);
    return u'#' + QString::number(number);
}

std::optional<QString> checkoutLineSubtitle(const SalesCalcItem& line, const QString& code) {
    if (line.isUnitLine()) {
        const QString quantity = format::formatTradeQuantity(line.enteredQuantity ? *line.enteredQuantity
                                                             : line.quantity      ? *line.quantity
                                                                                  : QString());
        const QString price = format::formatTradeMoney(line.unitPrice.value_or(QString()), code);
        return quantity + u' ' + line.unitNameSnapshot.value_or(QString()) + u" × "_s +
               checkoutLineWithCode(price, code);
    }
    // Without a label the title already shows the expression, so a subtitle would repeat it.
    if (!line.label || line.label->trimmed().isEmpty()) return std::nullopt;
    const QStringList parts = line.expression.split(u'*');
    // "2*6000" splits into two parts and goes on; "2*3*100" gives three and gets no subtitle.
    if (parts.size() != 2) return std::nullopt;
    const QString quantity = parts.at(0).trimmed();
    const QString price = parts.at(1).trimmed();
    if (!format::parseNumberLiteral(quantity) || !format::parseNumberLiteral(price)) return std::nullopt;
    return format::formatTradeQuantity(quantity) + u" × "_s + format::formatTradeMoney(price, code);
}

QString checkoutLineAmount(const SalesCalcItem& line, const QString& code, bool multiCurrency) {
    const QString amount = format::formatTradeMoney(line.result, code);
    if (!line.isUnitLine() && !multiCurrency) return amount;
    return checkoutLineWithCode(amount, code);
}

int CheckoutLinesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(lines_.size()); }

QVariant CheckoutLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lines_.size()) return {};
    const SalesCalcItem& line = lines_.at(index.row());
    // value() yields an empty string when codes_ is shorter than lines_, so the row then shows
    // without a code.
    const QString code = codes_.value(index.row());
    switch (role) {
    case Qt::DisplayRole: return checkoutLineTitle(line, index.row() + 1, code);
    case NumberRole: return QString::number(index.row() + 1) + u'.';
    case SubtitleRole: {
        const std::optional<QString> subtitle = checkoutLineSubtitle(line, code);
        return subtitle ? QVariant(*subtitle) : QVariant();
    }
    case AmountRole: return checkoutLineAmount(line, code, multiCurrency_);
    case EditableRole: return editable_ && line.productId.has_value();
    default: return {};
    }
}

void CheckoutLinesModel::setLines(QList<SalesCalcItem> lines, QList<QString> codes, bool multiCurrency, bool editable) {
    beginResetModel();
    lines_ = std::move(lines);
    codes_ = std::move(codes);
    multiCurrency_ = multiCurrency;
    editable_ = editable;
    endResetModel();
}

void CheckoutLinesModel::setEditing(bool editing) {
    if (editing_ == editing) return;
    editing_ = editing;
    // An empty model has no last row to name. EditableRole's value does not depend on editing_;
    // the signal makes views repaint, and the painter then asks isEditing().
    if (!lines_.isEmpty()) emit dataChanged(index(0), index(int(lines_.size()) - 1), {EditableRole});
}

}  // namespace sales
