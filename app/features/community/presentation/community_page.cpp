/*
 * Lays out a header over a card and puts the chat or the directory into the card as the tabs ask.
 * The tab bar reports an index to showTab(), which builds the view on first use inside its slot
 * and then turns the stack to it. Texts are set only in retranslate(), once while the page is
 * built and again on each LanguageChange event, so the widgets are created without text.
 */
#include "features/community/presentation/community_page.h"

#include "core/state/container.h"
#include "features/community/community_routes.h"
#include "features/community/presentation/community_chat_view.h"
#include "features/community/presentation/community_directory.h"
#include "features/community/presentation/community_page_texts.h"
#include "router/navigator.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/page_tab_bar.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QStackedWidget>

using namespace Qt::StringLiterals;

namespace community {

CommunityPage::CommunityPage(ProviderContainer& container, int tab, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"communityPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    title_ = plainLabel(u"pageTitle"_s, this);
    header->addWidget(title_);
    tabs_ = new PageTabBar(u"communityTabs"_s, this);
    tabs_->addTab(QString());
    tabs_->addTab(QString());
    tabs_->setFixedWidth(360);
    tabs_->setExpanding(true);
    header->addWidget(tabs_, 0, Qt::AlignBottom);
    header->addStretch(1);
    blocked_ = new AppButton(QString(), AppButton::Variant::Text, this);
    blocked_->setObjectName(u"communityBlockedButton"_s);
    blocked_->setIcon(glyphIcon(icons::block, AppColors::primaryColor(), 18));
    connect(blocked_, &QAbstractButton::clicked, this,
            [this] { container_.read(navigatorProvider).push(QStringView(CommunityRoutes::blocked).toString()); });
    header->addWidget(blocked_);
    column->addLayout(header);

    auto* card = new CardFrame(this);
    card->setPadding(0);
    views_ = new QStackedWidget(card);
    // Empty slots take the stack's places up front: chat at 0, directory at 1. Without them the
    // indexes would depend on which view was made first.
    chatSlot_ = new QWidget;
    (new QVBoxLayout(chatSlot_))->setContentsMargins(0, 0, 0, 0);
    directorySlot_ = new QWidget;
    (new QVBoxLayout(directorySlot_))->setContentsMargins(0, 0, 0, 0);
    views_->addWidget(chatSlot_);
    views_->addWidget(directorySlot_);
    card->body()->addWidget(views_);
    column->addWidget(card, 1);

    retranslate();
    // A value other than 1 opens the chat, so a tab of 5 or -1 gives 0.
    const int first = tab == 1 ? 1 : 0;
    tabs_->setCurrentIndex(first);
    // Called by hand, since the tab bar emits nothing when index 0 is already current. The signal
    // is connected only afterwards, so the constructor's own index change doesn't run showTab() a
    // second time.
    showTab(first);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { showTab(index); });
}

void CommunityPage::showTab(int tab) {
    if (tab == 1 && !directory_) {
        directory_ = new CommunityDirectory(container_, directorySlot_);
        directorySlot_->layout()->addWidget(directory_);
    } else if (tab == 0 && !chat_) {
        chat_ = new CommunityChatView(container_, chatSlot_);
        chatSlot_->layout()->addWidget(chat_);
    }
    views_->setCurrentIndex(tab == 1 ? 1 : 0);
}

QWidget* CommunityPage::currentView() const {
    // The casts give both branches one type; the two view classes have no common pointer type that
    // the conditional could pick by itself.
    return views_->currentIndex() == 1 ? static_cast<QWidget*>(directory_) : static_cast<QWidget*>(chat_);
}

void CommunityPage::retranslate() {
    const CommunityPageStrings s = pageL();
    title_->setText(s.title());
    tabs_->setTabText(0, s.chatTab());
    tabs_->setTabText(1, s.shopsTab());
    blocked_->setText(s.blockedUsers());
}

void CommunityPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace community
