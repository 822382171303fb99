/*
 * Keeps the pages in one stacked widget and remembers the location given with the page last shown.
 * A page has to be added before it is shown, since the stack switches only among widgets it holds.
 */
#include "router/shell_host.h"

#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

ShellHost::ShellHost(QWidget* parent) : ShellHost(parent, true) {}

ShellHost::ShellHost(QWidget* parent, bool layOutPages) : QWidget(parent) {
    setObjectName(u"shellHost"_s);
    pages_ = new QStackedWidget(this);
    if (layOutPages) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(pages_);
    }
}

void ShellHost::addPage(QWidget* page) { pages_->addWidget(page); }

// The stack lets go of the page without deleting it or changing its parent; deleting is left to
// the caller.
void ShellHost::removePage(QWidget* page) { pages_->removeWidget(page); }

void ShellHost::showPage(QWidget* page, const QString& location) {
    location_ = location;
    pages_->setCurrentWidget(page);
}

QWidget* ShellHost::currentPage() const { return pages_->currentWidget(); }

const Provider<ShellFactory> shellFactoryProvider([](Ref) -> ShellFactory {
    return [](ProviderContainer&, QWidget* parent) { return new ShellHost(parent); };
});
