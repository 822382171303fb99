#pragma once
// A small slippy map: Web Mercator raster tiles of 256 px in the z/x/y scheme, fetched over the
// REST client's network access (no token, no base address) and kept in memory for the life of
// the container, with markers (each with a tooltip) and a circle measured on the ground. Drag
// pans, the wheel zooms, a click without a drag taps.
#include "core/state/provider.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

class Clock;
class QNetworkAccessManager;

struct GeoPoint {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const GeoPoint&) const = default;
};

// How a marker looks: the red pin of a picked place, the primary-coloured my-location mark, or an
// orange round storefront badge.
enum class MapMarkerKind { pin, myLocation, shop };

struct MapMarker {
    GeoPoint point;
    MapMarkerKind kind = MapMarkerKind::pin;
    QString tooltip;  // shown on hover; empty: none
    bool operator==(const MapMarker&) const = default;
};

// A circle of a ground radius, so that it grows and shrinks with the zoom and the latitude.
struct MapCircle {
    GeoPoint centre;
    double radiusMetres = 0;
    bool operator==(const MapCircle&) const = default;
};

// Ground metres one pixel spans at that latitude and zoom (Web Mercator, 256 px tiles).
double metresPerPixel(double latitude, int zoom);

// Where tiles come from and how their requests introduce themselves; the tile server's policy
// asks for a user agent that names the program.
struct MapTileSettings {
    QString urlTemplate;  // with {z}, {x} and {y}
    QByteArray userAgent;
    bool operator==(const MapTileSettings&) const = default;
};
// BEXLORA_MAP_TILE_URL and BEXLORA_MAP_USER_AGENT, else the public OpenStreetMap tiles and
// "Bexlora/<version>".
extern const Provider<MapTileSettings> mapTileSettingsProvider;

QString mapTileUrl(const QString& urlTemplate, int z, int x, int y);

class MapTileCache : public QObject {
    Q_OBJECT
public:
    static constexpr int maxTiles = 600;
    MapTileCache(QNetworkAccessManager& network, Clock& clock, MapTileSettings settings);

    // The tile when it is here; else it is fetched (once at a time) and tileLoaded follows.
    std::optional<QImage> tile(int z, int x, int y);
    // Tiles that failed are asked for again from now on.
    void forgetFailures() { failed_.clear(); }
    const MapTileSettings& settings() const { return settings_; }

signals:
    void tileLoaded();

private:
    static quint64 keyOf(int z, int x, int y) { return (quint64(z) << 48) | (quint64(x) << 24) | quint64(y); }

    QNetworkAccessManager& network_;
    Clock& clock_;
    MapTileSettings settings_;
    QHash<quint64, QImage> tiles_;
    QSet<quint64> pending_;
    QSet<quint64> failed_;
};
extern const ServiceProvider<MapTileCache> mapTileCacheProvider;

class SlippyMap : public QWidget {
    Q_OBJECT
public:
    static constexpr int tileSize = 256;
    static constexpr int minZoom = 0;
    static constexpr int maxZoom = 19;

    explicit SlippyMap(MapTileCache& tiles, QWidget* parent = nullptr);

    void setView(GeoPoint center, int zoom);
    GeoPoint center() const { return center_; }
    int zoom() const { return zoom_; }
    // One pin, or none.
    void setMarker(std::optional<GeoPoint> marker);
    // The first marker's point.
    std::optional<GeoPoint> marker() const;
    // Drawn in order, the last on top.
    void setMarkers(QList<MapMarker> markers);
    const QList<MapMarker>& markers() const { return markers_; }
    void setCircle(std::optional<MapCircle> circle);
    std::optional<MapCircle> circle() const { return circle_; }
    // The circle's radius on screen in the current view (0 without a circle).
    double circleRadiusPixels() const;
    // The topmost marker drawn under a widget position, or -1.
    int markerAt(QPointF position) const;
    void setCornerRadius(int radius) { radius_ = radius; }

    // Widget position of a point, and the point under a widget position, in the current view.
    QPointF positionOf(GeoPoint point) const;
    GeoPoint pointAt(QPointF position) const;
    // Tiles drawn by the last paint.
    int tilesDrawn() const { return drawn_; }

    QSize sizeHint() const override { return {480, 280}; }

signals:
    void tapped(GeoPoint point);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPointF worldCenter() const;

    QPointer<MapTileCache> tiles_;
    GeoPoint center_{41.311081, 69.240562};
    int zoom_ = 12;
    QList<MapMarker> markers_;
    std::optional<MapCircle> circle_;
    int radius_ = 0;
    std::optional<QPointF> pressAt_;
    bool dragged_ = false;
    int drawn_ = 0;
};
