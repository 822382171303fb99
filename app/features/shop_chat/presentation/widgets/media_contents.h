#pragma once
// Photos and voice notes of chat messages: the album of a message's photos (also one photo at a
// time for a ledger card's thumbnails), the full-window photo viewer, and the voice note that
// opens in the system's player.
//
// Addresses from the service reach the system's opener only as http or https (a relative one is
// joined to the service's base); the one other thing opened is the program's own local file of
// a photo or note still being sent. "file:" from the service and custom schemes never are.
#include "features/shop_chat/data/shop_chat_models.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class Clock;
class ProviderContainer;
class RemoteImages;
class Spinner;

// What the media views of one conversation share: the pictures (fetched once, decoded at 600 px)
// and the way an address is opened outside the program.
class ChatMedia : public QObject {
    Q_OBJECT
public:
    static constexpr int decodeWidth = 600;

    explicit ChatMedia(ProviderContainer& container, QObject* parent = nullptr);

    ProviderContainer& container() const { return container_; }
    Clock& clock() const;
    RemoteImages* images() const { return images_; }
    QString baseUrl() const;
    // Through the container's opener; false when the platform refused.
    bool open(const QUrl& url) const;

private:
    ProviderContainer& container_;
    RemoteImages* images_ = nullptr;
};

// Where an attachment may be opened: its local file while its message is being sent, else its
// `url` when that is a web address (relative ones joined to baseUrl); nothing otherwise.
std::optional<QUrl> chatAttachmentTarget(const ChatAttachment& attachment, const QString& baseUrl);
// The picture a tile shows from the network: the thumbnail, else the full address; as a web
// address only.
std::optional<QUrl> chatPictureUrl(const ChatAttachment& attachment, const QString& baseUrl);

// The height of a lone photo in an album `width` wide: square below 280, else by its aspect
// ratio (4:3 without sizes, a zero height read as 1) held between 120 and 340.
int chatSinglePhotoHeight(const ChatAttachment& photo, int width);

// One photo's place in an album.
struct ChatPhotoTile {
    int index = 0;  // in the album's photos
    QRectF rect;
    int extra = 0;  // photos beyond the shown ones, drawn on the last tile when above 0
    bool operator==(const ChatPhotoTile&) const = default;
};
// Up to six photos laid out in `width`: one, two side by side, one beside a column of two, or
// rows of two 120 high.
QList<ChatPhotoTile> chatAlbumTiles(const QList<ChatAttachment>& photos, int width);

class PhotoAlbum : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxShown = 6;

    // media may be null (placeholders only). overlay, when given, becomes a child laid over the
    // lower right corner. progress: an upload under way (0 or below spins without a value).
    PhotoAlbum(ChatMedia* media, QList<ChatAttachment> photos, std::function<void(int)> onTap,
               std::optional<double> progress, QWidget* overlay, int width, QWidget* parent = nullptr);

    const QList<ChatPhotoTile>& tiles() const { return tiles_; }
    QWidget* overlay() const { return overlay_; }
    Spinner* spinner() const { return spinner_; }
    // Whether a tile of this height shows the words beside the lock of a private photo.
    static bool lockShowsWords(qreal tileHeight) { return tileHeight > 80; }
    // Taps the photo at that index, as a click would.
    void tap(int index);

    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintTile(QPainter& p, const ChatPhotoTile& tile);

    QPointer<ChatMedia> media_;
    QList<ChatAttachment> photos_;
    std::function<void(int)> onTap_;
    std::optional<double> progress_;
    QList<ChatPhotoTile> tiles_;
    QWidget* overlay_ = nullptr;
    Spinner* spinner_ = nullptr;
};

// "m:ss" of a duration in milliseconds (none reads 0:00).
QString chatVoiceDuration(std::optional<qint64> durationMs);

class VoiceContent : public QWidget {
    Q_OBJECT
public:
    VoiceContent(ChatMedia* media, ChatAttachment attachment, bool unread, std::function<void()> onPlayed, bool compact,
                 QWidget* parent = nullptr);

    bool played() const { return played_; }
    bool showsDot() const { return unread_ && !played_ && !compact_; }
    bool compact() const { return compact_; }
    // The levels drawn: the waveform, or 32 of 8 without one.
    const QList<int>& levels() const { return levels_; }
    QRectF playRect() const;
    // What the play button does: opens the note outside; a first success marks it played.
    void play();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPointer<ChatMedia> media_;
    ChatAttachment attachment_;
    bool unread_;
    std::function<void()> onPlayed_;
    bool compact_;
    bool played_ = false;
    QList<int> levels_;
};

QString chatAudioOpenFailedText();

// The photo of `url` over the whole window on black, fitted and zoomable, with a button that
// opens the address outside (disabled unless it is a web address) and one that closes. Completes
// when the viewer has closed; nothing happens without an in-window layer.
QCoro::Task<void> showChatPhotoViewer(QWidget* context, ChatMedia* media, QString url);
