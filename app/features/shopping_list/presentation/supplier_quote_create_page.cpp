/*
 * Lets a supplier price the items of one shared list and send the prices back. The holder bloc_
 * keeps the share, the prices and the status; on its stateChanged, render() shows the spinner, the
 * failure text or the form, or closes the page. A typed price travels from the model to bloc_ as
 * UpdateItemPrice and returns as a new total, while the rows are refilled only when the share
 * itself differs. Pressing send queues SubmitQuote, and the submitted status then pops the page
 * with true.
 */
#include "features/shopping_list/presentation/supplier_quote_create_page.h"

#include "core/session/session.h"
#include "core/state/container.h"
#include "features/shopping_list/bloc/supplier_blocs.h"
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
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace shoppinglist {

QString priceFieldText(double price) {
    // Negated so that NaN, for which price > 0 is false, also gives an empty field.
    if (!(price > 0)) return {};
    // The bound keeps the cast to qint64 in range: 12000.0 gives "12000", while 1e15 and infinity
    // fall through to the line below.
    if (price == std::floor(price) && std::abs(price) < 1e15) return QString::number(qint64(price));
    // Rounds, so a tiny positive price such as 0.001 shows as "0.00", not as an empty field.
    return QString::number(price, 'f', 2);
}

namespace {
constexpr int quoteLeftWidth = 320;
constexpr int quotePriceWidth = 200;

// Bound to one share for its whole life. Its quote holder is a member and ends with it, unlike the
// shop's long-lived holders in ShoppingListBlocs.
class QuoteCreateView final : public SlView {
public:
    // The order matters: render() and retranslate() use the widgets without null checks, so the
    // whole tree is built before either can run.
    QuoteCreateView(ProviderContainer& container, ShoppingListRepository& repository, qint64 shopId, qint64 shareId,
                    QWidget* parent)
        : SlView(parent), container_(container), bloc_(repository, this), shopId_(shopId) {
        setObjectName(u"quoteCreateView"_s);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(24, 20, 24, 20);
        outer->setSpacing(16);
        header_ = new SlPageHeader(this);
        outer->addWidget(header_);
        stack_ = new QStackedWidget(this);
        outer->addWidget(stack_, 1);
        auto* loading = new QWidget(stack_);
        (new QVBoxLayout(loading))->addWidget(new Spinner(36, 4, {}, loading), 0, Qt::AlignCenter);
        stack_->addWidget(loading);
        failure_ = plainLabel(u"heading"_s, stack_);
        failure_->setObjectName(u"failureText"_s);
        failure_->setAlignment(Qt::AlignCenter);
        stack_->addWidget(failure_);
        stack_->addWidget(buildForm());

        // Connected before the load is queued, so no state published by the load is missed.
        connect(&bloc_, &EventHolderBase::stateChanged, this, [this] { render(); });
        retranslate();
        bloc_.add(LoadShareDetails{shopId_, shareId});
        // stateChanged reports changes only; this call shows the state the holder is in already,
        // so the spinner's page is chosen at once.
        render();
    }

private:
    // The values are indices into stack_, in the order the constructor adds its pages. A new page
    // needs the same place in both.
    enum Page { LoadingPage, FailurePage, FormPage };

    // Creates the widgets without their language-dependent texts; retranslate() must run
    // afterwards to fill them.
    QWidget* buildForm() {
        auto* form = new QWidget(stack_);
        auto* row = new QHBoxLayout(form);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);

        auto* left = new CardFrame(form);
        left->setObjectName(u"quoteSummaryCard"_s);
        left->setFixedWidth(quoteLeftWidth);
        QVBoxLayout* lb = left->body();
        auto* titleRow = new QHBoxLayout;
        titleRow->addWidget(new IconWidget(
            icons::shoppingBag, 22, [] { return AppColors::primaryColor(); }, left));
        name_ = plainLabel(u"heading"_s, left);
        name_->setObjectName(u"listTitle"_s);
        titleRow->addWidget(name_, 1);
        lb->addLayout(titleRow);
        shopInfo_ = new SlInfo(icons::storefront, QString(), left);
        lb->addWidget(shopInfo_);
        creatorInfo_ = new SlInfo(icons::person, QString(), left);
        lb->addWidget(creatorInfo_);
        noteLabel_ = plainLabel(u"inputLabel"_s, left);
        lb->addWidget(noteLabel_);
        note_ = slNotesEdit(left);
        note_->setObjectName(u"noteField"_s);
        lb->addWidget(note_);
        totalCaption_ = plainLabel(u"secondary"_s, left);
        lb->addWidget(totalCaption_);
        total_ = plainLabel(u"primaryStrong"_s, left);
        total_->setObjectName(u"totalLabel"_s);
        QFont big = total_->font();
        big.setPixelSize(20);
        big.setBold(true);
        total_->setFont(big);
        lb->addWidget(total_);
        lb->addStretch(1);
        send_ = new AppButton(AppButton::Variant::Filled, left);
        send_->setObjectName(u"sendButton"_s);
        lb->addWidget(send_);
        // AlignTop keeps the summary card at its own height instead of stretching it along the
        // item list.
        row->addWidget(left, 0, Qt::AlignTop);

        auto* right = new CardFrame(form);
        right->setObjectName(u"quoteItemsCard"_s);
        QVBoxLayout* rb = right->body();
        auto* heads = new QHBoxLayout;
        itemsHead_ = plainLabel(u"columnHead"_s, right);
        priceHead_ = plainLabel(u"columnHead"_s, right);
        heads->addWidget(itemsHead_, 1);
        heads->addWidget(priceHead_);
        rb->addLayout(heads);
        model_ = new PriceItemsModel(this);
        // The suffix starts empty because the currency word depends on the language; retranslate()
        // sets it.
        delegate_ = new PriceRowDelegate(quotePriceWidth, QString(), this);
        list_ = new QListView(right);
        list_->setObjectName(u"quoteItems"_s);
        list_->setModel(model_);
        list_->setItemDelegate(delegate_);
        list_->setSelectionMode(QAbstractItemView::NoSelection);
        // Clicks open no editor, since showShare() already keeps one open on every row.
        list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list_->setFrameShape(QFrame::NoFrame);
        rb->addWidget(list_, 1);
        row->addWidget(right, 1);

        // Text that parsePrice() gives no value for is stored as 0, so clearing a field takes its
        // item out of the total instead of leaving the last price in it.
        connect(model_, &PriceItemsModel::priceEdited, this, [this](qint64 id, const QString& text) {
            bloc_.add(UpdateItemPrice{id, parsePrice(text).value_or(0)});
        });
        connect(send_, &QPushButton::clicked, this, [this] { submit(); });
        return form;
    }

    void retranslate() override {
        const SlText t;
        header_->setTitle(t.giveQuote());
        noteLabel_->setText(t.notes());
        note_->setPlaceholderText(t.noteHint());
        totalCaption_->setText(t.totalSum());
        send_->setText(t.sendOffer());
        itemsHead_->setText(t.pick(u"товаров", u"mahsulotlar"));
        priceHead_->setText(t.price());
        delegate_->setSuffix(u" "_s + t.currency());
        // True asks for a repaint only, so a language change leaves the rows and the prices typed
        // in them alone. During construction there is no share yet and this is skipped.
        if (bloc_.state().share) showShare(*bloc_.state().share, true);
        renderTotal();
    }

    // The checks run from the most final state down: a sent quote closes the page, an error over a
    // loaded form is reported, a missing share picks the spinner or the failure text, and what
    // remains shows the form.
    void render() {
        const SupplierQuoteState& s = bloc_.state();
        const SlText t;
        send_->setBusy(s.status == SupplierQuoteStatus::submitting);
        // closed_ lets this run once. Another change while the status is still submitted would
        // otherwise pop a second page off the navigator.
        if (s.status == SupplierQuoteStatus::submitted && !closed_) {
            closed_ = true;
            showSuccess(this, t.offerSent());
            container_.read(navigatorProvider).popWith(true);
            return;
        }
        // With a share at hand the form stays and the error appears over it, so typed prices and
        // the note survive a failed send. Without one, the message goes to the failure page below.
        if (s.status == SupplierQuoteStatus::error && s.share) showError(this, s.message);
        if (!s.share) {
            // initial counts as loading, as the load may not have started when the constructor
            // calls render().
            if (s.status == SupplierQuoteStatus::loading || s.status == SupplierQuoteStatus::initial) {
                stack_->setCurrentIndex(LoadingPage);
            } else {
                failure_->setText(s.message.isEmpty() ? t.listNotFound() : s.message);
                stack_->setCurrentIndex(FailurePage);
            }
            return;
        }
        // Compares by value. A state in which only itemPrices or the status moved has an equal
        // share, so the open editors are not rebuilt while the user types.
        if (shown_ != s.share) {
            shown_ = s.share;
            showShare(*s.share, false);
        }
        stack_->setCurrentIndex(FormPage);
        renderTotal();
    }

    // Each item's field gets its first text once, from the price held for it then.
    void showShare(const SupplierPendingShare& share, bool relabel) {
        name_->setText(share.name);
        // findChild() returns the first QLabel inside the SlInfo, so SlInfo has to keep its text
        // in that label; null is not checked for.
        shopInfo_->findChild<QLabel*>()->setText(share.shopName);
        creatorInfo_->findChild<QLabel*>()->setText(share.createdBy);
        if (relabel) {
            list_->viewport()->update();
            return;
        }
        QList<PriceItemRow> rows;
        for (const SupplierPendingShareItem& item : share.items) {
            QString text;
            // An item with no entry in itemPrices keeps the empty text.
            for (const auto& [id, price] : bloc_.state().itemPrices)
                if (id == item.id) text = priceFieldText(price);
            rows.push_back({item.id, item.itemName, item.quantity, item.unitName.value_or(QString()), text});
        }
        // A row the model already has keeps its present text, so a changed share does not
        // overwrite the user's input. This must come before setRows(), which replaces the rows
        // being looked up.
        for (PriceItemRow& r : rows)
            if (const int known = model_->rowOf(r.id); known >= 0) r.priceText = model_->rows()[known].priceText;
        model_->setRows(std::move(rows));
        // Editors belong to model indexes, so they are opened after the rows are set.
        for (int i = 0; i < model_->rowCount(); ++i) list_->openPersistentEditor(model_->index(i));
    }

    // Joins items and prices by id: quantity 4 at 12.5 plus an item without a price gives 50.
    // Without a share the total is 0.
    void renderTotal() {
        double total = 0;
        const SupplierQuoteState& s = bloc_.state();
        if (s.share)
            for (const SupplierPendingShareItem& item : s.share->items)
                for (const auto& [id, price] : s.itemPrices)
                    if (id == item.id) total += price * item.quantity;
        total_->setText(format::formatMoney(total) + u' ' + SlText().currency());
    }

    void submit() {
        const SupplierQuoteState& s = bloc_.state();
        // Drops a second press while a send is running, so one quote is not queued twice.
        if (!s.share || s.status == SupplierQuoteStatus::submitting) return;
        // Read at sending time, so the name and phone are those of the session at that moment, not
        // at opening.
        const Session session = container_.read(sessionProvider);
        // The prices are not passed along: the holder has them already from the UpdateItemPrice
        // events.
        bloc_.add(SubmitQuote{shopId_, note_->toPlainText(), session.name, session.phone});
    }

    ProviderContainer& container_;
    SupplierQuoteBloc bloc_;
    qint64 shopId_;
    bool closed_ = false;
    // A copy of the share last put into the model, which render() compares with the current one.
    std::optional<SupplierPendingShare> shown_;
    SlPageHeader* header_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QLabel* failure_ = nullptr;
    QLabel* name_ = nullptr;
    SlInfo* shopInfo_ = nullptr;
    SlInfo* creatorInfo_ = nullptr;
    QLabel* noteLabel_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QLabel* totalCaption_ = nullptr;
    QLabel* total_ = nullptr;
    AppButton* send_ = nullptr;
    QLabel* itemsHead_ = nullptr;
    QLabel* priceHead_ = nullptr;
    PriceItemsModel* model_ = nullptr;
    PriceRowDelegate* delegate_ = nullptr;
    QListView* list_ = nullptr;
};

}  // namespace

SupplierQuoteCreatePage::SupplierQuoteCreatePage(ProviderContainer& container, qint64 shareId, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"supplierQuoteCreatePage"_s);
    // The view is made inside the callback because the shop's id comes from the scope's blocs.
    // shareId is copied into it; container is held by reference and must outlive the page.
    ShoppingListScope::fill(this, container,
                            [&container, shareId](QWidget* parent, ShoppingListBlocs& blocs) -> QWidget* {
                                return new QuoteCreateView(container, ShoppingListScope::of(parent)->repository(),
                                                           blocs.shopId, shareId, parent);
                            });
}

}  // namespace shoppinglist
