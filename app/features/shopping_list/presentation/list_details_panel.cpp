/*
 * Shows one shopping list and lets the user change it. Two blocs, one for the list with its items
 * and one for its quotes, take events and announce new states, and render() sets the widgets again
 * from both states. User actions travel the other way: a button or row action goes, often through
 * a dialog, to a bloc event, and the screen follows when the state changes. Steps that wait for a
 * dialog, a route or the repository are coroutines; the widget may be destroyed meanwhile, so they
 * hold a QPointer and check it on resuming. Deleting the list and refreshing the lists go through
 * the shared lists bloc.
 */
#include "features/shopping_list/presentation/list_details_panel.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/shopping_list/bloc/share_bloc.h"
#include "features/shopping_list/bloc/shopping_list_bloc.h"
#include "features/shopping_list/bloc/shopping_list_detail_bloc.h"
#include "features/shopping_list/presentation/share_dialogs.h"
#include "features/shopping_list/presentation/shopping_item_row_delegate.h"
#include "features/shopping_list/presentation/shopping_items_model.h"
#include "features/shopping_list/presentation/shopping_list_dialogs.h"
#include "features/shopping_list/shopping_list_controller.h"
#include "features/shopping_list/shopping_list_routes.h"
#include "features/shopping_list/shopping_list_strings.h"
#include "router/navigator.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shoppinglist {

namespace {

constexpr int offerTextWidth = 400;

// The all-bought offer: "yes" makes a list named by today's date, straight through the
// repository, and closes with it; a failure is told and the offer stays.
class CompletedOfferContent final : public DialogContent {
public:
    // The name is fixed when the offer opens, not when "yes" is pressed, so an offer left open
    // past midnight still creates a list carrying the earlier date. The repository is kept by
    // reference and has to outlive the dialog.
    CompletedOfferContent(ShoppingListRepository& repository, qint64 shopId, QString name)
        : repository_(repository), shopId_(shopId), name_(std::move(name)) {
        setObjectName(u"completedOfferDialog"_s);
        QVBoxLayout* c = slDialogColumn(this, 12);
        c->addWidget(new IconWidget(
                         icons::checkCircle, 48, [] { return AppColors::positive(); }, this),
                     0, Qt::AlignHCenter);
        title_ = wrappedTextLabel(u"dialogTitle"_s, this);
        title_->setObjectName(u"offerTitle"_s);
        title_->setAlignment(Qt::AlignCenter);
        c->addWidget(title_);
        text_ = wrappedTextLabel(u"body"_s, this);
        text_->setAlignment(Qt::AlignCenter);
        // As wide as the column the frame leaves, which its border makes narrower than the dialog.
        c->addWidget(text_);
        auto* row = new QHBoxLayout;
        no_ = new AppButton(AppButton::Variant::Outlined, this);
        no_->setObjectName(u"noButton"_s);
        yes_ = new AppButton(AppButton::Variant::Filled, this);
        yes_->setObjectName(u"yesButton"_s);
        row->addWidget(no_, 1);
        row->addWidget(yes_, 1);
        c->addLayout(row);
        // Closes without passing a list, which is how offerNewList() tells a refusal from a
        // created list.
        connect(no_, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(yes_, &QPushButton::clicked, this, [this] { spawn(create(), this); });
        retranslate();
    }

private:
    // Also called at the end of the constructor, so the title, the text and both buttons have to
    // exist before it runs.
    void retranslate() override {
        const SlText t;
        title_->setText(t.pick(u"Покупки завершены!", u"🎉 Bozorlik muvaffaqiyatli yakunlandi!"));
        text_->setText(t.pick(u"Все товары куплены. Создать новый список?",
                              u"Barcha mahsulotlar sotib olindi. Yangi ro'yxat yaratmoqchimisiz?"));
        no_->setText(t.pick(u"Нет", u"Yo'q"));
        yes_->setText(t.pick(u"Да", u"Ha"));
    }

    // Creates the list while the dialog stays open. Success closes the dialog with the new list as
    // its result; failure shows the error and gives both buttons back, so the user can try again
    // or decline.
    QCoro::Task<void> create() {
        // A second click while the request is under way ends here; otherwise it would create a
        // second list with the same name.
        if (creating_) co_return;
        QPointer<CompletedOfferContent> self(this);
        creating_ = true;
        no_->setEnabled(false);
        yes_->setBusy(true);
        QCoro::Task<ShoppingListResult<ShoppingList>> creating = repository_.createShoppingList(shopId_, name_);
        ShoppingListResult<ShoppingList> r = co_await std::move(creating);
        // The request may finish after the dialog has been closed or destroyed. Members are
        // reached only through self from here on, because a plain member access would go through a
        // dangling this.
        if (!self || self->hasClosed()) co_return;
        self->creating_ = false;
        self->no_->setEnabled(true);
        self->yes_->setBusy(false);
        if (!r.isSuccess()) {
            showError(self, shoppingListErrorText(r.failure()));
            co_return;
        }
        // The list travels as a QVariant, which offerNewList() unpacks after its wait.
        self->closeDialog(QVariant::fromValue(r.value()));
    }

    ShoppingListRepository& repository_;
    qint64 shopId_;
    QString name_;
    bool creating_ = false;
    QLabel* title_ = nullptr;
    QLabel* text_ = nullptr;
    AppButton* no_ = nullptr;
    AppButton* yes_ = nullptr;
};

QLabel* counterNumber(QWidget* parent, const QString& name) {
    QLabel* l = plainLabel(u"badge"_s, parent);
    l->setObjectName(name);
    return l;
}

}  // namespace

// Builds the widgets, connects them, and only then asks for data. The references to the container,
// the blocs and the repository are stored, so their objects must outlive the panel; the two blocs
// created here are its children and are deleted with it.
ShoppingListDetailsPanel::ShoppingListDetailsPanel(ProviderContainer& container, ShoppingListBlocs& blocs,
                                                   ShoppingListRepository& repository, qint64 listId,
                                                   std::function<void(const ShoppingList&)> onListCreated,
                                                   std::function<void()> onListDeleted, QWidget* parent)
    : QWidget(parent),
      container_(container),
      blocs_(blocs),
      repository_(repository),
      listId_(listId),
      onListCreated_(std::move(onListCreated)),
      onListDeleted_(std::move(onListDeleted)),
      details_(new ShoppingListDetailBloc(repository, blocs.shopId, this)),
      share_(new ShoppingListShareBloc(repository, blocs.shopId, this)) {
    setObjectName(u"sl-"_s + QString::number(listId));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The page order matters, since render() selects two of the pages by index: 0 is the spinner,
    // 1 the error view and 2 the list itself.
    stack_ = new QStackedWidget(this);
    outer->addWidget(stack_);

    auto* loading = new QWidget(stack_);
    (new QVBoxLayout(loading))->addWidget(new Spinner(36, 4, {}, loading), 0, Qt::AlignCenter);
    stack_->addWidget(loading);
    // The message is left empty here because render() fills it in from the failed state; the retry
    // callback loads both the details and the quotes again.
    error_ = new ErrorView(
        QString(), [this] { reload(); }, stack_);
    stack_->addWidget(error_);

    auto* body = new QWidget(stack_);
    auto* c = new QVBoxLayout(body);
    c->setContentsMargins(16, 14, 16, 14);
    c->setSpacing(10);
    auto* header = new QHBoxLayout;
    title_ = plainLabel(u"heading"_s, body);
    title_->setObjectName(u"listTitle"_s);
    // Lets the layout shrink the title on a narrow window; render() uses the same 40 pixels as the
    // least width when it shortens the name.
    title_->setMinimumWidth(40);
    header->addWidget(title_, 1);
    info_ = iconButton(icons::info, u"infoButton"_s, body);
    refresh_ = iconButton(icons::refresh, u"refreshButton"_s, body);
    quotes_ = new QToolButton(body);
    quotes_->setObjectName(u"quotesButton"_s);
    quotes_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    quotes_->setAutoRaise(true);
    quotes_->setIcon(glyphIcon(icons::forum, AppColors::primaryColor(), 18));
    badge_ = counterNumber(body, u"quotesBadge"_s);
    shareButton_ = new AppButton(AppButton::Variant::Outlined, body);
    shareButton_->setObjectName(u"shareButton"_s);
    add_ = new AppButton(AppButton::Variant::Filled, body);
    add_->setObjectName(u"addItemButton"_s);
    add_->setIcon(glyphIcon(icons::add, Qt::white, 18));
    menu_ = iconButton(icons::moreVert, u"listMenu"_s, body);
    menu_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(menu_);
    // The texts are set in retranslate(), which finds the actions by position: edit first, delete
    // second. Adding or moving an entry means changing the indexes there too.
    QAction* edit = menu->addAction(QString());
    edit->setObjectName(u"editList"_s);
    QAction* remove = menu->addAction(QString());
    remove->setObjectName(u"deleteList"_s);
    menu_->setMenu(menu);
    // The title has a row of its own: beside the controls it would leave the panel too wide
    // for the smallest window.
    c->addLayout(header);
    auto* controls = new QHBoxLayout;
    // Close enough that the add button keeps its whole label beside the others in Russian at
    // the smallest window.
    controls->setSpacing(2);
    for (QWidget* w : std::initializer_list<QWidget*>{info_, refresh_, quotes_, badge_, shareButton_})
        controls->addWidget(w);
    controls->addStretch(1);
    controls->addWidget(add_);
    controls->addWidget(menu_);
    c->addLayout(controls);

    notes_ = wrappedTextLabel(u"body"_s, body);
    notes_->setObjectName(u"listNotes"_s);
    QFont italic = notes_->font();
    italic.setItalic(true);
    notes_->setFont(italic);
    c->addWidget(notes_);

    progressRow_ = new QWidget(body);
    auto* pr = new QHBoxLayout(progressRow_);
    pr->setContentsMargins(0, 0, 0, 0);
    progressText_ = plainLabel(u"boldTitle"_s, progressRow_);
    progressText_->setObjectName(u"progressText"_s);
    pr->addWidget(progressText_);
    progressBar_ = new ProgressLine(6, progressRow_);
    pr->addWidget(progressBar_, 1);
    leftLabel_ = plainLabel(u"secondary"_s, progressRow_);
    leftCount_ = counterNumber(progressRow_, u"leftCount"_s);
    totalLabel_ = plainLabel(u"secondary"_s, progressRow_);
    totalCount_ = counterNumber(progressRow_, u"totalCount"_s);
    for (QWidget* w : std::initializer_list<QWidget*>{leftLabel_, leftCount_, totalLabel_, totalCount_})
        pr->addWidget(w);
    c->addWidget(progressRow_);

    loadingLine_ = new ProgressLine(3, body);
    loadingLine_->setObjectName(u"loadingLine"_s);
    c->addWidget(loadingLine_);

    // Page 0 is the item list and page 1 the empty hint; render() picks between them by index.
    itemsStack_ = new QStackedWidget(body);
    model_ = new ShoppingItemsModel(this);
    list_ = rowListView(itemsStack_, u"itemsList"_s);
    list_->setModel(model_);
    // The delegate reports row numbers, not items, so the handlers connected below look each row
    // up in the model.
    auto* delegate = new ShoppingItemRowDelegate(list_);
    addPaintedActionKeys(list_, delegate);
    list_->setItemDelegate(delegate);
    itemsStack_->addWidget(list_);
    auto* empty = new QWidget(itemsStack_);
    auto* ec = new QVBoxLayout(empty);
    ec->addStretch(1);
    ec->addWidget(new IconWidget(
                      icons::basket, 48, [] { return AppColors::primaryColor(); }, empty),
                  0, Qt::AlignHCenter);
    emptyTitle_ = plainLabel(u"boldTitle"_s, empty);
    emptyTitle_->setAlignment(Qt::AlignCenter);
    ec->addWidget(emptyTitle_);
    emptyHint_ = plainLabel(u"secondary"_s, empty);
    emptyHint_->setAlignment(Qt::AlignCenter);
    ec->addWidget(emptyHint_);
    ec->addStretch(1);
    itemsStack_->addWidget(empty);
    c->addWidget(itemsStack_, 1);
    stack_->addWidget(body);

    connect(info_, &QToolButton::clicked, this, [this] { showShoppingListInfoDialog(this); });
    connect(refresh_, &QToolButton::clicked, this, [this] { reload(); });
    connect(quotes_, &QToolButton::clicked, this, [this] { spawn(openQuotes(), this); });
    connect(shareButton_, &QPushButton::clicked, this, [this] {
        spawn(showShareShoppingListDialog(this, details_->state().items, listId_, blocs_.shopId), this);
    });
    connect(add_, &QPushButton::clicked, this,
            [this] { showShoppingItemDialog(this, *details_, blocs_.unitBloc, listId_); });
    connect(edit, &QAction::triggered, this, [this] { spawn(editList(), this); });
    connect(remove, &QAction::triggered, this, [this] { spawn(deleteList(), this); });
    connect(delegate, &ShoppingItemRowDelegate::toggleRequested, this, [this](int row) { toggle(row); });
    connect(delegate, &ShoppingItemRowDelegate::editRequested, this, [this](int row) { editItem(row); });
    connect(delegate, &ShoppingItemRowDelegate::deleteRequested, this, [this](int row) {
        // The id is read before the confirmation opens, because rows may shift while the question
        // is on screen and the same row number could then mean another item.
        if (row >= 0 && row < model_->rowCount()) spawn(deleteItem(model_->item(row).id), this);
    });
    // Detail changes pass through onDetails(), which redraws and also reacts to errors, added
    // items and a completed list. Quote changes only affect the badge, so they go straight to
    // render().
    connect(details_, &EventHolderBase::stateChanged, this, [this] { onDetails(); });
    connect(share_, &EventHolderBase::stateChanged, this, [this] { render(); });
    // Needs all widgets and both blocs in place, because it sets every text and ends in render().
    // The connections are made before reload() so that no state change it causes is missed.
    retranslate();
    reload();
    render();
}

ShoppingListDetailsPanel::~ShoppingListDetailsPanel() = default;

// Qt sends LanguageChange when a translator is installed or removed; the texts are then set again
// on the living widgets, so the loaded list stays in place.
void ShoppingListDetailsPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void ShoppingListDetailsPanel::retranslate() {
    const SlText t;
    info_->setToolTip(t.pick(u"Детали", u"Batafsil ma'lumot"));
    refresh_->setToolTip(t.refresh());
    quotes_->setText(t.pick(u"Предложения", u"Narx takliflari"));
    shareButton_->setText(t.pick(u"Поделиться", u"Ulashish"));
    add_->setText(t.addItem());
    // Matches the order in which the constructor added the actions: 0 edits the list, 1 deletes
    // it.
    const QList<QAction*> actions = menu_->menu()->actions();
    actions[0]->setText(t.editList());
    actions[1]->setText(t.pick(u"Удалить", u"O'chirish"));
    leftLabel_->setText(t.pick(u"Осталось", u"Qoldiq"));
    totalLabel_->setText(t.pick(u"Всего", u"Barchasi"));
    emptyTitle_->setText(t.noItems());
    emptyHint_->setText(t.pick(u"Нажмите + чтобы добавить товар", u"Mahsulot qo'shish uchun + tugmasini bosing"));
    // Some texts come from render(), such as the fallback error message, so a language change has
    // to redraw as well.
    render();
}

// Counts afresh from the quotes state on each call, so there is no stored number to keep in step.
// Quotes with another status are left out: two pending and one accepted give 2.
int ShoppingListDetailsPanel::pendingQuotes() const {
    int n = 0;
    for (const Quote& q : share_->state().quotes)
        if (q.status == u"pending"_s) ++n;
    return n;
}

// Asks both blocs for fresh data. Nothing is returned; the answers arrive as state changes that
// lead back to render().
void ShoppingListDetailsPanel::reload() {
    details_->add(LoadListDetails{listId_});
    share_->add(LoadQuotes{listId_});
}

// Sets the widgets from the current states of both blocs and sends no events, so it may be called
// at any time after construction, even when nothing has changed.
void ShoppingListDetailsPanel::render() {
    const ShoppingListDetailState& s = details_->state();
    const int pending = pendingQuotes();
    badge_->setText(QString::number(pending));
    badge_->setVisible(pending > 0);
    // Without a list there is nothing to draw, so the whole pane shows the error or the spinner.
    // Once a list is held, a later failure leaves it on screen and onDetails() reports the error
    // instead.
    if (!s.shoppingList) {
        if (s.status == ListDetailStatus::error) {
            error_->setMessage(s.errorMessage.value_or(SlText().pick(u"Произошла ошибка", u"Xatolik yuz berdi")));
            stack_->setCurrentWidget(error_);
        } else {
            stack_->setCurrentIndex(0);
        }
        return;
    }
    stack_->setCurrentIndex(2);
    const ShoppingList& list = *s.shoppingList;
    // The label gets the shortened name and the tooltip the full one. Before the first layout the
    // label's width may not be meaningful yet, so at least 40 pixels are assumed.
    title_->setText(title_->fontMetrics().elidedText(list.name, Qt::ElideRight, std::max(40, title_->width())));
    title_->setToolTip(list.name);
    const QString notes = list.notes.value_or(QString());
    notes_->setText(notes);
    notes_->setVisible(!notes.isEmpty());
    const int total = int(s.items.size());
    int bought = 0;
    for (const ShoppingListItem& i : s.items) bought += i.isPurchased ? 1 : 0;
    // An empty list can't be shared, and its progress row would only read "0 / 0", so the button
    // is disabled and the row hidden.
    shareButton_->setEnabled(total > 0);
    progressRow_->setVisible(total > 0);
    progressText_->setText(QString::number(bought) + u" / "_s + QString::number(total));
    // The cast keeps the fraction and the check avoids dividing by zero. With 4 items and 3 bought
    // the text is "3 / 4", the bar stands at 0.75 and the remaining count is 1.
    progressBar_->setValue(total > 0 ? double(bought) / total : 0.0);
    leftCount_->setText(QString::number(total - bought));
    totalCount_->setText(QString::number(total));
    // Reached only when a list is already held, so this thin line marks a reload over visible
    // items, while the first load shows the spinner page.
    loadingLine_->setVisible(s.status == ListDetailStatus::loading);
    // The saving item's id is passed on only while the marking flag is set, so an id left from an
    // earlier tick doesn't mark a row as saving.
    model_->setItems(s.items, s.isMarkingPurchased ? s.markingPurchasedItemId : std::nullopt);
    itemsStack_->setCurrentIndex(total > 0 ? 0 : 1);
}

// Redraws first, then handles what must happen once per change rather than on every redraw: the
// error message, the refresh of the lists and the all-bought offer. Keeping these out of render()
// matters because a language change or a quotes update also calls it.
void ShoppingListDetailsPanel::onDetails() {
    const ShoppingListDetailState& s = details_->state();
    render();
    // A failure without a list already fills the error page, so the message pops up only when a
    // list stays visible.
    if (s.status == ListDetailStatus::error && s.shoppingList && s.errorMessage) showError(this, *s.errorMessage);
    // The lists card counts a list's items as the lists were loaded: an item the service took
    // (a new list filled after the all-bought offer, most of all) reloads them quietly.
    if (s.status == ListDetailStatus::loaded && s.shoppingList) {
        // The first load has nothing to compare with and only records the count. After that just
        // growth counts: going from 3 items to 4 reloads the lists, going from 4 to 3 only stores
        // the new number.
        if (loadedCount_ && s.items.size() > *loadedCount_) blocs_.listBloc.add(LoadShoppingLists{.silent = true});
        loadedCount_ = s.items.size();
    }
    // The condition looks at the state, not at the user's last action, so opening a list that is
    // already fully bought brings the offer too. A state that is still loading is passed over and
    // judged again at the next change.
    if (s.allPurchased() && !offered_ && s.status != ListDetailStatus::loading) {
        // Set before the call is queued, so further state changes arriving before it runs can't
        // queue a second offer. It is not reset, which limits the offer to one per panel.
        offered_ = true;
        // After the current frame: the tick that completed the list is painted first.
        QPointer<ShoppingListDetailsPanel> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self) spawn(self->offerNewList(), self);
            },
            Qt::QueuedConnection);
    }
}

// Turns a row into an event that asks for the opposite of its current tick. A row number outside
// the model is ignored, and so is a row still being saved, which would otherwise send a second
// request based on a tick not yet settled.
void ShoppingListDetailsPanel::toggle(int row) {
    if (row < 0 || row >= model_->rowCount() || model_->isSaving(row)) return;
    const ShoppingListItem& item = model_->item(row);
    details_->add(ToggleItemPurchased{listId_, item.id, !item.isPurchased});
}

// Opens the same dialog as the add button, here with the row's item passed in for editing.
void ShoppingListDetailsPanel::editItem(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    showShoppingItemDialog(this, *details_, blocs_.unitBloc, listId_, model_->item(row));
}

// Asks first and sends the delete event only after a yes. It works by item id, so a reload during
// the question can't redirect the deletion to another row.
QCoro::Task<void> ShoppingListDetailsPanel::deleteItem(qint64 itemId) {
    QPointer<ShoppingListDetailsPanel> self(this);
    const SlText t;
    QCoro::Task<bool> asking =
        confirm(this, t.pick(u"Удалить товар", u"O'chirish"),
                t.pick(u"Вы уверены, что хотите удалить этот товар?", u"Mahsulotni o'chirishni tasdiqlaysizmi?"),
                t.pick(u"Удалить", u"O'chirish"), true);
    const bool yes = co_await std::move(asking);
    // Checked in this order because after the wait the panel may be gone; a "no" simply ends here.
    if (!self || !yes) co_return;
    self->details_->add(DeleteItem{self->listId_, itemId});
}

QCoro::Task<void> ShoppingListDetailsPanel::editList() {
    QPointer<ShoppingListDetailsPanel> self(this);
    // A copy, so the form keeps working on the same list even if the bloc's state is replaced
    // while the dialog is open.
    const std::optional<ShoppingList> list = details_->state().shoppingList;
    if (!list) co_return;
    QCoro::Task<std::optional<ShoppingList>> editing = showShoppingListFormDialog(this, blocs_.listBloc, list);
    const std::optional<ShoppingList> saved = co_await std::move(editing);
    // An empty result means that nothing was saved, so there is no message and no reload.
    if (!self || !saved) co_return;
    showSuccess(self, SlText().pick(u"Список обновлён", u"Bozorlik yangilandi"));
    // The form works with the lists bloc, not with this panel's own, so the details have to be
    // loaded again for the new name and notes to appear here.
    self->details_->add(LoadListDetails{self->listId_});
}

QCoro::Task<void> ShoppingListDetailsPanel::deleteList() {
    QPointer<ShoppingListDetailsPanel> self(this);
    const SlText t;
    QCoro::Task<bool> asking = confirm(this, t.pick(u"Удалить список покупок", u"Bozorlik ro'yxatini o'chirish"),
                                       t.pick(u"Вы уверены, что хотите удалить этот список покупок?",
                                              u"Haqiqatan ham ushbu bozorlik ro'yxatini o'chirmoqchimisiz?"),
                                       t.pick(u"Удалить", u"O'chirish"), true);
    const bool yes = co_await std::move(asking);
    if (!self || !yes) co_return;
    // Told only once the service agreed: a refused delete keeps the list where it is.
    self->blocs_.listBloc.add(DeleteShoppingList{self->listId_, [self](std::optional<QString> refusal) {
                                                     if (!self) return;
                                                     if (refusal) {
                                                         showError(self, *refusal);
                                                         return;
                                                     }
                                                     showSuccess(self, SlText().pick(u"Список покупок удалён",
                                                                                     u"Bozorlik ro'yxati o'chirildi"));
                                                     // Called last, so nothing here touches the panel
                                                     // after its owner has reacted to the deletion.
                                                     if (self->onListDeleted_) self->onListDeleted_();
                                                 }});
}

// Opens the quotes page and waits for it to close. What the page returns is ignored; its closing
// is the signal to load the quotes again, since their statuses may have changed there and the
// badge counts the pending ones.
QCoro::Task<void> ShoppingListDetailsPanel::openQuotes() {
    QPointer<ShoppingListDetailsPanel> self(this);
    ResultPromise closed = container_.read(navigatorProvider).pushForResult(ShoppingListRoutes::quotes(listId_));
    (void)co_await closed;
    if (self) self->share_->add(LoadQuotes{self->listId_});
}

// Shows the all-bought offer and waits for the answer. The dialog creates the list itself, so what
// remains here is to announce it, refresh the lists and tell the owner.
QCoro::Task<void> ShoppingListDetailsPanel::offerNewList() {
    QPointer<ShoppingListDetailsPanel> self(this);
    // The time comes from the clock provider and is turned into local time first, so the name
    // carries the user's own calendar day. Day and month have two digits: the fifth of March
    // starts with "05.03.".
    const QString name = container_.read(clockProvider).now().toLocalTime().date().toString(u"dd.MM.yyyy"_s);
    auto* content = new CompletedOfferContent(repository_, blocs_.shopId, name);
    OverlayDialog* dialog = openSlDialog(this, content, offerTextWidth, nullptr, false);
    // Without a dialog there is no result to wait for, so the offer ends silently.
    if (!dialog) co_return;
    const QVariant result = co_await dialog->result();
    // Only a "yes" that succeeded closes the dialog with a ShoppingList; any other way of closing
    // leaves a value that doesn't convert.
    if (!self || !result.canConvert<ShoppingList>()) co_return;
    const ShoppingList created = result.value<ShoppingList>();
    showSuccess(self, SlText().pick(u"Новый список покупок создан! ✅", u"Yangi bozorlik yaratildi! ✅"));
    // Asked for before the owner is told, so the lists are already being refreshed when the
    // callback reacts to the new list.
    self->blocs_.listBloc.add(LoadShoppingLists{.silent = true});
    if (self->onListCreated_) self->onListCreated_(created);
}

}  // namespace shoppinglist
