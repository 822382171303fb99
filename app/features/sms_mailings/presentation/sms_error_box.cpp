/*
 * Shows why an SMS failed as up to two wrapped lines on a rounded, faintly tinted background. The
 * code and the message are kept as given, and retranslate() derives the visible texts and colours
 * from them. It runs after each setError() and again on a change of language or theme, so the
 * labels never hold the only copy of anything.
 */
#include "features/sms_mailings/presentation/sms_error_box.h"

#include "features/sms_mailings/data/sms_failure.h"
#include "shared/l10n/l10n.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mailings {

namespace {
// Plain text, so markup inside a service message is shown as typed and not interpreted.
QLabel* smsErrorLabel(QWidget* parent, QFont::Weight weight) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(theme::uiFont(12, weight));
    return label;
}
}  // namespace

SmsErrorBox::SmsErrorBox(std::optional<QString> code, std::optional<QString> message, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"smsErrorBox"_s);
    // As tall as its lines, however tall the row that holds it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(2);
    codeLabel_ = smsErrorLabel(this, QFont::DemiBold);
    codeLabel_->setObjectName(u"smsErrorCode"_s);
    reasonLabel_ = smsErrorLabel(this, QFont::Normal);
    reasonLabel_->setObjectName(u"smsErrorReason"_s);
    column->addWidget(codeLabel_);
    column->addWidget(reasonLabel_);
    // Comes last because it writes to both labels.
    setError(std::move(code), std::move(message));
}

void SmsErrorBox::setError(std::optional<QString> code, std::optional<QString> message) {
    code_ = std::move(code);
    message_ = std::move(message);
    retranslate();
}

// Asks isHidden() and not isVisible(): the latter is also false while the window has not been
// shown yet. A hidden label may still hold the text of an earlier code, so that text is not
// returned.
QString SmsErrorBox::codeLine() const { return codeLabel_->isHidden() ? QString() : codeLabel_->text(); }
QString SmsErrorBox::reasonLine() const { return reasonLabel_->text(); }

void SmsErrorBox::retranslate() {
    codeLabel_->setVisible(code_.has_value());
    if (code_) codeLabel_->setText(l10n::tr(u"Код ошибки", u"Xato kodi") + u": "_s + *code_);
    reasonLabel_->setText(smsFailureReasonText(code_, message_));
    // Setting a label's palette sends the change event to the label and not to this box, so this
    // does not call retranslate() again.
    for (QLabel* label : {codeLabel_, reasonLabel_}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, AppColors::errorColor());
        label->setPalette(palette);
    }
}

void SmsErrorBox::changeEvent(QEvent* event) {
    // A change of language or of theme (the error colour is the theme's).
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::ApplicationPaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

void SmsErrorBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(box, withAlpha(AppColors::errorColor(), 0.08));
}

}  // namespace mailings
