/*
 * Builds the two dialogs, settles their starting values, checks what was typed and wraps both in
 * coroutines that wait for the result. The picker keeps its choice in unit_ and currency_; the
 * combo boxes write to them, and requote() then looks the price up again and redraws the suffixes.
 * submit() either closes the dialog with a value or leaves it open with an error whose cause is
 * kept in flags, so that retranslate() can write it again in another language. The coroutines turn
 * a result of the wrong type, as after a cancel, into nullopt.
 */
#include "features/sales/presentation/trade_picker_dialog.h"

#include "features/sales/presentation/sales_common.h"
#include "features/sales/sales_texts.h"
#include "shared/format/amount_input.h"
#include "shared/format/display_text.h"
#include "shared/format/trade_decimal.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/prefix_line_edit.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace sales {

// Empty text is passed through, since a missing catalogue price arrives here as an empty string
// and has to leave the field blank.
QString trimTradeZeros(const QString& text) { return text.isEmpty() ? text : format::tradeInputDecimal(text); }

// The factor is added after the label has been cut, so a long unit name cannot push it out. With
// "12.000" and "1" the entry ends in " (12/1)"; with the same text on both sides the label stands
// alone.
QString tradeUnitEntry(const ProductUnitOption& unit) {
    const QString label = format::displayText(unit.label());
    if (unit.baseUnitsNumerator == unit.baseUnitsDenominator) return label;
    return label + u" ("_s + trimTradeZeros(unit.baseUnitsNumerator) + u'/' +
           trimTradeZeros(unit.baseUnitsDenominator) + u')';
}

namespace {

// Trim, "," as the point, no spaces: the picker's reading of a typed decimal.
QString pickerNormalised(const QString& text) {
    // " 1,5 " becomes "1.5" and "12 500" becomes "12500". Nothing is judged here: "1,2,3" turns
    // into "1.2.3" and is left for pickerValidDecimal() to refuse.
    QString t = text.trimmed();
    t.replace(u',', u'.');
    t.remove(u' ');
    return t;
}

bool pickerValidDecimal(const QString& text) { return format::requireTradeDecimal(text).isOk(); }

// A field and the text drawn after it (a unit label, a currency code).
QWidget* pickerFieldWithSuffix(QWidget* parent, QLineEdit* edit, QLabel* suffix) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Both widgets were created with the dialog as parent; from here they belong to the box, and
    // the caller places only the box in its layout. The stretch of 1 gives spare width to the
    // field, while the suffix keeps its own size.
    edit->setParent(box);
    suffix->setParent(box);
    row->addWidget(edit, 1);
    row->addWidget(suffix);
    return box;
}

}  // namespace

// The parameter is moved into input_ first, so the body must read input_ and not input. The order
// below matters: unit and currency are settled first, then the boxes are filled from them, then
// the price is looked up for that pair.
TradePickerDialog::TradePickerDialog(TradePickerInput input, QWidget* parent)
    : DialogContent(parent), input_(std::move(input)) {
    setObjectName(u"tradePicker"_s);
    // Inactive units are dropped here, so units_ and the entries of unitBox_ share the same
    // indexes; the activated handler below relies on that.
    for (const ProductUnitOption& u : input_.catalog.units)
        if (u.isActive) units_ << u;
    // The search runs over the active units only, so a request for an inactive or unknown unit
    // ends at the first active one. With no active unit, unit_ stays empty.
    for (const ProductUnitOption& u : units_)
        if (input_.initialUnitOptionId && u.id == *input_.initialUnitOptionId) unit_ = u;
    if (!unit_ && !units_.isEmpty()) unit_ = units_.first();
    const QMap<qint64, QString>& currencies = input_.catalog.currencies;
    // An unknown currency id falls back to the smallest id, because QMap keeps its keys sorted:
    // asked for 9 with 1 and 2 on offer, the picker starts at 1.
    if (input_.initialCurrencyId && currencies.contains(*input_.initialCurrencyId))
        currency_ = input_.initialCurrencyId;
    else if (!currencies.isEmpty())
        currency_ = currencies.firstKey();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    titleLabel_ = plainLabel(u"dialogTitle"_s, this, true);
    titleLabel_->setText(format::displayText(input_.title));
    column->addWidget(titleLabel_);

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    unitLabel_ = plainLabel(u"inputLabel"_s, this);
    currencyLabel_ = plainLabel(u"inputLabel"_s, this);
    unitBox_ = new QComboBox(this);
    unitBox_->setObjectName(u"tradeUnit"_s);
    for (const ProductUnitOption& u : units_) unitBox_->addItem(tradeUnitEntry(u), u.id);
    if (unit_) unitBox_->setCurrentIndex(int(units_.indexOf(*unit_)));
    currencyBox_ = new QComboBox(this);
    currencyBox_->setObjectName(u"tradeCurrency"_s);
    currencyBox_->setFixedWidth(130);
    // The id travels as item data because ids need not match positions in the box; it is read back
    // by findData() below and by the activated handler.
    for (auto it = currencies.begin(); it != currencies.end(); ++it)
        currencyBox_->addItem(format::displayText(it.value()), it.key());
    if (currency_) currencyBox_->setCurrentIndex(currencyBox_->findData(*currency_));
    grid->addWidget(unitLabel_, 0, 0);
    grid->addWidget(currencyLabel_, 0, 1);
    grid->addWidget(unitBox_, 1, 0);
    grid->addWidget(currencyBox_, 1, 1);

    qtyLabel_ = plainLabel(u"inputLabel"_s, this);
    priceLabel_ = plainLabel(u"inputLabel"_s, this);
    qty_ = new QLineEdit(this);
    qty_->setObjectName(u"tradeQuantity"_s);
    // A validator restrains typing but not setText(), so submit() checks the text again in any
    // case.
    qty_->setValidator(decimalInputFormatter());
    qtySuffix_ = plainLabel(u"secondary"_s, this);
    price_ = new QLineEdit(this);
    price_->setObjectName(u"tradePrice"_s);
    price_->setValidator(decimalInputFormatter());
    // Read-only stops the user's typing, not setText(), so requote() can still replace the price.
    price_->setReadOnly(!input_.allowPriceEdit);
    priceSuffix_ = plainLabel(u"secondary"_s, this);
    grid->addWidget(qtyLabel_, 2, 0);
    grid->addWidget(priceLabel_, 2, 1);
    grid->addWidget(pickerFieldWithSuffix(this, qty_, qtySuffix_), 3, 0);
    grid->addWidget(pickerFieldWithSuffix(this, price_, priceSuffix_), 3, 1);
    grid->setColumnStretch(0, 1);
    column->addLayout(grid);

    error_ = plainLabel(u"error"_s, this, true);
    error_->setObjectName(u"tradeError"_s);
    error_->hide();
    column->addWidget(error_);

    const DialogActionRow actions = dialogActionRow(this, u"saveButton"_s);
    cancel_ = actions.cancel;
    save_ = actions.primary;
    column->addLayout(actions.row);

    // Selected in full so that the first key typed replaces the suggested quantity.
    qty_->setText(trimTradeZeros(input_.initialQuantity));
    qty_->selectAll();
    // A price handed in by the caller wins over the catalogue, but only until a unit or currency
    // is chosen, when requote() overwrites it.
    price_->setText(
        trimTradeZeros(input_.initialUnitPrice ? *input_.initialUnitPrice : cataloguePrice().value_or(QString())));

    // activated comes from the user's choice, not from setCurrentIndex(), so filling the boxes
    // above does not requote and wipe the initial price.
    connect(unitBox_, &QComboBox::activated, this, [this](int i) {
        if (i < 0 || i >= units_.size()) return;
        unit_ = units_.at(i);
        requote();
    });
    connect(currencyBox_, &QComboBox::activated, this, [this](int i) {
        if (i < 0) return;
        currency_ = currencyBox_->itemData(i).toLongLong();
        requote();
    });
    connect(qty_, &QLineEdit::returnPressed, this, &TradePickerDialog::submit);
    // Return in a read-only price does nothing; the Save button and Return in the quantity still
    // submit.
    connect(price_, &QLineEdit::returnPressed, this, [this] {
        if (!price_->isReadOnly()) submit();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(save_, &QPushButton::clicked, this, &TradePickerDialog::submit);
    // Set once is enough: the handlers replace unit_ and currency_ with other values but do not
    // empty them.
    save_->setEnabled(unit_ && currency_);
    // Has to come last, as it writes to the labels and buttons created above.
    retranslate();
}

// Tries the asked price type, then "sale". A wholesale picker on a unit priced only for sale at
// "12.500000" therefore gets that text; nullopt means that neither type has a price.
std::optional<QString> TradePickerDialog::cataloguePrice() const {
    if (!unit_ || !currency_) return std::nullopt;
    if (auto p = input_.catalog.priceFor(unit_->id, *currency_, input_.priceType)) return p;
    return input_.catalog.priceFor(unit_->id, *currency_, u"sale");
}

// Discards a typed price on purpose, as it belonged to the previous unit or currency. The quantity
// is kept. Without a catalogue price the field goes blank, and submit() refuses it until one is
// entered.
void TradePickerDialog::requote() {
    price_->setText(trimTradeZeros(cataloguePrice().value_or(QString())));
    refreshSuffixes();
}

void TradePickerDialog::refreshSuffixes() {
    qtySuffix_->setText(unit_ ? format::displayText(unit_->label()) : QString());
    priceSuffix_->setText(currency_ ? format::displayText(input_.catalog.currencies.value(*currency_)) : QString());
}

void TradePickerDialog::retranslate() {
    unitLabel_->setText(sales_texts::unit());
    currencyLabel_->setText(sales_texts::currency());
    qtyLabel_->setText(sales_texts::quantity());
    priceLabel_->setText(sales_texts::price());
    cancel_->setText(sales_texts::cancel());
    save_->setText(sales_texts::save());
    // Only the cause is stored, not the message, so the error is rebuilt from the flags. The title
    // is left alone because it is the caller's text, not a translation.
    if (hasError_) error_->setText(quantityError_ ? sales_texts::invalidQuantity() : sales_texts::requiredPrice());
    refreshSuffixes();
}

// Return in a field reaches this even while Save is disabled, hence the silent exit when unit or
// currency is missing. Quantity is checked before price, so with both wrong only the quantity is
// reported.
void TradePickerDialog::submit() {
    const QString quantity = pickerNormalised(qty_->text());
    const QString price = pickerNormalised(price_->text());
    if (!unit_ || !currency_) return;
    hasError_ = true;
    if (!pickerValidDecimal(quantity)) {
        quantityError_ = true;
    } else if (!pickerValidDecimal(price)) {
        quantityError_ = false;
    } else {
        // The normalised texts are handed on rather than numbers, so "1,5" leaves as "1.5" without
        // passing through a double.
        ProductTradeSelection selection{*unit_, *currency_, quantity, price};
        closeDialog(QVariant::fromValue(selection));
        return;
    }
    error_->setText(quantityError_ ? sales_texts::invalidQuantity() : sales_texts::requiredPrice());
    error_->show();
}

PriceEditDialog::PriceEditDialog(QString initialText, QString currencyCode, QWidget* parent) : DialogContent(parent) {
    setObjectName(u"priceEdit"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    titleLabel_ = plainLabel(u"dialogTitle"_s, this, true);
    column->addWidget(titleLabel_);
    price_ = new QLineEdit(this);
    price_->setObjectName(u"priceEditField"_s);
    price_->setValidator(decimalInputFormatter());
    suffix_ = plainLabel(u"secondary"_s, this);
    suffix_->setText(currencyCode);
    column->addWidget(pickerFieldWithSuffix(this, price_, suffix_));
    error_ = plainLabel(u"error"_s, this, true);
    error_->setObjectName(u"priceEditError"_s);
    error_->hide();
    column->addWidget(error_);
    updateCatalog_ = new QCheckBox(this);
    updateCatalog_->setObjectName(u"priceUpdateCatalog"_s);
    column->addWidget(updateCatalog_);
    const DialogActionRow actions = dialogActionRow(this, u"saveButton"_s);
    cancel_ = actions.cancel;
    save_ = actions.primary;
    column->addLayout(actions.row);

    // Shown exactly as given, without the zero trimming the picker applies, and selected so that
    // typing replaces it.
    price_->setText(initialText);
    price_->selectAll();
    connect(price_, &QLineEdit::returnPressed, this, &PriceEditDialog::submit);
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(save_, &QPushButton::clicked, this, &PriceEditDialog::submit);
    retranslate();
}

void PriceEditDialog::retranslate() {
    titleLabel_->setText(sales_texts::priceEditTitle());
    price_->setPlaceholderText(sales_texts::priceEditHint());
    updateCatalog_->setText(sales_texts::priceUpdateCatalog());
    cancel_->setText(sales_texts::cancel());
    save_->setText(sales_texts::save());
    if (hasError_) error_->setText(priceErrorText());
}

// Reads the field a second time because parseDecimalInput() yields no reason for a refusal. Too
// many decimals counts as out of range here, next to too large; other refusals share the plain
// text.
QString PriceEditDialog::priceErrorText() const {
    const format::AmountRefusal why = format::readTypedAmount(price_->text(), format::tradeAmount).refusal;
    const bool outOfRange = why == format::AmountRefusal::tooLarge || why == format::AmountRefusal::tooManyDecimals;
    return outOfRange ? format::amountRefusalText(why, format::tradeAmount) : sales_texts::priceInvalid();
}

// Unreadable text gives no value, and zero or less is refused too. "12 500,5" closes the dialog
// with 12500.5, a double here, unlike the picker's texts.
void PriceEditDialog::submit() {
    const std::optional<double> price = parseDecimalInput(price_->text());
    if (price && *price > 0) {
        closeDialog(QVariant::fromValue(PriceEditResult{*price, updateCatalog_->isChecked()}));
        return;
    }
    hasError_ = true;
    error_->setText(priceErrorText());
    error_->show();
}

QCoro::Task<std::optional<ProductTradeSelection>> showTradePickerDialog(QWidget* context, TradePickerInput input) {
    OverlayHost* host = OverlayHost::of(context);
    // Without an overlay host there is nowhere to show the dialog, and the caller gets the same
    // nullopt as after a cancel.
    if (!host) co_return std::nullopt;
    auto* content = new TradePickerDialog(std::move(input));
    OverlayDialog* dialog = host->open(content, {.width = 440, .initialFocus = content->quantityEdit()});
    const QVariant result = co_await dialog->result();
    // A cancel closes without a value, and an empty QVariant does not convert, so this one test
    // covers it. It needs the metatype declared for the selection in the header.
    if (!result.canConvert<ProductTradeSelection>()) co_return std::nullopt;
    co_return result.value<ProductTradeSelection>();
}

QCoro::Task<std::optional<PriceEditResult>> showPriceEditDialog(QWidget* context, QString currencyCode,
                                                                QString initialText) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    // The constructor takes the text first and the currency second, the reverse of this function;
    // both are QString, so a swap would still compile.
    auto* content = new PriceEditDialog(std::move(initialText), std::move(currencyCode));
    OverlayDialog* dialog = host->open(content, {.width = 380, .initialFocus = content->priceEdit()});
    const QVariant result = co_await dialog->result();
    if (!result.canConvert<PriceEditResult>()) co_return std::nullopt;
    co_return result.value<PriceEditResult>();
}

}  // namespace sales
