/*
 * Builds the statistics' notice for missing rights and their error panel. The error view takes one
 * of two forms at construction and keeps it, so either full_ or the compact pair of pointers is
 * set and the methods branch on full_. In both classes retranslate() writes the texts, on
 * construction and again when the language changes; setError() uses it as well.
 */
#include "features/statistics/presentation/stats_panels.h"

#include "features/statistics/statistics_texts.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/icon_widget.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace stats {

StatsNoAccess::StatsNoAccess(QString message, QWidget* parent)
    : GlyphNotice(icons::lock, parent), message_(std::move(message)) {
    setObjectName(u"statsNoAccess"_s);
    QFont bold = title()->font();
    bold.setWeight(QFont::DemiBold);
    title()->setFont(bold);
    // Decided once here, as the message does not change after construction.
    text()->setVisible(!message_.isEmpty());
    // The lock in the muted colour, read at each paint so a theme change follows.
    if (auto* lock = findChild<IconWidget*>()) lock->setColor([] { return AppTheme::colors().secondaryText; });
    retranslate();
}

void StatsNoAccess::retranslate() { setTexts(StatsStrings::noPermission(), message_); }

void StatsNoAccess::changeEvent(QEvent* event) {
    GlyphNotice::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// The failure is put into words at the time of the call, so asking again after a language change
// gives the new language. Any other error keeps the text it came with.
QString statsErrorText(const StatsError& error) {
    if (const ApiFailure* failure = std::get_if<ApiFailure>(&error)) return localizedMessage(*failure);
    return std::get<QString>(error);
}

StatsErrorView::StatsErrorView(StatsError error, std::function<void()> onRetry, bool compact, QWidget* parent)
    : QWidget(parent), error_(std::move(error)), onRetry_(std::move(onRetry)) {
    setObjectName(u"statsErrorView"_s);
    // Calling an empty std::function throws, so a view without a handler ignores the press. Both
    // forms use this same lambda.
    auto retry = [this] {
        if (onRetry_) onRetry_();
    };
    if (compact) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new IconWidget(
                           icons::errorOutline, 18, [] { return AppColors::errorColor(); }, this),
                       0, Qt::AlignVCenter);
        compactText_ = new ClampedLabel(2, this);
        compactText_->setObjectName(u"statsErrorText"_s);
        // Without this, a message containing tags could be taken for rich text.
        compactText_->setTextFormat(Qt::PlainText);
        row->addWidget(compactText_, 1);
        compactRetry_ = new AppButton(AppButton::Variant::Text, this);
        compactRetry_->setObjectName(u"statsErrorRetry"_s);
        connect(compactRetry_, &QPushButton::clicked, this, retry);
        row->addWidget(compactRetry_);
    } else {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        // Starts with no message; retranslate() below fills it in.
        full_ = new ErrorView(QString(), retry, this);
        column->addWidget(full_);
    }
    retranslate();
}

// Replaces the error only: the form and the retry handler stay.
void StatsErrorView::setError(StatsError error) {
    error_ = std::move(error);
    retranslate();
}

QString StatsErrorView::text() const { return statsErrorText(error_); }

AppButton* StatsErrorView::retryButton() const { return full_ ? full_->retryButton() : compactRetry_; }

void StatsErrorView::retranslate() {
    if (full_) {
        full_->setMessage(text());
        return;
    }
    compactText_->setText(text());
    compactRetry_->setText(StatsChartText::retry());
}

void StatsErrorView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

}  // namespace stats
