/*
 * Draws the calculator and turns clicks and keystrokes into engine calls. Both kinds of input
 * become the same key strings, such as "7" or "×", and meet in press(), which passes them to
 * engine_, remembers the key for a short flash and calls refresh(). refresh() then copies the
 * engine's state to the two labels and lights the keys, so the widgets hold no arithmetic state of
 * their own. Colours come from the theme at paint time, apart from that of the pending label,
 * which sits in its palette. showCalculatorDialog() puts the widget on the overlay layer and turns
 * closeRequested into a dismissal.
 */
#include "features/calculator/presentation/calculator_dialog.h"

#include "shared/l10n/l10n.h"
#include "shared/widgets/overlay_host.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// An identifier rather than a caption: the key is painted with an icon, and press() compares
// against this string to call deleteLastDigit() instead of engine_.press().
const QString kBackspace = u"⌫"_s;

// Fills under white text: the theme's filled-button colour, which stays dark enough for white
// in the dark theme (its light primary would not).
QColor solidFill() { return AppTheme::colors().filledButton; }

// Expects the keypad signs, so "*" and "/" are not matched; keyFor() has already turned those into
// "×" and "÷".
bool isOperatorKey(const QString& k) { return k == u"÷" || k == u"×" || k == u"+" || k == u"-" || k == u"%"; }

// The header's close button: a white cross.
class CloseButton final : public QAbstractButton {
public:
    explicit CloseButton(QWidget* parent) : QAbstractButton(parent) {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A translucent white disc shows the state on the coloured header: alpha 60 while pressed,
        // 36 under the mouse, no disc otherwise.
        if (underMouse() || isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, isDown() ? 60 : 36));
            p.drawEllipse(rect());
        }
        p.setFont(theme::iconFont(22));
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QString(QChar(icons::close)));
    }
};
}  // namespace

// ---- CalculatorKey ----

CalculatorKey::CalculatorKey(QString key, Role role, QWidget* parent)
    : QAbstractButton(parent), key_(std::move(key)), role_(role) {
    setObjectName(u"calcKey"_s);
    // A click must not take the keyboard focus, since it is the dialog that handles typing.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // The caption is painted from key_ and the button's own text stays empty, so assistive tools
    // need the name set here.
    setAccessibleName(key_);
    // 60 high (the equals key 128, two rows) inside 4 pixels of space on every side.
    setFixedHeight(role == Role::Equals ? 136 : 68);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// refresh() calls this for every key after every press; the early return limits repainting to keys
// whose state changed.
void CalculatorKey::setHighlighted(bool on) {
    if (highlighted_ == on) return;
    highlighted_ = on;
    update();
}

// Colours are settled in three steps: the role gives the base fill and ink, the highlight replaces
// them, and the pressed or hover state then shades whichever fill won.
void CalculatorKey::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& c = AppTheme::colors();
    const QColor primary = AppColors::primaryColor();
    const bool dark = AppColors::brightness() == Brightness::Dark;
    QColor fill;
    QColor ink;
    switch (role_) {
    case Role::Clear:
        fill = withAlpha(AppColors::red(), 0.10);
        ink = AppColors::red();
        break;
    case Role::Operator:
        fill = withAlpha(primary, 0.10);
        ink = primary;
        break;
    case Role::Equals:
        fill = solidFill();
        ink = Qt::white;
        break;
    case Role::Digit:
    case Role::Backspace:
        fill = dark ? QColor(0x2C3640) : QColor(0xF2F4F7);
        ink = role_ == Role::Backspace ? c.secondaryText : c.onSurface;
        break;
    }
    if (highlighted_) {
        fill = solidFill();
        if (role_ != Role::Backspace) ink = Qt::white;
    }
    // QColor::darker() divides the brightness by factor/100, so a factor under 100 lightens: 80
    // gives 1.25 times the brightness in the dark theme, while 108 darkens slightly in the light
    // one. Pressed is tested first because a pressed key is usually under the mouse too.
    if (isDown())
        fill = fill.darker(dark ? 80 : 108);
    else if (underMouse())
        fill = fill.darker(dark ? 90 : 103);
    // The gap between keys comes from this inset, as the grid has no spacing. The 4 pixel rim
    // still belongs to the button and takes clicks.
    const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 12, 12);
    p.setPen(ink);
    if (role_ == Role::Backspace) {
        p.setFont(theme::iconFont(24));
        p.drawText(box, Qt::AlignCenter, QString(QChar(icons::backspace)));
    } else {
        p.setFont(theme::uiFont(20, QFont::DemiBold));
        p.drawText(box, Qt::AlignCenter, key_);
    }
}

// ---- CalculatorDialog ----

CalculatorDialog::CalculatorDialog(Clock& clock, QWidget* parent) : QWidget(parent), clock_(clock) {
    setObjectName(u"calculatorDialog"_s);
    // The dialog itself is the keyboard target; its keys, close button and display label all
    // refuse focus.
    setFocusPolicy(Qt::StrongFocus);
    setFixedWidth(dialogWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);

    // Only a container for the row: the coloured band behind it is painted by the dialog from this
    // widget's geometry.
    header_ = new QWidget(this);
    header_->setFixedHeight(60);
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(20, 0, 12, 0);
    auto* title = new QLabel(u"Bexlora Calculator"_s, header_);
    title->setTextFormat(Qt::PlainText);
    title->setFont(theme::uiFont(18, QFont::Bold));
    title->setProperty("role", u"onBrand"_s);
    close_ = new CloseButton(header_);
    close_->setObjectName(u"calcClose"_s);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    headerRow->addWidget(close_);
    column->addWidget(header_);
    connect(close_, &QAbstractButton::clicked, this, &CalculatorDialog::closeRequested);

    auto* box = new QFrame(this);
    // paintEvent() finds the frame by this name to draw its background, so the two strings must
    // match.
    box->setObjectName(u"calcDisplay"_s);
    box->setFixedHeight(100);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(16, 10, 16, 10);
    boxColumn->setSpacing(2);
    pending_ = new QLabel(box);
    pending_->setObjectName(u"calcPending"_s);
    pending_->setTextFormat(Qt::PlainText);
    pending_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pending_->setFont(theme::uiFont(18));
    // The fixed height keeps the line's place when nothing is pending, so the number below does
    // not jump.
    pending_->setFixedHeight(24);
    display_ = new QLabel(box);
    display_->setObjectName(u"calcValue"_s);
    display_->setTextFormat(Qt::PlainText);
    display_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The number can be selected with the mouse, yet the label takes no focus and typing keeps
    // going to the dialog.
    display_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    display_->setFocusPolicy(Qt::NoFocus);
    display_->setFont(theme::uiFont(32, QFont::Bold));
    boxColumn->addStretch(1);
    boxColumn->addWidget(pending_);
    boxColumn->addWidget(display_);
    auto* boxWrap = new QVBoxLayout();
    boxWrap->setContentsMargins(16, 16, 16, 16);
    boxWrap->addWidget(box);
    column->addLayout(boxWrap);

    auto* grid = new QGridLayout();
    grid->setContentsMargins(12, 0, 12, 0);
    grid->setSpacing(0);
    // The role is derived from the key string, and anything unmatched, including ".", counts as a
    // digit. The click handler copies k because the strings it refers to are gone once the
    // constructor returns.
    auto add = [&](const QString& k, int row, int col, int rowSpan = 1) {
        CalculatorKey::Role role = CalculatorKey::Role::Digit;
        if (k == u"C")
            role = CalculatorKey::Role::Clear;
        else if (k == u"=")
            role = CalculatorKey::Role::Equals;
        else if (k == kBackspace)
            role = CalculatorKey::Role::Backspace;
        else if (isOperatorKey(k))
            role = CalculatorKey::Role::Operator;
        auto* key = new CalculatorKey(k, role, this);
        grid->addWidget(key, row, col, rowSpan, 1);
        keys_ << key;
        connect(key, &QAbstractButton::clicked, this, [this, k] { press(k); });
    };
    // The last two rows have three keys each, leaving column 3 free for the tall equals key added
    // after the loop.
    const QStringList rows[] = {{u"C"_s, u"÷"_s, u"×"_s, u"%"_s},
                                {u"7"_s, u"8"_s, u"9"_s, u"+"_s},
                                {u"4"_s, u"5"_s, u"6"_s, u"-"_s},
                                {u"1"_s, u"2"_s, u"3"_s},
                                {u"0"_s, u"."_s, kBackspace}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < rows[r].size(); ++c) add(rows[r][c], r, c);
    add(u"="_s, 3, 3, 2);
    // Equal stretch gives equal columns: 380 less the two 12 pixel margins is 356, or 89 pixels
    // each.
    for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 1);
    column->addLayout(grid);

    // Both calls touch the labels, the close button or the keys, so they must follow the
    // construction above.
    retranslate();
    refresh();
}

CalculatorDialog::~CalculatorDialog() = default;

// Matches the exact key string and gives nullptr for one that is not on the keypad, such as "*".
CalculatorKey* CalculatorDialog::keyButton(const QString& key) const {
    for (CalculatorKey* k : keys_)
        if (k->key() == key) return k;
    return nullptr;
}

void CalculatorDialog::press(const QString& key) {
    // After a click elsewhere the keyboard must still reach the calculator.
    if (!hasFocus()) setFocus(Qt::OtherFocusReason);
    if (key == kBackspace)
        engine_.deleteLastDigit();
    else
        engine_.press(key);
    lastPressed_ = key;
    // The callback clears the flash only if its own key is still the latest one. With 7 and then +
    // pressed inside 120 ms, a callback for 7 would leave the flash of + alone.
    flash_ = clock_.after(flashMs, this, [this, key] {
        if (lastPressed_ == key) {
            lastPressed_.reset();
            refresh();
        }
    });
    refresh();
}

void CalculatorDialog::refresh() {
    const auto& op = engine_.pendingOperator();
    const auto& operand = engine_.operand();
    // Needs both an operator and an operand: 1250 with + gives "1 250 +", and if either is missing
    // the line is emptied.
    pending_->setText(op && operand ? CalculatorEngine::formatNumber(*operand) + u' ' + *op : QString());
    display_->setText(engine_.display());
    // Must follow setText(), because the fit is measured on the label's current text.
    fitDisplay();
    for (CalculatorKey* k : keys_) {
        // An operator stays lit as long as the engine holds it, whereas the last pressed key is
        // lit only until its flash ends. An empty lastPressed_ equals no key.
        const bool pendingOp = k->role() == CalculatorKey::Role::Operator && op && *op == k->key();
        k->setHighlighted(pendingOp || lastPressed_ == k->key());
    }
}

void CalculatorDialog::fitDisplay() {
    // Long numbers shrink to fit the box rather than being cut.
    const int available = std::max(40, display_->width() > 0 ? display_->width() : dialogWidth - 64);
    // Starts from full size each time, so the text grows back when the number gets shorter. The
    // loop steps down one pixel at a time and stops at 14 even if the text is still too wide. It
    // needs a font sized in pixels, since pixelSize() is -1 for one sized in points.
    QFont f = theme::uiFont(32, QFont::Bold);
    while (f.pixelSize() > 14 && QFontMetrics(f).horizontalAdvance(display_->text()) > available)
        f.setPixelSize(f.pixelSize() - 1);
    display_->setFont(f);
}

// The label's width depends on the layout, so the fit made during construction has to be repeated
// when the size changes.
void CalculatorDialog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitDisplay();
}

// Tries named keys first, then the numeric keypad by key code, and last the typed character, which
// follows the keyboard layout. The result is a keypad string, or nullopt for a key the calculator
// does not use.
std::optional<QString> CalculatorDialog::keyFor(const QKeyEvent* e) const {
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return u"="_s;
    if (key == Qt::Key_Backspace) return kBackspace;
    // Modifiers are not looked at here, so keyPressEvent() has to take the copy shortcut before
    // calling this, or copying would clear the number.
    if (key == Qt::Key_Delete || key == Qt::Key_C) return u"C"_s;
    if (e->modifiers() & Qt::KeypadModifier) {
        switch (key) {
        case Qt::Key_Plus: return u"+"_s;
        case Qt::Key_Minus: return u"-"_s;
        case Qt::Key_Asterisk: return u"×"_s;
        case Qt::Key_Slash: return u"÷"_s;
        case Qt::Key_Period:
        case Qt::Key_Comma: return u"."_s;
        default:
            // Digit codes are consecutive, so Key_7 less Key_0 is 7 and gives "7". Other keypad
            // keys fall through to the text test.
            if (key >= Qt::Key_0 && key <= Qt::Key_9) return QString(QChar(u'0' + (key - Qt::Key_0)));
        }
    }
    const QString t = e->text();
    // Shift or an arrow key alone yields no text, and a longer string is no single calculator key.
    if (t.size() != 1) return std::nullopt;
    const QChar c = t[0];
    if (c >= u'0' && c <= u'9') return t;
    if (c == u'.' || c == u',') return u"."_s;
    if (c == u'+' || c == u'-' || c == u'%' || c == u'=') return t;
    if (c == u'*' || c == u'x' || c == u'X' || c == u'×') return u"×"_s;
    if (c == u'/' || c == u'÷') return u"÷"_s;
    return std::nullopt;
}

// The order matters: copy, then Escape, then calculator keys. Auto-repeated events are not
// filtered, so a held digit is entered repeatedly. Anything left goes to the base class, which
// ignores it and lets it travel on to the parent.
void CalculatorDialog::keyPressEvent(QKeyEvent* event) {
    const bool copy = event->key() == Qt::Key_C && (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    if (copy) {
        QString text = engine_.display();
        // Drops the grouping spaces, so "1 234 567.5" is copied as "1234567.5".
        text.remove(u' ');
        QGuiApplication::clipboard()->setText(text);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        emit closeRequested();
        return;
    }
    if (const auto key = keyFor(event)) {
        event->accept();
        press(*key);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CalculatorDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& c = AppTheme::colors();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 20, 20);
    // The clip rounds the header's top corners along with the body, as both are filled as plain
    // rectangles.
    p.setClipPath(shape);
    p.fillRect(rect(), c.surface);
    p.fillRect(header_->geometry(), solidFill());
    // The display box: a light translucent fill inside a divider-coloured border.
    if (auto* box = findChild<QFrame*>(u"calcDisplay"_s)) {
        // The half pixel inset centres the 1 pixel pen on whole pixels, which keeps the straight
        // edges sharp. The geometry can be used directly because the frame is a direct child.
        const QRectF r = QRectF(box->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(c.outline, 1));
        p.setBrush(withAlpha(AppColors::primaryColor(), 0.04));
        p.drawRoundedRect(r, 12, 12);
    }
}

void CalculatorDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    // The pending label's colour is stored in its palette and would go stale on a theme change.
    // Setting it notifies the label, not this widget, so the handler does not trigger itself.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
        QPalette pal = pending_->palette();
        pal.setColor(QPalette::WindowText, AppTheme::colors().secondaryText);
        pending_->setPalette(pal);
    }
    QWidget::changeEvent(event);
}

// Also sets the pending label's colour, which is how the label gets it at construction.
void CalculatorDialog::retranslate() {
    close_->setToolTip(l10n::tr(u"Закрыть (Esc)", u"Yopish (Esc)"));
    QPalette pal = pending_->palette();
    pal.setColor(QPalette::WindowText, AppTheme::colors().secondaryText);
    pending_->setPalette(pal);
}

// Returns nullptr when the context has no overlay host or the host opens no dialog, so callers
// must check.
OverlayDialog* showCalculatorDialog(QWidget* context) {
    auto* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* content = new CalculatorDialog(host->clock());
    DialogOptions options;
    options.dismissible = true;
    // The content paints its own rounded surface and header, so no frame is asked for.
    options.framed = false;
    options.width = CalculatorDialog::dialogWidth;
    // Lets typing work at once, without a click first.
    options.initialFocus = content;
    OverlayDialog* dialog = host->open(content, options);
    if (!dialog) return nullptr;
    dialog->setObjectName(u"calculator"_s);
    // The guarded pointer turns null when the dialog is destroyed, so a late close request does
    // nothing.
    QPointer<OverlayDialog> guard(dialog);
    QObject::connect(content, &CalculatorDialog::closeRequested, dialog, [guard] {
        if (guard) guard->dismiss();
    });
    return dialog;
}
