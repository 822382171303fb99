/*
 * Asks for the SMS code sent to a phone number and reports as a bool whether the service accepted
 * it. submit() and resend() both return early while a request runs or after closing; otherwise
 * each spawns a coroutine that turns busy on, awaits the answer and touches the widgets again only
 * if the dialog still exists and is open. An accepted code closes the dialog with true and cancel
 * closes it with false, and showPhoneVerifyDialog() hands that result to its caller. busy_ is
 * shared by both requests, so a verify and a resend don't overlap.
 */
#include "features/settings/presentation/phone_verify_dialog.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/settings/data/phone_format.h"
#include "features/settings/profile_controller.h"
#include "features/settings/settings_texts.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/text_field.h"
#include "theme/fonts.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;

namespace settings {

PhoneVerifyDialog::PhoneVerifyDialog(ProviderContainer& container, QString phone, qint64 userId, QWidget* parent)
    : DialogContent(parent), container_(container), phone_(std::move(phone)), userId_(userId) {
    setObjectName(u"phoneVerifyDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    title_ = plainLabel(u"dialogTitle"_s, this, true);
    line_ = wrappedTextLabel(u"secondary"_s, this);
    column->addWidget(title_);
    column->addWidget(line_);

    code_ = new TextField(this);
    code_->setObjectName(u"codeField"_s);
    QLineEdit* edit = code_->edit();
    edit->setMaxLength(6);
    // The pattern accepts zero digits as well as six, because QLineEdit emits returnPressed only
    // for acceptable input. So Enter on an empty field or on "12" still reaches submit(), which
    // shows the error.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,6}"_s), edit));
    edit->setAlignment(Qt::AlignCenter);
    QFont big = theme::uiFont(22, QFont::DemiBold);
    big.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    edit->setFont(big);
    connect(edit, &QLineEdit::returnPressed, this, [this] {
        if (!busy_) submit();
    });
    column->addWidget(code_);

    resend_ = new AppButton(AppButton::Variant::Text, this);
    resend_->setObjectName(u"resendButton"_s);
    connect(resend_, &QAbstractButton::clicked, this, &PhoneVerifyDialog::resend);
    auto* resendRow = new QHBoxLayout;
    resendRow->addStretch(1);
    resendRow->addWidget(resend_);
    column->addLayout(resendRow);

    const DialogActionRow actions = dialogActionRow(this, u"verifyButton"_s);
    cancel_ = actions.cancel;
    verify_ = actions.primary;
    connect(cancel_, &QAbstractButton::clicked, this, [this] { closeDialog(false); });
    connect(verify_, &QAbstractButton::clicked, this, &PhoneVerifyDialog::submit);
    column->addLayout(actions.row);
    // Must come after every label and button is built, since it writes to all of them.
    retranslate();
}

void PhoneVerifyDialog::retranslate() {
    title_->setText(settings_texts::enterVerificationCode());
    const QString shown = formatPhone(phone_);
    // Each language gets a whole sentence of its own, because the number ends the Russian one and
    // opens the Uzbek one.
    line_->setText(
        l10n::tr(u"SMS-код отправлен на номер "_s + shown + u"."_s, shown + u" raqamiga SMS kod yuborildi."_s));
    resend_->setText(l10n::tr(u"Отправить код снова", u"Kodni qayta yuborish"));
    cancel_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
    verify_->setText(l10n::tr(u"Проверить", u"Tasdiqlash"));
}

// The code field stays enabled, so Enter can still arrive during a request; the busy_ checks stop
// it then, not the state of the widgets.
void PhoneVerifyDialog::setBusy(bool busy) {
    busy_ = busy;
    resend_->setEnabled(!busy);
    cancel_->setEnabled(!busy);
    verify_->setEnabled(!busy);
    verify_->setBusy(busy);
}

void PhoneVerifyDialog::submit() {
    if (busy_ || hasClosed()) return;
    const QString code = code_->text().trimmed();
    // Four to six digits go out: "123" stops here with the error and no request, "1234" passes.
    // The upper bound is kept by the field's maximum length.
    if (code.size() < 4) {
        code_->setError(l10n::tr(u"Это поле является обязательным.", u"Bu maydon to'ldirilishi shart."));
        return;
    }
    spawn(sendCode(code), this);
}

QCoro::Task<void> PhoneVerifyDialog::sendCode(QString code) {
    // The dialog may be destroyed while the coroutine waits. The QPointer turns null then, and it
    // has to be tested before hasClosed(), which would read the dead object.
    QPointer<PhoneVerifyDialog> self(this);
    setBusy(true);
    code_->setError({});
    QCoro::Task<AccountWriteOutcome> verifying = verifyPhoneCode(container_, code, userId_, phone_);
    const AccountWriteOutcome outcome = co_await std::move(verifying);
    if (!self || hasClosed()) co_return;
    setBusy(false);
    if (!outcome.succeeded()) {
        code_->setError(outcome.failure->message);
        co_return;
    }
    // The toast is raised first, so that anchor() is asked while the dialog is still open.
    showSuccess(anchor(), l10n::tr(u"Запрос выполнен успешно.", u"So'rov muvofaqqiyatli bajarildi."));
    closeDialog(true);
}

void PhoneVerifyDialog::resend() {
    if (busy_ || hasClosed()) return;
    spawn(askAgain(), this);
}

// Follows the same steps as sendCode(), but both outcomes are told by a toast. The typed code and
// the error under the field are left as they were, and the dialog stays open.
QCoro::Task<void> PhoneVerifyDialog::askAgain() {
    QPointer<PhoneVerifyDialog> self(this);
    setBusy(true);
    QCoro::Task<AccountWriteOutcome> asking = resendPhoneCode(container_, phone_, userId_);
    const AccountWriteOutcome outcome = co_await std::move(asking);
    if (!self || hasClosed()) co_return;
    setBusy(false);
    if (!outcome.succeeded())
        showError(anchor(), outcome.failure->message);
    else
        showSuccess(anchor(), l10n::tr(u"Мы еще раз отправили вам SMS.", u"Sizga sms kod qayta yubordik."));
}

QCoro::Task<bool> showPhoneVerifyDialog(QWidget* context, ProviderContainer& container, QString phoneNumber,
                                        qint64 userId) {
    OverlayHost* host = OverlayHost::of(context);
    // With no overlay host there is nowhere to show the dialog, and the caller gets the same false
    // as for a cancel.
    if (!host) co_return false;
    auto* content = new PhoneVerifyDialog(container, std::move(phoneNumber), userId);
    QPointer<OverlayDialog> dialog = host->open(content, {.dismissible = false,
                                                          .width = 420,
                                                          .minWidth = 420,
                                                          .maxWidth = 420,
                                                          .initialFocus = content->codeField()->edit()});
    const QVariant result = co_await dialog->result();
    // A dialog that ends without a value counts as not verified.
    co_return result.isValid() && result.toBool();
}

}  // namespace settings
