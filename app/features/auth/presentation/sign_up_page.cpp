/*
 * Builds the registration form and carries a submit through to a code page or straight to a
 * signed-in session. submit() starts run(), which first tries a registration token kept from an
 * earlier press, then checks the referral code, registers, and either opens "/otp" or calls
 * completeWithoutOtp(). registrationToken_ is the state that links one press to the next: it lets
 * a failed completion be repeated without registering twice, and edited() drops it when the
 * registered data changes. refresh() keeps the button in step with the fields, the two ticks and
 * loading_.
 */
#include "features/auth/presentation/sign_up_page.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/auth/auth_controller.h"
#include "features/auth/presentation/auth_layout.h"
#include "features/auth/presentation/legal_docs.h"
#include "features/auth/presentation/otp_page.h"
#include "features/auth/presentation/phone_input.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Built on each call rather than kept as a constant, so it comes out in the language current at
// that moment.
QString retryText() {
    return l10n::tr(u"Попробуйте продолжить снова или войдите по телефону и паролю.",
                    u"Davom etishni qayta bosing yoki telefon va parol bilan hisobingizga kiring.");
}

// At most the first two colon-separated parts of the inviter's name stay.
QString inviterName(const QString& name) {
    // "Ali:Shop:7" has colons at 3 and 8, so left(8) gives "Ali:Shop". With one colon or none the
    // name comes back whole.
    const qsizetype first = name.indexOf(u':');
    if (first < 0) return name;
    const qsizetype second = name.indexOf(u':', first + 1);
    return second < 0 ? name : name.left(second);
}

// A free function that takes the controller, not the page, so it can still run after the page is
// deleted. The result of acceptTermsOf() is dropped: a refusal there does not stop the sign-in.
// Without a user id there is nobody to accept for, and it returns at once.
QCoro::Task<void> acceptTermsQuietly(AuthController* auth, std::optional<AuthUser> user) {
    if (!user || !user->id) co_return;
    co_await auth->acceptTermsOf(*user->id);
}

}  // namespace

SignUpPage::SignUpPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), nav_(container.read(navigatorProvider)) {
    setObjectName(u"SignUpPage"_s);
    auto* form = new QWidget();
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    title_ = authform::title(form);
    column->addWidget(title_);
    column->addSpacing(24);

    name_ = new TextField(form);
    name_->setObjectName(u"nameField"_s);
    column->addWidget(name_);
    column->addSpacing(14);

    phone_ = new CountryPhoneField(container, false, {}, form);
    phone_->setOnChanged([this](const QString&) { edited(); });
    // The country is copied because canSubmit() needs it to judge the number and run() needs its
    // id.
    phone_->setOnCountryChanged([this](const BusinessCountry& c) {
        country_ = c;
        edited();
    });
    column->addWidget(phone_);
    column->addSpacing(14);

    password_ = new TextField(form);
    password_->setObjectName(u"passwordField"_s);
    password_->makePassword();
    column->addWidget(password_);
    column->addSpacing(14);

    // Editing the referral does not call edited(), so a kept token survives it, and the button
    // does not depend on this field.
    referral_ = new TextField(form);
    referral_->setObjectName(u"referralField"_s);
    // Only a hint for on-screen keyboards; typed text is not converted, so "demo" stays in small
    // letters.
    referral_->edit()->setInputMethodHints(Qt::ImhUppercaseOnly);
    // Of the fields here, only this one, the last, submits on Enter.
    connect(referral_->edit(), &QLineEdit::returnPressed, this, &SignUpPage::submit);
    column->addWidget(referral_);
    column->addSpacing(14);

    // A tick calls refresh() and not edited(): it is not part of the registered data, so a kept
    // token stays.
    policy_ = new LegalDocCheckbox(
        container, LegalDocType::policy, false,
        [this](bool on) {
            policyAccepted_ = on;
            refresh();
        },
        form);
    offer_ = new LegalDocCheckbox(
        container, LegalDocType::offer, false,
        [this](bool on) {
            offerAccepted_ = on;
            refresh();
        },
        form);
    column->addWidget(policy_);
    column->addSpacing(6);
    column->addWidget(offer_);
    column->addSpacing(12);

    error_ = authform::errorLine(form);
    column->addWidget(error_);
    column->addSpacing(12);
    submit_ = new AppButton(AppButton::Variant::Filled, form);
    submit_->setObjectName(u"submitButton"_s);
    connect(submit_, &QPushButton::clicked, this, &SignUpPage::submit);
    column->addWidget(submit_);
    column->addSpacing(16);

    auto* row = new QHBoxLayout();
    row->addStretch(1);
    haveAccount_ = plainLabel(u"secondaryBody"_s, form, true);
    haveAccount_->setWordWrap(false);
    row->addWidget(haveAccount_);
    signIn_ = new AppButton(AppButton::Variant::Text, form);
    signIn_->setObjectName(u"signInButton"_s);
    signIn_->setAutoDefault(false);
    connect(signIn_, &QPushButton::clicked, this, [this] { nav_.replace(u"/sign-in"_s); });
    row->addWidget(signIn_);
    row->addStretch(1);
    column->addLayout(row);

    // Editing what was registered forgets a registration kept from an earlier press.
    for (TextField* f : {name_, password_}) connect(f->edit(), &QLineEdit::textChanged, this, [this] { edited(); });

    // The back action leads to the same place as the link under the form.
    frame_ = new AuthSplitLayout(
        container, form, [this] { nav_.replace(u"/sign-in"_s); }, this);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(frame_);
    // Comes last because it reads the fields through refresh(), which also gives the button its
    // first, disabled state.
    retranslate();
}

void SignUpPage::edited() {
    // The token stands for the data sent with it. Completing it after an edit would finish a
    // registration the user has since changed.
    registrationToken_.reset();
    refresh();
}

bool SignUpPage::canSubmit() const {
    // Until the phone field reports a country, the number is measured against the default one.
    const BusinessCountry country = country_.value_or(BusinessCountry::defaultCountry());
    // A name of blanks counts as empty, while a password of one blank counts as filled.
    const bool filled = !name_->text().trimmed().isEmpty() && CountryPhoneField::isComplete(phone_->text(), country) &&
                        !password_->text().isEmpty();
    return !loading_ && filled && policyAccepted_ && offerAccepted_;
}

void SignUpPage::refresh() {
    submit_->setBusy(loading_);
    // During a request the button's state is left to setBusy(); enabling it here could let a press
    // through.
    if (!loading_) submit_->setEnabled(canSubmit());
}

bool SignUpPage::validate() {
    // The results are gathered first and joined at the end, so that every faulty field gets its
    // mark.
    const bool nameOk = !name_->text().trimmed().isEmpty();
    name_->setError(nameOk ? QString() : l10n::tr(u"Введите ваше имя", u"Ismingizni kiriting"));
    const bool phoneOk = phone_->validate();
    const bool passwordOk = !password_->text().isEmpty();
    password_->setError(passwordOk ? QString() : l10n::tr(u"Введите ваш пароль", u"Parolni kiriting"));
    return nameOk && phoneOk && passwordOk;
}

void SignUpPage::submit() {
    // Enter in the referral field gets here even when the button is disabled, so the full
    // condition is tested again.
    if (!canSubmit() || !validate()) return;
    // Set before spawn(), or a run() that ended at once would be left marked as busy.
    setLoading(true);
    authform::setError(error_, std::nullopt);
    spawn(run(), this);
}

void SignUpPage::setLoading(bool loading) {
    loading_ = loading;
    refresh();
}

// After each co_await, self is tested before any member is used, since the page may have been
// deleted meanwhile. The paths that leave the user on this page clear the busy state; a successful
// sign-in leaves it on, which keeps further submits out.
QCoro::Task<void> SignUpPage::run() {
    QPointer<SignUpPage> self(this);
    AuthController& auth = container_.read(authControllerProvider);

    if (registrationToken_) {
        // A copy, because an edit or a 422 answer can empty the member during the wait.
        const QString kept = *registrationToken_;
        const bool signedIn = co_await completeWithoutOtp(kept);
        if (!self || signedIn) co_return;
        // Still present means the completion failed for some reason other than a 422, a 500 for
        // instance. The token may work next time, so the user is asked to press again and nothing
        // is registered twice.
        if (registrationToken_) {
            setLoading(false);
            authform::setError(error_, retryText());
            co_return;
        }
        // The service refused the kept token: register anew.
    }

    // Blanks alone count as no code: the check is skipped and an empty code goes to
    // registerUser().
    const QString referral = referral_->text().trimmed();
    if (!referral.isEmpty()) {
        // Checked ahead of the registration, so a wrong code stops the run before an account is
        // made.
        const ApiResult<ReferralInfo> checked = co_await auth.checkReferral(referral);
        if (!self) co_return;
        if (checked.isFailure()) {
            setLoading(false);
            authform::setError(error_, checked.failure().message);
            co_return;
        }
        const QString person = inviterName(checked.data().name.value_or(QString()));
        // The name goes in after the translation, because its place differs: last in Russian, in
        // the middle in Uzbek.
        QString text = l10n::tr(u"Вас пригласил $person", u"Sizni $person taklif qildi");
        showSuccess(this, text.replace(u"$person"_s, person));
    }

    std::optional<qint64> countryId;
    if (country_) countryId = country_->id;
    // Kept in a local so that the code page gets the very number that was registered, even if the
    // field is edited during the wait.
    const QString phoneText = phone_->text();
    const AuthWriteOutcome<RegisterResult> registered =
        co_await auth.registerUser(name_->text().trimmed(), phoneText, password_->text(), countryId, referral);
    if (!self) co_return;
    if (registered.failure) {
        setLoading(false);
        authform::setError(error_, registered.failure->message);
        co_return;
    }
    if (registered.value.otpRequired) {
        // The busy state is cleared before leaving, so the form works again if the user comes back
        // to it.
        setLoading(false);
        nav_.push(u"/otp"_s, QVariant::fromValue(OtpArgs{phoneText, false}));
        co_return;
    }
    // Stored before the completion is tried: if that fails, the next press finds the token and
    // skips the registration.
    registrationToken_ = registered.value.registrationToken;
    if (registrationToken_ && !registrationToken_->isEmpty()) {
        const QString token = *registrationToken_;
        const bool signedIn = co_await completeWithoutOtp(token);
        if (!self || signedIn) co_return;
    }
    // Reached when no usable token came or the completion failed. The account may exist already,
    // which is why the text also suggests signing in.
    setLoading(false);
    authform::setError(error_, retryText());
}

// Only steps that touch the page test self; a deleted page does not end the coroutine, so a
// completion under way still signs the user in.
QCoro::Task<bool> SignUpPage::completeWithoutOtp(QString token) {
    QPointer<SignUpPage> self(this);
    AuthController& auth = container_.read(authControllerProvider);
    AuthWriteOutcome<SignInResponse> completed = co_await auth.completeRegistration(std::move(token));
    if (completed.failure) {
        // A 422 means the service refuses this token, so it is forgotten and the next run
        // registers anew. Other failures keep it.
        if (completed.failure->statusCode == 422 && self) registrationToken_.reset();
        co_return false;
    }
    const SignInResponse& response = completed.value;
    // Both a token and a user id are needed to sign in; an answer without either counts as a
    // failure.
    if (!response.token || response.token->isEmpty() || !response.user || !response.user->id) co_return false;
    if (self) registrationToken_.reset();
    AuthController* authPtr = &auth;
    // The hook captures the controller alone, as the page may be gone when it runs. It is a plain
    // lambda returning the task of a free function, so the coroutine's frame holds its own
    // arguments and does not depend on the lambda staying alive.
    AuthController::BeforeActivate hook = [authPtr](std::optional<AuthUser> user) {
        return acceptTermsQuietly(authPtr, std::move(user));
    };
    // This moves completed.value away, so response must not be read from here on.
    const std::optional<QString> error = co_await auth.completeLogin(std::move(completed.value), std::move(hook));
    co_return !error.has_value();
}

// Focus is given once the page is on screen: reparenting would drop it earlier.
void SignUpPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show moves the focus; later ones leave it where the user put it.
    if (shown_) return;
    shown_ = true;
    name_->edit()->setFocus();
}

void SignUpPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void SignUpPage::retranslate() {
    title_->setText(l10n::tr(u"Регистрация", u"Ro'yxatdan o'tish"));
    name_->setLabel(l10n::tr(u"Имя", u"Ism"));
    name_->setPlaceholder(l10n::tr(u"Введите ваше имя", u"Ismingizni kiriting"));
    // Set again only when an error is already on show, so changing the language does not mark
    // untouched fields.
    if (!name_->error().isEmpty()) name_->setError(l10n::tr(u"Введите ваше имя", u"Ismingizni kiriting"));
    password_->setLabel(l10n::tr(u"Пароль", u"Parol"));
    password_->setPlaceholder(l10n::tr(u"Введите ваш пароль", u"Parolni kiriting"));
    if (!password_->error().isEmpty()) password_->setError(l10n::tr(u"Введите ваш пароль", u"Parolni kiriting"));
    referral_->setLabel(l10n::tr(u"Реферал код (необязательный)", u"Referal kod (ixtiyoriy)"));
    referral_->setPlaceholder(l10n::tr(u"Введите желаемый код", u"Istalgan kodni kiriting"));
    submit_->setText(l10n::tr(u"Продолжать", u"Davom etish"));
    haveAccount_->setText(l10n::tr(u"Уже есть аккаунт?", u"Hisobingiz bormi?"));
    signIn_->setText(l10n::tr(u"Войти", u"Kirish"));
    refresh();
}
