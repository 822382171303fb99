/*
 * Shows the blocked users in a card whose stack holds four panels: loading, failure, empty and
 * list. Loading and unblocking run as coroutines that update the flags or the model and then let
 * showState() pick the panel. A press on a row's button comes from the delegate as a row number,
 * is turned into a user id, and ends in the model's removal of that user. The model's rowsRemoved
 * signal leads back to showState(), so the empty text appears once the last row goes.
 */
#include "features/community/presentation/community_blocked_page.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/community/community_controller.h"
#include "features/community/data/community_repository.h"
#include "features/community/presentation/community_blocked_page_delegate.h"
#include "features/community/presentation/community_blocked_page_model.h"
#include "features/community/presentation/community_member_page.h"
#include "features/community/presentation/community_page_texts.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>

using namespace Qt::StringLiterals;

namespace community {

namespace {
// These values are used as indexes into states_, so their order must match the order of the
// addWidget calls in the constructor.
enum BlockedState { blockedLoading, blockedFailed, blockedEmpty, blockedList };
}

CommunityBlockedPage::CommunityBlockedPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), repository_(container.read(communityRepositoryProvider)) {
    setObjectName(u"communityBlockedPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(communityPageHeader(container, title_, this));

    auto* card = new CardFrame(this);
    card->setPadding(4);
    states_ = new QStackedWidget(card);
    states_->addWidget(communityLoadingPanel());

    // The retry button runs load() again, which clears the failure before the new request starts.
    const CommunityFailurePanel failed = communityFailurePanel(u"communityBlockedRetry"_s, this, [this] { load(); });
    failureText_ = failed.text;
    retry_ = failed.retry;
    states_->addWidget(failed.panel);

    auto* emptyBox = new QWidget;
    empty_ = wrappedTextLabel(u"secondary"_s, emptyBox);
    empty_->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(emptyBox))->addWidget(empty_, 0, Qt::AlignCenter);
    states_->addWidget(emptyBox);

    model_ = new CommunityBlockedModel(this);
    list_ = new QListView;
    list_->setObjectName(u"communityBlockedList"_s);
    list_->setModel(model_);
    delegate_ = new CommunityBlockedDelegate(container.clock(), list_);
    list_->setItemDelegate(delegate_);
    addPaintedActionKeys(list_, delegate_);
    // Holds because the delegate gives the same height for each row; rows of varying height would
    // be laid out wrongly with this set.
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setMouseTracking(true);
    connect(delegate_, &CommunityBlockedDelegate::unblockPressed, this, [this](int row) { unblock(row); });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] { showState(); });
    states_->addWidget(list_);
    card->body()->addWidget(states_);
    column->addWidget(card, 1);

    // Comes after the whole construction, since it writes to the labels and the button made above
    // and updates the list's viewport.
    retranslate();
    load();
}

// Clears an earlier failure before showing the state, so a retry swaps the error for the loading
// panel at once.
void CommunityBlockedPage::load() {
    loading_ = true;
    failed_ = false;
    showState();
    spawn(runLoad(), this);
}

QCoro::Task<void> CommunityBlockedPage::runLoad() {
    // The page can be destroyed while the request runs. After the await, members may be touched
    // only if this pointer is still set.
    QPointer<CommunityBlockedPage> self(this);
    QCoro::Task<ApiResult<QList<CommunityBlockedUser>>> task = repository_.blocked();
    ApiResult<QList<CommunityBlockedUser>> r = co_await std::move(task);
    if (!self) co_return;
    loading_ = false;
    if (r.isSuccess())
        model_->setUsers(r.takeData());
    else
        failed_ = true;
    showState();
}

// Turns the row into a user id straight away, because rows shift when another unblocking finishes
// first. A second press for a user who is already pending is ignored.
void CommunityBlockedPage::unblock(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    const qint64 userId = model_->at(row).userId;
    if (model_->isPending(userId)) return;
    model_->setPending(userId, true);
    spawn(runUnblock(userId), this);
}

QCoro::Task<void> CommunityBlockedPage::runUnblock(qint64 userId) {
    QPointer<CommunityBlockedPage> self(this);
    QCoro::Task<CommunityWriteOutcome> task = unblockMember(container_, userId);
    const CommunityWriteOutcome outcome = co_await std::move(task);
    if (!self) co_return;
    // On success the user's rows go first, so clearing the pending mark below finds no row to
    // repaint and just forgets the id. After a failure the row is still there and the same call
    // enables its button again.
    if (outcome.succeeded()) {
        model_->removeUser(userId);
        showSuccess(this, pageL().unblocked());
    } else {
        showError(this, pageL().somethingWrong());
    }
    model_->setPending(userId, false);
    showState();
}

// The order of the tests matters: loading wins over failure, and failure over an empty model. A
// first load that fails with 0 rows thus shows the error and not "nobody blocked".
void CommunityBlockedPage::showState() {
    states_->setCurrentIndex(loading_                  ? blockedLoading
                             : failed_                 ? blockedFailed
                             : model_->rowCount() == 0 ? blockedEmpty
                                                       : blockedList);
}

void CommunityBlockedPage::retranslate() {
    const CommunityPageStrings s = pageL();
    title_->setText(s.blockedUsers());
    failureText_->setText(s.somethingWrong());
    retry_->setText(s.retry());
    empty_->setText(s.nobodyBlocked());
    // The delegate reads the button text while painting, so a repaint is enough to change the
    // language of the rows.
    list_->viewport()->update();
}

void CommunityBlockedPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace community
