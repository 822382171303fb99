/*
 * Takes a four-digit PIN, tests it against the lock and holds back further tries for a while after
 * too many wrong ones. The pad turns clicks and keys into signals, digit() and backspace() change
 * the entry, and the fourth digit sends it to the lock controller without a confirm button. The
 * state is the digits entered, the wrong tries, the try shown as an error and the seconds left of
 * the pause. Code that changes it ends in refresh(), which derives the title, message, dots and
 * pad from it. The way out for a forgotten PIN deletes the saved accounts and the PIN and signs
 * out.
 */
#include "features/app_lock/presentation/enter_pin_code_page.h"

#include "core/session/session.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/app_lock/app_lock_controller.h"
#include "features/app_lock/presentation/pin_pad.h"
#include "features/linked_accounts/account_switcher.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Puts the count behind the translated sentence, so the second wrong try ends in "(2/5)".
QString wrongPinText(int tries) {
    const QString count =
        u" ("_s + QString::number(tries) + u"/"_s + QString::number(EnterPinCodePage::maxWrongTries) + u")"_s;
    return l10n::tr(u"Неверный PIN-код. Попробуйте ещё раз.", u"PIN kod noto'g'ri. Qaytadan urinib ko'ring.") + count;
}
}  // namespace

EnterPinCodePage::EnterPinCodePage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), clock_(container.clock()) {
    setObjectName(u"enterPinCodePage"_s);
    // Without this attribute a QWidget subclass does not paint a background given by a style
    // sheet.
    setAttribute(Qt::WA_StyledBackground);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Keeps the scroll area out of the focus order, so that the focus stays with the pad and the
    // button, where keys are handled.
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll);

    auto* body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    // Together with the stretch at the end this centres the column; in a window that is too low
    // both shrink to nothing and the area scrolls.
    column->addStretch(1);

    auto* icon = new IconWidget(
        icons::lock, 48, [] { return AppColors::primaryColor(); }, body);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(16);

    name_ = plainLabel(u"secondary"_s, body);
    name_->setObjectName(u"pinUserName"_s);
    name_->setAlignment(Qt::AlignCenter);
    column->addWidget(name_);
    column->addSpacing(8);

    title_ = new QLabel(body);
    title_->setObjectName(u"pinTitle"_s);
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(theme::uiFont(22, QFont::DemiBold));
    title_->setProperty("role", u"largeTitle"_s);
    column->addWidget(title_);

    message_ = new QLabel(body);
    message_->setObjectName(u"pinMessage"_s);
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    // The height is fixed so that the dots and the pad do not jump when a message appears, wraps
    // to a second line or goes away.
    message_->setFixedHeight(40);
    message_->setProperty("role", u"error"_s);
    column->addWidget(message_);

    dots_ = new PinDots(clock_, body);
    column->addWidget(dots_, 0, Qt::AlignHCenter);
    column->addSpacing(24);

    pad_ = new PinPad(clock_, body);
    column->addWidget(pad_, 0, Qt::AlignHCenter);
    column->addSpacing(16);

    forgot_ = new AppButton(AppButton::Variant::Text, body);
    forgot_->setObjectName(u"forgotPinButton"_s);
    column->addWidget(forgot_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    connect(pad_, &PinPad::digitPressed, this, &EnterPinCodePage::digit);
    connect(pad_, &PinPad::backspacePressed, this, &EnterPinCodePage::backspace);
    connect(forgot_, &QPushButton::clicked, this, &EnterPinCodePage::forgotPin);

    // Listens to the name alone, so other changes of the session do not come here. An empty name
    // hides the label.
    subscriptions_ += container_.listen(sessionProvider.select([](const Session& s) { return s.name; }),
                                        [this](const QString& name) {
                                            name_->setText(name);
                                            name_->setVisible(!name.isEmpty());
                                        },
                                        {.fireImmediately = true});
    // Last, because it ends in refresh(), which touches the message, dots and pad built above.
    retranslate();
}

// The timer's callback uses this page, which can be destroyed in the middle of a pause, for
// example when signing out unlocks.
EnterPinCodePage::~EnterPinCodePage() { cooldownTimer_.cancel(); }

void EnterPinCodePage::digit(const QString& d) {
    // During the pause digits are ignored here as well, not just by the disabled pad.
    if (cooldown_ > 0 || entered_.size() >= 4) return;
    entered_ += d;
    // The first digit of a new entry removes the old error, while wrongTries_ goes on counting.
    errorTries_.reset();
    if (entered_.size() < 4) {
        refresh();
        return;
    }
    // Empties the entry before the test, so right or wrong, the next digit starts a new PIN.
    const QString pin = std::exchange(entered_, {});
    if (container_.notifier(appLockProvider).tryUnlock(pin)) {
        wrongTries_ = 0;
        refresh();
        return;
    }
    ++wrongTries_;
    // Kept apart from wrongTries_: the message can vanish on the next digit while the count stays.
    // At the fifth try the pause resets the count, but errorTries_ stays 5 and keeps the dots in
    // their error state.
    errorTries_ = wrongTries_;
    if (wrongTries_ >= maxWrongTries) startCooldown();
    refresh();
}

std::optional<QString> EnterPinCodePage::error() const {
    if (!errorTries_) return std::nullopt;
    return wrongPinText(*errorTries_);
}

void EnterPinCodePage::backspace() {
    // After a wrong try the entry is already empty, so backspace does nothing and the error
    // message stays readable.
    if (entered_.isEmpty()) return;
    entered_.chop(1);
    refresh();
}

void EnterPinCodePage::startCooldown() {
    // The count starts again from zero, so after the pause there is a full set of tries before the
    // next one.
    wrongTries_ = 0;
    cooldown_ = cooldownSeconds;
    cooldownTimer_ = clock_.every(1000, this, [this] { tick(); });
}

// Runs once a second. From 30 the first tick leaves 29, and the thirtieth leaves 0, which stops
// the timer and clears the error; the refresh then enables the pad again.
void EnterPinCodePage::tick() {
    --cooldown_;
    if (cooldown_ < 1) {
        cooldown_ = 0;
        cooldownTimer_.cancel();
        errorTries_.reset();
    }
    refresh();
}

void EnterPinCodePage::forgotPin() {
    QPointer<EnterPinCodePage> self(this);
    ProviderContainer* container = &container_;
    const QString message = l10n::tr(
        u"Чтобы сбросить PIN-код, выйдите из аккаунта и войдите снова. PIN-код будет удалён. "
        u"Все аккаунты, сохранённые на этом устройстве, тоже будут удалены.",
        u"PIN kodni tiklash uchun hisobdan chiqib, qaytadan kirishingiz kerak. PIN kod "
        u"o'chiriladi. Bu qurilmada saqlangan barcha hisoblar ham o'chiriladi.");
    auto asked = confirm(this, l10n::tr(u"Забыли PIN-код?", u"PIN-kodni unutdingizmi?"), message,
                         l10n::tr(u"Выйти", u"Chiqish"), true);
    spawn(std::move(asked), this, [self, container](bool confirmed) {
        // The page may be gone by the time the answer comes. Then, as on a cancel, nothing is
        // deleted.
        if (!confirmed || !self) return;
        // Started without the page and given just the container, because the sign-out takes the
        // lock layer and this page away while the work is still going on.
        spawn(forgetPinAndSignOut(*container));
    });
}

void EnterPinCodePage::keyPressEvent(QKeyEvent* event) {
    // Digits typed while the focus sits on "forgot PIN" still go to the pad.
    if (!pad_->handleKey(event)) QWidget::keyPressEvent(event);
}

// Derives all that is shown from the state, so it can be called at any time and as often as
// needed. The pause goes before the error: while it runs the message is the countdown, although
// errorTries_ is still set.
void EnterPinCodePage::refresh() {
    const bool cooling = cooldown_ > 0;
    title_->setText(cooling ? l10n::tr(u"Подождите", u"Biroz kuting")
                            : l10n::tr(u"Введите код доступа", u"Pin-kodni kiriting"));
    if (cooling) {
        const QString n = QString::number(cooldown_);
        message_->setText(
            l10n::tr(u"Повторите через "_s + n + u" сек."_s, n + u" soniyadan so'ng qayta urinib ko'ring"_s));
    } else {
        message_->setText(error().value_or(QString()));
    }
    dots_->setState(int(entered_.size()), errorTries_.has_value());
    pad_->setPadEnabled(!cooling);
}

void EnterPinCodePage::retranslate() {
    forgot_->setText(l10n::tr(u"Забыли PIN-код?", u"PIN-kodni unutdingizmi?"));
    // Rebuilds the message from the state, so an error or a countdown already on screen changes
    // language with its number kept.
    refresh();
}

void EnterPinCodePage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// The order matters: the saved accounts go while the PIN is still set, so the lock is not lifted
// by disable() with them still there. Each step waits for the one before, and an exception in one
// keeps the later ones from running. The session ends last.
QCoro::Task<void> forgetPinAndSignOut(ProviderContainer& container) {
    ProviderContainer* c = &container;
    co_await forgetSavedAccounts(*c);
    co_await c->notifier(appLockSettingsProvider).disable();
    co_await c->notifier(sessionProvider).logout();
}
