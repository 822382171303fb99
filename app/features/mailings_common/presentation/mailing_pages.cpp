/*
 * Builds the widgets that the mailing pages of the channels share: status chips, template cards
 * and their grid, a paged tab, the page frame, and the frames of the send, editor and detail
 * views. The page frame shows one tab at a time: a change of tab or of the selected shop leads to
 * renderTab, which moves the present tab to the new shop or replaces it. The dialog builders fill
 * structs of pointers that the caller goes on to word and wire. Several views switch a stacked
 * widget by fixed index, so the order in which its pages are added matters.
 */
#include "features/mailings_common/presentation/mailing_pages.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/page_tab_bar.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/text_field.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mailings {
namespace {

// One filter chip: the status it stands for and its label in both languages. The pointers refer to
// string literals, so nothing has to be freed.
struct MailingChip {
    const char16_t* status;  // null: all
    const char16_t* ru;
    const char16_t* uz;
};
// The rows are in screen order. The constructor makes one chip for each row, so chips_[i] belongs
// to mailingChips[i], and setChosen and retranslate rely on that.
constexpr MailingChip mailingChips[] = {
    {nullptr, u"Все", u"Hammasi"},
    {u"scheduled", u"Запланировано", u"Rejalashtirilgan"},
    {u"sent", u"Отправлено", u"Yuborilgan"},
    {u"delivered", u"Доставлено", u"Yetkazildi"},
    {u"failed", u"Ошибка", u"Muvaffaqiyatsiz"},
    {u"cancelled", u"Отменен", u"Bekor qilingan"},
};

// "All" is the absence of a status, not an empty text, so it compares equal to a filter that isn't
// set.
std::optional<QString> mailingChipStatus(const MailingChip& c) {
    return c.status ? std::optional<QString>(QString::fromUtf16(c.status)) : std::nullopt;
}

}  // namespace

// ---- status chips

MailingStatusChips::MailingStatusChips(const QString& prefix, std::function<void(std::optional<QString>)> onChoose,
                                       QWidget* parent)
    : QWidget(parent) {
    auto* flow = new FlowLayout(this, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const MailingChip& c : mailingChips) {
        auto* chip = new AppButton(QString(), AppButton::Variant::Chip, this);
        chip->setCheckable(true);
        chip->setObjectName(prefix + (c.status ? QString::fromUtf16(c.status) : u"all"_s));
        const std::optional<QString> status = mailingChipStatus(c);
        // The handler is copied into each chip's connection, so it can't be moved in this loop. A
        // checkable button flips its own mark on a click and no group ties the chips together, so
        // the marks agree with the filter once setChosen has run.
        connect(chip, &QAbstractButton::clicked, this, [onChoose, status] { onChoose(status); });
        flow->addWidget(chip);
        chips_ << chip;
    }
    retranslate();
}

// No status marks the "all" chip. A status that isn't in the table leaves every chip unmarked.
void MailingStatusChips::setChosen(const std::optional<QString>& status) {
    for (qsizetype i = 0; i < chips_.size(); ++i) chips_[i]->setChecked(mailingChipStatus(mailingChips[i]) == status);
}

void MailingStatusChips::retranslate() {
    for (qsizetype i = 0; i < chips_.size(); ++i) chips_[i]->setText(l10n::tr(mailingChips[i].ru, mailingChips[i].uz));
}

void MailingStatusChips::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// ---- template cards

MailingTileButtons addMailingTileActions(QWidget* tile, QVBoxLayout* column, const MailingTileActions& actions,
                                         const QString& prefix, int glyphSize, bool primaryEdit) {
    // A button is made only for an action that is set. The tile is both its parent and the
    // connection's context, so deleting the tile ends both.
    MailingTileButtons b;
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    if (actions.edit) {
        b.edit = iconButton(icons::edit, prefix + u"TemplateEdit"_s, tile, IconButtonTone::normal, glyphSize);
        if (primaryEdit) setTone(b.edit, u"primary"_s);
        // Texts are taken once, in the language of the moment; the returned struct lets the caller
        // reach the buttons to change them later.
        b.edit->setToolTip(l10n::tr(u"Редактировать", u"Tahrirlash"));
        QObject::connect(b.edit, &QToolButton::clicked, tile, actions.edit);
        row->addWidget(b.edit);
    }
    if (actions.remove) {
        b.remove = iconButton(icons::deleteOutline, prefix + u"TemplateDelete"_s, tile, IconButtonTone::destructive,
                              glyphSize);
        b.remove->setToolTip(l10n::tr(u"Удалить", u"O'chirish"));
        QObject::connect(b.remove, &QToolButton::clicked, tile, actions.remove);
        row->addWidget(b.remove);
    }
    if (actions.copy) {
        b.copy = new AppButton(l10n::tr(u"Создать из шаблона", u"Shablondan yangi yaratish"), AppButton::Variant::Text,
                               tile);
        b.copy->setObjectName(prefix + u"TemplateCopy"_s);
        b.copy->setIcon(glyphIcon(icons::copy, AppColors::primaryColor(), 18));
        QObject::connect(b.copy, &QAbstractButton::clicked, tile, actions.copy);
        row->addWidget(b.copy);
    }
    // The stretch lies between the other buttons and Send, which keeps Send at the right edge
    // whichever of them exist.
    row->addStretch(1);
    if (actions.send) {
        b.send = new AppButton(l10n::tr(u"Отправить", u"Yuborish"), AppButton::Variant::Text, tile);
        b.send->setObjectName(prefix + u"TemplateSend"_s);
        b.send->setIcon(glyphIcon(icons::send, AppColors::primaryColor(), 18));
        QObject::connect(b.send, &QAbstractButton::clicked, tile, actions.send);
        row->addWidget(b.send);
    }
    column->addLayout(row);
    return b;
}

// ---- the cards' grid

void layMailingCards(const QList<QWidget*>& cards, QWidget* grid, int width, int cardHeight) {
    constexpr int gap = 12;
    constexpr int maxWidth = 520;
    // A viewport not laid out yet can be very narrow; the floor of 200 keeps the card width
    // positive.
    width = std::max(200, width);
    // The number of columns is rounded up, so that cards shrink below 520 instead of leaving a
    // wide gap. A width of 1000 gives 1012 / 532 = 1 with a remainder, so 2 columns of (1000 - 12)
    // / 2 = 494. At 520 it is 532 / 532 with none left, so one column of 520.
    const int columns = std::max(1, (width + gap) / (maxWidth + gap) + ((width + gap) % (maxWidth + gap) ? 1 : 0));
    const int cardWidth = std::min(maxWidth, (width - gap * (columns - 1)) / columns);
    // The cards are placed by hand in reading order; they are in no layout, so each change of
    // width needs another call.
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const int r = int(i) / columns;
        const int c = int(i) % columns;
        cards[i]->setGeometry(c * (cardWidth + gap), r * (cardHeight + gap), cardWidth, cardHeight);
    }
    // Rounded up so that a last row that isn't full counts: 5 cards in 2 columns give (5 + 1) / 2
    // = 3 rows.
    const int rows = int((cards.size() + columns - 1) / columns);
    // The grid has no layout to report its size, so this height is what makes the scroll area
    // scroll. The last row has no gap under it: 3 rows of 100 need 3 * 112 - 12 = 324. Without
    // cards it goes back to 0.
    grid->setMinimumHeight(rows > 0 ? rows * (cardHeight + gap) - gap : 0);
}

// ---- a paged tab

MailingPagedTab::MailingPagedTab(ProviderContainer& container, qint64 shopId, QWidget* parent)
    : QWidget(parent), container_(container), shopId_(shopId) {}

// Gives the tab its table. With activates false the rows don't react to being opened: neither the
// event filter nor the click connection is set up.
void MailingPagedTab::setTable(MailingPagedTable* table, bool activates) {
    table_ = table;
    activates_ = activates;
    if (!activates) return;
    table->list()->installEventFilter(this);
    connect(table->list(), &QListView::clicked, this, [this](const QModelIndex& i) { activateRow(i.row()); });
}

// Another shop starts at page 1, since it may have fewer pages than the one before. Both fields
// are set before the single listen(), so no subscription is made for the new shop with the old
// page.
void MailingPagedTab::setShopId(qint64 shopId) {
    if (shopId == shopId_) return;
    shopId_ = shopId;
    page_ = 1;
    listen();
}

// The same page again is ignored, which avoids a needless new subscription. The number isn't
// checked against the last page here.
void MailingPagedTab::setPage(int page) {
    if (page == page_) return;
    page_ = page;
    listen();
}

// Lets a row be opened by an event of the list as well as by a click; both end in activateRow. An
// event that opened a row is consumed, so the list doesn't act on it a second time.
bool MailingPagedTab::eventFilter(QObject* watched, QEvent* event) {
    if (activates_ && table_ && watched == table_->list())
        if (const std::optional<int> row = mailingListActivated(event, table_->list())) {
            activateRow(*row);
            return true;
        }
    return QWidget::eventFilter(watched, event);
}

// ---- the templates' cards

MailingCardsStack::MailingCardsStack(const QString& name, std::function<void()> onRetry, const QString& emptyText,
                                     char16_t emptyIcon, int cardHeight, QWidget* parent)
    : QWidget(parent), cardHeight_(cardHeight) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The pages are added in the order loading, error, empty, cards, and the methods below select
    // them by the numbers 0 to 3. A page put in between would shift them.
    stack_ = new QStackedWidget(this);
    auto* loading = new QWidget(stack_);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new Spinner(32, 3, {}, loading), 0, Qt::AlignCenter);
    stack_->addWidget(loading);
    error_ = new ErrorView(QString(), std::move(onRetry), stack_);
    stack_->addWidget(error_);
    empty_ = new EmptyText(emptyText, emptyIcon, stack_);
    stack_->addWidget(empty_);
    auto* scroll = new QScrollArea(stack_);
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setProperty("role", u"clearScroll"_s);
    // Made without a parent because QScrollArea::setWidget() takes ownership.
    grid_ = new QWidget;
    scroll->setWidget(grid_);
    scroll->viewport()->setAutoFillBackground(false);
    // setWidget() switches the automatic background on for its widget, so this has to come after
    // it for the page to show through.
    grid_->setAutoFillBackground(false);
    // The scroll bar coming or going changes the width the cards share.
    scroll->viewport()->installEventFilter(this);
    scroll_ = scroll;
    viewport_ = scroll->viewport();
    stack_->addWidget(scroll);
    column->addWidget(stack_);
}

// Derived from the page on show, so there is no separate flag to keep in step.
bool MailingCardsStack::isLoading() const { return stack_->currentIndex() == 0; }
void MailingCardsStack::showLoading() { stack_->setCurrentIndex(0); }

void MailingCardsStack::showError(const QString& message) {
    error_->setMessage(message);
    stack_->setCurrentIndex(1);
}

void MailingCardsStack::showEmpty() { stack_->setCurrentIndex(2); }
void MailingCardsStack::showCards() { stack_->setCurrentIndex(3); }

// Remembers the cards and places them at once, but doesn't switch to them; that is showCards().
// The positions are in the grid's coordinates, so the cards have to be its children. They are held
// as QPointer because they may be deleted before the next resize.
void MailingCardsStack::layCards(const QList<QWidget*>& cards) {
    cards_.clear();
    for (QWidget* card : cards) cards_ << card;
    layMailingCards(cards, grid_, viewport_->width(), cardHeight_);
}

bool MailingCardsStack::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport_ && event->type() == QEvent::Resize) {
        // Cards deleted since layCards() are left out, and the rest close up. The event is passed
        // on afterwards, so the viewport still gets its resize.
        QList<QWidget*> alive;
        for (const QPointer<QWidget>& card : cards_)
            if (card) alive << card;
        layMailingCards(alive, grid_, viewport_->width(), cardHeight_);
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the page frame

MailingsPageFrame::MailingsPageFrame(ProviderContainer& container, const QString& prefix, const QList<Tile>& tiles,
                                     QWidget* parent)
    : QWidget(parent), container_(container) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);

    header_ = new QHBoxLayout;
    title_ = plainLabel(u"largeTitle"_s, this);
    header_->addWidget(title_);
    header_->addStretch(1);
    refresh_ = iconButton(icons::refresh, prefix + u"Refresh"_s, this);
    // The lambdas call refresh() and openNewMailing() at the time of the click, when the page is
    // fully built.
    connect(refresh_, &QToolButton::clicked, this, [this] { refresh(); });
    header_->addWidget(refresh_);
    newMailing_ = new AppButton(QString(), AppButton::Variant::Filled, this);
    newMailing_->setObjectName(prefix + u"NewMailing"_s);
    newMailing_->setIcon(glyphIcon(icons::send, Qt::white, 18));
    connect(newMailing_, &QAbstractButton::clicked, this, [this] { openNewMailing(); });
    header_->addWidget(newMailing_);
    column->addLayout(header_);

    QList<StatTile*> statTiles;
    // Tiles start at 0 without a label; setFrameTexts and setTileValues fill them later by
    // position, in the order given here.
    for (const Tile& t : tiles) statTiles << new StatTile(u"0"_s, QString(), t.color, t.icon);
    stats_ = new StatsRow(statTiles, this);
    column->addWidget(stats_);

    tabs_ = new PageTabBar(prefix + u"Tabs"_s, this);
    // Three unnamed tabs, named in setFrameTexts. Their order has a meaning: renderTab offers the
    // new mailing button on tab 0.
    for (int i = 0; i < 3; ++i) tabs_->addTab(QString());
    column->addWidget(tabs_);
    tabSlot_ = new QVBoxLayout;
    tabSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(tabSlot_, 1);
}

MailingsPageFrame::~MailingsPageFrame() {
    // The tabs' subscriptions end before the page's members go.
    subscriptions_.clear();
    // Deleted by hand, because as a mere child widget the tab would live on until QWidget's
    // destructor, after the members of this class are gone.
    delete tab_;
    tab_ = nullptr;
}

// To be called once the page is constructed: it wires the triggers, then sets the texts and builds
// the first tab. While a base constructor runs, virtual calls don't reach a derived class.
void MailingsPageFrame::start() {
    // Connected here and not in the constructor, because adding the first tab to a QTabBar already
    // changes its current index, which would have called renderTab too early.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int) { renderTab(); });
    // The shop passed in is ignored, since renderTab reads the provider itself; so both triggers
    // share one path. The subscription is kept in subscriptions_ and ends when the destructor
    // clears it.
    subscriptions_ += container_.listen(selectedShopProvider, [this](const std::optional<UserShop>&) { renderTab(); });
    retranslate();
    renderTab();
}

// Inserted just before the new mailing button, so several buttons stand in the order they were
// added.
void MailingsPageFrame::addHeaderButton(QWidget* button) {
    header_->insertWidget(header_->indexOf(newMailing_), button);
}

// The band goes between the tiles and the tab bar, several of them in the order added. The cast
// relies on the page's layout being the QVBoxLayout set in the constructor.
void MailingsPageFrame::addBand(QWidget* band) {
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->insertWidget(column->indexOf(tabs_), band);
}

// Works through the tab bar's signal, which leads to renderTab; choosing the current tab again
// changes nothing.
void MailingsPageFrame::selectTab(int index) { tabs_->setCurrentIndex(index); }

void MailingsPageFrame::setFrameTexts(const QString& title, const QStringList& tileLabels) {
    title_->setText(title);
    refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    newMailing_->setText(l10n::tr(u"Новая рассылка", u"Yangi jo'natma"));
    tabs_->setTabText(0, l10n::tr(u"Рассылки", u"Jo'natmalar"));
    tabs_->setTabText(1, l10n::tr(u"История", u"Tarix"));
    tabs_->setTabText(2, l10n::tr(u"Шаблоны", u"Shablonlar"));
    const QList<StatTile*>& tiles = stats_->tiles();
    // Labels and tiles are matched by position, and surplus ones on either side are ignored;
    // setTileValues does the same.
    for (qsizetype i = 0; i < tiles.size() && i < tileLabels.size(); ++i) tiles[i]->setLabel(tileLabels[i]);
}

void MailingsPageFrame::setTileValues(const QList<qint64>& values) {
    const QList<StatTile*>& tiles = stats_->tiles();
    for (qsizetype i = 0; i < tiles.size() && i < values.size(); ++i) tiles[i]->setValue(QString::number(values[i]));
}

// Brings the tab in line with the chosen index and the selected shop. There are three outcomes: no
// shop removes the tab, the same index keeps the widget and at most moves it to another shop, and
// another index builds a new one.
void MailingsPageFrame::renderTab() {
    const std::optional<qint64> shop = selectedShopId(container_.read(selectedShopProvider));
    const int index = tabs_->currentIndex();
    // A mailing can be started only from the first tab and only with a shop selected.
    newMailing_->setVisible(index == 0 && shop.has_value());
    if (!shop) {
        delete tab_;
        tab_ = nullptr;
        // Index and shop are cleared along with the tab, so the next shop builds one from scratch
        // even at the same index.
        tabIndex_ = -1;
        tabShop_.reset();
        return;
    }
    if (tab_ && index == tabIndex_) {
        // The same tab for another shop: it starts again at page 1 (history keeps its filter).
        if (tabShop_ != shop) {
            moveTab(tab_, *shop);
            tabShop_ = shop;
        }
        // The provider may report again with the same shop id; the tab then keeps its page and
        // isn't reloaded.
        return;
    }
    // The old tab goes before the new one is built, so the two don't listen at the same time, and
    // its deletion also takes it out of the layout. It is deleted on the spot, so renderTab must
    // not be reached from inside one of the tab's own handlers.
    delete tab_;
    tab_ = buildTab(index, *shop);
    tabIndex_ = index;
    tabShop_ = shop;
    tabSlot_->addWidget(tab_);
}

void MailingsPageFrame::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// ---- dialogs

bool openMailingDialog(QWidget* context, DialogContent* content, int width, int padding, QWidget* initialFocus) {
    // Takes over the content in both cases: with no host it is deleted here. After false the
    // caller must not touch the content or a widget in it.
    OverlayHost* host = OverlayHost::of(context);
    if (!host) {
        delete content;
        return false;
    }
    DialogOptions options;
    options.dismissible = false;
    options.width = width;
    // Width and maximum are the same value, so the dialog doesn't grow beyond the width asked for.
    options.maxWidth = width;
    options.padding = padding;
    if (initialFocus) options.initialFocus = initialFocus;
    host->open(content, options);
    return true;
}

// Waits for the dialog around the content and gives its result. With no content or no dialog it
// returns an invalid QVariant at once. Content that openMailingDialog has deleted must not be
// passed, so call this only after it returned true.
QCoro::Task<QVariant> mailingDialogResult(DialogContent* content) {
    QPointer<OverlayDialog> dialog = content ? content->dialog() : nullptr;
    if (!dialog) co_return QVariant();
    co_return co_await dialog->result();
}

// ---- the send dialogs' template step

namespace {
// Shared by sizeHint and paintEvent; with different values the text would no longer fit the height
// asked for.
constexpr int mailingCardPadding = 12;
}

// The title is kept as the button's own text() and drawn by paintEvent. A template that can't be
// sent is disabled, so it takes neither clicks nor focus and is painted faded.
MailingTemplateCard::MailingTemplateCard(const QString& name, QString title, QString text, bool sendable, bool chosen,
                                         QWidget* parent)
    : QAbstractButton(parent), text_(std::move(text)), chosen_(chosen) {
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(sendable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setEnabled(sendable);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(title);
}

// Any body text reserves two lines, even if it fills one, so cards with a body are equally high.
// With a title 18 high and body lines of 16 that is 24 + 18 + 4 + 32 = 78; without a body it is
// 42.
QSize MailingTemplateCard::sizeHint() const {
    const QFontMetrics title(theme::uiFont(14, QFont::DemiBold));
    const QFontMetrics body(theme::uiFont(13));
    return {360, mailingCardPadding * 2 + title.height() + (text_.isEmpty() ? 0 : 4 + 2 * body.lineSpacing())};
}

// The same height as the hint, so a layout short of space can't squeeze the lines together.
QSize MailingTemplateCard::minimumSizeHint() const { return {200, sizeHint().height()}; }

void MailingTemplateCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so frame, title and body fade alike.
    if (!isEnabled()) p.setOpacity(0.45);
    const QColor primary = AppColors::primaryColor();
    const qreal pen = chosen_ ? 2 : 1;
    p.setPen(QPen(chosen_ ? primary : AppTheme::colors().outline, pen));
    p.setBrush(AppTheme::colors().surface);
    // A pen is centred on its path, so the frame is moved in by half its width; otherwise the
    // outer half would be clipped at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), 10, 10);
    if (hasFocus()) {
        p.setPen(QPen(withAlpha(primary, 0.6), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 8, 8);
    }
    QRect inner = rect().adjusted(mailingCardPadding, mailingCardPadding, -mailingCardPadding, -mailingCardPadding);
    if (chosen_) {
        p.setFont(theme::iconFont(20));
        p.setPen(primary);
        p.drawText(QRect(inner.right() - 20, inner.top(), 20, 20), Qt::AlignCenter, QString(QChar(icons::check)));
        // The check mark takes 20 pixels and 8 more keep the text off it. This comes before the
        // title and body are measured, so both are cut to the narrower width.
        inner.setRight(inner.right() - 28);
    }
    const QFont titleFont = theme::uiFont(14, QFont::DemiBold);
    const QFontMetrics tm(titleFont);
    p.setFont(titleFont);
    p.setPen(AppTheme::colors().onSurface);
    p.drawText(QRect(inner.left(), inner.top(), inner.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(text(), Qt::ElideRight, inner.width()));
    if (text_.isEmpty()) return;
    const QFont bodyFont = theme::uiFont(13);
    const QFontMetrics bm(bodyFont);
    p.setFont(bodyFont);
    p.setPen(mutedColor());
    // At most two lines: the first as it wraps, the second cut with an ellipsis.
    QString rest = QString(text_).replace(u'\n', u' ');
    int top = inner.top() + tm.height() + 4;
    for (int line = 0; line < 2 && !rest.isEmpty(); ++line) {
        QString shown;
        // The second line takes all that is left and is elided if too long. A first line that
        // holds everything ends here too; clearing rest stops the loop.
        if (line == 1 || bm.horizontalAdvance(rest) <= inner.width()) {
            shown = bm.elidedText(rest, Qt::ElideRight, inner.width());
            rest.clear();
        } else {
            // Characters are dropped from the end until the line fits, but one is kept, so a very
            // narrow card still moves forward.
            int cut = int(rest.size());
            while (cut > 1 && bm.horizontalAdvance(rest.left(cut)) > inner.width()) --cut;
            // Then the cut goes back to the last blank. In "Hello big world" with room for 12
            // characters the blank is at 9, so "Hello big" is drawn and "world" is left. A word
            // with no blank before the cut is split where it stands.
            const int space = int(rest.lastIndexOf(u' ', cut - 1));
            if (space > 0) cut = space;
            shown = rest.left(cut);
            rest = rest.mid(cut).trimmed();
        }
        p.drawText(QRect(inner.left(), top, inner.width(), bm.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        top += bm.lineSpacing();
    }
}

MailingTemplateStep::MailingTemplateStep(const QString& name, const QString& listName,
                                         std::function<QString()> noneText, QWidget* parent)
    : QWidget(parent), noneText_(std::move(noneText)) {
    setObjectName(name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Page 0 is the spinner and page 1 the list, as showLoading and finish expect. The page for an
    // empty list isn't made here; showEmpty adds it behind them and clear removes it.
    stack_ = new QStackedWidget(this);
    column->addWidget(stack_);
    auto* spinnerBox = new QWidget(stack_);
    auto* spinnerLayout = new QVBoxLayout(spinnerBox);
    spinnerLayout->addWidget(new Spinner(36, 4, {}, spinnerBox), 0, Qt::AlignCenter);
    stack_->addWidget(spinnerBox);
    auto* scroll = new QScrollArea(stack_);
    scroll->setObjectName(listName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setProperty("role", u"clearScroll"_s);
    auto* listBox = new QWidget(scroll);
    list_ = new QVBoxLayout(listBox);
    list_->setContentsMargins(0, 0, 8, 0);
    list_->setSpacing(8);
    scroll->setWidget(listBox);
    stack_->addWidget(scroll);
}

// Gives the text only while the empty page is the one on show. Without such a page the cast yields
// null and the result is an empty string.
QString MailingTemplateStep::emptyText() const {
    auto* text = qobject_cast<EmptyText*>(empty_);
    return text && stack_->currentWidget() == empty_ ? text->text() : QString();
}

// The widget that holds the list's layout, and so the natural parent for new cards.
QWidget* MailingTemplateStep::listBox() const { return list_->parentWidget(); }

// Comes before a refill. takeAt() hands over the layout item but not its widget, so both are
// deleted; the stretch from finish() has no widget, and deleting null does nothing.
void MailingTemplateStep::clear() {
    while (QLayoutItem* item = list_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (empty_) {
        stack_->removeWidget(empty_);
        delete empty_;
        // Set to null because emptyText() and the next clear() both look at this pointer.
        empty_ = nullptr;
    }
}

void MailingTemplateStep::showLoading() { stack_->setCurrentIndex(0); }

// Makes a new page on each call, so clear() has to come first to take away an earlier one.
void MailingTemplateStep::showEmpty(const QString& text) {
    empty_ = new EmptyText(text, std::nullopt, stack_);
    stack_->addWidget(empty_);
    stack_->setCurrentWidget(empty_);
}

// Cards stand in the order added and must all be added before finish(), whose stretch would
// otherwise lie between them.
void MailingTemplateStep::addCard(MailingTemplateCard* card, std::function<void()> onClick) {
    connect(card, &QAbstractButton::clicked, this, std::move(onClick));
    list_->addWidget(card);
}

void MailingTemplateStep::finish() {
    // The stretch takes the spare height, so a few cards stay together at the top instead of
    // spreading out.
    list_->addStretch(1);
    stack_->setCurrentIndex(1);
}

// A language change runs rebuild() first, then the normal handling.
void MailingTemplateStep::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) rebuild();
    QWidget::changeEvent(event);
}

// ---- the send dialogs' frame

MailingSendFrame buildMailingSendFrame(DialogContent* content, QVBoxLayout* column, const QString& prefix,
                                       std::function<void()> onBack) {
    // The first of the three builders: buildMailingRecipients needs the steps made here, and the
    // footer is appended to the same column, so it comes to lie below them.
    MailingSendFrame f;
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    f.back = new AppButton(AppButton::Variant::Text, content);
    f.back->setObjectName(prefix + u"DialogBack"_s);
    f.back->setIcon(glyphIcon(icons::arrowBack, AppColors::primaryColor(), 20));
    QObject::connect(f.back, &QAbstractButton::clicked, content, std::move(onBack));
    header->addWidget(f.back);
    f.title = plainLabel(u"dialogTitle"_s, content);
    header->addWidget(f.title, 1);
    f.close = new AppButton(AppButton::Variant::Text, content);
    f.close->setObjectName(prefix + u"DialogClose"_s);
    f.close->setIcon(glyphIcon(icons::close, mutedColor(), 20));
    // Closes without a value, as the footer's Cancel does, so the caller can't tell the two apart.
    QObject::connect(f.close, &QAbstractButton::clicked, content, [content] { content->closeDialog(); });
    header->addWidget(f.close);
    column->addLayout(header);

    // Both banners are made without a text; the caller words them through the returned struct.
    f.phoneBanner = new MailingBanner(AppColors::errorColor(), icons::block, QString(), content);
    f.phoneBanner->setObjectName(prefix + u"PhoneBanner"_s);
    column->addWidget(f.phoneBanner);
    f.serviceBanner = new MailingBanner(mailingOrange(), icons::cloudOff, QString(), content);
    f.serviceBanner->setObjectName(prefix + u"ServiceBanner"_s);
    column->addWidget(f.serviceBanner);

    f.steps = new QStackedWidget(content);
    // The steps are the only part given a stretch, so spare height goes to them and not to the
    // header or banners.
    column->addWidget(f.steps, 1);
    return f;
}

void buildMailingRecipients(MailingSendFrame& f, const QString& prefix, int leftWidth) {
    f.recipients = new QWidget(f.steps);
    f.recipientsRow = new QHBoxLayout(f.recipients);
    f.recipientsRow->setContentsMargins(0, 0, 0, 0);
    f.recipientsRow->setSpacing(16);
    f.leftScroll = new QScrollArea(f.recipients);
    f.leftScroll->setObjectName(prefix + u"DialogLeft"_s);
    f.leftScroll->setFrameShape(QFrame::NoFrame);
    f.leftScroll->setWidgetResizable(true);
    f.leftScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f.leftScroll->setProperty("role", u"clearScroll"_s);
    // The left column keeps this width, and what the caller adds to recipientsRow gets the rest.
    f.leftScroll->setFixedWidth(leftWidth);
    f.left = new QWidget(f.leftScroll);
    f.leftColumn = new QVBoxLayout(f.left);
    f.leftColumn->setContentsMargins(0, 0, 8, 0);
    f.leftColumn->setSpacing(12);
    f.recipientsRow->addWidget(f.leftScroll);
    // Its index among the steps follows from when this is called, so select it by the widget or
    // keep the order of the calls.
    f.steps->addWidget(f.recipients);
}

void buildMailingSendFooter(DialogContent* content, QVBoxLayout* column, MailingSendFrame& f, const QString& prefix,
                            std::function<void()> onSend) {
    // A widget of its own rather than a bare layout, so the whole footer can be hidden or shown at
    // once.
    f.footer = new QWidget(content);
    f.footer->setObjectName(prefix + u"DialogFooter"_s);
    f.footerColumn = new QVBoxLayout(f.footer);
    f.footerColumn->setContentsMargins(0, 0, 0, 0);
    f.footerColumn->setSpacing(8);
    f.error = plainLabel(u"error"_s, f.footer, true);
    f.error->setObjectName(prefix + u"DialogError"_s);
    // The error has its own line above the buttons, so a long message doesn't push them aside.
    f.footerColumn->addWidget(f.error);
    f.buttons = new QHBoxLayout;
    f.buttons->setSpacing(12);
    f.selected = plainLabel(prefix + u"SelectedCount"_s, f.footer);
    f.selected->setFont(theme::uiFont(14, QFont::DemiBold));
    f.buttons->addWidget(f.selected);
    f.buttons->addStretch(1);
    f.cancel = new AppButton(QString(), AppButton::Variant::Text, f.footer);
    f.cancel->setObjectName(prefix + u"DialogCancel"_s);
    QObject::connect(f.cancel, &QAbstractButton::clicked, content, [content] { content->closeDialog(); });
    f.buttons->addWidget(f.cancel);
    f.send = new AppButton(QString(), AppButton::Variant::Filled, f.footer);
    f.send->setObjectName(prefix + u"DialogSend"_s);
    f.send->setIcon(glyphIcon(icons::send, Qt::white, 18));
    QObject::connect(f.send, &QAbstractButton::clicked, content, std::move(onSend));
    f.buttons->addWidget(f.send);
    f.footerColumn->addLayout(f.buttons);
    column->addWidget(f.footer);
}

// Ends a send according to how it turned out. No value means the dialog has been closed; a text
// means it stays open and the caller shows that text in it.
std::optional<QString> finishMailingSend(DialogContent* dialog, WriteState state,
                                         const std::optional<ApiFailure>& failure, const QString& created,
                                         const QVariant& made) {
    switch (state) {
    case WriteState::done:
    // In both cases there is a mailing, so the dialog closes with made as its result; only the
    // wording differs.
    case WriteState::found:
        // The message uses the dialog as its context, so it comes before the close, here and
        // below.
        showSuccess(dialog, state == WriteState::done ? created : settledWriteMessage(state));
        dialog->closeDialog(made);
        return std::nullopt;
    // Also closes, but with an error and without a result, so the caller isn't handed a mailing
    // that may not exist.
    case WriteState::unsettled:
        showError(dialog, settledWriteMessage(state));
        dialog->closeDialog();
        return std::nullopt;
    // The dialog stays open for another try, and the failure's own message isn't used.
    case WriteState::notMade: return settledWriteMessage(state);
    // Goes on to the failure's message below. There is no default, so a compiler can warn when a
    // state is added and not handled.
    case WriteState::refused: break;
    }
    const QString message = failure ? failure->message : QString();
    // A missing failure and one with an empty message both give the general text, so the user
    // isn't left with an empty error.
    return message.isEmpty() ? l10n::tr(u"Произошла ошибка", u"Xatolik yuz berdi") : message;
}

// ---- the template editors' frame

MailingEditorFrame buildMailingEditorFrame(QWidget* content, QVBoxLayout* column, const QString& prefix) {
    MailingEditorFrame f;
    f.title = plainLabel(u"dialogTitle"_s, content);
    column->addWidget(f.title);
    f.scroll = new QScrollArea(content);
    f.scroll->setObjectName(prefix + u"EditorBody"_s);
    f.scroll->setProperty("role", u"clearScroll"_s);
    f.scroll->setFrameShape(QFrame::NoFrame);
    f.scroll->setWidgetResizable(true);
    f.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f.body = new QWidget(f.scroll);
    f.fields = new QVBoxLayout(f.body);
    f.fields->setContentsMargins(0, 0, 8, 0);
    f.fields->setSpacing(10);
    f.name = new TextField(f.body);
    f.name->setObjectName(prefix + u"TemplateName"_s);
    f.fields->addWidget(f.name);
    // QScrollArea wants the layout in place before setWidget(). Because the widget is resizable,
    // fields the caller adds to f.fields later still make it grow.
    f.scroll->setWidget(f.body);
    column->addWidget(f.scroll, 1);
    return f;
}

// The name serves as object name and as the selector of the style sheet, so it has to be a plain
// identifier. The selector keeps the style to this box.
QLabel* mailingEditorErrorBox(const QString& name, QWidget* parent) {
    QLabel* box = plainLabel(name, parent, true);
    box->setObjectName(name);
    box->setContentsMargins(12, 10, 12, 10);
    // HexArgb is needed for the background, since the default form of name() drops the alpha and
    // would give a solid fill. The colours are fixed when the box is made.
    box->setStyleSheet(u"#%1 { color: %2; background: %3; border-radius: 8px; }"_s.arg(
        name, AppColors::errorColor().name(), withAlpha(AppColors::errorColor(), 0.1).name(QColor::HexArgb)));
    return box;
}

// Adds Cancel and Save at the right. saving is asked at each click and not when the buttons are
// built, so Cancel does nothing while a save is running and the dialog isn't closed under it.
MailingEditorButtons addMailingEditorButtons(DialogContent* content, QVBoxLayout* column, const QString& prefix,
                                             std::function<bool()> saving, std::function<void()> onSave) {
    MailingEditorButtons b;
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    b.cancel = new AppButton(QString(), AppButton::Variant::Text, content);
    b.cancel->setObjectName(prefix + u"EditorCancel"_s);
    QObject::connect(b.cancel, &QAbstractButton::clicked, content, [content, saving = std::move(saving)] {
        // Closes with false, which lets the caller tell a cancelled edit from a saved one.
        if (!saving()) content->closeDialog(false);
    });
    buttons->addWidget(b.cancel);
    b.save = new AppButton(QString(), AppButton::Variant::Filled, content);
    b.save->setObjectName(prefix + u"EditorSave"_s);
    // Only Cancel looks at saving(); onSave runs on each click of an enabled Save button.
    QObject::connect(b.save, &QAbstractButton::clicked, content, std::move(onSave));
    buttons->addWidget(b.save);
    column->addLayout(buttons);
    return b;
}

// ---- the detail frame

ProgressLine* mailingDetailProgress(qint64 total, qint64 completed, qint64 failed, QWidget* parent) {
    // Without a total there is nothing to divide by and no line, so the caller has to expect null.
    if (total <= 0) return nullptr;
    // The line turns to the error colour only at the end: of 10 with 7 completed and 3 failed it
    // does, with 7 and 2 it keeps the primary colour although some have failed.
    const bool endedWithFailures = failed > 0 && completed + failed == total;
    // Failed ones count as dealt with, so 7 and 2 of 10 show 0.9. The casts keep this from being
    // an integer division, which would give 0 until the end.
    return new ProgressLine(double(completed + failed) / double(total),
                            endedWithFailures ? AppColors::errorColor() : AppColors::primaryColor(), parent);
}

MailingDetailFrame::MailingDetailFrame(const QString& prefix, const QString& title, std::function<void()> onBack,
                                       std::function<void()> onReload, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    back_ = iconButton(icons::arrowBack, prefix + u"DetailBack"_s, this);
    connect(back_, &QToolButton::clicked, this, std::move(onBack));
    header->addWidget(back_);
    title_ = plainLabel(u"largeTitle"_s, this);
    title_->setText(title);
    header->addWidget(title_);
    header->addStretch(1);
    refresh_ = iconButton(icons::refresh, prefix + u"DetailRefresh"_s, this);
    refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    // onReload is copied here, because the error view below needs it too and takes it by move;
    // swapping the two would leave this button with an empty handler.
    connect(refresh_, &QToolButton::clicked, this, onReload);
    header->addWidget(refresh_);
    cancel_ = new AppButton(l10n::tr(u"Отменить", u"Bekor qilish"), AppButton::Variant::Outlined, this);
    cancel_->setObjectName(prefix + u"DetailCancel"_s);
    setTone(cancel_, u"dangerOutline"_s);
    cancel_->setIcon(glyphIcon(icons::cancel, AppColors::errorColor(), 18));
    cancel_->setBusyMark(new Spinner(16, 2, [] { return AppColors::errorColor(); }));
    connect(cancel_, &QAbstractButton::clicked, this, std::move(onCancel));
    header->addWidget(cancel_);
    column->addLayout(header);

    // Pages 0, 1 and 2 are loading, error and body, and the show methods below select them by
    // these numbers.
    stack_ = new QStackedWidget(this);
    auto* loading = new QWidget(stack_);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new Spinner(36, 4, {}, loading), 0, Qt::AlignCenter);
    stack_->addWidget(loading);
    // Retry runs the same handler as the refresh button. This is its last use, so it may be moved.
    error_ = new ErrorView(QString(), std::move(onReload), stack_);
    stack_->addWidget(error_);
    // An empty slot whose layout has no margins; the body put into it lines up with the header
    // above.
    bodySlot_ = new QWidget(stack_);
    auto* slotColumn = new QVBoxLayout(bodySlot_);
    slotColumn->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(bodySlot_);
    column->addWidget(stack_, 1);
}

void MailingDetailFrame::showLoading() { stack_->setCurrentIndex(0); }

void MailingDetailFrame::showError(const QString& message) {
    // The text is set before the page is switched, so an earlier message doesn't show for a
    // moment.
    error_->setMessage(message);
    stack_->setCurrentIndex(1);
}

void MailingDetailFrame::showBody() { stack_->setCurrentIndex(2); }

}  // namespace mailings
