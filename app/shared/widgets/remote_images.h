#pragma once
// Pictures of service addresses for the rows of a list: each address is fetched once by the
// plain download (no token goes along), decoded at the width asked for and kept in memory; the
// list repaints a row when its picture arrives. A few fetches run at a time, the rest wait.
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <qcoro/qcorotask.h>

class Clock;
class QPainter;
class QRectF;

// Draws image cropped to fill target (as much of its middle as fits), with rounded corners.
void drawFilledImage(QPainter* painter, const QRectF& target, const QImage& image, qreal radius);

class RemoteImages : public QObject {
    Q_OBJECT
public:
    static constexpr int parallelFetches = 4;

    RemoteImages(Clock& clock, int decodeWidth, QObject* parent = nullptr);

    // The picture when it has arrived; else a null image, and the fetch is started (once per
    // address: an address that failed is not asked again).
    QImage image(const QString& url);
    bool hasFailed(const QString& url) const { return failed_.contains(url); }

signals:
    void arrived(const QString& url);

private:
    void pump();
    QCoro::Task<> fetch(QString url);

    Clock& clock_;
    int decodeWidth_;
    QHash<QString, QImage> images_;
    QSet<QString> known_;  // asked for: waiting, fetching, arrived or failed
    QSet<QString> failed_;
    QStringList waiting_;
    int running_ = 0;
    QString folder_;
};
