/*
 * Shows the goods received over a period, with the latest receipts and the top suppliers beside
 * it. Free functions turn the loaded data into display rows, KirimPeriodCard draws one fixed
 * state, and KirimView gathers that state from its providers. Nothing is updated in place: every
 * render() discards the former cards and builds new ones. Row taps are looked up by index in
 * shown_, the copy the rows were made from, and a receipt dialog that reports a change invalidates
 * productKirimsProvider, which leads back to render().
 */
#include "features/statistics/presentation/stats_kirim_view.h"

#include "core/currency/currency_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/kirim/kirim_routes.h"
#include "features/statistics/presentation/product_stat_row_delegate.h"
#include "features/statistics/presentation/stats_format.h"
#include "features/statistics/presentation/stats_sales_view.h"
#include "features/statistics/statistics_texts.h"
#include "features/suppliers/supplier_record_edits.h"
#include "router/navigator.h"
#include "shared/format/date_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace stats {

namespace {
// Gives history rows and supplier rows a readable title when the name is empty.
QString otherName(const QString& name) { return name.isEmpty() ? l10n::tr(u"Другое", u"Boshqa") : name; }
}  // namespace

// There is no default case, so a compiler can warn when a new error kind is not handled. `failed`
// leaves the switch and gets the general load error.
QString kirimErrorText(ProductKirimsError error) {
    switch (error) {
    case ProductKirimsError::unavailable: return StatsStrings::kirimUnavailable();
    case ProductKirimsError::offline: return StatsStrings::offline();
    case ProductKirimsError::failed: break;
    }
    return StatsStrings::kirimLoadError();
}

// The detail joins quantity, unit and average cost, such as "3 qop • o'rtacha 200 000 UZS";
// without a unit it starts "10 • o'rtacha".
QList<ProductStatRow> kirimItemRows(const ProductKirims& kirims, const std::optional<QString>& code) {
    QList<ProductStatRow> rows;
    rows.reserve(kirims.items.size());
    for (const KirimProductItem& item : kirims.items) {
        QString detail = statsQty(item.qty);
        if (item.unit) detail += u' ' + *item.unit;
        detail += u" • "_s + l10n::tr(u"в среднем ", u"o'rtacha ") + statsMoney(code, item.avgCost);
        rows << ProductStatRow{item.name, item.code, detail, statsMoney(code, item.amount), AppColors::primaryColor()};
    }
    return rows;
}

// With totals.products at 0 and three items listed, the row says 3 products. The amount is taken
// from the totals and is not summed from the items, so it can differ from what the rows add up to.
ProductStatRow kirimTotalRow(const ProductKirims& kirims, const std::optional<QString>& code) {
    const int products = kirims.totals.products >= 1 ? kirims.totals.products : int(kirims.items.size());
    return ProductStatRow{StatsStrings::total(),
                          {},
                          StatsStrings::productsCount(products),
                          statsMoney(code, kirims.totals.amount),
                          AppColors::primaryColor()};
}

QList<ProductStatRow> kirimHistoryRows(const QList<KirimHistoryEntry>& history, const std::optional<QString>& code) {
    QList<ProductStatRow> rows;
    rows.reserve(history.size());
    for (const KirimHistoryEntry& entry : history) {
        QString detail = StatsStrings::productsCount(entry.itemsCount);
        // A dated entry reads "15.03.2024 10:00 • 2 ta mahsulot"; without a date only the product
        // count remains.
        if (entry.date) detail = format::formatDateTime(*entry.date) + u" • "_s + detail;
        ProductStatRow row{otherName(entry.supplierName), {}, detail, statsMoney(code, entry.amount)};
        // Keep this in step with openEntry(), which needs one of these three ids to do something;
        // a row with none of them must not look tappable.
        row.tappable = entry.deliveryGroupId || entry.invoiceId || entry.supplierId;
        rows << row;
    }
    return rows;
}

QList<ProductStatRow> kirimTopSupplierRows(const QList<KirimTopSupplier>& suppliers,
                                           const std::optional<QString>& code) {
    QList<ProductStatRow> rows;
    rows.reserve(suppliers.size());
    for (const KirimTopSupplier& supplier : suppliers) {
        ProductStatRow row{otherName(supplier.name),
                           {},
                           QString::number(supplier.kirims) + l10n::tr(u" прих.", u" ta kirim"),
                           statsMoney(code, supplier.amount)};
        // A supplier can be listed without an id, and then there is no page to open.
        row.tappable = supplier.supplierId.has_value();
        rows << row;
    }
    return rows;
}

// Draws exactly one of four outcomes: an error line, a large spinner, a headline with an empty
// text, or a headline with rows and a total. An error wins over a value that is still held, but
// not while loading. A held value stays on show during a reload, with only the small title spinner
// added. The accessors for parts of the other outcomes return null or empty.
KirimPeriodCard::KirimPeriodCard(const State& s, std::function<void()> retry, QWidget* parent)
    : StatsSection({StatsStrings::kirimTitle(),
                    QString(),
                    {},
                    s.loading ? new Spinner(16, 2) : nullptr,
                    new ProductStatRowsModel,
                    new ProductStatRowDelegate,
                    QString()},
                   parent) {
    setObjectName(u"kirimPeriodCard"_s);
    // The cast relies on the section handing its view the very model passed to the base
    // constructor above.
    rows_ = static_cast<ProductStatRowsModel*>(rowsView()->model());
    // A Qt item view does not own its model, so the card becomes the parent and deletes it.
    rows_->setParent(this);
    // The loading check lets a retry replace the error line with the spinner at once.
    if (s.error && !s.loading) {
        auto* line = new QWidget;
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        errorText_ = plainLabel(u"secondarySmall"_s, line, true);
        errorText_->setObjectName(u"kirimErrorText"_s);
        errorText_->setText(kirimErrorText(s.error->error));
        row->addWidget(errorText_, 1);
        refresh_ = new AppButton(StatsStrings::refresh(), AppButton::Variant::Text, line);
        refresh_->setObjectName(u"kirimRefresh"_s);
        refresh_->setIcon(glyphIcon(icons::refresh, AppColors::primaryColor(), 18));
        connect(refresh_, &AppButton::clicked, this, [retry] { retry(); });
        row->addWidget(refresh_, 0, Qt::AlignVCenter);
        addAboveRows(line);
        return;
    }
    // Reached on a first load, and on a retry after a failure that left no value.
    if (!s.value) {
        spinner_ = centredSpinner(36);
        addAboveRows(spinner_);
        return;
    }
    const KirimTotals& totals = s.value->totals;
    // The products figure is the raw total, so it may read 0 while the total row below falls back
    // to the number of items.
    headline_ = new StatsHeadlineCard(StatsStrings::kirimTotal(), statsMoney(s.code, totals.amount),
                                      {{StatsStrings::kirimCountLabel(), QString::number(totals.kirims), {}},
                                       {StatsStrings::kirimProductsLabel(), QString::number(totals.products), {}}});
    addAboveRows(headline_);
    // The headline stays even with nothing to list, but total_ is left unset and no total row is
    // added.
    if (s.value->items.isEmpty()) {
        setEmptyText(StatsStrings::periodNoKirims());
        return;
    }
    rows_->setRows(kirimItemRows(*s.value, s.code));
    total_ = kirimTotalRow(*s.value, s.code);
    addBelowRows(productStatRowLine(*total_));
}

KirimView::KirimView(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(u"statsKirimView"_s);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // The query and both currency lists are watched as well, because the currency code beside each
    // amount is derived from them.
    subscriptions_ += container_.listen(productKirimsProvider, [this] { render(); });
    subscriptions_ += container_.listen(productStatsQueryProvider, [this] { render(); });
    subscriptions_ += container_.listen(shopCurrenciesProvider, [this] { render(); });
    subscriptions_ += container_.listen(allCurrenciesProvider, [this] { render(); });
    render();
}

KirimView::~KirimView() = default;

void KirimView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The cards hold their texts and colours: made again in the new language or theme.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) render();
}

void KirimView::render() {
    const ProductStatsQuery query = container_.read(productStatsQueryProvider);
    // Currency lists that have not loaded count as empty here; the subscriptions draw again when
    // they arrive.
    const std::optional<QString> code =
        currencyCodeIn(container_.read(shopCurrenciesProvider).valueOr({}),
                       container_.read(allCurrenciesProvider).valueOr({}), query.currencyId);
    const AsyncValue<std::optional<ProductKirims>> loaded = container_.read(productKirimsProvider);
    KirimPeriodCard::State state;
    // There are two levels of optional: the outer says whether the provider has a value, the inner
    // whether that value holds any receipts data. Value, loading and error are read separately, so
    // more than one may be set.
    if (const std::optional<ProductKirims>* held = loaded.valueIf()) state.value = *held;
    state.loading = loaded.isLoading();
    if (loaded.hasError()) state.error = productKirimsException(loaded.error());
    state.code = code;

    // render() can be reached from a click on a button inside these columns, so they are deleted
    // later rather than under the running handler. Hiding them keeps the old cards from showing
    // beside the new ones until then.
    if (columns_) {
        columns_->hide();
        columns_->deleteLater();
    }
    // The accessors must not hand out cards that are about to be deleted, and with shown_ empty a
    // late tap on an old row does nothing.
    columns_ = nullptr;
    period_ = nullptr;
    history_ = nullptr;
    topSuppliers_ = nullptr;
    shown_.reset();
    // Nothing asked (no shop): no card at all.
    if (!state.value && !state.error && !state.loading) return;

    // Parented at once: a section that fills up shows itself, and must not do so as a window.
    period_ = new KirimPeriodCard(
        state, [this] { container_.invalidate(productKirimsProvider); }, this);
    QList<QWidget*> right;
    // An error removes both sections even when an older value is still held; a reload without an
    // error keeps them.
    if (state.value && !state.error) {
        // Both row lists are built from this copy in its own order, which is what lets a row
        // number serve as an index into it.
        shown_ = state.value;
        auto* historyRows = new ProductStatRowsModel;
        historyRows->setRows(kirimHistoryRows(shown_->history, code));
        auto* viewAll = new AppButton(StatsStrings::viewAll(), AppButton::Variant::Text);
        viewAll->setObjectName(u"kirimHistoryViewAll"_s);
        connect(viewAll, &AppButton::clicked, this,
                [this] { container_.read(navigatorProvider).push(QStringView(KirimRoutes::list).toString()); });
        history_ = new StatsSection({StatsStrings::kirimHistory(),
                                     QString(),
                                     {},
                                     viewAll,
                                     historyRows,
                                     new ProductStatRowDelegate,
                                     StatsStrings::periodNoKirims()},
                                    this);
        history_->setObjectName(u"kirimHistorySection"_s);
        historyRows->setParent(history_);
        // The bounds are checked against the current shown_, since the signal carries only a
        // number.
        connect(history_, &StatsSection::rowActivated, this, [this](int row) {
            if (!shown_ || row < 0 || row >= shown_->history.size()) return;
            spawn(openEntry(this, shown_->history[row]), this);
        });
        right << history_;

        auto* supplierRows = new ProductStatRowsModel;
        supplierRows->setRows(kirimTopSupplierRows(shown_->topSuppliers, code));
        topSuppliers_ = new StatsSection({StatsStrings::kirimTopSuppliers(),
                                          QString(),
                                          {},
                                          nullptr,
                                          supplierRows,
                                          new ProductStatRowDelegate,
                                          QString()},
                                         this);
        topSuppliers_->setObjectName(u"kirimTopSuppliers"_s);
        supplierRows->setParent(topSuppliers_);
        connect(topSuppliers_, &StatsSection::rowActivated, this, [this](int row) {
            if (shown_ && row >= 0 && row < shown_->topSuppliers.size())
                openSupplier(shown_->topSuppliers[row].supplierId);
        });
        right << topSuppliers_;
    }
    columns_ = new StatsTwoColumns({period_}, right, 3, 2, this);
    layout_->addWidget(columns_);
}

// Callers pass the optional id straight on; without one nothing is opened.
void KirimView::openSupplier(std::optional<qint64> supplierId) {
    if (supplierId) container_.read(navigatorProvider).push(u"/suppliers/%1"_s.arg(*supplierId));
}

// Static, with a guarded pointer and the entry by value, because the view may be destroyed or
// drawn again while a dialog is open. A member coroutine would keep a bare `this` across that
// wait.
QCoro::Task<void> KirimView::openEntry(QPointer<KirimView> self, KirimHistoryEntry entry) {
    if (!self) co_return;
    // The supplier's page is the last resort: an entry with delivery 40, invoice 41 and supplier 7
    // opens delivery 40.
    if (!entry.deliveryGroupId && !entry.invoiceId) {
        self->openSupplier(entry.supplierId);
        co_return;
    }
    // Taken before the wait, as self may be null afterwards. This relies on the container
    // outliving the view.
    ProviderContainer& container = self->container_;
    // A local copy, so that the `open` reference below, and whatever the chosen function captured,
    // stay alive until the dialog has finished.
    const SupplierReceiptDialogs dialogs = container.read(supplierReceiptDialogsProvider);
    // The delivery when there is one, else the receipt.
    const SupplierReceiptDialogs::Open& open = entry.deliveryGroupId ? dialogs.group : dialogs.invoice;
    // A dialog that was not provided makes the tap do nothing.
    if (!open) co_return;
    QCoro::Task<bool> opening =
        open(self, container, entry.deliveryGroupId ? *entry.deliveryGroupId : *entry.invoiceId);
    const bool changed = co_await std::move(opening);
    // A dialog closed without changes costs no new request, and neither does one whose view has
    // gone.
    if (changed && self) container.invalidate(productKirimsProvider);
}

}  // namespace stats
