/*
 * Stacks a label, a line edit, a help line and an error line in one column, and can turn the edit
 * into a password entry. The help and error lines start hidden, and their setters show them just
 * when the text is not empty, so an unused line takes no height. Once makePassword has added the
 * eye button, the edit's echo mode is the record of whether the text is hidden, and setObscured
 * changes it together with the glyph. The eye lies over the edit outside the layout, so an event
 * filter keeps it in place.
 */
#include "shared/widgets/text_field.h"

#include "shared/widgets/labels.h"
#include "shared/widgets/prefix_line_edit.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {}  // namespace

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
    setInputError(edit_, !message.isEmpty());
}

// Answers for what is on screen: isVisible needs the parents shown too, so an error set on a field
// not yet shown reads as empty.
QString TextField::error() const { return error_->isVisible() ? error_->text() : QString(); }

void TextField::makePassword() {
    // The button doubles as the flag that this was done, so a second call adds no second eye.
    if (eye_) return;
    eye_ = new QToolButton(edit_);
    eye_->setObjectName(u"eyeButton"_s);
    eye_->setProperty("role", u"inputEye"_s);
    eye_->setCursor(Qt::PointingHandCursor);
    eye_->setFont(theme::iconFont(20));
    eye_->setAutoRaise(true);
    eye_->setFocusPolicy(Qt::NoFocus);
    eye_->setFixedSize(32, 32);
    connect(eye_, &QToolButton::clicked, this, [this] { setObscured(!isObscured()); });
    edit_->installEventFilter(this);
    edit_->setTextMargins(0, 0, 36, 0);
    setObscured(true);
    placeEye();
}

bool TextField::isObscured() const { return edit_->echoMode() == QLineEdit::Password; }

void TextField::setObscured(bool obscured) {
    edit_->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    // No predictive text or smart punctuation while hidden.
    edit_->setInputMethodHints(obscured ? Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData
                                        : Qt::ImhNone);
    if (eye_) eye_->setText(QString(QChar(obscured ? icons::visibility : icons::visibilityOff)));
}

bool TextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::Resize) placeEye();
    return QWidget::eventFilter(watched, event);
}

void TextField::placeEye() {
    // For an edit 300 wide and 44 high the eye goes to x = 300 - 32 - 8 = 260 and y = (44 - 32) /
    // 2 = 6.
    if (eye_) eye_->move(edit_->width() - eye_->width() - 8, (edit_->height() - eye_->height()) / 2);
}
