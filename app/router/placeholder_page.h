#pragma once
// The honest stand-in for a page that is not built yet: it names the page and where it is.
#include <QtCore/QString>

class QWidget;
struct RouteMatch;

QWidget* makePlaceholderPage(const QString& pageName, const RouteMatch& match);
