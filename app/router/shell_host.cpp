#include "router/shell_host.h"

#include <QtWidgets/QStackedLayout>

using namespace Qt::StringLiterals;

ShellHost::ShellHost(QWidget* parent) : QWidget(parent) {
    setObjectName(u"shellHost"_s);
    pages_ = new QStackedLayout(this);
    pages_->setContentsMargins(0, 0, 0, 0);
}

void ShellHost::addPage(QWidget* page) { pages_->addWidget(page); }

void ShellHost::removePage(QWidget* page) { pages_->removeWidget(page); }

void ShellHost::showPage(QWidget* page, const QString& location) {
    location_ = location;
    pages_->setCurrentWidget(page);
}

QWidget* ShellHost::currentPage() const { return pages_->currentWidget(); }
