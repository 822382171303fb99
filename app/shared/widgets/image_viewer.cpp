/*
 * Loads one picture from a web address and shows it in a dialog above the pages. showImageViewer
 * fits the dialog to the window, hands the viewer to the overlay host and stays suspended until
 * the dialog has closed. Meanwhile the viewer's constructor starts the download as a separate
 * coroutine, whose image ends up in present(). That method alone leaves the loading state: it sets
 * the state, turns the stack to its page and then emits settled. A null image stands for every
 * kind of failure on this path.
 */
#include "shared/widgets/image_viewer.h"

#include "core/network/plain_download.h"
#include "core/state/spawn.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/zoom_image_view.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtGui/QImageReader>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int viewerButtonInset = 8;

QToolButton* viewerRoundButton(char16_t glyph, const QString& name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setFont(theme::iconFont(18));
    b->setText(QString(QChar(glyph)));
    b->setFixedSize(34, 34);
    b->setCursor(Qt::PointingHandCursor);
    b->setProperty("role", u"roundAction"_s);
    b->setProperty("tone", u"primary"_s);
    return b;
}

// The file gets a name of our own, without an extension anything would run, and is gone once
// read; the viewer may be closed meanwhile, so nothing here touches it.
QCoro::Task<QImage> fetchViewerImage(Clock& clock, QUrl url) {
    const QString folder = QDir::tempPath() + u"/bexlora-viewer"_s;
    QDir().mkpath(folder);
    // A fresh UUID for each fetch keeps two viewers of the same address from writing to one file.
    const QString target = folder + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) + u".img"_s;
    const ApiResult<QString> fetched = co_await plainDownload(clock, url.toString(), target);
    QImage image;
    if (fetched.isSuccess()) {
        QImageReader reader(fetched.data());
        // Applies the orientation stored in the picture's metadata; without it a photo taken with
        // a turned camera would lie on its side.
        reader.setAutoTransform(true);
        image = reader.read();
    }
    // Runs after success and failure alike. The reader has gone out of scope by now, so its file
    // handle no longer holds the file, which would block the removal on Windows.
    QFile::remove(target);
    co_return image;
}

bool viewerFetchable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

}  // namespace

ImageViewer::ImageViewer(Clock& clock, const QUrl& url, Options options, QWidget* parent) : QWidget(parent) {
    setObjectName(u"imageViewer"_s);
    // The pages are addressed by the order they are added in: 0 loading, 1 picture, 2 broken mark.
    // present() uses these numbers, and page 0 shows first because a stack starts on the first
    // page it gets.
    stack_ = new QStackedWidget(this);
    auto* loading = new QWidget(stack_);
    auto* loadingLayout = new QHBoxLayout(loading);
    spinner_ = new Spinner(36, 4, {}, loading);
    loadingLayout->addWidget(spinner_, 0, Qt::AlignCenter);
    stack_->addWidget(loading);
    view_ = new ZoomImageView(stack_);
    view_->setObjectName(u"imageViewerPicture"_s);
    stack_->addWidget(view_);
    auto* failed = new QWidget(stack_);
    auto* failedLayout = new QHBoxLayout(failed);
    broken_ = new IconWidget(
        icons::brokenImage, 64, [] { return QColor(0xFFB1B1B1); }, failed);
    broken_->setObjectName(u"imageViewerBroken"_s);
    failedLayout->addWidget(broken_, 0, Qt::AlignCenter);
    stack_->addWidget(failed);

    buttons_ = new QWidget(this);
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (options.onOpenOutside) {
        open_ = viewerRoundButton(icons::openInNew, u"imageViewerOpen"_s, buttons_);
        open_->setToolTip(options.openTooltip);
        connect(open_, &QToolButton::clicked, this, [act = options.onOpenOutside] { act(); });
        row->addWidget(open_);
    }
    close_ = viewerRoundButton(icons::close, u"imageViewerClose"_s, buttons_);
    connect(close_, &QToolButton::clicked, this, &ImageViewer::closeRequested);
    row->addWidget(close_);
    buttons_->adjustSize();
    buttons_->raise();

    // Here settled is emitted inside the constructor, before a caller can connect to it, so
    // state() is what tells of this failure.
    if (!viewerFetchable(url)) {
        present(QImage());
        return;
    }
    spawn(fetchViewerImage(clock, url), this, [this](QImage image) { present(image); });
}

void ImageViewer::present(const QImage& image) {
    if (image.isNull()) {
        state_ = State::Failed;
        view_->setFailed();
        stack_->setCurrentIndex(2);
    } else {
        state_ = State::Shown;
        view_->setPixmap(QPixmap::fromImage(image));
        stack_->setCurrentIndex(1);
    }
    emit settled();
}

void ImageViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The stack and the buttons overlap, so no layout manages them and both are placed by hand on
    // each resize.
    stack_->setGeometry(rect());
    placeButtons();
}

void ImageViewer::placeButtons() {
    buttons_->adjustSize();
    // Two 34-pixel buttons with a gap of 8 make 76, so in a viewer 700 wide the row starts at 700
    // - 76 - 8 = 616.
    buttons_->move(width() - buttons_->width() - viewerButtonInset, viewerButtonInset);
    buttons_->raise();
}

QCoro::Task<void> showImageViewer(QWidget* context, Clock& clock, QUrl url, ImageViewer::Options options) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return;
    DialogOptions dialog;
    dialog.padding = 8;
    const QRect area = host->layerRect();
    // A window area 600 wide with margins of 24 gives 552; one 1280 wide gives the full 720 of the
    // default size. The floor of 200 wins over the margins in a very narrow window.
    const int width = std::max(200, std::min(options.maxSize.width(), area.width() - 2 * dialog.margin));
    const int height = std::max(160, std::min(options.maxSize.height(), area.height() - 2 * dialog.margin));
    dialog.width = width;
    dialog.minWidth = std::min(dialog.minWidth, width);
    dialog.maxWidth = width;
    auto* viewer = new ImageViewer(clock, url, std::move(options));
    viewer->setFixedSize(width - 2 * dialog.padding, height - 2 * dialog.padding);
    OverlayDialog* opened = host->open(viewer, dialog);
    // The frame's padding and border come on top: the whole stays within the largest size.
    const QSize chrome = opened->frame()->sizeHint() - viewer->size();
    viewer->setFixedSize(width - chrome.width(), height - chrome.height());
    QObject::connect(viewer, &ImageViewer::closeRequested, opened, &OverlayDialog::dismiss);
    co_await opened->result();
}
