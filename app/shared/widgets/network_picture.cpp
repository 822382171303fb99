/*
 * Fetches a picture by its address and paints it, either cropped into a rounded box or whole in a
 * dialog. The constructor starts the download, whose end sets either pixmap_ or failed_, repaints
 * and emits finished; until then a plain tinted box is drawn. The dialog reuses the same class as
 * a hidden loader and hands its pixmap to a zooming viewer, so both ways share one download path.
 */
#include "shared/widgets/network_picture.h"

#include "core/network/plain_download.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/zoom_image_view.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtGui/QImageReader>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>

using namespace Qt::StringLiterals;

NetworkPicture::NetworkPicture(ProviderContainer& container, QString url, QSize size, int radius, QWidget* parent)
    : QWidget(parent), url_(std::move(url)), size_(size), radius_(radius) {
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + u"/bexlora-pictures"_s;
    QDir().mkpath(dir);
    // The name comes from the address's hash, never from the server, and carries no extension
    // that anything would run.
    const QString target =
        dir + u'/' + QString::fromLatin1(QCryptographicHash::hash(url_.toUtf8(), QCryptographicHash::Sha256).toHex()) +
        u".img"_s;
    const QUrl parsed(url_);
    if (!parsed.isValid() || (parsed.scheme() != u"http" && parsed.scheme() != u"https")) {
        // finished is not emitted on this path, since nobody can be connected while the
        // constructor runs. Whoever waits for the signal must look at hasFailed() first.
        failed_ = true;
        return;
    }
    spawn(plainDownload(container.clock(), url_, target), this, [this, target](ApiResult<QString> result) {
        QImage image;
        if (result.isSuccess()) {
            QImageReader reader(result.data());
            // Applies the orientation stored in the file, without which a photo taken sideways
            // would be drawn sideways.
            reader.setAutoTransform(true);
            image = reader.read();
            QFile::remove(result.data());
        }
        // A failed download and a file that does not decode both leave the image null, so they end
        // in the same mark.
        if (image.isNull())
            failed_ = true;
        else
            pixmap_ = QPixmap::fromImage(image);
        update();
        emit finished();
    });
}

void NetworkPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), radius_, radius_);
    p.setClipPath(clip);
    if (!pixmap_.isNull()) {
        // The picture is scaled until it covers the box, and the overhang is split between both
        // sides: 200 by 100 in a box of 50 by 50 becomes 100 by 50, drawn from x = -25.
        const QPixmap scaled = pixmap_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
        return;
    }
    p.fillRect(rect(), withAlpha(AppColors::muted(), 0.2));
    if (failed_) {
        p.setPen(AppColors::muted());
        // The mark is half the box's width, up to 24: a box 30 wide gets 15, one of 48 or more
        // gets 24.
        p.setFont(theme::iconFont(std::min(width(), 48) / 2));
        p.drawText(rect(), Qt::AlignCenter, QString(QChar(icons::brokenImage)));
    }
}

void NetworkPicture::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) emit clicked();
}

QCoro::Task<void> showNetworkImageDialog(QWidget* context, ProviderContainer& container, QString url) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return;
    const QRect area = host->layerRect();
    // 64 is the dialog's margin of 32 on both sides, and 48 is added back to the dialog's width
    // below. A layer of 1000 by 700 gives a box of 888 by 588 and a dialog 936 wide. In a tiny
    // window the box stays at 200.
    const QSize box(std::max(200, area.width() - 64 - 48), std::max(200, area.height() - 64 - 48));
    auto* content = new QWidget;
    content->setObjectName(u"networkImageDialog"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    auto* close = new AppButton(QString(QChar(icons::close)), AppButton::Variant::Text, content);
    close->setFont(theme::iconFont(20));
    closeRow->addWidget(close);
    column->addLayout(closeRow);
    // Fetched by the hidden picture, shown whole by the viewer, which magnifies and pans it.
    auto* view = new ZoomImageView(content);
    view->setObjectName(u"networkImageView"_s);
    view->setFixedSize(box);
    column->addWidget(view, 1, Qt::AlignCenter);
    auto* picture = new NetworkPicture(container, url, QSize(1, 1), 0, content);
    picture->hide();
    const auto shown = [view, picture] {
        if (picture->isLoaded())
            view->setPixmap(picture->pixmap());
        else
            view->setFailed();
    };
    // An address refused in the constructor has failed already and will send no signal, so the
    // viewer is told directly.
    if (picture->hasFailed()) shown();
    QObject::connect(picture, &NetworkPicture::finished, view, shown);
    OverlayDialog* dialog =
        host->open(content, {.width = box.width() + 48, .maxWidth = box.width() + 48, .margin = 32});
    QObject::connect(close, &QPushButton::clicked, dialog, &OverlayDialog::dismiss);
    co_await dialog->result();
}
