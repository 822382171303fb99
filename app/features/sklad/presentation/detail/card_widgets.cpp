/*
 * Builds the display pieces of a product card together with the small text rules they rely on. The
 * free functions turn optional or raw service values into display text or into none, so callers
 * need no checks of their own. In the link card, the trailing widget, the action and the enabled
 * flag jointly decide what stands at the end of the row, and one private method recomputes that
 * after a change. The picture widget starts its download while it is constructed, and its painting
 * then follows two pieces of state: whether it is still loading and whether an image was decoded.
 */
#include "features/sklad/presentation/detail/card_widgets.h"

#include "core/network/plain_download.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/sklad/sklad_texts.h"
#include "shared/format/display_text.h"
#include "shared/format/trade_decimal.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QImageReader>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

// The tests are written as !(x > 0) so that NaN is refused along with zero and negatives, which
// also rules out a division by zero. Price 9 on cost 8 gives 12.5 and returns 13; price 7 on cost
// 8 gives -12.5 and returns -13.
std::optional<int> markupPercent(std::optional<double> price, std::optional<double> cost) {
    if (!cost || !(*cost > 0) || !price || !(*price > 0)) return std::nullopt;
    return int(std::round((*price - *cost) / *cost * 100));
}

// The sign is chosen after rounding: price 1002 on cost 1000 is 0.2 percent, rounds to 0 and reads
// "(0%)" without a plus. Negative numbers bring their own minus from QString::number.
std::optional<QString> markupNote(std::optional<double> price, std::optional<double> cost) {
    const std::optional<int> percent = markupPercent(price, cost);
    if (!percent) return std::nullopt;
    return u"("_s + (*percent >= 1 ? u"+"_s : QString()) + QString::number(*percent) + u"%)"_s;
}

// hasQuantity decides, not the amount, so a known quantity of zero is still printed as a number.
// The space is added only together with a unit, which keeps the text free of a trailing blank.
QString qtyWithUnit(const SkladProduct& product) {
    if (!product.hasQuantity) return u"\u2014"_s;
    QString text = format::formatTradeQuantity(product.quantity);
    const QString unit = product.unitLabel();
    if (!unit.isEmpty()) text += u' ' + unit;
    return text;
}

QString cardSomethingWrong() { return l10n::uzRu(u"Nimadir xato ketdi", u"Что-то пошло не так"); }

// An empty 422 message also falls back to the fixed text, so the user does not get a blank error.
QString cardFailureText(const ApiFailure& failure) {
    if (failure.statusCode == 422 && !failure.message.isEmpty()) return failure.message;
    return cardSomethingWrong();
}

// The formats are tried in turn and the first valid reading wins. A stamp without an offset is
// taken as local time, which is Qt's default. Missing, blank and unreadable text all give none.
std::optional<QDateTime> cardDate(const Json& o, const char* key) {
    const std::optional<QString> t = skladjson::text(o, key);
    if (!t || t->trimmed().isEmpty()) return std::nullopt;
    const QString text = t->trimmed();
    QDateTime d = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!d.isValid()) d = QDateTime::fromString(text, Qt::ISODate);
    if (!d.isValid()) d = QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_s);
    return d.isValid() ? std::optional<QDateTime>(d) : std::nullopt;
}

// ---- SkladLinkCard ----

SkladLinkCard::SkladLinkCard(char16_t glyph, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    frame_ = new CardFrame(this);
    frame_->setPadding(14);
    outer->addWidget(frame_);
    // The row holds the icon tile, the text column and the chevron, in that order. setTrailing()
    // counts on the chevron staying last.
    row_ = new QHBoxLayout();
    row_->setSpacing(12);
    frame_->body()->addLayout(row_);

    auto* tile = new QWidget(frame_);
    tile->setFixedSize(40, 40);
    auto* tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    icon_ = new IconWidget(
        glyph, 22, [] { return AppColors::primaryColor(); }, tile);
    tileLayout->addWidget(icon_, 0, Qt::AlignCenter);
    row_->addWidget(tile, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    title_ = plainLabel(u"emphasis"_s, frame_, true);
    subtitle_ = plainLabel(u"secondary"_s, frame_, true);
    // Hidden until setSubtitle() gets a text; a hidden label takes no room in the layout, so a
    // card with a title alone has no gap below it.
    subtitle_->hide();
    column->addWidget(title_);
    column->addWidget(subtitle_);
    extra_ = new QVBoxLayout();
    extra_->setSpacing(2);
    column->addLayout(extra_);
    row_->addLayout(column, 1);
    chevron_ = new IconWidget(
        0xe5cc, 22, [] { return AppTheme::colors().secondaryText; }, frame_);
    row_->addWidget(chevron_, 0, Qt::AlignVCenter);
    chevron_->hide();
    connect(frame_, &CardFrame::clicked, this, [this] { tap(); });
    // The tinted square behind the icon.
    struct TilePaint : QObject {
        using QObject::QObject;
        // Paints the square before the tile's own paint handling. Returning false lets the event
        // go on to the tile; the icon is a child widget and is drawn on top.
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                auto* w = static_cast<QWidget*>(o);
                QPainter p(w);
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(withAlpha(AppColors::primaryColor(), 0.1));
                p.drawRoundedRect(QRectF(w->rect()), 10, 10);
            }
            return false;
        }
    };
    // The filter is a child of the tile, so the two are destroyed together.
    tile->installEventFilter(new TilePaint(tile));
}

void SkladLinkCard::setTitle(const QString& title) { title_->setText(format::displayText(title)); }

// Leaving out the role returns the label to "secondary" rather than keeping the role of an earlier
// call. The property must be set before repolish(), because Qt does not restyle a widget by itself
// when a dynamic property changes.
void SkladLinkCard::setSubtitle(const QString& subtitle, const QString& role) {
    subtitle_->setText(format::displayText(subtitle));
    subtitle_->setProperty("role", role.isEmpty() ? u"secondary"_s : role);
    repolish(subtitle_);
    subtitle_->setVisible(!subtitle.isEmpty());
}

// The card takes over the widget: it is reparented to the frame, and a later call with another
// widget or with null schedules it for deletion. Passing the current widget again must return
// early, or it would be deleted while still in use.
void SkladLinkCard::setTrailing(QWidget* trailing) {
    if (trailing_ == trailing) return;
    if (trailing_) trailing_->deleteLater();
    trailing_ = trailing;
    if (trailing_) {
        trailing_->setParent(frame_);
        // Inserts just before the chevron: with tile, column and chevron the count is 3, so the
        // widget goes to index 2.
        row_->insertWidget(row_->count() - 1, trailing_, 0, Qt::AlignVCenter);
        // setParent() hides a widget, so it has to be shown again explicitly.
        trailing_->show();
    }
    updateEnd();
}

void SkladLinkCard::setGlyph(char16_t glyph) { icon_->setGlyph(glyph); }

void SkladLinkCard::setAction(std::function<void()> action) {
    action_ = std::move(action);
    updateEnd();
}

void SkladLinkCard::setCardEnabled(bool enabled) {
    enabled_ = enabled;
    updateEnd();
}

bool SkladLinkCard::isTappable() const { return action_ && enabled_; }

// Checks again by itself because it is public and can be called without a click on the frame.
void SkladLinkCard::tap() {
    if (isTappable()) action_();
}

// Has to run after a change of trailing_, action_ or enabled_, as it derives the whole end state
// from them. A trailing widget replaces the chevron but leaves the card clickable. The arrow
// cursor is set last so that it has the final word on a disabled card.
void SkladLinkCard::updateEnd() {
    frame_->setClickable(isTappable());
    chevron_->setVisible(!trailing_ && isTappable());
    if (!enabled_) frame_->setCursor(Qt::ArrowCursor);
}

// ---- ProductDetailRow ----

ProductDetailRow::ProductDetailRow(const QString& label, const QString& value, std::optional<QString> note,
                                   bool noteNegative, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(8);
    label_ = plainLabel(u"secondary"_s, this);
    label_->setText(label);
    row->addWidget(label_, 1);
    value_ = plainLabel(u"strong"_s, this);
    value_->setText(format::displayText(value));
    row->addWidget(value_);
    if (note) {
        note_ = plainLabel(noteNegative ? u"negativeNote"_s : u"positiveNote"_s, this);
        note_->setText(*note);
        row->addWidget(note_);
    }
    // The action is fixed at construction, so the edit mark and the hand cursor are decided once
    // here and need no later update.
    if (onTap_) {
        row->addWidget(new IconWidget(
            icons::edit, 16, [] { return AppColors::primaryColor(); }, this));
        setCursor(Qt::PointingHandCursor);
    }
}

// The tap counts when the left button is released inside the row, so dragging off before letting
// go cancels it. The callback runs last, after the base handler, and nothing of the row is touched
// after it.
void ProductDetailRow::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && onTap_ && rect().contains(event->position().toPoint())) onTap_();
}

// ---- ProductPicture ----

ProductPicture::ProductPicture(ProviderContainer& container, std::optional<QString> url, int radius,
                               char16_t placeholder, int placeholderSize, QWidget* parent)
    : QWidget(parent), radius_(radius), placeholder_(placeholder), placeholderSize_(placeholderSize) {
    // Without a valid http or https address nothing is fetched; loading_ stays false and the first
    // paint already shows the placeholder.
    const QUrl parsed(url.value_or(QString()));
    if (!url || url->isEmpty() || !parsed.isValid() || (parsed.scheme() != u"http" && parsed.scheme() != u"https"))
        return;
    loading_ = true;
    spinner_ = new Spinner(28, 3, {}, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(spinner_, 0, Qt::AlignCenter);
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + u"/bexlora-products"_s;
    QDir().mkpath(dir);
    // Named by the address's hash, never by the server, with no extension anything would run;
    // one file per picture widget, as two of them may fetch the same address at once.
    const QString target =
        dir + u'/' + QString::fromLatin1(QCryptographicHash::hash(url->toUtf8(), QCryptographicHash::Sha256).toHex()) +
        u'-' + QString::number(quintptr(this), 16) + u".img"_s;
    spawn(plainDownload(container.read(clockProvider), *url, target), this, [this](ApiResult<QString> result) {
        if (result.isSuccess()) {
            QImageReader reader(result.data());
            // Applies the orientation stored in the picture's metadata, which QImageReader ignores
            // by default.
            reader.setAutoTransform(true);
            // A file that cannot be decoded gives a null image, so it ends in the placeholder just
            // as a failed download does.
            image_ = reader.read();
            QFile::remove(result.data());
        }
        // Must be cleared before the repaint, since paintEvent() draws no placeholder while it is
        // set.
        loading_ = false;
        if (spinner_) spinner_->hide();
        update();
    });
}

void ProductPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), radius_, radius_);
    p.setClipPath(clip);
    if (!image_.isNull()) {
        // The picture is enlarged or shrunk until it covers the box, then centred, and the clip
        // cuts the overhang. A 200x100 image in a 50x50 box becomes 100x50 and is drawn at x = (50
        // - 100) / 2 = -25, losing 25 pixels on each side.
        const QImage scaled = image_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawImage((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
        return;
    }
    p.fillRect(rect(), withAlpha(AppColors::muted(), 0.15));
    // While loading, only the tinted ground is painted here; the spinner is a child widget and
    // draws itself above it.
    if (loading_) return;
    p.setPen(AppTheme::colors().secondaryText);
    p.setFont(theme::iconFont(placeholderSize_));
    p.drawText(rect(), Qt::AlignCenter, QString(QChar(placeholder_)));
}
