#pragma once
// Nearby suppliers at "/suppliers/discover": a click on the map asks the service for the shops
// around that point, a 25 km circle marks the place, and the shops found show on the map and in
// a list beside it, nearest first, each with a button that adds it as a supplier. A shop with a
// stored location is searched around once when the page opens. Only the newest search's answer
// is shown, so the results always belong to the circle on the map.
#include "core/state/subscription.h"
#include "core/time/clock.h"
#include "features/suppliers/data/supplier_catalog_models.h"
#include "shared/models/json.h"
#include "shared/widgets/slippy_map.h"

#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <optional>

class EmptyState;
class ProviderContainer;
class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;
class Spinner;
class SupplierDiscoveryListModel;
class SupplierDiscoveryRowDelegate;

// The shop's stored location in its information's data: "lat" (else "latitude") and "long"
// (else "lng", else "longitude"), numbers or number texts; none when one is missing or no
// number, and none for 0, 0.
std::optional<GeoPoint> supplierDiscoveryShopPoint(const Json& data);

class SupplierDiscoveryPage : public QWidget {
    Q_OBJECT
public:
    static constexpr GeoPoint defaultCentre{41.311081, 69.240562};
    static constexpr int startZoom = 12;
    static constexpr int resultZoom = 15;
    static constexpr double radiusMetres = 25000;

    explicit SupplierDiscoveryPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~SupplierDiscoveryPage() override;

    // Searches around the point; an earlier search's answer is dropped from now on.
    void search(GeoPoint point);
    // Adds the shop of that result row as a supplier.
    void add(int row);
    // Moves the map to the result of that row.
    void showResult(int row);

    std::optional<GeoPoint> searchPoint() const { return searchPoint_; }
    bool isSearching() const { return searching_; }
    std::optional<QString> error() const { return error_; }
    const std::optional<QList<DiscoveredSupplier>>& results() const { return results_; }
    bool isAdding(qint64 shopId) const { return adding_.contains(shopId); }

    SlippyMap* map() const { return map_; }
    QListView* list() const { return list_; }
    SupplierDiscoveryListModel* model() const { return model_; }
    SupplierDiscoveryRowDelegate* delegate() const { return delegate_; }
    QStackedWidget* panel() const { return panel_; }
    EmptyState* errorState() const { return errorState_; }
    EmptyState* promptState() const { return promptState_; }
    EmptyState* noneState() const { return noneState_; }
    Spinner* headerSpinner() const { return spinner_; }
    QToolButton* backButton() const { return back_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void considerShop();
    void render();
    void retranslate();

    ProviderContainer& container_;
    std::optional<GeoPoint> searchPoint_;
    bool searching_ = false;
    std::optional<QString> error_;
    std::optional<QList<DiscoveredSupplier>> results_;
    QSet<qint64> adding_;
    bool shopConsidered_ = false;
    quint64 searchSeq_ = 0;

    QToolButton* back_ = nullptr;
    QLabel* title_ = nullptr;
    Spinner* spinner_ = nullptr;
    QLabel* hint_ = nullptr;
    SlippyMap* map_ = nullptr;
    QStackedWidget* panel_ = nullptr;
    EmptyState* errorState_ = nullptr;
    EmptyState* promptState_ = nullptr;
    EmptyState* noneState_ = nullptr;
    QListView* list_ = nullptr;
    SupplierDiscoveryListModel* model_ = nullptr;
    SupplierDiscoveryRowDelegate* delegate_ = nullptr;
    Timer firstSearch_;
    Subscriptions subscriptions_;
};
