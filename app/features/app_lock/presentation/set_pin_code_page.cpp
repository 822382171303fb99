/*
 * Asks for a new four-digit PIN twice and saves it when both entries agree, inside a dialog that
 * answers whether it was saved. The pad's signals reach digit and backspace, which change first_,
 * confirmation_ and confirming_ and then call refresh to bring the widgets in line. A match goes
 * to save, and saving_ shuts out further input until the stored result is in. Then onComplete_
 * closes the dialog with true, and the coroutine waiting in showSetPinCodeDialog returns it. The
 * cross closes it with false.
 */
#include "features/app_lock/presentation/set_pin_code_page.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/app_lock/app_lock_controller.h"
#include "features/app_lock/presentation/pin_pad.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
constexpr char16_t pinGlyph = 0xf045;
// Opacity of the confirmation row while the first entry is being made: visible, but clearly not
// its turn.
constexpr qreal dimmed = 0.25;
}  // namespace

SetPinCodePage::SetPinCodePage(ProviderContainer& container, std::function<void(bool)> onComplete, QWidget* parent)
    : QWidget(parent), container_(container), clock_(container.clock()), onComplete_(std::move(onComplete)) {
    setObjectName(u"setPinCodePage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* icon = new IconWidget(
        pinGlyph, 40, [] { return AppColors::primaryColor(); }, this);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(12);

    title_ = plainLabel(u"title"_s, this);
    title_->setObjectName(u"setPinTitle"_s);
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_);
    column->addSpacing(6);

    subtitle_ = new QLabel(this);
    subtitle_->setObjectName(u"setPinSubtitle"_s);
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setAlignment(Qt::AlignCenter);
    subtitle_->setWordWrap(true);
    subtitle_->setProperty("role", u"secondary"_s);
    column->addWidget(subtitle_);

    message_ = new QLabel(this);
    message_->setObjectName(u"setPinMessage"_s);
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    // A fixed height keeps the dots and the pad in place when the message appears or goes.
    message_->setFixedHeight(36);
    message_->setProperty("role", u"error"_s);
    column->addWidget(message_);

    firstDots_ = new PinDots(clock_, this);
    column->addWidget(firstDots_, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    confirmDots_ = new PinDots(clock_, this);
    // Replaces the name PinDots gives itself, so the two rows can be told apart by object name.
    confirmDots_->setObjectName(u"confirmDots"_s);
    confirmFade_ = new QGraphicsOpacityEffect(confirmDots_);
    confirmFade_->setOpacity(dimmed);
    confirmDots_->setGraphicsEffect(confirmFade_);
    column->addWidget(confirmDots_, 0, Qt::AlignHCenter);
    column->addSpacing(20);

    pad_ = new PinPad(clock_, this);
    column->addWidget(pad_, 0, Qt::AlignHCenter);

    connect(pad_, &PinPad::digitPressed, this, &SetPinCodePage::digit);
    connect(pad_, &PinPad::backspacePressed, this, &SetPinCodePage::backspace);
    // Has to come last, since it writes to the labels, both dot rows and the pad created above.
    refresh();
}

// The text is looked up on each call, so a message already showing follows a change of language.
std::optional<QString> SetPinCodePage::error() const {
    if (!mismatch_) return std::nullopt;
    return l10n::tr(u"PIN-коды не совпадают, попробуйте ещё раз", u"PIN kodlar bir xil emas, qaytadan urinib ko'ring");
}

qreal SetPinCodePage::confirmOpacity() const { return confirmFade_->opacity(); }

// The fourth digit of an entry acts at once, with no confirm key: 1234 and 1234 again saves, while
// 1234 and 1235 starts over. A digit accepted here also clears the mismatch left by the previous
// attempt.
void SetPinCodePage::digit(const QString& d) {
    if (saving_) return;
    mismatch_ = false;
    if (confirming_) {
        if (confirmation_.size() < 4) confirmation_ += d;
        if (confirmation_.size() == 4) {
            if (confirmation_ == first_) {
                const QString pin = first_;
                refresh();
                save(pin);
                return;
            }
            // Both entries are emptied, so after 1111 and 2222 the user begins again at the first
            // row. The message stays until the next digit; a backspace does not remove it.
            mismatch_ = true;
            first_.clear();
            confirmation_.clear();
            setConfirming(false);
        }
    } else if (first_.size() < 4) {
        first_ += d;
        // Because the switch happens right here, first_ holds exactly four digits whenever
        // confirming_ is true.
        if (first_.size() == 4) setConfirming(true);
    }
    refresh();
}

void SetPinCodePage::backspace() {
    if (saving_) return;
    if (confirming_) {
        if (!confirmation_.isEmpty()) {
            confirmation_.chop(1);
        } else {
            // Stepping back has to remove a digit too. A first entry left at four would accept no
            // further digit, and the page could not move on to the confirmation.
            setConfirming(false);
            first_.chop(1);
        }
    } else if (!first_.isEmpty()) {
        first_.chop(1);
    }
    refresh();
}

// Starts from the opacity of the moment, so a change of direction does not jump: turned back
// halfway, at 0.625, the row fades from there to 0.25.
void SetPinCodePage::setConfirming(bool confirming) {
    if (confirming_ == confirming) return;
    confirming_ = confirming;
    fadeFrom_ = confirmFade_->opacity();
    fadeStartMs_ = clock_.nowMs();
    const qreal target = confirming ? 1.0 : dimmed;
    fadeFrames_ = clock_.every(16, this, [this, target] {
        const qreal t = std::clamp(qreal(clock_.nowMs() - fadeStartMs_) / fadeMs, 0.0, 1.0);
        confirmFade_->setOpacity(fadeFrom_ + (target - fadeFrom_) * t);
        if (t >= 1.0) fadeFrames_.cancel();
    });
}

// saving_ is set before refresh, which disables the pad by it; digit and backspace also check it,
// as keys of a burst already being delivered can still arrive.
void SetPinCodePage::save(QString pin) {
    saving_ = true;
    refresh();
    // The dialog can be dismissed while the save is running, which may destroy the page. The
    // guarded pointer is then null and the callback does nothing.
    QPointer<SetPinCodePage> self(this);
    spawn(container_.notifier(appLockSettingsProvider).savePin(pin), this, [self] {
        if (!self) return;
        self->saving_ = false;
        self->refresh();
        // Called last because it may close the dialog and with it the page, so nothing of the page
        // is touched afterwards.
        if (self->onComplete_) self->onComplete_(true);
    });
}

// Receives keys that the focused child ignored or that came to the page itself. The pad gets them
// first, and what it refuses, such as Escape, goes on to the default handling.
void SetPinCodePage::keyPressEvent(QKeyEvent* event) {
    if (!pad_->handleKey(event)) QWidget::keyPressEvent(event);
}

// Shows the whole state in one place, so a method that changes a field only has to call this.
// Repeated calls are cheap: the dots and the pad return early when nothing changed. On a mismatch
// both rows get the error flag.
void SetPinCodePage::refresh() {
    title_->setText(confirming_ ? l10n::tr(u"Повторите код доступа", u"Pin-kodni qayta kiriting")
                                : l10n::tr(u"Код доступа установлен", u"Pin-kod o'rnatildi"));
    subtitle_->setText(confirming_ ? l10n::tr(u"Введите PIN-код ещё раз для подтверждения",
                                              u"Tasdiqlash uchun PIN kodni qaytadan kiriting")
                                   : l10n::tr(u"Установите 4-значный PIN-код для защиты приложения",
                                              u"Ilovangiz xavfsizligi uchun 4 raqamli PIN kod o'rnating"));
    message_->setText(error().value_or(QString()));
    firstDots_->setState(int(first_.size()), mismatch_);
    confirmDots_->setState(int(confirmation_.size()), mismatch_);
    pad_->setPadEnabled(!saving_);
}

void SetPinCodePage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) refresh();
    QWidget::changeEvent(event);
}

// ---- the dialog ----

namespace {
// The page with 24 of padding at the sides and bottom, 28 at the top, and a cross in the
// top right corner.
class SetPinDialogContent final : public QWidget {
public:
    SetPinDialogContent(ProviderContainer& container, std::function<void(bool)> done) {
        setObjectName(u"setPinDialog"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 28, 24, 24);
        page = new SetPinCodePage(container, done, this);
        column->addWidget(page);
        close = iconButton(icons::close, u"closeButton"_s, this, IconButtonTone::normal, 20);
        // Keeps the focus on the pad when the cross is pressed.
        close->setFocusPolicy(Qt::NoFocus);
        if (!theme::hasIconFont()) close->setText(u"✕"_s);
        connect(close, &QToolButton::clicked, this, [done] { done(false); });
    }

    SetPinCodePage* page = nullptr;
    QToolButton* close = nullptr;

protected:
    // The cross is in no layout, so it is placed by hand, 8 from the top and right edges, and
    // raised above the page it overlaps. It must exist before the first resize event.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        close->move(width() - close->width() - 8, 8);
        close->raise();
    }
};
}  // namespace

QCoro::Task<bool> showSetPinCodeDialog(QWidget* context, ProviderContainer& container) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return false;
    // The content needs the done callback before the dialog exists, so the pointer sits in a
    // shared holder that is filled after open. It turns null when the dialog is destroyed, and a
    // late done then has no effect.
    auto dialog = std::make_shared<QPointer<OverlayDialog>>();
    auto done = [dialog](bool saved) {
        if (*dialog) (*dialog)->done(saved);
    };
    auto* content = new SetPinDialogContent(container, done);
    DialogOptions options;
    options.dismissible = true;
    options.width = 420;
    options.maxWidth = 420;
    // The content brings its own margins, so the dialog adds none.
    options.padding = 0;
    options.initialFocus = content->page->pad();
    *dialog = host->open(content, options);
    if (!*dialog) co_return false;
    OverlayDialog* opened = *dialog;
    const QVariant result = co_await opened->result();
    // A result without a value counts as not saved, so only an explicit true reports success.
    co_return result.isValid() && result.toBool();
}
