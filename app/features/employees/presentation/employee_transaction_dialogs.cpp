/*
 * Builds the dialogs for adding, viewing and deleting an employee's transaction, and the text
 * handling of the amount field. A typed amount is reshaped on edit, read by parseInput on submit,
 * and sent by the save() coroutine through addEmployeeTransaction, whose outcome decides whether
 * the dialog closes or stays open for another try. The public coroutines open a content widget on
 * the overlay host and wait for its result; closeDialog() supplies that value. Widgets may
 * disappear during a wait, so code that resumes checks a QPointer before touching them.
 */
#include "features/employees/presentation/employee_transaction_dialogs.h"

#include "core/network/settled_write.h"
#include "core/state/spawn.h"
#include "features/employees/employees_controller.h"
#include "features/employees/employees_texts.h"
#include "shared/format/amount_input.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/text_field.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace employees {

namespace {

constexpr int addWidth = 440;
// The amount's column: two decimals, "," as the point.
constexpr format::AmountShape amountShape = format::moneyAmount;
constexpr int detailsWidth = 420;
const QColor incomeColor = QColor::fromRgba(0xFF16A34A);
const QColor expenseColor = QColor::fromRgba(0xFFDC2626);

QString digitsOf(QStringView s) {
    QString out;
    // Compares with ASCII digits on purpose: QChar::isDigit() would also let through the digits of
    // other scripts.
    for (QChar c : s)
        if (c >= u'0' && c <= u'9') out.append(c);
    return out;
}

QString groupedInThrees(const QString& digits) {
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A space goes in when the digits still to come are a multiple of three: in "1234567"
        // before the 2 (six left) and the 5 (three left), giving "1 234 567". The i > 0 test keeps
        // "123" from starting with a space.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.append(u' ');
        out.append(digits[i]);
    }
    return out;
}

// QColor::name() gives "#rrggbb" without alpha, so the colour constants reach the style sheet as
// opaque colours.
void paintTitle(QLabel* label, const QColor& color) { label->setStyleSheet(u"color: %1;"_s.arg(color.name())); }

}  // namespace

QString AmountFormatter::formatEditUpdate(const QString&, const QString& newValue) const {
    QString text = newValue;
    text.remove(u' ');
    // A comma anywhere wins over points, which then count as grouping and are dropped with the
    // other non-digits: "1.000,5" splits at the comma and becomes "1 000,5". With points alone the
    // first one is the separator.
    const QChar separator = text.contains(u',') ? u',' : u'.';
    const QStringList pieces = text.split(separator);
    QString result = groupedInThrees(digitsOf(pieces.first()));
    // The separator is kept even with nothing after it, so "12," stays "12," and the user can go
    // on to type decimals.
    if (pieces.size() >= 2) {
        result.append(separator);
        for (qsizetype i = 1; i < pieces.size(); ++i) result.append(digitsOf(pieces[i]));
    }
    return result;
}

void attachAmountFormatter(QLineEdit* edit) {
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited fires for the user's edits but not for setText(), so putting the reshaped text
    // back below does not run this handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] {
        const QString typed = edit->text();
        // A text that is no number being typed stays as typed, for the form to refuse: stripping
        // it would turn a pasted "12\n34" into 1234.
        if (!format::isAmountDraft(typed)) return;
        const QString shown = AmountFormatter{}.formatEditUpdate(QString(), typed);
        if (shown == typed) return;
        edit->setText(shown);
        edit->setCursorPosition(int(shown.size()));
    });
}

// Uses the same amountShape as amountError, so the value and the reason for refusing it follow one
// set of rules. The fallback of 0 lets submit() turn down unreadable text with its single test for
// a positive amount.
double parseInput(const QString& text) { return format::readTypedAmount(text, amountShape).value.value_or(0.0); }

QString amountError(const QString& text) { return format::typedAmountError(text, amountShape); }

namespace {

// The form for one new income or expense. saving_ covers the whole request and blocks a second
// submit; settling_ is the part of it in which a lost answer is checked; notMade_ remains after a
// check that found nothing, until the next valid submit. Each change of the last two must be
// followed by showNote(), which turns them into the visible note.
class TransactionContent final : public DialogContent {
public:
    TransactionContent(ProviderContainer& container, QString currencyCode, qint64 currencyId, qint64 employeeId,
                       bool isIncome, bool canDeductFromCash)
        : container_(container),
          currencyCode_(std::move(currencyCode)),
          currencyId_(currencyId),
          employeeId_(employeeId),
          isIncome_(isIncome),
          canDeduct_(!isIncome && canDeductFromCash) {
        setObjectName(u"employeeTransactionDialog"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);

        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(8);
        arrow_ = new QLabel(this);
        arrow_->setObjectName(u"titleArrow"_s);
        arrow_->setFont(theme::iconFont(22));
        arrow_->setText(QString(QChar(isIncome ? icons::arrowUp : icons::arrowDown)));
        title_ = plainLabel(u"dialogTitle"_s, this);
        title_->setObjectName(u"dialogTitle"_s);
        paintTitle(arrow_, isIncome ? incomeColor : expenseColor);
        paintTitle(title_, isIncome ? incomeColor : expenseColor);
        titleRow->addWidget(arrow_);
        titleRow->addWidget(title_, 1);
        column->addLayout(titleRow);

        amount_ = new TextField(this);
        amount_->edit()->setObjectName(u"amountField"_s);
        attachAmountFormatter(amount_->edit());
        column->addWidget(amount_);

        descriptionLabel_ = plainLabel(u"inputLabel"_s, this);
        description_ = new QPlainTextEdit(this);
        description_->setObjectName(u"descriptionField"_s);
        description_->setTabChangesFocus(true);
        const int lineH = description_->fontMetrics().lineSpacing();
        description_->setFixedHeight(lineH * 2 + 16);
        column->addWidget(descriptionLabel_);
        column->addWidget(description_);

        // Since canDeduct_ is false for an income whatever the caller passed, the box exists for
        // eligible expenses alone. Elsewhere deduct_ is null and has to be tested before use.
        if (canDeduct_) {
            deduct_ = new QCheckBox(this);
            deduct_->setObjectName(u"deductFromCash"_s);
            column->addWidget(deduct_);
        }

        writeNote_ = plainLabel(u"secondaryBody"_s, this, true);
        writeNote_->setObjectName(u"writeNote"_s);
        writeNote_->setWordWrap(true);
        writeNote_->hide();
        column->addWidget(writeNote_);

        const DialogActionRow actions = dialogActionRow(this, u"saveButton"_s);
        cancel_ = actions.cancel;
        save_ = actions.primary;
        column->addLayout(actions.row);

        connect(amount_->edit(), &QLineEdit::returnPressed, this, [this] { submit(); });
        // Connected after attachAmountFormatter, and Qt runs slots in connection order, so the
        // check sees the text already reshaped. Passing false means that clearing the field while
        // typing does not raise the missing amount error.
        connect(amount_->edit(), &QLineEdit::textEdited, this, [this] { showAmountError(false); });
        connect(cancel_, &QPushButton::clicked, this, [this] {
            if (!saving_) closeDialog(false);
        });
        connect(save_, &QPushButton::clicked, this, [this] { submit(); });
        // Runs last because it writes to labels and buttons that must all have been created by
        // now.
        retranslate();
    }

    QWidget* amountField() const { return amount_->edit(); }

private:
    void retranslate() override {
        const EmpText t;
        title_->setText(isIncome_ ? t.addEarned() : t.addPaid());
        QString label = l10n::tr(u"Сумма", u"Miqdori");
        if (!currencyCode_.isEmpty()) label += u" ("_s + currencyCode_ + u')';
        amount_->setLabel(label);
        descriptionLabel_->setText(l10n::tr(u"Зачем (необязательный)?", u"Nima uchun (ixtiyoriy)?"));
        if (deduct_) deduct_->setText(t.deductFromCash());
        cancel_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
        save_->setText(l10n::tr(u"Сохранить", u"Saqlash"));
        // An error on display is worked out again in the new language. It needs true here: with
        // false, the message for an empty field would vanish on a language change.
        if (!amount_->error().isEmpty()) showAmountError(true);
        showNote();
    }

    // What became of a save whose answer was lost: checking, or not made.
    void showNote() {
        // Checking takes precedence over not made, and with neither flag set the note is emptied
        // and hidden.
        writeNote_->setText(settling_  ? settlingWriteMessage()
                            : notMade_ ? settledWriteMessage(WriteState::notMade)
                                       : QString());
        writeNote_->setVisible(settling_ || notMade_);
    }

    // While a lost answer is checked, what was sent stays as it is.
    void setSettling(bool settling) {
        settling_ = settling;
        amount_->setEnabled(!settling);
        description_->setEnabled(!settling);
        showNote();
    }

    static QString amountMissing() { return l10n::tr(u"введите сумму", u"miqdorni kiriting"); }

    // Why the typed text is refused; else, when asked, that an amount is missing.
    void showAmountError(bool missing) {
        const QString why = amountError(amount_->edit()->text());
        // The condition groups as (has a reason or not asked) ? why : missing. Refused text shows
        // its reason; text without one clears the error while typing, and on submit shows that the
        // amount is missing.
        amount_->setError(!why.isEmpty() || !missing ? why : amountMissing());
    }

    // Leaves the amount and description fields enabled; setSettling() locks those, and only for
    // the check. Every path of save() that keeps the dialog open must come back here with false,
    // or it could be neither sent again nor dismissed.
    void setSaving(bool saving) {
        saving_ = saving;
        cancel_->setEnabled(!saving);
        save_->setBusy(saving);
        if (deduct_) deduct_->setEnabled(!saving);
        // Dismissing now would lose the answer the user waits for.
        if (OverlayDialog* d = dialog()) d->setDismissible(!saving);
    }

    void submit() {
        // Return in the amount field still gets here while a save is running, so the busy button
        // alone would not stop a second record.
        if (saving_) return;
        const double amount = parseInput(amount_->edit()->text());
        // Written as a negation so that NaN is refused too, along with zero, negative numbers and
        // the 0 that stands for unreadable text.
        if (!(amount > 0)) {
            showAmountError(true);
            return;
        }
        amount_->setError({});
        notMade_ = false;
        showNote();
        setSaving(true);
        const QString text = description_->toPlainText().trimmed();
        // A description of nothing but whitespace is sent as no description, not as an empty
        // string.
        const std::optional<QString> description = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        const bool deduct = !isIncome_ && canDeduct_ && deduct_ && deduct_->isChecked();
        spawn(save(amount, description, deduct), this);
    }

    // Takes its arguments by value, as they must live in the coroutine's frame beyond the call in
    // submit(). The dialog can be destroyed while the request runs, so everything after the
    // co_await goes through self and not through this.
    QCoro::Task<void> save(double amount, std::optional<QString> description, bool deduct) {
        QPointer<TransactionContent> self(this);
        // Handed to addEmployeeTransaction to lock the fields. It holds the guarded pointer, so a
        // call that comes after the dialog has closed does nothing.
        const auto settling = [self] {
            if (self && !self->hasClosed()) self->setSettling(true);
        };
        QCoro::Task<EmployeeTransactionOutcome> sending = addEmployeeTransaction(
            container_, employeeId_, currencyId_, isIncome_, amount, std::move(description), deduct, settling);
        const EmployeeTransactionOutcome outcome = co_await std::move(sending);
        // The controller has reloaded what changed; only the toast and the closing need us.
        if (!self || self->hasClosed()) co_return;
        // Both states are lifted before the outcome is looked at, so the paths that leave the
        // dialog open find it editable, with the user's text still in place.
        self->setSettling(false);
        self->setSaving(false);
        // Fetched before closeDialog() so that the toast can hang on a widget other than this
        // closing content, which serves only as the fallback.
        QWidget* anchor = self->anchor();
        // A save found by the check closes with true just like an ordinary one; only the wording
        // of the toast differs.
        if (outcome.recorded()) {
            self->closeDialog(true);
            showSuccess(anchor ? anchor : self.data(), outcome.state == WriteState::found
                                                           ? settledWriteMessage(WriteState::found)
                                                           : EmpText().transactionSaved());
            co_return;
        }
        if (outcome.state == WriteState::unsettled) {
            // Kept on his page's band, to be checked there: sending it from here might record it twice.
            self->closeDialog(false);
            showError(anchor ? anchor : self.data(), settledWriteMessage(WriteState::unsettled));
            co_return;
        }
        if (outcome.state == WriteState::notMade) {
            // The dialog stays open because the check showed that nothing was recorded, so sending
            // again cannot duplicate it.
            self->notMade_ = true;
            self->showNote();
            co_return;
        }
        // A plain failure is reported in a toast and the form stays open for another try.
        if (outcome.failure) showError(self, localizedMessage(*outcome.failure));
    }

    // Held as a reference, so the container has to outlive the dialog.
    ProviderContainer& container_;
    QString currencyCode_;
    qint64 currencyId_;
    qint64 employeeId_;
    bool isIncome_;
    bool canDeduct_;
    bool saving_ = false;
    bool settling_ = false;
    bool notMade_ = false;  // the note says the lost save was not made
    QLabel* arrow_ = nullptr;
    QLabel* title_ = nullptr;
    TextField* amount_ = nullptr;
    QLabel* descriptionLabel_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QCheckBox* deduct_ = nullptr;
    QLabel* writeNote_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* save_ = nullptr;
};

// A read-only view of one record. Lines for absent data are never created, so the layout has no
// gaps, and the item is not kept: its texts are copied into labels by the constructor.
class DetailsContent final : public DialogContent {
public:
    DetailsContent(const QString& currencyCode, const EmployeeTransactionItem& item) {
        setObjectName(u"employeeTransactionDetails"_s);
        // Any type other than kirim is shown as an expense, with a minus and in red; the sign
        // comes from the type, not from the amount.
        const bool income = item.type == EmployeeTransactionType::kirim;
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        auto* title = plainLabel(u"dialogTitle"_s, this);
        title->setObjectName(u"dialogTitle"_s);
        title->setText((income ? u"+"_s : u"-"_s) + format::formatMoney(item.amount, currencyCode));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        paintTitle(title, income ? incomeColor : expenseColor);
        column->addWidget(title);
        if (item.deductFromCash) {
            deducted_ = plainLabel(u"emphasis"_s, this);
            deducted_->setObjectName(u"deductedLine"_s);
            column->addWidget(deducted_);
        }
        if (item.description && !item.description->isEmpty()) {
            auto* description = plainLabel(u"body"_s, this, true);
            description->setObjectName(u"descriptionLine"_s);
            description->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            description->setText(*item.description);
            column->addWidget(description);
        }
        if (item.createdAt) {
            QString line = format::formatDateTime(*item.createdAt);
            // The user's name is appended to the date line, so a record without a date shows no
            // name either.
            if (item.userName && !item.userName->isEmpty()) line += u" • "_s + *item.userName;
            auto* when = plainLabel(u"caption"_s, this, true);
            when->setObjectName(u"dateLine"_s);
            setTone(when, u"muted"_s);
            when->setText(line);
            column->addWidget(when);
        }
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        close_ = new AppButton(QString(), AppButton::Variant::Text, this);
        close_->setObjectName(u"closeButton"_s);
        // The value is of no consequence here, as showEmployeeTransactionDetails discards the
        // result.
        connect(close_, &QPushButton::clicked, this, [this] { closeDialog(true); });
        actions->addWidget(close_);
        column->addLayout(actions);
        retranslate();
    }

private:
    void retranslate() override {
        if (deducted_) deducted_->setText(EmpText().deductedFromCash());
        close_->setText(l10n::tr(u"Закрыть", u"Yopish"));
    }

    QLabel* deducted_ = nullptr;
    AppButton* close_ = nullptr;
};

}  // namespace

QCoro::Task<bool> showEmployeeTransactionDialog(QWidget* context, ProviderContainer& container, QString currencyCode,
                                                qint64 currencyId, qint64 employeeId, bool isIncome,
                                                bool canDeductFromCash) {
    // Without an overlay host nothing is opened, and the caller gets the same false as for a
    // cancelled dialog.
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return false;
    auto* content =
        new TransactionContent(container, std::move(currencyCode), currencyId, employeeId, isIncome, canDeductFromCash);
    DialogOptions o;
    o.dismissible = true;
    o.width = addWidth + 48;
    o.maxWidth = addWidth + 48;
    o.initialFocus = content->amountField();
    OverlayDialog* dialog = host->open(content, o);
    const QVariant result = co_await dialog->result();
    // A result that carries no value counts as not saved, so true has to come from
    // closeDialog(true) in save().
    co_return result.isValid() && result.toBool();
}

// The record is taken by value, so the caller's list may change or go away while the dialog is
// open.
QCoro::Task<void> showEmployeeTransactionDetails(QWidget* context, QString currencyCode,
                                                 EmployeeTransactionItem transaction) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return;
    DialogOptions o;
    o.dismissible = true;
    o.width = detailsWidth + 48;
    o.maxWidth = detailsWidth + 48;
    OverlayDialog* dialog = host->open(new DetailsContent(currencyCode, transaction), o);
    co_await dialog->result();
}

// The page may close during either wait, so where is tested after each. If it goes during the
// deletion the answer is false and no toast appears, whatever the service replied.
QCoro::Task<bool> confirmDeleteEmployeeTransaction(QWidget* context, ProviderContainer& container, qint64 employeeId,
                                                   qint64 transactionId) {
    QPointer<QWidget> where(context);
    const EmpText t;
    const bool yes = co_await confirm(context, t.deleteLabel(), t.deleteTransactionConfirm(), t.deleteLabel(), true);
    if (!yes || !where) co_return false;
    // The request is created only after the user agreed and the page is known to exist still;
    // withLoading then waits for it under the loader and passes its result on.
    QCoro::Task<ApiResult<Unit>> deleting = deleteEmployeeTransaction(container, employeeId, transactionId);
    const ApiResult<Unit> result = co_await withLoading(where.data(), std::move(deleting));
    if (!where) co_return false;
    if (result.isFailure()) {
        showError(where, localizedMessage(result.failure()));
        co_return false;
    }
    showSuccess(where, EmpText().transactionDeleted());
    co_return true;
}

}  // namespace employees
