/*
 * Builds a page from a header, a bar of two tabs and a stack of two views. The tab bar holds the
 * current tab: the stack follows its index through a signal, and currentTab reads it back. A tab's
 * index is used directly as the stack's index, so both must be filled in the same order. The
 * constructor creates the widgets without captions, and retranslate fills them in, once at the end
 * of construction and again on a language change.
 */
#include "features/engagement/presentation/rewards_page.h"

#include "core/state/container.h"
#include "features/engagement/engagement_routes.h"
#include "features/engagement/ugc/presentation/ugc_view.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/page_tab_bar.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace engagement {

namespace {
constexpr char16_t rewardsTaskGlyph = 0xf075;
constexpr char16_t rewardsVideoGlyph = 0xe04b;
}  // namespace

RewardsPage::RewardsPage(ProviderContainer& container, int initialTab, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"rewardsPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(0);

    auto* head = new QHBoxLayout();
    head->setSpacing(16);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(4);
    title_ = plainLabel(u"largeTitle"_s, this);
    title_->setObjectName(u"rewardsTitle"_s);
    titles->addWidget(title_);
    subtitle_ = wrappedTextLabel(u"secondaryBody"_s, this);
    subtitle_->setObjectName(u"rewardsSubtitle"_s);
    titles->addWidget(subtitle_);
    head->addLayout(titles, 1);
    submissions_ = new AppButton(AppButton::Variant::Outlined, this);
    submissions_->setObjectName(u"rewardsSubmissions"_s);
    submissions_->setIcon(glyphIcon(icons::history, AppColors::primaryColor(), 18));
    connect(submissions_, &QPushButton::clicked, this, [this] {
        // Pushed on top of this page, so that back returns to it with the tab it showed.
        container_.read(navigatorProvider).push(QStringView(socialtasks::SocialTaskPaths::submissions).toString());
    });
    head->addWidget(submissions_, 0, Qt::AlignTop);
    column->addLayout(head);
    column->addSpacing(12);

    tabs_ = new PageTabBar(u"rewardsTabs"_s, this);
    // The captions stay empty until retranslate sets them by position, so a tab added or moved
    // here needs the same change there.
    tabs_->addTab(glyphIcon(rewardsTaskGlyph, AppColors::primaryColor(), 18), QString());
    tabs_->addTab(glyphIcon(rewardsVideoGlyph, AppColors::primaryColor(), 18), QString());
    column->addWidget(tabs_);
    column->addSpacing(16);

    pages_ = new QStackedWidget(this);
    tasks_ = socialtasks::makeSocialTasksView(container_, pages_);
    pages_->addWidget(tasks_);
    video_ = new ugc::UgcView(container_, pages_);
    pages_->addWidget(video_);
    column->addWidget(pages_, 1);
    setCurrentTab(initialTab);
    // The tab was chosen before the signal below was connected, so the stack has not heard of it.
    // With initialTab 1 the bar is at 1 while the stack is still at 0, and this line brings them
    // together.
    pages_->setCurrentIndex(tabs_->currentIndex());
    connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
    retranslate();
}

int RewardsPage::currentTab() const { return tabs_->currentIndex(); }

void RewardsPage::setCurrentTab(int index) {
    // An index outside the bar is ignored: with two tabs, -1 or 2 leaves the current tab as it is.
    if (index >= 0 && index < tabs_->count()) tabs_->setCurrentIndex(index);
}

void RewardsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void RewardsPage::retranslate() {
    title_->setText(l10n::tr(u"Задания и награды", u"Vazifalar va mukofotlar"));
    subtitle_->setText(l10n::tr(u"Выполняйте простые задания в соцсетях и получайте вознаграждение на баланс",
                                u"Oddiy ijtimoiy tarmoq vazifalarini bajaring va balansingizga pul oling"));
    submissions_->setText(l10n::tr(u"Мои отправки", u"Mening yuborganlarim"));
    tabs_->setTabText(0, l10n::tr(u"Задания", u"Vazifalar"));
    tabs_->setTabText(1, l10n::tr(u"Программа амбассадоров", u"Ambassador dasturi"));
}

}  // namespace engagement
