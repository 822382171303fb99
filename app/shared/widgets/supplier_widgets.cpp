/*
 * Draws a supplier's round avatar and turns supplier and transaction values into display text. The
 * drawing is a free function that works on any painter; the SupplierAvatar widget wraps it, asks
 * RemoteImages for the picture at each paint and repaints when that picture arrives, with the
 * name's first letter standing in until then. The text helpers pass on values they do not
 * recognise, so an unexpected one is still shown.
 */
#include "shared/widgets/supplier_widgets.h"

#include "core/network/parse_date.h"
#include "shared/format/date_format.h"
#include "shared/format/phone.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/remote_images.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;

QString supplierAvatarLetter(const std::optional<QString>& name) {
    const QString trimmed = name.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) return u"?"_s;
    // Cut at a grapheme boundary, not after one QChar, which could split a surrogate pair or drop
    // a combining accent. A missing or blank name has already given "?".
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = graphemes.toNextBoundary();
    return trimmed.left(end > 0 ? end : 1).toUpper();
}

// The prefix covers https as well; it is case-sensitive, and an address that fails it is never
// asked of RemoteImages by the widget.
bool supplierAvatarFetches(const std::optional<QString>& imageUrl) { return imageUrl && imageUrl->startsWith(u"http"); }

void paintSupplierAvatar(QPainter* p, QPointF centre, qreal radius, const SupplierAvatarLook& look,
                         const QImage& image) {
    // The painter's font, pen and brush are all changed below, so the caller gets its own state
    // back at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    const QColor primary = AppColors::primaryColor();
    p->setPen(Qt::NoPen);
    p->setBrush(withAlpha(primary, 0.10));
    p->drawEllipse(circle);
    if (!image.isNull()) {
        drawFilledImage(p, circle, image, radius);
    } else {
        QFont letter = p->font();
        // The letter scales with the circle: radius 20 gives 18 px, while radius 8 would give 7
        // and is held at 8.
        letter.setPixelSize(std::max(8, int(radius * 0.9)));
        letter.setWeight(QFont::DemiBold);
        p->setFont(letter);
        p->setPen(primary);
        p->drawText(circle, Qt::AlignCenter, supplierAvatarLetter(look.name));
    }
    // Radius 20 gives a mark of 14; below a radius of about 11.4 the minimum of 8 takes over.
    const qreal mark = std::max<qreal>(8, radius * 0.7);
    if (look.verified) {
        // The badge on a surface-coloured disc, so that it reads over a picture too.
        const QRectF badge(circle.right() - mark * 0.8, circle.bottom() - mark * 0.8, mark, mark);
        p->setPen(Qt::NoPen);
        p->setBrush(Qt::white);
        p->drawEllipse(badge);
        p->setFont(theme::iconFont(int(mark)));
        p->setPen(primary);
        p->drawText(badge, Qt::AlignCenter, QString(QChar(icons::verified)));
    }
    if (look.unseen) {
        // Radius 20 gives a dot of 8, radius 12 the minimum of 6. It sits at the top right, clear
        // of the badge at the bottom right, as both may be shown.
        const qreal dot = std::max<qreal>(6, radius * 0.4);
        p->setPen(QPen(Qt::white, 1.5));
        p->setBrush(AppColors::errorColor());
        p->drawEllipse(QRectF(circle.right() - dot, circle.top(), dot, dot));
    }
    p->restore();
}

SupplierAvatar::SupplierAvatar(SupplierAvatarLook look, qreal radius, QWidget* parent)
    : QWidget(parent), look_(std::move(look)), radius_(radius) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    retranslate();
}

void SupplierAvatar::setImages(RemoteImages* images) {
    images_ = images;
    if (images_)
        connect(images_, &RemoteImages::arrived, this, [this](const QString& url) {
            // The signal comes for every picture that arrives, so an avatar repaints only for its
            // own; without an address it never matches.
            if (look_.imageUrl == url) update();
        });
    update();
}

QSize SupplierAvatar::sizeHint() const {
    // Two spare pixels leave one on each side for the smoothed edge: radius 20 gives 42.
    const int side = int(std::ceil(2 * radius_)) + 2;
    return {side, side};
}

void SupplierAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QImage image = images_ && supplierAvatarFetches(look_.imageUrl) ? images_->image(*look_.imageUrl) : QImage();
    paintSupplierAvatar(&p, QRectF(rect()).center(), radius_, look_, image);
}

void SupplierAvatar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The tooltip is stored as finished text, so it has to be set again in the new language.
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void SupplierAvatar::retranslate() {
    setToolTip(look_.verified ? l10n::tr(u"Пользователь Bexlora", u"Bexlora foydalanuvchisi") : QString());
}

QString paymentMethodLabel(const std::optional<QString>& method) {
    if (!method || method->isEmpty()) return u"—"_s;
    // Each method is known by an Uzbek and an English code where it has both; the comparison is
    // exact, and any other code is returned as it is.
    const QString& m = *method;
    if (m == u"naqd" || m == u"cash") return l10n::tr(u"Наличные", u"Naqd");
    if (m == u"karta" || m == u"card") return l10n::tr(u"Карта", u"Karta");
    if (m == u"terminal") return l10n::tr(u"Терминал", u"Terminal");
    if (m == u"bank_hisob" || m == u"bank_account") return l10n::tr(u"Банковский счёт", u"Bank hisob");
    if (m == u"nasiya") return l10n::tr(u"В долг", u"Nasiya");
    return m;
}

QString supplierTxTypeLabel(bool isIncome) {
    return isIncome ? l10n::tr(u"Приход", u"Kirim") : l10n::tr(u"Расход", u"Chiqim");
}

QString localizedSupplierTxDescription(const QString& description) {
    // Anchored on the whole text: a plain "$" would also match before a final line break.
    static const QRegularExpression confirmation(
        QRegularExpression::anchoredPattern(u"Transaction confirmation #([0-9]+) - (debt|repayment) from (.+)"_s));
    const QRegularExpressionMatch m = confirmation.match(description);
    if (!m.hasMatch()) return description;
    // A debt counts as income and a repayment as expense: "Transaction confirmation #12 - debt
    // from Savdo" becomes "Tranzaksiya tasdig‘i #12 — Savdo: kirim" in Uzbek.
    const bool income = m.captured(2) == u"debt";
    if (l10n::isRussian())
        return u"Подтверждение транзакции №"_s + m.captured(1) + u" — "_s + m.captured(3) +
               (income ? u": приход"_s : u": расход"_s);
    return u"Tranzaksiya tasdig‘i #"_s + m.captured(1) + u" — "_s + m.captured(3) +
           (income ? u": kirim"_s : u": chiqim"_s);
}

QString formatDateText(const std::optional<QString>& text, bool withTime) {
    if (!text || text->isEmpty()) return u"—"_s;
    const std::optional<QDateTime> parsed = parseDate(QStringView(*text));
    // Text that cannot be parsed is shown unchanged rather than hidden behind a dash.
    if (!parsed) return *text;
    // A bare date has no time to show: "00:00" would read as midnight.
    const bool dateOnly = text->trimmed().size() == 10;
    return withTime && !dateOnly ? format::formatDateTime(*parsed) : format::formatDate(*parsed);
}

// A missing phone is handled as an empty one.
QString localDigits(const std::optional<QString>& phone) { return phone::localUzDigits(phone.value_or(QString())); }
