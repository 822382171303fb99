/*
 * Shows a client's history: filters on top, a summary of the chosen period, and the loaded page as
 * a list or a table. The state lives in the container's providers: a filter or the pager changes
 * the query, the subscriptions call render, and render sets the widgets from what it reads back.
 * The widgets thus mirror the query and do not own it. The constructor builds them all before it
 * subscribes, and its closing retranslate also does the first render. A click on an operation ends
 * in the details or the repayment dialog.
 */
#include "features/client_profile/presentation/history_tab.h"

#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "features/client_profile/client_profile_controller.h"
#include "features/client_profile/client_profile_texts.h"
#include "features/client_profile/presentation/transaction_details_dialog.h"
#include "features/client_profile/presentation/transaction_dialogs.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace historyview {
namespace {

// The query holds dates as text, with an empty string for no date; dateOf reads it back the same
// way.
QString isoOrEmpty(const std::optional<QDate>& d) { return d ? d->toString(Qt::ISODate) : QString(); }

std::optional<QDate> dateOf(const QString& iso) {
    if (iso.isEmpty()) return std::nullopt;
    const QDate d = QDate::fromString(iso, Qt::ISODate);
    // Text that is not an ISO date counts as no date, so the date fields are not given an invalid
    // QDate.
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

}  // namespace
}  // namespace historyview

// ---- the table-view flag

bool HistoryTableViewController::build(Ref ref) {
    LocalStorage& store = ref.read(localStorageProvider);
    // Until the storage is ready the list view is used, the same as when nothing has been stored.
    if (!store.isInitialized()) return false;
    return store.read<bool>(QString::fromLatin1(storeKey)).value_or(false);
}

void HistoryTableViewController::set(bool table) {
    // The state is set first, so the view switches without waiting for the write, and also when
    // the storage is not ready; the choice is then just not stored.
    setState(table);
    LocalStorage& store = ref().read(localStorageProvider);
    if (!store.isInitialized()) return;
    spawn(store.write(QString::fromLatin1(storeKey), table));
}

const NotifierProvider<HistoryTableViewController> historyTableViewProvider;

// ---- the period summary

PeriodSummaryCard::PeriodSummaryCard(const QList<HistoryItem>& items, const HistoryQuery& query, bool partial,
                                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"periodSummary"_s);
    auto* frame = new CardFrame(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    QVBoxLayout* body = frame->body();
    body->setSpacing(6);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new IconWidget(
        icons::summary, 18, [] { return AppColors::primaryColor(); }, frame));
    QLabel* title = plainLabel(u"strong"_s, frame);
    title->setText(l10n::tr(u"Итог по выбранному периоду", u"Tanlangan davr bo'yicha yakun"));
    head->addWidget(title);
    QString headLine = title->text();
    if (!query.fromDate.isEmpty() || !query.toDate.isEmpty()) {
        QStringList dates;
        // With one bound set, only that date is shown, without a dash. A bound that is not a valid
        // date shows the missing-value text.
        for (const QString& iso : {query.fromDate, query.toDate}) {
            if (iso.isEmpty()) continue;
            const QDate d = QDate::fromString(iso, Qt::ISODate);
            dates << (d.isValid() ? format::formatDate(d.startOfDay()) : format::missingValue());
        }
        QLabel* period = plainLabel(u"secondary"_s, frame);
        period->setText(l10n::tr(u"Период", u"Davr") + u": "_s + dates.join(u" — "_s));
        head->addWidget(period);
        headLine += u"  "_s + period->text();
    }
    head->addStretch(1);
    body->addLayout(head);
    lines_ << headLine;

    struct Totals {
        double income = 0;
        double expense = 0;
    };
    // QHash keeps no order, so the codes are also listed as they are first met, and the lines of
    // the card follow the rows.
    QList<QString> order;
    QHash<QString, Totals> totals;
    for (const HistoryItem& item : items) {
        if (item.isCancelled) continue;
        // Items without a currency code are summed together under an empty code.
        const QString key = item.currencyCode.value_or(QString());
        QString text = item.amount.value_or(QString());
        text.remove(u' ');
        bool ok = false;
        double value = std::fabs(text.toDouble(&ok));
        // An unreadable amount adds 0, but its currency still gets a line.
        if (!ok || !std::isfinite(value)) value = 0;
        // This has to come before totals[key], which inserts the key and would make contains true.
        if (!totals.contains(key)) order << key;
        // Only repayments are income; every other type is expense, and the sign of the amount has
        // been dropped. A debt of 30 and a repayment of 50 give income 50, expense 30 and a net of
        // 20.
        Totals& t = totals[key];
        (item.type == u"repayment" ? t.income : t.expense) += value;
    }
    // Reached when there are no items or all of them are cancelled.
    if (order.isEmpty()) {
        QLabel* none = plainLabel(u"body"_s, frame);
        none->setText(format::missingValue());
        body->addWidget(none);
        lines_ << none->text();
    }
    for (const QString& code : order) {
        const Totals& t = totals[code];
        auto* line = new QHBoxLayout;
        line->setSpacing(20);
        // Adds one label to the line and hands its text back, so that lines_ repeats exactly what
        // is shown.
        const auto part = [&](const QString& text, const QString& tone) {
            QLabel* l = plainLabel(u"body"_s, frame);
            l->setText(text);
            setTone(l, tone);
            line->addWidget(l);
            return text;
        };
        const QString in =
            part(l10n::tr(u"Приход", u"Kirim") + u": "_s + format::formatMoney(t.income, code), u"positive"_s);
        const QString out =
            part(l10n::tr(u"Расход", u"Chiqim") + u": "_s + format::formatMoney(t.expense, code), u"danger"_s);
        const QString net = part(
            l10n::tr(u"Чистый итог", u"Sof natija") + u": "_s + format::formatMoney(t.income - t.expense, code, true),
            QString());
        line->addStretch(1);
        body->addLayout(line);
        lines_ << in + u" | "_s + out + u" | "_s + net;
    }
    if (partial) {
        QLabel* note = plainLabel(u"caption"_s, frame, true);
        note->setText(l10n::tr(u"Итог по уже загруженным страницам", u"Yakun faqat yuklangan sahifalar bo'yicha"));
        body->addWidget(note);
        lines_ << note->text();
    }
}

// ---- the list view

HistoryListView::HistoryListView(QWidget* parent)
    : QListView(parent), model_(new HistoryListModel(this)), delegate_(new HistoryRowDelegate(this)) {
    setObjectName(u"historyList"_s);
    setModel(model_);
    setItemDelegate(delegate_);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The rows are laid out at the viewport's width and follow it when the window narrows, so the
    // amount column stands in view under its head: nothing lies beside them to scroll to.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    // An opened sale is taller than the other rows, so the view must ask for the size of each row
    // instead of reusing the first one's.
    setUniformItemSizes(false);
}

// posInRow counts from the row's top left corner. Adding it to the visual rectangle gives the
// viewport coordinates that hitTest compares with its button rectangles.
void HistoryListView::activateAt(int row, const QPoint& posInRow) {
    if (row < 0 || row >= model_->rowCount()) return;
    const QModelIndex index = model_->index(row);
    const QRect rect = visualRect(index);
    const HistoryRowDelegate::Hit hit = delegate_->hitTest(rect, index, rect.topLeft() + posInRow);
    // A copy, because a slot of the signals below may lead to setEntries, and a reference into the
    // model's list would then dangle.
    const HistoryEntry entry = model_->entries()[row];
    switch (hit.kind) {
    case HistoryRowDelegate::Hit::CloseDebt: emit closeDebt(entry.head); return;
    case HistoryRowDelegate::Hit::SaleDebt: emit openItem(entry.saleLines[hit.line].debt); return;
    // hitTest answers SaleRepayment only for a line that has a repayment, so the optional is set.
    case HistoryRowDelegate::Hit::SaleRepayment: emit openItem(*entry.saleLines[hit.line].repayment); return;
    case HistoryRowDelegate::Hit::Row:
        // A sale row stands for several operations, so a click opens or closes it; the details of
        // its debts and repayments are reached through the footer buttons.
        if (entry.isSale())
            model_->toggleExpanded(row);
        else
            emit openItem(entry.head);
        return;
    }
}

void HistoryListView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) return;
    // The event position and visualRect are both in viewport coordinates, so their difference is
    // the position within the row that activateAt expects.
    activateAt(index.row(), event->position().toPoint() - visualRect(index).topLeft());
}

// ---- the tab

HistoryTab::HistoryTab(ProviderContainer& container, qint64 clientId, QWidget* parent)
    : QWidget(parent), container_(container), clientId_(clientId) {
    setObjectName(u"historyTab"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildFilters();
    column->addWidget(filters_);
    column->addSpacing(10);
    // Holds no widget until render puts a summary card in it.
    summarySlot_ = new QVBoxLayout;
    summarySlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(summarySlot_);

    auto* card = new CardFrame(this);
    card->setPadding(0);
    QVBoxLayout* body = card->body();
    body->setSpacing(0);
    headers_ = new QStackedWidget(card);
    // Builds one page of column heads. The list's heads use the 12 px margin and the weights 3 : 4
    // : 3 : 3 : 2 of HistoryRowDelegate::columns, so the two should be changed together or the
    // heads drift from their cells.
    const auto headRow = [&](int count, const QList<int>& stretch, QList<QLabel*>& out) {
        auto* w = new QWidget(headers_);
        auto* row = new QHBoxLayout(w);
        row->setContentsMargins(12, 10, 12, 10);
        for (int i = 0; i < count; ++i) {
            QLabel* l = plainLabel(u"columnHead"_s, w);
            // The last head is right aligned over its amounts; in the four-column table so is each
            // one but the first.
            if (i == count - 1 || (count == 4 && i > 0)) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row->addWidget(l, stretch[i]);
            out << l;
        }
        headers_->addWidget(w);
    };
    // The order of these calls gives the page numbers that render uses: 0 for the list, 1 for the
    // table.
    headRow(5, {3, 4, 3, 3, 2}, listHeads_);
    headRow(4, {1, 1, 1, 1}, tableHeads_);
    headers_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    body->addWidget(headers_);
    reloading_ = new QProgressBar(card);
    reloading_->setObjectName(u"historyReloading"_s);
    // An empty range makes QProgressBar show a busy indicator instead of a percentage.
    reloading_->setRange(0, 0);
    reloading_->setTextVisible(false);
    reloading_->setFixedHeight(2);
    // The strip keeps its 2 px while the bar inside is hidden, so the rows do not jump when a
    // reload starts or ends.
    auto* strip = new QWidget(card);
    strip->setFixedHeight(2);
    auto* stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->addWidget(reloading_);
    body->addWidget(strip);

    stack_ = new QStackedWidget(card);
    spinnerPage_ = new QWidget(stack_);
    auto* spinnerLayout = new QVBoxLayout(spinnerPage_);
    spinnerLayout->addWidget(new Spinner(36, 4, {}, spinnerPage_), 0, Qt::AlignCenter);
    error_ = new ErrorView(
        QString(), [this] { container_.invalidate(clientHistoryProvider(clientId_)); }, stack_);
    empty_ = plainLabel(u"secondaryBody"_s, stack_);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setObjectName(u"historyEmpty"_s);
    tableModel_ = new HistoryTableModel(this);
    table_ = new QTableView(stack_);
    table_->setObjectName(u"historyTable"_s);
    table_->setModel(tableModel_);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(44);
    table_->setShowGrid(false);
    table_->setProperty("role", u"ruledTable"_s);
    table_->setFrameShape(QFrame::NoFrame);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setFocusPolicy(Qt::NoFocus);
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) openDetails(tableModel_->rows()[index.row()]);
    });
    list_ = new HistoryListView(stack_);
    connect(list_, &HistoryListView::openItem, this, &HistoryTab::openDetails);
    connect(list_, &HistoryListView::closeDebt, this, &HistoryTab::closeDebt);
    for (QWidget* w : {spinnerPage_, static_cast<QWidget*>(error_), static_cast<QWidget*>(empty_),
                       static_cast<QWidget*>(table_), static_cast<QWidget*>(list_)})
        stack_->addWidget(w);
    // Eight rows in view whatever the window: the page scrolls as a whole on a short one.
    stack_->setMinimumHeight(8 * HistoryRowDelegate::plainRowHeight);
    body->addWidget(stack_, 1);

    pagerLine_ = new QWidget(card);
    auto* pagerLayout = new QVBoxLayout(pagerLine_);
    pagerLayout->setContentsMargins(0, 0, 0, 0);
    // The pager only writes the page number into the query. The new page comes back through the
    // subscriptions, and render then hands the pager its new state.
    pager_ = new PaginationBar(
        Paginator{}, [this](int page) { container_.notifier(historyQueryProvider(clientId_)).setPage(page); },
        pagerLine_);
    pagerLayout->addWidget(pager_);
    body->addWidget(pagerLine_);
    column->addWidget(card, 1);

    // Subscribed after all widgets exist, since render touches them. The client summary is missing
    // from this list because its key needs the currency of the loaded rows; render subscribes to
    // it.
    subscriptions_ += container_.listen(historyQueryProvider(clientId_), [this] { render(); });
    subscriptions_ += container_.listen(clientHistoryProvider(clientId_), [this] { render(); });
    subscriptions_ += container_.listen(historyTableViewProvider, [this] { render(); });
    subscriptions_ += container_.listen(clientCurrenciesProvider(clientId_), [this] { render(); });
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { render(); });
    retranslate();
}

HistoryTab::~HistoryTab() = default;

void HistoryTab::buildFilters() {
    filters_ = new QWidget(this);
    filters_->setObjectName(u"historyFilters"_s);
    auto* rows = new QVBoxLayout(filters_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(10);
    rows->addLayout(top);
    rows->addLayout(bottom);

    from_ = new DateField(
        QString(), std::nullopt,
        [this](std::optional<QDate> d) {
            // Each filter reads the current query, changes its own field and sends the whole back,
            // so the other filters keep their values.
            HistoryQuery q = container_.read(historyQueryProvider(clientId_));
            q.fromDate = historyview::isoOrEmpty(d);
            apply(q);
        },
        std::nullopt, std::nullopt, true, filters_);
    from_->setObjectName(u"historyFrom"_s);
    from_->setFixedWidth(170);
    to_ = new DateField(
        QString(), std::nullopt,
        [this](std::optional<QDate> d) {
            HistoryQuery q = container_.read(historyQueryProvider(clientId_));
            q.toDate = historyview::isoOrEmpty(d);
            apply(q);
        },
        std::nullopt, std::nullopt, true, filters_);
    to_->setObjectName(u"historyTo"_s);
    to_->setFixedWidth(170);
    currency_ = new QComboBox(filters_);
    currency_->setObjectName(u"historyCurrency"_s);
    currency_->setFixedWidth(170);
    // activated comes only from a choice by the user, not from setCurrentIndex, so refilling the
    // box does not set it off.
    connect(currency_, &QComboBox::activated, this, [this](int i) {
        if (renderingFilters_) return;
        HistoryQuery q = container_.read(historyQueryProvider(clientId_));
        const QVariant id = currency_->itemData(i);
        // The entry for all currencies is added without data, so its QVariant is invalid and
        // clears the filter.
        q.currencyId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
        apply(q);
    });
    top->addWidget(from_);
    top->addWidget(to_);
    top->addWidget(currency_);
    // The order is relied on elsewhere: retranslate and renderFilters address kindButtons_ by
    // these positions, and renderFilters repeats the list.
    static const QString kinds[] = {u"all"_s, u"income"_s, u"expense"_s};
    auto* kindRow = new QHBoxLayout;
    kindRow->setSpacing(0);
    for (const QString& kind : kinds) {
        auto* b = new AppButton(QString(), AppButton::Variant::Chip, filters_);
        b->setObjectName(u"historyKind_"_s + kind);
        b->setCheckable(true);
        connect(b, &QPushButton::clicked, this, [this, kind] {
            HistoryQuery q = container_.read(historyQueryProvider(clientId_));
            q.typeFilter = kind;
            apply(q);
        });
        kindButtons_ << b;
        kindRow->addWidget(b);
    }
    top->addLayout(kindRow);
    top->addStretch(1);

    cancelled_ = new AppButton(QString(), AppButton::Variant::Chip, filters_);
    cancelled_->setObjectName(u"historyCancelled"_s);
    cancelled_->setCheckable(true);
    connect(cancelled_, &QPushButton::clicked, this, [this] {
        HistoryQuery q = container_.read(historyQueryProvider(clientId_));
        // Flips the value in the query rather than taking the button's checked state, which
        // renderFilters sets from the query anyway.
        q.cancelled = !q.cancelled;
        apply(q);
    });
    clear_ = new AppButton(QString(), AppButton::Variant::Text, filters_);
    clear_->setObjectName(u"historyClear"_s);
    connect(clear_, &QPushButton::clicked, this,
            [this] { container_.notifier(historyQueryProvider(clientId_)).reset(); });
    const auto toggle = [this](char16_t glyph, const QString& name) {
        auto* b = new QToolButton(filters_);
        b->setObjectName(name);
        b->setFont(theme::iconFont(20));
        b->setText(QString(QChar(glyph)));
        b->setCheckable(true);
        b->setAutoRaise(true);
        return b;
    };
    listButton_ = toggle(icons::list, u"historyListView"_s);
    tableButton_ = toggle(icons::table, u"historyTableView"_s);
    connect(listButton_, &QToolButton::clicked, this,
            [this] { container_.notifier(historyTableViewProvider).set(false); });
    connect(tableButton_, &QToolButton::clicked, this,
            [this] { container_.notifier(historyTableViewProvider).set(true); });
    refresh_ = toggle(icons::refresh, u"historyRefresh"_s);
    // Refreshing is an action with no "on" state, so the checkable flag set by toggle is taken
    // back.
    refresh_->setCheckable(false);
    connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(clientHistoryProvider(clientId_)); });
    bottom->addWidget(cancelled_);
    bottom->addWidget(clear_);
    bottom->addStretch(1);
    bottom->addWidget(listButton_);
    bottom->addWidget(tableButton_);
    bottom->addWidget(refresh_);
}

void HistoryTab::apply(HistoryQuery query) {
    // While renderFilters fills the widgets, a change they report is not the user's, and passing
    // it on would alter the query in the middle of a render.
    if (renderingFilters_) return;
    container_.notifier(historyQueryProvider(clientId_)).apply(std::move(query));
}

// Sets the texts of the lasting widgets and then renders, because the currency box and the summary
// card get their translated texts there. The heads and tableModel_ must exist before the first
// call.
void HistoryTab::retranslate() {
    from_->setLabel(l10n::tr(u"От", u"Dan"));
    to_->setLabel(l10n::tr(u"До", u"Gacha"));
    kindButtons_[0]->setText(l10n::tr(u"Все", u"Hammasi"));
    kindButtons_[1]->setText(l10n::tr(u"Приход", u"Kirim"));
    kindButtons_[2]->setText(l10n::tr(u"Расход", u"Chiqim"));
    cancelled_->setText(l10n::tr(u"Отмененные транзакции", u"Bekor qilingan tranzaksiyalar"));
    clear_->setText(l10n::tr(u"Очистить", u"Tozalash"));
    listButton_->setToolTip(l10n::tr(u"Список", u"Ro'yxat ko'rinishi"));
    tableButton_->setToolTip(l10n::tr(u"Табличный вид", u"Jadval ko'rinishi"));
    refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    const QStringList listHeads{l10n::tr(u"Время", u"Sana"), l10n::tr(u"Операция", u"Amal"),
                                l10n::tr(u"Продавец", u"Sotuvchi"), l10n::tr(u"Статус", u"Holati"),
                                l10n::tr(u"Сумма", u"Miqdori")};
    for (int i = 0; i < listHeads_.size(); ++i) listHeads_[i]->setText(listHeads[i]);
    // The table's own header is hidden; the heads shown above it take their words from the model,
    // so both views of the table agree.
    for (int i = 0; i < tableHeads_.size(); ++i)
        tableHeads_[i]->setText(tableModel_->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString());
    empty_->setText(l10n::tr(u"Операций пока нет", u"Hozircha amallar yo'q"));
    render();
}

void HistoryTab::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void HistoryTab::renderFilters(const HistoryQuery& query) {
    // Stays set until the end of this method, so that apply and the currency handler ignore what
    // the widgets report meanwhile.
    renderingFilters_ = true;
    from_->setValue(historyview::dateOf(query.fromDate));
    to_->setValue(historyview::dateOf(query.toDate));
    to_->setFirstDate(historyview::dateOf(query.fromDate));
    const AsyncValue<QList<CurrencyInfo>> currencies = container_.read(clientCurrenciesProvider(clientId_));
    // The list is refilled on each render, as the currencies may arrive after the first one. Row 0
    // stands for all currencies and stays selected if the query names none or the list does not
    // hold its id.
    currency_->clear();
    currency_->addItem(l10n::tr(u"Все", u"Hammasi"));
    int selected = 0;
    for (const CurrencyInfo& c : currencies.valueOr({})) {
        // A currency without a code is listed by its id, so that it can still be chosen.
        currency_->addItem(c.code && !c.code->isEmpty() ? *c.code : QString::number(c.id),
                           QVariant::fromValue<qint64>(c.id));
        if (query.currencyId == c.id) selected = currency_->count() - 1;
    }
    currency_->setCurrentIndex(selected);
    static const QString kinds[] = {u"all"_s, u"income"_s, u"expense"_s};
    for (int i = 0; i < 3; ++i) kindButtons_[i]->setChecked(query.typeFilter == kinds[i]);
    cancelled_->setChecked(query.cancelled);
    clear_->setVisible(query.hasFilters());
    renderingFilters_ = false;
}

void HistoryTab::render() {
    const HistoryQuery query = container_.read(historyQueryProvider(clientId_));
    const AsyncValue<HistoryPage> page = container_.read(clientHistoryProvider(clientId_));
    const bool table = container_.read(historyTableViewProvider);
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    renderFilters(query);
    listButton_->setChecked(!table);
    tableButton_->setChecked(table);
    headers_->setCurrentIndex(table ? 1 : 0);

    // Null until there is a page. It can be set while a reload is running, in which case the old
    // rows stay in view under the busy strip; the spinner is for a load with nothing to show.
    const HistoryPage* loaded = page.valueIf();
    const QList<HistoryItem> items =
        loaded ? filterHistoryByKind(loaded->items, query.typeFilter) : QList<HistoryItem>{};

    // The card takes its data in its constructor, so each render replaces it. deleteLater puts the
    // deletion off until control is back in the event loop.
    if (summary_) {
        summary_->deleteLater();
        summary_ = nullptr;
    }
    if (loaded && query.showPeriodSummary()) {
        // items hold one page, after the kind filter, so with more than one page the card is told
        // that its sums are partial.
        summary_ = new PeriodSummaryCard(items, query, loaded->paginator.lastPage > 1, this);
        summarySlot_->addWidget(summary_);
        summarySlot_->addSpacing(0);
        summarySlot_->setContentsMargins(0, 0, 0, 8);
    } else {
        summarySlot_->setContentsMargins(0, 0, 0, 0);
    }

    reloading_->setVisible(loaded && page.isReloading());
    pagerLine_->setVisible(loaded && loaded->paginator.lastPage > 1);
    if (loaded) pager_->setPaginator(loaded->paginator);

    // The running balance starts from the client's summary in the currency of the rows, so the
    // subscription has to follow whatever currency the page shows.
    const std::optional<qint64> currency = runningBalanceCurrency(items);
    // render also runs from this very subscription, so it is renewed only when the currency
    // changes or none is active. Without a currency it is replaced by an empty one.
    if (currency != summaryCurrency_ || !summarySubscription_.isActive()) {
        summaryCurrency_ = currency;
        summarySubscription_ = currency
                                   ? container_.listen(clientSummaryProvider(ClientCurrencyKey{clientId_, *currency}),
                                                       [this] { render(); })
                                   : Subscription();
    }

    // No page and no error means loading; no page with an error shows the message. Once a page is
    // there both checks are passed over, so a failed reload does not hide rows already loaded.
    if (!loaded && !page.hasError()) {
        stack_->setCurrentWidget(spinnerPage_);
        return;
    }
    if (!loaded) {
        error_->setMessage(page.error().message);
        stack_->setCurrentWidget(error_);
        return;
    }
    const QList<HistoryEntry> entries = buildHistoryEntries(items);
    // A page can also come out empty here because the kind filter dropped all of its items.
    if (entries.isEmpty()) {
        stack_->setCurrentWidget(empty_);
        return;
    }
    if (table) {
        std::optional<ClientSummary> summary;
        if (currency) {
            const AsyncValue<ClientSummary> s =
                container_.read(clientSummaryProvider(ClientCurrencyKey{clientId_, *currency}));
            // Without a value, runningBalances gets a null summary and the rows have no balances;
            // the subscription above renders again when the summary arrives.
            if (s.hasValue()) summary = s.value();
        }
        // A copy, because the model takes the list over. The balances are worked out first, in a
        // statement of their own, since rows is empty for use once it is moved.
        QList<HistoryItem> rows = items;
        QList<std::optional<double>> balances = runningBalances(rows, query, summary ? &*summary : nullptr);
        tableModel_->setRows(std::move(rows), std::move(balances));
        stack_->setCurrentWidget(table_);
    } else {
        list_->historyModel()->setCanAddRepayment(caps.isOwner || caps.permissions.addRepayment);
        // setEntries resets the model, which makes the view drop its state and lay out anew.
        // render runs for changes that leave the rows alone, such as a capability or a currency
        // list, so equal entries are not set again.
        if (list_->historyModel()->entries() != entries) list_->historyModel()->setEntries(entries);
        stack_->setCurrentWidget(list_);
    }
}

void HistoryTab::openDetails(const HistoryItem& item) {
    spawn(showTransactionDetailsDialog(this, container_, clientId_, item), this);
}

// Prefills the repayment dialog with the debt, its currency and its amount without the sign, as
// the sum to repay is a positive one.
void HistoryTab::closeDebt(const HistoryItem& item) {
    RepaymentOptions options;
    options.debtId = item.debtId;
    options.currencyId = item.currencyId;
    options.amount = historyview::absAmount(item);
    spawn(showRepaymentDialog(this, container_, clientId_, options), this);
}
