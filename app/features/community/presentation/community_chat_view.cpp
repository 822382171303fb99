/*
 * Shows the community room as one of four stacked pages (spinner, failure, empty, thread) above a
 * reply banner and an input row. The first load fills the model; after that a poll timer and the
 * unread notifier's signal both ask for messages past the last known id, and a sent message is
 * appended from the service's answer. Flags on the widget hold back overlapping requests and
 * scroll events the view causes itself, and a sequence number drops answers of an outdated load.
 * Older messages the model already holds become rows as the reader nears the top, with the place
 * kept. Menus and dialogs remember ids, not rows, because rows shift while they are open.
 */
#include "features/community/presentation/community_chat_view.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "features/community/community_controller.h"
#include "features/community/community_routes.h"
#include "features/community/community_texts.h"
#include "features/community/presentation/community_bubble_delegate.h"
#include "features/community/presentation/community_thread_model.h"
#include "router/navigator.h"
#include "shared/widgets/chat_input_field.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/remote_images.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

namespace community {

namespace {

// The number is read as AARRGGBB, so the leading FF means opaque. The style sheet takes the colour
// through name(), which gives #6938ef without the alpha.
const QColor sendColor = QColor::fromRgba(0xFF6938EF);

// These values are the page indexes in stack_, 0 to 3, so the constructor must add the pages in
// this same order.
enum Page { loadingPage, failedPage, emptyPage, listPage };

}  // namespace

CommunityChatView::CommunityChatView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      repository_(container.read(communityRepositoryProvider)),
      clock_(container.clock()) {
    (void)container.read(communityUnreadProvider);
    // Holding a shared pointer keeps the notifier alive for as long as the view, so the destructor
    // can still call it. The cast is unchecked: the provider's notifier has to be a
    // CommunityUnreadNotifier.
    inbox_ = std::static_pointer_cast<CommunityUnreadNotifier>(
        container.notifier(communityUnreadProvider).shared_from_this());
    // Paired with setInChat(false) in the destructor.
    inbox_->setInChat(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    stack_ = new QStackedWidget(this);
    spinner_ = new Spinner(36, 4, {}, nullptr);
    auto* loadingBox = new QWidget;
    (new QVBoxLayout(loadingBox))->addWidget(spinner_, 0, Qt::AlignCenter);
    // The page is created without a parent; the stack becomes its owner here.
    stack_->addWidget(loadingBox);

    failedPage_ = new QWidget;
    auto* failedColumn = new QVBoxLayout(failedPage_);
    failedColumn->addStretch();
    stateText_ = plainLabel(QString(), failedPage_);
    stateText_->setAlignment(Qt::AlignCenter);
    failedColumn->addWidget(stateText_);
    retry_ = new QToolButton(failedPage_);
    retry_->setObjectName(u"communityRetry"_s);
    failedColumn->addWidget(retry_, 0, Qt::AlignCenter);
    failedColumn->addStretch();
    connect(retry_, &QToolButton::clicked, this, [this] { load(); });
    stack_->addWidget(failedPage_);

    auto* emptyBox = new QWidget;
    emptyText_ = plainLabel(u"hint"_s, emptyBox, true);
    emptyText_->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(emptyBox))->addWidget(emptyText_, 0, Qt::AlignCenter);
    stack_->addWidget(emptyBox);

    model_ = new CommunityThreadModel(this);
    model_->setOwnId(container.read(localStorageProvider).getID());
    delegate_ = new CommunityBubbleDelegate(this);
    // Avatars at three times the circle's size, sharp on any screen.
    avatars_ = new RemoteImages(clock_, 66, this);
    // The lookup holds a QPointer, so a paint that comes after the image store is gone gets an
    // empty image instead of following a dangling pointer.
    delegate_->setAvatarLookup([images = QPointer<RemoteImages>(avatars_)](const QString& url) {
        return images ? images->image(url) : QImage();
    });
    list_ = new QListView;
    list_->setObjectName(u"communityThread"_s);
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    // Scroll bar values must be pixels: nearEnd(), showEarlierNearTop(), growKeepingPlace() and
    // jumpTo() compare and add them to pixel heights.
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setResizeMode(QListView::Adjust);
    // Bubbles differ in height, so the view has to ask the delegate for the size of each row
    // rather than reuse the first one.
    list_->setUniformItemSizes(false);
    list_->setContentsMargins(0, 12, 0, 12);
    list_->setSpacing(0);
    // Mouse events of an item view arrive at its viewport and key events at the view itself, so
    // eventFilter() has to be installed on both.
    list_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);
    // The viewport is the connection's context, so an avatar that arrives once the list is being
    // torn down no longer reaches this lambda.
    connect(avatars_, &RemoteImages::arrived, list_->viewport(), [this] { list_->viewport()->update(); });
    // This fires for moves made by the code as well as by the reader; growing_ tells
    // showEarlierNearTop() which ones to ignore.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { showEarlierNearTop(); });
    stack_->addWidget(list_);
    column->addWidget(stack_, 1);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setProperty("role", u"divider"_s);
    column->addWidget(divider);

    banner_ = new QWidget(this);
    banner_->setObjectName(u"communityReplyBanner"_s);
    auto* bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(12, 6, 6, 0);
    auto* replyIcon = new QLabel(QString(QChar(icons::reply)), banner_);
    replyIcon->setFont(theme::iconFont(18));
    bannerRow->addWidget(replyIcon);
    auto* bannerText = new QVBoxLayout;
    bannerTitle_ = plainLabel(QString(), banner_);
    bannerTitle_->setFont(theme::uiFont(12, QFont::Bold));
    bannerTitle_->setProperty("tone", u"primary"_s);
    bannerPreview_ = plainLabel(u"hint"_s, banner_);
    bannerPreview_->setFont(theme::uiFont(12));
    bannerText->addWidget(bannerTitle_);
    bannerText->addWidget(bannerPreview_);
    bannerRow->addLayout(bannerText, 1);
    QToolButton* closeReply = iconButton(icons::close, u"communityReplyClose"_s, banner_);
    connect(closeReply, &QToolButton::clicked, this, [this] { setReply(std::nullopt); });
    bannerRow->addWidget(closeReply);
    banner_->hide();
    column->addWidget(banner_);

    auto* inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(12, 8, 12, 12);
    inputRow->setSpacing(8);
    input_ = new ChatInputField({.hint = comL().inputHint()}, this);
    connect(input_, &ChatInputField::sendRequested, this, [this] { send(); });
    inputRow->addWidget(input_, 1);
    sendButton_ = new QToolButton(this);
    sendButton_->setObjectName(u"communitySend"_s);
    sendButton_->setFixedSize(40, 40);
    sendButton_->setFont(theme::iconFont(20));
    sendButton_->setText(QString(QChar(icons::send)));
    // The disabled state repeats the same background, so the button keeps its colour while a
    // message is being sent and the white ring stays visible on it.
    sendButton_->setStyleSheet(
        u"QToolButton{background:%1;color:white;border:none;border-radius:20px}"
        "QToolButton:disabled{background:%1}"_s.arg(sendColor.name()));
    // The ring sits in a layout inside the button. send() blanks the button's icon text while the
    // ring shows, as both take the same centre.
    auto* ringBox = new QHBoxLayout(sendButton_);
    ringBox->setContentsMargins(0, 0, 0, 0);
    sendRing_ = buttonSpinner(QColor(Qt::white), sendButton_);
    sendRing_->setFixedSize(18, 18);
    ringBox->addWidget(sendRing_, 0, Qt::AlignCenter);
    sendRing_->hide();
    connect(sendButton_, &QToolButton::clicked, this, [this] { send(); });
    inputRow->addWidget(sendButton_, 0, Qt::AlignBottom);
    column->addLayout(inputRow);

    // The signal and the timer below may come close together; fetchNewer() lets just one request
    // run at a time.
    connect(&inbox_->changes(), &CommunityChanges::changed, this, [this] { fetchNewer(); });
    poll_ = clock_.every(pollMs, this, [this] { fetchNewer(); });
    // These two come last because they use the labels, the input, the banner, the list and the
    // model created above.
    retranslate();
    load();
}

// The timers are stopped first, so none of them can fire into a view whose child widgets are being
// deleted.
CommunityChatView::~CommunityChatView() {
    poll_.cancel();
    highlightTimer_.cancel();
    inbox_->setInChat(false);
}

// Runs once from the constructor and again on each language change. The rows are painted by the
// delegate, not built from labels, so they need an explicit repaint.
void CommunityChatView::retranslate() {
    const CommunityStrings s = comL();
    stateText_->setText(s.somethingWrong());
    retry_->setText(s.retry());
    emptyText_->setText(s.emptyRoom());
    input_->setHint(s.inputHint());
    updateBanner();
    list_->viewport()->update();
}

void CommunityChatView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void CommunityChatView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The bubble limit follows the top-level window's width, not this widget's: a 1000 px window
    // gives 500, a 600 px one is raised to 320. It must be set before the relayout, which asks the
    // delegate for new row heights.
    delegate_->setWindowWidth(window()->width());
    list_->doItemsLayout();
}

// The order of the checks matters: loading hides an earlier failure, so a retry shows the spinner,
// and the empty page appears only when a load has neither failed nor is still running. Call it
// after any change that can empty or fill the model.
void CommunityChatView::showState() {
    if (loading_)
        stack_->setCurrentIndex(loadingPage);
    else if (failed_)
        stack_->setCurrentIndex(failedPage);
    else if (model_->rowCount() == 0)
        stack_->setCurrentIndex(emptyPage);
    else
        stack_->setCurrentIndex(listPage);
}

void CommunityChatView::load() {
    // Each load takes a new number. If load 2 starts while load 1 is still running, the answer to
    // load 1 finds 1 != 2 and leaves without touching the flags or the model.
    const int seq = ++loadSeq_;
    loading_ = true;
    failed_ = false;
    showState();
    spawn(repository_.messages(), this, [this, seq](ApiResult<CommunityChatPage> r) {
        if (seq != loadSeq_) return;
        loading_ = false;
        if (r.isFailure()) {
            failed_ = true;
            showState();
            return;
        }
        // A reset moves the scroll bar to the top: no earlier pages for that.
        growing_ = true;
        model_->setMessages(r.takeData().messages);
        growing_ = false;
        showState();
        afterMessages(true);
    });
}

// Tells whether new content should pull the view down. A hidden list, or one with nothing to
// scroll, counts as being at the end. Otherwise the gap is in pixels: with a maximum of 2000 and a
// value of 1900 it is 100, which must be below followDistance.
bool CommunityChatView::nearEnd() const {
    const QScrollBar* bar = list_->verticalScrollBar();
    if (!list_->isVisible() || bar->maximum() == 0) return true;
    return bar->maximum() - bar->value() < followDistance;
}

void CommunityChatView::fetchNewer() {
    if (fetching_ || loading_) return;
    const std::optional<qint64> last = model_->lastId();
    if (!last) return;
    fetching_ = true;
    spawn(repository_.messages(*last), this, [this](ApiResult<CommunityChatPage> r) {
        // Cleared before the result is looked at, so a failed request does not block later ones.
        // The failure itself is silent, and the next poll simply asks again.
        fetching_ = false;
        if (r.isFailure() || r.data().messages.isEmpty()) return;
        // Measured before the append: new rows raise the bar's maximum, and a reader who was at
        // the end would then seem to be far from it.
        const bool follow = nearEnd();
        model_->appendNew(r.data().messages);
        afterMessages(follow);
    });
}

// Moves the read mark to the newest id even when the view does not scroll, as for a reader looking
// at older messages. With no messages there is nothing to mark.
void CommunityChatView::afterMessages(bool scroll) {
    const std::optional<qint64> last = model_->lastId();
    if (!last) return;
    inbox_->markRead(*last);
    if (scroll) scrollToEndLater();
}

void CommunityChatView::scrollToEndLater() {
    QPointer<CommunityChatView> self(this);
    // Queued, so that it runs after the caller has returned and a page switch or a banner that has
    // just appeared can settle the list's size first.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) return;
            // The bar's maximum is out of date until the new rows are laid out, so the layout has
            // to come before the scroll.
            self->list_->doItemsLayout();
            self->list_->verticalScrollBar()->setValue(self->list_->verticalScrollBar()->maximum());
            // Rows too few to fill the screen leave the reader at the top.
            self->showEarlierNearTop();
        },
        Qt::QueuedConnection);
}

void CommunityChatView::showEarlierNearTop() {
    // growKeepingPlace() moves the bar, which calls back into here through valueChanged; growing_
    // stops that recursion.
    if (growing_ || loading_) return;
    // Repeats until at least one viewport height of rows lies above the reader or none are left to
    // show. With a 600 px viewport at value 100, a page of 400 px moves the value to 500, so one
    // more page follows. The loop ends only because showEarlier() lowers earlierCount() or the bar
    // moves down.
    while (model_->earlierCount() > 0 && list_->verticalScrollBar()->value() < list_->viewport()->height())
        growKeepingPlace([this] { return model_->showEarlier() > 0; });
}

// Adds rows above the reader without moving what is on screen. The distance to the end stays
// fixed, since everything below the reader is unchanged: at value 200 of 1000 it is 800, and if
// the maximum grows to 1600 the value becomes 800. When grow() returns false the bar is left
// alone.
void CommunityChatView::growKeepingPlace(const std::function<bool()>& grow) {
    QScrollBar* bar = list_->verticalScrollBar();
    const int fromEnd = bar->maximum() - bar->value();
    growing_ = true;
    if (grow()) {
        list_->doItemsLayout();
        bar->setValue(bar->maximum() - fromEnd);
    }
    growing_ = false;
}

// Starts, replaces or, with nullopt, ends the reply. The message is kept as the view's own copy,
// so later changes to the model's rows do not affect it.
void CommunityChatView::setReply(std::optional<CommunityMessage> message) {
    // The banner takes room from the thread: a reader at the end stays there.
    const bool follow = model_->rowCount() > 0 && nearEnd();
    replyTo_ = std::move(message);
    updateBanner();
    if (follow) scrollToEndLater();
}

void CommunityChatView::updateBanner() {
    banner_->setVisible(replyTo_.has_value());
    if (!replyTo_) return;
    const QString author = replyTo_->authorName.value_or(QString());
    bannerTitle_->setText(author.isEmpty() ? comL().reply() : author);
    const QString preview = communityPlainPreview(replyTo_->content);
    // The 90 px are taken off the banner's width before the text is cut, with a floor of 120: a
    // 500 px banner leaves 410, while a 180 px one would leave 90 and gets 120. The floor also
    // covers a banner that has no real width yet.
    bannerPreview_->setText(
        bannerPreview_->fontMetrics().elidedText(preview, Qt::ElideRight, std::max(120, banner_->width() - 90)));
}

// The range check also takes the -1 that a menu action passes when its message has left the thread
// in the meantime.
void CommunityChatView::startReply(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    setReply(model_->at(row));
    input_->setFocus();
}

void CommunityChatView::send() {
    const QString text = input_->text().trimmed();
    // The sending_ check is needed besides the disabled button, because the input field can
    // request a send on its own.
    if (text.isEmpty() || sending_) return;
    sending_ = true;
    sendButton_->setEnabled(false);
    sendButton_->setText(QString());
    sendRing_->show();
    const std::optional<UserShop> shop = container_.read(selectedShopProvider);
    // Without a selected shop in the container, the id kept in local storage is sent instead.
    const qint64 shopId = shop ? shop->id : container_.read(localStorageProvider).getSelectedShopId();
    const std::optional<qint64> replyId = replyTo_ ? std::optional<qint64>(replyTo_->id) : std::nullopt;
    spawn(repository_.send(text, replyId, shopId), this, [this](ApiResult<CommunityMessage> r) {
        sending_ = false;
        sendButton_->setEnabled(true);
        sendButton_->setText(QString(QChar(icons::send)));
        sendRing_->hide();
        // Returning here leaves the typed text and the reply in place, so the user can send again
        // without retyping.
        if (r.isFailure()) {
            showError(this, comL().somethingWrong());
            return;
        }
        input_->clear();
        // appendNew() skips ids it already has, so a poll that brings the same message before or
        // after this answer does not add a second row.
        model_->appendNew({r.data()});
        setReply(std::nullopt);
        // The first message of an empty room has to switch the stack from the empty page to the
        // list.
        showState();
        afterMessages(true);
        input_->setFocus();
    });
}

void CommunityChatView::jumpTo(qint64 messageId) {
    // A message that is loaded but not yet shown as a row is revealed first, which changes the row
    // numbers; hence the second lookup below. If it still has no row, the jump ends without
    // scrolling.
    if (!model_->rowOf(messageId)) growKeepingPlace([this, messageId] { return model_->reveal(messageId); });
    const std::optional<int> row = model_->rowOf(messageId);
    if (!row) return;
    const QModelIndex index = model_->index(*row);
    const QRect rect = list_->visualRect(index);
    if (!rect.isValid()) return;
    // The row comes to rest at 0.3 of the viewport's height.
    QScrollBar* bar = list_->verticalScrollBar();
    // rect.top() is relative to the viewport, so adding the bar's value turns it into a content
    // position. At value 1000, a row at 50 in a 600 px viewport gives 1000 + 50 - 180 = 870, which
    // puts the row at 180. Near either end the clamp wins and the row rests elsewhere.
    const int target =
        std::clamp(bar->value() + rect.top() - int(list_->viewport()->height() * 0.3), 0, bar->maximum());
    bar->setValue(target);
    highlightTimer_ = clock_.after(jumpMs, this, [this, messageId] {
        model_->setHighlight(messageId);
        // The second timer goes into the same handle as the first, so the destructor's cancel()
        // reaches whichever of the two is pending.
        highlightTimer_ = clock_.after(highlightMs, this, [this, messageId] {
            // Another jump may have lit a different message by now; only this jump's own highlight
            // is put out.
            if (model_->highlight() == messageId) model_->setHighlight(std::nullopt);
        });
    });
}

QMenu* CommunityChatView::openMenu(int row) {
    if (row < 0 || row >= model_->rowCount()) return nullptr;
    const CommunityMessage m = model_->at(row);
    const bool own = model_->index(row).data(CommunityThreadModel::OwnRole).toBool();
    const CommunityStrings s = comL();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const qint64 id = m.id;
    // The row is looked up when an action is chosen, not when the menu opens, since a poll or
    // earlier messages may shift it. A message that is gone gives -1, which startReply(), report()
    // and block() refuse.
    auto rowOfId = [this, id] { return model_->rowOf(id).value_or(-1); };
    menu->addAction(s.reply(), this, [this, rowOfId] { startReply(rowOfId()); })->setData(u"reply"_s);
    const QString content = m.content;
    // The label is borrowed from Qt's own line edit translations, with the shortcut marker
    // removed. The data keys set on the actions identify them whatever the language.
    menu->addAction(QCoreApplication::translate("QLineEdit", "&Copy").remove(u'&'), this,
                    [content] { QGuiApplication::clipboard()->setText(content); })
        ->setData(u"copy"_s);
    if (!own) {
        menu->addAction(s.report(), this, [this, rowOfId] { report(rowOfId()); })->setData(u"report"_s);
        QAction* blockAction = menu->addAction(s.block(), this, [this, rowOfId] { block(rowOfId()); });
        blockAction->setData(u"block"_s);
        menu->setProperty("destructiveAction", u"block"_s);
    }
    const QRect rect = list_->visualRect(model_->index(row));
    const CommunityBubbleLayout l = delegate_->layout(rect, model_->index(row));
    // popup() returns at once, so the caller gets a menu that is still open; it deletes itself
    // when closed.
    menu->popup(list_->viewport()->mapToGlobal(l.menu.bottomLeft()));
    return menu;
}

void CommunityChatView::report(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    // The id is taken now, as the row may have changed by the time the dialog and the request are
    // finished.
    const qint64 id = model_->at(row).id;
    OverlayHost* host = OverlayHost::of(this);
    // Checked before the content is built, because until open() is called that widget has no
    // owner.
    if (!host) return;
    const CommunityStrings s = comL();
    auto* content = new QWidget;
    content->setObjectName(u"communityReportDialog"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    QLabel* title = plainLabel(u"dialogTitle"_s, content);
    title->setText(s.reportTitle());
    column->addWidget(title);
    for (const char16_t* key : communityReportReasons) {
        auto* option = new QPushButton(s.reason(key), content);
        option->setFlat(true);
        option->setObjectName(QString::fromUtf16(key));
        column->addWidget(option);
    }
    // Opened once its rows exist, so the frame takes their size.
    OverlayDialog* dialog = host->open(content, {.dismissible = true});
    // The object name doubles as the reason key, so it is what the dialog finishes with and what
    // is sent to the service.
    for (QPushButton* option : content->findChildren<QPushButton*>())
        connect(option, &QPushButton::clicked, dialog, [dialog, key = option->objectName()] { dialog->done(key); });
    connect(dialog, &OverlayDialog::finished, this, [this, id](const QVariant& result) {
        // A result without a value means no reason was picked, and nothing is sent.
        if (!result.isValid()) return;
        spawn(repository_.report(id, result.toString()), this, [this, id](ApiResult<bool> r) {
            if (r.isFailure()) {
                showError(this, comL().reportFailed());
                return;
            }
            // The message leaves this thread whichever answer came back; the flag in the answer
            // only chooses between the two success texts.
            model_->removeIf([id](const CommunityMessage& m) { return m.id == id; });
            showState();
            showSuccess(this, r.data() ? comL().reportHidden() : comL().reportAccepted());
        });
    });
}

void CommunityChatView::block(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    const qint64 authorId = model_->at(row).authorId;
    // An author id of 0 stands for no member, so there is nobody to block; openMember() makes the
    // same check.
    if (authorId == 0) return;
    const CommunityStrings s = comL();
    OverlayDialog* dialog = openConfirm(this, s.block(), s.blockMessage(), s.block(), true);
    if (!dialog) return;
    connect(dialog, &OverlayDialog::finished, this, [this, authorId](const QVariant& result) {
        // An invalid result converts to false, so only an explicit confirmation goes on to block.
        if (!result.toBool()) return;
        spawn(blockMember(container_, authorId), this, [this, authorId](CommunityWriteOutcome outcome) {
            if (!outcome.succeeded()) {
                showError(this, comL().somethingWrong());
                return;
            }
            // Removes all of the author's messages, not just the one the menu was opened on.
            model_->removeIf([authorId](const CommunityMessage& m) { return m.authorId == authorId; });
            showState();
            showSuccess(this, comL().userBlocked());
        });
    });
}

void CommunityChatView::openMember(qint64 authorId) {
    if (authorId == 0) return;
    container_.read(navigatorProvider).push(CommunityRoutes::member(authorId));
}

bool CommunityChatView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() &&
        (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        const QModelIndex index = list_->indexAt(pos);
        // Returning false hands the event on to the list, which keeps its normal handling of other
        // buttons and of clicks outside the rows.
        if (!index.isValid() || mouse->button() != Qt::LeftButton) return false;
        const CommunityMessage m = model_->at(index.row());
        const auto hit = delegate_->hitAt(list_->visualRect(index), index, pos);
        if (event->type() == QEvent::MouseButtonDblClick) {
            // A double click on any part of the bubble starts a reply; beside it nothing happens.
            // The event is consumed in both cases.
            if (hit != CommunityBubbleDelegate::Hit::none) startReply(index.row());
            return true;
        }
        switch (hit) {
        case CommunityBubbleDelegate::Hit::menu: openMenu(index.row()); return true;
        case CommunityBubbleDelegate::Hit::author: openMember(m.authorId); return true;
        // The dereference relies on hitAt() answering quote only for a message that has a reply
        // reference.
        case CommunityBubbleDelegate::Hit::quote: jumpTo(m.replyTo->id); return true;
        default: return false;
        }
    }
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        // Keyboard: the selected message's menu (Menu key or Enter), reply with R.
        auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = list_->currentIndex();
        // With no current row there is no message to act on, so the key goes to the list as usual.
        if (!current.isValid()) return false;
        if (key->key() == Qt::Key_Menu || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            openMenu(current.row());
            return true;
        }
        // Only a bare R replies; combinations such as Ctrl+R pass through to the list.
        if (key->key() == Qt::Key_R && key->modifiers() == Qt::NoModifier) {
            startReply(current.row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace community
