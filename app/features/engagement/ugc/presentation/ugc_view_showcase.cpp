/*
 * Shows the campaign videos as a grid of hand-painted cards and lets the user play one, mark it
 * useful or report it. Data comes from ugcShowcaseProvider: the tab starts listening when it is
 * first shown, render() passes each loaded list to the model, and the delegate paints cards from
 * the model's roles. Painting, presses, tooltips and the cursor take their rectangles from one
 * layout function, so they agree as long as they pass the same tile and city flag. Actions travel
 * by video id, not row, and are looked up again in the model, because a reload may replace the
 * list while a request or dialog is open.
 */
#include "features/engagement/ugc/presentation/ugc_view_showcase.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/engagement/common/engagement_utils.h"
#include "features/engagement/ugc/ugc_controller.h"
#include "features/engagement/ugc/ugc_texts.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/painted_text.h"
#include "shared/widgets/remote_images.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtGui/QHelpEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QShortcut>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ugc {

namespace {
// Code points of the icon font: paint() sets theme::iconFont before drawing them, as a text font
// would not give these symbols.
constexpr char16_t ugcThumbUpGlyph = 0xe8dc;
constexpr char16_t ugcThumbUpOutlineGlyph = 0xe9f3;
constexpr char16_t ugcFlagGlyph = 0xe153;
// Side of the square useful and report buttons. It is also the height of the card's bottom row, so
// it counts towards the text height that layoutFor() takes from the picture.
constexpr int ugcCompactButton = 28;

// layoutFor() measures line heights with these two fonts and paint() draws with them, so a change
// of size here moves both together.
QFont ugcCardTitleFont() { return theme::uiFont(14, QFont::DemiBold); }
QFont ugcCardSmallFont() { return theme::uiFont(12); }

// Missing and blank text both come out empty, so callers need a single isEmpty() test.
QString ugcPresent(const std::optional<QString>& text) { return text.value_or(QString()).trimmed(); }

// The poster covering target, its middle kept; inside the card's own clip, which the shared
// helper would replace with one of its own.
void ugcCoverImage(QPainter* p, const QRect& target, const QImage& image) {
    // Expanding makes the image at least as large as target on both sides. A 100 by 50 image in a
    // 100 by 100 target becomes 200 by 100 and is placed at left -50, so 50 px are cut from each
    // side.
    const QSize fill = image.size().scaled(target.size(), Qt::KeepAspectRatioByExpanding);
    const QRect placed(target.left() + (target.width() - fill.width()) / 2,
                       target.top() + (target.height() - fill.height()) / 2, fill.width(), fill.height());
    p->save();
    // IntersectClip keeps the rounded card clip that paint() has set; replacing it would let the
    // poster fill the card's corners.
    p->setClipRect(target, Qt::IntersectClip);
    p->drawImage(placed, image);
    p->restore();
}
}  // namespace

// Blank parts are dropped before joining, so no separator is left hanging: a name with a blank
// shop gives the name alone, and with neither there is a dash.
QString ugcShowcaseTitle(const UgcShowcaseItem& item) {
    QStringList parts;
    for (const QString& part : {ugcPresent(item.firstName), ugcPresent(item.shopName)})
        if (!part.isEmpty()) parts << part;
    return parts.isEmpty() ? u"—"_s : parts.join(u" · "_s);
}

// Takes a new list with as little disturbance to the view as it can: nothing for an equal list, a
// repaint of single cards when the same ids stand in the same order, and a full reset otherwise. A
// mere change of order also counts as a reset.
void UgcShowcaseGridModel::setItems(const UgcShowcase& items) {
    // Cut before comparing, so a change beyond maxItems touches nothing. Videos past the limit are
    // unknown to byId() and rowOf() too.
    const UgcShowcase next = items.mid(0, maxItems);
    if (next == items_) return;
    bool sameVideos = next.size() == items_.size();
    for (qsizetype i = 0; sameVideos && i < next.size(); ++i) sameVideos = next[i].id == items_[i].id;
    if (!sameVideos) {
        beginResetModel();
        items_ = next;
        endResetModel();
        return;
    }
    // A mark or a view changed one card: repaint it, keep the grid where it is scrolled.
    for (qsizetype i = 0; i < next.size(); ++i) {
        if (next[i] == items_[i]) continue;
        // Stored before the signal, since views read the new values through data() when it
        // arrives.
        items_[i] = next[i];
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

// Hands out a copy, so the caller's item stays valid when setItems() replaces the list.
std::optional<UgcShowcaseItem> UgcShowcaseGridModel::byId(qint64 id) const {
    const int row = rowOf(id);
    if (row < 0) return std::nullopt;
    return items_[row];
}

// Returns -1 for an id that is not in the list. The tab also uses this after a wait, to tell
// whether the card is still there.
int UgcShowcaseGridModel::rowOf(qint64 id) const {
    for (qsizetype i = 0; i < items_.size(); ++i)
        if (items_[i].id == id) return int(i);
    return -1;
}

int UgcShowcaseGridModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent is a card, and cards have no children.
    return parent.isValid() ? 0 : int(items_.size());
}

QVariant UgcShowcaseGridModel::data(const QModelIndex& index, int role) const {
    // Turns away indexes of another model, rows out of range and indexes with a parent, so the row
    // access below stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const UgcShowcaseItem& item = items_[index.row()];
    switch (role) {
    case Qt::DisplayRole: return ugcShowcaseTitle(item);
    case CityRole: return ugcPresent(item.city);
    case ViewsRole: return item.viewsCount;
    case UsefulCountRole: return item.usefulCount;
    case IsUsefulRole: return item.isUseful;
    // A missing address becomes an empty string, which paint() takes as the sign to draw a tint in
    // place of the poster.
    case PosterRole: return item.posterUrl.value_or(QString());
    case VideoRole: return item.videoUrl.value_or(QString());
    case IdRole: return item.id;
    default: return {};
    }
}

// The view is the delegate's parent and the viewport is the connection's context, so neither
// outlives the widget it serves.
UgcShowcaseCardDelegate::UgcShowcaseCardDelegate(Clock& clock, QAbstractItemView* view)
    : QStyledItemDelegate(view), images_(new RemoteImages(clock, 2 * maxTileWidth, this)) {
    QWidget* viewport = view->viewport();
    // The handler does not work out which card an image belongs to; it repaints the visible area
    // and paint() asks for the images again.
    connect(images_, &RemoteImages::arrived, viewport, [viewport] { viewport->update(); });
}

// Picks the tile size for a given width. Rounding the column count up makes tiles shrink to fill
// the row rather than leave a wide rest. If maxTileWidth were 240 and gap 12, a width of 800 would
// give ceil(800 / 252) = 4 columns and tiles of 800 / 4 - 12 = 188.
void UgcShowcaseCardDelegate::setAvailableWidth(int width) {
    const int cell = maxTileWidth + gap;
    const int columns = std::max(1, int(std::ceil(double(width) / cell)));
    // Tiles stay at least 120 px wide, even when the view is narrower than that. The gap is taken
    // off here, which is why the grid's own spacing is 0.
    const int tileWidth = std::max(120, std::min(maxTileWidth, width / columns - gap));
    tile_ = QSize(tileWidth, int(std::lround(tileWidth / aspect)));
}

// Places the parts of a card from its cell's top-left corner; what the cell has beyond the tile
// stays empty as the gap. The texts and buttons get their fixed height first and the picture takes
// what is left, so a card with a city has a lower picture.
UgcShowcaseCardLayout UgcShowcaseCardDelegate::layoutFor(const QRect& cell, const QSize& tile, bool hasCity) {
    UgcShowcaseCardLayout l;
    l.card = QRect(cell.topLeft(), tile);
    const int titleHeight = QFontMetrics(ugcCardTitleFont()).lineSpacing();
    const int cityHeight = hasCity ? QFontMetrics(ugcCardSmallFont()).lineSpacing() + 2 : 0;
    // The same paddings are added to y step by step below; change one and the other must follow.
    // With a title line of 18 px and no city this is 8 + 18 + 0 + 2 + 28 + 4 = 60.
    const int textHeight = 8 + titleHeight + cityHeight + 2 + ugcCompactButton + 4;
    l.picture = QRect(l.card.left(), l.card.top(), l.card.width(), std::max(0, l.card.height() - textHeight));
    const int left = l.card.left() + 10;
    const int right = l.card.right() - 4;
    // QRect::bottom() is the last row inside the rectangle, hence the 1 before the padding of 8.
    int y = l.picture.bottom() + 1 + 8;
    l.title = QRect(left, y, right - left + 1, titleHeight);
    y += titleHeight;
    if (hasCity) {
        l.city = QRect(left, y + 2, right - left + 1, cityHeight - 2);
        y += cityHeight;
    }
    y += 2;
    // The bottom row is laid out from the right, and the views get the rest. For a card 200 px
    // wide at x 0, right is 195, the report button starts at 168, the useful count at 132 and the
    // useful button at 104, leaving the views 104 - 4 - 10 = 90 px.
    l.report = QRect(right + 1 - ugcCompactButton, y, ugcCompactButton, ugcCompactButton);
    const int countWidth = 36;
    l.usefulCount = QRect(l.report.left() - countWidth, y, countWidth, ugcCompactButton);
    l.useful = QRect(l.usefulCount.left() - ugcCompactButton, y, ugcCompactButton, ugcCompactButton);
    l.views = QRect(left, y, std::max(0, l.useful.left() - 4 - left), ugcCompactButton);
    return l;
}

// Every index gets the same size, as the grid's uniform item sizes require. It follows the last
// setAvailableWidth() call.
QSize UgcShowcaseCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return cellSize(); }

void UgcShowcaseCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!index.isValid()) return;
    const ThemeColors& colors = AppTheme::colors();
    const QString city = index.data(UgcShowcaseGridModel::CityRole).toString();
    const UgcShowcaseCardLayout l = layoutFor(option.rect, tile_, !city.isEmpty());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    // The inset of half a pixel puts the 1 px outline on pixel centres, so it is drawn sharp and
    // inside the card.
    shape.addRoundedRect(QRectF(l.card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p->fillPath(shape, colors.surface);
    // This inner save holds the rounded clip for the picture and the play icon alone. It is undone
    // before the outline is drawn, as the clip would cut off the outer half of the line.
    p->save();
    p->setClipPath(shape);
    const QString poster = index.data(UgcShowcaseGridModel::PosterRole).toString();
    if (poster.isEmpty()) {
        p->fillRect(l.picture, withAlpha(AppColors::primaryColor(), 0.08));
    } else if (const QImage image = images_->image(poster); !image.isNull()) {
        ugcCoverImage(p, l.picture, image);
    }
    p->setFont(theme::iconFont(56));
    p->setPen(QColor(255, 255, 255, int(255 * 0.7)));
    p->drawText(l.picture, Qt::AlignCenter, QString(QChar(icons::play)));
    p->restore();
    p->setPen(QPen(colors.outline, 1));
    p->setBrush(Qt::NoBrush);
    p->drawPath(shape);

    paintElidedText(p, l.title, index.data().toString(), ugcCardTitleFont(), colors.onSurface);
    if (!city.isEmpty()) paintElidedText(p, l.city, city, ugcCardSmallFont(), colors.secondaryText);
    const QColor muted = colors.secondaryText;
    p->setFont(theme::iconFont(14));
    p->setPen(muted);
    const QRect eye(l.views.left(), l.views.top(), 16, l.views.height());
    p->drawText(eye, Qt::AlignCenter, QString(QChar(icons::visibility)));
    // The 20 px are the 16 of the eye icon and a space of 4.
    paintElidedText(p, l.views.adjusted(20, 0, 0, 0),
                    QString::number(index.data(UgcShowcaseGridModel::ViewsRole).toLongLong()), ugcCardSmallFont(),
                    muted);
    const bool useful = index.data(UgcShowcaseGridModel::IsUsefulRole).toBool();
    p->setFont(theme::iconFont(18));
    p->setPen(useful ? AppColors::primaryColor() : muted);
    p->drawText(l.useful, Qt::AlignCenter, QString(QChar(useful ? ugcThumbUpGlyph : ugcThumbUpOutlineGlyph)));
    paintElidedText(p, l.usefulCount.adjusted(2, 0, 0, 0),
                    QString::number(index.data(UgcShowcaseGridModel::UsefulCountRole).toLongLong()), ugcCardSmallFont(),
                    muted);
    p->setFont(theme::iconFont(18));
    p->setPen(muted);
    p->drawText(l.report, Qt::AlignCenter, QString(QChar(ugcFlagGlyph)));
    // The focus marks come last, over everything else. The numbers passed must be those that
    // paintedActions() lists.
    paintActionFocus(p, option, index, int(Action::play), l.picture, 0);
    paintActionFocus(p, option, index, int(Action::useful), l.useful, 4);
    paintActionFocus(p, option, index, int(Action::report), l.report, 4);
    p->restore();
}

// Acts on the release of the left button and reports the event as handled only when it hit an
// action. Other event types go to the base class.
bool UgcShowcaseCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const std::optional<Action> action = actionAt(option.rect, index, mouse->position().toPoint());
    if (!action) return false;
    firePaintedAction(index, int(*action));
    return true;
}

QList<int> UgcShowcaseCardDelegate::paintedActions(const QModelIndex&) const {
    return {int(Action::play), int(Action::useful), int(Action::report)};
}

// Sends the video's id rather than its row, so the receiver still finds the right video if the
// rows have moved.
void UgcShowcaseCardDelegate::firePaintedAction(const QModelIndex& index, int action) {
    emit triggered(index.data(UgcShowcaseGridModel::IdRole).toLongLong(), Action(action));
}

// The city flag must be worked out as in paint(), since it moves the picture's lower edge and with
// it where a press counts. The useful count, the views and the texts belong to no action.
std::optional<UgcShowcaseCardDelegate::Action> UgcShowcaseCardDelegate::actionAt(const QRect& cell,
                                                                                 const QModelIndex& index,
                                                                                 const QPoint& pos) const {
    const bool hasCity = !index.data(UgcShowcaseGridModel::CityRole).toString().isEmpty();
    const UgcShowcaseCardLayout l = layoutFor(cell, tile_, hasCity);
    if (l.picture.contains(pos)) return Action::play;
    if (l.useful.contains(pos)) return Action::useful;
    if (l.report.contains(pos)) return Action::report;
    return std::nullopt;
}

bool UgcShowcaseCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip) {
        const bool hasCity = !index.data(UgcShowcaseGridModel::CityRole).toString().isEmpty();
        const UgcShowcaseCardLayout l = layoutFor(option.rect, tile_, hasCity);
        const UgcText t;
        QString tip;
        if (l.useful.contains(event->pos()) || l.usefulCount.contains(event->pos()))
            tip = t.useful();
        else if (l.report.contains(event->pos()))
            tip = t.report();
        else if (l.views.contains(event->pos()))
            tip = t.views();
        // Elsewhere on the card the base class takes over and asks for the tooltip role, for which
        // the model has no value.
        if (!tip.isEmpty()) {
            QToolTip::showText(event->globalPos(), tip, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

ShowcaseTab::ShowcaseTab(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(u"ugcShowcaseTab"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new AsyncStack([this] { reload(); }, 36, 4, this);
    stack_->setObjectName(u"ugcShowcaseStack"_s);
    outer->addWidget(stack_);
    content_ = new QStackedWidget(stack_);
    empty_ = plainLabel(u"secondaryBody"_s, content_, true);
    empty_->setObjectName(u"ugcShowcaseEmpty"_s);
    empty_->setAlignment(Qt::AlignCenter);
    // The empty text has to be page 0 and the grid page 1: render() picks them by number.
    content_->addWidget(empty_);
    grid_ = new QListView(content_);
    grid_->setObjectName(u"ugcShowcaseGrid"_s);
    grid_->setViewMode(QListView::IconMode);
    grid_->setFlow(QListView::LeftToRight);
    grid_->setWrapping(true);
    grid_->setResizeMode(QListView::Adjust);
    grid_->setMovement(QListView::Static);
    // Lets the view measure one item for all, which holds because sizeHint() does not depend on
    // the index.
    grid_->setUniformItemSizes(true);
    grid_->setSpacing(0);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setFrameShape(QFrame::NoFrame);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid_->setProperty("role", u"clearScroll"_s);
    grid_->viewport()->setAutoFillBackground(false);
    // Without tracking, moves would arrive only while a button is held, and the cursor could not
    // change on hover.
    grid_->viewport()->setMouseTracking(true);
    grid_->viewport()->installEventFilter(this);
    // The grid is resized while hidden behind the spinner too: its own size sets the tiles.
    grid_->installEventFilter(this);
    model_ = new UgcShowcaseGridModel(grid_);
    grid_->setModel(model_);
    delegate_ = new UgcShowcaseCardDelegate(container_.clock(), grid_);
    grid_->setItemDelegate(delegate_);
    addPaintedActionKeys(grid_, delegate_);
    content_->addWidget(grid_);
    stack_->setContent(content_);
    connect(delegate_, &UgcShowcaseCardDelegate::triggered, this,
            [this](qint64 id, UgcShowcaseCardDelegate::Action action) {
                switch (action) {
                case UgcShowcaseCardDelegate::Action::play: play(id); break;
                case UgcShowcaseCardDelegate::Action::useful: toggleUseful(id); break;
                case UgcShowcaseCardDelegate::Action::report: report(id); break;
                }
            });
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    // The refresh key works while the focus is in this tab or one of its children, so it does not
    // reload from elsewhere in the window.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { reload(); });
    empty_->setText(UgcText().showcaseEmpty());
    // Nothing is read from the provider before the first show, so the tab starts out in the
    // loading state.
    stack_->showLoading();
    // Comes last because it needs both the grid and the delegate.
    layoutGrid();
}

// The listener calls render() on this tab, so it is dropped first, before the members and child
// widgets that render() uses go away.
ShowcaseTab::~ShowcaseTab() { subscriptions_.clear(); }

void ShowcaseTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The showcase loads when the tab is first shown.
    if (subscriptions_.size() == 0) {
        // Listening starts before the first read, so a change that follows the read reaches
        // render(). The filled list of subscriptions also marks the first show as done.
        subscriptions_ += container_.listen(ugcShowcaseProvider, [this] { render(); });
        render();
    }
    layoutGrid();
}

bool ShowcaseTab::eventFilter(QObject* watched, QEvent* event) {
    // The hand shows over what a press acts on.
    if (watched == grid_->viewport() && event->type() == QEvent::MouseMove) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = grid_->indexAt(at);
        // visualRect() is the cell that painting and presses use as well, so the hand appears
        // exactly where actionAt() finds an action.
        const bool active = index.isValid() && delegate_->actionAt(grid_->visualRect(index), index, at).has_value();
        grid_->viewport()->setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    if (watched == grid_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) layoutGrid();
    // The filter just watches: the events still go on to the grid and its viewport.
    return QWidget::eventFilter(watched, event);
}

void ShowcaseTab::changeEvent(QEvent* event) {
    // The empty text is the one string kept in a widget here; tooltips and the report dialog fetch
    // theirs when they open.
    if (event->type() == QEvent::LanguageChange) empty_->setText(UgcText().showcaseEmpty());
    QWidget::changeEvent(event);
}

void ShowcaseTab::layoutGrid() {
    // Measured without the scroll bar's room whether it shows or not: a bar coming and going
    // would otherwise resize the tiles, and with them the need for the bar.
    const int bar = grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_);
    // At least 1, so a grid that has no size yet gives no zero or negative width. A grid 800 px
    // wide with no frame and a bar of 14 gives 786.
    const int width = std::max(1, grid_->width() - 2 * grid_->frameWidth() - bar);
    delegate_->setAvailableWidth(width);
    // Setting the grid size makes the view lay out its items again, so an unchanged size is left
    // alone.
    if (grid_->gridSize() != delegate_->cellSize()) grid_->setGridSize(delegate_->cellSize());
    grid_->viewport()->update();
}

// Touches no widget itself; the listener from showEvent() brings the outcome to the screen through
// render().
void ShowcaseTab::reload() { container_.invalidate(ugcShowcaseProvider); }

void ShowcaseTab::render() {
    const AsyncValue<UgcShowcase> value = container_.read(ugcShowcaseProvider);
    const UgcShowcase* items = stack_->showValue(value);
    // With no list to show, the stack has dealt with the state and the model keeps the cards it
    // had.
    if (!items) return;
    model_->setItems(*items);
    content_->setCurrentIndex(items->isEmpty() ? 0 : 1);
}

void ShowcaseTab::play(qint64 itemId) {
    const std::optional<UgcShowcaseItem> item = model_->byId(itemId);
    // A view is recorded only when opening the address succeeded. A video without an address is
    // passed on as an empty string.
    if (!item || !engagement::openExternalUrl(container_, item->videoUrl.value_or(QString()))) return;
    spawn(container_.notifier(ugcShowcaseProvider).recordView(itemId), this);
}

void ShowcaseTab::toggleUseful(qint64 itemId) {
    const std::optional<UgcShowcaseItem> item = model_->byId(itemId);
    // One toggle at a time per card: a second tap would send the same flag again.
    if (!item || marking_.contains(itemId)) return;
    marking_.insert(itemId);
    spawn(container_.notifier(ugcShowcaseProvider).toggleUseful(*item), this,
          [this, itemId](std::optional<QString> message) {
              // Cleared first, whatever the outcome, so the card can be tapped again. The error is
              // shown only if the card is still in the grid.
              marking_.remove(itemId);
              if (message && model_->rowOf(itemId) >= 0) showError(this, *message);
          });
}

void ShowcaseTab::report(qint64 itemId) {
    if (model_->rowOf(itemId) >= 0) spawn(runReport(itemId), this);
}

// Asks for a reason and then sends the report. The tab may be destroyed and the list replaced
// during either wait, so after each one the code checks self before it touches a member, then
// checks that the video is still listed.
QCoro::Task<void> ShowcaseTab::runReport(qint64 itemId) {
    QPointer<ShowcaseTab> self(this);
    OverlayDialog* dialog = openUgcReportDialog(this);
    if (!dialog) co_return;
    const QVariant chosen = co_await dialog->result();
    // An invalid value means the dialog ended without a reason, and nothing is sent.
    if (!self || !chosen.isValid() || model_->rowOf(itemId) < 0) co_return;
    UgcRepository& repository = container_.read(ugcRepositoryProvider);
    auto reporting = repository.reportShowcaseVideo(itemId, chosen.toString());
    const ApiResult<Unit> result = co_await std::move(reporting);
    if (!self || model_->rowOf(itemId) < 0) co_return;
    if (result.isSuccess())
        showSuccess(this, UgcText().reportSuccess());
    else
        showError(this, result.failure().message);
}

// Builds one button for each reason and ends with the key of the one clicked. Returns null when
// the context has no overlay host, which the caller must check before waiting for a result.
OverlayDialog* openUgcReportDialog(QWidget* context) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    const UgcText t;
    auto* content = new QWidget;
    content->setObjectName(u"ugcReportDialog"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel* title = plainLabel(u"dialogTitle"_s, content);
    title->setObjectName(u"ugcReportTitle"_s);
    title->setText(t.reportTitle());
    column->addWidget(title);
    column->addSpacing(8);
    QList<QPushButton*> options;
    for (const QString& key : UgcText::reportReasonKeys()) {
        auto* option = new QPushButton(t.reportReason(key), content);
        option->setFlat(true);
        option->setObjectName(key);
        // The key travels with the button, so the result is the reason's key and not its
        // translated label.
        option->setProperty("ugcReasonKey", key);
        column->addWidget(option);
        options << option;
    }
    // Opened once its rows exist, so the frame takes their size.
    OverlayDialog* dialog = host->open(content, {.dismissible = true});
    for (QPushButton* option : options)
        QObject::connect(option, &QPushButton::clicked, dialog,
                         [dialog, key = option->property("ugcReasonKey").toString()] { dialog->done(key); });
    return dialog;
}

}  // namespace ugc
