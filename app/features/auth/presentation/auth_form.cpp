#include "features/auth/presentation/auth_form.h"

#include "features/auth/presentation/phone_input.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/labels.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

namespace {
constexpr char16_t visibilityGlyph = 0xe8f4;
constexpr char16_t visibilityOffGlyph = 0xe8f5;
}  // namespace

namespace authform {

QLabel* title(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setObjectName(u"pageTitle"_s);
    l->setStyleSheet(u"font-size: 28px; font-weight: 600;"_s);
    return l;
}

QLabel* line(QWidget* parent, int pixelSize, bool secondary) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (secondary) l->setProperty("role", u"secondary"_s);
    l->setStyleSheet(u"font-size: %1px;"_s.arg(pixelSize));
    return l;
}

QLabel* errorLine(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(u"errorText"_s);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setProperty("role", u"error"_s);
    l->hide();
    return l;
}

void setError(QLabel* label, const std::optional<QString>& text) {
    label->setText(text.value_or(QString()));
    label->setVisible(text && !text->isEmpty());
}

bool isThemeChange(const QEvent* event) {
    const QEvent::Type t = event->type();
    return t == QEvent::PaletteChange || t == QEvent::ApplicationPaletteChange || t == QEvent::StyleChange;
}

QIcon glyphIcon(char16_t glyph, int pixelSize, const QColor& colour) {
    QPixmap pixmap(pixelSize * 2, pixelSize * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(colour);
    p.setFont(theme::iconFont(pixelSize));
    p.drawText(QRect(0, 0, pixelSize, pixelSize), Qt::AlignCenter, QString(QChar(glyph)));
    p.end();
    return QIcon(pixmap);
}

}  // namespace authform

TextField::TextField(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    label_ = plainLabel(u"inputLabel"_s, this);
    column->addWidget(label_);
    edit_ = new PrefixLineEdit(this);
    column->addWidget(edit_);
    help_ = plainLabel(u"caption"_s, this);
    help_->hide();
    column->addWidget(help_);
    error_ = plainLabel(u"error"_s, this);
    error_->hide();
    column->addWidget(error_);
}

QLineEdit* TextField::edit() const { return edit_; }
QString TextField::text() const { return edit_->text(); }
void TextField::setLabel(const QString& label) { label_->setText(label); }
void TextField::setPlaceholder(const QString& hint) { edit_->setPlaceholderText(hint); }

void TextField::setHelp(const QString& help) {
    help_->setText(help);
    help_->setVisible(!help.isEmpty());
}

void TextField::setError(const QString& message) {
    error_->setText(message);
    error_->setVisible(!message.isEmpty());
    if (edit_->property("error").toBool() != !message.isEmpty()) {
        edit_->setProperty("error", !message.isEmpty());
        repolish(edit_);
    }
}

QString TextField::error() const { return error_->isVisible() ? error_->text() : QString(); }

void TextField::makePassword() {
    if (eye_) return;
    eye_ = new QToolButton(edit_);
    eye_->setObjectName(u"eyeButton"_s);
    eye_->setCursor(Qt::PointingHandCursor);
    eye_->setFont(theme::iconFont(20));
    eye_->setAutoRaise(true);
    eye_->setFocusPolicy(Qt::NoFocus);
    eye_->setFixedSize(32, 32);
    restyle();
    connect(eye_, &QToolButton::clicked, this, [this] { setObscured(!isObscured()); });
    edit_->installEventFilter(this);
    edit_->setTextMargins(0, 0, 36, 0);
    setObscured(true);
    placeEye();
}

void TextField::restyle() {
    if (eye_)
        eye_->setStyleSheet(u"QToolButton { border: none; background: transparent; color: %1; }"_s.arg(
            AppTheme::colors().secondaryText.name()));
}

void TextField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (authform::isThemeChange(event)) restyle();
}

bool TextField::isObscured() const { return edit_->echoMode() == QLineEdit::Password; }

void TextField::setObscured(bool obscured) {
    edit_->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    // No predictive text or smart punctuation while hidden.
    edit_->setInputMethodHints(obscured ? Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData
                                        : Qt::ImhNone);
    if (eye_) eye_->setText(QString(QChar(obscured ? visibilityGlyph : visibilityOffGlyph)));
}

bool TextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::Resize) placeEye();
    return QWidget::eventFilter(watched, event);
}

void TextField::placeEye() {
    if (eye_) eye_->move(edit_->width() - eye_->width() - 8, (edit_->height() - eye_->height()) / 2);
}
