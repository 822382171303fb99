/*
 * Lets the user choose one geographic point, either by tapping a map or by typing coordinates, and
 * hands it back to a waiting coroutine. Both inputs end in choose(), which stores the point in
 * chosen_ and calls render() to bring the marker, the text line and the Save button in step with
 * it. Save closes the dialog with the point packed into a QPointF, and pickClientLocation()
 * unpacks it. Cancelling carries no point, which the coroutine reports as none.
 */
#include "features/client_profile/presentation/location_picker.h"

#include "core/state/container.h"
#include "shared/format/number_text.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "theme/fonts.h"

#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

// QString::number ignores the system locale, so the decimal mark is a point and parseCoordinates()
// can read the text back: 41.3 and 69.25 give "41.300000, 69.250000".
QString coordinateText(GeoPoint point) {
    return QString::number(point.latitude, 'f', 6) + u", "_s + QString::number(point.longitude, 'f', 6);
}

// A comma is a separator here and never a decimal mark, so fractions need a point.
std::optional<GeoPoint> parseCoordinates(const QString& text) {
    static const QRegularExpression separators(u"[,\\s]+"_s);
    // Skipping empty parts keeps a leading space from taking the latitude's place: " 41.3 , 69.25"
    // gives exactly two parts.
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    if (parts.size() < 2) return std::nullopt;
    const std::optional<double> lat = format::parseNumberLiteral(parts[0]);
    const std::optional<double> lng = format::parseNumberLiteral(parts[1]);
    // The finite check has to come before the range check, because NaN compares false with any
    // limit and would pass it.
    if (!lat || !lng || !std::isfinite(*lat) || !std::isfinite(*lng)) return std::nullopt;
    // The limits themselves are accepted: 90 and -180 pass, while 91 and -181 do not.
    if (std::abs(*lat) > 90 || std::abs(*lng) > 180) return std::nullopt;
    return GeoPoint{*lat, *lng};
}

LocationPicker::LocationPicker(ProviderContainer& container, std::optional<GeoPoint> initial, QWidget* parent)
    : DialogContent(parent), chosen_(initial) {
    setObjectName(u"locationPicker"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    title_ = plainLabel(u"dialogTitle"_s, this);
    hint_ = plainLabel(u"secondary"_s, this, true);
    column->addWidget(title_);
    column->addWidget(hint_);
    map_ = new SlippyMap(container.read(mapTileCacheProvider), this);
    map_->setObjectName(u"pickerMap"_s);
    map_->setMinimumSize(560, 360);
    map_->setCornerRadius(12);
    // A known point opens close up; without one the map shows the wider area around the default
    // centre. The view is set only here, so a later choice moves the marker but not the map.
    if (initial)
        map_->setView(*initial, 16);
    else
        map_->setView(defaultCenter, 12);
    connect(map_, &SlippyMap::tapped, this, [this](GeoPoint p) { choose(p); });
    column->addWidget(map_, 1);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    field_ = new QLineEdit(this);
    field_->setObjectName(u"coordinatesField"_s);
    field_->setPlaceholderText(u"41.311081, 69.240562"_s);
    connect(field_, &QLineEdit::returnPressed, this, [this] { applyText(); });
    apply_ = new AppButton(AppButton::Variant::Outlined, this);
    apply_->setObjectName(u"applyCoordinates"_s);
    connect(apply_, &QPushButton::clicked, this, [this] { applyText(); });
    row->addWidget(field_, 1);
    row->addWidget(apply_);
    column->addLayout(row);
    point_ = plainLabel(u"strong"_s, this);
    point_->setObjectName(u"chosenPoint"_s);
    column->addWidget(point_);
    const DialogActionRow actions = dialogActionRow(this, u"saveLocation"_s);
    cancel_ = actions.cancel;
    save_ = actions.primary;
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    // Latitude travels in x and longitude in y, and pickClientLocation() must read them in the
    // same order. The check on chosen_ keeps an empty optional from being dereferenced.
    connect(save_, &QPushButton::clicked, this, [this] {
        if (chosen_) closeDialog(QVariant::fromValue(QPointF(chosen_->latitude, chosen_->longitude)));
    });
    column->addLayout(actions.row);
    // Must stay last: it writes to the labels, the field and the buttons created above, and
    // through render() it also sets the first state of the marker and of Save.
    retranslate();
}

void LocationPicker::retranslate() {
    title_->setText(l10n::tr(u"Выбрать локацию", u"Lokatsiyani tanlash"));
    hint_->setText(l10n::tr(u"Нажмите на карте местоположение клиента или введите координаты.",
                            u"Xaritada mijoz joylashuvini bosing yoki koordinatalarni kiriting."));
    field_->setToolTip(l10n::tr(u"Координаты (широта, долгота)", u"Koordinatalar (kenglik, uzunlik)"));
    field_->setAccessibleName(field_->toolTip());
    apply_->setText(l10n::tr(u"Применить", u"Qo'llash"));
    cancel_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
    save_->setText(l10n::tr(u"Сохранить", u"Saqlash"));
    render();
}

// Derives everything that depends on chosen_ in one place, so code that changes chosen_ has to
// call this afterwards. Without a point the text line is hidden and Save is disabled.
void LocationPicker::render() {
    map_->setMarker(chosen_);
    point_->setVisible(chosen_.has_value());
    point_->setText(chosen_ ? coordinateText(*chosen_) : QString());
    save_->setEnabled(chosen_.has_value());
}

void LocationPicker::choose(GeoPoint point) {
    chosen_ = point;
    render();
}

void LocationPicker::applyText() {
    // Text that does not read as a point is ignored without a message: the map still takes taps.
    if (const std::optional<GeoPoint> p = parseCoordinates(field_->text())) choose(*p);
}

LocationPicker* openLocationPicker(QWidget* context, ProviderContainer& container, std::optional<double> latitude,
                                   std::optional<double> longitude) {
    // The host is looked up before the picker is created, so the early return leaves no widget
    // behind.
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    std::optional<GeoPoint> initial;
    // One coordinate alone is no point: a longitude without a latitude opens the picker empty.
    if (latitude && longitude) initial = GeoPoint{*latitude, *longitude};
    auto* picker = new LocationPicker(container, initial);
    host->open(picker, {.width = 640, .maxWidth = 640, .initialFocus = picker->coordinatesField()});
    return picker;
}

QCoro::Task<std::optional<GeoPoint>> pickClientLocation(QWidget* context, ProviderContainer& container,
                                                        std::optional<double> latitude,
                                                        std::optional<double> longitude) {
    LocationPicker* picker = openLocationPicker(context, container, latitude, longitude);
    if (!picker) co_return std::nullopt;
    // The QPointer turns null if the dialog is deleted, so the check below also covers a picker
    // that has no dialog.
    QPointer<OverlayDialog> dialog = picker->dialog();
    if (!dialog) co_return std::nullopt;
    const QVariant result = co_await dialog->result();
    // A result that holds no QPointF, as when the dialog closes without Save, means that nothing
    // was chosen.
    if (!result.canConvert<QPointF>()) co_return std::nullopt;
    const QPointF p = result.toPointF();
    co_return GeoPoint{p.x(), p.y()};
}
