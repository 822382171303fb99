/*
 * Runs the discovery page as one loop: a map click, a retry or the shop's own location goes into
 * search(), its answer changes the state members, and render() redraws markers, circle and side
 * panel from those members. Adding a shop runs beside that loop, tracked by shop id, so adds of
 * different shops and a search can be in flight together. The shop information starts at most one
 * search by itself. The constructor has to build the widgets before it calls retranslate() and
 * considerShop(), because both work on them.
 */
#include "features/suppliers/presentation/supplier_discovery_page.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/suppliers/data/supplier_models.h"
#include "features/suppliers/presentation/supplier_discovery_list_model.h"
#include "features/suppliers/presentation/supplier_discovery_row_delegate.h"
#include "features/suppliers/supplier_discovery_writes.h"
#include "features/suppliers/suppliers_routes.h"
#include "features/suppliers/suppliers_texts.h"
#include "router/navigator.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/spinner.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"
#include "shared/models/json_read.h"

using namespace Qt::StringLiterals;

namespace {
constexpr char16_t discoveryTouchGlyph = 0xe913;  // "touch_app"

}  // namespace

std::optional<GeoPoint> supplierDiscoveryShopPoint(const Json& data) {
    if (!data.is_object()) return std::nullopt;
    const Json* lat = jsonread::field(data, {"lat", "latitude"});
    const Json* lng = jsonread::field(data, {"long", "lng", "longitude"});
    const std::optional<double> latitude = lat ? toDoubleOrNull(*lat) : std::nullopt;
    const std::optional<double> longitude = lng ? toDoubleOrNull(*lng) : std::nullopt;
    // Both halves are needed: {"lat": 41.3} alone gives no point, and neither does a text that is
    // not a number.
    if (!latitude || !longitude || !std::isfinite(*latitude) || !std::isfinite(*longitude)) return std::nullopt;
    // Only the exact pair is refused. Latitude 0 with longitude 69.2 still counts as a place.
    if (*latitude == 0 && *longitude == 0) return std::nullopt;
    return GeoPoint{*latitude, *longitude};
}

SupplierDiscoveryPage::SupplierDiscoveryPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"supplierDiscoveryPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    back_ = new QToolButton(this);
    back_->setObjectName(u"discoveryBack"_s);
    back_->setFont(theme::iconFont(22));
    back_->setText(QString(QChar(icons::arrowBack)));
    back_->setAutoRaise(true);
    connect(back_, &QToolButton::clicked, this,
            [this] { container_.read(navigatorProvider).backOrReplace(SupplierRoutes::list()); });
    header->addWidget(back_);
    title_ = plainLabel(u"largeTitle"_s, this);
    title_->setObjectName(u"discoveryTitle"_s);
    header->addWidget(title_);
    spinner_ = new Spinner(16, 2, {}, this);
    spinner_->setObjectName(u"discoverySpinner"_s);
    header->addWidget(spinner_);
    header->addStretch(1);
    column->addLayout(header);
    hint_ = plainLabel(u"secondary"_s, this, true);
    hint_->setObjectName(u"discoveryHint"_s);
    column->addWidget(hint_);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* mapCard = new CardFrame(this);
    mapCard->setObjectName(u"discoveryMapCard"_s);
    mapCard->setPadding(0);
    map_ = new SlippyMap(container_.read(mapTileCacheProvider), mapCard);
    map_->setObjectName(u"discoveryMap"_s);
    map_->setCornerRadius(12);
    // The map starts here and stays here unless considerShop() finds a location or a result is
    // shown; a search by itself does not move it.
    map_->setView(defaultCentre, startZoom);
    mapCard->body()->addWidget(map_, 1);
    row->addWidget(mapCard, 3);

    auto* resultsCard = new CardFrame(this);
    resultsCard->setObjectName(u"discoveryResultsCard"_s);
    resultsCard->setPadding(8);
    resultsCard->setMinimumWidth(320);
    resultsCard->setMaximumWidth(460);
    panel_ = new QStackedWidget(resultsCard);
    panel_->setObjectName(u"discoveryPanel"_s);
    errorState_ = new EmptyState(icons::errorOutline, QString(), QString(), panel_);
    errorState_->setObjectName(u"discoveryError"_s);
    promptState_ = new EmptyState(discoveryTouchGlyph, QString(), QString(), panel_);
    promptState_->setObjectName(u"discoveryPrompt"_s);
    noneState_ = new EmptyState(icons::searchOff, QString(), QString(), panel_);
    noneState_->setObjectName(u"discoveryNone"_s);
    list_ = rowListView(panel_, u"discoveryResults"_s);
    model_ = new SupplierDiscoveryListModel(list_);
    delegate_ = new SupplierDiscoveryRowDelegate(list_);
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    addPaintedActionKeys(list_, delegate_);
    list_->setUniformItemSizes(true);
    // A stacked widget shows the first page it is given, so the error state would be on top until
    // the first render() picks the right one.
    for (QWidget* w : {static_cast<QWidget*>(errorState_), static_cast<QWidget*>(promptState_),
                       static_cast<QWidget*>(noneState_), static_cast<QWidget*>(list_)})
        panel_->addWidget(w);
    resultsCard->body()->addWidget(panel_, 1);
    row->addWidget(resultsCard, 1);
    column->addLayout(row, 1);

    connect(map_, &SlippyMap::tapped, this, [this](GeoPoint point) { search(point); });
    connect(delegate_, &SupplierDiscoveryRowDelegate::addPressed, this, [this](int r) { add(r); });
    connect(delegate_, &SupplierDiscoveryRowDelegate::rowTapped, this, [this](int r) { showResult(r); });

    // The listener covers shop information that loads later, the direct call to considerShop()
    // below covers information that is already there. If both happen, shopConsidered_ stops the
    // second.
    subscriptions_ += container_.listen(currentShopInfoProvider, [this] { considerShop(); });
    // Also does the first render(): with no error and no results yet, the panel shows the prompt.
    retranslate();
    considerShop();
}

SupplierDiscoveryPage::~SupplierDiscoveryPage() = default;

// Acts on the first loaded value only. While the information is loading or failed it returns
// without setting the flag, so a later change gets another try. Once a value is there the flag is
// set before the location is read, so a shop without a usable place is not considered again
// either.
void SupplierDiscoveryPage::considerShop() {
    if (shopConsidered_) return;
    const AsyncValue<std::optional<ShopInfo>> value = container_.read(currentShopInfoProvider);
    const std::optional<ShopInfo>* loaded = value.valueIf();
    if (!loaded) return;
    shopConsidered_ = true;
    const std::optional<GeoPoint> point = *loaded ? supplierDiscoveryShopPoint((*loaded)->raw()) : std::nullopt;
    if (!point) return;
    // A search already made by hand wins: the map is left where the user has it.
    if (!searchPoint_) map_->setView(*point, startZoom);
    // After the first frame, as a click would.
    const GeoPoint at = *point;
    // The check is repeated when the timer fires, because a click may have started a search in
    // between. The point is captured by value, as this function has returned by then.
    firstSearch_ = container_.clock().after(0, this, [this, at] {
        if (!searchPoint_) search(at);
    });
}

// Each search takes the next number, and its answer counts only while that number is still the
// newest. With searches 1 and 2 under way, answer 1 finds searchSeq_ at 2 and is dropped, leaving
// searching_ on for answer 2. Earlier results stay listed while the new search runs; after a
// failure there are none, so the prompt shows during a retry.
void SupplierDiscoveryPage::search(GeoPoint point) {
    searchPoint_ = point;
    searching_ = true;
    error_.reset();
    const quint64 seq = ++searchSeq_;
    // Turns the spinner on and moves the marker and the circle to the new point before any answer
    // is there.
    render();
    spawn(searchNearbySuppliers(container_, point.latitude, point.longitude), this,
          [this, seq](ApiResult<QList<DiscoveredSupplier>> answer) {
              // A later search went out meanwhile: its answer is the one that counts.
              if (seq != searchSeq_) return;
              searching_ = false;
              if (answer.isSuccess()) {
                  results_ = answer.data();
              } else {
                  // A failure drops the older results too, so the list model below is emptied
                  // along with the shop markers.
                  error_ = answer.failure().message;
                  results_.reset();
              }
              model_->setResults(results_.value_or(QList<DiscoveredSupplier>{}));
              render();
          });
}

void SupplierDiscoveryPage::add(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    // A copy, since a new search may have replaced the rows by the time the answer comes.
    const DiscoveredSupplier shop = model_->at(row);
    if (adding_.contains(shop.shopId)) return;
    // The id goes in before the request starts and comes out on any answer, good or bad. A second
    // press in between ends at the check above, while other shops can still be added.
    adding_.insert(shop.shopId);
    model_->setAdding(adding_);
    spawn(addSupplierFromShop(container_, shop.shopId), this, [this, shop](const SupplierFromShopOutcome& outcome) {
        adding_.remove(shop.shopId);
        model_->setAdding(adding_);
        // An outcome can be not done and carry no failure; then the button is freed and no message
        // appears.
        if (!outcome.outcome.done()) {
            if (outcome.outcome.failure) showError(this, outcome.outcome.failure->message);
            return;
        }
        showSuccess(this, suppliers_texts::discoveryAdded());
        // The id of the new supplier comes from the answer, the name from the copied row.
        container_.read(navigatorProvider)
            .push(SupplierRoutes::profile(outcome.supplierId), supplierRouteExtra(shop.name));
    });
}

// Changes the view alone: the searched point, its circle and the markers stay as they are.
void SupplierDiscoveryPage::showResult(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    const DiscoveredSupplier& s = model_->at(row);
    map_->setView({s.latitude, s.longitude}, resultZoom);
}

void SupplierDiscoveryPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void SupplierDiscoveryPage::retranslate() {
    if (!title_) return;
    back_->setToolTip(suppliers_texts::profileBack());
    title_->setText(suppliers_texts::discoveryTitle());
    hint_->setText(suppliers_texts::discoveryHint());
    errorState_->setTitle(suppliers_texts::discoveryFailed());
    promptState_->setTitle(suppliers_texts::discoveryChoosePlace());
    noneState_->setTitle(suppliers_texts::discoveryNoneNearby());
    model_->retranslate();
    list_->viewport()->update();
    // The retry button's text is set in render(), so a language change has to pass through it. The
    // failure message keeps the words it arrived with.
    render();
}

// Can be called after any change to searching_, searchPoint_, error_ or results_, since it
// rebuilds its output from them and keeps nothing of the previous call.
void SupplierDiscoveryPage::render() {
    if (!panel_) return;
    spinner_->setVisible(searching_);

    QList<MapMarker> markers;
    // The searched place comes first and the shops follow in result order, so three shops give
    // four markers.
    if (searchPoint_) markers << MapMarker{*searchPoint_, MapMarkerKind::myLocation, {}};
    if (!error_ && results_)
        for (const DiscoveredSupplier& s : *results_)
            markers << MapMarker{{s.latitude, s.longitude}, MapMarkerKind::shop, s.name};
    map_->setMarkers(std::move(markers));
    // Depends on the point alone, so the circle stays when a search fails.
    map_->setCircle(searchPoint_ ? std::optional<MapCircle>(MapCircle{*searchPoint_, radiusMetres}) : std::nullopt);

    // The order of the checks decides the panel: a failure first, then no answer yet (results_
    // unset), then an answer without shops (results_ set but empty), and the list last.
    if (error_) {
        errorState_->setMessage(*error_);
        if (searchPoint_) {
            errorState_->setAction(suppliers_texts::discoveryRetry(), [this] {
                if (searchPoint_) search(*searchPoint_);
            });
            errorState_->actionButton()->setVariant(AppButton::Variant::Outlined);
        } else {
            errorState_->setAction(QString(), {});
        }
        panel_->setCurrentWidget(errorState_);
    } else if (!results_) {
        panel_->setCurrentWidget(promptState_);
    } else if (results_->isEmpty()) {
        panel_->setCurrentWidget(noneState_);
    } else {
        panel_->setCurrentWidget(list_);
    }
}
