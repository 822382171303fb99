/*
 * Builds a centred column of icon, message and retry button, and keeps the button in step with two
 * things: its enabled state follows whether a retry callback is set, its text follows the
 * localisation. A click runs the stored callback, which may be replaced at any time through
 * setOnRetry.
 */
#include "shared/widgets/error_view.h"

#include "l10n/app_localizations.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/layouts.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

ErrorView::ErrorView(const QString& message, std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent), onRetry_(std::move(onRetry)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addStretch(1);

    // The colour is handed over as a function, so it is read from AppColors when called and not
    // fixed at construction.
    icon_ = new IconWidget(
        icons::errorOutline, 36, [] { return AppColors::errorColor(); }, this);
    column->addWidget(icon_, 0, Qt::AlignHCenter);
    column->addSpacing(8);

    message_ = new QLabel(this);
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Lets the user select the error text with the mouse, to copy it.
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message_->setText(message);
    column->addLayout(centredRow(message_, 480));
    column->addSpacing(12);

    retry_ = new AppButton(AppButton::Variant::Outlined, this);
    retry_->setObjectName(u"retryButton"_s);
    // An empty std::function converts to false, which disables the button. setOnRetry repeats this
    // test whenever the callback changes.
    retry_->setEnabled(static_cast<bool>(onRetry_));
    connect(retry_, &QPushButton::clicked, this, [this] {
        // Copied first: the callback may replace it or delete this view.
        if (auto fn = onRetry_) fn();
    });
    column->addWidget(retry_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // Comes after retry_ is created, because retranslate writes to it.
    retranslate();
}

QString ErrorView::message() const { return message_->text(); }
void ErrorView::setMessage(const QString& message) { message_->setText(message); }

void ErrorView::setOnRetry(std::function<void()> onRetry) {
    onRetry_ = std::move(onRetry);
    retry_->setEnabled(static_cast<bool>(onRetry_));
}

void ErrorView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void ErrorView::retranslate() {
    // This label follows the localisation class in effect, not l10n::tr.
    const bool uzbek = dynamic_cast<const AppLocalizationsUz*>(&AppLocalizations::of(this)) != nullptr;
    // The test is for Uzbek alone, so any other localisation class gets the Russian text.
    retry_->setText(uzbek ? u"Qayta urinish"_s : u"Попробовать снова"_s);
}
