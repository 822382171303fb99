/*
 * Lays a row of three tabs over a stack of three pages and keeps the two in step by index. The bar
 * is the master: setCurrentTab() changes the bar, whose signal turns the page, and currentTab()
 * reads the bar back. Tabs start without text and are named by retranslate(), which runs at the
 * end of the constructor and again on each language change.
 */
#include "features/engagement/ugc/presentation/ugc_view.h"

#include "features/engagement/ugc/presentation/ugc_view_new_video.h"
#include "features/engagement/ugc/presentation/ugc_view_showcase.h"
#include "features/engagement/ugc/presentation/ugc_view_submissions.h"
#include "features/engagement/ugc/ugc_texts.h"
#include "shared/widgets/page_tab_bar.h"

#include <QtCore/QEvent>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ugc {

UgcView::UgcView(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    setObjectName(u"ugcView"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    tabs_ = new PageTabBar(u"ugcTabs"_s, this);
    for (int i = 0; i < 3; ++i) tabs_->addTab(QString());
    column->addWidget(tabs_, 0, Qt::AlignLeft);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(u"ugcPages"_s);
    newVideo_ = new UgcNewVideoTab(container, pages_);
    // The pages must be added in the order of the tabs, because the stack is driven by the bare
    // tab index.
    pages_->addWidget(newVideo_);
    pages_->addWidget(new MySubmissionsTab(container, pages_));
    pages_->addWidget(new ShowcaseTab(container, pages_));
    column->addWidget(pages_, 1);
    // Bar and stack both start at 0, so nothing is missed by connecting this late.
    connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
    retranslate();
}

void UgcView::setCurrentTab(int index) {
    // An index outside the bar is ignored and the present tab stays.
    if (index < 0 || index >= tabs_->count()) return;
    tabs_->setCurrentIndex(index);
}

int UgcView::currentTab() const { return tabs_->currentIndex(); }

void UgcView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void UgcView::retranslate() {
    const UgcText t;
    tabs_->setTabText(0, t.newVideoTab());
    tabs_->setTabText(1, t.mySubmissions());
    tabs_->setTabText(2, t.showcaseTab());
}

}  // namespace ugc
