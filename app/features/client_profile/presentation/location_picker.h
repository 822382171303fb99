#pragma once
// The map dialog in which the user taps a client's position or types its coordinates, and the
// coordinate helpers the location views share.
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/slippy_map.h"

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class ProviderContainer;
class QLabel;
class QLineEdit;

// Latitude and longitude with exactly 6 decimals, joined by ", ".
QString coordinateText(GeoPoint point);
// Two numbers split at any run of commas and whitespace (further parts ignored); none unless both
// parse, are finite and lie within ±90 and ±180.
std::optional<GeoPoint> parseCoordinates(const QString& text);

class LocationPicker : public DialogContent {
    Q_OBJECT
public:
    static constexpr GeoPoint defaultCenter{41.311081, 69.240562};

    LocationPicker(ProviderContainer& container, std::optional<GeoPoint> initial, QWidget* parent = nullptr);

    std::optional<GeoPoint> chosen() const { return chosen_; }
    SlippyMap* map() const { return map_; }
    QLineEdit* coordinatesField() const { return field_; }
    AppButton* applyButton() const { return apply_; }
    AppButton* saveButton() const { return save_; }
    QLabel* pointLine() const { return point_; }
    // What the field holds, as the point when it reads as one.
    void applyText();
    void choose(GeoPoint point);

protected:
    void retranslate() override;

private:
    void render();

    std::optional<GeoPoint> chosen_;
    QLabel* title_ = nullptr;
    QLabel* hint_ = nullptr;
    SlippyMap* map_ = nullptr;
    QLineEdit* field_ = nullptr;
    AppButton* apply_ = nullptr;
    QLabel* point_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* save_ = nullptr;
};

// Opens the picker over context's window (null without one); it starts at the given point only
// when both values are given.
LocationPicker* openLocationPicker(QWidget* context, ProviderContainer& container, std::optional<double> latitude,
                                   std::optional<double> longitude);
// The chosen point, or none when cancelled.
QCoro::Task<std::optional<GeoPoint>> pickClientLocation(QWidget* context, ProviderContainer& container,
                                                        std::optional<double> latitude,
                                                        std::optional<double> longitude);
