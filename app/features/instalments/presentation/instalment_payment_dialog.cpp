/*
 * Takes a payment from the amount dialog to the closing toast. payInstalment picks the entry,
 * opens the dialog and waits for it to close; the dialog asks for confirmation, stores the chosen
 * sum or the payAll marker in a shared outcome and only then closes. The flow holds its own share
 * of that outcome, so it can still read the answer if the dialog widget is gone by then, and turns
 * it into one of two writes behind the loader. Widgets used after a suspension are held through
 * QPointer and checked first, because they may be destroyed while a coroutine waits.
 */
#include "features/instalments/presentation/instalment_payment_dialog.h"

#include "core/network/api_result.h"
#include "core/network/settled_write.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/instalments/instalments_controller.h"
#include "shared/format/amount_input.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/text_field.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Whole sums: a fraction is refused, never cut off.
constexpr format::AmountShape payShape{0, 15, format::AmountComma::point};

// Shared by the dialog title, the pay button and the confirmation's title, so the three read
// alike.
QString instalmentPayTitle() { return l10n::tr(u"Оплата", u"To'lov qilish"); }

// A missing message and an empty one are treated the same, so neither produces a blank toast.
QString instalmentPaidText(const std::optional<QString>& message) {
    return message && !message->isEmpty() ? *message : l10n::tr(u"Платёж принят", u"To'lov qabul qilindi");
}

}  // namespace

InstalmentPayConfig InstalmentPayConfig::forEntry(const InstalmentDetails& details, const InstalmentPayment& entry) {
    InstalmentPayConfig c;
    // llround has no defined result for NaN or infinity, so such a remaining becomes 0, which
    // leaves the input empty.
    const double remaining = entry.remaining();
    // llround takes halves away from zero: 250 000.5 suggests 250 001.
    c.suggestedAmount = std::isfinite(remaining) ? std::llround(remaining) : 0;
    c.agreementRemaining = amountOf(details.instalment.remainingAmount);
    c.currencyCode = details.instalment.currency;
    c.date = entry.dueDate ? entry.dueDate : entry.paymentDate;
    return c;
}

// Creates the widgets from top to bottom and leaves the translated texts to retranslate(). That
// call has to stay last: it writes to the widgets made here and ends in render(), which needs pay_
// and amount_.
InstalmentPayDialog::InstalmentPayDialog(InstalmentPayConfig config, QWidget* parent)
    : DialogContent(parent), config_(std::move(config)) {
    setObjectName(u"instalmentPayDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    title_ = plainLabel(u"dialogTitle"_s, this, true);
    title_->setObjectName(u"instalmentPayTitle"_s);
    column->addWidget(title_);
    date_ = plainLabel(u"secondaryBody"_s, this, true);
    date_->setObjectName(u"instalmentPayDate"_s);
    column->addWidget(date_);

    amountField_ = new TextField(this);
    amountField_->setObjectName(u"instalmentPayAmountField"_s);
    amount_ = amountField_->prefixEdit();
    amount_->setObjectName(u"instalmentPayAmount"_s);
    amount_->setInputMethodHints(Qt::ImhDigitsOnly);
    if (config_.currencyCode && !config_.currencyCode->isEmpty()) amount_->setSuffix(*config_.currencyCode);
    // Below 1 the input stays empty, so an entry with 0 or -20 remaining starts with the pay
    // button off.
    if (config_.suggestedAmount >= 1) {
        amount_->setText(QString::number(config_.suggestedAmount));
        amount_->selectAll();  // typed over, the suggestion is replaced
    }
    // What is typed stays as typed: a text that is no whole amount says why under the field and
    // cannot be paid, rather than being stripped down to another number.
    connect(amount_, &QLineEdit::textEdited, this,
            [this](const QString& typed) { amountField_->setError(format::typedAmountError(typed, payShape)); });
    // textEdited fires for typing alone, textChanged for setText as well. The button state
    // therefore follows both, while the error line is renewed only by typing; code that sets the
    // text has to deal with the error itself.
    connect(amount_, &QLineEdit::textChanged, this, [this] { render(); });
    connect(amount_, &QLineEdit::returnPressed, this, [this] { submit(); });
    column->addWidget(amountField_);

    auto* nextRow = new QHBoxLayout;
    nextRow->setSpacing(8);
    nextLabel_ = plainLabel(u"secondaryBody"_s, this);
    nextLabel_->setObjectName(u"instalmentPayNextLabel"_s);
    nextRow->addWidget(nextLabel_);
    chip_ = new AppButton(AppButton::Variant::Chip, this);
    chip_->setObjectName(u"instalmentPaySuggestion"_s);
    // Set once here because it holds an amount and no translated words. No lower limit applies, so
    // an overpaid entry shows a negative sum.
    chip_->setText(money(double(config_.suggestedAmount)));
    connect(chip_, &QPushButton::clicked, this, [this] { useSuggestion(); });
    nextRow->addWidget(chip_);
    nextRow->addStretch(1);
    column->addLayout(nextRow);

    remaining_ = plainLabel(u"secondaryBody"_s, this, true);
    remaining_->setObjectName(u"instalmentPayRemaining"_s);
    column->addWidget(remaining_);

    // When nothing remains, payAll_ and payAllLabel_ stay null, so later uses have to test payAll_
    // first.
    if (config_.agreementRemaining > 0) {
        // The label in the green of money in; the button itself stays outlined.
        payAll_ = new AppButton(AppButton::Variant::Outlined, this);
        payAll_->setObjectName(u"instalmentPayAll"_s);
        payAll_->setMinimumHeight(44);
        auto* inside = new QHBoxLayout(payAll_);
        inside->setContentsMargins(12, 0, 12, 0);
        inside->setSpacing(8);
        inside->addStretch(1);
        inside->addWidget(new IconWidget(
            icons::doneAll, 20, [] { return AppColors::positive(); }, payAll_));
        payAllLabel_ = plainLabel(u"emphasis"_s, payAll_);
        payAllLabel_->setObjectName(u"instalmentPayAllLabel"_s);
        setTone(payAllLabel_, u"positive"_s);
        // Mouse events pass through the label to the button under it, so pressing the words
        // presses the button.
        payAllLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->addWidget(payAllLabel_);
        inside->addStretch(1);
        connect(payAll_, &QPushButton::clicked, this, [this] { submitAll(); });
        column->addWidget(payAll_);
    }

    const DialogActionRow actions = dialogActionRow(this, u"instalmentPayButton"_s);
    cancel_ = actions.cancel;
    pay_ = actions.primary;
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(pay_, &QPushButton::clicked, this, [this] { submit(); });
    column->addSpacing(4);
    column->addLayout(actions.row);

    retranslate();
}

InstalmentPayDialog::~InstalmentPayDialog() = default;

// Reads the text afresh on each call, so no stored amount can differ from the input. With at most
// 15 digits the largest value, 999 999 999 999 999, lies below 2^53, so the double holds it
// exactly and the cast loses nothing. 0 stands for a typed zero as well as for unusable text,
// which is why callers test for at least 1.
qint64 InstalmentPayDialog::value() const {
    const std::optional<double> typed = format::readTypedAmount(amount_->text(), payShape).value;
    return typed ? qint64(*typed) : 0;
}

QString InstalmentPayDialog::money(double value) const {
    return format::formatMoney(value, config_.currencyCode.value_or(QString()));
}

// Has to run after each change of the text or of asking_; an open confirmation keeps the button
// off.
void InstalmentPayDialog::render() { pay_->setEnabled(value() >= 1 && !asking_); }

void InstalmentPayDialog::retranslate() {
    title_->setText(instalmentPayTitle());
    date_->setText(l10n::tr(u"Время", u"Sana") + u": "_s + format::formatDate(config_.date));
    amountField_->setLabel(l10n::tr(u"Сумма", u"Miqdori"));
    // Worked out again from the current text, so the reason appears in the new language while the
    // typed text stays untouched.
    amountField_->setError(format::typedAmountError(amount_->text(), payShape));
    nextLabel_->setText(l10n::tr(u"Следующая оплата", u"Keyingi to'lov") + u": "_s);
    remaining_->setText(l10n::tr(u"Оставшаяся сумма", u"Qolgan miqdor") + u": "_s + money(config_.agreementRemaining));
    if (payAll_) {
        payAllLabel_->setText(l10n::tr(u"Оплатить всё: ", u"Hammasini to'lash: ") + money(config_.agreementRemaining));
        // The button shows its words through an inner label and has no text of its own, so
        // assistive tools get them from here.
        payAll_->setAccessibleName(payAllLabel_->text());
    }
    cancel_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
    pay_->setText(instalmentPayTitle());
    render();
}

// setText does not fire textEdited, so an error left by earlier typing would stay under the
// restored amount unless it is cleared here.
void InstalmentPayDialog::useSuggestion() {
    amount_->setText(QString::number(config_.suggestedAmount));
    amountField_->setError({});
    amount_->selectAll();
    amount_->setFocus();
}

// Enter arrives here even while the pay button is disabled, so the conditions are checked again.
// The amount is read once, before the question: the sum shown and the sum stored are the same even
// if the text changes meanwhile.
void InstalmentPayDialog::submit() {
    const qint64 amount = value();
    if (amount <= 0 || asking_ || hasClosed()) return;
    const QString shown = money(double(amount));
    // The amount stands at a different place in each language, so both sentences are built and
    // tr() picks one.
    const QString ru = u"Принять платёж "_s + shown + u'?';
    const QString uz = shown + u" to'lov qabul qilinsinmi?"_s;
    spawn(askAndClose(instalmentPayTitle(), l10n::tr(ru, uz), amount), this);
}

// Ignores the typed text. The marker payAll is -1 and submit() passes on nothing below 1, so the
// two results cannot be confused.
void InstalmentPayDialog::submitAll() {
    if (asking_ || hasClosed() || config_.agreementRemaining <= 0) return;
    spawn(askAndClose(l10n::tr(u"Отметить рассрочку как полностью оплаченную?",
                               u"Bo'lib to'lashni to'liq to'langan deb belgilaysizmi?"),
                      money(config_.agreementRemaining), payAll),
          this);
}

// title and message are taken by value because the callers pass temporaries, which are gone once
// the coroutine suspends.
QCoro::Task<void> InstalmentPayDialog::askAndClose(QString title, QString message, qint64 result) {
    QPointer<InstalmentPayDialog> self(this);
    // Set before the first suspension, so a second Enter or click returns early instead of opening
    // another question.
    asking_ = true;
    render();
    auto asking = confirm(this, std::move(title), std::move(message));
    const bool yes = co_await std::move(asking);
    // The dialog may have been destroyed during the question; from here on members are reached
    // through self alone.
    if (!self) co_return;
    self->asking_ = false;
    self->render();
    // A "no" leaves the dialog open with its text for another try. hasClosed() covers a dialog
    // that was closed while the question was still up.
    if (!yes || self->hasClosed()) co_return;
    *self->outcome_ = result;
    // The outcome is written before this call, since the flow waiting for the close reads it next.
    self->closeDialog(true);
}

// Raises the width to at least contentWidth; the 0 leaves the height as the base class gives it.
QSize InstalmentPayDialog::sizeHint() const { return DialogContent::sizeHint().expandedTo({contentWidth, 0}); }

InstalmentPayDialog* openInstalmentPayDialog(QWidget* context, InstalmentPayConfig config) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* content = new InstalmentPayDialog(std::move(config));
    DialogOptions o;
    // Padding is added for both sides, so the content itself keeps its 440.
    o.width = InstalmentPayDialog::contentWidth + 2 * o.padding;
    o.maxWidth = o.width;
    o.initialFocus = content->amountEdit();
    host->open(content, o);
    return content;
}

namespace {

// container is held by reference and has to outlive the flow; details and given live in the
// coroutine's own frame.
QCoro::Task<void> instalmentPayFlow(QPointer<QWidget> context, ProviderContainer& container, qint64 agreementId,
                                    InstalmentDetails details, std::optional<InstalmentPayment> given) {
    const std::optional<InstalmentPayment> entry = given ? given : details.nextPayment();
    if (!entry || !context) co_return;
    InstalmentPayDialog* content = openInstalmentPayDialog(context, InstalmentPayConfig::forEntry(details, *entry));
    if (!content) co_return;
    // Taken before the wait, since content may no longer be valid after it.
    const std::shared_ptr<std::optional<qint64>> outcome = content->outcome();
    if (OverlayDialog* dialog = content->dialog()) (void)co_await dialog->result();
    // An empty outcome means the dialog closed without a confirmed choice, and no call is made.
    if (!*outcome || !context) co_return;

    // Either write reloads the lists, the balances and this agreement's details, whatever the
    // service answered, so the screens show its state after every attempt.
    const qint64 chosen = **outcome;
    // This branch completes the agreement as a whole and sends neither an entry id nor a sum.
    if (chosen == InstalmentPayDialog::payAll) {
        auto loading = withLoading(context.data(), completeInstalment(container, agreementId));
        const ApiResult<std::optional<QString>> result = co_await std::move(loading);
        if (!context) co_return;
        if (result.isFailure()) {
            showError(context, localizedMessage(result.failure()));
            co_return;
        }
        showSuccess(context, instalmentPaidText(result.data()));
        co_return;
    }
    // The loader stays over the page while a lost answer is checked: nothing can be sent meanwhile.
    const auto settling = [context] {
        // The lambda holds its own QPointer, so it stays silent if the page goes away before it is
        // called.
        if (context) showError(context, settlingWriteMessage());
    };
    auto loading = withLoading(context.data(), payInstalmentEntry(container, agreementId, entry->id, chosen, settling));
    const InstalmentPaymentOutcome result = co_await std::move(loading);
    if (!context) co_return;
    switch (result.state) {
    case WriteState::done: showSuccess(context, instalmentPaidText(result.message)); break;
    case WriteState::found: showSuccess(context, settledWriteMessage(WriteState::found)); break;
    // Not made: the pay buttons offer it again. Unsettled: kept on the agreement's band, whose
    // check must come first.
    case WriteState::notMade:
    case WriteState::unsettled: showError(context, settledWriteMessage(result.state)); break;
    case WriteState::refused:
        // A refusal that carries no failure ends without a toast.
        if (result.failure) showError(context, localizedMessage(*result.failure));
        break;
    }
}

}  // namespace

// std::nullopt makes the shared flow choose through details.nextPayment().
QCoro::Task<void> payInstalment(QWidget* context, ProviderContainer& container, qint64 agreementId,
                                InstalmentDetails details) {
    auto flow = instalmentPayFlow(QPointer<QWidget>(context), container, agreementId, std::move(details), std::nullopt);
    co_await std::move(flow);
}

// The given payment takes precedence, so nextPayment() is not consulted.
QCoro::Task<void> payInstalment(QWidget* context, ProviderContainer& container, qint64 agreementId,
                                InstalmentDetails details, InstalmentPayment payment) {
    auto flow = instalmentPayFlow(QPointer<QWidget>(context), container, agreementId, std::move(details),
                                  std::optional<InstalmentPayment>(std::move(payment)));
    co_await std::move(flow);
}
