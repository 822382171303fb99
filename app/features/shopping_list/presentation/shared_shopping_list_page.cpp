/*
 * Shows a shopping list that was shared by uuid and lets the reader quote prices and send them as
 * an offer. The view asks its bloc to load the list, and each state change goes through render(),
 * which picks one of four stacked pages: loading, not found, content or thanks. Prices typed into
 * the rows are collected by item id in the view itself; they feed the total and the send button,
 * and go to the bloc only on submit.
 */
#include "features/shopping_list/presentation/shared_shopping_list_page.h"

#include "core/state/container.h"
#include "features/shopping_list/bloc/share_bloc.h"
#include "features/shopping_list/presentation/price_items_model.h"
#include "features/shopping_list/presentation/price_row_delegate.h"
#include "features/shopping_list/presentation/shopping_list_scope.h"
#include "features/shopping_list/presentation/sl_widgets.h"
#include "features/shopping_list/shopping_list_controller.h"
#include "features/shopping_list/shopping_list_strings.h"
#include "router/navigator.h"
#include "shared/format/money_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shoppinglist {

namespace {
constexpr int priceWidth = 180;
constexpr int notFoundWidth = 420;

class SharedListView final : public SlView {
public:
    SharedListView(ProviderContainer& container, ShoppingListRepository& repository, qint64 shopId, QString uuid,
                   QWidget* parent)
        : SlView(parent), container_(container), bloc_(repository, shopId, this), uuid_(std::move(uuid)) {
        setObjectName(u"sharedListView"_s);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(24, 20, 24, 20);
        outer->setSpacing(16);
        header_ = new SlPageHeader(this);
        outer->addWidget(header_);
        // Pages are added in the order of the Page enum, whose values are used as stack indexes; a
        // page added elsewhere in the sequence would make render() show the wrong one.
        stack_ = new QStackedWidget(this);
        outer->addWidget(stack_, 1);

        auto* loading = new QWidget(stack_);
        auto* lc = new QVBoxLayout(loading);
        lc->addWidget(new Spinner(36, 4, {}, loading), 0, Qt::AlignCenter);
        stack_->addWidget(loading);

        auto* notFound = new QWidget(stack_);
        notFound->setObjectName(u"notFoundPanel"_s);
        auto* nc = new QVBoxLayout(notFound);
        nc->addStretch(1);
        notFoundTitle_ = plainLabel(u"heading"_s, notFound);
        notFoundTitle_->setObjectName(u"notFoundTitle"_s);
        notFoundTitle_->setAlignment(Qt::AlignCenter);
        nc->addWidget(notFoundTitle_);
        notFoundText_ = wrappedTextLabel(u"secondaryBody"_s, notFound);
        notFoundText_->setAlignment(Qt::AlignCenter);
        notFoundText_->setMaximumWidth(notFoundWidth);
        nc->addWidget(notFoundText_, 0, Qt::AlignHCenter);
        nc->addStretch(2);
        stack_->addWidget(notFound);

        stack_->addWidget(buildContent());

        auto* thanks = new QWidget(stack_);
        thanks->setObjectName(u"thankYouPanel"_s);
        auto* tc = new QVBoxLayout(thanks);
        tc->setSpacing(16);
        tc->addStretch(1);
        tc->addWidget(new IconWidget(
                          icons::checkCircle, 64, [] { return AppColors::positive(); }, thanks),
                      0, Qt::AlignHCenter);
        thanksText_ = plainLabel(u"heading"_s, thanks);
        thanksText_->setAlignment(Qt::AlignCenter);
        tc->addWidget(thanksText_);
        thanksOk_ = new AppButton(AppButton::Variant::Filled, thanks);
        thanksOk_->setObjectName(u"okButton"_s);
        tc->addWidget(thanksOk_, 0, Qt::AlignHCenter);
        tc->addStretch(2);
        stack_->addWidget(thanks);
        // The thanks page is the end of the path: its button leaves the whole page through the
        // navigator.
        connect(thanksOk_, &QPushButton::clicked, this, [this] { container_.read(navigatorProvider).pop(); });

        // Connected before the load is requested, so no state change of the load can be missed.
        connect(&bloc_, &EventHolderBase::stateChanged, this, [this] { render(); });
        // Fills the texts for the first time, so all labels must exist by now. The class is final,
        // so the call from the constructor reaches this class's own override.
        retranslate();
        bloc_.add(LoadSharedList{uuid_});
        // Shows the state as it is now, without waiting for the first change signal.
        render();
    }

private:
    enum Page { LoadingPage, NotFoundPage, ContentPage, ThanksPage };

    QWidget* buildContent() {
        auto* card = new CardFrame(stack_);
        card->setObjectName(u"sharedListCard"_s);
        QVBoxLayout* body = card->body();
        name_ = plainLabel(u"title"_s, card);
        name_->setObjectName(u"listTitle"_s);
        body->addWidget(name_);
        description_ = wrappedTextLabel(u"secondaryBody"_s, card);
        body->addWidget(description_);
        giveQuote_ = plainLabel(u"heading"_s, card);
        body->addWidget(giveQuote_);
        model_ = new PriceItemsModel(this);
        list_ = new QListView(card);
        list_->setObjectName(u"sharedItems"_s);
        list_->setModel(model_);
        list_->setItemDelegate(new PriceRowDelegate(priceWidth, QString(), list_));
        list_->setSelectionMode(QAbstractItemView::NoSelection);
        // Clicks need not start editing, because showList() keeps an editor open in every row.
        list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list_->setUniformItemSizes(true);
        body->addWidget(list_, 1);
        noteLabel_ = plainLabel(u"inputLabel"_s, card);
        body->addWidget(noteLabel_);
        note_ = slNotesEdit(card);
        note_->setObjectName(u"noteField"_s);
        body->addWidget(note_);
        total_ = plainLabel(u"primaryStrong"_s, card);
        total_->setObjectName(u"totalLabel"_s);
        QFont big = total_->font();
        big.setPixelSize(18);
        big.setBold(true);
        total_->setFont(big);
        body->addWidget(total_);
        send_ = new AppButton(AppButton::Variant::Filled, card);
        send_->setObjectName(u"sendButton"_s);
        body->addWidget(send_);
        // The model reports each edit as item id and raw text; parsing is left to priceChanged().
        connect(model_, &PriceItemsModel::priceEdited, this,
                [this](qint64 id, const QString& text) { priceChanged(id, text); });
        connect(send_, &QPushButton::clicked, this, [this] { submit(); });
        return card;
    }

    void retranslate() override {
        const SlText t;
        header_->setTitle(t.purchases());
        notFoundTitle_->setText(t.listNotFound());
        notFoundText_->setText(t.linkNotFound());
        giveQuote_->setText(t.giveQuote());
        noteLabel_->setText(t.notes());
        note_->setPlaceholderText(t.noteHint());
        send_->setText(t.sendOffer());
        thanksText_->setText(t.offerSent());
        thanksOk_->setText(t.ok());
        // The total's caption is translated too, and it shares one label with the sum, so the line
        // is built anew.
        renderTotal();
    }

    // The order of the checks matters: a sent offer wins over everything, then a missing list, and
    // only then is the content shown.
    void render() {
        const ShareState& s = bloc_.state();
        // True only on the step into error, so a further signal in the same state does not repeat
        // the message. It has to be worked out before lastStatus_ is overwritten.
        const bool fellIntoError = s.status == ShareStatus::error && lastStatus_ != ShareStatus::error;
        lastStatus_ = s.status;
        if (s.status == ShareStatus::offerSubmitted) {
            stack_->setCurrentIndex(ThanksPage);
            return;
        }
        if (!s.sharedList) {
            // Without a list, loading and initial mean it may still come; any other status means
            // it was not found.
            const bool waiting = s.status == ShareStatus::loading || s.status == ShareStatus::initial;
            stack_->setCurrentIndex(waiting ? LoadingPage : NotFoundPage);
            return;
        }
        // The rows are rebuilt only for a different list. Sending also changes the status, and a
        // rebuild at that point would reset the model and close the editors with the typed prices.
        if (shown_ != s.sharedList) {
            shown_ = s.sharedList;
            showList(*s.sharedList);
        }
        // While an offer is being sent the state is loading, but as long as it carries the list
        // the content stays and only the button shows the progress.
        stack_->setCurrentIndex(ContentPage);
        renderButton();
        // The load itself fails quietly (not found); a failed send is told.
        if (fellIntoError && !s.message.isEmpty()) showError(this, s.message);
    }

    void showList(const ShoppingList& list) {
        name_->setText(list.name);
        const QString description = list.description.value_or(QString());
        description_->setText(description);
        // A description of blanks alone is hidden too, so it leaves no empty line.
        description_->setVisible(!description.trimmed().isEmpty());
        QList<PriceItemRow> rows;
        for (const ShoppingListItem& item : list.items)
            rows.push_back({item.id, item.name, item.quantity, item.unit.value_or(QString()), {}});
        model_->setRows(std::move(rows));
        // Must come after setRows(): a model reset closes the open editors, and the new rows need
        // their own.
        for (int i = 0; i < model_->rowCount(); ++i) list_->openPersistentEditor(model_->index(i));
        renderTotal();
    }

    // Keeps at most one price per item. Text that parsePrice() cannot read, such as a field in
    // mid-edit, removes the item's price, so it counts neither in the total nor in the offer.
    void priceChanged(qint64 id, const QString& text) {
        const std::optional<double> price = parsePrice(text);
        auto at = std::find_if(prices_.begin(), prices_.end(), [id](const auto& p) { return p.first == id; });
        if (!price) {
            if (at != prices_.end()) prices_.erase(at);
        } else if (at != prices_.end()) {
            at->second = *price;
        } else {
            prices_.push_back({id, *price});
        }
        renderTotal();
        renderButton();
    }

    // Prices are per unit: 5000 for an item of quantity 2 and 1000 for one of 1.5 give 11500.
    // Before a list is shown the total is 0.
    void renderTotal() {
        double total = 0;
        if (shown_)
            for (const auto& [id, price] : prices_)
                for (const ShoppingListItem& item : shown_->items)
                    if (item.id == id) total += price * item.quantity;
        total_->setText(SlText().totalSum() + u": "_s + format::formatMoney(total));
    }

    // One price is enough to send; items without a price are simply not part of the offer. While
    // loading the button is busy and disabled.
    void renderButton() {
        const bool loading = bloc_.state().status == ShareStatus::loading;
        send_->setBusy(loading);
        send_->setEnabled(!prices_.isEmpty() && !loading);
    }

    void submit() {
        // Repeats the button's own condition, so a call made while a send is running, or with no
        // price, adds no second event.
        if (prices_.isEmpty() || bloc_.state().status == ShareStatus::loading) return;
        // The prices go out per unit as entered, not multiplied by quantity as in the total.
        bloc_.add(SubmitOfferEvent{uuid_, prices_, note_->toPlainText()});
    }

    ProviderContainer& container_;
    ShoppingListShareBloc bloc_;
    QString uuid_;
    // Item id and unit price, in the order in which the items were first priced.
    QList<std::pair<qint64, double>> prices_;
    // The list now on screen, kept to tell a new list from a mere status change and to supply the
    // quantities for the total.
    std::optional<ShoppingList> shown_;
    ShareStatus lastStatus_ = ShareStatus::initial;
    SlPageHeader* header_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QLabel* notFoundTitle_ = nullptr;
    QLabel* notFoundText_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* description_ = nullptr;
    QLabel* giveQuote_ = nullptr;
    PriceItemsModel* model_ = nullptr;
    QListView* list_ = nullptr;
    QLabel* noteLabel_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QLabel* total_ = nullptr;
    AppButton* send_ = nullptr;
    QLabel* thanksText_ = nullptr;
    AppButton* thanksOk_ = nullptr;
};
}  // namespace

// The view is made in the callback because it needs the scope's repository and the shop id, which
// the scope provides. The uuid is copied into the callback, but the container is held by
// reference, there and in the view, so it must outlive the page.
SharedShoppingListPage::SharedShoppingListPage(ProviderContainer& container, QString uuid, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"sharedShoppingListPage"_s);
    ShoppingListScope::fill(this, container, [&container, uuid](QWidget* parent, ShoppingListBlocs& blocs) -> QWidget* {
        ShoppingListScope* s = ShoppingListScope::of(parent);
        return new SharedListView(container, s->repository(), blocs.shopId, uuid, parent);
    });
}

}  // namespace shoppinglist
