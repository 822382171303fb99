/*
 * Turns a brightness and a text-size factor into a palette and a style sheet and installs them on
 * the running application. apply() gets a ThemeData through of() and build(), where buildPalette()
 * and buildStyleSheet() supply the colours and scaleFontSizes() resizes the sheet's fonts; it then
 * sets style, font, palette and sheet in that order. What was last installed is kept in the single
 * Applied record, which lets a repeated apply() return early and answers colors() and
 * brightness(). setTextScale() has to collect the fonts set in code before it calls apply() and
 * resize them afterwards.
 */
#include "theme/app_theme.h"

#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/item_text.h"
#include "theme/widget_tree_watch.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QVariant>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QStyleFactory>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Fusion draws whatever the style sheet leaves to the style; a few hints are the theme's own.
class AppStyle final : public QProxyStyle {
public:
    // The proxy takes ownership of the Fusion style created here, so nothing else has to delete
    // it.
    AppStyle() : QProxyStyle(QStyleFactory::create(u"Fusion"_s)) {}

    // Labels and buttons draw their text here; a plain text is drawn from its kept layout.
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal, bool enabled,
                      const QString& text, QPalette::ColorRole textRole) const override {
        // Dithered or etched disabled text needs extra painting around the letters, which a kept
        // layout does not give. The hints are asked through proxy(), so a style wrapped around
        // this one has its say.
        const bool plainDisabled =
            enabled || (!proxy()->styleHint(SH_DitherDisabledText) && !proxy()->styleHint(SH_EtchDisabledText));
        // The base style takes the cases the short path below does not cover: no painter, no text,
        // or disabled text with a special look.
        if (!painter || text.isEmpty() || !plainDisabled) {
            QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, text, textRole);
            return;
        }
        // The painter belongs to the caller, so its pen is saved before the role's colour goes in
        // and put back after the text is drawn. Without a role the caller's pen is used as it is,
        // and savedPen stays unused.
        QPen savedPen;
        if (textRole != QPalette::NoRole) {
            savedPen = painter->pen();
            // The new pen takes its brush from the palette role and its width from the caller's
            // pen.
            painter->setPen(QPen(pal.brush(textRole), savedPen.widthF()));
        }
        // A true result means the text is already on the painter; otherwise it is drawn the
        // ordinary way with the same rectangle and flags, so both paths place it alike.
        if (!theme::drawKeptText(*painter, rect, flags, text)) painter->drawText(rect, flags, text);
        if (textRole != QPalette::NoRole) painter->setPen(savedPen);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // The two tooltip delays are in milliseconds, the other two hints are yes or no. Whatever
        // is not listed falls through to Fusion.
        switch (hint) {
        case SH_ToolTip_WakeUpDelay: return 500;
        case SH_ToolTip_FallAsleepDelay: return 2000;
        case SH_DialogButtonBox_ButtonsHaveIcons: return 0;
        case SH_ItemView_ActivateItemOnSingleClick: return 1;
        default: return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    }
};

// a over b, for hover and pressed shades of solid fills.
QColor mix(const QColor& a, const QColor& b, qreal amountOfA) {
    // Each channel is a straight blend, so the amount must lie within 0 to 1, and the result is
    // opaque whatever alpha the inputs had. White at 0.10 over 0x6938EF gives red 255 * 0.10 + 105
    // * 0.90 = 120, green about 76 and blue about 241, a slightly lighter purple.
    const qreal t = amountOfA;
    return QColor::fromRgbF(a.redF() * t + b.redF() * (1 - t), a.greenF() * t + b.greenF() * (1 - t),
                            a.blueF() * t + b.blueF() * (1 - t));
}

// Writes a colour the way the style sheet parser reads it. Alpha goes out as a whole number from 0
// to 255: 0x1D1D1D at 0.06 becomes rgba(29, 29, 29, 15).
QString css(const QColor& c) {
    // The hex form carries no alpha, so it is used for opaque colours alone; a translucent one
    // written this way would come out solid.
    if (c.alpha() == 255) return c.name(QColor::HexRgb);
    return u"rgba(%1, %2, %3, %4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Fills the palette for what the style sheet leaves to the style and for code that reads palette
// roles directly. It works from its arguments and touches no application state, so a palette can
// be built for a brightness that is not in force.
QPalette buildPalette(const ThemeColors& c, Brightness brightness) {
    const bool dark = brightness == Brightness::Dark;
    QPalette p;
    // The same 38 % of the text colour as the sheet's @disabledText; change both together, or
    // disabled text will differ between styled and unstyled widgets.
    const QColor disabledText = withAlpha(c.onSurface, 0.38);
    // The highlight is the primary colour, pale in the dark theme and deep in the light one, so
    // the text on it has to go the opposite way to stay readable.
    const QColor highlightText = dark ? QColor(0x1D1D1D) : QColor(Qt::white);
    // The groups are written one by one because a role set for one group does not reach the
    // others. Active and Inactive come out identical, so a window losing focus does not change
    // colour; Disabled differs in its text roles and in a fainter highlight.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, c.background);
        p.setColor(group, QPalette::WindowText, off ? disabledText : c.onSurface);
        p.setColor(group, QPalette::Base, c.surface);
        p.setColor(group, QPalette::AlternateBase, c.surfaceLowest);
        p.setColor(group, QPalette::Text, off ? disabledText : c.onSurface);
        p.setColor(group, QPalette::PlaceholderText, c.hint);
        p.setColor(group, QPalette::Button, c.surface);
        p.setColor(group, QPalette::ButtonText, off ? disabledText : c.onSurface);
        p.setColor(group, QPalette::BrightText, c.error);
        p.setColor(group, QPalette::ToolTipBase, c.surface);
        p.setColor(group, QPalette::ToolTipText, c.onSurface);
        p.setColor(group, QPalette::Highlight, off ? withAlpha(c.primary, 0.38) : c.primary);
        p.setColor(group, QPalette::HighlightedText, highlightText);
        p.setColor(group, QPalette::Link, c.primary);
        p.setColor(group, QPalette::LinkVisited, c.primary);
        // lighter(130) raises the brightness of the outline by 30 %, which keeps bevel edges
        // visible on dark surfaces where white would glare.
        p.setColor(group, QPalette::Light, dark ? c.outline.lighter(130) : QColor(Qt::white));
        // Midlight and Mid are also named in the style sheet, as palette(midlight) for table rules
        // and order cards and palette(mid) for outlined boxes. Changing either role here moves
        // those borders too.
        p.setColor(group, QPalette::Midlight, c.outline);
        p.setColor(group, QPalette::Mid, c.inputBorder);
        p.setColor(group, QPalette::Dark, c.secondaryText);
        p.setColor(group, QPalette::Shadow, dark ? QColor(0, 0, 0) : QColor(0x1D1D1D));
    }
    return p;
}

// Writes the application's whole style sheet with named colour tokens, then swaps each token for a
// real colour. Focus rules trade padding or height for the thicker border so that nothing jumps: a
// line edit goes from 1 px border plus 14 px padding to 2 plus 13, and a filled button from a 44
// px minimum height with no border to 40 plus two borders of 2.
QString buildStyleSheet(const ThemeColors& c, Brightness brightness) {
    const bool dark = brightness == Brightness::Dark;
    const QColor white(Qt::white);
    // These are the values of AppColors::errorColor(), chosen here by the brightness argument
    // instead of the process-wide flag, so a sheet built for the other theme gets its own red. In
    // the light theme this differs from c.error; in the dark one the two are equal.
    const QColor danger = brightness == Brightness::Dark ? QColor(0xFF7B72) : QColor(0xF04438);
    // A new token that begins with another token's whole name must be listed above it. Were
    // @primary replaced first, "@primaryHover" would turn into "#6938efHover", which is not a
    // colour. The AppColors tones used in the table do not depend on the brightness in force, so
    // they fit either theme. @dialogBorder equals the surface in the light theme, which hides the
    // border there and shows it in the dark one.
    const std::pair<const char*, QColor> tokens[] = {
        {"@surfaceLowest", c.surfaceLowest},
        {"@surface", c.surface},
        {"@onSurface", c.onSurface},
        {"@outline", c.outline},
        {"@secondaryText", c.secondaryText},
        {"@background", c.background},
        {"@primaryHover", withAlpha(c.primary, 0.08)},
        {"@primarySoft", withAlpha(c.primary, dark ? 0.18 : 0.10)},
        {"@primaryTint", withAlpha(c.primary, 0.12)},
        {"@primaryFaint", withAlpha(c.primary, 0.06)},
        {"@primaryWash", withAlpha(c.primary, 0.10)},
        {"@primary", c.primary},
        {"@error", c.error},
        {"@inputBorder", c.inputBorder},
        {"@focusBorder", c.focusBorder},
        {"@hint", c.hint},
        {"@filledHover", mix(white, c.filledButton, 0.10)},
        {"@filledPressed", mix(QColor(Qt::black), c.filledButton, 0.12)},
        {"@filledFocus", dark ? white : QColor(0xB9A8FF)},
        {"@filled", c.filledButton},
        {"@dangerHover", mix(white, danger, 0.10)},
        {"@dangerPressed", mix(QColor(Qt::black), danger, 0.12)},
        {"@dangerFaint", withAlpha(danger, 0.06)},
        {"@dangerWash", withAlpha(danger, 0.10)},
        {"@danger", danger},
        {"@attention", AppColors::attention()},
        {"@warning", AppColors::warning()},
        {"@cautionSoft", withAlpha(AppColors::caution(), 30 / 255.0)},
        {"@caution", AppColors::caution()},
        {"@positiveFaded", withAlpha(AppColors::positive(), 90 / 255.0)},
        {"@positiveFaint", withAlpha(AppColors::positive(), 0.06)},
        {"@positiveWash", withAlpha(AppColors::positive(), 0.10)},
        {"@positiveDim", withAlpha(AppColors::positive(), 0.4)},
        {"@positive", AppColors::positive()},
        {"@mutedFaint", withAlpha(AppColors::muted(), 0.06)},
        {"@muted", AppColors::muted()},
        {"@telegramFaint", withAlpha(AppColors::telegram(), 0.06)},
        {"@telegramWash", withAlpha(AppColors::telegram(), 0.10)},
        {"@telegram", AppColors::telegram()},
        {"@infoFaded", withAlpha(AppColors::info(), 90 / 255.0)},
        {"@info", AppColors::info()},
        {"@hoverFill", withAlpha(c.onSurface, 0.06)},
        // 12 % of the disabled text colour.
        {"@faintFill", withAlpha(c.onSurface, 0.38 * 0.12)},
        {"@pressedFill", withAlpha(c.onSurface, 0.10)},
        {"@disabledFill", withAlpha(c.onSurface, 0.12)},
        {"@disabledText", withAlpha(c.onSurface, 0.38)},
        {"@scrollHandleHover", withAlpha(c.onSurface, 0.40)},
        {"@scrollHandle", withAlpha(c.onSurface, 0.22)},
        {"@dialogBorder", dark ? c.outline : c.surface},
        {"@success", c.success},
        {"@onDanger", c.onDanger},
        {"@white", white},
    };

    // Tokens are replaced longest-prefix first (the table lists the longer ones first).
    QString sheet =
        uR"(
QTabBar::tab {
    background: transparent; color: @secondaryText; border: none; border-bottom: 2px solid transparent;
    padding: 8px 14px; margin-right: 4px; font-size: 14px; font-weight: 500;
}
QTabBar::tab:hover { color: @onSurface; }
QTabBar::tab:selected { color: @primary; border-bottom-color: @primary; font-weight: 600; }

QToolTip {
    background: @surface; color: @onSurface; border: 1px solid @outline;
    padding: 6px 8px; font-size: 12px;
}

QPushButton {
    min-height: 42px; padding: 0 18px; border-radius: 10px;
    border: 1px solid @outline; background: transparent; color: @onSurface;
    font-size: 15px; font-weight: 600;
}
QPushButton:hover { background: @hoverFill; }
QPushButton:pressed { background: @pressedFill; }
QPushButton[focusRing="true"]:focus { border-color: @focusBorder; }
QPushButton:disabled { color: @disabledText; border-color: @disabledFill; background: transparent; }

QPushButton[variant="filled"] {
    min-height: 44px; border: none; background: @filled; color: @white;
}
QPushButton[variant="filled"]:hover { background: @filledHover; }
QPushButton[variant="filled"]:pressed { background: @filledPressed; }
QPushButton[variant="filled"][focusRing="true"]:focus { border: 2px solid @filledFocus; min-height: 40px; }
QPushButton[variant="filled"]:disabled { background: @disabledFill; color: @disabledText; }
QPushButton[variant="filled"][busy="true"]:disabled { background: @filled; }

QPushButton[variant="danger"] {
    min-height: 44px; border: none; background: @danger; color: @onDanger;
}
QPushButton[variant="danger"]:hover { background: @dangerHover; }
QPushButton[variant="danger"]:pressed { background: @dangerPressed; }
QPushButton[variant="danger"][focusRing="true"]:focus { border: 2px solid @filledFocus; min-height: 40px; }
QPushButton[variant="danger"]:disabled { background: @disabledFill; color: @disabledText; }
QPushButton[variant="danger"][busy="true"]:disabled { background: @danger; }

QPushButton[variant="text"] {
    min-height: 40px; padding: 0 12px; border: none; background: transparent; color: @primary;
}
QPushButton[variant="text"]:hover { background: @primaryHover; }
QPushButton[variant="text"]:pressed { background: @primarySoft; }
QPushButton[variant="text"][focusRing="true"]:focus { background: @primaryHover; }
QPushButton[variant="text"]:disabled { color: @disabledText; background: transparent; }

QPushButton[variant="chip"] {
    min-height: 30px; padding: 0 12px; border-radius: 8px; font-size: 13px; font-weight: 500;
}
QPushButton[variant="chip"]:checked { background: @primarySoft; border-color: @primary; color: @primary; }
QPushButton[variant="text"][tone="destructive"] { color: @danger; }
QPushButton[role="selectField"] {
    text-align: left; padding: 0 14px; font-weight: 400; background: @surface;
    border: 1px solid @inputBorder; border-radius: 10px;
}
QPushButton[role="selectField"]:hover { border-color: @focusBorder; }
QPushButton[role="pill"] { min-height: 36px; padding: 0 10px; border-radius: 18px; }
QPushButton[role="roundIcon"] { padding: 0; border-radius: 20px; min-height: 40px; color: @onSurface; }
QPushButton[role="bareRound"] { border: none; padding: 0; border-radius: 22px; min-height: 0; }
QPushButton[role="squareIcon"] { min-height: 36px; padding: 0; }
QPushButton[role="roundSmall"] { padding: 0; min-height: 36px; border-radius: 18px; }
QPushButton[role="compactButton"] { min-height: 36px; max-height: 36px; }
QPushButton[role="leadingIcon"] { padding-left: 34px; }
QPushButton[role="leadingIconWide"] { padding-left: 38px; }

QLineEdit, QTextEdit, QPlainTextEdit {
    background: @surface; color: @onSurface; border: 1px solid @inputBorder; border-radius: 10px;
    padding: 14px; font-size: 14px;
    selection-background-color: @primary; selection-color: @white;
}
QTextEdit, QPlainTextEdit { padding: 8px; }
QLineEdit:focus { border: 2px solid @focusBorder; padding: 13px; }
QTextEdit:focus, QPlainTextEdit:focus { border: 2px solid @focusBorder; padding: 7px; }
QLineEdit[error="true"], QTextEdit[error="true"], QPlainTextEdit[error="true"] { border-color: @error; }
QLineEdit[uncertain="true"]:enabled:!focus { border: 2px solid #F59E0B; padding: 13px; }
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled { color: @disabledText; background: @hoverFill; }
QLineEdit[role="compact"] { padding: 8px 12px; }
QLineEdit[role="compact"]:focus { padding: 7px 11px; }
QLineEdit[role="hiddenInput"] {
    background: transparent; border: none; color: transparent; padding: 0;
    selection-background-color: transparent; selection-color: transparent;
}

QComboBox, QAbstractSpinBox {
    background: @surface; color: @onSurface; border: 1px solid @inputBorder; border-radius: 10px;
    padding: 10px 14px; font-size: 14px; min-height: 24px;
}
QComboBox:focus, QAbstractSpinBox:focus { border-color: @focusBorder; }
QComboBox:disabled, QAbstractSpinBox:disabled { color: @disabledText; }
QComboBox::drop-down { border: none; width: 28px; }
QComboBox::down-arrow { image: url(:/bexlora/theme/combo_arrow_@arrowMode.svg); width: 12px; height: 12px; }
QComboBox::down-arrow:disabled { image: none; }
QComboBox QAbstractItemView {
    background: @surface; color: @onSurface; border: 1px solid @outline;
    selection-background-color: @primarySoft; selection-color: @onSurface; outline: none;
}
/* The cells of a dense table row (a goods-receipt line): narrow fields and selects. */
QLineEdit[role="dense"] { padding: 4px 5px; font-size: 12px; border-radius: 8px; }
QLineEdit[role="dense"]:focus { padding: 3px 4px; }
QComboBox[role="dense"] { padding: 4px 2px 4px 5px; font-size: 12px; border-radius: 8px; min-height: 18px; }
QComboBox[role="dense"]::drop-down { width: 14px; }
QLabel[role="cellAmount"] { font-size: 13px; font-weight: 700; color: @onSurface; }
QLabel[role="linkChip"] { font-size: 11px; font-weight: 600; color: @primary; background: transparent; }

QLabel[role="title"] { font-size: 20px; font-weight: 600; color: @onSurface; }
QLabel[role="dialogTitle"] { font-size: 18px; font-weight: 600; color: @onSurface; }
QLabel[role="heading"] { font-size: 16px; font-weight: 600; color: @onSurface; }
QLabel[role="secondary"] { color: @secondaryText; }
QLabel[role="secondary"][overStock="true"] { color: @warning; }
QLabel[role="inputLabel"] { font-size: 13px; font-weight: 500; color: @secondaryText; }
QLabel[role="caption"] { font-size: 12px; color: @secondaryText; }
QLabel[role="error"] { font-size: 13px; color: @error; }
QLabel[role="pageTitle"] { font-size: 28px; font-weight: 600; }
QLabel[role="largeTitle"] { font-size: 22px; font-weight: 600; }
QLabel[role="bannerTitle"] { font-size: 15px; font-weight: 600; }
QLabel[role="boldTitle"] { font-size: 18px; font-weight: 700; }
QLabel[role="lead"] { font-size: 16px; }
QLabel[role="greeting"] { font-size: 16px; font-weight: 500; }
QLabel[role="body"] { font-size: 14px; color: @onSurface; }
QLabel[role="secondaryBody"] { font-size: 14px; color: @secondaryText; }
QLabel[role="secondarySmall"] { font-size: 13px; color: @secondaryText; }
QLabel[role="alert"] { color: @error; }
QLabel[role="danger"] { color: @danger; }
QLabel[role="groupTitle"] { font-size: 11px; font-weight: 600; letter-spacing: 0.6px; color: @secondaryText; }
QLabel[role="serverTag"] { color: #FE813A; font-size: 11px; }
QLabel[role="onBrand"] { color: @white; }
QLabel[role="hint"] { font-size: 14px; color: @hint; }
QLabel[role="strong"] { font-weight: 600; }
QLabel[role="medium"] { font-weight: 500; }
QLabel[role="heavy"] { font-weight: 700; }
QLabel[role="emphasis"] { font-size: 14px; font-weight: 600; }
QLabel[role="brandHeadline"] { color: @white; font-size: 34px; font-weight: 600; }
QLabel[role="brandLine"] { color: rgba(255, 255, 255, 179); font-size: 16px; }
QLabel[role="action"] { font-weight: 500; color: @primary; }
QToolButton[role="imageAction"] { background: @surface; color: @primary; border: 1px solid @outline; border-radius: 22px; }
QToolButton[role="imageAction"]:disabled { color: @disabledText; }
QLabel[role="positiveNote"] { font-size: 12px; font-weight: 600; color: @success; }
QLabel[role="negativeNote"] { font-size: 12px; font-weight: 600; color: @error; }
QLabel[role="neutralNote"] { font-size: 12px; font-weight: 600; color: @secondaryText; }
QLabel[role="primaryStrong"] { font-weight: 600; color: @primary; }
QLabel[role="flag"] { font-size: 22px; }
QLabel[role="inputPrefix"] { background: transparent; font-size: 14px; }
QLabel[role="badge"] {
    font-size: 11px; font-weight: 600; color: @primary; background: @primaryTint;
    padding: 2px 6px; border-radius: 6px;
}
QLabel[role="errorBadge"] {
    font-size: 11px; font-weight: 600; color: @white; background: @error; padding: 1px 6px; border-radius: 8px;
}
QLabel[role="countdown"] {
    background: @faintFill; border-radius: 6px; padding: 4px 10px; font-size: 14px; font-weight: 500;
}
QFrame[role="divider"] { background: @outline; border: none; min-height: 1px; max-height: 1px; }

CardFrame { background: @surface; border: 1px solid @outline; border-radius: 12px; }
CardFrame[clickable="true"]:hover { border-color: @primary; }
DialogFrame { background: @surface; border: 1px solid @dialogBorder; border-radius: 16px; }
Toast { border: none; border-radius: 10px; }
Toast[kind="success"] { background: @success; }
Toast[kind="error"] { background: @danger; }
Toast QLabel { color: @white; font-size: 14px; font-weight: 500; background: transparent; }
Toast[kind="error"] QLabel { color: @onDanger; }
Toast QPushButton#toastAction { color: @white; background: transparent; border: none; font-size: 14px; font-weight: 700; padding: 0 4px; }

QToolButton[role="iconButton"] { border: none; border-radius: 16px; background: transparent; }
QToolButton[role="iconButton"]:hover { background: rgba(127,127,127,0.12); }
QToolButton[role="iconButton"][tone="destructive"] { color: @danger; }
QToolButton[role="iconButton"][tone="warning"] { color: @attention; }
QToolButton[role="inputEye"] { border: none; background: transparent; color: @secondaryText; }
QListWidget[role="plainList"] { background: transparent; outline: none; }
QListWidget[role="plainList"]::item { border-radius: 8px; }

QScrollArea { background: transparent; border: none; }
QScrollArea[role="clearScroll"] > QWidget > QWidget { background: transparent; }
QFrame[role="gateCard"] { background: @surface; border-radius: 16px; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: @scrollHandle; border-radius: 3px; min-height: 32px; }
QScrollBar::handle:horizontal { background: @scrollHandle; border-radius: 3px; min-width: 32px; }
QScrollBar::handle:hover { background: @scrollHandleHover; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

QPushButton[menuIndicator="false"]::menu-indicator, QToolButton[menuIndicator="false"]::menu-indicator { image: none; width: 0; }
QTableView[role="ruledTable"]::item { padding: 0 12px; border-bottom: 1px solid palette(midlight); }
QFrame[role="outlinedBox"] { border: 1px solid palette(mid); border-radius: 10px; }
QFrame[role="outlinedRow"] { border: 1px solid palette(mid); border-radius: 8px; }
QLabel[role="columnHead"] { font-size: 13px; font-weight: 600; color: @secondaryText; }
QLabel[role="headline"] { font-size: 24px; font-weight: 600; }
QLabel[role="displayAmount"] { font-size: 24px; font-weight: 700; }
QLabel[role="tinyCaption"] { font-size: 11px; color: @secondaryText; }
QPushButton[role="largeAction"] { font-size: 16px; font-weight: 700; }

QMenu { background: @surface; color: @onSurface; border: 1px solid @outline; padding: 6px; }
QMenu::item { padding: 8px 16px; border-radius: 6px; }
QMenu::item:selected { background: @hoverFill; }
QMenu::separator { height: 1px; background: @outline; margin: 6px 4px; }

/* Tones come last: on a label or button they win over its role's and variant's colours, in every
   state. */
QLabel[tone="danger"] { color: @danger; }
QLabel[tone="positive"] { color: @positive; }
QLabel[tone="caution"] { color: @caution; }
QLabel[tone="primary"] { color: @primary; }
QLabel[tone="warning"] { color: @warning; }
QLabel[tone="uncertain"] { color: #B54708; }
QLabel[tone="muted"] { color: @muted; }
QLabel[tone="secondary"] { color: @secondaryText; }
QLabel[tone="telegram"] { color: @telegram; }
QPushButton[tone="danger"], QPushButton[tone="danger"]:disabled { color: @danger; }
QPushButton[tone="caution"], QPushButton[tone="caution"]:disabled { color: @caution; }
QPushButton[tone="dangerOutline"], QPushButton[tone="dangerOutline"]:focus, QPushButton[tone="dangerOutline"]:disabled {
    color: @danger; border-color: @danger;
}
QPushButton[tone="positiveFill"], QPushButton[tone="positiveFill"]:hover, QPushButton[tone="positiveFill"]:pressed,
QPushButton[tone="positiveFill"]:disabled, QPushButton[variant="filled"][tone="positiveFill"][focusRing="true"]:focus,
QPushButton[variant="filled"][tone="positiveFill"][busy="true"]:disabled {
    background: @positive; border-color: @positive; color: @white;
}
QPushButton[fadeDisabled="true"]:disabled, QPushButton[variant="filled"][tone="positiveFill"][fadeDisabled="true"][busy="true"]:disabled {
    background: @positiveFaded;
}
QPushButton[tone="infoFill"], QPushButton[tone="infoFill"]:hover, QPushButton[tone="infoFill"]:pressed,
QPushButton[tone="infoFill"]:disabled, QPushButton[variant="filled"][tone="infoFill"][focusRing="true"]:focus,
QPushButton[variant="filled"][tone="infoFill"][busy="true"]:disabled {
    background: @info; border-color: @info; color: @white;
}
QPushButton[tone="infoFill"][fadeDisabled="true"]:disabled {
    background: @infoFaded;
}
QPushButton[tone="dangerFill"], QPushButton[tone="dangerFill"]:hover, QPushButton[tone="dangerFill"]:pressed,
QPushButton[tone="dangerFill"]:disabled, QPushButton[tone="dangerFill"][focusRing="true"]:focus,
QPushButton[tone="dangerFill"][busy="true"]:disabled {
    background: @danger; border-color: @danger; color: @white;
}
QPushButton[tone="telegramFill"], QPushButton[tone="telegramFill"]:hover, QPushButton[tone="telegramFill"]:pressed,
QPushButton[tone="telegramFill"]:disabled, QPushButton[tone="telegramFill"][focusRing="true"]:focus,
QPushButton[tone="telegramFill"][busy="true"]:disabled {
    background: @telegram; border-color: @telegram; color: @white;
}
/* A repayment's save button: green, and faded without a border while it cannot save. */
QPushButton[tone="repayment"], QPushButton[tone="repayment"]:hover, QPushButton[tone="repayment"]:pressed,
QPushButton[tone="repayment"][focusRing="true"]:focus {
    background: @positive; border-color: @positive; color: @white;
}
QPushButton[tone="repayment"]:disabled, QPushButton[tone="repayment"][busy="true"]:disabled {
    background: @positiveDim; border-color: transparent; color: @white;
}
/* A sale that still needs a client: drawn muted but left enabled, so a press says why. */
QPushButton[muted="true"], QPushButton[muted="true"]:hover, QPushButton[muted="true"]:pressed,
QPushButton[muted="true"]:disabled, QPushButton[muted="true"][focusRing="true"]:focus,
QPushButton[muted="true"][busy="true"]:disabled {
    background: #5C3B8D; border-color: #5C3B8D; color: #B5B5B5;
}

/* Boxes on a faint tint of a tone. */
QFrame[tint="primary"] { background: @primaryFaint; border-radius: 8px; }
QFrame[tint="telegram"] { background: @telegramFaint; border-radius: 8px; }
QFrame[tint="caution"] { background: @cautionSoft; border-radius: 8px; }
CardFrame[tint="positive"] { background: @positiveFaint; border: none; }
CardFrame[tint="danger"] { background: @dangerFaint; border: none; }
CardFrame[tint="muted"] { background: @mutedFaint; border: none; }
CardFrame[current="true"] { border: 1px solid @primary; }

/* Round glyph buttons on a wash of their tone. */
QToolButton[role="roundAction"] { border: none; border-radius: 17px; }
QToolButton[role="roundAction"][tone="primary"] { color: @primary; background: @primaryWash; }
QToolButton[role="roundAction"][tone="telegram"] { color: @telegram; background: @telegramWash; }
QToolButton[role="roundAction"][tone="positive"] { color: @positive; background: @positiveWash; }
QToolButton[role="roundAction"][tone="danger"] { color: @danger; background: @dangerWash; }
QToolButton[role="avatar"] { border: none; border-radius: 26px; color: @primary; background: @primaryWash; }
QToolButton[role="avatar"]::menu-indicator { image: none; width: 0; }
QToolButton[role="imageRemove"] { background: rgba(0, 0, 0, 150); color: @white; border-radius: 10px; }

/* Bare views inside a card: no fill, frame or padding of their own. */
QTextEdit[role="bareText"], QTextEdit[role="bareText"]:focus { background: transparent; border: none; padding: 0; }
QListView[role="clearList"] { background: transparent; }
QWidget[role="orderCard"] { border: 1px solid palette(midlight); border-radius: 10px; }
)"_s;
    // Before the colours: no colour token is a prefix of it.
    sheet.replace(u"@arrowMode"_s, dark ? u"dark"_s : u"light"_s);
    // Each pass replaces every occurrence of one token. What css() writes contains no @, so a
    // colour already put in cannot be taken for a later token.
    for (const auto& [token, colour] : tokens) sheet.replace(QLatin1StringView(token), css(colour));
    return sheet;
}

// The record of what apply() last installed. It is compared with the wanted state to skip needless
// work and is the source for AppTheme's getters.
struct Applied {
    // Empty until the first apply() that finds an application, which is how "nothing applied yet"
    // is told apart from "light applied"; readers fall back to Light.
    std::optional<Brightness> brightness;
    QString fontFamily;
    // The factor the installed sheet was built with, which may lag behind theme::textScale() until
    // the next apply().
    double textScale = 1.0;
    // Starts with the light colours so that AppTheme::colors() has usable values before any theme
    // is applied.
    ThemeColors colors = ThemeColors::light();
    // Set once the application has its AppStyle, and not cleared again, so later theme changes
    // keep that style object.
    bool styleSet = false;
};

// The record is built on the first call, so code running during static initialisation can ask for
// it too. Callers get a reference to the one instance, and apply() writes through it.
Applied& applied() {
    static Applied a;
    return a;
}

}  // namespace

// Fills in every colour of the light theme by hand. Page and cards differ slightly here, 0xF9FAFB
// against white, while surface and surfaceLowest are the same white.
ThemeColors ThemeColors::light() {
    ThemeColors c;
    c.outline = QColor(0xEAECF0);
    c.secondaryText = QColor(0x667085);
    c.background = QColor(0xF9FAFB);
    c.surfaceLowest = QColor(Qt::white);
    c.surface = QColor(Qt::white);
    c.onSurface = QColor(0x1D1D1D);
    c.primary = QColor(0x6938EF);
    c.error = QColor(0xB42318);
    c.inputBorder = QColor(0xD0D5DD);
    c.focusBorder = QColor(0x6938EF);
    c.hint = QColor(0x98A2B3);
    c.filledButton = QColor(0x6938EF);
    // The success green comes from AppColors, where it is one constant for both themes, so toasts
    // and painted widgets show the same tone.
    c.success = AppColors::positive();
    c.onDanger = QColor(Qt::white);
    return c;
}

// The dark counterpart of light(); a colour added to one has to be given a value in the other, or
// the sheet and palette for that theme get an invalid colour.
ThemeColors ThemeColors::dark() {
    ThemeColors c;
    c.outline = QColor(0x343B43);
    c.secondaryText = QColor(0x98A2B3);
    c.background = QColor(0x15202B);
    c.surfaceLowest = QColor(0x1C232C);
    c.surface = QColor(0x202932);
    c.onSurface = QColor(Qt::white);
    // Primary is used for text and thin marks, so it is lightened against the dark background. The
    // fill of solid buttons is a separate colour for that reason.
    c.primary = QColor(0xB9A8FF);
    c.error = QColor(0xFF7B72);
    // Copied from the outline, which therefore has to be assigned first.
    c.inputBorder = c.outline;
    c.focusBorder = QColor(0x6938EF);
    c.hint = QColor(0x98A2B3);
    // Stays the light theme's deep purple because the sheet writes white on filled buttons, which
    // the pale primary above would make hard to read.
    c.filledButton = QColor(0x6938EF);
    c.success = AppColors::positive();
    // White on the dark theme's light red reads at 2.5:1; this dark text at 6.7:1.
    c.onDanger = QColor(0x1D1D1D);
    return c;
}

// Returns a fresh value, not the colours in force; those come from AppTheme::colors().
ThemeColors ThemeColors::of(Brightness brightness) { return brightness == Brightness::Dark ? dark() : light(); }

namespace {

// "font-size: 14px" at the text factor in force.
QString scaleFontSizes(QString sheet) {
    // At the regular factor the sheet is already right, so the search and the copy are skipped.
    if (theme::textScale() == 1.0) return sheet;
    // Compiled once and kept for later calls. The pattern takes whole pixel sizes and nothing
    // else, so paddings, radii and minimum heights keep their values at any text factor, and a
    // font size written as a fraction or in points would not be scaled.
    static const QRegularExpression size(u"font-size:\\s*(\\d+)px"_s);
    QString out;
    out.reserve(sheet.size());
    // Marks the end of the text already copied. In "color: red; font-size: 14px; padding: 0" the
    // match runs from 12 to 27: the first 12 characters are copied, the new size is written, from
    // becomes 27, and the rest follows after the loop.
    qsizetype from = 0;
    for (auto it = size.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(sheet).mid(from, m.capturedStart() - from);
        out += u"font-size: %1px"_s.arg(theme::scaledPixels(m.captured(1).toInt()));
        from = m.capturedEnd();
    }
    // Carries over what stands after the last match, or the whole sheet when there was none.
    out += QStringView(sheet).mid(from);
    return out;
}

// Fonts set in code keep the size they were asked for at the regular factor, so changing the
// factor twice never drifts by rounding. The sizes are taken before the sheet is applied again
// (re-polishing hands widgets back the fonts they had under the old sheet) and set after it.
QList<std::pair<QPointer<QWidget>, double>> codeFontBases(double from) {
    // Key of the dynamic property in which each widget carries its unscaled size, so the value
    // lives and dies with the widget.
    static const char* const baseKey = "bexloraBaseFontPx";
    // Guarded pointers, because the list is held across a whole restyle and a widget may be
    // deleted in the meantime.
    QList<std::pair<QPointer<QWidget>, double>> out;
    for (QWidget* w : QApplication::allWidgets()) {
        // Widgets without a font of their own get the new size from the application font or the
        // sheet, so scaling them here would count the factor twice. Those carrying the fixed-font
        // property are left at their size on purpose.
        if (!w->testAttribute(Qt::WA_SetFont) || w->property(theme::fixedFontProperty).toBool()) continue;
        const int px = w->font().pixelSize();
        // A font set in points reports a pixel size of -1 and is left alone.
        if (px <= 0) continue;
        QVariant base = w->property(baseKey);
        if (!base.isValid()) {
            // Worked out the first time a widget is seen and then reused, and kept as a fraction:
            // 18 px found at 1.25 is stored as 14.4. With a base of 13, going to 1.25 gives 16 and
            // on to 1.5 gives 20; scaling the rounded 16 instead would give 19.
            base = px / from;
            w->setProperty(baseKey, base);
        }
        out.push_back({QPointer<QWidget>(w), base.toDouble()});
    }
    return out;
}

// Second half of the job begun by codeFontBases(): each size is computed from the stored base and
// the new factor, not from the size now shown.
void rescaleWidgetFonts(const QList<std::pair<QPointer<QWidget>, double>>& bases, double to) {
    for (const auto& [w, base] : bases) {
        // The widget was destroyed after the list was made.
        if (!w) continue;
        // Starts from the font the widget has now, so family, weight and style are kept and the
        // size alone changes.
        QFont f = w->font();
        // Rounds to the nearest pixel and stops at 1, since Qt rejects a pixel size of zero or
        // less.
        const int px = std::max(1, int(std::lround(base * to)));
        // Setting a font makes a widget lay itself out again, so one that already has the right
        // size is passed over.
        if (px == f.pixelSize()) continue;
        f.setPixelSize(px);
        w->setFont(f);
    }
}

}  // namespace

// Puts the pieces of a theme together without installing anything. The sheet is scaled by the text
// factor in force at this moment, so a ThemeData kept across a change of factor has outdated font
// sizes.
ThemeData AppTheme::build(Brightness brightness, const ThemeColors& colors) {
    return ThemeData{brightness, colors, buildPalette(colors, brightness),
                     scaleFontSizes(buildStyleSheet(colors, brightness))};
}

ThemeData AppTheme::light() { return build(Brightness::Light, ThemeColors::light()); }
ThemeData AppTheme::dark() { return build(Brightness::Dark, ThemeColors::dark()); }
// Builds the palette and the full sheet anew on each call, which is why apply() checks for a
// change before it comes here.
ThemeData AppTheme::of(Brightness brightness) { return brightness == Brightness::Dark ? dark() : light(); }

// Makes the given brightness the theme in force. Calling it again with nothing changed costs
// little, because it returns before any sheet is built or widget polished.
void AppTheme::apply(Brightness brightness, QApplication* app) {
    // The cast gives null when there is no application object or when it is not a widget
    // application.
    if (!app) app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Done ahead of both returns below: painted widgets get the right colours even without a
    // QApplication, and repaints set off by the installation already read the new ones.
    AppColors::setBrightness(brightness);
    Applied& state = applied();
    if (!app) return;
    const QString family = theme::uiFontFamily();
    // All four must match to skip the work. Family and text factor count because they can change
    // while the brightness stays the same, and styleSet makes the first call go through. The exact
    // comparison of factors works because the stored one is a plain copy.
    if (state.brightness == brightness && state.styleSet && state.fontFamily == family &&
        state.textScale == theme::textScale())
        return;
    const ThemeData theme = of(brightness);
    // The record is updated before anything is installed, so a widget that answers one of the
    // resulting change events by asking colors() or brightness() gets the new theme and not the
    // previous one.
    state.brightness = brightness;
    state.fontFamily = family;
    state.textScale = theme::textScale();
    state.colors = theme.colors;
    // Created after the early returns and alive to the end of the function, so it spans the
    // installation steps and nothing else.
    const WidgetTreeWatch watch("theme");
    // The style does not depend on the theme, so it is installed a single time; replacing it on
    // each switch would polish every widget once more for no gain. QApplication takes ownership of
    // the object.
    if (!state.styleSet) {
        QApplication::setStyle(new AppStyle());
        state.styleSet = true;
    }
    // The default for text whose font neither the sheet nor the code sets.
    QApplication::setFont(theme::uiFont(14));
    QApplication::setPalette(theme.palette);
    // The sheet comes last, so the polishing it sets off finds the new style, font and palette in
    // place.
    app->setStyleSheet(theme.styleSheet);
}

// Changes the text factor while widgets may already be on screen. Three kinds of size have to
// follow: those in the sheet, those set on widgets in code, and those that painted widgets look up
// when they paint.
void AppTheme::setTextScale(double factor, QApplication* app) {
    if (!app) app = qobject_cast<QApplication*>(QCoreApplication::instance());
    const double before = theme::textScale();
    theme::setTextScale(factor);
    // Read back instead of using the argument, so the comparison and the rescaling go by the
    // factor that theme really holds after the call.
    const double after = theme::textScale();
    // The factor stays stored in either case. Without an application there is nothing to restyle
    // yet, and with an unchanged factor the sizes are right already.
    if (!app || before == after) return;
    // Has to come before apply(): widgets without a recorded base have it computed from the size
    // they show at the old factor, and polishing could alter that size.
    const auto bases = codeFontBases(before);
    // Before the first theme there is no sheet to rebuild, and the later first apply() picks up
    // the new factor by itself. Otherwise the brightness is kept, and the changed factor is what
    // carries apply() past its nothing-changed return.
    if (applied().styleSet) apply(applied().brightness.value_or(Brightness::Light), app);
    const WidgetTreeWatch watch("text size");
    // Runs after the new sheet is in, so polishing cannot undo the sizes it sets.
    rescaleWidgetFonts(bases, after);
    // Painted widgets read their fonts at the next paint.
    for (QWidget* w : QApplication::topLevelWidgets()) w->update();
}

// Lets a widget's event handler recognise the moments to refresh colours it derived from the
// theme. One switch can raise more than one of these events, so the handler should bear being run
// repeatedly. The event must not be null, and a font change by itself does not count.
bool isThemeChange(const QEvent* event) {
    const QEvent::Type t = event->type();
    return t == QEvent::PaletteChange || t == QEvent::ApplicationPaletteChange || t == QEvent::StyleChange;
}

// Refers to the record itself, so the values behind a kept reference change at the next apply();
// copy them if the old ones are needed.
const ThemeColors& AppTheme::colors() { return applied().colors; }

// Gives Light until apply() has run with an application. AppColors::brightness() also follows
// calls made without one, so the two can differ at that stage.
Brightness AppTheme::brightness() { return applied().brightness.value_or(Brightness::Light); }
