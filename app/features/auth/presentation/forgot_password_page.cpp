/*
 * Builds and drives a password recovery page with two ways in one widget: by phone, which ends by
 * pushing the code page, and by e-mail, which takes the code and the new password in place. The
 * mode, the address a code was sent to and the busy flag decide what refresh() shows, so the
 * handlers change those fields and then call it. A submit method checks its input, sets busy,
 * clears the error and spawns a coroutine. The coroutine awaits the auth controller, checks that
 * the page still exists, drops busy, then moves on or shows the failure message.
 */
#include "features/auth/presentation/forgot_password_page.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/auth/auth_controller.h"
#include "features/auth/presentation/auth_layout.h"
#include "features/auth/presentation/otp_page.h"
#include "features/auth/presentation/phone_input.h"
#include "shared/format/phone.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/phone_field.h"
#include "theme/app_colors.h"

#include <QtCore/QEvent>
#include <QtCore/QRegularExpression>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr char16_t phoneGlyph = 0xe0cd;
constexpr char16_t mailGlyph = 0xe158;

// Returns the container of one step and hands its layout back through the reference. With one
// widget per step, refresh() can show or hide a whole step in a single call.
QWidget* stepWidget(QWidget* parent, QVBoxLayout*& column) {
    auto* w = new QWidget(parent);
    column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    return w;
}
}  // namespace

bool ForgotPasswordPage::isEmail(const QString& text) {
    static const QRegularExpression shape(uR"(^[^\s@]+@[^\s@]+\.[^\s@]+$)"_s);
    return shape.match(text.trimmed()).hasMatch();
}

// Creates the widgets of all steps at once and leaves their visibility to refresh(). The call to
// retranslate() has to stay last, because it and the refresh() it ends in use the widgets created
// before it.
ForgotPasswordPage::ForgotPasswordPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), nav_(container.read(navigatorProvider)) {
    setObjectName(u"ForgotPasswordPage"_s);
    auto* form = new QWidget();
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    title_ = authform::title(form);
    column->addWidget(title_);
    column->addSpacing(20);

    auto* segments = new QHBoxLayout();
    segments->setSpacing(8);
    phoneSegment_ = new AppButton(AppButton::Variant::Chip, form);
    phoneSegment_->setObjectName(u"phoneSegment"_s);
    emailSegment_ = new AppButton(AppButton::Variant::Chip, form);
    emailSegment_->setObjectName(u"emailSegment"_s);
    for (AppButton* b : {phoneSegment_, emailSegment_}) {
        b->setMinimumHeight(40);
        // Inside a QDialog an auto-default button can be triggered by Return; with this off,
        // Return is left to the fields' own handlers.
        b->setAutoDefault(false);
        segments->addWidget(b, 1);
    }
    connect(phoneSegment_, &QPushButton::clicked, this, [this] { setMode(Mode::phone); });
    connect(emailSegment_, &QPushButton::clicked, this, [this] { setMode(Mode::email); });
    column->addLayout(segments);
    column->addSpacing(20);

    // Phone step.
    QVBoxLayout* phoneColumn = nullptr;
    phoneStep_ = stepWidget(form, phoneColumn);
    phoneIntro_ = plainLabel(u"secondaryBody"_s, phoneStep_, true);
    phoneColumn->addWidget(phoneIntro_);
    phone_ = new PhoneField(phoneStep_);
    // Each edit re-evaluates the buttons. Return takes the same path as the Next button, and
    // submitPhone() repeats the checks because Return also arrives while that button is disabled.
    phone_->setOnChanged([this](const QString&) { refresh(); });
    phone_->setOnSubmitted([this](const QString&) { submitPhone(); });
    phoneColumn->addWidget(phone_);
    phoneNote_ = plainLabel(u"caption"_s, phoneStep_, true);
    phoneColumn->addWidget(phoneNote_);
    column->addWidget(phoneStep_);

    // E-mail step, before a code was sent.
    QVBoxLayout* emailColumn = nullptr;
    emailStep_ = stepWidget(form, emailColumn);
    emailIntro_ = plainLabel(u"secondaryBody"_s, emailStep_, true);
    emailColumn->addWidget(emailIntro_);
    email_ = new TextField(emailStep_);
    email_->setObjectName(u"emailField"_s);
    email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    connect(email_->edit(), &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(email_->edit(), &QLineEdit::returnPressed, this, [this] { sendEmailCode(); });
    emailColumn->addWidget(email_);
    column->addWidget(emailStep_);

    // E-mail step, code sent.
    QVBoxLayout* codeColumn = nullptr;
    codeStep_ = stepWidget(form, codeColumn);
    codeIntro_ = plainLabel(u"secondaryBody"_s, codeStep_, true);
    codeColumn->addWidget(codeIntro_);
    code_ = new TextField(codeStep_);
    code_->setObjectName(u"emailCodeField"_s);
    // The length limit and the validator work together: typing "6a5" after "987" leaves "9876",
    // since the letter is refused and the 5 is one too many. The pattern also accepts empty text,
    // so the field can be cleared.
    code_->edit()->setMaxLength(4);
    code_->edit()->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,4}"_s), code_->edit()));
    code_->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    newPassword_ = new TextField(codeStep_);
    newPassword_->setObjectName(u"newPasswordField"_s);
    newPassword_->makePassword();
    confirm_ = new TextField(codeStep_);
    confirm_->setObjectName(u"confirmField"_s);
    confirm_->makePassword();
    confirm_->eyeButton()->hide();  // one eye, on the new password, shows both
    for (TextField* f : {code_, newPassword_, confirm_}) {
        connect(f->edit(), &QLineEdit::textChanged, this, [this] { refresh(); });
        codeColumn->addWidget(f);
    }
    // The confirmation copies the state of the new password field instead of flipping its own, so
    // a click brings the two in step whatever the confirmation showed before.
    connect(newPassword_->eyeButton(), &QAbstractButton::clicked, this,
            [this] { confirm_->setObscured(newPassword_->isObscured()); });
    connect(confirm_->edit(), &QLineEdit::returnPressed, this, [this] { resetByEmail(); });
    spamNote_ = plainLabel(u"caption"_s, codeStep_, true);
    codeColumn->addWidget(spamNote_);
    otherEmail_ = new AppButton(AppButton::Variant::Text, codeStep_);
    otherEmail_->setObjectName(u"otherEmailButton"_s);
    otherEmail_->setAutoDefault(false);
    connect(otherEmail_, &QPushButton::clicked, this, [this] {
        if (busy_) return;
        // Forgetting the address is what brings the e-mail step back; the typed address, code and
        // passwords stay in their fields. Focus follows refresh() because a hidden field cannot
        // take it.
        sentTo_.reset();
        refresh();
        email_->edit()->setFocus();
    });
    codeColumn->addWidget(otherEmail_, 0, Qt::AlignLeft);
    column->addWidget(codeStep_);

    column->addSpacing(12);
    // The error line lies outside the steps and serves both modes, which is why setMode() has to
    // clear it.
    error_ = authform::errorLine(form);
    column->addWidget(error_);
    column->addSpacing(12);

    // The three main buttons share one place in the column, and refresh() shows exactly one:
    // phoneNext_ in phone mode, emailNext_ before a code was sent, save_ after that.
    phoneNext_ = new AppButton(AppButton::Variant::Filled, form);
    phoneNext_->setObjectName(u"phoneNextButton"_s);
    connect(phoneNext_, &QPushButton::clicked, this, [this] { submitPhone(); });
    emailNext_ = new AppButton(AppButton::Variant::Filled, form);
    emailNext_->setObjectName(u"emailNextButton"_s);
    connect(emailNext_, &QPushButton::clicked, this, [this] { sendEmailCode(); });
    save_ = new AppButton(AppButton::Variant::Filled, form);
    save_->setObjectName(u"saveButton"_s);
    connect(save_, &QPushButton::clicked, this, [this] { resetByEmail(); });
    column->addWidget(phoneNext_);
    column->addWidget(emailNext_);
    column->addWidget(save_);

    frame_ = new AuthSplitLayout(
        container, form, [this] { nav_.backOrReplace(u"/sign-in"_s); }, this);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(frame_);
    retranslate();
}

// Ignored while a request runs, so its answer arrives in the mode it was sent from. The sent
// address and the typed texts are kept, so coming back to e-mail returns to the code step if a
// code was sent. The focus is set after refresh(), once the step is visible.
void ForgotPasswordPage::setMode(Mode mode) {
    if (busy_) return;
    mode_ = mode;
    authform::setError(error_, std::nullopt);
    refresh();
    if (mode_ == Mode::phone)
        phone_->edit()->setFocus();
    else if (sentTo_)
        code_->edit()->setFocus();
    else
        email_->edit()->setFocus();
}

bool ForgotPasswordPage::emailValid() const { return isEmail(email_->text()); }

// The password is measured untrimmed, so blanks count towards its six characters. "abcde" typed
// twice matches but is too short; "abcdef" twice passes once the code has four characters.
bool ForgotPasswordPage::resetValid() const {
    return code_->text().trimmed().size() == 4 && newPassword_->text().size() >= 6 &&
           confirm_->text() == newPassword_->text();
}

// Derives the state of the widgets from mode_, sentTo_, busy_ and the field texts. It keeps
// nothing of its own, so it can be called at any time and must be called after one of those fields
// changes.
void ForgotPasswordPage::refresh() {
    const bool phoneMode = mode_ == Mode::phone;
    phoneSegment_->setChecked(phoneMode);
    emailSegment_->setChecked(!phoneMode);
    phoneSegment_->setEnabled(!busy_);
    emailSegment_->setEnabled(!busy_);
    phoneStep_->setVisible(phoneMode);
    emailStep_->setVisible(!phoneMode && !sentTo_);
    codeStep_->setVisible(!phoneMode && sentTo_);
    phoneNext_->setVisible(phoneMode);
    emailNext_->setVisible(!phoneMode && !sentTo_);
    save_->setVisible(!phoneMode && sentTo_);
    otherEmail_->setEnabled(!busy_);

    for (AppButton* b : {phoneNext_, emailNext_, save_}) b->setBusy(busy_);
    // The enabled flags are left alone while busy; the refresh() that follows the answer works
    // them out again from the current texts.
    if (!busy_) {
        phoneNext_->setEnabled(phone::digitsOf(phone_->text()).size() == 9);
        emailNext_->setEnabled(emailValid());
        save_->setEnabled(resetValid());
    }
    // An empty confirmation is not marked as a mismatch, so the user sees no error before typing
    // there. The save button is still off in that case, through resetValid().
    const bool mismatch = !confirm_->text().isEmpty() && confirm_->text() != newPassword_->text();
    confirm_->setError(mismatch ? l10n::tr(u"Пароли не совпадают", u"Parollar mos emas") : QString());
    // This text holds the address, so it is built here and not in retranslate(). A language change
    // still reaches it, because retranslate() ends in this method. The address stands last in
    // Russian and first in Uzbek.
    if (sentTo_)
        codeIntro_->setText(l10n::isRussian() ? u"Введите код, отправленный на "_s + *sentTo_
                                              : *sentTo_ + u" manziliga yuborilgan kodni kiriting"_s);
}

// The one place that changes busy_, so the flag and the widgets stay in step.
void ForgotPasswordPage::setBusy(bool busy) {
    busy_ = busy;
    refresh();
}

void ForgotPasswordPage::submitPhone() {
    if (busy_ || !phone_->validate()) return;
    // Busy is set before the coroutine is created: a QCoro task starts running as soon as it is
    // called, and an answer that came at once would otherwise clear the flag before it was set.
    setBusy(true);
    authform::setError(error_, std::nullopt);
    spawn(runPhone(phone::digitsOf(phone_->text())), this);
}

// The digits are taken by value because the coroutine still needs them after the await, when the
// caller's temporary is gone. The QPointer turns null if the page is destroyed meanwhile, and no
// member may be touched before that check.
QCoro::Task<void> ForgotPasswordPage::runPhone(QString digits) {
    QPointer<ForgotPasswordPage> self(this);
    const AuthWriteOutcome<> result = co_await container_.read(authControllerProvider).forgotPassword(digits);
    if (!self) co_return;
    setBusy(false);
    // The code page gets the same bare digits that were sent, and true marks the visit as a
    // password reset.
    if (!result.failure)
        nav_.push(u"/otp"_s, QVariant::fromValue(OtpArgs{digits, true}));
    else
        authform::setError(error_, result.failure->message);
}

void ForgotPasswordPage::sendEmailCode() {
    if (busy_ || !emailValid()) return;
    setBusy(true);
    authform::setError(error_, std::nullopt);
    // isEmail() accepts outer blanks, so the text is trimmed here; the trimmed form goes into the
    // request and later into sentTo_.
    spawn(runSendEmail(email_->text().trimmed()), this);
}

QCoro::Task<void> ForgotPasswordPage::runSendEmail(QString email) {
    QPointer<ForgotPasswordPage> self(this);
    const AuthWriteOutcome<> result = co_await container_.read(authControllerProvider).forgotPasswordEmail(email);
    if (!self) co_return;
    setBusy(false);
    if (result.failure) {
        authform::setError(error_, result.failure->message);
        co_return;
    }
    showSuccess(this, l10n::tr(u"Если аккаунт с таким email существует, код подтверждения отправлен.",
                               u"Agar bu email bilan hisob mavjud boʻlsa, tasdiqlash kodi yuborildi."));
    // Set only after a successful answer, so a failure leaves the page on the e-mail step.
    // setBusy(false) refreshed the page while that step was still chosen; the second refresh()
    // switches to the code step, which must be visible before its field takes the focus.
    sentTo_ = email;
    refresh();
    code_->edit()->setFocus();
}

// Return in the confirmation field gets here even when the save button is disabled, hence the full
// check. The test of sentTo_ also guards the dereference below. The request uses the address the
// code went to, not the current text of the e-mail field.
void ForgotPasswordPage::resetByEmail() {
    if (busy_ || !resetValid() || !sentTo_) return;
    setBusy(true);
    authform::setError(error_, std::nullopt);
    spawn(runReset(*sentTo_, newPassword_->text(), code_->text().trimmed()), this);
}

QCoro::Task<void> ForgotPasswordPage::runReset(QString email, QString password, QString code) {
    QPointer<ForgotPasswordPage> self(this);
    // Mind the order: this coroutine takes password before code, while the controller takes code
    // before password. They are all strings, so a swap would compile without a warning.
    auto changing = container_.read(authControllerProvider).changePasswordEmail(email, code, password);
    const AuthWriteOutcome<> result = co_await std::move(changing);
    if (!self) co_return;
    setBusy(false);
    if (result.failure) {
        authform::setError(error_, result.failure->message);
        co_return;
    }
    showSuccess(this, l10n::tr(u"Пароль успешно изменён.", u"Parol muvaffaqiyatli oʻzgartirildi."));
    nav_.go(u"/sign-in"_s);
}

// Focus is given once the page is on screen: reparenting would drop it earlier.
void ForgotPasswordPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    // Only the first show moves the focus; when the page is hidden and shown again, the focus is
    // not pulled back to the phone field. The phone field is the right one because the page starts
    // in phone mode.
    shown_ = true;
    phone_->edit()->setFocus();
}

void ForgotPasswordPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// Replaces the texts in place, so typed input, mode and sent address survive a language change.
// The final refresh() is needed for the texts made there: the mismatch error and the line with the
// address.
void ForgotPasswordPage::retranslate() {
    title_->setText(l10n::tr(u"Забыли пароль", u"Parolni unutdingizmi") + u"?"_s);
    const QColor icon = AppColors::primaryColor();
    phoneSegment_->setText(l10n::tr(u"Телефон номер", u"Telefon"));
    phoneSegment_->setIcon(glyphIcon(phoneGlyph, icon, 18));
    emailSegment_->setText(u"Email"_s);
    emailSegment_->setIcon(glyphIcon(mailGlyph, icon, 18));
    phoneIntro_->setText(l10n::tr(u"Восстановить пароль учетной записи", u"Akkount parolini tiklash"));
    phoneNote_->setText(
        l10n::tr(u"Если вы входили через Google, выберите email — к аккаунту может быть не привязан телефон.",
                 u"Google orqali kirgan boʻlsangiz, email tanlang — hisobingizda telefon raqami boʻlmasligi mumkin."));
    emailIntro_->setText(l10n::tr(u"Введите email для получения кода подтверждения",
                                  u"Tasdiqlash kodini olish uchun email manzilingizni kiriting"));
    email_->setLabel(l10n::tr(u"Email адрес", u"Email manzil"));
    code_->setLabel(l10n::tr(u"Введите код подтверждения", u"Tasdiqlash kodini kiriting"));
    newPassword_->setLabel(l10n::tr(u"Новый пароль", u"Yangi parol"));
    confirm_->setLabel(l10n::tr(u"Подтверждение нового пароля", u"Yangi parolni tasdiqlash"));
    spamNote_->setText(
        l10n::tr(u"Код не пришёл? Проверьте папку «Спам».", u"Kod kelmadimi? Spam papkasini tekshiring."));
    otherEmail_->setText(l10n::tr(u"Другой email", u"Boshqa email"));
    const QString next = l10n::tr(u"Далее", u"Keyingi");
    phoneNext_->setText(next);
    emailNext_->setText(next);
    save_->setText(l10n::tr(u"Сохранить", u"Saqlash"));
    refresh();
}
