#include "app/app_icon.h"

#include <QtCore/QFile>
#include <QtGui/QIconEngine>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtSvg/QSvgRenderer>

namespace {
// Rendered here rather than left to an icon-engine plugin, which a system may lack; each size
// only when the window, the tray or the desktop asks for it, so a start pays for none.
class AppIconEngine : public QIconEngine {
public:
    QIconEngine* clone() const override { return new AppIconEngine; }
    QString key() const override { return QStringLiteral("bexlora-app-icon"); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        QSvgRenderer svg(path());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        svg.render(painter, rect);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int side : {16, 24, 32, 48, 64, 128, 256}) sizes.append(QSize(side, side));
        return sizes;
    }

    // The mark is built into the program; reading it here would load the SVG code at start.
    bool isNull() override { return !QFile::exists(path()); }

private:
    static QString path() { return QStringLiteral(":/bexlora/bexlora.svg"); }
};
}  // namespace

QIcon appIcon() {
    QIcon icon(new AppIconEngine);
    return icon.isNull() ? QIcon() : icon;
}
