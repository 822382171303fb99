#include "router/placeholder_page.h"

#include "router/route.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

QWidget* makePlaceholderPage(const QString& pageName, const RouteMatch& match) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("placeholder:") + pageName);
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(pageName + QLatin1Char('\n') + match.location, page);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return page;
}
