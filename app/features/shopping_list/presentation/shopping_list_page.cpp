/*
 * Builds the shopping lists page: a header of actions above a stack that shows loading, error,
 * empty or two-pane content. ShoppingListPage asks its scope for the blocs and repository and puts
 * a ShoppingListView inside. The view keeps little state of its own: user actions either send
 * events to the blocs or change the selected id, and bloc state changes come back through render()
 * and renderBadge(). render() picks the stack page, feeds the list model and swaps the details
 * panel when the shown id changes. Dialogs and routes run as coroutines that outlast the click, so
 * they check that the view still exists after each wait.
 */
#include "features/shopping_list/presentation/shopping_list_page.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/shopping_list/bloc/shopping_list_bloc.h"
#include "features/shopping_list/bloc/supplier_blocs.h"
#include "features/shopping_list/presentation/list_details_panel.h"
#include "features/shopping_list/presentation/shopping_list_dialogs.h"
#include "features/shopping_list/presentation/shopping_list_row_delegate.h"
#include "features/shopping_list/presentation/shopping_list_scope.h"
#include "features/shopping_list/presentation/shopping_lists_model.h"
#include "features/shopping_list/presentation/sl_widgets.h"
#include "features/shopping_list/shopping_list_controller.h"
#include "features/shopping_list/shopping_list_routes.h"
#include "features/shopping_list/shopping_list_strings.h"
#include "router/navigator.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shoppinglist {

std::optional<QString> extractUuid(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    // Text that strict parsing rejects gets an empty segment list, so it falls into the same
    // branch as a bare id. Skipping empty parts keeps leading, doubled or trailing slashes from
    // counting as segments.
    const QStringList segments = url.isValid() ? url.path().split(u'/', Qt::SkipEmptyParts) : QStringList();
    if (segments.size() < 2) return trimmed;
    const qsizetype s = segments.indexOf(u"s"_s);
    // The bound check covers an "s" that ends the path: for "/a/s" the index is 1 and the size 2,
    // so the last segment, "s" itself, is returned below.
    if (s >= 0 && s + 1 < segments.size()) return segments[s + 1];
    return segments.back();
}

namespace {

// Fixed width of the left pane; the details card has the layout stretch and takes the remaining
// width.
constexpr int listsCardWidth = 320;
// Used both for the link field and as the width passed when the dialog is opened, so the two
// change together.
constexpr int linkFieldWidth = 440;

// Dialog body that only collects text. Enter and the open button close it with the raw field
// content; parsing and navigation are left to ShoppingListView::openByLink().
class OpenByLinkContent final : public DialogContent {
public:
    OpenByLinkContent() {
        setObjectName(u"openByLinkDialog"_s);
        QVBoxLayout* c = slDialogColumn(this, 12);
        title_ = plainLabel(u"dialogTitle"_s, this);
        c->addWidget(title_);
        field_ = new QLineEdit(this);
        field_->setObjectName(u"linkField"_s);
        field_->setFixedWidth(linkFieldWidth);
        field_->addAction(glyphIcon(icons::link, AppColors::primaryColor(), 18), QLineEdit::LeadingPosition);
        c->addWidget(field_);
        const DialogActionRow actions = dialogActionRow(this, u"openButton"_s);
        cancel_ = actions.cancel;
        open_ = actions.primary;
        c->addLayout(actions.row);
        connect(field_, &QLineEdit::returnPressed, this, [this] { closeDialog(field_->text()); });
        connect(open_, &QPushButton::clicked, this, [this] { closeDialog(field_->text()); });
        // Closes without passing any text, unlike the two handlers above, which hand over the
        // field content even when it is blank.
        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
        // Must stay last: it writes to the labels and buttons created above, which are null until
        // then.
        retranslate();
    }
    QWidget* field() const { return field_; }

private:
    void retranslate() override {
        const SlText t;
        title_->setText(t.pick(u"Открыть по ссылке", u"Havola orqali ochish"));
        field_->setPlaceholderText(t.pick(u"Ссылка или UUID", u"Ulashilgan havola yoki UUID"));
        cancel_->setText(t.cancel());
        open_->setText(t.pick(u"Открыть", u"Ochish"));
    }
    QLabel* title_ = nullptr;
    QLineEdit* field_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* open_ = nullptr;
};

// The page's working part. It shows what the blocs hold and adds only the user's choice of list,
// the copy of the lists last given to the model, and the current details panel.
class ShoppingListView final : public SlView {
public:
    ShoppingListView(ProviderContainer& container, ShoppingListBlocs& blocs, ShoppingListRepository& repository,
                     std::optional<qint64> initialListId, QWidget* parent)
        : SlView(parent), container_(container), blocs_(blocs), repository_(repository), selectedId_(initialListId) {
        setObjectName(u"shoppingListView"_s);
        auto* outer = new QVBoxLayout(this);
        // Narrow margins and gaps: the header's three labelled buttons must fit the smallest window.
        outer->setContentsMargins(16, 16, 16, 16);
        outer->setSpacing(16);
        auto* header = new QHBoxLayout;
        header->setSpacing(8);
        title_ = plainLabel(u"largeTitle"_s, this);
        title_->setObjectName(u"pageTitle"_s);
        header->addWidget(title_);
        header->addStretch(1);
        pending_ = new AppButton(AppButton::Variant::Outlined, this);
        pending_->setObjectName(u"pendingButton"_s);
        pending_->setIcon(glyphIcon(icons::shoppingBag, AppColors::primaryColor(), 18));
        pendingBadge_ = plainLabel(u"badge"_s, this);
        pendingBadge_->setObjectName(u"pendingBadge"_s);
        byLink_ = new AppButton(AppButton::Variant::Outlined, this);
        byLink_->setObjectName(u"openByLinkButton"_s);
        byLink_->setIcon(glyphIcon(icons::link, AppColors::primaryColor(), 18));
        create_ = new AppButton(AppButton::Variant::Filled, this);
        create_->setObjectName(u"createListButton"_s);
        create_->setIcon(glyphIcon(icons::add, Qt::white, 18));
        header->addWidget(pending_);
        header->addWidget(pendingBadge_);
        header->addWidget(byLink_);
        header->addWidget(create_);
        outer->addLayout(header);

        // Pages are added in the order of the Page enum, because render() switches by index.
        // Inserting a page here means changing the enum at the same position.
        stack_ = new QStackedWidget(this);
        outer->addWidget(stack_, 1);
        auto* loadingCard = new CardFrame(stack_);
        loadingCard->setObjectName(u"progressCard"_s);
        loadingCard->body()->addWidget(new Spinner(36, 4, {}, loadingCard), 0, Qt::AlignCenter);
        stack_->addWidget(loadingCard);
        auto* errorCard = new CardFrame(stack_);
        error_ = new ErrorView(
            QString(), [this] { blocs_.listBloc.add(LoadShoppingLists{.silent = false}); }, errorCard);
        errorCard->body()->addWidget(error_);
        stack_->addWidget(errorCard);
        auto* emptyCard = new CardFrame(stack_);
        empty_ = new EmptyState(icons::basket, QString(), QString(), emptyCard);
        empty_->setObjectName(u"emptyState"_s);
        emptyCard->body()->addWidget(empty_);
        stack_->addWidget(emptyCard);

        auto* content = new QWidget(stack_);
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        auto* listsCard = new CardFrame(content);
        listsCard->setObjectName(u"listsCard"_s);
        listsCard->setFixedWidth(listsCardWidth);
        QVBoxLayout* lb = listsCard->body();
        lb->setContentsMargins(0, 12, 0, 0);
        lb->setSpacing(0);
        auto* head = new QHBoxLayout;
        head->setContentsMargins(14, 0, 14, 8);
        historyLabel_ = plainLabel(u"strong"_s, listsCard);
        head->addWidget(historyLabel_);
        head->addStretch(1);
        totalLabel_ = plainLabel(u"secondary"_s, listsCard);
        totalLabel_->setObjectName(u"listsTotal"_s);
        head->addWidget(totalLabel_);
        lb->addLayout(head);
        loadingLine_ = new ProgressLine(2, listsCard);
        lb->addWidget(loadingLine_);
        // A Qt item view does not own its model or delegate, so each is given a parent that will
        // delete it.
        model_ = new ShoppingListsModel(this);
        lists_ = rowListView(listsCard, u"listsList"_s);
        lists_->setModel(model_);
        lists_->setItemDelegate(new ShoppingListRowDelegate(lists_));
        lb->addWidget(lists_, 1);
        row->addWidget(listsCard);
        detailsCard_ = new CardFrame(content);
        detailsCard_->setObjectName(u"detailsCard"_s);
        detailsCard_->body()->setContentsMargins(0, 0, 0, 0);
        row->addWidget(detailsCard_, 1);
        stack_->addWidget(content);

        connect(pending_, &QPushButton::clicked, this, [this] { spawn(openPending(), this); });
        connect(byLink_, &QPushButton::clicked, this, [this] { spawn(openByLink(), this); });
        connect(create_, &QPushButton::clicked, this, [this] { spawn(createList(), this); });
        empty_->setAction(QString(), [this] { spawn(createList(), this); });
        // Clicking the row already shown is harmless: render() finds a panel with that id and
        // keeps it.
        connect(lists_, &QListView::clicked, this, [this](const QModelIndex& i) {
            if (i.isValid()) select(model_->list(i.row()).id);
        });
        connect(&blocs_.listBloc, &EventHolderBase::stateChanged, this, [this] { render(); });
        connect(&blocs_.pendingSharesBloc, &EventHolderBase::stateChanged, this, [this] { renderBadge(); });
        // Runs after every widget exists, since it sets their texts and also calls render(), which
        // needs the stack, the model and the details card.
        retranslate();
        render();
        renderBadge();
    }

protected:
    // Loading starts on the first show rather than in the constructor, and shown_ keeps later hide
    // and show cycles from sending the events again.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (shown_) return;
        shown_ = true;
        blocs_.listBloc.add(LoadShoppingLists{.silent = true});
        blocs_.pendingSharesBloc.add(LoadSupplierPendingSharesCount{blocs_.shopId});
    }

private:
    // Indexes into stack_, in the order the constructor adds the pages.
    enum Page { LoadingPage, ErrorPage, EmptyPage, ContentPage };

    void retranslate() override {
        const SlText t;
        title_->setText(t.pick(u"Покупки", u"Bozorlik"));
        pending_->setText(t.pick(u"Ожидающие запросы", u"Kutilayotgan so'rovlar"));
        byLink_->setText(t.pick(u"Открыть по ссылке", u"Havola orqali ochish"));
        create_->setText(t.pick(u"Создать новый список покупок", u"Yangi bozorlik yaratish"));
        historyLabel_->setText(t.pick(u"История", u"Tarix"));
        empty_->setTitle(t.pick(u"Пока пусто", u"Hozircha bo'sh"));
        empty_->setMessage(t.pick(u"Нажмите + ниже чтобы создать новый список",
                                  u"Yangi ro'yxat yaratish uchun quyidagi + tugmasini bosing"));
        // Label and callback are set in one call, so a language change has to pass the callback
        // again along with the new text.
        empty_->setAction(t.pick(u"Создать список покупок", u"Bozorlik yaratish"),
                          [this] { spawn(createList(), this); });
        // The total and the fallback error text are composed in render(), so they change language
        // only when it runs again.
        render();
    }

    // Resolves the id to display without touching selectedId_. With lists 7 and 9, a selected 9
    // gives 9, while a selected 12 gives 7, the first. Since 12 stays remembered, it is shown as
    // soon as a later state contains it, which lets a list be selected before the bloc's state
    // includes it.
    std::optional<qint64> effectiveId() const {
        const QList<ShoppingList>& lists = blocs_.listBloc.state().lists;
        if (lists.isEmpty()) return std::nullopt;
        if (selectedId_)
            for (const ShoppingList& l : lists)
                if (l.id == *selectedId_) return l.id;
        return lists.front().id;
    }

    // Accepts an id that is not among the lists, or nullopt for no choice; in both cases
    // effectiveId() falls back to the first list.
    void select(std::optional<qint64> id) {
        selectedId_ = id;
        render();
    }

    void renderBadge() {
        const qint64 count = blocs_.pendingSharesBloc.state().count;
        pendingBadge_->setText(QString::number(count));
        pendingBadge_->setVisible(count > 0);
    }

    // Brings the whole view in line with the list bloc's state and selectedId_, and may be called
    // at any time after construction. Status decides the page only while there are no lists; once
    // there are some, they stay visible through a reload or an error, and loading shows just as
    // the thin line.
    void render() {
        const ShoppingListState& s = blocs_.listBloc.state();
        const SlText t;
        if (s.lists.isEmpty()) {
            dropPanel();
            if (s.status == ShoppingListStatus::error) {
                error_->setMessage(s.errorMessage.value_or(t.pick(u"Произошла ошибка", u"Xatolik yuz berdi")));
                stack_->setCurrentIndex(ErrorPage);
            } else if (s.status == ShoppingListStatus::loaded) {
                stack_->setCurrentIndex(EmptyPage);
            } else {
                // Covers every status other than error and loaded, so an empty list is never
                // presented as "nothing here" before a load has finished.
                stack_->setCurrentIndex(LoadingPage);
            }
            return;
        }
        stack_->setCurrentIndex(ContentPage);
        // The model is refilled only when the lists differ from the last ones given to it, so a
        // mere status change leaves its rows alone. shownLists_ must change only together with the
        // model, or this test would skip a needed refill.
        if (s.lists != shownLists_) {
            shownLists_ = s.lists;
            model_->setLists(s.lists);
        }
        totalLabel_->setText(t.pick(u"Всего", u"Barchasi") + u": "_s + QString::number(s.lists.size()));
        loadingLine_->setVisible(s.status == ShoppingListStatus::loading);
        const std::optional<qint64> id = effectiveId();
        // Marks the resolved id, not selectedId_, so the highlighted row matches the details panel
        // even when the fallback applies.
        model_->setChosen(id);
        // Keeps the existing panel while its list stays the shown one; otherwise each bloc state
        // change would rebuild it and lose whatever the user was doing there.
        if (panel_ && id && panel_->listId() == *id) return;
        dropPanel();
        if (!id) return;
        // The callbacks hold a guarded pointer because the panel may call them after the view is
        // gone.
        QPointer<ShoppingListView> self(this);
        panel_ = new ShoppingListDetailsPanel(
            container_, blocs_, repository_, *id,
            [self](const ShoppingList& created) {
                if (self) self->select(created.id);
            },
            [self] {
                if (self) self->select(std::nullopt);
            },
            detailsCard_);
        detailsCard_->body()->addWidget(panel_);
    }

    // The panel's own callbacks can lead here through select() and render(), so deleting it at
    // once would destroy an object whose code is still running. Hiding it frees its place in the
    // layout immediately, and clearing panel_ is needed because the pointer would otherwise stay
    // set until the deferred deletion.
    void dropPanel() {
        if (!panel_) return;
        panel_->hide();
        panel_->deleteLater();
        panel_ = nullptr;
    }

    // Waits until the pushed route closes, then asks for the count again, since the badge may be
    // out of date by then. The route's result itself is ignored.
    QCoro::Task<void> openPending() {
        QPointer<ShoppingListView> self(this);
        ResultPromise closed =
            container_.read(navigatorProvider).pushForResult(QStringView(ShoppingListRoutes::pendingShares).toString());
        (void)co_await closed;
        if (self) self->blocs_.pendingSharesBloc.add(LoadSupplierPendingSharesCount{self->blocs_.shopId});
    }

    // A dialog that ends without a list leaves the selection as it was.
    QCoro::Task<void> createList() {
        QPointer<ShoppingListView> self(this);
        QCoro::Task<std::optional<ShoppingList>> creating = showShoppingListFormDialog(this, blocs_.listBloc);
        const std::optional<ShoppingList> made = co_await std::move(creating);
        if (self && made) self->select(made->id);
    }

    // Cancelling and confirming a blank field end the same way: the result converts to empty text,
    // extractUuid() gives nullopt and no route is pushed.
    QCoro::Task<void> openByLink() {
        QPointer<ShoppingListView> self(this);
        auto* content = new OpenByLinkContent;
        OverlayDialog* dialog = openSlDialog(this, content, linkFieldWidth, content->field());
        if (!dialog) co_return;
        const QVariant result = co_await dialog->result();
        // The view may have been destroyed while the dialog was open; from here on members are
        // reached only through self.
        if (!self) co_return;
        const std::optional<QString> uuid = extractUuid(result.toString());
        if (!uuid) co_return;
        self->container_.read(navigatorProvider).push(ShoppingListRoutes::shared(*uuid));
    }

    // The container, blocs and repository are held by reference and not owned, so they must
    // outlive the view.
    ProviderContainer& container_;
    ShoppingListBlocs& blocs_;
    ShoppingListRepository& repository_;
    // The requested list, seeded from the page's initial id. It may name a list that is not in the
    // state; effectiveId() decides what is really shown.
    std::optional<qint64> selectedId_;
    QList<ShoppingList> shownLists_;
    bool shown_ = false;
    QLabel* title_ = nullptr;
    AppButton* pending_ = nullptr;
    QLabel* pendingBadge_ = nullptr;
    AppButton* byLink_ = nullptr;
    AppButton* create_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    ErrorView* error_ = nullptr;
    EmptyState* empty_ = nullptr;
    QLabel* historyLabel_ = nullptr;
    QLabel* totalLabel_ = nullptr;
    ProgressLine* loadingLine_ = nullptr;
    ShoppingListsModel* model_ = nullptr;
    QListView* lists_ = nullptr;
    CardFrame* detailsCard_ = nullptr;
    // Guarded, so it becomes null by itself if the panel is destroyed by something other than
    // dropPanel().
    QPointer<ShoppingListDetailsPanel> panel_;
};

}  // namespace

// The builder captures the container by reference and the initial id by value, so the container
// has to live until the builder has run, and beyond it for the view. The repository is looked up
// from the widget handed to the builder, whose name hides the constructor's own parent.
ShoppingListPage::ShoppingListPage(ProviderContainer& container, std::optional<qint64> initialListId, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"shoppingListPage"_s);
    ShoppingListScope::fill(
        this, container, [&container, initialListId](QWidget* parent, ShoppingListBlocs& blocs) -> QWidget* {
            ShoppingListScope* scope = ShoppingListScope::of(parent);
            return new ShoppingListView(container, blocs, scope->repository(), initialListId, parent);
        });
}

}  // namespace shoppinglist
