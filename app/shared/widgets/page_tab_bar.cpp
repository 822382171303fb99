#include "shared/widgets/page_tab_bar.h"

PageTabBar::PageTabBar(const QString& objectName, QWidget* parent) : QTabBar(parent) {
    setObjectName(objectName);
    setExpanding(false);
    setUsesScrollButtons(true);
    // The selected tab is drawn bolder, so the tabs' widths change with the selection; the bar
    // does not lay them out again by itself, and a wider selected tab would push the bar into
    // scrolling with room to spare.
    connect(this, &QTabBar::currentChanged, this, [this] {
        for (int i = 0; i < count(); ++i) setTabText(i, tabText(i));
    });
}
