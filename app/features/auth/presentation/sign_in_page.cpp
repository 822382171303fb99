/*
 * Builds a sign-in form from a phone field and a password field, and turns a press or Enter into
 * one sign-in request at a time. submit() checks both fields and starts signIn(), which waits for
 * the AuthController and puts its error, if there is one, on the error line. loading_ ties the two
 * together: set before the request starts, cleared when the answer arrives. Texts are set in
 * retranslate(), at the end of construction and again on a language change.
 */
#include "features/auth/presentation/sign_in_page.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/auth/auth_controller.h"
#include "features/auth/presentation/auth_layout.h"
#include "features/auth/presentation/phone_input.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/labels.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

SignInPage::SignInPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), nav_(container.read(navigatorProvider)) {
    setObjectName(u"SignInPage"_s);
    // Created without a parent; it is handed to the AuthSplitLayout once its column is filled.
    auto* form = new QWidget();
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    greeting_ = plainLabel(u"greeting"_s, form, true);
    column->addWidget(greeting_);
    column->addSpacing(6);
    title_ = authform::title(form);
    column->addWidget(title_);
    column->addSpacing(28);

    phone_ = new CountryPhoneField(container, true, {}, form);
    phone_->setOnSubmitted([this](const QString&) { submit(); });
    column->addWidget(phone_);
    column->addSpacing(16);

    password_ = new TextField(form);
    password_->setObjectName(u"passwordField"_s);
    password_->makePassword();
    connect(password_->edit(), &QLineEdit::returnPressed, this, &SignInPage::submit);
    column->addWidget(password_);
    column->addSpacing(4);

    forgot_ = new AppButton(AppButton::Variant::Text, form);
    forgot_->setObjectName(u"forgotButton"_s);
    forgot_->setAutoDefault(false);
    connect(forgot_, &QPushButton::clicked, this, [this] { nav_.push(u"/forgot-password"_s); });
    column->addWidget(forgot_, 0, Qt::AlignRight);
    column->addSpacing(8);

    error_ = authform::errorLine(form);
    column->addWidget(error_);
    column->addSpacing(12);

    submit_ = new AppButton(AppButton::Variant::Filled, form);
    submit_->setObjectName(u"submitButton"_s);
    connect(submit_, &QPushButton::clicked, this, &SignInPage::submit);
    column->addWidget(submit_);
    column->addSpacing(16);

    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    row->addStretch(1);
    noAccount_ = plainLabel(u"secondaryBody"_s, form, true);
    noAccount_->setWordWrap(false);
    row->addWidget(noAccount_);
    signUp_ = new AppButton(AppButton::Variant::Text, form);
    signUp_->setObjectName(u"signUpButton"_s);
    signUp_->setAutoDefault(false);
    connect(signUp_, &QPushButton::clicked, this, [this] { nav_.replace(u"/sign-up"_s); });
    row->addWidget(signUp_);
    row->addStretch(1);
    column->addLayout(row);

    frame_ = new AuthSplitLayout(container, form, {}, this);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(frame_);
    // Must stay after the widgets are built: it dereferences the label, field and button pointers,
    // which have no value before that.
    retranslate();
}

void SignInPage::submit() {
    // Clicks, Enter in either field and direct calls all arrive here, so this one check keeps a
    // second request from starting.
    if (loading_) return;
    // Both fields are checked before the return, so a form with two faults shows both at once.
    const bool phoneOk = phone_->validate();
    // Not trimmed: a password of three blanks passes and is sent as typed.
    const bool passwordOk = !password_->text().isEmpty();
    password_->setError(passwordOk ? QString() : l10n::tr(u"Введите ваш пароль", u"Parolni kiriting"));
    if (!phoneOk || !passwordOk) return;
    // The busy state and the cleared error come before spawn(), or a signIn() that finished at
    // once would have its result overwritten.
    setLoading(true);
    authform::setError(error_, std::nullopt);
    spawn(signIn(phone_->text(), password_->text()), this);
}

// The arguments are taken by value so that they live in the coroutine's frame across the wait,
// whatever happens to the fields.
QCoro::Task<void> SignInPage::signIn(QString phone, QString password) {
    QPointer<SignInPage> self(this);
    AuthController& auth = container_.read(authControllerProvider);
    const std::optional<QString> error = co_await auth.signIn(std::move(phone), std::move(password));
    // The page can be deleted during the wait. QPointer is then null, and no member may be
    // touched.
    if (!self) co_return;
    setLoading(false);
    // Without an error this passes an empty optional, the same value submit() uses to clear the
    // line.
    authform::setError(error_, error);
}

void SignInPage::setLoading(bool loading) {
    loading_ = loading;
    submit_->setBusy(loading);
}

// Focus is given once the page is on screen: reparenting would drop it earlier.
void SignInPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Later shows leave the focus where the user put it.
    if (shown_) return;
    shown_ = true;
    phone_->numberEdit()->setFocus();
}

void SignInPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void SignInPage::retranslate() {
    greeting_->setText(l10n::tr(u"Добро пожаловать", u"Xush kelibsiz") + u"! 👋"_s);
    title_->setText(l10n::tr(u"Войти", u"Kirish"));
    password_->setLabel(l10n::tr(u"Пароль", u"Parol"));
    password_->setPlaceholder(l10n::tr(u"Введите ваш пароль", u"Parolni kiriting"));
    // Only an error already on show is translated, so a language change never marks an untouched
    // field. The empty-password message is the one error this page sets here, so it can be set
    // again without asking which it was.
    if (!password_->error().isEmpty()) password_->setError(l10n::tr(u"Введите ваш пароль", u"Parolni kiriting"));
    forgot_->setText(l10n::tr(u"Забыли пароль", u"Parolni unutdingizmi") + u"?"_s);
    submit_->setText(l10n::tr(u"Войти", u"Kirish"));
    noAccount_->setText(l10n::tr(u"У вас нет учетной записи?", u"Hisobingiz yo'qmi?"));
    signUp_->setText(l10n::tr(u"Регистрация", u"Ro'yxatdan o'tish"));
}
