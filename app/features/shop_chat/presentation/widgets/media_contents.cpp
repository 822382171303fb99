/*
 * Draws the photos and voice messages of a chat and opens them in the viewer or outside the
 * program. ChatMedia gives the widgets the container's services: clock, base address, URL opener
 * and a shared image cache. An album computes its tiles once and uses the same rectangles for
 * size, painting and taps; a voice message does likewise with one geometry per form. Playing a
 * voice message means handing its address to the system, so "played" here means opened
 * successfully.
 */
#include "features/shop_chat/presentation/widgets/media_contents.h"

#include "core/config/env_provider.h"
#include "core/desktop/url_opener.h"
#include "core/state/container.h"
#include "features/shop_chat/presentation/widgets/bubble_extras.h"
#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/image_viewer.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/remote_images.h"
#include "shared/widgets/spinner.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QFileInfo>
#include <QtGui/QImageReader>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

// One image store serves every album built on this object, decoding to decodeWidth, and as a child
// it goes when this object does.
ChatMedia::ChatMedia(ProviderContainer& container, QObject* parent) : QObject(parent), container_(container) {
    images_ = new RemoteImages(container.clock(), decodeWidth, this);
}

Clock& ChatMedia::clock() const { return container_.clock(); }

QString ChatMedia::baseUrl() const { return container_.read(envProvider).baseUrl(); }

bool ChatMedia::open(const QUrl& url) const { return container_.read(urlOpenerProvider)(url); }

// The local file wins while it still exists. If it has been moved or deleted, the attachment falls
// back to its service address, and without one there is no target.
std::optional<QUrl> chatAttachmentTarget(const ChatAttachment& attachment, const QString& baseUrl) {
    // The local path is set by this program alone, for a file the user picked to send.
    if (!attachment.localPath.isEmpty()) {
        const QFileInfo file(attachment.localPath);
        if (file.isFile()) return QUrl::fromLocalFile(file.absoluteFilePath());
    }
    if (!attachment.url) return std::nullopt;
    return serviceFileUrl(*attachment.url, baseUrl);
}

std::optional<QUrl> chatPictureUrl(const ChatAttachment& attachment, const QString& baseUrl) {
    // The thumbnail is preferred and the full address used only when there is none. A thumbnail
    // address that serviceFileUrl() turns down gives no picture; the full one is not tried after
    // it.
    const std::optional<QString>& address = attachment.thumbnailUrl ? attachment.thumbnailUrl : attachment.url;
    if (!address) return std::nullopt;
    return serviceFileUrl(*address, baseUrl);
}

// Below 280 the photo is a square. Otherwise the height follows the proportions, 4:3 when unknown,
// held between 120 and 340: at width 320 an unknown size gives 240, 1000 by 500 gives 160, and 600
// by 800 would give 427 and is cut to 340.
int chatSinglePhotoHeight(const ChatAttachment& photo, int width) {
    if (width < 280) return width;
    const double w = photo.width.value_or(4);
    const int h = photo.height.value_or(3);
    // A zero height is taken as 1 so the division holds; a zero or negative ratio then gets the
    // tallest size.
    const double ratio = w / (h == 0 ? 1.0 : double(h));
    if (ratio <= 0) return 340;
    return int(std::clamp(std::round(width / ratio), 120.0, 340.0));
}

// The layout depends on how many photos are shown, with 2 px between tiles. An empty list falls
// through to the last branch and yields no tiles.
QList<ChatPhotoTile> chatAlbumTiles(const QList<ChatAttachment>& photos, int width) {
    const int shown = int(std::min<qsizetype>(photos.size(), PhotoAlbum::maxShown));
    const int hidden = int(photos.size()) - shown;
    const double gap = 2;
    QList<ChatPhotoTile> tiles;
    // The last shown tile carries the number of photos left out, not counting itself: maxShown + 2
    // photos give it an extra of 2.
    auto add = [&](int index, QRectF rect) {
        tiles << ChatPhotoTile{index, rect, index == shown - 1 && hidden >= 1 ? hidden : 0};
    };
    if (shown == 1) {
        add(0, QRectF(0, 0, width, chatSinglePhotoHeight(photos[0], width)));
    } else if (shown == 2) {
        const double w = (width - gap) / 2;
        add(0, QRectF(0, 0, w, 150));
        add(1, QRectF(w + gap, 0, w, 150));
    } else if (shown == 3) {
        // The large tile takes two thirds and the other two stack beside it: at width 320 that is
        // 212 and 106. Its height of 202 is two tiles of 100 plus the gap.
        const double first = (width - gap) * 2 / 3;
        const double rest = width - gap - first;
        add(0, QRectF(0, 0, first, 202));
        add(1, QRectF(first + gap, 0, rest, 100));
        add(2, QRectF(first + gap, 100 + gap, rest, 100));
    } else {
        const double w = (width - gap) / 2;
        // Even indexes go left, odd ones right, and i / 2 is the row: index 3 sits right at y =
        // 122. A last tile with an even index leaves the place beside it empty.
        for (int i = 0; i < shown; ++i) add(i, QRectF(i % 2 == 0 ? 0 : w + gap, (i / 2) * (120 + gap), w, 120));
    }
    return tiles;
}

namespace {

QString mediaPick(QStringView ru, QStringView uz) { return chatLanguageText(ru, uz); }

QColor mediaPlaceholder(bool dark) { return dark ? QColor(0xFF344054) : QColor(0xFFE4E7EC); }

// An optimistic photo's own file, read once per album.
QImage mediaLocalImage(const QString& path) {
    QImageReader reader(path);
    // Applies the orientation stored in the file, so photos taken sideways stand upright.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Scaling while reading spares memory for large photos. Smaller ones, and formats that cannot
    // tell their size beforehand, are read as they are. The height is kept at 1 or more, since a
    // very flat picture could round to 0.
    if (size.isValid() && size.width() > ChatMedia::decodeWidth)
        reader.setScaledSize(
            QSize(ChatMedia::decodeWidth, std::max(1, size.height() * ChatMedia::decodeWidth / size.width())));
    return reader.read();
}

}  // namespace

// The width is fixed by the caller and the height follows from the lowest tile, rounded up so that
// no row is cut. The given overlay becomes a child of the album.
PhotoAlbum::PhotoAlbum(ChatMedia* media, QList<ChatAttachment> photos, std::function<void(int)> onTap,
                       std::optional<double> progress, QWidget* overlay, int width, QWidget* parent)
    : QWidget(parent), media_(media), photos_(std::move(photos)), onTap_(std::move(onTap)), progress_(progress) {
    setObjectName(u"photoAlbum"_s);
    tiles_ = chatAlbumTiles(photos_, width);
    double height = 0;
    for (const ChatPhotoTile& t : tiles_) height = std::max(height, t.rect.bottom());
    setFixedSize(width, int(std::ceil(height)));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(mediaPick(u"Фото", u"Rasm"));
    // An arrived picture only needs a repaint, because the layout does not depend on it.
    if (media_) connect(media_->images(), &RemoteImages::arrived, this, [this] { update(); });
    // Until the first progress is known a spinner turns; above zero paintEvent() draws an arc
    // instead. Without a progress value neither appears.
    if (progress_ && *progress_ <= 0) {
        spinner_ = new Spinner(
            32, 3, [] { return QColor(Qt::white); }, this);
        spinner_->setObjectName(u"photoAlbumSpinner"_s);
    }
    if (overlay) {
        overlay_ = overlay;
        overlay_->setParent(this);
        overlay_->show();
    }
    // Called by hand because the children were created after the size was set; the handler does
    // not use its argument, so null is fine here.
    resizeEvent(nullptr);
}

void PhotoAlbum::tap(int index) {
    if (onTap_ && index >= 0 && index < photos_.size()) onTap_(index);
}

void PhotoAlbum::resizeEvent(QResizeEvent*) {
    if (spinner_) spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
    if (overlay_) {
        // The overlay's size has to be settled first, as its place in the bottom right corner is
        // worked out from it.
        overlay_->adjustSize();
        overlay_->move(width() - overlay_->width() - 6, height() - overlay_->height() - 6);
        overlay_->raise();
    }
}

void PhotoAlbum::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // A release in the gap between tiles matches none of them and does nothing.
    for (const ChatPhotoTile& t : tiles_)
        if (t.rect.contains(event->position())) {
            tap(t.index);
            return;
        }
}

// The layers go from back to front: placeholder, picture, broken mark, count of hidden photos,
// visibility badge. While a picture is still on its way the placeholder simply stays visible.
void PhotoAlbum::paintTile(QPainter& p, const ChatPhotoTile& tile) {
    const bool dark = ChatPalette::current().dark();
    const ChatAttachment& photo = photos_[tile.index];
    const QRectF r = tile.rect;
    p.fillRect(r, mediaPlaceholder(dark));
    bool broken = false;
    if (!photo.localPath.isEmpty()) {
        const QImage image = mediaLocalImage(photo.localPath);
        if (!image.isNull()) {
            // A local photo is fitted whole and centred, so the placeholder may show at its sides.
            const QSizeF fit = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(r.center() - QPointF(fit.width() / 2, fit.height() / 2), fit), image);
        }
    } else if (media_) {
        const std::optional<QUrl> url = chatPictureUrl(photo, media_->baseUrl());
        const QString address = url ? url->toString() : QString();
        if (url) {
            const QImage image = media_->images()->image(address);
            if (!image.isNull())
                drawFilledImage(&p, r, image, 0);
            else
                broken = media_->images()->hasFailed(address);
        }
    }
    if (broken) {
        p.setPen(ChatPalette(dark).mutedText());
        p.setFont(theme::iconFont(std::min(32, int(r.height() / 2))));
        p.drawText(r, Qt::AlignCenter, QString(QChar(icons::brokenImage)));
    }
    if (tile.extra > 0) {
        // The colour is alpha first: 0x80 darkens the photo by about half, so the white number
        // stays readable.
        p.fillRect(r, QColor::fromRgba(0x8015202B));
        p.setPen(Qt::white);
        p.setFont(theme::uiFont(18, QFont::DemiBold));
        p.drawText(r, Qt::AlignCenter, u"+"_s + QString::number(tile.extra));
    }
    // The badge shows words only where lockShowsWords() allows them for the tile's height. Without
    // words the pill is 23 wide: the 11 px icon and 6 on each side. The text width already
    // includes the 2 px before the label.
    if (photo.visibility == u"own_shop") {
        const bool words = lockShowsWords(r.height());
        const double inset = words ? 6 : 3;
        const QFont icon = theme::iconFont(11);
        const QFont text = theme::uiFont(11);
        const QString label = words ? mediaPick(u"Только вам", u"Faqat sizga") : QString();
        const double textWidth = words ? QFontMetricsF(text).horizontalAdvance(label) + 2 : 0;
        const double h = std::max(11.0, QFontMetricsF(text).height()) + 2;
        const QRectF pill(r.left() + inset, r.top() + inset, 6 + 11 + textWidth + 6, h);
        p.setPen(Qt::NoPen);
        p.setBrush(ChatPalette(dark).amberFill());
        p.drawRoundedRect(pill, h / 2, h / 2);
        p.setPen(ChatPalette(dark).amberText());
        p.setFont(icon);
        p.drawText(QRectF(pill.left() + 6, pill.top(), 11, h), Qt::AlignCenter, QString(QChar(icons::lock)));
        if (words) {
            p.setFont(text);
            p.drawText(QRectF(pill.left() + 6 + 11 + 2, pill.top(), textWidth, h), Qt::AlignVCenter | Qt::AlignLeft,
                       label);
        }
    }
}

void PhotoAlbum::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = width() >= 280 ? 12 : 8;
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), radius, radius);
    // The clip rounds the corners of the album as a whole, so the inner edges of the tiles stay
    // straight.
    p.setClipPath(clip);
    for (const ChatPhotoTile& t : tiles_) paintTile(p, t);
    if (progress_) {
        const QRectF circle(width() / 2.0 - 22, height() / 2.0 - 22, 44, 44);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0x6615202B));
        p.drawEllipse(circle);
        if (*progress_ > 0) {
            QPen pen(Qt::white, 3);
            pen.setCapStyle(Qt::RoundCap);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            const double share = std::min(1.0, *progress_);
            // Qt counts arcs in sixteenths of a degree, from three o'clock and anticlockwise.
            // Starting at 90 * 16 puts the beginning at the top, and the negative span runs
            // clockwise: a share of 0.25 gives -1440, a quarter turn.
            p.drawArc(circle.adjusted(7.5, 7.5, -7.5, -7.5), 90 * 16, -int(share * 360 * 16));
        }
    }
}

// Part seconds are dropped and minutes are not turned into hours: 65400 ms gives "1:05", an hour
// gives "60:00". A missing or negative duration gives "0:00".
QString chatVoiceDuration(std::optional<qint64> durationMs) {
    const qint64 seconds = std::max<qint64>(0, durationMs.value_or(0)) / 1000;
    return QString::number(seconds / 60) + u':' + QString::number(seconds % 60).rightJustified(2, u'0');
}

QString chatAudioOpenFailedText() { return l10n::tr(u"Не удалось открыть аудио", u"Audio faylni ochib bo'lmadi"); }

namespace {

// The tallest bar is barScale plus 3, which equals stripHeight in both forms: 21 + 3 = 24 and 13 +
// 3 = 16. Change them together, or loud bars will leave the strip.
struct VoiceGeometry {
    int button;
    int stripWidth;
    int stripHeight;
    int barScale;
};

VoiceGeometry voiceGeometry(bool compact) {
    return compact ? VoiceGeometry{28, 120, 16, 13} : VoiceGeometry{38, 150, 24, 21};
}

int voiceDurationLine() { return QFontMetrics(theme::uiFont(11)).height(); }

}  // namespace

VoiceContent::VoiceContent(ChatMedia* media, ChatAttachment attachment, bool unread, std::function<void()> onPlayed,
                           bool compact, QWidget* parent)
    : QWidget(parent),
      media_(media),
      attachment_(std::move(attachment)),
      unread_(unread),
      onPlayed_(std::move(onPlayed)),
      compact_(compact) {
    setObjectName(u"voiceContent"_s);
    levels_ = attachment_.waveform;
    // A message without a waveform gets 32 equal low bars. This also keeps the list from being
    // empty, which paintEvent() relies on when it divides by its size.
    if (levels_.isEmpty()) levels_ = QList<int>(32, 8);
    setToolTip(l10n::tr(u"Открыть в системном плеере", u"Tizim pleyerida ochish"));
    setAttribute(Qt::WA_Hover);
    setFixedSize(sizeHint());
}

// The strip and the duration line form a column beside the button, and the taller of the two sets
// the height. The compact form has no duration line. paintEvent() repeats this column sum to
// centre it, so both must change together.
QSize VoiceContent::sizeHint() const {
    const VoiceGeometry g = voiceGeometry(compact_);
    const int column = compact_ ? g.stripHeight : g.stripHeight + 2 + voiceDurationLine();
    return {g.button + 8 + g.stripWidth, std::max(g.button, column)};
}

// Used for painting and for hits, so the clickable area is the drawn button's bounding square.
QRectF VoiceContent::playRect() const {
    const VoiceGeometry g = voiceGeometry(compact_);
    return QRectF(0, (height() - g.button) / 2.0, g.button, g.button);
}

void VoiceContent::play() {
    const QPointer<VoiceContent> self(this);
    const std::optional<QUrl> target =
        media_ ? chatAttachmentTarget(attachment_, media_->baseUrl()) : std::optional<QUrl>();
    const bool opened = target && media_->open(*target);
    // The widget may be gone once the opener returns, so nothing of it is touched before this
    // check.
    if (!self) return;
    if (!opened) {
        showError(this, chatAudioOpenFailedText());
        return;
    }
    // onPlayed_ runs once per widget, on the first success. A failed opening leaves played_ unset,
    // so a later attempt can still report it. The callback comes last, after the state and the
    // repaint are done.
    if (played_) return;
    played_ = true;
    update();
    if (onPlayed_) onPlayed_();
}

void VoiceContent::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && playRect().contains(event->position())) {
        play();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void VoiceContent::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        setToolTip(l10n::tr(u"Открыть в системном плеере", u"Tizim pleyerida ochish"));
}

void VoiceContent::paintEvent(QPaintEvent*) {
    const bool dark = ChatPalette::current().dark();
    const VoiceGeometry g = voiceGeometry(compact_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF button = playRect();
    p.setPen(Qt::NoPen);
    p.setBrush(ChatPalette(dark).accent());
    p.drawEllipse(button);
    p.setPen(Qt::white);
    p.setFont(theme::iconFont(int(std::round(g.button * 0.6))));
    p.drawText(button, Qt::AlignCenter, QString(QChar(icons::play)));

    const int column = compact_ ? g.stripHeight : g.stripHeight + 2 + voiceDurationLine();
    const double top = (height() - column) / 2.0;
    const QRectF strip(g.button + 8, top, g.stripWidth, g.stripHeight);
    // Each level gets an equal slot with a 2 px bar in its middle: 32 levels on a 150 strip have
    // slots of about 4.7.
    const double slot = strip.width() / levels_.size();
    QColor bar = ChatPalette(dark).accentText();
    bar.setAlphaF(0.45);
    p.setPen(Qt::NoPen);
    p.setBrush(bar);
    for (int i = 0; i < levels_.size(); ++i) {
        const int level = std::clamp(levels_[i], 0, 31);
        const double h = level / 31.0 * g.barScale + 3;
        const double x = strip.left() + slot * i + slot / 2 - 1;
        p.drawRoundedRect(QRectF(x, strip.center().y() - h / 2, 2, h), 1, 1);
    }
    if (compact_) return;
    const QFont font = theme::uiFont(11);
    p.setFont(font);
    p.setPen(ChatPalette(dark).mutedText());
    const QString duration = chatVoiceDuration(attachment_.durationMs);
    const QRectF line(strip.left(), strip.bottom() + 2, strip.width(), voiceDurationLine());
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, duration);
    if (showsDot()) {
        // The dot follows the measured text, so it keeps its 5 px distance for "0:07" and "12:30"
        // alike.
        const double x = line.left() + QFontMetricsF(font).horizontalAdvance(duration) + 5;
        p.setPen(Qt::NoPen);
        p.setBrush(ChatPalette(dark).accentText());
        p.drawEllipse(QRectF(x, line.center().y() - 3, 6, 6));
    }
}

namespace {

// The viewer's page: black under the picture, the picture and its buttons over all of it.
class ChatPhotoViewerPage : public QWidget {
public:
    // The viewer becomes a child of the page, which keeps it at full size on every resize.
    ChatPhotoViewerPage(ImageViewer* viewer, QWidget* parent = nullptr) : QWidget(parent), viewer_(viewer) {
        setObjectName(u"chatPhotoViewer"_s);
        viewer_->setParent(this);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
    void resizeEvent(QResizeEvent*) override { viewer_->setGeometry(rect()); }

private:
    ImageViewer* viewer_;
};

}  // namespace

// Ends when the viewer is closed, or at once without an overlay host or media. The address is
// taken by value so that it belongs to the coroutine, and context and media are not used after the
// wait.
QCoro::Task<void> showChatPhotoViewer(QWidget* context, ChatMedia* media, QString url) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host || !media) co_return;
    const std::optional<QUrl> web = serviceFileUrl(url, media->baseUrl());
    ImageViewer::Options options;
    options.openTooltip = l10n::tr(u"Открыть в браузере / сохранить", u"Brauzerda ochish / saqlash");
    // The button can be pressed while the dialog is open and the media object already gone, so the
    // callback keeps a guarded pointer.
    const QPointer<ChatMedia> guard(media);
    options.onOpenOutside = [guard, web] {
        if (guard && web) guard->open(*web);
    };
    // An address that cannot be resolved still opens the viewer, with an empty URL and its outside
    // button disabled.
    auto* viewer = new ImageViewer(media->clock(), web.value_or(QUrl()), std::move(options));
    if (viewer->openButton()) viewer->openButton()->setEnabled(web.has_value());
    viewer->brokenMark()->setColor([] { return QColor(255, 255, 255, 138); });
    auto* page = new ChatPhotoViewerPage(viewer);
    // The page takes the whole layer: no frame, padding or margin, and width limits set to the
    // layer's own, so that the dialog's defaults do not narrow it.
    const QRect area = host->layerRect();
    page->setFixedSize(area.size());
    DialogOptions dialog;
    dialog.framed = false;
    dialog.padding = 0;
    dialog.margin = 0;
    dialog.width = area.width();
    dialog.minWidth = 0;
    dialog.maxWidth = area.width();
    OverlayDialog* opened = host->open(page, dialog);
    // The viewer only asks to be closed; dismissing the dialog is what completes the result
    // awaited below.
    QObject::connect(viewer, &ImageViewer::closeRequested, opened, &OverlayDialog::dismiss);
    co_await opened->result();
}
