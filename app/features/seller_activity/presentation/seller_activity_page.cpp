/*
 * Shows the seller-activity page: a title above a stack of three panes, namely a spinner while the
 * rights for the selected shop are unknown, the owner's view, and a note for other users. Changes
 * of the selected shop, the capabilities or the push setting all lead to render, which reads the
 * providers afresh and brings the pane, the group section and the push tile in line with them. It
 * can therefore run at any time and repeatedly. The page's own texts are set apart from that, in
 * retranslate.
 */
#include "features/seller_activity/presentation/seller_activity_page.h"

#include "core/permissions/capabilities.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "features/seller_activity/seller_activity_controller.h"
#include "features/seller_activity/seller_activity_group_section.h"
#include "features/seller_activity/seller_activity_push_tile.h"
#include "features/seller_activity/seller_activity_texts.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/spinner.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace seller_activity {

namespace {
constexpr int maxContentWidth = 720;
// Used as indexes into stack_, so the order must match the order in which the constructor adds the
// panes.
enum Pane { waitingPane, ownerPane, othersPane };
}  // namespace

SellerActivityPage::SellerActivityPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"sellerActivityPage"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 20);
    outer->setSpacing(16);
    title_ = plainLabel(u"largeTitle"_s, this);
    title_->setObjectName(u"sellerActivityTitle"_s);
    outer->addWidget(title_);

    stack_ = new QStackedWidget(this);
    auto* waiting = new QWidget(stack_);
    auto* waitingColumn = new QVBoxLayout(waiting);
    auto* spinner = new Spinner(36, 4, {}, waiting);
    spinner->setObjectName(u"sellerActivityPageSpinner"_s);
    waitingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    stack_->addWidget(waiting);

    auto* scroll = new QScrollArea(stack_);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the width of the viewport instead of keeping its own size.
    scroll->setWidgetResizable(true);
    scroll->setProperty("role", u"clearScroll"_s);
    auto* scrolled = new QWidget(scroll);
    auto* scrolledColumn = new QVBoxLayout(scrolled);
    scrolledColumn->setContentsMargins(0, 0, 0, 0);
    ownerView_ = new QWidget(scrolled);
    ownerView_->setObjectName(u"sellerActivityOwnerView"_s);
    ownerView_->setMaximumWidth(maxContentWidth);
    ownerColumn_ = new QVBoxLayout(ownerView_);
    ownerColumn_->setContentsMargins(0, 0, 0, 0);
    ownerColumn_->setSpacing(16);
    // As wide as the window allows up to the limit, from the left edge.
    auto* ownerRow = new QHBoxLayout();
    ownerRow->setContentsMargins(0, 0, 0, 0);
    // The view has all the stretch until it reaches its maximum: in a row 1000 wide it stops at
    // 720 and the spacer takes the other 280.
    ownerRow->addWidget(ownerView_, 1);
    ownerRow->addStretch(0);
    scrolledColumn->addLayout(ownerRow);
    // Takes up the spare height, so a short content stays at the top.
    scrolledColumn->addStretch(1);
    scroll->setWidget(scrolled);
    stack_->addWidget(scroll);

    auto* others = new QWidget(stack_);
    auto* othersColumn = new QVBoxLayout(others);
    ownerOnly_ = plainLabel(u"secondary"_s, others, true);
    ownerOnly_->setObjectName(u"sellerActivityOwnerOnly"_s);
    ownerOnly_->setAlignment(Qt::AlignCenter);
    othersColumn->addWidget(ownerOnly_, 0, Qt::AlignCenter);
    stack_->addWidget(others);
    outer->addWidget(stack_, 1);

    subscriptions_ += container_.listen(selectedShopProvider, [this] { render(); });
    subscriptions_ += container_.listen(capabilitiesProvider, [this] { render(); });
    subscriptions_ += container_.listen(sellerActivityPushProvider, [this] { render(); });
    // Needs title_ and ownerOnly_ to exist, so it comes after the layout is built. The render
    // after it sets the first state without waiting for a provider to change.
    retranslate();
    render();
}

// The listeners capture this, so they go first; a provider change can then no longer call render
// on a page being torn down.
SellerActivityPage::~SellerActivityPage() { subscriptions_.clear(); }

void SellerActivityPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void SellerActivityPage::retranslate() {
    title_->setText(texts::pageTitle());
    ownerOnly_->setText(texts::ownerOnly());
}

void SellerActivityPage::render() {
    const std::optional<qint64> shopId = selectedShopId(container_.read(selectedShopProvider));
    const AsyncValue<Capabilities> caps = container_.read(capabilitiesProvider);
    // Rights of a shop left behind say nothing about this one.
    if (!shopId || *shopId == 0 || !caps.hasValue() || !caps.value().isFor(shopId)) {
        stack_->setCurrentIndex(waitingPane);
        return;
    }
    if (!caps.value().isOwner) {
        // Deleting a widget also takes it out of its layout. The pointers are cleared because a
        // later render tests them to decide whether to build anew.
        delete section_;
        section_ = nullptr;
        delete pushTile_;
        pushTile_ = nullptr;
        stack_->setCurrentIndex(othersPane);
        return;
    }
    stack_->setCurrentIndex(ownerPane);
    // A section belongs to the shop it was created for, so another shop needs a new one; for the
    // same shop it stays and keeps its state.
    if (section_ && section_->shopId() != *shopId) {
        delete section_;
        section_ = nullptr;
    }
    if (!section_) {
        section_ = new SellerActivityGroupSection(container_, *shopId, ownerView_);
        // Index 0 keeps the section above the push tile, which may already be in the column when
        // the shop changes.
        ownerColumn_->insertWidget(0, section_);
    }

    const AsyncValue<std::optional<bool>> push = container_.read(sellerActivityPushProvider);
    // No value yet and a setting that was not a boolean both end as none, and then no switch is
    // shown.
    const std::optional<bool> known = push.hasValue() ? push.value() : std::nullopt;
    if (!known) {
        delete pushTile_;
        pushTile_ = nullptr;
    } else if (pushTile_) {
        // The tile already there gets the newly read value and is not rebuilt, so render does not
        // replace the widget under the user's hand.
        pushTile_->setInitialValue(*known);
    } else {
        pushTile_ = new SellerActivityPushTile(container_, *known, ownerView_);
        ownerColumn_->addWidget(pushTile_);
    }
}

}  // namespace seller_activity
