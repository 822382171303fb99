/*
 * Draws a draggable, zoomable tile map with markers and an optional circle, and fetches its tiles.
 * The view is a centre and a zoom; project and unproject turn geographic points into world pixels
 * and back, and painting, hit tests, dragging and zooming are all built on them. Painting asks
 * MapTileCache for each tile in view. A tile not there yet is requested and left blank, and its
 * arrival emits tileLoaded, which repaints the map and finds it in the cache.
 */
#include "shared/widgets/slippy_map.h"

#include "core/config/env.h"
#include "core/network/api_client_provider.h"
#include "core/network/request_client.h"
#include "core/network/transport.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QToolTip>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {
namespace slippymap {

constexpr char16_t myLocationGlyph = 0xe55c;  // "my_location"
constexpr double equatorMetres = 40075016.686;

// The area a marker covers, around the widget position of its point.
QRectF markerBox(MapMarkerKind kind, QPointF at) {
    const double half = kind == MapMarkerKind::pin ? 20 : 15;
    return {at.x() - half, at.y() - half, 2 * half, 2 * half};
}

void paintMarker(QPainter& p, const MapMarker& m, QPointF at) {
    const QRectF box = markerBox(m.kind, at);
    switch (m.kind) {
    case MapMarkerKind::pin:
        p.setFont(theme::iconFont(40));
        p.setPen(AppColors::errorColor());
        p.drawText(box, Qt::AlignCenter, QString(QChar(icons::location)));
        break;
    case MapMarkerKind::myLocation:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 220));
        p.drawEllipse(box.adjusted(3, 3, -3, -3));
        p.setFont(theme::iconFont(26));
        p.setPen(AppColors::primaryColor());
        p.drawText(box, Qt::AlignCenter, QString(QChar(myLocationGlyph)));
        break;
    case MapMarkerKind::shop:
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(AppColors::attention());
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
        p.setFont(theme::iconFont(17));
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, QString(QChar(icons::storefront)));
        break;
    }
}

// Side of the square world in pixels. Each zoom step doubles it: zoom 3 has 8 tiles a side.
double worldSize(int zoom) { return SlippyMap::tileSize * std::ldexp(1.0, zoom); }

// Web Mercator, with y growing downwards from the north edge. The latitude is clamped to where the
// projected world is square; at the poles the formula would run to infinity. Longitude 0, latitude
// 0 lands in the middle, at size / 2 on both axes.
QPointF project(GeoPoint p, int zoom) {
    const double size = worldSize(zoom);
    const double lat = std::clamp(p.latitude, -85.05112878, 85.05112878) * std::numbers::pi / 180.0;
    const double x = (p.longitude + 180.0) / 360.0 * size;
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0 * size;
    return {x, y};
}

// The inverse of project at the same zoom; a position from another zoom gives a wrong point.
GeoPoint unproject(QPointF world, int zoom) {
    const double size = worldSize(zoom);
    double lng = world.x() / size * 360.0 - 180.0;
    // Adding 540 keeps the remainder positive for a world copy on either side: 190 becomes 730,
    // leaves 10 and ends as -170; -190 becomes 350 and ends as 170.
    lng = std::fmod(lng + 540.0, 360.0) - 180.0;  // wrap around the date line
    const double n = std::numbers::pi * (1.0 - 2.0 * world.y() / size);
    const double lat = std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
    return {lat, lng};
}

// The address and user agent are taken by value because a coroutine can outlive its caller's
// arguments; network and clock are references and must stay alive until the answer is in. Only the
// two headers set here are put on the exchange.
QCoro::Task<HttpResponse> fetchTile(QNetworkAccessManager& network, Clock& clock, QUrl url, QByteArray userAgent) {
    network::Exchange exchange;
    exchange.method = "GET";
    exchange.url = url;
    exchange.path = url.path();
    exchange.headers = {{"User-Agent", userAgent}, {"Accept", "image/png,image/*"}};
    exchange.timeouts = RequestClient::timeouts;
    exchange.bytes = true;
    exchange.maxAnswerBytes = 2 * 1024 * 1024;
    co_return co_await network::perform(network, clock, std::move(exchange));
}

}  // namespace slippymap
}  // namespace

// An environment variable replaces its default whenever it is set; the defaults serve only when it
// is not.
const Provider<MapTileSettings> mapTileSettingsProvider([](Ref) {
    return MapTileSettings{
        qEnvironmentVariable("BEXLORA_MAP_TILE_URL", u"https://tile.openstreetmap.org/{z}/{x}/{y}.png"_s),
        qEnvironmentVariable("BEXLORA_MAP_USER_AGENT",
                             u"Bexlora/"_s + QString::fromLatin1(Env::appVersion) + u" (desktop client)"_s)
            .toUtf8()};
});

// Tiles go through the API client's network access manager rather than one of their own.
const ServiceProvider<MapTileCache> mapTileCacheProvider([](Ref ref) {
    return std::make_unique<MapTileCache>(ref.read(apiClientProvider).client().network(), ref.read(clockProvider),
                                          ref.read(mapTileSettingsProvider));
});

// The Mercator map stretches away from the equator, so a pixel covers less ground there: at
// latitude 60 the cosine is 0.5, half the metres of the equator. Each zoom step halves the value
// as well.
double metresPerPixel(double latitude, int zoom) {
    const double lat = std::clamp(latitude, -85.05112878, 85.05112878) * std::numbers::pi / 180.0;
    return slippymap::equatorMetres * std::cos(lat) / slippymap::worldSize(zoom);
}

// With z 3, x 4 and y 2, a template ending in {z}/{x}/{y}.png ends in 3/4/2.png. The order of the
// placeholders is up to the template.
QString mapTileUrl(const QString& urlTemplate, int z, int x, int y) {
    QString url = urlTemplate;
    url.replace(u"{z}"_s, QString::number(z));
    url.replace(u"{x}"_s, QString::number(x));
    url.replace(u"{y}"_s, QString::number(y));
    return url;
}

MapTileCache::MapTileCache(QNetworkAccessManager& network, Clock& clock, MapTileSettings settings)
    : network_(network), clock_(clock), settings_(std::move(settings)) {}

// Returns at once, as it is called while painting. nullopt means the tile is loading or has
// failed; the caller draws nothing and asks again at its next paint.
std::optional<QImage> MapTileCache::tile(int z, int x, int y) {
    const quint64 key = keyOf(z, x, y);
    const auto found = tiles_.constFind(key);
    if (found != tiles_.constEnd()) return *found;
    if (pending_.contains(key) || failed_.contains(key)) return std::nullopt;
    const QUrl url(mapTileUrl(settings_.urlTemplate, z, x, y));
    // Plain http only to the fake service on loopback; the tile server never sees the token.
    if (!url.isValid() || !network::isAllowedUrl(url)) {
        // Remembered as a failure so that later paints do not build and check the same address
        // again.
        failed_.insert(key);
        return std::nullopt;
    }
    // Marked before the request starts, so repaints during loading do not ask twice, and the
    // removal in the callback cannot come before the insertion.
    pending_.insert(key);
    spawn(slippymap::fetchTile(network_, clock_, url, settings_.userAgent), this, [this, key](HttpResponse answer) {
        pending_.remove(key);
        QImage image;
        if (answer.isSuccess()) image = QImage::fromData(answer.bytes);
        // A failed request and bytes that are no image end alike: the key is kept as failed and no
        // signal is sent, so a broken tile cannot cause a loop of repaints and requests.
        if (image.isNull()) {
            failed_.insert(key);
            return;
        }
        // When the cache is full it is emptied as a whole, with no order of use to keep; tiles
        // still in view are requested again at the next paint.
        if (tiles_.size() >= maxTiles) tiles_.clear();
        tiles_.insert(key, image);
        emit tileLoaded();
    });
    return std::nullopt;
}

SlippyMap::SlippyMap(MapTileCache& tiles, QWidget* parent) : QWidget(parent), tiles_(&tiles) {
    setMinimumHeight(120);
    setCursor(Qt::OpenHandCursor);
    // Keys in failed_ are refused by tile(), so a newly made map starts by clearing what earlier
    // ones could not load.
    tiles.forgetFailures();
    connect(&tiles, &MapTileCache::tileLoaded, this, qOverload<>(&QWidget::update));
}

void SlippyMap::setView(GeoPoint center, int zoom) {
    center_ = center;
    zoom_ = std::clamp(zoom, minZoom, maxZoom);
    update();
}

// Replaces the whole list, so markers set through setMarkers are gone afterwards; nullopt leaves
// none.
void SlippyMap::setMarker(std::optional<GeoPoint> marker) {
    setMarkers(marker ? QList<MapMarker>{MapMarker{*marker}} : QList<MapMarker>{});
}

std::optional<GeoPoint> SlippyMap::marker() const {
    if (markers_.isEmpty()) return std::nullopt;
    return markers_.first().point;
}

void SlippyMap::setMarkers(QList<MapMarker> markers) {
    markers_ = std::move(markers);
    update();
}

void SlippyMap::setCircle(std::optional<MapCircle> circle) {
    circle_ = circle;
    update();
}

// Uses the scale at the circle's own latitude, not the view's centre, so dragging the map does not
// change its size. At latitude 60 the same metres take twice the pixels they take at the equator.
double SlippyMap::circleRadiusPixels() const {
    if (!circle_) return 0;
    return circle_->radiusMetres / metresPerPixel(circle_->centre.latitude, zoom_);
}

int SlippyMap::markerAt(QPointF position) const {
    // Markers are painted in list order, so the last one lies on top; searching backwards finds
    // the one the user sees.
    for (qsizetype i = markers_.size() - 1; i >= 0; --i)
        if (slippymap::markerBox(markers_[i].kind, positionOf(markers_[i].point)).contains(position)) return int(i);
    return -1;
}

bool SlippyMap::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int at = markerAt(help->pos());
        if (at >= 0 && !markers_[at].tooltip.isEmpty())
            QToolTip::showText(help->globalPos(), markers_[at].tooltip, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

QPointF SlippyMap::worldCenter() const { return slippymap::project(center_, zoom_); }

QPointF SlippyMap::positionOf(GeoPoint point) const {
    const QPointF offset = slippymap::project(point, zoom_) - worldCenter();
    return QPointF(width() / 2.0, height() / 2.0) + offset;
}

// The inverse of positionOf, for turning a click or the cursor into a geographic point.
GeoPoint SlippyMap::pointAt(QPointF position) const {
    return slippymap::unproject(worldCenter() + position - QPointF(width() / 2.0, height() / 2.0), zoom_);
}

void SlippyMap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (radius_ > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), radius_, radius_);
        p.setClipPath(clip);
    }
    p.fillRect(rect(), QColor(0xE8, 0xE8, 0xE8));
    drawn_ = 0;
    // World position of the widget's top left corner; subtracting it turns world pixels into
    // widget pixels.
    const QPointF origin = worldCenter() - QPointF(width() / 2.0, height() / 2.0);
    const int count = 1 << zoom_;
    const int firstX = int(std::floor(origin.x() / tileSize));
    // Rows stop at the north and south edges of the world, while columns may run past either side
    // and are wrapped below.
    const int firstY = std::max(0, int(std::floor(origin.y() / tileSize)));
    const int lastX = int(std::floor((origin.x() + width()) / tileSize));
    const int lastY = std::min(count - 1, int(std::floor((origin.y() + height()) / tileSize)));
    for (int ty = firstY; ty <= lastY; ++ty) {
        for (int tx = firstX; tx <= lastX; ++tx) {
            if (!tiles_) break;
            // C++ keeps the sign in %, so count is added before the second one: at zoom 2, column
            // -1 becomes 3 and column 4 becomes 0. The tile is still placed by the unwrapped tx,
            // which repeats the world sideways.
            const int wrapped = ((tx % count) + count) % count;
            const std::optional<QImage> image = tiles_->tile(zoom_, wrapped, ty);
            if (!image) continue;
            const QPointF at(tx * double(tileSize) - origin.x(), ty * double(tileSize) - origin.y());
            p.drawImage(QRectF(at, QSizeF(tileSize, tileSize)), *image);
            ++drawn_;
        }
    }
    if (circle_) {
        const QPointF centre = positionOf(circle_->centre);
        const double r = circleRadiusPixels();
        // Only the part in view: far zoomed in, the whole circle would be a huge path.
        const QRectF view(rect());
        // Clamping the centre into the view gives the view's nearest point to it. If even that is
        // farther than r, nothing of the circle is visible.
        const double nearX = std::clamp(centre.x(), view.left(), view.right());
        const double nearY = std::clamp(centre.y(), view.top(), view.bottom());
        const bool touches = std::hypot(nearX - centre.x(), nearY - centre.y()) <= r;
        double farthest = 0;
        for (const QPointF corner : {view.topLeft(), view.topRight(), view.bottomLeft(), view.bottomRight()})
            farthest = std::max(farthest, std::hypot(corner.x() - centre.x(), corner.y() - centre.y()));
        QColor fill = AppColors::primaryColor();
        fill.setAlphaF(0.12);
        // With the farthest corner inside the circle no outline is in view, so a plain fill does.
        // In a 400 by 300 view centred on the circle that corner is 250 away, so this holds from r
        // = 250 on.
        if (touches && farthest <= r) {
            p.fillRect(rect(), fill);
        } else if (touches) {
            p.setPen(QPen(AppColors::primaryColor(), 2));
            p.setBrush(fill);
            p.drawEllipse(centre, r, r);
        }
    }
    // Last, so that neither tiles nor the circle cover the markers.
    for (const MapMarker& m : markers_) slippymap::paintMarker(p, m, positionOf(m.point));
}

void SlippyMap::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Holding a value also means that the left button is down; moves without it go to the base
    // class.
    pressAt_ = event->position();
    dragged_ = false;
}

void SlippyMap::mouseMoveEvent(QMouseEvent* event) {
    if (!pressAt_) return QWidget::mouseMoveEvent(event);
    const QPointF delta = event->position() - *pressAt_;
    // Less than 4 pixels of movement still counts as a tap. pressAt_ stays put until then, so slow
    // small moves add up; after that each move pans.
    if (!dragged_ && delta.manhattanLength() < 4) return;
    dragged_ = true;
    setCursor(Qt::ClosedHandCursor);
    // The centre moves against the pointer, so the ground under it follows the hand.
    center_ = slippymap::unproject(worldCenter() - delta, zoom_);
    // The next delta is measured from here; keeping the first position would apply the earlier
    // movement again.
    pressAt_ = event->position();
    update();
}

void SlippyMap::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressAt_) return QWidget::mouseReleaseEvent(event);
    pressAt_.reset();
    setCursor(Qt::OpenHandCursor);
    // A drag does not end in a tap, as dragged_ stays set until the next press.
    if (!dragged_) emit tapped(pointAt(event->position()));
}

void SlippyMap::wheelEvent(QWheelEvent* event) {
    // Only the direction counts: each event changes the zoom by one level at most, however large
    // its delta.
    const int step = event->angleDelta().y() > 0 ? 1 : (event->angleDelta().y() < 0 ? -1 : 0);
    const int zoom = std::clamp(zoom_ + step, minZoom, maxZoom);
    if (zoom == zoom_) return;
    // The point under the cursor stays where it is.
    const GeoPoint anchor = pointAt(event->position());
    // Must come after the anchor is read, since pointAt works with the old zoom_.
    zoom_ = zoom;
    const QPointF offset = event->position() - QPointF(width() / 2.0, height() / 2.0);
    // Projects the anchor at the new zoom and steps back by the cursor's distance from the middle.
    // With the cursor in the middle the offset is 0 and the centre stays.
    center_ = slippymap::unproject(slippymap::project(anchor, zoom_) - offset, zoom_);
    update();
    event->accept();
}
