/*
 * Shows the Telegram mailings of the selected shop as a page and one mailing's details as an
 * overlay dialog, and turns statuses and statistics into words, colours and tiles. Both widgets
 * listen to providers in the container and, on a change, read the provider again and redraw. On
 * the page, followShop fixes the shop and page number, listenPage moves the table's listener to
 * that pair, and renderTable draws what it holds. Clicks and keys on the rows come in through
 * eventFilter, which leads to openRow or cancelRow.
 */
#include "features/telegram_mailings/presentation/telegram_mailings_page.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/telegram_mailings/presentation/compose_telegram_mailing_dialog.h"
#include "features/telegram_mailings/presentation/telegram_mailing_row_delegate.h"
#include "features/telegram_mailings/presentation/telegram_mailings_list_model.h"
#include "features/telegram_mailings/telegram_mailings_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/unsettled_writes_band.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace mailings {
namespace {
// fromRgba reads the number as AARRGGBB, so the leading FF is what keeps both colours opaque.
QColor tgGreen() { return QColor::fromRgba(0xFF17B26Au); }
QColor tgBlue() { return QColor::fromRgba(0xFF0088CCu); }

// Ties a statistics key to its two labels, a tone and a glyph. The tone is a number that tgTone
// turns into a colour when the tiles are built, so the table itself holds no theme colour.
struct TgTileKind {
    const char* key;
    const char16_t* ru;
    const char16_t* uz;
    int tone;  // 0 primary, 1 green, 2 orange, 3 muted, 4 error, 5 Telegram blue
    char16_t icon;
};
// The order here does not set the order of the tiles, which follows the answer. The search stops
// at the first match, so a second entry with the same key would have no effect.
const TgTileKind tgTileKinds[] = {
    {"total", u"Всего", u"Jami", 0, icons::campaign},
    {"total_messages", u"Всего сообщений", u"Jami xabarlar", 0, icons::forum},
    {"completed", u"Завершено", u"Tugatildi", 1, icons::doneAll},
    {"completed_messages", u"Доставлено", u"Yetkazildi", 1, icons::doneAll},
    {"delivered", u"Доставлено", u"Yetkazildi", 1, icons::doneAll},
    {"sent", u"Отправлено", u"Yuborilgan", 1, icons::check},
    {"processing", u"Отправляется", u"Jo'natilmoqda", 2, icons::sync},
    {"pending", u"Ожидает", u"Kutilmoqda", 3, icons::schedule},
    {"scheduled", u"Запланировано", u"Rejalashtirilgan", 3, icons::schedule},
    {"failed", u"Ошибка", u"Xatolik", 4, icons::errorOutline},
    {"failed_messages", u"Ошибка", u"Xatolik", 4, icons::errorOutline},
    {"eligible_clients", u"Подключённые клиенты", u"Ulangan mijozlar", 5, icons::telegram},
    {"connected_clients", u"Подключённые клиенты", u"Ulangan mijozlar", 5, icons::telegram},
};

// Tone 5 has no case of its own: it and any number outside 0 to 4 end in the default, blue.
QColor tgTone(int tone) {
    switch (tone) {
    case 0: return AppColors::primaryColor();
    case 1: return tgGreen();
    case 2: return mailingOrange();
    case 3: return mutedColor();
    case 4: return AppColors::errorColor();
    default: return tgBlue();
    }
}

// True for a plain Space, Return or Enter press. The keypad modifier is let through because the
// keypad's Enter carries it; with Ctrl, Shift or Alt held the press is left to the list.
bool tgActivates(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier) return false;
    return key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

}  // namespace

// These words describe a whole mailing, so failed reads differently here than in the tile table,
// where it names a count.
QString telegramStatusLabel(const QString& status) {
    if (status == u"completed") return l10n::tr(u"Завершено", u"Tugatildi");
    if (status == u"processing") return l10n::tr(u"Отправляется", u"Jo'natilmoqda");
    if (status == u"failed") return l10n::tr(u"Завершено с ошибкой", u"Xatolik bilan tugadi");
    if (status == u"cancelled") return l10n::tr(u"Отменено", u"Bekor qilindi");
    if (status == u"scheduled") return l10n::tr(u"Запланировано", u"Rejalashtirilgan");
    if (status == u"pending") return l10n::tr(u"Ожидает", u"Kutilmoqda");
    return status;
}

// Scheduled, pending and unknown statuses share the muted colour, so a status added to
// telegramStatusLabel alone still gets a usable colour here.
QColor telegramStatusColor(const QString& status) {
    if (status == u"completed") return tgGreen();
    if (status == u"processing") return mailingOrange();
    if (status == u"failed" || status == u"cancelled") return AppColors::errorColor();
    return mutedColor();
}

// Failed messages are not part of the first number: 3 completed and 1 failed out of 10 give "3 /
// 10".
QString telegramCountsText(const TelegramMailing& m) {
    return QString::number(m.completedMessages) + u" / "_s + QString::number(m.totalMessages);
}

// Walks the answer once and stops as soon as four tiles are made. Entries that are skipped do not
// use up a place, so a text value or unknown key early in the answer lets a later entry in.
// Anything but a JSON object gives no tiles.
QList<TelegramStatTile> telegramStatTiles(const Json& statistics) {
    QList<TelegramStatTile> tiles;
    if (!statistics.is_object()) return tiles;
    for (auto it = statistics.begin(); it != statistics.end() && tiles.size() < 4; ++it) {
        if (!it.value().is_number()) continue;
        for (const TgTileKind& kind : tgTileKinds) {
            if (it.key() != kind.key) continue;
            const double value = it.value().get<double>();
            // Fractions are cut towards zero, so 4.9 gives 4. Whole numbers are read directly as
            // qint64 and not through the double, which could not hold every value above 2^53
            // exactly.
            const qint64 whole = it.value().is_number_float() ? qint64(std::trunc(value)) : it.value().get<qint64>();
            tiles << TelegramStatTile{QString::fromLatin1(kind.key), whole, l10n::tr(kind.ru, kind.uz),
                                      tgTone(kind.tone), kind.icon};
            break;
        }
    }
    return tiles;
}

// ---- the page

TelegramMailingsPage::TelegramMailingsPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    // The widgets are built with empty texts that retranslate fills at the end. The listeners are
    // added after the widgets, because their callbacks draw into them.
    setObjectName(u"telegramMailingsPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(theme::uiFont(24, QFont::DemiBold));
    header->addWidget(title_);
    header->addStretch(1);
    refresh_ = iconButton(icons::refresh, u"telegramRefresh"_s, this);
    connect(refresh_, &QToolButton::clicked, this, [this] { refreshTelegramMailings(container_); });
    header->addWidget(refresh_);
    compose_ = new AppButton(QString(), AppButton::Variant::Filled, this);
    compose_->setObjectName(u"telegramCompose"_s);
    compose_->setIcon(glyphIcon(icons::send, Qt::white, 18));
    // The dialog reloads the table itself after a mailing was made.
    connect(compose_, &QPushButton::clicked, this, [this] {
        auto opening = showComposeTelegramMailingDialog(this, container_);
        spawn(std::move(opening), this);
    });
    header->addSpacing(8);
    header->addWidget(compose_);
    column->addLayout(header);

    ProviderContainer& c = container_;
    // The callback captures the container and not the page, so running a check touches no page
    // member.
    band_ = new UnsettledWritesBand(
        container_, telegramMailingFamily,
        [&c](UnsettledWrite write) { return checkUnsettledTelegramMailing(c, std::move(write)); }, this);
    column->addWidget(band_);

    // Keeps the place between the band and the table for the tiles, which renderStats deletes and
    // builds anew; while empty it takes no height.
    statsSlot_ = new QVBoxLayout;
    statsSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(statsSlot_);

    table_ = new QWidget(this);
    table_->setObjectName(u"telegramTable"_s);
    auto* tableColumn = new QVBoxLayout(table_);
    tableColumn->setContentsMargins(0, 16, 0, 0);
    auto* card = new CardFrame(table_);
    card->setPadding(0);
    card->body()->setSpacing(0);
    tableColumn->addWidget(card);
    // Five columns, and retranslate must pass five labels in this same order.
    head_ = new TableHeaderRow(
        {{QString(), 4}, {QString(), 2}, {QString(), 3}, {QString(), 2, true}, {QString(), 1, true}}, card);
    card->body()->addWidget(head_);
    card->body()->addWidget(dividerLine(card));
    // The strip keeps its 2 px whether it runs or not, so the rows never jump.
    auto* slot = new QWidget(card);
    slot->setFixedHeight(2);
    auto* slotRow = new QVBoxLayout(slot);
    slotRow->setContentsMargins(0, 0, 0, 0);
    // The leading :: matters: inside this namespace a plain ProgressLine is the mailings' own bar,
    // which takes a fraction and a colour, while this is the shared loading strip.
    strip_ = new ::ProgressLine(2, slot);
    strip_->setObjectName(u"telegramReloadStrip"_s);
    slotRow->addWidget(strip_);
    card->body()->addWidget(slot);

    // The pages must be added in the order of the Body enum (loading, error, empty, rows), because
    // renderTable uses the enum's number as the stack index.
    stack_ = new QStackedWidget(card);
    auto* loading = new QWidget(stack_);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new Spinner(32, 3, {}, loading), 0, Qt::AlignCenter);
    stack_->addWidget(loading);
    // Retry invalidates the provider without a page and shop key, so the callback need not know
    // which page failed.
    error_ = new ErrorView(
        QString(), [this] { container_.invalidate(telegramMailingsPageProvider); }, stack_);
    stack_->addWidget(error_);
    empty_ = new EmptyText(QString(), icons::telegram, stack_);
    stack_->addWidget(empty_);
    list_ = new QListView(stack_);
    list_->setObjectName(u"telegramMailingsList"_s);
    list_->setFrameShape(QFrame::NoFrame);
    // Nothing is ever selected in the list; the key handling in eventFilter goes by the current
    // index instead.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setMouseTracking(true);
    list_->setResizeMode(QListView::Adjust);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    model_ = new TelegramMailingsListModel(list_);
    list_->setModel(model_);
    delegate_ = new TelegramMailingRowDelegate(list_, model_);
    list_->setItemDelegate(delegate_);
    // Both filters are needed: key presses arrive at the list itself, mouse releases at its
    // viewport.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    stack_->addWidget(list_);
    card->body()->addWidget(stack_, 1);
    pagerDivider_ = dividerLine(card);
    card->body()->addWidget(pagerDivider_);
    // The callback only changes the page number and listener; the pager gets its real numbers back
    // from renderTable.
    pager_ = new MailingPager(
        1, 1, [this](int p) { setPage(p); }, card);
    pager_->setContentsMargins(12, 6, 12, 6);
    card->body()->addWidget(pager_);
    column->addWidget(table_, 1);
    // With no shop the table is hidden, and this stretch then takes the spare height so the header
    // stays at the top.
    column->addStretch(0);

    subscriptions_ += container_.listen(telegramStatisticsProvider, [this] { renderStats(); });
    subscriptions_ += container_.listen(selectedShopProvider, [this](const std::optional<UserShop>&) { followShop(); });
    // retranslate also draws the first tiles, and followShop makes the first table listener and
    // sets what is visible. Without these two calls the page would wait, blank, for a first
    // change.
    retranslate();
    followShop();
}

// The listeners capture this and draw into child widgets. They are dropped here, before the
// QWidget destructor deletes those children.
TelegramMailingsPage::~TelegramMailingsPage() {
    pageWatch_.clear();
    subscriptions_.clear();
}

// Runs at construction and on each change of the selected shop. Going from page 3 of shop 3 to
// shop 4 listens to page 1 of shop 4; a change that keeps the same id leaves the page number and
// listener alone. seenShop_ forces the first run through even without a shop, when both ids are
// empty and would compare equal.
void TelegramMailingsPage::followShop() {
    const std::optional<qint64> shop = selectedShopId(container_.read(selectedShopProvider));
    // Another shop (or none) starts again at page 1 before anything loads.
    if (!seenShop_ || shop != pageShop_) {
        seenShop_ = true;
        pageShop_ = shop;
        page_ = 1;
        listenPage();
    }
    compose_->setVisible(shop.has_value());
    table_->setVisible(shop.has_value());
}

// Ignores the page already shown, so it is not listened to again, and numbers below 1, since pages
// count from 1.
void TelegramMailingsPage::setPage(int page) {
    if (page == page_ || page < 1) return;
    page_ = page;
    listenPage();
}

// Expects page_ and pageShop_ to be set already. The old listener goes first, so an answer for a
// page that was left no longer redraws the table.
void TelegramMailingsPage::listenPage() {
    pageWatch_.clear();
    if (pageShop_)
        pageWatch_ += container_.listen(telegramMailingsPageProvider({page_, *pageShop_}),
                                        [this](const AsyncValue<MailingPage<TelegramMailing>>&) { renderTable(); });
    // Draws the state the new page is in now instead of waiting for its next change; without a
    // shop this empties the model.
    renderTable();
}

// Tiles cannot be updated in place, since an answer may change their number and order, so the
// whole row is replaced. Without a value the empty object gives no tiles.
void TelegramMailingsPage::renderStats() {
    const AsyncValue<Json> v = container_.read(telegramStatisticsProvider);
    const QList<TelegramStatTile> tiles = telegramStatTiles(v.hasValue() ? v.value() : Json::object());
    // Deleting the row also takes it out of the slot layout. The pointer is cleared at once
    // because the return below leaves the page without a row, and statsRow() must then give null.
    delete stats_;
    stats_ = nullptr;
    if (tiles.isEmpty()) return;
    QList<StatTile*> widgets;
    for (const TelegramStatTile& t : tiles) {
        auto* tile = new StatTile(QString::number(t.value), t.label, t.color, t.icon);
        tile->setObjectName(u"telegramStat_"_s + t.key);
        widgets << tile;
    }
    auto* row = new StatsRow(widgets, this);
    row->setContentsMargins(0, 16, 0, 0);
    stats_ = row;
    statsSlot_->addWidget(stats_);
}

// Draws the table from the provider's current state for page_ and pageShop_. It can be called at
// any time, as it depends on nothing but those two and the container.
void TelegramMailingsPage::renderTable() {
    if (!pageShop_) {
        // Without a shop there is no key to read. body_ keeps its last value, which does not show
        // because followShop hides the table.
        model_->setMailings({});
        return;
    }
    const AsyncValue<MailingPage<TelegramMailing>> v =
        container_.read(telegramMailingsPageProvider({page_, *pageShop_}));
    const MailingPage<TelegramMailing>* page = v.valueIf();
    model_->setMailings(page ? page->items : QList<TelegramMailing>());
    // The error takes the body only when there is no page to show; as long as the provider holds a
    // value, the rows stay.
    if (!page && v.hasError()) {
        body_ = Body::error;
        error_->setMessage(v.error().message);
    } else if (!page) {
        body_ = Body::loading;
    } else {
        body_ = page->items.isEmpty() ? Body::empty : Body::rows;
    }
    stack_->setCurrentIndex(int(body_));
    // The strip is for a reload over an existing page; a first load has no page and shows the
    // spinner instead.
    strip_->setVisible(page && v.isLoading());
    // A last page of 5 shows the pager and its divider, a last page of 1 hides both.
    const bool paged = page && page->lastPage > 1;
    pagerDivider_->setVisible(paged);
    pager_->setVisible(paged);
    if (paged) pager_->setPage(page_, int(page->lastPage));
}

// Rows outside the model are ignored, so a stale row number opens nothing.
void TelegramMailingsPage::openRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    auto showing = showTelegramMailingDetailDialog(this, container_, model_->at(row));
    spawn(std::move(showing), this);
}

// Checks again that the row can be cancelled, because the Delete key comes here for whatever row
// is current.
void TelegramMailingsPage::cancelRow(int row) {
    if (!pageShop_ || row < 0 || row >= model_->rowCount() || !model_->at(row).isCancellable()) return;
    spawn(cancel(*pageShop_, model_->at(row)), this);
}

// Takes the shop id and the mailing by value: while the question is open the user's shop may
// change and the model may get new rows, yet the request must go to the mailing that was asked
// about.
QCoro::Task<void> TelegramMailingsPage::cancel(qint64 shopId, TelegramMailing mailing) {
    QPointer<TelegramMailingsPage> self(this);
    ProviderContainer& container = container_;
    auto asking = confirm(this, l10n::tr(u"Отменить рассылку", u"Jo'natmani bekor qilish"),
                          l10n::tr(u"Отменить эту рассылку?", u"Ushbu jo'natmani bekor qilmoqchimisiz?"),
                          l10n::tr(u"Да, отменить", u"Ha, bekor qilish"), true);
    const bool confirmed = co_await std::move(asking);
    // The page can be destroyed during either wait, so self is tested after both before this is
    // used again.
    if (!confirmed || !self) co_return;
    auto cancelling = withLoading(this, cancelTelegramMailing(container, mailing.id, shopId));
    const ApiResult<Unit> result = co_await std::move(cancelling);
    if (!self) co_return;
    if (result.isFailure()) {
        showError(this, result.failure().message);
        co_return;
    }
    showSuccess(this, l10n::tr(u"Рассылка отменена", u"Jo'natma bekor qilindi"));
    // Reached only after a success; a failure shows the service's message and returns above
    // without a refresh.
    refreshTelegramMailings(container);
}

// Turns input on the list into row actions. Returning true keeps the event from the list; what is
// not handled goes on to the base class.
bool TelegramMailingsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = list_->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid()) {
            // The cancel area is worked out by the delegate from the same row rectangle the view
            // paints in, so the click target follows the drawing. The rest of the row opens the
            // details.
            const QRect cancelArea = delegate_->cancelRect(index.row(), list_->visualRect(index));
            if (cancelArea.contains(mouse->position().toPoint()))
                cancelRow(index.row());
            else
                openRow(index.row());
            return true;
        }
    }
    // Space or Enter opens the current row; with no current index the key passes on to the list.
    if (watched == list_ && tgActivates(event) && list_->currentIndex().isValid()) {
        openRow(list_->currentIndex().row());
        return true;
    }
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && list_->currentIndex().isValid()) {
        cancelRow(list_->currentIndex().row());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Sets the texts the page holds itself. Also called from the constructor, so it is the one place
// for them.
void TelegramMailingsPage::retranslate() {
    title_->setText(l10n::tr(u"Telegram-рассылки", u"Telegram jo'natmalar"));
    refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    compose_->setText(l10n::tr(u"Новая рассылка", u"Yangi jo'natma"));
    head_->setLabels({l10n::tr(u"Шаблон", u"Shablon"), l10n::tr(u"Статус", u"Holat"), l10n::tr(u"Прогресс", u"Jarayon"),
                      l10n::tr(u"Дата", u"Sana"), QString()});
    empty_->setText(l10n::tr(u"Рассылок пока нет", u"Hali jo'natma yo'q"));
    // Tile labels are stored as finished strings, so the tiles are rebuilt, while the rows only
    // need to be painted again.
    renderStats();
    list_->viewport()->update();
}

void TelegramMailingsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// ---- the detail dialog

TelegramMailingDetailDialog::TelegramMailingDetailDialog(ProviderContainer& container, TelegramMailing mailing,
                                                         QWidget* parent)
    : DialogContent(parent), container_(container), row_(mailing), shown_(std::move(mailing)) {
    // row_ is declared before shown_ in the class, so the initialiser copies the mailing into row_
    // before moving it into shown_. Swapping the two declarations would leave row_ with a
    // moved-from value.
    setObjectName(u"telegramMailingDetail"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    title_->setFont(theme::uiFont(18, QFont::DemiBold));
    titleRow->addWidget(title_, 1);
    pill_ = new StatusPill(QString(), mutedColor(), this);
    titleRow->addWidget(pill_, 0, Qt::AlignVCenter);
    column->addLayout(titleRow);
    loading_ = new ::ProgressLine(3, this);
    loading_->setObjectName(u"telegramDetailLoading"_s);
    column->addWidget(loading_);
    body_ = new QWidget(this);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(0);
    column->addWidget(body_);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    close_ = new AppButton(QString(), AppButton::Variant::Text, this);
    close_->setObjectName(u"telegramDetailClose"_s);
    connect(close_, &QAbstractButton::clicked, this, [this] { closeDialog(); });
    actions->addWidget(close_);
    column->addLayout(actions);

    // Zero stands for no shop here and in the listener below, so the two can be compared.
    shopId_ = selectedShopId(container_.read(selectedShopProvider)).value_or(0);
    detailWatch_ += container_.listen(telegramMailingDetailProvider({row_.id, shopId_}), [this] { render(); });
    subscriptions_ += container_.listen(selectedShopProvider, [this](const std::optional<UserShop>& shop) {
        const qint64 id = shop ? shop->id : 0;
        // The shop object may change while its id does not; the detail listener then stays as it
        // is.
        if (id == shopId_) return;
        shopId_ = id;
        detailWatch_.clear();
        detailWatch_ += container_.listen(telegramMailingDetailProvider({row_.id, shopId_}), [this] { render(); });
        render();
    });
    // Fills the button's text and does the first render, which needs shopId_ and all the widgets
    // in place.
    retranslate();
}

TelegramMailingDetailDialog::~TelegramMailingDetailDialog() = default;

// Searches the body's children, so the result holds pointers that the next render deletes.
QList<MetricChip*> TelegramMailingDetailDialog::chips() const { return body_->findChildren<MetricChip*>(); }

// Draws the whole dialog from the provider's state, choosing between the answer and the row. Runs
// on each change of the detail, of the shop id and of the language.
void TelegramMailingDetailDialog::render() {
    const AsyncValue<Json> v = container_.read(telegramMailingDetailProvider({row_.id, shopId_}));
    // While loading, and after a failure, the row's own data.
    shown_ = v.hasValue() ? TelegramMailing::fromDetailJson(v.value()) : row_;
    const TelegramMailing& m = shown_;
    title_->setText(m.titleFor(localeOf(this)));
    pill_->setStatus(telegramStatusLabel(m.status), telegramStatusColor(m.status));
    loading_->setVisible(v.isLoading());

    // Rebuilt from scratch; nothing in the body is ever the sender of what brings us here.
    while (QLayoutItem* item = bodyLayout_->takeAt(0)) {
        // Deleting a nested layout does not delete the widgets in it, so the chips are deleted one
        // by one first.
        if (QLayout* inner = item->layout())
            while (QLayoutItem* child = inner->takeAt(0)) {
                delete child->widget();
                delete child;
            }
        // For spacings and nested layouts widget() is null, and deleting null does nothing.
        delete item->widget();
        delete item;
    }
    const QColor color = telegramStatusColor(m.status);
    // Without messages there is no share to show, so the bar is left out. A percentage of 50
    // becomes a fraction of 0.5.
    if (m.totalMessages > 0) {
        auto* line = new ProgressLine(m.progressPercentage / 100.0, color, body_);
        line->setObjectName(u"telegramDetailProgress"_s);
        bodyLayout_->addWidget(line);
        bodyLayout_->addSpacing(12);
    }
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    chips->addWidget(new MetricChip(l10n::tr(u"Всего", u"Jami"), QString::number(m.totalMessages),
                                    AppColors::primaryColor(), body_));
    chips->addWidget(
        new MetricChip(l10n::tr(u"Доставлено", u"Yetkazildi"), QString::number(m.completedMessages), tgGreen(), body_));
    chips->addWidget(new MetricChip(l10n::tr(u"Ошибка", u"Xatolik"), QString::number(m.failedMessages),
                                    AppColors::errorColor(), body_));
    bodyLayout_->addLayout(chips);
    bodyLayout_->addSpacing(12);
    bodyLayout_->addWidget(new TimelineCard(m.scheduledAt, m.startedAt, m.completedAt, m.createdAt, body_));
    // The text may be absent or present but empty; both mean no banner.
    if (m.errorMessage && !m.errorMessage->isEmpty()) {
        bodyLayout_->addSpacing(12);
        auto* banner = new MailingBanner(AppColors::errorColor(), icons::errorOutline, *m.errorMessage, body_);
        banner->setObjectName(u"telegramDetailError"_s);
        bodyLayout_->addWidget(banner);
    }
}

// Title, status and chips are translated as they are built, so a new language needs a full render.
void TelegramMailingDetailDialog::retranslate() {
    close_->setText(l10n::tr(u"Закрыть", u"Yopish"));
    render();
}

// Clears both sets: the shop listener could otherwise add a new detail listener to a dialog that
// is already closed.
void TelegramMailingDetailDialog::dialogClosed() {
    detailWatch_.clear();
    subscriptions_.clear();
}

// The width is fixed and only the height follows the content, so a long title wraps instead of
// widening the dialog.
QSize TelegramMailingDetailDialog::sizeHint() const { return {520, QWidget::sizeHint().height()}; }

// Returns null when the context has no overlay host. That is tested before the content is created,
// so nothing is left without an owner.
TelegramMailingDetailDialog* openTelegramMailingDetailDialog(QWidget* context, ProviderContainer& container,
                                                             const TelegramMailing& mailing) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* content = new TelegramMailingDetailDialog(container, mailing);
    DialogOptions options;
    options.dismissible = true;
    // The 520 of sizeHint plus 24 on each side makes 568; a change to one number needs the other.
    options.width = 520 + 2 * 24;
    options.maxWidth = options.width;
    host->open(content, options);
    return content;
}

// Finishes when the dialog gives its result, or at once when none could be opened. The mailing is
// taken by value so that the coroutine has its own copy.
QCoro::Task<void> showTelegramMailingDetailDialog(QWidget* context, ProviderContainer& container,
                                                  TelegramMailing mailing) {
    TelegramMailingDetailDialog* content = openTelegramMailingDetailDialog(context, container, mailing);
    QPointer<OverlayDialog> dialog = content ? content->dialog() : nullptr;
    if (!dialog) co_return;
    co_await dialog->result();
}

}  // namespace mailings
