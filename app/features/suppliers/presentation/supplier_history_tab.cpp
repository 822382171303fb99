/*
 * Builds the history tab of one supplier and keeps it in step with the providers it listens to. A
 * new history value arrives in present, which fills the list model and picks the list or the empty
 * state. Reloading only invalidates the provider, so fresh data returns by that same path. A click
 * goes through openRow to either the sale dialog or the record's detail dialog. The block of
 * waiting confirmations is rebuilt whole whenever the confirmations or the selected shop change.
 */
#include "features/suppliers/presentation/supplier_history_tab.h"

#include "core/state/spawn.h"
#include "features/suppliers/presentation/supplier_history_list_model.h"
#include "features/suppliers/presentation/supplier_history_row_delegate.h"
#include "features/suppliers/presentation/supplier_sale_card.h"
#include "features/suppliers/presentation/supplier_transaction_detail_dialog.h"
#include "features/suppliers/supplier_record_writes.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/transaction_confirmation/transaction_confirmation_controller.h"
#include "features/transaction_confirmation/transaction_confirmation_feature.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/table_header_row.h"
#include "shared/widgets/table_list_card.h"
#include "shared/widgets/unsettled_writes_band.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr char16_t historyBlockGlyph = 0xe14b;    // the "block" sign of cancelled records
constexpr char16_t historyPendingGlyph = 0xef64;  // "pending"
const QColor historyPendingColor(0xFF, 0x98, 0x00);

// The whole sale in a dialog: the card, scrollable, and its one close button. A record the card
// opens closes the dialog first.
class SupplierSaleDialog : public DialogContent {
public:
    // The close button gets its text from retranslate, so that call has to come after the button
    // is made. The scroll area resizes the card to its own width and has no horizontal bar, so a
    // tall card scrolls downwards only.
    SupplierSaleDialog(SupplierSaleCardInputs inputs, QWidget* parent = nullptr) : DialogContent(parent) {
        setObjectName(u"supplierSaleDialog"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(u"saleScroll"_s);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        card_ = new SupplierSaleCard(std::move(inputs), scroll);
        scroll->setWidget(card_);
        column->addWidget(scroll, 1);
        close_ = new AppButton(AppButton::Variant::Text, this);
        close_->setObjectName(u"saleClose"_s);
        connect(close_, &AppButton::clicked, this, [this] { closeDialog(false); });
        column->addWidget(close_, 0, Qt::AlignRight);
        retranslate();
    }

    // Asks the card for its height at a width of 520 and falls back to its size hint when the
    // answer is not positive. The 24 covers the layout's spacing of 16 with 8 to spare. A card of
    // 300 and a button of 36 give 360; a card of 900 is capped at 640 and scrolls.
    QSize sizeHint() const override {
        const int forWidth = card_->heightForWidth(520);
        const int card = forWidth > 0 ? forWidth : card_->sizeHint().height();
        return {520, std::min(640, card + close_->sizeHint().height() + 24)};
    }

protected:
    void retranslate() override { close_->setText(l10n::tr(u"Закрыть", u"Yopish")); }

private:
    SupplierSaleCard* card_;
    AppButton* close_;
};

}  // namespace

// The widgets come first and the subscriptions last, because a listener with fireImmediately runs
// inside this constructor and writes to cancelled_, body_, progress_, model_ and content_.
SupplierHistoryTab::SupplierHistoryTab(ProviderContainer& container, qint64 supplierId, QWidget* parent)
    : QWidget(parent), container_(container), supplierId_(supplierId) {
    setObjectName(u"supplierHistoryTab"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* bar = new QHBoxLayout();
    cancelled_ = new AppButton(AppButton::Variant::Chip, this);
    cancelled_->setObjectName(u"historyCancelledChip"_s);
    cancelled_->setCheckable(true);
    cancelled_->setIcon(glyphIcon(historyBlockGlyph, AppColors::muted(), 16));
    // The click changes the provider, and the listener below sets the chip from the provider's
    // value. setChecked does not emit clicked, so the two do not chase each other.
    connect(cancelled_, &AppButton::clicked, this,
            [this] { container_.notifier(supplierShowCancelledProvider(supplierId_)).toggle(); });
    bar->addWidget(cancelled_);
    bar->addStretch(1);
    reload_ = iconButton(icons::refresh, u"historyReload"_s, this);
    connect(reload_, &QToolButton::clicked, this, [this] { reloadHistory(); });
    bar->addWidget(reload_);
    column->addLayout(bar);
    column->addWidget(buildConfirmations());
    // A found record reloads the history itself (the check does what a save does).
    band_ = new UnsettledWritesBand(
        container_, supplierRecordFamily,
        [&container = container_](UnsettledWrite write) { return checkUnsettledSupplierRecord(container, write); },
        this);
    column->addWidget(band_);

    // The heads get the same shares and side padding that the row delegate uses, which keeps
    // labels and cells in line.
    const TableListCard table = tableListCard(
        this, supplierHistoryFlex(), SupplierHistoryRowDelegate::sidePadding, [this] { reloadHistory(); },
        icons::receipt, u"supplierHistoryList"_s);
    CardFrame* card = table.card;
    header_ = table.header;
    progress_ = table.progress;
    progress_->setObjectName(u"historyProgress"_s);
    body_ = table.body;
    content_ = table.content;
    empty_ = table.empty;
    list_ = table.list;
    // setModel and setItemDelegate do not take ownership, so the list is made the parent of both
    // and they go with it.
    model_ = new SupplierHistoryListModel(list_);
    list_->setModel(model_);
    list_->setItemDelegate(new SupplierHistoryRowDelegate(list_));
    column->addWidget(card, 1);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { openRow(index.row()); });
    connect(list_, &QListView::activated, this, [this](const QModelIndex& index) { openRow(index.row()); });

    subs_.push_back(container_.listen(supplierShowCancelledProvider(supplierId_),
                                      [this](bool on) { cancelled_->setChecked(on); }, {.fireImmediately = true}));
    subs_.push_back(container_.listen(supplierHistoryProvider(supplierId_),
                                      [this](const AsyncValue<SupplierHistory>& value) { present(value); },
                                      {.fireImmediately = true}));
    subs_.push_back(container_.listen(pendingConfirmationsProvider, [this] { presentConfirmations(); }));
    subs_.push_back(container_.listen(supplierShopIdProvider, [this] { presentConfirmations(); }));
    // The two subscriptions above do not fire at once, so the first fill is made by hand. It ends
    // in retranslate, which needs the header, the reload button and the empty state to exist
    // already.
    presentConfirmations();
    retranslate();
}

// Makes the block once, hidden; presentConfirmations later fills it and decides whether it shows.
// The toggle starts checked to match the open list, and since a refill does not touch it, a list
// the user has folded stays folded.
QWidget* SupplierHistoryTab::buildConfirmations() {
    auto* card = new CardFrame(this);
    card->setObjectName(u"historyConfirmations"_s);
    confirmations_ = card;
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new IconWidget(
        historyPendingGlyph, 20, [] { return historyPendingColor; }, card));
    confirmationsTitle_ = plainLabel(u"strong"_s, card);
    head->addWidget(confirmationsTitle_, 1);
    confirmationsToggle_ = new QToolButton(card);
    confirmationsToggle_->setObjectName(u"historyConfirmationsToggle"_s);
    confirmationsToggle_->setAutoRaise(true);
    confirmationsToggle_->setCheckable(true);
    confirmationsToggle_->setChecked(true);
    confirmationsToggle_->setFont(theme::iconFont(20));
    confirmationsToggle_->setText(QString(QChar(icons::expandMore)));
    head->addWidget(confirmationsToggle_);
    card->body()->addLayout(head);
    confirmationsScroll_ = new QScrollArea(card);
    confirmationsScroll_->setObjectName(u"historyConfirmationsList"_s);
    confirmationsScroll_->setFrameShape(QFrame::NoFrame);
    confirmationsScroll_->setWidgetResizable(true);
    confirmationsScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A longer list scrolls inside the block instead of pushing the history table down.
    confirmationsScroll_->setMaximumHeight(260);
    auto* inner = new QWidget(confirmationsScroll_);
    confirmationsList_ = new QVBoxLayout(inner);
    confirmationsList_->setContentsMargins(0, 0, 0, 0);
    confirmationsList_->setSpacing(8);
    confirmationsScroll_->setWidget(inner);
    card->body()->addWidget(confirmationsScroll_);
    connect(confirmationsToggle_, &QToolButton::toggled, this,
            [this](bool open) { confirmationsScroll_->setVisible(open); });
    card->hide();
    return card;
}

// Throws away the old cards and builds new ones from the current values of both providers, so it
// can be called at any time after buildConfirmations.
void SupplierHistoryTab::presentConfirmations() {
    // While they load, and when they failed, there are none to show.
    const QList<TransactionConfirmation> all = container_.read(pendingConfirmationsProvider).valueOr({});
    const qint64 shopId = container_.read(supplierShopIdProvider);
    // takeAt hands over the layout item but does not delete the widget in it, so both are deleted
    // here. The stretch at the end has no widget, and deleting null does nothing.
    while (QLayoutItem* item = confirmationsList_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    confirmationsCount_ = 0;
    // A card's callback may run after the tab has gone, so it holds a guarded pointer and checks
    // it first.
    QPointer<SupplierHistoryTab> self(this);
    for (const TransactionConfirmation& c : all) {
        // A confirmation without a client shop counts as shop 0. With shop 3 selected it is
        // skipped, even when it belongs to this supplier.
        if (c.supplierId != supplierId_ || c.clientShopId.value_or(0) != shopId) continue;
        ++confirmationsCount_;
        confirmationsList_->addWidget(makeConfirmationItemCard(
            container_, c, false,
            [self] {
                if (self) self->reloadHistory();
            },
            confirmationsScroll_->widget()));
    }
    // Keeps a few cards at the top instead of spreading them over the height. The next rebuild
    // takes it out with the cards.
    confirmationsList_->addStretch(1);
    confirmations_->setVisible(confirmationsCount_ > 0);
    // The title contains the count, so it is set again once the count is final.
    retranslate();
}

// Drops the subscriptions while the widgets their callbacks write to still exist; QWidget's
// destructor deletes the children after this body.
SupplierHistoryTab::~SupplierHistoryTab() { subs_.clear(); }

// Used by the reload button, the table card's callback and the confirmation cards. It returns
// before any new data is there.
void SupplierHistoryTab::reloadHistory() { container_.invalidate(supplierHistoryProvider(supplierId_)); }

// Runs for every state of the history, not only for a finished load. Without a value to show it
// returns early and leaves the model's rows as they were.
void SupplierHistoryTab::present(const AsyncValue<SupplierHistory>& value) {
    const SupplierHistory* loaded = body_->showValue(value);
    // The line shows only while a reload runs over a history that is already on screen.
    progress_->setVisible(loaded && value.isLoading());
    if (!loaded) return;
    model_->setHistory(*loaded);
    // Reads the row count after setHistory, so the page is chosen by the new rows: 0 when there
    // are none, 1 otherwise.
    content_->setCurrentIndex(model_->rowCount() == 0 ? 0 : 1);
}

// A row number the model does not know does nothing. A sale has to be tested first, because
// opensRecord gives nothing for it; returns and records without a usable id end here without
// opening anything.
void SupplierHistoryTab::openRow(int row) {
    const std::optional<SupplierHistoryRow> r = model_->rowAt(row);
    if (!r) return;
    if (r->isSale()) {
        openSale(row);
        return;
    }
    if (const std::optional<qint64> id = r->opensRecord()) spawn(openRecord(*id), this);
}

// The id is taken by value, since the coroutine can go on after the caller's frame has ended.
QCoro::Task<> SupplierHistoryTab::openRecord(qint64 transactionId) {
    // The dialog reloads what it changes itself.
    co_await showSupplierTransactionDetailDialog(this, container_, supplierId_, transactionId);
}

// Expects a sale row, as openRow makes sure: the summary is read below without another test.
// Without an overlay host above the tab nothing opens.
void SupplierHistoryTab::openSale(int row) {
    OverlayHost* host = OverlayHost::of(this);
    if (!host) return;
    const std::optional<SupplierHistoryRow> r = model_->rowAt(row);
    if (!r || !r->transaction()) return;
    // Refers into the local r, not into the model, so r has to live until the inputs are filled.
    const SupplierTransaction& t = *r->transaction();
    QPointer<SupplierHistoryTab> self(this);
    // The card's action closes the dialog that holds it, known only once it is made.
    auto dialog = std::make_shared<QPointer<SupplierSaleDialog>>();
    SupplierSaleCardInputs inputs{.summary = *t.saleSummary,
                                  .description = t.description,
                                  .onOpenTransaction =
                                      [self, dialog](qint64 id) {
                                          // Closes the sale first, so the record's dialog does not
                                          // open on top of it. The tab is checked separately, as
                                          // it may have gone while the sale was open.
                                          if (*dialog) (*dialog)->closeDialog(false);
                                          if (self) spawn(self->openRecord(id), self.data());
                                      },
                                  .showAccepted = true,
                                  .incomeTransactionId = t.transactionId,
                                  .initiallyExpanded = true};
    auto* content = new SupplierSaleDialog(std::move(inputs));
    *dialog = content;
    // The width is 48 more than the 520 the content asks for. The shared pointer is filled before
    // this call, so the card's action can find its dialog from the moment it is shown.
    host->open(content, DialogOptions{.width = 568, .maxWidth = 568});
}

// Runs at construction, after each rebuild of the confirmations and on a language change, so it
// may only set texts and must bear being repeated.
void SupplierHistoryTab::retranslate() {
    cancelled_->setText(l10n::tr(u"Отменённые", u"Bekor qilinganlar"));
    reload_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    header_->setLabels(supplierHistoryHeads());
    empty_->setTitle(l10n::tr(u"Транзакции не найдены", u"Tranzaksiyalar topilmadi"));
    if (!confirmationsTitle_) return;
    const QString n = QString::number(confirmationsCount_);
    // The count comes last in Russian and first in Uzbek.
    confirmationsTitle_->setText(l10n::isRussian() ? u"Ожидают подтверждения: "_s + n : n + u" ta tasdiq kutilmoqda"_s);
}

void SupplierHistoryTab::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}
