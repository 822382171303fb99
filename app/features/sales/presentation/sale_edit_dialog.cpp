/*
 * Lets the user correct the quantities and prices of a sale's lines and sends them as one draft.
 * saleEditStartTexts() turns a receipt item into field texts and saleEditLine() turns the texts
 * back into a line to save; both ask saleEditByQuantity() which form the line has. rows_ runs
 * parallel to receipt_.items, so one index means the same line in both. save() checks the lines
 * and locks the form, then send() waits for the answer and either closes the dialog with true or
 * unlocks it. openSaleEditDialog() puts the dialog into the overlay, and showSaleEditDialog() also
 * waits for its result.
 */
#include "features/sales/presentation/sale_edit_dialog.h"

#include "core/state/spawn.h"
#include "features/sales/presentation/sales_common.h"
#include "features/sales/sales_controller.h"
#include "features/sales/sales_texts.h"
#include "shared/format/number_text.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/text_field.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace sales {

namespace {
// The frame's width and its padding: what the content gets of it.
constexpr int saleEditWidth = 620;
// sizeHint() takes the padding off both sides, 620 - 2 * 24 = 572 for the content, so the dialog
// options must use these same two values.
constexpr int saleEditPadding = 24;
}  // namespace

// A line lacking either the product or the quantity is edited as a plain sum. A quantity that is
// present but 0 still counts as one.
bool saleEditByQuantity(const ReceiptItem& item) { return item.productId && item.quantity; }

// The receipt holds the line's total, so the unit price is derived: a result of 45000 for a
// quantity of 3 gives 3 and 15000. For a quantity of 0 the whole result stands as the price, which
// avoids dividing by zero. A sum line has no quantity text.
std::pair<QString, QString> saleEditStartTexts(const ReceiptItem& item) {
    if (!saleEditByQuantity(item)) return {QString(), format::plainNumberText(item.result)};
    const double quantity = *item.quantity;
    const double price = quantity > 0 ? item.result / quantity : item.result;
    return {format::plainNumberText(quantity), format::plainNumberText(price)};
}

// Gives nothing when a needed field does not parse or is out of range. A price of 0 is accepted, a
// negative one is not. For a sum line quantityText is ignored, and productId and quantity stay
// unset.
std::optional<SaleEditLine> saleEditLine(const ReceiptItem& item, int position, QStringView quantityText,
                                         QStringView priceText) {
    const std::optional<double> price = parseDecimalInput(priceText);
    if (!price || *price < 0) return std::nullopt;
    SaleEditLine line;
    line.label = item.label;
    line.position = position;
    line.currencyId = item.currencyId;
    if (!saleEditByQuantity(item)) {
        line.expression = format::plainNumberText(*price);
        line.result = *price;
        return line;
    }
    const std::optional<double> quantity = parseDecimalInput(quantityText);
    // Unlike the price, a quantity of 0 is refused.
    if (!quantity || !(*quantity > 0)) return std::nullopt;
    // The expression and the result come from the same two numbers and must agree: 2 at 1500 gives
    // their product, 3000.
    line.expression = format::plainNumberText(*quantity) + u'*' + format::plainNumberText(*price);
    line.result = *quantity * *price;
    line.productId = item.productId;
    line.quantity = *quantity;
    return line;
}

// A message of spaces alone counts as empty too, so the user always gets some text from the
// fallback or the failure.
QString saleEditFailureText(const ApiFailure& failure) {
    const QString message = localizedMessage(failure);
    return message.trimmed().isEmpty() ? sales_texts::editSaleFailed() : message;
}

SaleEditDialog::SaleEditDialog(ProviderContainer& container, ReceiptData receipt, QWidget* parent)
    : DialogContent(parent), container_(container), receipt_(std::move(receipt)) {
    setObjectName(u"saleEditDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    title_ = plainLabel(u"dialogTitle"_s, this);
    column->addWidget(title_);

    // Only the lines scroll: the box and the buttons stay in view however many there are.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(u"saleEditLines"_s);
    scroll_->setProperty("role", u"clearScroll"_s);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lines_ = new QWidget(scroll_);
    auto* linesColumn = new QVBoxLayout(lines_);
    // Room on the right for the scroll bar, so that it never covers a field's suffix.
    linesColumn->setContentsMargins(0, 0, 12, 0);
    linesColumn->setSpacing(16);
    // Stands in for items that carry no currency code of their own.
    const QString receiptCode = receipt_.currencyCode.value_or(QString());
    for (const ReceiptItem& item : receipt_.items) {
        Row row;
        auto* block = new QVBoxLayout;
        block->setSpacing(8);
        // A long name wraps instead of widening the dialog.
        row.name = wrappedTextLabel(u"strong"_s, lines_);
        block->addWidget(row.name);
        auto* fields = new QHBoxLayout;
        fields->setSpacing(12);
        const auto [quantityText, priceText] = saleEditStartTexts(item);
        // Captures by reference because it runs only within this pass of the loop; the Enter
        // handler inside outlives it and therefore captures just this.
        const auto addField = [&](const QString& text, const QString& suffix) {
            auto* field = new TextField(lines_);
            field->prefixEdit()->setValidator(decimalInputFormatter());
            field->prefixEdit()->setText(text);
            if (!suffix.isEmpty()) field->prefixEdit()->setSuffix(suffix);
            connect(field->prefixEdit(), &QLineEdit::returnPressed, this, [this] { save(); });
            fields->addWidget(field, 1);
            return field;
        };
        // A sum line leaves row.quantity null, and the other methods test that pointer to tell the
        // two forms apart.
        if (saleEditByQuantity(item)) row.quantity = addField(quantityText, QString());
        row.price = addField(priceText, item.currencyCode.value_or(receiptCode));
        block->addLayout(fields);
        linesColumn->addLayout(block);
        rows_.push_back(row);
    }
    // Takes up spare height, so a few lines stay together at the top.
    linesColumn->addStretch(1);
    scroll_->setWidget(lines_);
    column->addWidget(scroll_, 1);

    sync_ = new QCheckBox(this);
    sync_->setObjectName(u"saleEditSyncClient"_s);
    sync_->setChecked(true);
    column->addWidget(sync_);

    const DialogActionRow actions = dialogActionRow(this, u"saleEditSave"_s);
    cancel_ = actions.cancel;
    save_ = actions.primary;
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    column->addLayout(actions.row);
    // The widgets above were made without their texts; this fills them in and needs rows_ to be
    // complete.
    retranslate();
}

SaleEditDialog::~SaleEditDialog() = default;

// Null for a line edited as a sum; line must be a valid index into rows_.
PrefixLineEdit* SaleEditDialog::quantityField(int line) const {
    const Row& row = rows_.at(line);
    return row.quantity ? row.quantity->prefixEdit() : nullptr;
}

PrefixLineEdit* SaleEditDialog::priceField(int line) const { return rows_.at(line).price->prefixEdit(); }

void SaleEditDialog::retranslate() {
    title_->setText(sales_texts::editSale());
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_.at(i);
        row.name->setText(receipt_.items.at(i).displayName(int(i), std::nullopt));
        if (row.quantity) row.quantity->setLabel(sales_texts::quantity());
        // The same field holds a unit price beside a quantity and the whole sum without one, so
        // its label depends on the form.
        row.price->setLabel(row.quantity ? sales_texts::unitPrice() : sales_texts::sum());
    }
    sync_->setText(sales_texts::editSyncClient());
    cancel_->setText(sales_texts::cancel());
    save_->setText(sales_texts::save());
}

QSize SaleEditDialog::sizeHint() const {
    const int width = saleEditWidth - 2 * saleEditPadding;
    const QSize own = DialogContent::sizeHint();
    const int lines = lines_->hasHeightForWidth() ? lines_->heightForWidth(width) : lines_->sizeHint().height();
    return {width, own.height() - scroll_->sizeHint().height() + lines};
}

// Locks or unlocks the whole form; saving_ is also what makes save() ignore further calls.
void SaleEditDialog::setSaving(bool saving) {
    saving_ = saving;
    for (const Row& row : std::as_const(rows_)) {
        if (row.quantity) row.quantity->setEnabled(!saving);
        row.price->setEnabled(!saving);
    }
    sync_->setEnabled(!saving);
    cancel_->setEnabled(!saving);
    // Busy keeps the button's look and takes no clicks; disabled as well, as everything is.
    save_->setBusy(saving);
    save_->setEnabled(!saving);
}

void SaleEditDialog::save() {
    // Enter in a field reaches this as well as the button, so the flag guards both ways in.
    if (saving_) return;
    const qint64 shopId = receipt_.shop ? receipt_.shop->id : 0;
    // The draft must name its shop and list, and the list id is dereferenced below, so this check
    // has to come first.
    if (shopId <= 0 || !receipt_.salesCalcListId) return;
    SaleEditDraft draft;
    draft.shopId = shopId;
    draft.listId = *receipt_.salesCalcListId;
    draft.syncClientTransaction = sync_->isChecked();
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_.at(i);
        const QString quantity = row.quantity ? row.quantity->text() : QString();
        const std::optional<SaleEditLine> line =
            saleEditLine(receipt_.items.at(i), int(i), quantity, row.price->text());
        // The first bad line stops the saving before anything is locked or sent; the lines
        // gathered so far go with the local draft.
        if (!line) {
            showError(this, sales_texts::invalidQuantity());
            return;
        }
        draft.lines.push_back(*line);
    }
    // Locked before sending, so the fields cannot drift from the draft while the request runs.
    setSaving(true);
    spawn(send(std::move(draft)), this);
}

// The draft is taken by value because the coroutine can outlast the call in save() that started
// it.
QCoro::Task<void> SaleEditDialog::send(SaleEditDraft draft) {
    QPointer<SaleEditDialog> self(this);
    std::optional<qint64> clientId;
    if (receipt_.client && receipt_.client->id > 0) clientId = receipt_.client->id;
    auto saving = saveSaleEdit(container_, std::move(draft), clientId);
    const ApiResult<Unit> saved = co_await std::move(saving);
    // The dialog may have been destroyed during the wait.
    if (!self) co_return;
    if (saved.isSuccess()) {
        // This true is the value showSaleEditDialog() looks for in the dialog's result.
        closeDialog(true);
        co_return;
    }
    // The entries are left as typed, so the user can correct them and save again.
    setSaving(false);
    showError(this, saleEditFailureText(saved.failure()));
}

SaleEditDialog* openSaleEditDialog(ProviderContainer& container, QWidget* context, ReceiptData receipt) {
    OverlayHost* host = OverlayHost::of(context);
    // Checked before the content is created, so without a host there is nothing to clean up.
    if (!host) return nullptr;
    auto* content = new SaleEditDialog(container, std::move(receipt));
    DialogOptions options;
    options.width = saleEditWidth;
    options.maxWidth = saleEditWidth;
    options.padding = saleEditPadding;
    // Focus starts in the first line's quantity, or in its price when it is a sum line. A receipt
    // without items sets no initial focus.
    if (content->lineCount() > 0)
        options.initialFocus = content->quantityField(0) ? content->quantityField(0) : content->priceField(0);
    host->open(content, options);
    return content;
}

// Gives true after a successful save and nullopt in all other cases, including when no dialog
// could be opened; it does not return false.
QCoro::Task<std::optional<bool>> showSaleEditDialog(ProviderContainer& container, QWidget* context,
                                                    ReceiptData receipt) {
    SaleEditDialog* content = openSaleEditDialog(container, context, std::move(receipt));
    QPointer<OverlayDialog> dialog = content ? content->dialog() : nullptr;
    if (!dialog) co_return std::nullopt;
    const QVariant result = co_await dialog->result();
    if (result.toBool()) co_return true;
    co_return std::nullopt;
}

}  // namespace sales
