/*
 * Switches between three pages. The constructor adds the loading page first, so the stack starts
 * on it, then the error page. Content arrives through setContent, which must come before
 * showContent, and page() derives its answer from the current widget.
 */
#include "shared/widgets/async_stack.h"

#include "shared/widgets/error_view.h"
#include "shared/widgets/spinner.h"

#include <QtWidgets/QVBoxLayout>

AsyncStack::AsyncStack(std::function<void()> retry, int spinnerDiameter, qreal spinnerStroke, QWidget* parent)
    : QStackedWidget(parent) {
    loading_ = new QWidget(this);
    auto* spinnerLayout = new QVBoxLayout(loading_);
    spinnerLayout->addWidget(new Spinner(spinnerDiameter, spinnerStroke, {}, loading_), 0, Qt::AlignCenter);
    addWidget(loading_);
    errorView_ = new ErrorView(QString(), std::move(retry), this);
    addWidget(errorView_);
}

void AsyncStack::setContent(QWidget* content) {
    // removeWidget only takes the old page off the stack; it stays alive as the stack's child.
    if (content_) removeWidget(content_);
    content_ = content;
    addWidget(content_);
}

void AsyncStack::showLoading() { setCurrentWidget(loading_); }

void AsyncStack::showError(const QString& message) {
    errorView_->setMessage(message);
    setCurrentWidget(errorView_);
}

void AsyncStack::showContent() {
    Q_ASSERT(content_);
    setCurrentWidget(content_);
}

AsyncStack::Page AsyncStack::page() const {
    if (content_ && currentWidget() == content_) return Page::Content;
    if (currentWidget() == errorView_) return Page::Error;
    return Page::Loading;
}
