/*
 * Builds the PIN lock's settings card and keeps it equal to the stored settings. Data runs one
 * way: a click asks a dialog or a notifier to change the settings, the provider reports the new
 * value, and display() puts it on the switch, the idle list and the extra rows. The widgets
 * therefore do not decide the state themselves. One busy flag is shared by the switch and the
 * change-PIN row, so their dialogs cannot be opened over each other. Texts are set apart from the
 * building, in retranslate(), which runs once at construction and again on a language change.
 */
#include "features/app_lock/presentation/app_lock_settings_section.h"

#include "shared/widgets/labels.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/app_lock/app_lock_controller.h"
#include "features/app_lock/presentation/set_pin_code_page.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/section_page.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr char16_t timerGlyph = 0xe425;
constexpr char16_t passwordGlyph = 0xf042;
constexpr char16_t lockClockGlyph = 0xef57;

QString successText() { return l10n::tr(u"PIN-код успешно установлен", u"PIN kodingiz muvaffaqiyatli o'rnatildi"); }

// Zero is not a duration but the choice to lock at start only, so it has a text of its own. Other
// values are put into the sentence: 15 gives "Через 15 мин. бездействия".
QString idleText(int minutes) {
    if (minutes == 0) return l10n::tr(u"Только при запуске", u"Faqat ilova ochilganda");
    const QString n = QString::number(minutes);
    return l10n::tr(u"Через "_s + n + u" мин. бездействия"_s, n + u" daqiqa harakatsizlikdan keyin"_s);
}

// The colour is handed over as a function and not as a value, so it is not fixed at the moment the
// row is built.
IconWidget* rowIcon(char16_t glyph, QWidget* parent) {
    return new IconWidget(
        glyph, 22, [] { return AppColors::primaryColor(); }, parent);
}

// Makes an empty label with an object name; retranslate() fills in the text later. The inner call
// has three arguments and so goes to the shared plainLabel, not back into this one.
QLabel* plainLabel(QWidget* parent, const char* name) {
    QLabel* l = plainLabel(QString(), parent, true);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// A row that reacts to a click anywhere on it.
class ClickRow final : public QWidget {
public:
    // WA_Hover makes Qt repaint the row when the pointer enters or leaves, which the highlight in
    // paintEvent() depends on. TabFocus lets the keyboard reach the row while a mouse click does
    // not move the focus to it.
    explicit ClickRow(std::function<void()> onClick, QWidget* parent) : QWidget(parent), onClick_(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    // Acts on release and only inside the row, so a press can be taken back by dragging the
    // pointer away before letting go.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick_) onClick_();
    }
    // Return, Enter and Space stand for a click. Other keys go to the base class, which leaves
    // them unhandled for the parent to use.
    void keyPressEvent(QKeyEvent* e) override {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && onClick_)
            onClick_();
        else
            QWidget::keyPressEvent(e);
    }
    // Draws nothing at rest, so the card shows through. Pointer and keyboard focus share the same
    // faint tint, which is how a keyboard user sees the current row.
    void paintEvent(QPaintEvent*) override {
        if (!underMouse() && !hasFocus()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(AppTheme::colors().onSurface, 0.05));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }

private:
    std::function<void()> onClick_;
};

}  // namespace

// ---- ToggleSwitch ----

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    // The button is not made checkable, so QAbstractButton changes no state on a click and just
    // emits clicked(). What is painted depends on on_ alone, which setOn() changes.
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(44, 24);
}

void ToggleSwitch::setOn(bool on) {
    // The owner may set the same value at each settings report; without a change there is no
    // repaint.
    if (on_ == on) return;
    on_ = on;
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    const ThemeColors& c = AppTheme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(on_ ? Qt::NoPen : QPen(c.inputBorder, 1.5));
    p.setBrush(on_ ? c.primary : c.outline);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // In the fixed 44 x 24 size the track is 42 x 22 from (1, 1), so the knob is 16 wide. Off, it
    // starts at x = 4; on, at 43 - 3 - 16 = 24. Both leave the same gap of 3 to the track's end.
    const qreal d = track.height() - 6;
    const qreal x = on_ ? track.right() - 3 - d : track.left() + 3;
    p.setPen(Qt::NoPen);
    p.setBrush(on_ ? QColor(Qt::white) : c.secondaryText);
    p.drawEllipse(QRectF(x, track.top() + 3, d, d));
    if (hasFocus()) {
        p.setPen(QPen(c.focusBorder, 1));
        p.setBrush(Qt::NoBrush);
        // The half-pixel inset puts the one-pixel line on whole pixels and keeps it inside the
        // widget, where it is not clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    }
}

// ---- AppLockSettingsSection ----

const QList<int>& AppLockSettingsSection::idleChoices() {
    // The list must keep 5, because display() falls back to it for a stored value that is not
    // listed here.
    static const QList<int> choices = {0, 1, 5, 15, 30, 60};
    return choices;
}

AppLockSettingsSection::AppLockSettingsSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"appLockSettingsSection"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new CardFrame(this);
    outer->addWidget(card);
    outer->addStretch(1);
    QVBoxLayout* body = card->body();
    body->setSpacing(12);

    auto* switchRow = new QHBoxLayout();
    switchRow->setSpacing(12);
    switchRow->addWidget(rowIcon(icons::lock, card), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    title_ = plainLabel(card, "pinLockTitle");
    title_->setProperty("role", u"heading"_s);
    subtitle_ = plainLabel(card, "pinLockSubtitle");
    subtitle_->setProperty("role", u"secondary"_s);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    switchRow->addLayout(texts, 1);
    switch_ = new ToggleSwitch(card);
    switch_->setObjectName(u"pinLockSwitch"_s);
    switchRow->addWidget(switch_, 0, Qt::AlignVCenter);
    body->addLayout(switchRow);

    // The rows that make sense only with the lock on share one parent, so display() shows or hides
    // them with a single call.
    extra_ = new QWidget(card);
    extra_->setObjectName(u"pinLockExtra"_s);
    auto* extra = new QVBoxLayout(extra_);
    extra->setContentsMargins(0, 0, 0, 0);
    extra->setSpacing(4);
    extra->addWidget(dividerLine(extra_));
    extra->addSpacing(8);

    auto* idleRow = new QHBoxLayout();
    idleRow->setSpacing(12);
    idleRow->addWidget(rowIcon(timerGlyph, extra_));
    idleTitle_ = plainLabel(extra_, "idleTitle");
    idleRow->addWidget(idleTitle_, 1);
    idle_ = new QComboBox(extra_);
    idle_->setObjectName(u"idleChoice"_s);
    idle_->setMinimumWidth(260);
    // The minutes travel as item data. Reading and finding a choice goes by that number, so
    // neither the order nor the translated text matters.
    for (int m : idleChoices()) idle_->addItem(idleText(m), m);
    idleRow->addWidget(idle_);
    extra->addLayout(idleRow);

    changeRow_ = new ClickRow([this] { changePin(); }, extra_);
    changeRow_->setObjectName(u"changePinRow"_s);
    auto* changeLayout = new QHBoxLayout(changeRow_);
    changeLayout->setContentsMargins(0, 10, 0, 10);
    changeLayout->setSpacing(12);
    changeLayout->addWidget(rowIcon(passwordGlyph, changeRow_));
    changeTitle_ = plainLabel(changeRow_, "changePinTitle");
    changeLayout->addWidget(changeTitle_, 1);
    changeLayout->addWidget(new IconWidget(
        icons::chevronRight, 22, [] { return AppTheme::colors().secondaryText; }, changeRow_));
    extra->addWidget(changeRow_);

    // Asks the controller directly, with no dialog and without the busy flag. The controller
    // decides whether there is a lock to close.
    lockNowRow_ = new ClickRow([this] { container_.notifier(appLockProvider).lockIfEnabled(); }, extra_);
    lockNowRow_->setObjectName(u"lockNowRow"_s);
    auto* lockLayout = new QHBoxLayout(lockNowRow_);
    lockLayout->setContentsMargins(0, 10, 0, 10);
    lockLayout->setSpacing(12);
    lockLayout->addWidget(rowIcon(lockClockGlyph, lockNowRow_));
    lockNowTitle_ = plainLabel(lockNowRow_, "lockNowTitle");
    lockLayout->addWidget(lockNowTitle_, 1);
    extra->addWidget(lockNowRow_);
    body->addWidget(extra_);

    connect(switch_, &QAbstractButton::clicked, this, &AppLockSettingsSection::switchClicked);
    // activated comes only from a choice by the user. currentIndexChanged would also fire when
    // display() sets the index, and the shown value would be written back to the settings.
    connect(idle_, &QComboBox::activated, this, [this](int index) {
        const int minutes = idle_->itemData(index).toInt();
        spawn(container_.notifier(appLockSettingsProvider).setIdleMinutes(minutes), this);
    });

    retranslate();
    // Comes last because it calls display() at once, which needs the switch, the extra rows and
    // the filled idle list to exist.
    subscriptions_ += container_.listen(appLockSettingsProvider, [this](const AppLockSettings& s) { display(s); },
                                        {.fireImmediately = true});
}

void AppLockSettingsSection::display(const AppLockSettings& settings) {
    switch_->setOn(settings.enabled);
    extra_->setVisible(settings.enabled);
    // A stored value outside the list, such as 10, is shown as 5 while the setting itself stays
    // untouched. Without the fallback findData() would return -1 and leave the box empty.
    const int minutes = idleChoices().contains(settings.idleMinutes) ? settings.idleMinutes : 5;
    idle_->setCurrentIndex(idle_->findData(minutes));
}

// Turning on asks for a new PIN, turning off asks for a confirmation. The switch does not move on
// the click; it follows once the settings have changed.
void AppLockSettingsSection::switchClicked() {
    // A click while a dialog of this card is open is dropped. Both callbacks below clear the flag
    // first, whatever the answer was, or the switch would stay dead after a cancel.
    if (busy_) return;
    busy_ = true;
    QPointer<AppLockSettingsSection> self(this);
    ProviderContainer* container = &container_;
    // The stored setting decides the direction, not the picture on the switch.
    if (!container_.read(appLockSettingsProvider).enabled) {
        auto asked = showSetPinCodeDialog(this, container_);
        spawn(std::move(asked), this, [self](bool saved) {
            self->busy_ = false;
            if (saved) showSuccess(self, successText());
            // Closed without saving: the switch stays as the stored state says.
            self->display(self->container_.read(appLockSettingsProvider));
        });
        return;
    }
    auto asked = confirm(this, l10n::tr(u"Отключить PIN-код?", u"PIN kodni o'chirasizmi?"), {}, {}, true);
    spawn(std::move(asked), this, [self, container](bool confirmed) {
        self->busy_ = false;
        // Nothing is painted here: when disable() has changed the settings, the subscription moves
        // the switch and hides the extra rows.
        if (confirmed) spawn(container->notifier(appLockSettingsProvider).disable());
    });
}

// Uses the same dialog as turning the lock on, and the same busy flag. Closing it without saving
// shows no message.
void AppLockSettingsSection::changePin() {
    if (busy_) return;
    busy_ = true;
    QPointer<AppLockSettingsSection> self(this);
    auto asked = showSetPinCodeDialog(this, container_);
    spawn(std::move(asked), this, [self](bool saved) {
        self->busy_ = false;
        if (saved) showSuccess(self, successText());
    });
}

void AppLockSettingsSection::retranslate() {
    title_->setText(l10n::tr(u"Защита PIN-кодом", u"PIN kod bilan himoya"));
#if defined(Q_OS_WIN)
    // The Windows build adds a sentence on Windows Hello; the other builds leave it out.
    subtitle_->setText(
        l10n::tr(u"PIN запрашивается при запуске и после бездействия. Windows Hello не поддерживается.",
                 u"Ilova ochilganda va harakatsizlikdan keyin PIN so'raladi. Windows Hello qo'llanmaydi."));
#else
    subtitle_->setText(l10n::tr(u"PIN запрашивается при запуске и после бездействия.",
                                u"Ilova ochilganda va harakatsizlikdan keyin PIN so'raladi."));
#endif
    idleTitle_->setText(l10n::tr(u"Автоблокировка", u"Avtomatik qulflash"));
    changeTitle_->setText(l10n::tr(u"Изменить PIN-код", u"PIN kodni o'zgartirish"));
    lockNowTitle_->setText(l10n::tr(u"Заблокировать сейчас", u"Hozir qulflash"));
    // Renames the items in place. Clearing and refilling the list would lose the current choice
    // and the minutes kept as item data.
    for (int i = 0; i < idle_->count(); ++i) idle_->setItemText(i, idleText(idle_->itemData(i).toInt()));
}

void AppLockSettingsSection::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

QWidget* makePinLockSettingsPage(ProviderContainer& container) {
    // Returned without a parent, so the caller has to take ownership. The section is handed over
    // to the page.
    auto* page = new SectionPage;
    page->setObjectName(u"pinLockSettingsPage"_s);
    page->addSection(new AppLockSettingsSection(container));
    return page;
}
