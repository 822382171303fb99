#pragma once
// The tab bar of a page's sections (a client's, a supplier's, goods receipt's): left-aligned
// tabs that scroll only when the window is too narrow for them, whichever is selected.
#include <QtWidgets/QTabBar>

class PageTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit PageTabBar(const QString& objectName, QWidget* parent = nullptr);
};
