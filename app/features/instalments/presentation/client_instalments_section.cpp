/*
 * Shows one client's instalments as a row of per-currency balance tiles above a paged table, with
 * buttons to refresh and to add. Client id, currency filter and page number together form the key
 * of the list provider, so a change to the filter or page goes through watchList(), which
 * subscribes to the new key and redraws. Data flows one way: providers notify, and renderTiles()
 * or renderList() reads the current value again and rebuilds its part. A tile only reports a
 * click; the section owns the filter and recreates the tiles to show which one is selected.
 */
#include "features/instalments/presentation/client_instalments_section.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/instalments/instalments_controller.h"
#include "features/instalments/presentation/add_instalment_dialog.h"
#include "features/instalments/presentation/instalment_table.h"
#include "features/instalments/presentation/instalment_texts.h"
#include "features/instalments/presentation/instalments_list_model.h"
#include "router/navigator.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/row_list_view.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

// The section keeps a reference to the container, not a copy, so the container must outlive the
// returned widget. A currencyId given here becomes the initial filter; nullopt lists all
// currencies.
QWidget* makeClientInstalmentsSection(ProviderContainer& container, qint64 clientId, std::optional<QString> clientName,
                                      std::optional<qint64> currencyId, QWidget* parent) {
    return new ClientInstalmentsSection(container, clientId, std::move(clientName), currencyId, parent);
}

// ---- InstalmentBalanceTile

InstalmentBalanceTile::InstalmentBalanceTile(ClientInstallmentCurrency balance, bool selected, QWidget* parent)
    : QFrame(parent), balance_(std::move(balance)), selected_(selected) {
    setObjectName(u"balanceTile_"_s + QString::number(balance_.currencyId));
    setFixedWidth(tileWidth);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(4);
    remainingTitle_ = plainLabel(u"caption"_s, this);
    remaining_ = plainLabel(u"boldTitle"_s, this);
    setTone(remaining_, u"danger"_s);
    paid_ = plainLabel(u"caption"_s, this);
    counts_ = plainLabel(u"caption"_s, this, true);
    if (balance_.overdueCount > 0) setTone(counts_, u"danger"_s);
    for (QLabel* l : {remainingTitle_, remaining_, paid_, counts_}) {
        // Ignoring the horizontal size hint keeps a long amount or translation from demanding more
        // than the fixed tile width.
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(l);
    }
    column->addStretch(1);
    retranslate();
}

// Reads the text back from the labels, so it is only meaningful once retranslate() has filled
// them.
QStringList InstalmentBalanceTile::lines() const {
    return {remainingTitle_->text(), remaining_->text(), paid_->text(), counts_->text()};
}

// Rebuilds every text from the stored balance, which lets it serve both construction and a
// language change. The last label joins only the parts that apply: with no overdue instalments and
// no next due date it holds just the active count, without a separator. The tooltip must come last
// because lines() reads the labels set above it.
void InstalmentBalanceTile::retranslate() {
    const QString code = balance_.currencyCode.value_or(QString());
    remainingTitle_->setText(instalmenttexts::tileRemaining(code));
    remaining_->setText(format::formatMoney(balance_.remainingAmount, code));
    paid_->setText(
        instalmenttexts::tilePaid(format::formatMoney(balance_.paidAmount), format::formatMoney(balance_.totalAmount)));
    QStringList parts{instalmenttexts::tileActive(balance_.activeCount)};
    if (balance_.overdueCount > 0) parts << instalmenttexts::tileOverdue(balance_.overdueCount);
    if (balance_.nextDueDate) parts << instalmenttexts::tileNext(format::formatDate(balance_.nextDueDate));
    counts_->setText(parts.join(u" · "_s));
    setToolTip(lines().join(u'\n'));
}

// The width is fixed, so the height is asked for at exactly that width when the layout's height
// depends on it.
QSize InstalmentBalanceTile::sizeHint() const {
    return {tileWidth,
            layout()->hasHeightForWidth() ? layout()->heightForWidth(tileWidth) : layout()->sizeHint().height()};
}

void InstalmentBalanceTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = AppColors::primaryColor();
    p.setBrush(withAlpha(primary, 0.06));
    if (selected_)
        p.setPen(QPen(primary, 1.5));
    else
        p.setPen(Qt::NoPen);
    // The inset of 0.75 is half of the 1.5 pen width, so the selection outline stays inside the
    // widget instead of being clipped at its edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    if (hasFocus()) {
        p.setPen(QPen(withAlpha(primary, 0.5), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 10, 10);
    }
}

// Releasing the left button outside the tile cancels the click. The handler of clicked() may
// discard this tile, so nothing touches it after the emit.
void InstalmentBalanceTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void InstalmentBalanceTile::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}

void InstalmentBalanceTile::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// ---- ClientInstalmentsSection

ClientInstalmentsSection::ClientInstalmentsSection(ProviderContainer& container, qint64 clientId,
                                                   std::optional<QString> clientName, std::optional<qint64> currencyId,
                                                   QWidget* parent)
    : QWidget(parent),
      container_(container),
      clientId_(clientId),
      clientName_(std::move(clientName)),
      filter_(currencyId) {
    setObjectName(u"clientInstalmentsSection"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    tileBox_ = new QWidget(this);
    tileBox_->setObjectName(u"balanceTiles"_s);
    auto* flow = new FlowLayout(tileBox_, 10, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    row->addWidget(tileBox_, 1);
    refresh_ = iconButton(icons::refresh, u"clientInstalmentsRefresh"_s, this);
    row->addWidget(refresh_, 0, Qt::AlignTop);
    add_ = new AppButton(QString(), AppButton::Variant::Filled, this);
    add_->setObjectName(u"createInstalment"_s);
    row->addWidget(add_, 0, Qt::AlignTop);
    column->addLayout(row);

    auto* header = new InstalmentTableHeader(this);
    table_ = instalmentsTableCard(
        this, header, u"clientInstalmentsList"_s,
        [this] {
            // The key is built when the callback runs, so it targets the filter and page shown at
            // that moment, not those from construction.
            container_.invalidate(clientInstalmentsProvider(ClientInstalmentsKey{clientId_, filter_, page_}));
        },
        [this](int page) { setPage(page); }, true);
    model_ = new InstalmentsListModel(table_.list);
    table_.list->setModel(model_);
    table_.list->setItemDelegate(new InstalmentRowDelegate(table_.list, model_));
    // Routes the list's key events through eventFilter(), so Enter opens a row just as a click
    // does.
    table_.list->installEventFilter(this);
    keepHeaderOverRows(header, table_.list, {instalmenttable::sidePadding, 10, instalmenttable::sidePadding, 10});
    connect(table_.list, &QListView::clicked, this, [this](const QModelIndex& index) { openRow(index.row()); });
    column->addWidget(table_.card, 1);

    connect(refresh_, &QToolButton::clicked, this, [this] { refreshInstalmentData(container_); });
    connect(add_, &QPushButton::clicked, this, [this] { spawn(runAdd(this), this); });

    // This subscription depends only on the client and stays for the section's lifetime, while the
    // list subscription is replaced by watchList() whenever its key changes.
    subscriptions_ += container_.listen(clientInstallmentBalancesProvider(clientId_), [this] { renderTiles(); });
    watchList();
    retranslate();
    renderTiles();
}

ClientInstalmentsSection::~ClientInstalmentsSection() = default;

// Ends with renderList() so that the table's contents are rebuilt too; the tiles handle their own
// language change.
void ClientInstalmentsSection::retranslate() {
    refresh_->setToolTip(instalmenttexts::retry());
    add_->setText(instalmenttexts::createInstalment());
    add_->setIcon(glyphIcon(icons::add, Qt::white, 18));
    table_.empty->setText(instalmenttexts::empty());
    renderList();
}

void ClientInstalmentsSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// A row of 0 or more means the event was Enter on a current row and is consumed; a negative result
// passes it on.
bool ClientInstalmentsSection::eventFilter(QObject* watched, QEvent* event) {
    if (const int row = enterOnCurrentRow(table_.list, watched, event); row >= 0) {
        openRow(row);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Clicking the selected currency clears the filter: with filter 5, a click on 5 gives nullopt and
// a click on 7 gives 7. The page returns to 1 because the old number belongs to a differently
// filtered list. Both values must be set before watchList(), which builds its key from them.
void ClientInstalmentsSection::toggleCurrency(qint64 currencyId) {
    filter_ = filter_ == currencyId ? std::nullopt : std::optional<qint64>(currencyId);
    page_ = 1;
    watchList();
    renderTiles();
}

// Ignores pages below 1 and the current page, so no needless resubscription happens. There is no
// upper limit here.
void ClientInstalmentsSection::setPage(int page) {
    if (page < 1 || page == page_) return;
    page_ = page;
    watchList();
}

// The range check also covers the -1 of an invalid index and rows that are gone since the event.
void ClientInstalmentsSection::openRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    container_.read(navigatorProvider).push(InstalmentsRoutes::details(model_->at(row).id));
}

void ClientInstalmentsSection::watchList() {
    // The loader of the new key; the old one is released once nobody watches it.
    listWatch_ = container_.listen(clientInstalmentsProvider(ClientInstalmentsKey{clientId_, filter_, page_}),
                                   [this] { renderList(); });
    renderList();
}

// Replaces all tiles instead of updating them. It can run inside a tile's own clicked() signal,
// through toggleCurrency(), hence deleteLater(): a direct delete would destroy the sender while it
// is still emitting.
void ClientInstalmentsSection::renderTiles() {
    const AsyncValue<std::optional<QList<ClientInstallmentCurrency>>> value =
        container_.read(clientInstallmentBalancesProvider(clientId_));
    // Only a loaded list shows tiles: a failure or none shows nothing.
    QList<ClientInstallmentCurrency> balances;
    if (value.hasValue() && !value.hasError() && value.value()) balances = *value.value();
    for (InstalmentBalanceTile* tile : std::as_const(tiles_)) tile->deleteLater();
    tiles_.clear();
    for (const ClientInstallmentCurrency& b : std::as_const(balances)) {
        // An empty filter_ compares unequal to every id, so without a filter no tile is drawn as
        // selected.
        auto* tile = new InstalmentBalanceTile(b, filter_ == b.currencyId, tileBox_);
        // The id is copied for the lambda, since the balances list is local and gone by the time
        // of a click.
        const qint64 id = b.currencyId;
        connect(tile, &InstalmentBalanceTile::clicked, this, [this, id] { toggleCurrency(id); });
        tileBox_->layout()->addWidget(tile);
        tiles_ << tile;
    }
    tileBox_->setVisible(!tiles_.isEmpty());
}

// When show() yields no page, the model is emptied and the pager hidden, so rows of a previous key
// don't linger.
void ClientInstalmentsSection::renderList() {
    const AsyncValue<Paged<Instalment>> value =
        container_.read(clientInstalmentsProvider(ClientInstalmentsKey{clientId_, filter_, page_}));
    const Paged<Instalment>* page = table_.show(
        value, +[](const Paged<Instalment>& p) { return p.data.isEmpty(); });
    model_->setRows(page ? page->data : QList<Instalment>(), instalmentsToday(container_));
    if (page)
        table_.showPager(Paginator{page_, page->paginator.lastPage, 0, 0});
    else
        table_.hidePager();
}

// Static and given a QPointer because the section may be destroyed while the dialog is open.
// Everything needed from self is read before the co_await, and self must be non-null on entry;
// afterwards only the container reference is used.
QCoro::Task<void> ClientInstalmentsSection::runAdd(QPointer<ClientInstalmentsSection> self) {
    ProviderContainer& container = self->container_;
    auto adding = showAddInstalmentDialog(self, container, self->clientId_, self->clientName_.value_or(QString()));
    co_await std::move(adding);
    // Whatever the dialog's outcome; the container outlives the section.
    refreshInstalmentData(container);
}
