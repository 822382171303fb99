#pragma once
// Where a client is: the map with the pin, the address, the coordinates to copy, and routes by
// car in the two map services.
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/slippy_map.h"

#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class ProviderContainer;
class QLabel;

// The map services' hosts (BEXLORA_YANDEX_MAPS_URL, BEXLORA_GOOGLE_MAPS_URL), ending in "/".
struct MapServiceHosts {
    QString yandex;
    QString google;
    bool operator==(const MapServiceHosts&) const = default;
};
extern const Provider<MapServiceHosts> mapServiceHostsProvider;

// The two route links; the coordinates in their plain shortest form.
QUrl yandexRouteUrl(const MapServiceHosts& hosts, GeoPoint point);
QUrl googleRouteUrl(const MapServiceHosts& hosts, GeoPoint point);

class ClientLocationDialog : public DialogContent {
    Q_OBJECT
public:
    ClientLocationDialog(ProviderContainer& container, std::optional<QString> address, std::optional<QString> name,
                         GeoPoint point, QWidget* parent = nullptr);

    SlippyMap* map() const { return map_; }
    QString titleText() const;
    QLabel* addressLine() const { return address_; }
    QLabel* coordinatesLine() const { return coordinates_; }
    AppButton* copyButton() const { return copy_; }
    AppButton* yandexButton() const { return yandex_; }
    AppButton* googleButton() const { return google_; }

protected:
    void retranslate() override;

private:
    ProviderContainer& container_;
    std::optional<QString> name_;
    GeoPoint point_;
    QLabel* title_ = nullptr;
    SlippyMap* map_ = nullptr;
    QLabel* address_ = nullptr;
    QLabel* coordinates_ = nullptr;
    AppButton* copy_ = nullptr;
    AppButton* yandex_ = nullptr;
    AppButton* google_ = nullptr;
    AppButton* close_ = nullptr;
};

ClientLocationDialog* openClientLocationDialog(QWidget* context, ProviderContainer& container,
                                               std::optional<QString> address, std::optional<QString> name,
                                               double latitude, double longitude);
QCoro::Task<void> showClientLocationDialog(QWidget* context, ProviderContainer& container,
                                           std::optional<QString> address, std::optional<QString> name, double latitude,
                                           double longitude);
