/*
 * Draws the video rows, keeps the list in step with its provider and sets it in a scrolling page.
 * The list subscribes to guidanceVideosProvider, and each change runs render(), which chooses
 * between spinner, error, empty text and rows and builds the rows anew. A row only reports a
 * click; the list ties that signal to openGuidanceVideo() with the row's address. A LanguageChange
 * event renders the list again and resets the page's heading.
 */
#include "features/guidance/presentation/guidance_videos_page.h"

#include "core/state/container.h"
#include "core/storage/local_storage_provider.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/spinner.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr char16_t playGlyph = 0xe038;  // play_circle_filled
}  // namespace

// ---- GuidanceVideoRow ----

GuidanceVideoRow::GuidanceVideoRow(const GuidanceVideo& video, const QString& lang, QWidget* parent)
    : QWidget(parent), video_(video) {
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    emoji_ = new QLabel(this);
    // The text comes from the service. Without a fixed format QLabel guesses, and would render a
    // text that looks like markup as rich text.
    emoji_->setTextFormat(Qt::PlainText);
    QFont emojiFont = font();
    emojiFont.setPixelSize(24);
    emoji_->setFont(emojiFont);
    emoji_->setText(video.emoji);
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    title_->setFont(theme::uiFont(15, QFont::DemiBold));
    title_->setText(video.titleFor(lang));
    row->addWidget(emoji_);
    // The stretch gives the title all spare width, which pushes the two icons to the right edge.
    row->addWidget(title_, 1);
    row->addWidget(new IconWidget(
        playGlyph, 22, [] { return QColor(0xFF, 0, 0); }, this));
    row->addWidget(new IconWidget(
        icons::openInNew, 14, [] { return AppTheme::colors().secondaryText; }, this));
}

void GuidanceVideoRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Read at each paint, so a changed theme shows with the next repaint. The alpha is set on a
    // copy.
    QColor fill = AppTheme::colors().outline;
    fill.setAlphaF(0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

void GuidanceVideoRow::mousePressEvent(QMouseEvent* event) {
    // A press of another button clears the flag, so its release cannot count as a click.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void GuidanceVideoRow::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that got the press even if the pointer has left it.
    // Pressing on a row, dragging off and letting go therefore has to be ruled out by position.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    // Emitted last, so no member is touched after the handlers have run.
    if (click) emit clicked();
}

// ---- GuidanceVideosList ----

GuidanceVideosList::GuidanceVideosList(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    spinner_ = new Spinner(36, 4, {}, this);
    column->addWidget(spinner_, 0, Qt::AlignCenter);
    // Retry changes no widget itself: the invalidated provider reports its new state, and the
    // subscription below calls render().
    error_ = new ErrorView(
        QString(), [this] { container_.invalidate(guidanceVideosProvider); }, this);
    column->addWidget(error_);
    empty_ = new QLabel(this);
    empty_->setTextFormat(Qt::PlainText);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setProperty("role", u"secondary"_s);
    column->addWidget(empty_);
    rowsBox_ = new QWidget(this);
    rowsLayout_ = new QVBoxLayout(rowsBox_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(8);
    column->addWidget(rowsBox_);

    subs_ += container_.listen(guidanceVideosProvider, [this] { render(); });
    // Shows the present state without waiting for a change. It must follow the creation of every
    // widget above, since render() touches them.
    render();
}

GuidanceVideosList::~GuidanceVideosList() = default;

QList<GuidanceVideoRow*> GuidanceVideosList::rows() const {
    // No second list is kept: the rows are the direct children of rowsBox_, in the order render()
    // created them, and a deleted row drops out by itself.
    return rowsBox_->findChildren<GuidanceVideoRow*>(QString(), Qt::FindDirectChildrenOnly);
}

void GuidanceVideosList::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}

void GuidanceVideosList::render() {
    const AsyncValue<GuidanceVideos> v = container_.read(guidanceVideosProvider);
    const GuidanceVideos* videos = v.valueIf();
    // A value wins over an error: if the state holds both, the rows stay. With neither, the
    // spinner shows, so exactly one of the four views is visible.
    const bool failed = !videos && v.hasError();
    spinner_->setVisible(!videos && !failed);
    error_->setVisible(failed);
    if (failed) {
        const QString message = v.error().message;
        error_->setMessage(message.isEmpty() ? l10n::tr(u"Не удалось загрузить", u"Yuklab bo'lmadi") : message);
    }
    empty_->setVisible(videos && videos->isEmpty());
    empty_->setText(l10n::tr(u"Нет видеоруководств", u"Video qo'llanmalar yo'q"));

    // rows() returns its own list, so deleting while looping is fine. Deleting at once, not later,
    // also takes each row out of the layout before new ones come.
    for (GuidanceVideoRow* row : rows()) delete row;
    rowsBox_->setVisible(videos && !videos->isEmpty());
    // The old rows are already gone here, so a loading or failed state leaves none behind.
    if (!videos) return;
    const QString lang = container_.read(localStorageProvider).getLang();
    const UrlOpener opener = container_.read(urlOpenerProvider);
    for (const GuidanceVideo& video : *videos) {
        auto* row = new GuidanceVideoRow(video, lang, rowsBox_);
        // The lambda holds copies of the opener and the address, because the videos belong to a
        // local value that ends with this call.
        connect(row, &GuidanceVideoRow::clicked, this,
                [opener, url = video.youtubeUrl] { openGuidanceVideo(url, opener); });
        rowsLayout_->addWidget(row);
    }
}

// ---- GuidanceVideosPage ----

GuidanceVideosPage::GuidanceVideosPage(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // The content follows the width of the view, so long titles wrap instead of running out
    // sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    heading_ = new QLabel(content);
    heading_->setTextFormat(Qt::PlainText);
    heading_->setFont(theme::uiFont(24, QFont::DemiBold));
    column->addWidget(heading_, 0, Qt::AlignLeft);
    auto* card = new CardFrame(content);
    card->setMaximumWidth(720);
    list_ = new GuidanceVideosList(container, card);
    card->body()->addWidget(list_);
    // Maximum keeps the card no taller than its content; the stretch at the end of the column
    // takes the spare height.
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* cardRow = new QHBoxLayout();
    // At 100 to 1 the card takes nearly all the width until its limit of 720; beyond that the
    // stretch takes the rest. In a row 952 wide, 232 stay empty on the right.
    cardRow->addWidget(card, 100);
    cardRow->addStretch(1);
    column->addLayout(cardRow);
    column->addStretch(1);
    scroll->setWidget(content);
    retranslate();
}

void GuidanceVideosPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void GuidanceVideosPage::retranslate() { heading_->setText(l10n::tr(u"Видеоруководства", u"Video qo'llanmalar")); }
