/*
 * Asks for and sends the changes to one running agreement. RentalLifecycleDialog is built in one
 * of two modes; its state is drawn by a single step, and a save runs as a coroutine that either
 * closes the dialog with true or puts the failure text on show and lets the user try again.
 * Cancelling is a separate flow: a question, then the request under a loader, then a toast.
 * Widgets can go while a coroutine waits, so those it touches afterwards are held by QPointer and
 * checked, and the typed reason lives in a shared string.
 */
#include "features/rentals/presentation/rental_lifecycle_dialogs.h"

#include "core/network/api_result.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/rentals/presentation/rental_form_widgets.h"
#include "features/rentals/rentals_controller.h"
#include "features/rentals/rentals_texts.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_lines.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtGui/QTextDocument>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
namespace rentallifecycle {

constexpr int cancelWidth = 440;

// The cancel question: the text, the optional reason, "Bekor qilish" (no) and the destructive
// "Davom etish" (yes). The reason is left in `reason` when the dialog closes, since the content
// goes with it.
class CancelQuestion : public DialogContent {
public:
    // The string is shared with the coroutine that asked, which reads it once the question has
    // closed.
    explicit CancelQuestion(std::shared_ptr<QString> reason) : reasonOut_(std::move(reason)) {
        setObjectName(u"rentalCancelConfirm"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        title_ = plainLabel(u"dialogTitle"_s, this);
        column->addWidget(title_);
        message_ = wrappedTextLabel(u"secondaryBody"_s, this);
        column->addWidget(message_);
        reasonLabel_ = plainLabel(u"inputLabel"_s, this);
        column->addWidget(reasonLabel_);
        reason_ = new QPlainTextEdit(this);
        reason_->setObjectName(u"cancelReason"_s);
        // Without this, Tab would type a tab character into the reason instead of moving on to the
        // buttons.
        reason_->setTabChangesFocus(true);
        fitTextLines(reason_, 2);
        column->addWidget(reason_);
        const DialogActionRow actions = dialogActionRow(this, u"cancelProceed"_s);
        no_ = actions.cancel;
        yes_ = actions.primary;
        yes_->setVariant(AppButton::Variant::Danger);
        connect(no_, &QPushButton::clicked, this, [this] { answer(false); });
        connect(yes_, &QPushButton::clicked, this, [this] { answer(true); });
        column->addLayout(actions.row);
        retranslate();
    }
    QPlainTextEdit* reasonEdit() const { return reason_; }

protected:
    void retranslate() override {
        title_->setText(rentals_texts::cancelRentalTitle());
        message_->setText(rentals_texts::cancelRentalText());
        reasonLabel_->setText(rentals_texts::reasonOptional());
        no_->setText(rentals_texts::dismiss());
        yes_->setText(rentals_texts::proceed());
    }
    // Covers a close that did not come through answer().
    void dialogClosed() override { *reasonOut_ = reason_->toPlainText(); }

private:
    // The reason is copied before closeDialog, so it is in place whenever the waiting coroutine
    // resumes.
    void answer(bool yes) {
        *reasonOut_ = reason_->toPlainText();
        closeDialog(yes);
    }

    std::shared_ptr<QString> reasonOut_;
    QLabel* title_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* reasonLabel_ = nullptr;
    QPlainTextEdit* reason_ = nullptr;
    AppButton* no_ = nullptr;
    AppButton* yes_ = nullptr;
};

}  // namespace rentallifecycle
}  // namespace

// Only the widgets of the chosen mode are built; those of the other stay null, and render() and
// retranslate() test for that. retranslate() comes last because it uses the title, the error label
// and both buttons without a check.
RentalLifecycleDialog::RentalLifecycleDialog(ProviderContainer& container, bool returnMode, RentalDetails rental,
                                             QWidget* parent)
    : DialogContent(parent), container_(container), returnMode_(returnMode), rental_(std::move(rental)) {
    setObjectName(returnMode_ ? u"rentalReturnDialog"_s : u"rentalDocumentIdDialog"_s);
    // Taken from the container's clock, so a test can set the day. A save sends this day when no
    // other is picked.
    returnDate_ = container_.clock().now().date();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    title_ = plainLabel(u"dialogTitle"_s, this);
    column->addWidget(title_);
    if (returnMode_) {
        note_ = wrappedTextLabel(u"secondaryBody"_s, this);
        note_->setObjectName(u"rentalReturnNote"_s);
        column->addWidget(note_);
        dateLabel_ = plainLabel(u"inputLabel"_s, this);
        column->addWidget(dateLabel_);
        date_ = new RentalDateField(
            returnDate_, [this] { pickDate(); }, this);
        date_->setObjectName(u"rentalReturnDate"_s);
        column->addWidget(date_);
    } else {
        number_ = new TextField(this);
        number_->setObjectName(u"rentalDocumentId"_s);
        // Set before the text, so a stored id past the limit is cut to it as well.
        number_->edit()->setMaxLength(rentalDocumentIdMaxLength);
        number_->edit()->setText(rental_.documentId.value_or(QString()));
        counter_ = plainLabel(u"caption"_s, this);
        counter_->setObjectName(u"rentalDocumentIdCounter"_s);
        counter_->setAlignment(Qt::AlignRight);
        // Connected after the first setText: render() uses error_ and save_ unchecked, and both
        // are still null at this point.
        connect(number_->edit(), &QLineEdit::textChanged, this, [this] { render(); });
        connect(number_->edit(), &QLineEdit::returnPressed, this, [this] { save(); });
        column->addWidget(number_);
        column->addWidget(counter_);
    }
    // The theme's error role: AppColors::errorColor of the current brightness.
    error_ = wrappedTextLabel(u"error"_s, this);
    error_->setObjectName(u"rentalLifecycleError"_s);
    error_->hide();
    column->addWidget(error_);

    const DialogActionRow actions = dialogActionRow(this, u"rentalLifecycleSave"_s);
    cancel_ = actions.cancel;
    save_ = actions.primary;
    // Closes without a value, which showRentalLifecycleDialog turns into an empty answer.
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    column->addLayout(actions.row);
    retranslate();
}

RentalLifecycleDialog::~RentalLifecycleDialog() = default;

// Brings the widgets in line with returnDate_, saving_ and errorText_; code that changes one of
// them calls this afterwards. The counter takes the raw text, outer spaces included: IJ-0017
// counts as 7, and with a space on each side as 9.
void RentalLifecycleDialog::render() {
    if (date_) {
        date_->setDate(returnDate_);
        date_->setEnabled(!saving_);
    }
    if (number_) {
        number_->setEnabled(!saving_);
        counter_->setText(QString::number(number_->text().size()) + u" / "_s +
                          QString::number(rentalDocumentIdMaxLength));
    }
    error_->setText(errorText_);
    error_->setVisible(!errorText_.isEmpty());
    save_->setBusy(saving_);
    save_->setEnabled(!saving_);
}

void RentalLifecycleDialog::retranslate() {
    title_->setText(returnMode_ ? rentals_texts::takeBack() : rentals_texts::editDocumentId());
    if (note_) note_->setText(rentals_texts::openEndedNote());
    if (dateLabel_) dateLabel_->setText(rentals_texts::returnDate());
    if (number_) number_->setLabel(rentals_texts::documentId());
    cancel_->setText(rentals_texts::dismiss());
    save_->setText(rentals_texts::save());
    render();
}

// Today is read afresh, so a dialog left open past midnight offers the new day too. A start of
// 2023-06-01 allows that day up to today; a start after today gives no range, and the picker stays
// shut.
void RentalLifecycleDialog::pickDate() {
    if (saving_) return;
    const QDate today = container_.clock().now().date();
    const std::optional<RentalDateRange> range = rentalReturnRange(rental_.startDate, returnDate_, today);
    if (!range) return;
    // What the coroutine needs comes in as parameters, which are copied into its frame; captures
    // would die with this lambda when pickDate() returns.
    auto run = [](QPointer<RentalLifecycleDialog> self, RentalDateRange range, QDate initial) -> QCoro::Task<void> {
        // The :: reaches the free function; without it the member of the same name would be found
        // first.
        auto picking = ::pickDate(self, initial, range.first, range.last);
        const std::optional<QDate> picked = co_await std::move(picking);
        // The dialog may have been destroyed, or closed but not yet destroyed, while the picker
        // was open. A picker left without a day keeps the earlier choice.
        if (!self || self->hasClosed() || !picked) co_return;
        self->returnDate_ = *picked;
        self->render();
    };
    spawn(run(QPointer<RentalLifecycleDialog>(this), *range, returnDate_), this);
}

// saving_ is set before the coroutine starts, so a second click or Enter during the request is
// turned away. An unchanged id is sent like a new one.
void RentalLifecycleDialog::save() {
    if (saving_) return;
    // The mode is tested first because number_ is null in return mode. A blank id is ignored
    // without an error text.
    if (!returnMode_ && number_->text().trimmed().isEmpty()) return;
    saving_ = true;
    errorText_.clear();
    render();
    spawn(send(), this);
}

QCoro::Task<void> RentalLifecycleDialog::send() {
    QPointer<RentalLifecycleDialog> self(this);
    RentalWriteOutcome outcome;
    if (returnMode_) {
        auto returning = returnRental(container_, rental_, returnDate_);
        outcome = co_await std::move(returning);
    } else {
        auto renaming = updateRentalDocumentId(container_, rental_, number_->text());
        outcome = co_await std::move(renaming);
    }
    // The order matters: hasClosed() is a member call and may run only while self is alive. An
    // answer that comes after the close is dropped.
    if (!self || hasClosed()) co_return;
    if (outcome.isDone()) {
        // saving_ stays true on success, so no further save can start while the dialog goes away.
        closeDialog(true);
        co_return;
    }
    // Unlocks the fields and the button for another try; the typed id or picked day is kept.
    saving_ = false;
    errorText_ = rentalFailureText(outcome.failure, rentals_texts::notSaved());
    render();
}

// The host is looked up before the content is built, so without one nothing is created that would
// need an owner.
RentalLifecycleDialog* openRentalLifecycleDialog(QWidget* context, ProviderContainer& container, bool returnMode,
                                                 RentalDetails rental) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* content = new RentalLifecycleDialog(container, returnMode, std::move(rental));
    DialogOptions options;
    options.width = RentalLifecycleDialog::dialogWidth;
    options.maxWidth = RentalLifecycleDialog::dialogWidth;
    if (content->documentField()) options.initialFocus = content->documentField()->edit();
    host->open(content, options);
    return content;
}

// The answer is true or empty, never false: a plain close and a missing overlay host both give
// nullopt.
QCoro::Task<std::optional<bool>> showRentalLifecycleDialog(QWidget* context, ProviderContainer& container,
                                                           bool returnMode, RentalDetails rental) {
    RentalLifecycleDialog* content = openRentalLifecycleDialog(context, container, returnMode, std::move(rental));
    QPointer<OverlayDialog> dialog = content ? content->dialog() : nullptr;
    if (!dialog) co_return std::nullopt;
    const QVariant result = co_await dialog->result();
    if (result.toBool()) co_return true;
    co_return std::nullopt;
}

// The question is asked even when an id is missing; the ids are checked after the yes and before
// rental is moved into the request.
QCoro::Task<bool> confirmCancelRental(QWidget* context, ProviderContainer& container, RentalDetails rental) {
    QPointer<QWidget> screen(context);
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return false;
    auto reason = std::make_shared<QString>();
    auto* question = new rentallifecycle::CancelQuestion(reason);
    DialogOptions options;
    options.width = rentallifecycle::cancelWidth;
    options.maxWidth = rentallifecycle::cancelWidth;
    options.initialFocus = question->reasonEdit();
    QPointer<OverlayDialog> dialog = host->open(question, options);
    const QVariant answer = co_await dialog->result();
    if (!answer.toBool() || !screen) co_return false;
    if (!rental.idsKnown()) co_return false;
    auto cancelling = cancelRental(container, std::move(rental), *reason);
    const RentalWriteOutcome outcome = co_await withLoading(screen.data(), std::move(cancelling));
    // With the screen gone there is nowhere to toast, and the answer is false whatever the outcome
    // was.
    if (!screen) co_return false;
    if (outcome.isDone()) {
        showSuccess(screen, rentals_texts::cancelled());
        co_return true;
    }
    showError(screen, rentalFailureText(outcome.failure, rentals_texts::errorOccurred()));
    co_return false;
}
