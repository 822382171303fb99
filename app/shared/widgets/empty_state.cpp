/*
 * Lays out a vertically centred column of a painted badge, a title, a message and a button. The
 * constructor builds the widgets once, and the setters then change texts and visibility, so an
 * empty message or button label hides its widget instead of rebuilding the layout. A click reaches
 * the callback stored by setAction.
 */
#include "shared/widgets/empty_state.h"

#include "shared/widgets/app_button.h"
#include "shared/widgets/layouts.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The glyph on a circle of the primary colour at low opacity.
class Badge final : public QWidget {
public:
    Badge(char16_t glyph, QWidget* parent) : QWidget(parent), glyph_(glyph) {
        setFixedSize(72, 72);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor soft = AppColors::primaryColor();
        // The tint is a little stronger on a dark background, 0.16 against 0.10.
        soft.setAlphaF(AppColors::brightness() == Brightness::Dark ? 0.16 : 0.10);
        p.setPen(Qt::NoPen);
        p.setBrush(soft);
        p.drawEllipse(rect());
        // Without the icon font the bare circle is left, because another font has no reason to
        // hold this glyph.
        if (!theme::hasIconFont()) return;
        p.setPen(AppColors::primaryColor());
        p.setFont(theme::iconFont(36));
        p.drawText(rect(), Qt::AlignCenter, QString(QChar(glyph_)));
    }

private:
    char16_t glyph_;
};
}  // namespace

EmptyState::EmptyState(char16_t glyph, const QString& title, const QString& message, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    // This stretch and the one after the button share the spare height equally, which keeps the
    // column in the middle.
    column->addStretch(1);
    column->addWidget(new Badge(glyph, this), 0, Qt::AlignHCenter);
    column->addSpacing(16);

    title_ = new QLabel(this);
    title_->setProperty("role", u"heading"_s);
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    title_->setAlignment(Qt::AlignHCenter);
    column->addLayout(centredRow(title_, 420));
    column->addSpacing(6);

    message_ = new QLabel(this);
    message_->setProperty("role", u"secondary"_s);
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignHCenter);
    column->addLayout(centredRow(message_, 420));
    column->addSpacing(16);

    action_ = new AppButton(AppButton::Variant::Filled, this);
    // Hidden explicitly, so showing the parent does not reveal a button that has no label yet.
    action_->hide();
    connect(action_, &QPushButton::clicked, this, [this] {
        // The callback is copied before the call: it may call setAction, which replaces onAction_,
        // or delete this widget while it is still running.
        if (auto fn = onAction_) fn();
    });
    column->addWidget(action_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    setTitle(title);
    setMessage(message);
}

void EmptyState::setTitle(const QString& title) { title_->setText(title); }

void EmptyState::setMessage(const QString& message) {
    message_->setText(message);
    // A hidden label takes no room, but the fixed spacings around it stay in the column.
    message_->setVisible(!message.isEmpty());
}

void EmptyState::setAction(const QString& label, std::function<void()> onAction) {
    // Visibility follows the label alone. A label with an empty callback shows a button whose
    // click does nothing.
    onAction_ = std::move(onAction);
    action_->setText(label);
    action_->setVisible(!label.isEmpty());
}

QString EmptyState::title() const { return title_->text(); }
QString EmptyState::message() const { return message_->text(); }
