/*
 * Two modal dialogs, one for a single receipt whose quantities and costs can be edited, one for a
 * delivery that groups receipts, plus the coroutines that open them and report whether something
 * changed. Each dialog makes its fixed widgets once, listens to its providers and sends state
 * changes through refresh(), which calls build() only when the loaded data differs from the copy
 * in built_. Saving and cancelling run as coroutines that check after every wait whether the
 * dialog still exists and is open. A receipt that belongs to a delivery closes itself with the
 * delivery's id as its result, and showKirimInvoiceDialog() then opens the delivery instead.
 * Otherwise the result is a bool: true after a successful write, false when nothing was written.
 */
#include "features/kirim/presentation/kirim_detail_dialogs.h"

#include "core/permissions/capabilities.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/kirim/kirim_controller.h"
#include "features/kirim/kirim_routes.h"
#include "router/navigator.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/format/trade_decimal.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kirim {

namespace {

constexpr int kdPadding = 24;
constexpr int kdTitleSpinner = 18;
constexpr int kdLoadingHeight = 120;
// Shares of the row width, 5 : 2 : 3, so the name takes half. The header and the rows must use the
// same three numbers or the columns no longer line up.
constexpr int kdNameFlex = 5;
constexpr int kdQuantityFlex = 2;
constexpr int kdCostFlex = 3;
// Page indexes of both stacks. The pages must be inserted in this order, because a QStackedWidget
// numbers them by position.
enum KdPage { kdLoadingPage, kdErrorPage, kdDataPage };

// ---- texts ----

QString kdInvoiceTitle(qint64 id) {
    // QString::number() writes bare digits with no group separators, so id 12500 reads "#12500" in
    // both languages.
    const QString n = QString::number(id);
    return l10n::tr(u"Приход #"_s + n, u"Kirim #"_s + n);
}
QString kdGroupTitle(qint64 id) {
    const QString n = QString::number(id);
    return l10n::tr(u"Поставка #"_s + n, u"Yetkazib berish #"_s + n);
}
QString kdCloseText() { return l10n::tr(u"Закрыть", u"Yopish"); }
QString kdSaveText() { return l10n::tr(u"Сохранить", u"Saqlash"); }
QString kdSupplierText() { return l10n::tr(u"Поставщик", u"Ta'minotchi"); }
QString kdDateText() { return l10n::tr(u"Дата", u"Sana"); }
QString kdTotalText() { return l10n::tr(u"Итого", u"Jami"); }
QString kdPaidText() { return l10n::tr(u"Оплачено", u"To'langan"); }
QString kdRemainingText() { return l10n::tr(u"Остаток", u"Qoldiq"); }
QString kdPaidRemainingText() { return l10n::tr(u"Оплачено / остаток", u"To'langan / qoldiq"); }
QString kdCancelledText() { return l10n::tr(u"Отменён", u"Bekor qilingan"); }
QStringList kdHeaderTexts() {
    return {l10n::tr(u"Товар", u"Mahsulot"), l10n::tr(u"Кол-во", u"Miqdor"), l10n::tr(u"Себест.", u"Tan narx")};
}
// The product's name leads the text, because one error label serves all rows and the user has to
// know which row is meant.
QString kdBadNumberText(const QString& name) {
    return l10n::tr(name + u": неверное число"_s, name + u": son noto'g'ri"_s);
}
QString kdSellerSoldCostText() {
    return l10n::tr(u"Себестоимость проданного товара может изменить только владелец",
                    u"Sotilgan mahsulot tan narxini faqat ega o'zgartira oladi");
}
QString kdSoldCostTitle() { return l10n::tr(u"Себестоимость изменится", u"Tan narxi o‘zgaradi"); }
QString kdSoldCostMessage() {
    return l10n::tr(
        u"Товары, у которых меняется себестоимость, уже продавались. Прибыль по этим продажам "
        u"пересчитается по новой цене. Продолжить?",
        u"Tan narxi o‘zgarayotgan mahsulotlar allaqachon sotilgan. Shu sotuvlarning foydasi yangi "
        u"narx bo‘yicha qayta hisoblanadi. Davom etasizmi?");
}
QString kdSavedText() { return l10n::tr(u"Приход обновлён", u"Kirim yangilandi"); }
QString kdRetryText() { return l10n::tr(u"Повторить", u"Qayta urinish"); }
QString kdCancelGroupText() { return l10n::tr(u"Отменить", u"Bekor qilish"); }
QString kdEditGroupText() { return l10n::tr(u"Изменить", u"Tahrirlash"); }
QString kdCancelQuestion(qint64 id) {
    const QString n = QString::number(id);
    return l10n::tr(u"Отменить приход #"_s + n + u'?', u"Kirim #"_s + n + u" bekor qilinsinmi?"_s);
}
QString kdCancelMessage() {
    return l10n::tr(u"Остатки товара вернутся, и оплаты за этот приход тоже будут отменены.",
                    u"Mahsulot qoldig'i qaytariladi va shu kirim uchun qilingan to'lovlar ham bekor qilinadi.");
}
QString kdCancelledToast() { return l10n::tr(u"Приход отменён", u"Kirim bekor qilindi"); }

// How much of the line was sold: "1,250.5", "3"; "—" when the service said nothing.
QString kdSoldText(const SupplierInvoiceLine& line) {
    return format::formatTradeQuantity(line.soldQuantity ? format::TradeValue(*line.soldQuantity)
                                                         : format::TradeValue());
}
QString kdInvoiceLockTip(const SupplierInvoiceLine& line) {
    const QString sold = kdSoldText(line);
    const QString unit = line.unitName.value_or(QString());
    return l10n::tr(u"Продано "_s + sold + u' ' + unit, sold + u' ' + unit + u" sotilgan"_s);
}
// The tip depends on the role: the owner is told what a change does, others that they cannot make
// it. This is why the delivery dialog builds its rows again when the owner flag changes.
QString kdGroupLockTip(const SupplierInvoiceLine& line, bool owner) {
    const QString sold = kdSoldText(line);
    if (owner)
        return l10n::tr(u"Продано "_s + sold + u". Изменение себестоимости пересчитает прибыль."_s,
                        sold + u" sotilgan. Tan narxini o‘zgartirish foydani qayta hisoblaydi."_s);
    return l10n::tr(u"Продано "_s + sold + u". Себестоимость меняет только владелец."_s,
                    sold + u" sotilgan. Tan narxini faqat ega o‘zgartiradi."_s);
}

// ---- what the user may do ----

Capabilities kdCaps(ProviderContainer& container) { return container.read(currentCapabilitiesProvider); }
// The owner passes whatever the permission flag says; for others the flag decides.
bool kdMayManage(const Capabilities& caps) { return caps.isOwner || caps.permissions.manageSupplierDelivery; }
// A seller types costs as the shop allows; allowed while its settings are not loaded.
bool kdMayEditCost(ProviderContainer& container, const Capabilities& caps) {
    if (caps.isOwner) return true;
    const AsyncValue<std::optional<ShopInfo>> info = container.read(currentShopInfoProvider);
    // Two levels can be empty: the provider may hold no value yet, and the value itself may be an
    // absent shop. Both count as allowed, so only a loaded shop can forbid.
    const std::optional<ShopInfo>* loaded = info.valueIf();
    return !loaded || !*loaded || (*loaded)->sellerCanEditKirimPrice;
}

// ---- numbers ----

// A typed number as it is checked and sent: no white space, "," as ".".
QString kdTyped(const QString& text) { return decimalText(text).trimmed(); }
// The decimal text is preferred, as a double cannot hold every decimal fraction exactly; the
// number is used only when there is no text.
QString kdNumberText(const std::optional<QString>& text, double number) {
    return trimDecimal(text ? *text : format::TradeValue(number).text());
}
// The first one present wins: the quantity as entered, then the quantity's text, then the plain
// number.
QString kdStartQuantity(const SupplierInvoiceLine& line) {
    return kdNumberText(line.enteredQuantity ? line.enteredQuantity : line.quantityText, line.quantity);
}
// Both fills the cost field and serves in runSave() as the value to compare with, so an untouched
// field does not count as a changed cost.
QString kdStartCost(const SupplierInvoiceLine& line) { return kdNumberText(line.priceText, line.price); }

// ---- widgets ----

PrefixLineEdit* kdNumberField(const QString& name, const QString& suffix, QWidget* parent) {
    auto* field = new PrefixLineEdit(parent);
    field->setObjectName(name);
    field->setProperty("role", u"dense"_s);
    // With the width ignored and no minimum, a long number or suffix cannot widen the field; the
    // column's flex share alone decides.
    field->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    field->setMinimumWidth(0);
    if (!suffix.isEmpty()) field->setSuffix(suffix);
    return field;
}

// A column of a table row: as wide as its flex share, with a gap after it.
QWidget* kdCell(QWidget* child, int gap, QWidget* parent) {
    auto* cell = new QWidget(parent);
    // The content's preferred width is ignored here too, otherwise a long product name would push
    // the columns of its row out of line with the header.
    cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* box = new QHBoxLayout(cell);
    box->setContentsMargins(0, 0, gap, 0);
    box->setSpacing(6);
    // Adding the child to this layout also makes it a child of the cell. That is how a field kept
    // from an earlier build moves into its new row.
    box->addWidget(child, 1);
    return cell;
}

IconWidget* kdLock(int size, const QString& tip, QWidget* parent) {
    auto* lock = new IconWidget(
        icons::lock, size, [] { return AppColors::attention(); }, parent);
    lock->setObjectName(u"kirimCostLocked"_s);
    lock->setToolTip(tip);
    return lock;
}

// Takes ownership of body, which is why the callers create it without a parent. The body follows
// the width of the view and there is no horizontal bar, so long texts must wrap.
QScrollArea* kdScroll(QWidget* body, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setProperty("role", u"clearScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    return scroll;
}

QWidget* kdSpinnerArea(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setFixedHeight(kdLoadingHeight);
    auto* box = new QVBoxLayout(page);
    box->addWidget(new Spinner(36, 4, {}, page), 0, Qt::AlignCenter);
    return page;
}

// Title and spinner come back through the reference parameters and belong to parent. The returned
// row has no owner until the caller adds it to a layout.
QHBoxLayout* kdTitleRow(QLabel*& title, Spinner*& spinner, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    title = plainLabel(u"dialogTitle"_s, parent);
    row->addWidget(title);
    spinner = new Spinner(kdTitleSpinner, 2, {}, parent);
    row->addWidget(spinner);
    row->addStretch(1);
    return row;
}

// The dialog asks for the height its body needs, not the little a scroll area offers; the
// window's height bounds it.
QSize kdSizeHint(QSize own, const QStackedWidget* stack, const QScrollArea* scroll, const QWidget* body) {
    // On the loading and error pages the ordinary height is enough; only the data page hides its
    // real need behind a scroll area.
    if (stack->currentWidget() != scroll) return {KirimInvoiceDialog::contentWidth, own.height()};
    const int width = KirimInvoiceDialog::contentWidth;
    const int inner = body->hasHeightForWidth() ? body->heightForWidth(width) : body->sizeHint().height();
    // The dialog's own height already counts the stack, so that part is taken out and the body's
    // height put in. With 400 in all, 190 of it the stack, and a body that needs 620, the result
    // is 400 - 190 + 620 = 830.
    return {width, own.height() - stack->sizeHint().height() + inner};
}

// The padding is added on both sides, contentWidth + 48 in all, so that exactly contentWidth is
// left for the content, which has that width fixed. The equal maximum keeps the dialog from
// growing wider.
DialogOptions kdOptions() {
    DialogOptions options;
    options.padding = kdPadding;
    options.width = KirimInvoiceDialog::contentWidth + 2 * kdPadding;
    options.maxWidth = options.width;
    return options;
}

}  // namespace

// ---- The receipt ----

KirimInvoiceDialog::KirimInvoiceDialog(ProviderContainer& container, qint64 invoiceId, QWidget* parent)
    : KirimDetailDialogBase(parent), container_(container), invoiceId_(invoiceId) {
    setObjectName(u"kirimInvoiceDialog"_s);
    setFixedWidth(contentWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addLayout(kdTitleRow(title_, titleSpinner_, this));

    stack_ = new QStackedWidget(this);
    stack_->insertWidget(kdLoadingPage, kdSpinnerArea(stack_));
    loadError_ = wrappedTextLabel(u"error"_s, stack_);
    loadError_->setObjectName(u"kirimInvoiceLoadError"_s);
    loadError_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    stack_->insertWidget(kdErrorPage, loadError_);
    // No parent here: kdScroll() below gives the body to the scroll area.
    body_ = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body_);
    // Room on the right for the scroll bar.
    bodyColumn->setContentsMargins(0, 0, 12, 0);
    bodyColumn->setSpacing(8);
    info_ = new QVBoxLayout;
    info_->setSpacing(4);
    bodyColumn->addLayout(info_);
    bodyColumn->addWidget(dividerLine(body_));
    // The titles stay empty until retranslate() sets them, so a change of language needs no new
    // header.
    header_ = new TableHeaderRow({{QString(), kdNameFlex}, {QString(), kdQuantityFlex}, {QString(), kdCostFlex}},
                                 QMargins(0, 6, 0, 6), body_);
    bodyColumn->addWidget(header_);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(6);
    bodyColumn->addLayout(rows_);
    // The label for a refused or failed save is part of the data page, below the rows, so it is
    // seen together with the fields it speaks of. Load errors have a page of their own.
    errorLabel_ = wrappedTextLabel(u"error"_s, body_);
    errorLabel_->setObjectName(u"kirimInvoiceError"_s);
    errorLabel_->hide();
    bodyColumn->addWidget(errorLabel_);
    bodyColumn->addStretch(1);
    scroll_ = kdScroll(body_, stack_);
    stack_->insertWidget(kdDataPage, scroll_);
    column->addWidget(stack_, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    close_ = new AppButton(AppButton::Variant::Text, this);
    close_->setObjectName(u"kirimInvoiceClose"_s);
    // false tells whoever waits for the result that nothing was written.
    connect(close_, &QPushButton::clicked, this, [this] { closeDialog(false); });
    actions->addWidget(close_);
    save_ = new AppButton(AppButton::Variant::Filled, this);
    save_->setObjectName(u"kirimInvoiceSave"_s);
    save_->setBusyMark(buttonSpinner());
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    actions->addWidget(save_);
    column->addLayout(actions);

    // refresh() reads all three sources and touches nearly every widget, so listening starts only
    // after the widgets exist.
    subscriptions_ += container_.listen(kirimInvoiceProvider(invoiceId_), [this] { refresh(); });
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { refresh(); });
    subscriptions_ += container_.listen(currentShopInfoProvider, [this] { refresh(); });
    // Sets the texts and ends in refresh(), which gives the dialog its first content.
    retranslate();
}

KirimInvoiceDialog::~KirimInvoiceDialog() = default;

// open_ is an object that lives as long as the dialog is open, not as long as the widget. The
// write calls receive it, and they can report back that the dialog was closed meanwhile.
KirimDetailDialogBase::KirimDetailDialogBase(QWidget* parent) : DialogContent(parent), open_(new QObject(this)) {}

void KirimDetailDialogBase::dialogClosed() {
    // Set before open_ is deleted, so code that reacts to the object's end already sees the dialog
    // as closed.
    closed_ = true;
    delete open_.data();
}

void KirimInvoiceDialog::retranslate() {
    title_->setText(kdInvoiceTitle(invoiceId_));
    header_->setLabels(kdHeaderTexts());
    close_->setText(kdCloseText());
    save_->setText(kdSaveText());
    // The rows' own texts are made with them.
    built_.reset();
    // With built_ empty, a loaded receipt is built again in the new language. Numbers already
    // typed survive, since build() keeps the fields.
    refresh();
}

QSize KirimInvoiceDialog::sizeHint() const { return kdSizeHint(DialogContent::sizeHint(), stack_, scroll_, body_); }

const SupplierInvoice* KirimInvoiceDialog::invoice() const {
    return container_.read(kirimInvoiceProvider(invoiceId_)).valueIf();
}

// The guard for a click on save. refresh() shows the button under the same condition, so a change
// to one must be made in the other.
bool KirimInvoiceDialog::isEditable() const {
    const SupplierInvoice* inv = invoice();
    return inv && !inv->isCancelled && kdMayManage(kdCaps(container_));
}

// Brings the whole dialog in line with the providers and with saving_ and error_. It may be called
// at any time and as often as needed; code that changes one of those members has to call it
// afterwards.
void KirimInvoiceDialog::refresh() {
    const AsyncValue<SupplierInvoice> value = container_.read(kirimInvoiceProvider(invoiceId_));
    // Loading alone does not hide the data: during a reload that still carries a value, the rows
    // stay and only this small spinner shows.
    titleSpinner_->setVisible(value.isLoading());
    const SupplierInvoice* inv = value.valueIf();
    // The value is tested first, so a receipt in hand is shown even if the state also carries an
    // error.
    if (inv) {
        // Most refreshes only change the buttons or the error. Comparing with the last built copy
        // spares the rows then, and with them the focus and cursor of a field being typed in.
        if (!built_ || *built_ != *inv) build(*inv);
        stack_->setCurrentIndex(kdDataPage);
    } else if (value.hasError()) {
        loadError_->setText(localizedMessage(value.error()));
        stack_->setCurrentIndex(kdErrorPage);
    } else {
        stack_->setCurrentIndex(kdLoadingPage);
    }

    const Capabilities caps = kdCaps(container_);
    const bool editable = inv && !inv->isCancelled && kdMayManage(caps);
    // Already includes editable, so a cancelled receipt or a missing permission also blocks the
    // costs.
    const bool costAllowed = editable && kdMayEditCost(container_, caps);
    if (inv)
        for (const SupplierInvoiceLine& line : inv->items) {
            // value() gives null for an id without a field, so the test is all that is needed. The
            // quantity follows the general right to edit, even on a line whose cost is locked.
            if (PrefixLineEdit* q = quantity_.value(line.id)) q->setEnabled(editable);
            if (PrefixLineEdit* c = cost_.value(line.id))
                c->setEnabled(costAllowed && (!line.costLocked || caps.isOwner));
        }
    // Without the right to edit the button disappears; during a save it stays visible but disabled
    // and busy.
    save_->setVisible(editable);
    save_->setEnabled(!saving_);
    save_->setBusy(saving_);
    close_->setEnabled(!saving_);
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
    // The size hint depends on the current page and on the body's height, both of which may have
    // changed above, so the layout has to ask for it again.
    updateGeometry();

    // A receipt of a delivery is not edited on its own. handedOver_ makes this happen once,
    // however many refreshes follow. With the receipt already loaded, this runs inside the
    // constructor, before the host has opened the dialog, so closing must wait for the event loop
    // for that reason too.
    if (inv && inv->deliveryGroupId && !handedOver_) {
        handedOver_ = true;
        const qint64 groupId = *inv->deliveryGroupId;
        // After the frame, so that the receipt's dialog is never closed inside a notification.
        QMetaObject::invokeMethod(
            this,
            [this, groupId] {
                // The user may have closed the dialog before this call comes. The result is sent
                // as qint64 on purpose: its type, not its value, tells the caller that this is a
                // delivery id and not a yes or no.
                if (!closed_) closeDialog(QVariant::fromValue<qint64>(groupId));
            },
            Qt::QueuedConnection);
    }
}

void KirimInvoiceDialog::build(const SupplierInvoice& inv) {
    built_ = inv;
    // The fields outlive the rows: what was typed stays through a reload.
    for (const QMap<qint64, PrefixLineEdit*>* fields : {&quantity_, &cost_})
        for (PrefixLineEdit* f : *fields) {
            // A field sits in a cell of its row, so it has to move to the dialog before the rows
            // are cleared. The field of a line that is gone after a reload stays hidden here and
            // is not sent, because runSave() goes by the receipt's lines.
            f->hide();
            f->setParent(this);
        }
    clearLayout(info_);
    clearLayout(rows_);

    const QString code = inv.currencyCode.value_or(QString());
    const auto addInfo = [&](const QString& label, const QString& value, std::optional<QColor> color = {}) {
        info_->addWidget(new InfoRow(label, value, color, body_));
    };
    addInfo(kdSupplierText(), inv.supplierName.isEmpty() ? format::missingValue() : inv.supplierName);
    addInfo(kdDateText(), format::formatDateTime(inv.kirimAt));
    addInfo(kdTotalText(), format::formatMoney(inv.totalAmount, code));
    addInfo(kdPaidText(), format::formatMoney(inv.paidAmount, code));
    // Only an open debt is coloured: 300 left gets the error colour, while 0 or an overpaid -50
    // keeps the normal one.
    addInfo(kdRemainingText(), format::formatMoney(inv.remainingAmount, code),
            inv.remainingAmount > 0 ? std::optional<QColor>(AppColors::errorColor()) : std::nullopt);
    if (inv.isCancelled) {
        auto* chip = new StatusChip(kdCancelledText(), AppColors::errorColor(), std::nullopt, body_);
        chip->setObjectName(u"kirimInvoiceCancelled"_s);
        auto* chipRow = new QHBoxLayout;
        chipRow->addWidget(chip);
        // The stretch keeps the chip at its own width on the left.
        chipRow->addStretch(1);
        info_->addLayout(chipRow);
    }

    for (const SupplierInvoiceLine& line : inv.items) {
        // A reference into the map: an unknown id first gets a null entry, and the assignment
        // below stores the new field in it.
        PrefixLineEdit*& q = quantity_[line.id];
        if (!q) {
            q = kdNumberField(u"kirimInvoiceQuantity"_s, line.unitName.value_or(QString()), this);
            // The start text is set only when the field is made. After a reload an existing field
            // keeps its text even if the service now has another quantity; the cost below works
            // the same way.
            q->setText(kdStartQuantity(line));
        }
        PrefixLineEdit*& c = cost_[line.id];
        if (!c) {
            c = kdNumberField(u"kirimInvoiceCost"_s, code, this);
            c->setText(kdStartCost(line));
        }
        auto* row = new QWidget(body_);
        row->setObjectName(u"kirimInvoiceLine"_s);
        auto* box = new QHBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        auto* nameBox = new QWidget(row);
        auto* nameLine = new QHBoxLayout(nameBox);
        nameLine->setContentsMargins(0, 0, 0, 0);
        nameLine->setSpacing(6);
        QLabel* name = wrappedTextLabel(u"body"_s, nameBox);
        name->setText(line.productName);
        nameLine->addWidget(name, 1);
        // The lock marks a line that was sold, for the owner as well, who can still change its
        // cost.
        if (line.costLocked) nameLine->addWidget(kdLock(14, kdInvoiceLockTip(line), nameBox));
        box->addWidget(kdCell(nameBox, 8, row), kdNameFlex);
        box->addWidget(kdCell(q, 8, row), kdQuantityFlex);
        box->addWidget(kdCell(c, 0, row), kdCostFlex);
        // Needed for fields taken over from an earlier build: they were hidden explicitly, and Qt
        // does not show such a widget again together with its parent.
        q->show();
        c->show();
        rows_->addWidget(row);
    }
}

// Goes through refresh(), so it also puts a change of saving_ on screen. runSave() relies on this
// and sets saving_ just before it calls here.
void KirimInvoiceDialog::setError(std::optional<QString> error) {
    error_ = std::move(error);
    refresh();
}

void KirimInvoiceDialog::save() {
    if (saving_ || closed_ || !isEditable()) return;
    spawn(runSave(), this);
}

// Checks all lines before anything is sent; the first bad one shows its error and ends the save
// with the dialog open. A change of a sold line's cost then needs the owner's consent, and only
// after that does the write start.
QCoro::Task<void> KirimInvoiceDialog::runSave() {
    // The dialog can be destroyed while the coroutine waits. The pointer then turns null, and
    // members may be touched only after it was tested.
    QPointer<KirimInvoiceDialog> self(this);
    const SupplierInvoice* loaded = invoice();
    if (!loaded) co_return;
    // A copy, because a reload during the waits below may replace the provider's value, while the
    // edits and the ids sent must belong to the same receipt.
    const SupplierInvoice inv = *loaded;
    const bool owner = kdCaps(container_).isOwner;
    QList<SupplierInvoiceEdit> edits;
    bool soldCostChanges = false;
    for (const SupplierInvoiceLine& line : inv.items) {
        const PrefixLineEdit* q = quantity_.value(line.id);
        const PrefixLineEdit* c = cost_.value(line.id);
        // As typed first, in the service's column: a text that is no number is refused, never
        // stripped to another one.
        for (const PrefixLineEdit* field : {q, c})
            if (const QString why = kirimFieldRefusal(field ? field->text() : QString(), format::tradeAmount);
                !why.isEmpty()) {
                setError(line.productName + u": "_s + why);
                co_return;
            }
        // From here on the normalised text is used, for the check, the comparison and the edit
        // alike. A field that does not exist counts as empty text.
        const QString quantity = kdTyped(q ? q->text() : QString());
        const QString cost = kdTyped(c ? c->text() : QString());
        if (!format::requireTradeDecimal(quantity).isOk() || !format::requireTradeDecimal(cost).isOk()) {
            setError(kdBadNumberText(line.productName));
            co_return;
        }
        // Both sides go through kdTyped(), so a typed "1250,5" equals a start cost of "1250.5" and
        // raises no question. A changed quantity alone never sets the flag.
        if (line.costLocked && cost != kdTyped(kdStartCost(line))) soldCostChanges = true;
        // Every line goes in, changed or not. Cost comes before quantity, and as both are strings,
        // swapping them would still compile.
        edits << SupplierInvoiceEdit{line, cost, quantity};
    }
    bool confirmSoldEdit = false;
    if (soldCostChanges) {
        // A seller's field is disabled on a locked line, yet this can be reached: if a reload
        // locks the line after a new cost was typed, the typed text is still in the field.
        if (!owner) {
            setError(kdSellerSoldCostText());
            co_return;
        }
        auto asking = confirm(this, kdSoldCostTitle(), kdSoldCostMessage());
        const bool agreed = co_await std::move(asking);
        // self has to be tested first, since closed_ is a member of the dialog that may be gone. A
        // refusal leaves the typed numbers as they are.
        if (!self || closed_ || !agreed) co_return;
        confirmSoldEdit = true;
    }
    // Set only after all checks and the question, so the early returns above have nothing to put
    // back.
    saving_ = true;
    setError(std::nullopt);
    auto saving = saveKirimInvoice(container_, inv.id, confirmSoldEdit, inv.currencyId, edits, open_);
    const KirimWriteOutcome outcome = co_await std::move(saving);
    // After a close there is no screen left to update, so neither the toast nor the error is
    // shown.
    if (!self || closed_ || outcome.status == KirimWriteResult::closed) co_return;
    if (outcome.status == KirimWriteResult::done) {
        // The toast's host is fetched before closing and kept in a QPointer, because after
        // closeDialog() neither this dialog nor the host can be taken for granted.
        QPointer<QWidget> toastHost = anchor();
        closeDialog(true);
        if (toastHost) showSuccess(toastHost, kdSavedText());
        co_return;
    }
    // On failure the dialog stays open with the typed numbers and the buttons work again, so the
    // user can correct them or try once more.
    saving_ = false;
    setError(outcome.failure ? localizedMessage(*outcome.failure) : QString());
}

// ---- The delivery ----

KirimDeliveryGroupDialog::KirimDeliveryGroupDialog(ProviderContainer& container, qint64 groupId, QWidget* parent)
    : KirimDetailDialogBase(parent), container_(container), groupId_(groupId) {
    setObjectName(u"kirimDeliveryGroupDialog"_s);
    setFixedWidth(contentWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addLayout(kdTitleRow(title_, titleSpinner_, this));

    stack_ = new QStackedWidget(this);
    // Inserted in the order of KdPage, as in the receipt, because refresh() selects pages by those
    // indexes.
    stack_->insertWidget(kdLoadingPage, kdSpinnerArea(stack_));
    auto* errorPage = new QWidget(stack_);
    auto* errorColumn = new QVBoxLayout(errorPage);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    loadError_ = wrappedTextLabel(u"error"_s, errorPage);
    loadError_->setObjectName(u"kirimGroupLoadError"_s);
    errorColumn->addWidget(loadError_);
    retry_ = new AppButton(AppButton::Variant::Text, errorPage);
    retry_->setObjectName(u"kirimGroupRetry"_s);
    // Only the provider is invalidated; the new state reaches the dialog through the subscription
    // made at the end of this constructor.
    connect(retry_, &QPushButton::clicked, this, [this] { container_.invalidate(deliveryGroupProvider(groupId_)); });
    errorColumn->addWidget(retry_, 0, Qt::AlignLeft);
    errorColumn->addStretch(1);
    stack_->insertWidget(kdErrorPage, errorPage);
    body_ = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body_);
    bodyColumn->setContentsMargins(0, 0, 12, 0);
    bodyColumn->setSpacing(8);
    // Everything made by build() goes into this one layout. Nothing here is typed in, so it can be
    // cleared completely without saving any widget first.
    content_ = new QVBoxLayout;
    content_->setSpacing(6);
    bodyColumn->addLayout(content_);
    errorLabel_ = wrappedTextLabel(u"error"_s, body_);
    errorLabel_->setObjectName(u"kirimGroupError"_s);
    errorLabel_->hide();
    bodyColumn->addWidget(errorLabel_);
    bodyColumn->addStretch(1);
    scroll_ = kdScroll(body_, stack_);
    stack_->insertWidget(kdDataPage, scroll_);
    column->addWidget(stack_, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    close_ = new AppButton(AppButton::Variant::Text, this);
    close_->setObjectName(u"kirimGroupClose"_s);
    connect(close_, &QPushButton::clicked, this, [this] { closeDialog(false); });
    actions->addWidget(close_);
    cancel_ = new AppButton(AppButton::Variant::Text, this);
    cancel_->setObjectName(u"kirimGroupCancel"_s);
    setTone(cancel_, u"danger"_s);
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelDelivery(); });
    actions->addWidget(cancel_);
    edit_ = new AppButton(AppButton::Variant::Filled, this);
    edit_->setObjectName(u"kirimGroupEdit"_s);
    edit_->setIcon(glyphIcon(icons::edit, QColor(Qt::white), 18));
    connect(edit_, &QPushButton::clicked, this, [this] { edit(); });
    actions->addWidget(edit_);
    column->addLayout(actions);

    // The shop's settings are not watched, unlike in the receipt: no cost is edited here, so they
    // have no effect on this dialog.
    subscriptions_ += container_.listen(deliveryGroupProvider(groupId_), [this] { refresh(); });
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { refresh(); });
    retranslate();
}

KirimDeliveryGroupDialog::~KirimDeliveryGroupDialog() = default;

void KirimDeliveryGroupDialog::retranslate() {
    title_->setText(kdGroupTitle(groupId_));
    retry_->setText(kdRetryText());
    close_->setText(kdCloseText());
    cancel_->setText(kdCancelGroupText());
    edit_->setText(kdEditGroupText());
    // The rows, chips and lock tips carry translated texts, so they must be built anew and not
    // only relabelled.
    built_.reset();
    refresh();
}

QSize KirimDeliveryGroupDialog::sizeHint() const {
    return kdSizeHint(DialogContent::sizeHint(), stack_, scroll_, body_);
}

void KirimDeliveryGroupDialog::refresh() {
    const AsyncValue<Json> value = container_.read(deliveryGroupProvider(groupId_));
    // The same spinner stands for loading and for a running cancellation, so busy_ must be set
    // before refresh() is called.
    titleSpinner_->setVisible(value.isLoading() || busy_);
    const Capabilities caps = kdCaps(container_);
    std::optional<DeliveryGroup> group;
    // The provider holds raw JSON, which is parsed on each refresh. group stays empty without data
    // or when fromJson() gives nothing, and the buttons below then stay hidden.
    if (const Json* data = value.valueIf()) group = DeliveryGroup::fromJson(*data);
    if (group) {
        // The owner flag is compared as well as the data, because the lock tips are worded by
        // role: a change of role with the same delivery still needs new rows.
        if (!built_ || *built_ != *group || builtForOwner_ != caps.isOwner) build(*group, caps.isOwner);
        stack_->setCurrentIndex(kdDataPage);
    } else if (value.hasError()) {
        loadError_->setText(localizedMessage(value.error()));
        stack_->setCurrentIndex(kdErrorPage);
    } else {
        stack_->setCurrentIndex(kdLoadingPage);
    }
    // One cancelled receipt is enough to take away both buttons, as is a delivery without
    // receipts.
    const bool actions = group && !group->invoices.isEmpty() && !group->anyCancelled() && kdMayManage(caps);
    // group is read only when actions is true, which implies that it is present. Once a line is
    // cost-locked, a manager who is not the owner sees only the edit button, while the owner sees
    // both.
    cancel_->setVisible(actions && (caps.isOwner || !group->anyCostLocked()));
    cancel_->setEnabled(!busy_);
    edit_->setVisible(actions);
    edit_->setEnabled(!busy_);
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
    updateGeometry();
}

void KirimDeliveryGroupDialog::build(const DeliveryGroup& group, bool owner) {
    built_ = group;
    builtForOwner_ = owner;
    clearLayout(content_);
    const QMap<qint64, QString> codes = group.currencyCodes();

    for (const DeliveryGroupTotal& total : group.totals) {
        // The code from the receipts is preferred; the total's own currency text steps in when it
        // has no currency id or the id is not among them.
        const QString code =
            total.currencyId && codes.contains(*total.currencyId) ? codes.value(*total.currencyId) : total.currencyText;
        QLabel* line = plainLabel(u"boldTitle"_s, body_);
        line->setObjectName(u"kirimGroupTotal"_s);
        line->setText(format::formatTradeMoney(total.amount, code) + u' ' + code);
        content_->addWidget(line);
    }
    content_->addWidget(dividerLine(body_));

    for (const SupplierInvoice& inv : group.invoices) {
        // An id without a known code gives an empty string here, not an error.
        const QString code = codes.value(inv.currencyId);
        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        QLabel* supplier = plainLabel(u"strong"_s, body_);
        supplier->setObjectName(u"kirimGroupReceipt"_s);
        supplier->setText(inv.supplierName + u" · "_s + code);
        head->addWidget(supplier);
        if (inv.isCancelled) {
            auto* chip = new StatusChip(kdCancelledText(), AppColors::errorColor(), std::nullopt, body_);
            chip->setObjectName(u"kirimGroupCancelled"_s);
            head->addWidget(chip);
        }
        head->addStretch(1);
        content_->addLayout(head);
        QLabel* at = plainLabel(u"caption"_s, body_);
        at->setText(format::formatDateTime(inv.kirimAt));
        content_->addWidget(at);

        for (const SupplierInvoiceLine& line : inv.items) {
            auto* row = new QWidget(body_);
            row->setObjectName(u"kirimGroupLine"_s);
            auto* box = new QHBoxLayout(row);
            box->setContentsMargins(0, 2, 0, 2);
            box->setSpacing(8);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            QLabel* title = wrappedTextLabel(u"body"_s, row);
            title->setText(line.productName);
            texts->addWidget(title);
            // A line may carry its own currency; without one, that of its receipt applies.
            const qint64 lineCurrency = line.currencyId.value_or(inv.currencyId);
            const QString lineCode = codes.value(lineCurrency);
            const QString quantity = format::formatTradeQuantity(
                line.enteredQuantity ? format::TradeValue(*line.enteredQuantity) : format::TradeValue(line.quantity));
            const QString price = format::formatTradeMoney(
                line.priceText ? format::TradeValue(*line.priceText) : format::TradeValue(line.price), lineCode);
            // A missing unit and an empty one are treated alike and show the placeholder, so the
            // text never has a gap before the multiplication sign.
            const QString unit = line.unitName && !line.unitName->isEmpty() ? *line.unitName : format::missingValue();
            QLabel* subtitle = wrappedTextLabel(u"caption"_s, row);
            subtitle->setObjectName(u"kirimGroupLineSubtitle"_s);
            // Reads like "10 kg × 2.5 USD". The space before the currency belongs to the optional
            // part, so no blank is left at the end without a code.
            subtitle->setText(quantity + u' ' + unit + u" × "_s + price +
                              (lineCode.isEmpty() ? QString() : u' ' + lineCode));
            texts->addWidget(subtitle);
            box->addLayout(texts, 1);
            if (line.costLocked) box->addWidget(kdLock(16, kdGroupLockTip(line, owner), row), 0, Qt::AlignVCenter);
            content_->addWidget(row);
        }
        // Both amounts are in the receipt's currency, so the code is written once, after the
        // second one.
        content_->addWidget(new InfoRow(
            kdPaidRemainingText(),
            format::formatMoney(inv.paidAmount) + u" / "_s + format::formatMoney(inv.remainingAmount) + u' ' + code,
            std::nullopt, body_));
        content_->addWidget(dividerLine(body_));
    }
}

void KirimDeliveryGroupDialog::edit() {
    if (busy_ || closed_) return;
    const AsyncValue<Json> value = container_.read(deliveryGroupProvider(groupId_));
    const Json* data = value.valueIf();
    if (!data) return;
    // No arguments means the data cannot be turned into a revision; the click then does nothing
    // and the dialog stays open.
    std::optional<KirimFormArgs> args = deliveryRevisionArgs(*data, groupId_);
    if (!args) return;
    Navigator& navigator = container_.read(navigatorProvider);
    // The navigator and the arguments are local by now, and after closing nothing of the dialog is
    // used. The result is false, since at this point nothing has been written.
    closeDialog(false);
    // The form posts the revision of this delivery; what it leaves with is its own business.
    (void)navigator.pushForResult(KirimRoutes::form.toString(), QVariant::fromValue(*args));
}

void KirimDeliveryGroupDialog::cancelDelivery() {
    if (busy_ || closed_) return;
    spawn(runCancel(), this);
}

// Asks first, then cancels. Until the user agrees busy_ stays false, so a refusal leaves the
// dialog exactly as it was.
QCoro::Task<void> KirimDeliveryGroupDialog::runCancel() {
    QPointer<KirimDeliveryGroupDialog> self(this);
    auto asking = confirm(this, kdCancelQuestion(groupId_), kdCancelMessage(), kdCancelGroupText(), true);
    const bool agreed = co_await std::move(asking);
    if (!self || closed_ || !agreed) co_return;
    // busy_ is set and the old error dropped before the one refresh(), which disables both action
    // buttons and starts the title spinner.
    busy_ = true;
    error_.reset();
    refresh();
    auto cancelling = cancelKirimDelivery(container_, groupId_, open_);
    const KirimWriteOutcome outcome = co_await std::move(cancelling);
    // Tested in this order for the same reason as in runSave(): the members are out of reach once
    // the dialog is gone.
    if (!self || closed_ || outcome.status == KirimWriteResult::closed) co_return;
    if (outcome.status == KirimWriteResult::done) {
        QPointer<QWidget> toastHost = anchor();
        closeDialog(true);
        if (toastHost) showSuccess(toastHost, kdCancelledToast());
        co_return;
    }
    // The delivery stays on screen after a failure, with the reason below it and the buttons
    // enabled for another attempt.
    busy_ = false;
    error_ = outcome.failure ? localizedMessage(*outcome.failure) : QString();
    refresh();
}

// ---- Opening ----

KirimInvoiceDialog* openKirimInvoiceDialog(ProviderContainer& container, QWidget* context, qint64 invoiceId) {
    OverlayHost* host = OverlayHost::of(context);
    // Without an overlay host around context nothing is created, and the callers get null to test
    // for.
    if (!host) return nullptr;
    auto* content = new KirimInvoiceDialog(container, invoiceId);
    host->open(content, kdOptions());
    return content;
}

KirimDeliveryGroupDialog* openDeliveryGroupDialog(ProviderContainer& container, QWidget* context, qint64 groupId) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* content = new KirimDeliveryGroupDialog(container, groupId);
    host->open(content, kdOptions());
    return content;
}

QCoro::Task<bool> showKirimInvoiceDialog(ProviderContainer& container, QWidget* context, qint64 invoiceId) {
    // context may be destroyed while the receipt is open, and it is needed once more to open the
    // delivery.
    QPointer<QWidget> opener(context);
    KirimInvoiceDialog* content = openKirimInvoiceDialog(container, context, invoiceId);
    // Null covers both cases, no content and content without a dialog, so one test is enough
    // before the wait.
    QPointer<OverlayDialog> dialog = content ? content->dialog() : nullptr;
    if (!dialog) co_return false;
    const QVariant result = co_await dialog->result();
    // Only the handover in refresh() closes with a qint64, so the type tells it apart from true
    // and false.
    if (result.typeId() == QMetaType::LongLong) {
        // Handed over: the receipt is shown as its delivery.
        if (!opener) co_return false;
        auto showing = showDeliveryGroupDialog(container, opener.data(), result.toLongLong());
        const bool changed = co_await std::move(showing);
        co_return changed;
    }
    // The type is tested before the value because toBool() also converts other types, such as
    // non-zero numbers. A dialog that closes without a bool counts as unchanged.
    co_return result.typeId() == QMetaType::Bool&& result.toBool();
}

QCoro::Task<bool> showDeliveryGroupDialog(ProviderContainer& container, QWidget* context, qint64 groupId) {
    KirimDeliveryGroupDialog* content = openDeliveryGroupDialog(container, context, groupId);
    QPointer<OverlayDialog> dialog = content ? content->dialog() : nullptr;
    if (!dialog) co_return false;
    const QVariant result = co_await dialog->result();
    // Same rule as for the receipt: only a real bool that is true means changed. Going on to the
    // edit form gives false.
    co_return result.typeId() == QMetaType::Bool&& result.toBool();
}

QCoro::Task<bool> openKirimDetail(ProviderContainer& container, QWidget* context, std::optional<qint64> groupId,
                                  std::optional<qint64> invoiceId) {
    // The delivery wins when both ids are given, which saves opening the receipt only to have it
    // hand over. With neither id no dialog opens and the answer is false.
    if (groupId) {
        auto showing = showDeliveryGroupDialog(container, context, *groupId);
        const bool changed = co_await std::move(showing);
        co_return changed;
    }
    if (invoiceId) {
        auto showing = showKirimInvoiceDialog(container, context, *invoiceId);
        const bool changed = co_await std::move(showing);
        co_return changed;
    }
    co_return false;
}

}  // namespace kirim
