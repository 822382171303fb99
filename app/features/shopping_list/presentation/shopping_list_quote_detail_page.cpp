/*
 * Shows one quote of a shopping list, with accept and reject buttons where they apply. The page
 * itself only fills a ShoppingListScope, whose callback builds the view with the scope's
 * repository and shop. The view sends load, accept and reject events to its own bloc, and render()
 * redraws from the bloc's state after each change. An accepted or rejected quote ends in a message
 * and one pop of the navigator.
 */
#include "features/shopping_list/presentation/shopping_list_quote_detail_page.h"

#include "core/state/container.h"
#include "features/shopping_list/bloc/share_bloc.h"
#include "features/shopping_list/presentation/quote_item_row_delegate.h"
#include "features/shopping_list/presentation/quote_items_model.h"
#include "features/shopping_list/presentation/shopping_list_scope.h"
#include "features/shopping_list/presentation/sl_widgets.h"
#include "features/shopping_list/shopping_list_controller.h"
#include "features/shopping_list/shopping_list_strings.h"
#include "router/navigator.h"
#include "shared/format/money_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shoppinglist {

namespace {
constexpr int detailLeftWidth = 320;

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// The widgets are built once with empty texts. retranslate() fills in the fixed words and
// showQuote() the values of the quote, so neither has to rebuild the layout. The container is held
// by reference and must outlive the view.
class QuoteDetailView final : public SlView {
public:
    QuoteDetailView(ProviderContainer& container, ShoppingListRepository& repository, qint64 shopId, qint64 listId,
                    qint64 quoteId, std::optional<qint64> shareId, bool isSupplier, QWidget* parent)
        : SlView(parent),
          container_(container),
          bloc_(repository, shopId, this),
          listId_(listId),
          quoteId_(quoteId),
          shareId_(shareId),
          isSupplier_(isSupplier) {
        setObjectName(u"quoteDetailView"_s);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(24, 20, 24, 20);
        outer->setSpacing(16);
        header_ = new SlPageHeader(this);
        reject_ = new AppButton(AppButton::Variant::Outlined, header_);
        reject_->setObjectName(u"rejectButton"_s);
        reject_->setIcon(glyphIcon(icons::close, AppColors::errorColor(), 18));
        accept_ = new AppButton(AppButton::Variant::Filled, header_);
        accept_->setObjectName(u"acceptButton"_s);
        accept_->setIcon(glyphIcon(icons::check, Qt::white, 18));
        header_->addTrailing(reject_);
        header_->addTrailing(accept_);
        outer->addWidget(header_);

        stack_ = new QStackedWidget(this);
        outer->addWidget(stack_, 1);
        auto* loading = new QWidget(stack_);
        (new QVBoxLayout(loading))->addWidget(new Spinner(36, 4, {}, loading), 0, Qt::AlignCenter);
        stack_->addWidget(loading);
        // The retry button repeats load() with the same ids. The message stays blank until
        // render() has one from the state.
        error_ = new ErrorView(
            QString(), [this] { load(); }, stack_);
        stack_->addWidget(error_);
        notFound_ = plainLabel(u"heading"_s, stack_);
        notFound_->setObjectName(u"notFoundTitle"_s);
        notFound_->setAlignment(Qt::AlignCenter);
        stack_->addWidget(notFound_);
        // Creates head_, badge_, model_ and lines_, so it has to run before retranslate() and
        // render(), which use them without a null check.
        stack_->addWidget(buildQuote());

        // Clicks only send an event; the outcome comes back through stateChanged and is handled in
        // render().
        connect(accept_, &QPushButton::clicked, this, [this] { bloc_.add(AcceptQuoteEvent{listId_, quoteId_}); });
        connect(reject_, &QPushButton::clicked, this, [this] { bloc_.add(RejectQuoteEvent{listId_, quoteId_}); });
        // Connected before load(), so no state change of the first load can be missed.
        connect(&bloc_, &EventHolderBase::stateChanged, this, [this] { render(); });
        retranslate();
        load();
        // Draws the starting state at once. Without a quote this hides both buttons, and the
        // initial status counts as loading.
        render();
    }

private:
    // The values are indexes into stack_, so they must keep the order of the addWidget() calls in
    // the constructor: loading 0, error 1, not found 2, quote 3.
    enum Page { LoadingPage, ErrorPage, NotFoundPage, QuotePage };

    // Lays out a supplier card of fixed width beside a card of lines that takes the rest. In a
    // view 1280 wide the margins leave 1232, and after 320 for the left card and 16 of spacing the
    // lines get 896.
    QWidget* buildQuote() {
        auto* page = new QWidget(stack_);
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);

        auto* left = new CardFrame(page);
        left->setObjectName(u"quoteSupplierCard"_s);
        left->setFixedWidth(detailLeftWidth);
        QVBoxLayout* lb = left->body();
        auto* who = new QHBoxLayout;
        auto* avatar = new IconWidget(
            icons::person, 22, [] { return AppColors::primaryColor(); }, left);
        avatar->setFixedSize(40, 40);
        avatar->setObjectName(u"supplierAvatar"_s);
        who->addWidget(avatar);
        auto* names = new QVBoxLayout;
        supplier_ = plainLabel(u"heading"_s, left);
        supplier_->setObjectName(u"supplierName"_s);
        names->addWidget(supplier_);
        phone_ = plainLabel(u"secondarySmall"_s, left);
        names->addWidget(phone_);
        who->addLayout(names, 1);
        lb->addLayout(who);
        // Without a status until showQuote() sets one; the quote page is not shown before that.
        badge_ = new QuoteStatusBadge(QString(), left);
        badge_->setObjectName(u"statusBadge"_s);
        lb->addWidget(badge_);
        noteDivider_ = divider(left);
        lb->addWidget(noteDivider_);
        noteCaption_ = plainLabel(u"secondarySmall"_s, left);
        lb->addWidget(noteCaption_);
        note_ = wrappedTextLabel(u"body"_s, left);
        note_->setObjectName(u"quoteNote"_s);
        lb->addWidget(note_);
        lb->addWidget(divider(left));
        totalCaption_ = plainLabel(u"secondary"_s, left);
        lb->addWidget(totalCaption_);
        total_ = plainLabel(u"primaryStrong"_s, left);
        total_->setObjectName(u"totalLabel"_s);
        // Changes a copy of the label's own font, so its family stays and only size and weight
        // differ.
        QFont big = total_->font();
        big.setPixelSize(20);
        big.setBold(true);
        total_->setFont(big);
        lb->addWidget(total_);
        lb->addStretch(1);
        // Aligned to the top, so the card keeps the height of its content and does not stretch to
        // that of the lines card.
        row->addWidget(left, 0, Qt::AlignTop);

        auto* right = new CardFrame(page);
        right->setObjectName(u"quoteLinesCard"_s);
        QVBoxLayout* rb = right->body();
        // No margins, so the header and rows reach the card's edges; the side padding comes from
        // the delegate's constant instead.
        rb->setContentsMargins(0, 0, 0, 0);
        rb->setSpacing(0);
        QList<TableHeaderRow::Column> columns;
        // The widths come from the delegate that lays out the rows, which keeps each head above
        // its cells. The code below counts on four columns: it aligns heads 1 to 3 and
        // retranslate() sets four labels.
        for (int f : QuoteItemRowDelegate::columnFlex()) columns.push_back({QString(), f});
        head_ = new TableHeaderRow(
            columns, {QuoteItemRowDelegate::sidePadding, 10, QuoteItemRowDelegate::sidePadding, 10}, right);
        // Quantity, price and sum stand to the right; head 0, the product, keeps its default
        // alignment.
        for (int i = 1; i < 4; ++i) head_->label(i)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rb->addWidget(head_);
        // A list view owns neither its model nor its delegate, so each is given a parent that
        // deletes it.
        model_ = new QuoteItemsModel(this);
        lines_ = rowListView(right, u"quoteLines"_s);
        lines_->setModel(model_);
        lines_->setItemDelegate(new QuoteItemRowDelegate(lines_));
        rb->addWidget(lines_, 1);
        row->addWidget(right, 1);
        return page;
    }

    // Sets only the words that do not depend on the quote. The badge and the lines are merely
    // repainted, so they keep their status and items.
    void retranslate() override {
        const SlText t;
        header_->setTitle(t.pick(u"Ценовое предложение", u"Narx taklifi"));
        reject_->setText(t.pick(u"Отклонить", u"Rad etish"));
        accept_->setText(t.pick(u"Принять", u"Qabul qilish"));
        notFound_->setText(t.listNotFound());
        noteCaption_->setText(t.notes());
        totalCaption_->setText(t.pick(u"Всего", u"Barchasi"));
        head_->setLabels({t.pick(u"Товары", u"Mahsulotlar"), t.quantity(), t.price(), t.totalSum()});
        badge_->update();
        lines_->viewport()->update();
    }

    // Used for the first load and for a retry. shareId_ is passed on as given, empty when the page
    // was opened without a share.
    void load() { bloc_.add(LoadQuoteDetail{listId_, quoteId_, shareId_}); }

    // Handles a finished quote first, then the buttons, then the choice of page. It runs on every
    // state change, so anything that must happen once is guarded by closed_ or lastStatus_.
    void render() {
        const ShareState& s = bloc_.state();
        const SlText t;
        // Compared before lastStatus_ is overwritten, so it is true only on the step into error.
        // Going from loading to error gives true, and a second change still in error gives false.
        const bool fellIntoError = s.status == ShareStatus::error && lastStatus_ != ShareStatus::error;
        lastStatus_ = s.status;
        // A later state change may still carry the accepted or rejected status. Without closed_ it
        // would pop again and close the page underneath as well.
        if ((s.status == ShareStatus::quoteAccepted || s.status == ShareStatus::quoteRejected) && !closed_) {
            closed_ = true;
            // The message is attached to this view, so it is shown before the pop takes the view
            // away.
            showSuccess(this, s.status == ShareStatus::quoteAccepted
                                  ? t.pick(u"Ценовое предложение принято!", u"Narx taklifi qabul qilindi!")
                                  : t.pick(u"Ценовое предложение отклонено", u"Narx taklifi rad etildi"));
            container_.read(navigatorProvider).pop();
            return;
        }
        const bool loading = s.status == ShareStatus::loading;
        // False without a quote, so the buttons are hidden while the first load runs. A pending
        // quote shows them to the owner but not to the supplier, and a quote no longer pending
        // shows them to neither.
        const bool offerButtons = s.selectedQuote && s.selectedQuote->isPending() && !isSupplier_;
        accept_->setVisible(offerButtons);
        reject_->setVisible(offerButtons);
        // Visible but disabled while loading, so a second click cannot send another event in that
        // time.
        accept_->setEnabled(!loading);
        reject_->setEnabled(!loading);
        // Without a quote the status alone picks the page. A status other than error, loading or
        // initial means the load ended with nothing, which is shown as not found.
        if (!s.selectedQuote) {
            if (s.status == ShareStatus::error) {
                error_->setMessage(s.message);
                stack_->setCurrentIndex(ErrorPage);
            } else if (loading || s.status == ShareStatus::initial) {
                stack_->setCurrentIndex(LoadingPage);
            } else {
                stack_->setCurrentIndex(NotFoundPage);
            }
            return;
        }
        // Once there is a quote it stays on screen through loading and errors.
        showQuote(*s.selectedQuote);
        stack_->setCurrentIndex(QuotePage);
        // The quote page has no place for an error text, so a failure appears as a passing
        // message, once for each step into error.
        if (fellIntoError) showError(this, s.message);
    }

    // Runs again for each state with a quote, so it sets visibility both ways and leaves nothing
    // over from earlier values.
    void showQuote(const Quote& q) {
        supplier_->setText(q.supplierName);
        phone_->setText(q.supplierPhone.value_or(QString()));
        phone_->setVisible(q.supplierPhone && !q.supplierPhone->isEmpty());
        badge_->setStatus(q.status);
        const QString note = q.note.value_or(QString());
        // A note made only of spaces counts as none and hides its divider and caption too. The
        // text itself is set untrimmed.
        const bool hasNote = !note.trimmed().isEmpty();
        noteDivider_->setVisible(hasNote);
        noteCaption_->setVisible(hasNote);
        note_->setVisible(hasNote);
        note_->setText(note);
        total_->setText(format::formatMoney(q.totalAmount, q.currencyCode.value_or(QString())));
        model_->setItems(q.items);
    }

    ProviderContainer& container_;
    ShoppingListShareBloc bloc_;
    qint64 listId_;
    qint64 quoteId_;
    std::optional<qint64> shareId_;
    bool isSupplier_;
    // Set on the first accepted or rejected state and not reset, since the page is leaving by
    // then.
    bool closed_ = false;
    // Starts as initial, so an error that is the very first result still counts as a step into
    // error.
    ShareStatus lastStatus_ = ShareStatus::initial;
    SlPageHeader* header_ = nullptr;
    AppButton* reject_ = nullptr;
    AppButton* accept_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    ErrorView* error_ = nullptr;
    QLabel* notFound_ = nullptr;
    QLabel* supplier_ = nullptr;
    QLabel* phone_ = nullptr;
    QuoteStatusBadge* badge_ = nullptr;
    QFrame* noteDivider_ = nullptr;
    QLabel* noteCaption_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* totalCaption_ = nullptr;
    QLabel* total_ = nullptr;
    TableHeaderRow* head_ = nullptr;
    QuoteItemsModel* model_ = nullptr;
    QListView* lines_ = nullptr;
};

}  // namespace

ShoppingListQuoteDetailPage::ShoppingListQuoteDetailPage(ProviderContainer& container, qint64 listId, qint64 quoteId,
                                                         std::optional<qint64> shareId, bool isSupplier,
                                                         QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"shoppingListQuoteDetailPage"_s);
    // The ids are copied into the callback, while the container is captured by reference and has
    // to outlive the page.
    ShoppingListScope::fill(
        this, container,
        [&container, listId, quoteId, shareId, isSupplier](QWidget* parent, ShoppingListBlocs& blocs) -> QWidget* {
            // The inner parent is the widget handed over by the scope, not the constructor's
            // argument of the same name; the repository is looked up from it.
            return new QuoteDetailView(container, ShoppingListScope::of(parent)->repository(), blocs.shopId, listId,
                                       quoteId, shareId, isSupplier, parent);
        });
}

}  // namespace shoppinglist
