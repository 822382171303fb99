/*
 * Shows where a client is on a map and hands the point on: as copied text, or as a driving or
 * automatic route opened in a map service. The constructor builds everything from one fixed point,
 * and retranslate() supplies the title and button texts. The route buttons read the service hosts
 * and the URL opener from the container, so both can be replaced there. Free functions open the
 * dialog, with or without waiting for it to close.
 */
#include "features/client_profile/presentation/client_location_dialog.h"

#include "core/state/container.h"
#include "features/client_profile/presentation/location_picker.h"
#include "features/client_profile/presentation/transaction_details_dialog.h"
#include "shared/format/number_text.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtCore/QUrlQuery>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
namespace locationdialog {

// The route builders append their path directly to the host, so it must end in exactly the slash
// they leave out. A host that already has one is returned unchanged.
QString withSlash(QString host) { return host.endsWith(u'/') ? host : host + u'/'; }

QString pair(GeoPoint p) { return format::doubleText(p.latitude) + u',' + format::doubleText(p.longitude); }

}  // namespace locationdialog
}  // namespace

// Each default applies only while its environment variable is unset, which allows another host
// without a rebuild.
const Provider<MapServiceHosts> mapServiceHostsProvider([](Ref) {
    return MapServiceHosts{
        locationdialog::withSlash(qEnvironmentVariable("BEXLORA_YANDEX_MAPS_URL", u"https://yandex.uz/"_s)),
        locationdialog::withSlash(qEnvironmentVariable("BEXLORA_GOOGLE_MAPS_URL", u"https://www.google.com/"_s))};
});

QUrl yandexRouteUrl(const MapServiceHosts& hosts, GeoPoint point) {
    // The ~ separates the stops of the route. Nothing stands before it, so the start is left open
    // and the point is the destination.
    return QUrl(hosts.yandex + u"maps/?rtext=~"_s + locationdialog::pair(point) + u"&rtt=auto"_s);
}

QUrl googleRouteUrl(const MapServiceHosts& hosts, GeoPoint point) {
    // Only a destination is given, so the starting place is left to the map service.
    return QUrl(hosts.google + u"maps/dir/?api=1&destination="_s + locationdialog::pair(point) +
                u"&travelmode=driving"_s);
}

// The name is kept because the title is set again on each retranslate(). The address goes straight
// into its label and is not stored.
ClientLocationDialog::ClientLocationDialog(ProviderContainer& container, std::optional<QString> address,
                                           std::optional<QString> name, GeoPoint point, QWidget* parent)
    : DialogContent(parent), container_(container), name_(std::move(name)), point_(point) {
    setObjectName(u"clientLocationDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The title is the client's name: a long one wraps instead of widening the dialog.
    title_ = wrappedTextLabel(u"dialogTitle"_s, this);
    column->addWidget(title_);
    map_ = new SlippyMap(container.read(mapTileCacheProvider), this);
    map_->setObjectName(u"locationMap"_s);
    // Full height when the window has room; a small window takes it from the map, not the text.
    map_->setMinimumHeight(160);
    map_->setMaximumHeight(280);
    map_->setMinimumWidth(460);
    map_->setCornerRadius(12);
    // The same point centres the view and carries the marker, so the client starts in the middle
    // of the map.
    map_->setView(point, 16);
    map_->setMarker(point);
    column->addWidget(map_);
    address_ = plainLabel(u"secondary"_s, this, true);
    address_->setObjectName(u"locationAddress"_s);
    // Trimmed first, so an address of spaces alone counts as missing and its line is hidden
    // instead of leaving a gap.
    const QString shownAddress = address.value_or(QString()).trimmed();
    address_->setText(shownAddress);
    address_->setVisible(!shownAddress.isEmpty());
    column->addWidget(address_);

    auto* copyRow = new QHBoxLayout;
    coordinates_ = plainLabel(u"strong"_s, this);
    coordinates_->setObjectName(u"locationCoordinates"_s);
    coordinates_->setText(coordinateText(point));
    coordinates_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    copy_ = new AppButton(AppButton::Variant::Text, this);
    copy_->setObjectName(u"copyCoordinates"_s);
    copyRow->addWidget(coordinates_, 1);
    copyRow->addWidget(copy_);
    column->addLayout(copyRow);
    connect(copy_, &QPushButton::clicked, this, [this] {
        // Built from the point by the same function as the label, so the copied text equals the
        // one shown.
        QGuiApplication::clipboard()->setText(coordinateText(point_));
        showSuccess(this, l10n::tr(u"Координаты скопированы", u"Koordinatalar nusxalandi"));
    });
    yandex_ = new AppButton(AppButton::Variant::Outlined, this);
    yandex_->setObjectName(u"openYandex"_s);
    google_ = new AppButton(AppButton::Variant::Outlined, this);
    google_->setObjectName(u"openGoogle"_s);
    // The opener and the hosts are looked up at the click, not when the dialog is built.
    connect(yandex_, &QPushButton::clicked, this, [this] {
        container_.read(profileUrlOpenerProvider)(yandexRouteUrl(container_.read(mapServiceHostsProvider), point_));
    });
    connect(google_, &QPushButton::clicked, this, [this] {
        container_.read(profileUrlOpenerProvider)(googleRouteUrl(container_.read(mapServiceHostsProvider), point_));
    });
    column->addWidget(yandex_);
    column->addWidget(google_);
    auto* foot = new QHBoxLayout;
    foot->addStretch(1);
    close_ = new AppButton(AppButton::Variant::Filled, this);
    close_->setObjectName(u"closeLocation"_s);
    connect(close_, &QPushButton::clicked, this, [this] { closeDialog(); });
    foot->addWidget(close_);
    column->addLayout(foot);
    // Comes last, since it uses the title and all the buttons, and the buttons have no text until
    // then.
    retranslate();
}

QString ClientLocationDialog::titleText() const { return title_->text(); }

// A name that is missing or blank gives way to a general title, which follows the language; a real
// name is shown as it is. The copy icon is made anew each time with the primary colour of that
// moment.
void ClientLocationDialog::retranslate() {
    const QString name = name_.value_or(QString()).trimmed();
    title_->setText(name.isEmpty() ? l10n::tr(u"Локация клиента", u"Mijozning lokatsiyasi") : name);
    copy_->setIcon(glyphIcon(icons::copy, AppColors::primaryColor(), 18));
    copy_->setText(l10n::tr(u"Скопировать координаты", u"Koordinatalarni nusxalash"));
    yandex_->setText(l10n::tr(u"Открыть в Yandex Maps", u"Yandex Maps'da ochish") + u"  ↗"_s);
    google_->setText(l10n::tr(u"Открыть в Google Maps", u"Google Maps'da ochish") + u"  ↗"_s);
    close_->setText(l10n::tr(u"Закрыть", u"Yopish"));
}

// Returns null when the context has no overlay host, before any dialog is made. The braces below
// build the point with latitude first, so swapped arguments would compile and show another place.
ClientLocationDialog* openClientLocationDialog(QWidget* context, ProviderContainer& container,
                                               std::optional<QString> address, std::optional<QString> name,
                                               double latitude, double longitude) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* dialog = new ClientLocationDialog(container, std::move(address), std::move(name), {latitude, longitude});
    host->open(dialog, {.width = 520, .maxWidth = 560});
    return dialog;
}

QCoro::Task<void> showClientLocationDialog(QWidget* context, ProviderContainer& container,
                                           std::optional<QString> address, std::optional<QString> name, double latitude,
                                           double longitude) {
    ClientLocationDialog* dialog =
        openClientLocationDialog(context, container, std::move(address), std::move(name), latitude, longitude);
    // Without a host there is nothing to wait for, so the task finishes at once.
    if (!dialog) co_return;
    // The guarded pointer turns null if the frame is destroyed, so the check below never waits on
    // a dead one.
    QPointer<OverlayDialog> frame = dialog->dialog();
    if (frame) co_await frame->result();
}
