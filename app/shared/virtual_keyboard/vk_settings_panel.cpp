/*
 * Builds the settings panel of the on-screen keyboard, the dialog that hosts it and the button
 * that toggles the keyboard, all of them views of state held in providers. A control's signal
 * becomes a one-field patch, the controller publishes the patched settings, and the panel's
 * listener hands them to showSettings, which moves the controls and refreshes the texts. The
 * controls therefore follow changes made elsewhere too. Translated captions are set in
 * retranslate, which runs again on a language change.
 */
#include "shared/virtual_keyboard/vk_settings_panel.h"

#include "core/state/container.h"
#include "shared/l10n/l10n.h"
#include "shared/virtual_keyboard/vk_settings.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/overlay_host.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QPainter>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
constexpr char16_t resetGlyph = 0xf053;

QLabel* heading(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(theme::uiFont(14, QFont::DemiBold));
    return l;
}

// A single-choice row of chips; each chip's id is its index in values.
QButtonGroup* segments(QWidget* parent, QVBoxLayout* column, int count) {
    // The group only tracks the chips; their place on screen comes from the row layout. Being
    // exclusive, it does not let a click uncheck the current chip.
    auto* group = new QButtonGroup(parent);
    group->setExclusive(true);
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    for (int i = 0; i < count; ++i) {
        auto* chip = new AppButton(AppButton::Variant::Chip, parent);
        chip->setCheckable(true);
        // The id must be given: QButtonGroup otherwise assigns negative ids, and button(0) or the
        // id sent by idClicked would no longer be an index.
        group->addButton(chip, i);
        row->addWidget(chip);
    }
    row->addStretch(1);
    column->addLayout(row);
    return group;
}

// The order is tied to the chip captions, which are set by index: languages[1] is "ru" and chip 1
// reads Русский, themes[2] is "dark" and chip 2 is the dark one. A new entry also needs a larger
// count in segments and a caption.
const QStringList languages{u"uz"_s, u"ru"_s, u"en"_s};
const QStringList themes{u"app"_s, u"light"_s, u"dark"_s};
}  // namespace

// The order matters: controls first, then the handlers, then the subscription. Slider ranges are
// set before any handler is connected, so the jump from 0 to the range's minimum does not reach
// the settings, and the listener's immediate call finds every control in place.
VirtualKeyboardSettingsPanel::VirtualKeyboardSettingsPanel(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"vkSettingsPanel"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    intro_ = new QLabel(this);
    intro_->setProperty("role", u"secondary"_s);
    intro_->setTextFormat(Qt::PlainText);
    intro_->setWordWrap(true);
    column->addWidget(intro_);

    column->addSpacing(6);
    languageHeading_ = heading(this);
    column->addWidget(languageHeading_);
    language_ = segments(this, column, 3);
    language_->button(0)->setText(u"O'zbek"_s);
    language_->button(1)->setText(u"Русский"_s);
    language_->button(2)->setText(u"English"_s);

    column->addSpacing(6);
    placementHeading_ = heading(this);
    column->addWidget(placementHeading_);
    placement_ = segments(this, column, 2);

    column->addSpacing(6);
    themeHeading_ = heading(this);
    column->addWidget(themeHeading_);
    theme_ = segments(this, column, 3);

    column->addSpacing(6);
    fontHeading_ = heading(this);
    column->addWidget(fontHeading_);
    auto* fontRow = new QHBoxLayout();
    font_ = new QSlider(Qt::Horizontal, this);
    font_->setRange(12, 32);
    font_->setSingleStep(1);
    font_->setPageStep(1);
    fontValue_ = new QLabel(this);
    fontValue_->setMinimumWidth(44);
    fontRow->addWidget(font_, 1);
    fontRow->addWidget(fontValue_);
    column->addLayout(fontRow);

    column->addSpacing(6);
    heightHeading_ = heading(this);
    column->addWidget(heightHeading_);
    auto* heightRow = new QHBoxLayout();
    // The position counts twentieths of heightScale, as a slider holds whole numbers only: 14
    // stands for 14 * 0.05 = 0.7 and 32 for 1.6, the limits of the setting.
    height_ = new QSlider(Qt::Horizontal, this);
    // Steps of 0.05, kept as whole percent.
    height_->setRange(14, 32);
    height_->setSingleStep(1);
    height_->setPageStep(1);
    heightValue_ = new QLabel(this);
    heightValue_->setMinimumWidth(44);
    heightRow->addWidget(height_, 1);
    heightRow->addWidget(heightValue_);
    column->addLayout(heightRow);

    column->addSpacing(6);
    numpad_ = new QCheckBox(this);
    numpad_->setFont(theme::uiFont(14, QFont::DemiBold));
    column->addWidget(numpad_);
    numpadSubtitle_ = new QLabel(this);
    numpadSubtitle_->setProperty("role", u"caption"_s);
    numpadSubtitle_->setTextFormat(Qt::PlainText);
    numpadSubtitle_->setWordWrap(true);
    numpadSubtitle_->setContentsMargins(24, 0, 0, 0);
    column->addWidget(numpadSubtitle_);

    column->addSpacing(6);
    reset_ = new AppButton(AppButton::Variant::Text, this);
    reset_->setObjectName(u"vkReset"_s);
    auto* resetRow = new QHBoxLayout();
    resetRow->addWidget(reset_);
    resetRow->addStretch(1);
    column->addLayout(resetRow);
    // Hosted on a tall page, the controls stay together at the top.
    column->addStretch(1);

    // Every control changes one field of the current settings.
    auto change = [this](VkSettingsPatch patch) {
        // Patching the controller's state at the time of the change, not a copy captured earlier,
        // keeps the fields other controls have set in between.
        auto& controller = container_.notifier(vkSettingsProvider);
        controller.update(controller.state().copyWith(patch));
    };
    // idClicked follows a click by the user and not setChecked, so showSettings can check chips
    // without coming back here.
    connect(language_, &QButtonGroup::idClicked, this, [change](int id) { change({.language = languages.value(id)}); });
    connect(placement_, &QButtonGroup::idClicked, this, [change](int id) { change({.floating = id == 1}); });
    connect(theme_, &QButtonGroup::idClicked, this, [change](int id) { change({.theme = themes.value(id)}); });
    connect(font_, &QSlider::valueChanged, this, [this, change](int v) {
        if (std::lround(container_.read(vkSettingsProvider).fontSize) != v) change({.fontSize = double(v)});
    });
    connect(height_, &QSlider::valueChanged, this, [this, change](int v) {
        // Compared in whole positions, since a stored scale need not lie on a step or be exact in
        // binary: 1.23 counts as position 25. Position 25 itself writes 25 * 0.05 = 1.25.
        if (std::lround(container_.read(vkSettingsProvider).heightScale * 20) != v) change({.heightScale = v * 0.05});
    });
    connect(numpad_, &QCheckBox::toggled, this, [this, change](bool on) {
        if (container_.read(vkSettingsProvider).numpad != on) change({.numpad = on});
    });
    // Reset replaces the whole record, so the fields without a control here go back too: floatX
    // and floatY become -1, the mark of a panel never placed.
    connect(reset_, &QPushButton::clicked, this,
            [this] { container_.notifier(vkSettingsProvider).update(VkSettings{}); });

    retranslate();
    // The immediate first call fills the controls with the current settings, and later calls bring
    // the changes. The handle is kept in a member, since the callback uses this.
    subscriptions_ += container_.listen(vkSettingsProvider, [this](const VkSettings& s) { showSettings(s); },
                                        {.fireImmediately = true});
}

VirtualKeyboardSettingsPanel::~VirtualKeyboardSettingsPanel() = default;

// Brings the controls in line with s without starting another change: the blockers silence
// valueChanged and toggled until the function returns, while the widgets still repaint. The chip
// groups need no blocker, as only idClicked is connected.
void VirtualKeyboardSettingsPanel::showSettings(const VkSettings& s) {
    const QSignalBlocker b1(font_);
    const QSignalBlocker b2(height_);
    const QSignalBlocker b3(numpad_);
    // indexOf gives -1 for a name not in the list, which is lifted to 0, so the first chip is
    // checked rather than none.
    if (auto* b = language_->button(std::max<qsizetype>(0, languages.indexOf(s.language)))) b->setChecked(true);
    placement_->button(s.floating ? 1 : 0)->setChecked(true);
    if (auto* b = theme_->button(std::max<qsizetype>(0, themes.indexOf(s.theme)))) b->setChecked(true);
    font_->setValue(int(std::lround(s.fontSize)));
    height_->setValue(int(std::lround(s.heightScale * 20)));
    numpad_->setChecked(s.numpad);
    retranslate();
}

// Reads the settings itself because changeEvent calls it with none at hand. Two headings and two
// value labels carry numbers, so showSettings calls it as well after a settings change.
void VirtualKeyboardSettingsPanel::retranslate() {
    const VkSettings s = container_.read(vkSettingsProvider);
    intro_->setText(l10n::tr(u"Для работы без физической клавиатуры. Открывается кнопкой ⌨ вверху справа.",
                             u"Klaviaturasiz (sensorli ekran yoki sichqoncha bilan) ishlash uchun. Yuqori o'ngdagi ⌨ "
                             u"tugmasi bilan ochiladi."));
    languageHeading_->setText(l10n::tr(u"Язык", u"Til"));
    placementHeading_->setText(l10n::tr(u"Расположение", u"Joylashuv"));
    placement_->button(0)->setText(l10n::tr(u"Снизу (сжимает экран)", u"Pastda (ekranni siqadi)"));
    placement_->button(1)->setText(l10n::tr(u"Плавающая", u"Suzuvchi"));
    const QColor ink = AppTheme::colors().onSurface;
    placement_->button(0)->setIcon(glyphIcon(icons::dock, ink, 18));
    placement_->button(1)->setIcon(glyphIcon(icons::floating, ink, 18));
    themeHeading_->setText(l10n::tr(u"Тема", u"Mavzu"));
    theme_->button(0)->setText(l10n::tr(u"Как в приложении", u"Ilova kabi"));
    theme_->button(1)->setText(l10n::tr(u"Светлая", u"Yorug'"));
    theme_->button(2)->setText(l10n::tr(u"Тёмная", u"Qorong'i"));
    const QString font = QString::number(std::lround(s.fontSize));
    // Taken from the stored scale, not the slider. Rounding matters: 1.15 * 100 comes out just
    // below 115 in binary and would be cut to 114.
    const QString percent = QString::number(std::lround(s.heightScale * 100)) + u"%"_s;
    fontHeading_->setText(l10n::tr(u"Размер букв", u"Harflar kattaligi") + u": "_s + font);
    fontValue_->setText(font);
    heightHeading_->setText(l10n::tr(u"Высота клавиатуры", u"Klaviatura balandligi") + u": "_s + percent);
    heightValue_->setText(percent);
    numpad_->setText(l10n::tr(u"Цифровой блок", u"Raqamlar paneli"));
    numpadSubtitle_->setText(
        l10n::tr(u"Справа 0–9 (удобно для сумм и количества)", u"O'ngda 0–9 tugmalari (summa va miqdor uchun qulay)"));
    reset_->setText(l10n::tr(u"Сбросить", u"Standart holatga qaytarish"));
    reset_->setIcon(glyphIcon(resetGlyph, AppColors::primaryColor(), 18));
}

void VirtualKeyboardSettingsPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::StyleChange) retranslate();
    QWidget::changeEvent(event);
}

// ---- the dialog ----

namespace {
// The title and the Done button stay outside the scroll area, so they remain in view when the
// panel is taller than the dialog. The panel retranslates itself; this class handles only its own
// two texts.
class SettingsDialogContent final : public QWidget {
public:
    SettingsDialogContent(ProviderContainer& container) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        title_ = new QLabel(this);
        title_->setProperty("role", u"dialogTitle"_s);
        title_->setTextFormat(Qt::PlainText);
        column->addWidget(title_);
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        panel_ = new VirtualKeyboardSettingsPanel(container);
        scroll->setWidget(panel_);
        // The panel lies on the dialog's surface, not on a page-coloured sheet of its own.
        scroll->viewport()->setAutoFillBackground(false);
        // Has to come after setWidget, which turns the panel's autoFillBackground on.
        panel_->setAutoFillBackground(false);
        scroll->setMinimumWidth(460);
        // The panel's full height up to 560: a hint of 480 gives 480, a hint of 700 gives 560 and
        // the rest is scrolled.
        scroll->setMinimumHeight(std::min(560, panel_->sizeHint().height()));
        column->addWidget(scroll, 1);
        auto* row = new QHBoxLayout();
        row->addStretch(1);
        done_ = new AppButton(AppButton::Variant::Filled, this);
        done_->setObjectName(u"vkSettingsDone"_s);
        done_->setMinimumSize(140, 46);
        done_->setFont(theme::uiFont(16, QFont::Bold));
        done_->setIcon(glyphIcon(icons::check, Qt::white, 18));
        row->addWidget(done_);
        column->addLayout(row);
        retranslate();
    }
    AppButton* done_;

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) retranslate();
        QWidget::changeEvent(event);
    }

private:
    void retranslate() {
        title_->setText(l10n::tr(u"Настройки экранной клавиатуры", u"Ekran klaviaturasi sozlamalari"));
        done_->setText(l10n::tr(u"Готово", u"Tayyor"));
    }
    QLabel* title_;
    VirtualKeyboardSettingsPanel* panel_;
};
}  // namespace

OverlayDialog* showVirtualKeyboardSettings(ProviderContainer& container, QWidget* context) {
    auto* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* content = new SettingsDialogContent(container);
    DialogOptions options;
    options.dismissible = true;
    options.maxWidth = 560;
    options.initialFocus = content->done_;
    OverlayDialog* dialog = host->open(content, options);
    if (!dialog) return nullptr;
    dialog->setObjectName(u"vkSettingsDialog"_s);
    QPointer<OverlayDialog> guard(dialog);
    QObject::connect(content->done_, &QPushButton::clicked, dialog, [guard] {
        if (guard) guard->done(true);
    });
    return dialog;
}

// ---- the top-bar button ----

VirtualKeyboardButton::VirtualKeyboardButton(ProviderContainer& container, QWidget* parent)
    : QAbstractButton(parent), container_(container) {
    setObjectName(u"vkButton"_s);
    // The button keeps no checked state of its own; vkOpenProvider holds it, so the button also
    // follows a switch made from another place.
    setCheckable(false);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] { container_.notifier(vkOpenProvider).toggle(); });
    // A click only flips the provider; the new tooltip and the repaint come from here. No
    // immediate call is asked for, so the constructor sets the first texts itself.
    subscriptions_ += container_.listen(vkOpenProvider, [this] {
        retranslate();
        update();
    });
    retranslate();
}

VirtualKeyboardButton::~VirtualKeyboardButton() = default;

void VirtualKeyboardButton::retranslate() {
    setToolTip(container_.read(vkOpenProvider)
                   ? l10n::tr(u"Закрыть экранную клавиатуру", u"Ekran klaviaturasini yopish")
                   : l10n::tr(u"Экранная клавиатура", u"Ekran klaviaturasi"));
    // The face is a painted glyph with no text, so the tooltip's words also serve as the name for
    // screen readers.
    setAccessibleName(toolTip());
}

void VirtualKeyboardButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QAbstractButton::changeEvent(event);
}

// State and colours are read at each paint, so a repaint is enough to follow them. The lit plate
// wins over the hover plate, and either is inset by 2 on each side: 36 by 36 in a button of 40 by
// 40.
void VirtualKeyboardButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = container_.read(vkOpenProvider);
    const QColor primary = AppColors::primaryColor();
    if (on) {
        QColor soft = primary;
        soft.setAlphaF(0.14);
        p.setPen(Qt::NoPen);
        p.setBrush(soft);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 10, 10);
    } else if (underMouse()) {
        QColor hover = AppTheme::colors().onSurface;
        hover.setAlphaF(0.06);
        p.setPen(Qt::NoPen);
        p.setBrush(hover);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 10, 10);
    }
    p.setFont(theme::iconFont(22));
    p.setPen(on ? primary : AppTheme::colors().secondaryText);
    p.drawText(rect(), Qt::AlignCenter, QString(QChar(icons::keyboard)));
}
