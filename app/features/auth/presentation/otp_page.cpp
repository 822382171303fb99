/*
 * Paints a four-box code entry and runs the page around it, which turns a phone number and a typed
 * code into a session. Text changes in the hidden line edit drive it: they call refresh(), and in
 * registration the fourth digit also starts verify(). verify() checks the input, raises loading_
 * and spawns verifyCode() or changePassword(), which lower it when the answer is in. refresh()
 * derives what is shown and enabled from loading_, remaining_, the code and the password, so it
 * must run after a change to them. The page may be closed during a request, so its coroutines
 * check a QPointer after co_await before they touch it.
 */
#include "features/auth/presentation/otp_page.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/auth/auth_controller.h"
#include "features/auth/presentation/auth_layout.h"
#include "features/auth/presentation/phone_input.h"
#include "shared/format/phone.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtCore/QEvent>
#include <QtCore/QRegularExpression>
#include <QtGui/QPainter>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Four boxes and three gaps make the row 4 * 56 + 3 * 14 = 266 pixels wide.
constexpr int boxSide = 56;
constexpr int boxGap = 14;
// The validator pattern in CodeField spells the same 4 out, so the two have to change together.
constexpr int codeLength = 4;

// Records the terms as accepted for the new user before the session becomes active.
QCoro::Task<void> acceptTermsBeforeActivate(QPointer<QWidget> page, AuthController* auth,
                                            std::optional<AuthUser> user) {
    // Without a user id there is nobody to record the acceptance for, so the hook ends quietly.
    if (!user || !user->id) co_return;
    const AuthWriteOutcome<> result = co_await auth->acceptTermsOf(*user->id);
    // The failure is shown but not handed back, so it does not stop the login that awaits this.
    // The page may be gone by now, hence the guarded pointer.
    if (result.failure && page) showError(page, result.failure->message);
}
}  // namespace

// ---- CodeField ---------------------------------------------------------------------------

CodeField::CodeField(QWidget* parent) : QWidget(parent) {
    setObjectName(u"codeField"_s);
    setCursor(Qt::IBeamCursor);
    // The widget takes no focus itself; mousePressEvent() hands it to the line edit.
    setFocusPolicy(Qt::NoFocus);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(u"codeInput"_s);
    // The limit and the validator keep typed or pasted text to at most four digits, so a size
    // equal to codeLength is enough to mean a complete code.
    edit_->setMaxLength(codeLength);
    edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,4}"_s), edit_));
    edit_->setInputMethodHints(Qt::ImhDigitsOnly);
    edit_->setContextMenuPolicy(Qt::NoContextMenu);
    // Takes the typing but shows nothing: the boxes show the digits.
    edit_->setProperty("role", u"hiddenInput"_s);
    // One pixel large rather than hidden, because a hidden widget cannot hold the keyboard focus.
    edit_->setGeometry(0, 0, 1, 1);
    edit_->installEventFilter(this);
    // The digits are painted by this widget, not by the edit, so a change of text has to ask for a
    // repaint here.
    connect(edit_, &QLineEdit::textChanged, this, [this] { update(); });
    // A box spans y 2.75 to 57.25; with half the 1.5 pen on both sides that is 2 to 58, which
    // leaves 2 pixels free above and below in a height of 60.
    setFixedHeight(boxSide + 4);
}

QString CodeField::text() const { return edit_->text(); }
void CodeField::clear() { edit_->clear(); }
void CodeField::focusCode() { edit_->setFocus(Qt::OtherFocusReason); }

QSize CodeField::sizeHint() const { return {codeLength * boxSide + (codeLength - 1) * boxGap, boxSide + 4}; }

// Which box was clicked makes no difference: typing goes on at the edit's own cursor.
void CodeField::mousePressEvent(QMouseEvent*) { focusCode(); }

bool CodeField::eventFilter(QObject* watched, QEvent* event) {
    // The highlight of the next empty box depends on the edit's focus, so gaining or losing it
    // needs a repaint. The event itself still reaches the edit.
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    return QWidget::eventFilter(watched, event);
}

void CodeField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& c = AppTheme::colors();
    const QString code = edit_->text();
    const int total = codeLength * boxSide + (codeLength - 1) * boxGap;
    // Centres the row: in a width of 300, x0 is (300 - 266) / 2 = 17 and the cells start at 17,
    // 87, 157 and 227.
    const int x0 = (width() - total) / 2;
    // The box that takes the next digit: index 2 after two digits. The cap keeps it on the last
    // box once four are in.
    const int active = std::min<int>(static_cast<int>(code.size()), codeLength - 1);
    QFont font = theme::uiFont(22, QFont::DemiBold);
    p.setFont(font);
    for (int i = 0; i < codeLength; ++i) {
        // Inset by half the pen width, so the outline stays inside its 56-pixel cell.
        const QRectF box(x0 + i * (boxSide + boxGap) + 0.75, 2.75, boxSide - 1.5, boxSide - 1.5);
        const bool filled = i < code.size();
        // Filled boxes keep the highlight without focus; the next empty one has it just while the
        // edit is focused.
        const bool highlighted = filled || (edit_->hasFocus() && i == active);
        QColor disabled = c.onSurface;
        disabled.setAlphaF(isEnabled() ? 0.26f : 0.16f);
        p.setPen(QPen(highlighted ? AppColors::primaryColor() : disabled, 1.5));
        p.setBrush(c.surface);
        p.drawRoundedRect(box, 12, 12);
        if (filled) {
            p.setPen(c.onSurface);
            p.drawText(box, Qt::AlignCenter, QString(code[i]));
        }
    }
}

// ---- OtpPage -----------------------------------------------------------------------------

OtpPage::OtpPage(ProviderContainer& container, std::optional<OtpArgs> args, QWidget* parent)
    : QWidget(parent), container_(container), nav_(container.read(navigatorProvider)), args_(std::move(args)) {
    setObjectName(u"OtpPage"_s);
    auto* form = new QWidget();
    if (args_)
        buildForm(form);
    else
        buildMissing(form);

    // With arguments the page below is returned to when there is one. Without them the way always
    // leads to sign-in.
    const auto back = [this] {
        if (args_)
            nav_.backOrReplace(u"/sign-in"_s);
        else
            nav_.replace(u"/sign-in"_s);
    };
    frame_ = new AuthSplitLayout(container, form, back, this);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(frame_);
    // Must follow the build step, since it writes into the labels and buttons made there.
    retranslate();
    // The count starts with the page and no code is asked for here: one is taken as already sent.
    if (args_) startCountdown();
}

// The widgets of the form stay null on this path, which is why refresh(), verify(), retranslate()
// and showEvent() test args_ first.
void OtpPage::buildMissing(QWidget* form) {
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    missing_ = plainLabel(u"lead"_s, form, true);
    missing_->setObjectName(u"missingData"_s);
    missing_->setAlignment(Qt::AlignHCenter);
    column->addWidget(missing_);
    signIn_ = new AppButton(AppButton::Variant::Filled, form);
    signIn_->setObjectName(u"signInButton"_s);
    connect(signIn_, &QPushButton::clicked, this, [this] { nav_.replace(u"/sign-in"_s); });
    column->addWidget(signIn_);
}

void OtpPage::buildForm(QWidget* form) {
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    title_ = authform::title(form);
    column->addWidget(title_);
    column->addSpacing(8);
    subtitle_ = plainLabel(u"hint"_s, form, true);
    subtitle_->setObjectName(u"phoneLine"_s);
    column->addWidget(subtitle_);
    column->addSpacing(28);

    code_ = new CodeField(form);
    connect(code_->edit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        refresh();
        // A reset still needs the new password, so there the fourth digit submits nothing.
        if (text.size() == codeLength && !args_->isReset) verify();
    });
    // The validator accepts shorter codes too, so Return can arrive with two digits; verify()
    // drops that call.
    connect(code_->edit(), &QLineEdit::returnPressed, this, &OtpPage::verify);
    column->addWidget(code_);
    column->addSpacing(4);

    clear_ = new AppButton(AppButton::Variant::Text, form);
    clear_->setObjectName(u"clearButton"_s);
    // In a QDialog an auto-default button would answer Return, which on this page means submit.
    clear_->setAutoDefault(false);
    connect(clear_, &QPushButton::clicked, this, [this] {
        code_->clear();
        code_->focusCode();
        refresh();
    });
    column->addWidget(clear_, 0, Qt::AlignRight);
    column->addSpacing(4);

    countdown_ = plainLabel(u"countdown"_s, form);
    countdown_->setObjectName(u"countdown"_s);
    column->addWidget(countdown_, 0, Qt::AlignHCenter);
    resend_ = new AppButton(AppButton::Variant::Text, form);
    resend_->setObjectName(u"resendButton"_s);
    resend_->setAutoDefault(false);
    connect(resend_, &QPushButton::clicked, this, [this] {
        // The conditions by which refresh() shows and enables the button, tested again at the
        // click.
        if (!loading_ && remaining_ <= 0) spawn(resend(), this);
    });
    column->addWidget(resend_, 0, Qt::AlignHCenter);

    if (args_->isReset) {
        column->addSpacing(16);
        password_ = new TextField(form);
        password_->setObjectName(u"newPasswordField"_s);
        password_->makePassword();
        // The submit button depends on the password's length, so it is worked out again at each
        // change.
        connect(password_->edit(), &QLineEdit::textChanged, this, [this] { refresh(); });
        connect(password_->edit(), &QLineEdit::returnPressed, this, &OtpPage::verify);
        column->addWidget(password_);
    }

    column->addSpacing(12);
    error_ = authform::errorLine(form);
    column->addWidget(error_);
    column->addSpacing(12);
    submit_ = new AppButton(AppButton::Variant::Filled, form);
    submit_->setObjectName(u"submitButton"_s);
    connect(submit_, &QPushButton::clicked, this, &OtpPage::verify);
    column->addWidget(submit_);
}

// Starts or restarts the count. The old ticker is cancelled first, because two of them would take
// two seconds off remaining_ per second.
void OtpPage::startCountdown() {
    ticker_.cancel();
    remaining_ = countdownSeconds;
    refresh();
    ticker_ = container_.clock().every(1000, this, [this] {
        --remaining_;
        // The tick that brings 1 down to 0 stops the ticker; the refresh() after it then swaps the
        // countdown for the resend button.
        if (remaining_ <= 0) ticker_.cancel();
        refresh();
    });
}

void OtpPage::refresh() {
    if (!args_) return;
    const bool running = remaining_ > 0;
    countdown_->setVisible(running);
    // Minutes and seconds are padded to two digits: 119 gives 119 / 60 = 1 and 119 % 60 = 59,
    // shown as 01:59.
    countdown_->setText(u"%1:%2"_s.arg(remaining_ / 60, 2, 10, QChar(u'0')).arg(remaining_ % 60, 2, 10, QChar(u'0')));
    resend_->setVisible(!running);
    resend_->setEnabled(!loading_);
    clear_->setEnabled(!loading_);
    // Disabling the field takes its focus away, so code that wants the cursor back calls
    // focusCode() after loading has ended.
    code_->setEnabled(!loading_);
    code_->edit()->setEnabled(!loading_);
    submit_->setBusy(loading_);
    if (!loading_) {
        const bool codeOk = code_->text().size() == codeLength;
        // A null password_ means registration, where the code is enough. The 8 also stands in
        // verify() and in the help text, so the three change together.
        const bool passwordOk = !password_ || password_->text().size() >= 8;
        submit_->setEnabled(codeOk && passwordOk);
    }
}

void OtpPage::setLoading(bool loading) {
    loading_ = loading;
    refresh();
}

// Reached from the fourth digit, from Return in either field and from the submit button. Return
// works even when the button is disabled, so the conditions are checked again here and an unfit
// call is dropped without a message.
void OtpPage::verify() {
    if (!args_ || loading_ || code_->text().size() != codeLength) return;
    if (args_->isReset) {
        if (password_->text().size() < 8) return;
        // Raised before the coroutine is spawned, so a second Return or click finds loading_ set
        // and sends nothing.
        setLoading(true);
        authform::setError(error_, std::nullopt);
        spawn(changePassword(code_->text(), password_->text()), this);
        return;
    }
    setLoading(true);
    authform::setError(error_, std::nullopt);
    spawn(verifyCode(code_->text()), this);
}

// The code is taken by value: the coroutine keeps its own copy while the field may be cleared or
// destroyed.
QCoro::Task<void> OtpPage::verifyCode(QString code) {
    QPointer<OtpPage> self(this);
    AuthController& auth = container_.read(authControllerProvider);
    const QString phone = args_->phone;
    AuthWriteOutcome<SignInResponse> result = co_await auth.otpLogin(phone, std::move(code));
    if (!self) co_return;
    if (result.failure) {
        // The change signal fired here carries an empty text, so it cannot start another verify().
        code_->clear();
        setLoading(false);  // first: a disabled field takes no focus
        code_->focusCode();
        authform::setError(error_, result.failure->message);
        co_return;
    }
    QPointer<QWidget> page(this);
    AuthController* authPtr = &auth;
    // Captures a guarded page and the controller instead of this, so the hook does not depend on
    // the page still being there when it runs.
    AuthController::BeforeActivate hook = [page, authPtr](std::optional<AuthUser> user) {
        return acceptTermsBeforeActivate(page, authPtr, std::move(user));
    };
    const std::optional<QString> error = co_await auth.completeLogin(std::move(result.value), std::move(hook));
    if (!self) co_return;
    setLoading(false);
    // An empty error clears the line, so success and failure share this call.
    authform::setError(error_, error);
}

QCoro::Task<void> OtpPage::changePassword(QString code, QString password) {
    QPointer<OtpPage> self(this);
    AuthController& auth = container_.read(authControllerProvider);
    const QString phone = args_->phone;
    // The code is moved, being done with after this call, but the password is copied because
    // signIn() needs it again.
    AuthWriteOutcome<SignInResponse> changed = co_await auth.changePassword(phone, std::move(code), password);
    if (!self) co_return;
    if (changed.failure) {
        // The password field is left alone, so after a wrong code just the code has to be typed
        // again.
        code_->clear();
        setLoading(false);
        authform::setError(error_, changed.failure->message);
        co_return;
    }
    // The password is changed from here on whatever the sign-in brings, so the success is told
    // first.
    showSuccess(this, l10n::tr(u"Запрос выполнен успешно.", u"So'rov muvofaqqiyatli bajarildi."));
    std::optional<QString> outcome = co_await auth.signIn(phone, password);
    // Signing in with the new password comes first. If that gives an error, the sign-in data in
    // the reply to the change is tried, and its result replaces the first error. No page member is
    // used here, so self is checked afterwards.
    if (outcome) outcome = co_await auth.completeLogin(std::move(changed.value));
    if (!self) co_return;
    setLoading(false);
    // Both ways failed although the password is already new, so the user goes to the sign-in page
    // to enter it there. On success this method does not navigate.
    if (outcome) {
        showError(this, *outcome);
        nav_.replace(u"/sign-in"_s);
    }
}

QCoro::Task<void> OtpPage::resend() {
    QPointer<OtpPage> self(this);
    authform::setError(error_, std::nullopt);
    AuthController& auth = container_.read(authControllerProvider);
    const AuthWriteOutcome<> result = co_await withLoading(this, auth.sendOtp(args_->phone));
    if (!self) co_return;
    // The count restarts on success alone. After a failure remaining_ stays at 0, so the button
    // remains for another try.
    if (!result.failure) {
        // Digits typed so far belong to the earlier code.
        code_->clear();
        code_->focusCode();
        startCountdown();
    } else {
        showError(this, result.failure->message);
    }
}

// Focus is given once the page is on screen: reparenting would drop it earlier.
void OtpPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget can be shown more than once; a later show must not pull the cursor out of the
    // password field.
    if (shown_) return;
    shown_ = true;
    if (args_) code_->focusCode();
}

void OtpPage::changeEvent(QEvent* event) {
    // An open page changes its language in place, so the typed code and the running count are
    // kept.
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void OtpPage::retranslate() {
    if (!args_) {
        missing_->setText(l10n::tr(u"Данные страницы не найдены", u"Sahifa ma'lumotlari topilmadi"));
        signIn_->setText(l10n::tr(u"Войти", u"Kirish"));
        return;
    }
    title_->setText(l10n::tr(u"Введите одноразовый пароль", u"Bir martalik parolni kiriting"));
    // displayPhone() brings both forms of the number to one: +998901234567 and 901234567 are both
    // shown as +998 90 123 45 67.
    subtitle_->setText(l10n::tr(u"Мы только что отправили вам 4-значный код на ваш номер телефона",
                                u"Biz hozirgina telefon raqamingizga 4 xonali kod yubordik") +
                       u": "_s + phone::displayPhone(args_->phone));
    clear_->setText(l10n::tr(u"Очистить", u"Tozalash"));
    resend_->setText(l10n::tr(u"Отправить код снова", u"Kodni qayta yuborish"));
    if (password_) {
        password_->setLabel(l10n::tr(u"Новый пароль", u"Yangi parol"));
        password_->setHelp(l10n::tr(u"Минимум 8 символов", u"Kamida 8 ta belgi"));
        password_->setPlaceholder(l10n::tr(u"Введите ваш пароль", u"Parolni kiriting"));
    }
    submit_->setText(l10n::tr(u"Продолжать", u"Davom etish"));
    refresh();
}
