/*
 * Builds and runs the form that edits one stored supplier record. openSupplierTransactionEdit
 * places the dialog in the overlay host, and showSupplierTransactionEditDialog awaits the frame's
 * result as a bool. The fields feed save(), which gathers them into a SupplierRecordEdit and
 * closes with false when that yields an empty body. Otherwise a coroutine sends the change: a
 * failed outcome keeps the dialog open with a message, and other outcomes close it.
 */
#include "features/suppliers/presentation/supplier_transaction_edit_dialog.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/suppliers/supplier_record_edits.h"
#include "features/suppliers/suppliers_texts.h"
#include "shared/format/amount_input.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/money_input.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/supplier_widgets.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// The earliest day the edit offers; the latest is today.
const QDate supplierEditFirstDay(2020, 1, 1);

// Order matters: chips_ is built by walking this list, and setMethod and retranslate pair chip i
// with entry i.
const QStringList& supplierEditMethods() {
    static const QStringList methods{u"naqd"_s, u"karta"_s, u"terminal"_s, u"bank_hisob"_s};
    return methods;
}
}  // namespace

// Members initialise in the order the header declares them, so record_ is already filled when
// method_ is computed from it. Swapping the two fields would read an unconstructed record.
SupplierTransactionEditDialog::SupplierTransactionEditDialog(ProviderContainer& container, qint64 supplierId,
                                                             SupplierTransactionDetail record, QWidget* parent)
    : DialogContent(parent),
      container_(container),
      supplierId_(supplierId),
      record_(std::move(record)),
      method_(supplierRecordStartMethod(record_)) {
    setObjectName(u"supplierTransactionEditDialog"_s);
    const QDate today = container_.clock().now().date();
    // A stored day the picker cannot offer stays as it is: the picker opens at the nearest one.
    day_ = supplierRecordShownDay(record_).value_or(today);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    title_ = plainLabel(u"dialogTitle"_s, this);
    column->addWidget(title_);

    amountLabel_ = plainLabel(u"inputLabel"_s, this);
    column->addWidget(amountLabel_);
    auto* amountRow = new QHBoxLayout;
    amountRow->setSpacing(8);
    amount_ = new QLineEdit(this);
    amount_->setObjectName(u"recordAmountField"_s);
    MoneyInputFormatter{2}.attach(amount_);
    // Only the magnitude is offered: a stored -1500 is formatted from 1500, without its sign.
    amount_->setText(format::formatInputAmount(std::fabs(record_.amount)));
    amount_->selectAll();  // typed over, the stored amount is replaced
    amountRow->addWidget(amount_, 1);
    suffix_ = plainLabel(u"secondary"_s, this);
    suffix_->setText(record_.currencyCode.value_or(QString()));
    amountRow->addWidget(suffix_);
    column->addLayout(amountRow);

    methodHeading_ = plainLabel(u"inputLabel"_s, this);
    column->addWidget(methodHeading_);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    for (const QString& key : supplierEditMethods()) {
        auto* chip = new AppButton(QString(), AppButton::Variant::Chip, this);
        chip->setObjectName(u"method_"_s + key);
        chip->setCheckable(true);
        // A checkable button toggles itself on click, so the handler goes through setMethod, which
        // sets the checks again; clicking the selected chip leaves it selected.
        connect(chip, &QPushButton::clicked, this, [this, key] { setMethod(key); });
        chips->addWidget(chip);
        chips_ << chip;
    }
    chips->addStretch(1);
    column->addLayout(chips);

    descriptionLabel_ = plainLabel(u"inputLabel"_s, this);
    column->addWidget(descriptionLabel_);
    description_ = new QPlainTextEdit(this);
    description_->setObjectName(u"recordDescriptionField"_s);
    description_->setPlainText(record_.description.value_or(QString()));
    const int lineH = description_->fontMetrics().lineSpacing();
    // Room for two to three lines plus 16 pixels: a line spacing of 18 gives a height between 52
    // and 70.
    description_->setMinimumHeight(lineH * 2 + 16);
    description_->setMaximumHeight(lineH * 3 + 16);
    column->addWidget(description_);

    dateLabel_ = plainLabel(u"inputLabel"_s, this);
    column->addWidget(dateLabel_);
    // An empty pick is ignored, so day_ keeps its last date.
    date_ = new DateField(
        QString(), day_,
        [this](std::optional<QDate> picked) {
            if (picked) setDate(*picked);
        },
        supplierEditFirstDay, today, false, this);
    date_->setObjectName(u"recordDateField"_s);
    column->addWidget(date_);

    error_ = plainLabel(u"error"_s, this, true);
    error_->setObjectName(u"recordEditError"_s);
    error_->hide();
    column->addWidget(error_);

    const DialogActionRow actions = dialogActionRow(this, u"recordSave"_s);
    cancel_ = actions.cancel;
    save_ = actions.primary;
    save_->setBusyMark(buttonSpinner());
    column->addLayout(actions.row);
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(false); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });

    // Both calls need the finished widgets: setMethod marks the starting chip, and retranslate
    // writes through the widget pointers without null checks. Chips and labels get their texts
    // only there.
    setMethod(method_);
    retranslate();
}

SupplierTransactionEditDialog::~SupplierTransactionEditDialog() = default;

// Writes captions only, so a typed amount, description or chosen day survives a call on an open
// dialog.
void SupplierTransactionEditDialog::retranslate() {
    title_->setText(suppliers_texts::detailEditTitle());
    amountLabel_->setText(suppliers_texts::detailAmount());
    methodHeading_->setText(suppliers_texts::detailPaymentMethod());
    for (int i = 0; i < chips_.size(); ++i) chips_[i]->setText(paymentMethodLabel(supplierEditMethods().at(i)));
    descriptionLabel_->setText(suppliers_texts::detailDescription());
    date_->setLabel(suppliers_texts::detailTime());
    dateLabel_->setText(suppliers_texts::detailTime());
    cancel_->setText(suppliers_texts::detailCancel());
    save_->setText(suppliers_texts::detailSave());
}

// Makes the chips a single choice. A key outside the list unchecks them all but stays in method_,
// and save() still passes it on. setChecked does not emit clicked, so this does not call itself
// again.
void SupplierTransactionEditDialog::setMethod(const QString& method) {
    method_ = method;
    for (int i = 0; i < chips_.size(); ++i) chips_[i]->setChecked(supplierEditMethods().at(i) == method_);
}

// save() reads day_, while date_ only shows it, so both change together here.
void SupplierTransactionEditDialog::setDate(QDate date) {
    day_ = date;
    date_->setValue(date);
}

// busy_ is what save() tests, so a direct call is stopped during a request as well as a click.
void SupplierTransactionEditDialog::setBusy(bool busy) {
    busy_ = busy;
    cancel_->setEnabled(!busy);
    save_->setBusy(busy);
    for (AppButton* chip : chips_) chip->setEnabled(!busy);
}

void SupplierTransactionEditDialog::save() {
    if (busy_) return;
    SupplierRecordEdit edit{amount_->text(), method_, description_->toPlainText(), day_};
    // An empty body means there is nothing to send, so the dialog closes as unchanged without a
    // request.
    if (supplierRecordEditBody(record_, edit).empty()) {
        closeDialog(false);
        return;
    }
    // Set before the coroutine starts, so a second save() returns at the guard above.
    setBusy(true);
    error_->hide();
    QPointer<SupplierTransactionEditDialog> self(this);
    // Passed as a pointer because the lambda's auto parameter would otherwise try to copy the
    // container.
    ProviderContainer* c = &container_;
    // The coroutine takes its state as parameters: captures would live in the lambda, which is
    // gone once this function returns.
    auto run = [](auto self, auto c, auto supplierId, auto record, auto edit) -> QCoro::Task<void> {
        const SupplierRecordChangeOutcome outcome =
            co_await editSupplierRecord(*c, supplierId, std::move(record), std::move(edit));
        // The dialog may be destroyed, or its frame finished, during the wait. The tests run in
        // this order because each one dereferences what the previous one checked.
        if (!self || !self->dialog() || self->dialog()->isFinished()) co_return;
        if (outcome.result == SupplierRecordChange::failed) {
            self->setBusy(false);
            // The failure detail is optional; without it the generic message is shown.
            self->error_->setText(outcome.failure ? outcome.failure->message : ApiFailure::genericMessage());
            self->error_->show();
            co_return;
        }
        // Fetched while the dialog is still open, because the message below is shown after
        // closeDialog and must not go through self.
        QWidget* anchor = self->anchor();
        // An outcome that is neither failed nor done closes with false and shows no message.
        self->closeDialog(outcome.result == SupplierRecordChange::done);
        if (outcome.result == SupplierRecordChange::done) showSuccess(anchor, suppliers_texts::detailUpdated());
    };
    // record_ is copied because the dialog needs it again if the user retries after a failure;
    // edit is rebuilt on each save, so it can be moved.
    spawn(run(self, c, supplierId_, record_, std::move(edit)), this);
}

// Without a host it returns null before creating the dialog, so nothing is left to free.
SupplierTransactionEditDialog* openSupplierTransactionEdit(QWidget* context, ProviderContainer& container,
                                                           qint64 supplierId, const SupplierTransactionDetail& record) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* dialog = new SupplierTransactionEditDialog(container, supplierId, record);
    DialogOptions options;
    // The content gets 460 after padding on both sides: a padding of 20 would make the frame 500
    // wide.
    options.width = 460 + 2 * options.padding;
    options.maxWidth = options.width;
    options.initialFocus = dialog->amountField();
    host->open(dialog, options);
    return dialog;
}

// The record is taken by value so that it lives in the coroutine's own frame, whatever the caller
// does with its copy.
QCoro::Task<bool> showSupplierTransactionEditDialog(QWidget* context, ProviderContainer& container, qint64 supplierId,
                                                    SupplierTransactionDetail record) {
    SupplierTransactionEditDialog* dialog = openSupplierTransactionEdit(context, container, supplierId, record);
    if (!dialog) co_return false;
    QPointer<OverlayDialog> frame = dialog->dialog();
    if (!frame) co_return false;
    const QVariant result = co_await frame->result();
    // A result that was never set is an invalid QVariant and counts as not saved.
    co_return result.isValid() && result.toBool();
}
