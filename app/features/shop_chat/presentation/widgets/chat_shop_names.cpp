/*
 * Decides which name stands for an author or a quoted author, and draws the pill that says a chat
 * began or ended. The two shop names live in one object attached to the conversation widget, and
 * widgets below it find that object by climbing their parents. A pill looks it up when shown, then
 * follows its change signal to measure and paint itself again. Where no such object is found, the
 * names carried by the message itself are used.
 */
#include "features/shop_chat/presentation/widgets/chat_shop_names.h"

#include "features/shop_chat/data/shop_chat_models.h"
#include "features/shop_chat/presentation/widgets/chat_formatters.h"
#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "shared/l10n/l10n.h"
#include "theme/app_theme.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

using namespace Qt::StringLiterals;

namespace {
// install() writes this dynamic property and maybeOf() reads it, so both depend on the same key.
constexpr const char* shopNamesProperty = "bexloraChatShopNames";

// A name made of spaces alone counts as missing, so the lookups below move on to the next choice.
bool notBlank(const QString& text) { return !text.trimmed().isEmpty(); }
bool notBlank(const std::optional<QString>& text) { return text && notBlank(*text); }
}  // namespace

// The conversation is the QObject parent, so the names are destroyed with it.
ChatShopNames::ChatShopNames(QWidget* conversation) : QObject(conversation) {}

ChatShopNames* ChatShopNames::install(QWidget* conversation, const QString& myShopName,
                                      const QString& partnerShopName) {
    // A widget without the property gives null. A second call reuses the object already there, so
    // pills connected to it keep receiving its signal.
    auto* names = conversation->property(shopNamesProperty).value<ChatShopNames*>();
    if (!names) {
        names = new ChatShopNames(conversation);
        conversation->setProperty(shopNamesProperty, QVariant::fromValue(names));
    }
    names->setNames(myShopName, partnerShopName);
    return names;
}

ChatShopNames* ChatShopNames::maybeOf(const QWidget* widget) {
    // The search begins at the widget itself and the nearest holder wins.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* names = w->property(shopNamesProperty).value<ChatShopNames*>()) return names;
    }
    return nullptr;
}

void ChatShopNames::setNames(const QString& myShopName, const QString& partnerShopName) {
    // Setting the same pair again stays silent, which spares the listeners a needless layout and
    // repaint.
    if (myShopName == myShopName_ && partnerShopName == partnerShopName_) return;
    myShopName_ = myShopName;
    partnerShopName_ = partnerShopName;
    // Sent after both fields are stored, because the listeners read the names back at once.
    emit changed();
}

// The order is the shop name on the author, then the conversation's name for that side, then the
// person's name. A message of mine with no shop name shows myShopName_ if that is not blank, else
// author.name, which is returned even when empty.
QString ChatShopNames::author(const ChatShopNames* names, const ChatAuthor& author, bool mine) {
    if (notBlank(author.shopName)) return *author.shopName;
    if (names) {
        const QString& own = mine ? names->myShopName_ : names->partnerShopName_;
        if (notBlank(own)) return own;
    }
    return author.name;
}

QString ChatShopNames::author(const QWidget* context, const ChatAuthor& author, bool mine) {
    return ChatShopNames::author(maybeOf(context), author, mine);
}

// Here side is true for a quote of mine and false for the partner's; an empty value skips the
// conversation's names and goes straight to the quoted author's name.
QString ChatShopNames::reply(const ChatShopNames* names, const ChatReplyRef& quoted, std::optional<bool> side) {
    if (notBlank(quoted.authorShopName)) return *quoted.authorShopName;
    // A quote that does not say its side never borrows a shop name.
    if (names && side) {
        const QString& own = *side ? names->myShopName_ : names->partnerShopName_;
        if (notBlank(own)) return own;
    }
    return quoted.authorName;
}

QString ChatShopNames::reply(const QWidget* context, const ChatReplyRef& quoted, std::optional<bool> side) {
    return ChatShopNames::reply(maybeOf(context), quoted, side);
}

namespace {
// The three pieces stay apart so that painting can shorten one of them and leave the others whole.
struct PillParts {
    QString head;
    QString name;
    QString time;
};

PillParts servicePillParts(const ChatMessage& message, const ChatShopNames* names) {
    // Only "chat_ended" gets the closing text; any other kind reads as a start.
    return {message.kind == u"chat_ended" ? l10n::tr(u"Чат завершён", u"Chat yakunlandi")
                                          : l10n::tr(u"Чат начат", u"Chat boshlandi"),
            ChatShopNames::author(names, message.author, message.mine), ChatFormat::time(message.createdAt)};
}
}  // namespace

// The full, unshortened text, used both for the accessible name and for measuring the pill.
QString servicePillText(const ChatMessage& message, const ChatShopNames* names) {
    const PillParts parts = servicePillParts(message, names);
    return parts.head + u" · "_s + parts.name + u" · "_s + parts.time;
}

namespace {
// A narrow pill cuts the shop's name: what happened and when stay whole. A text as wide as its
// room goes whole: eliding measures it unrounded and would cut one the pill was sized for.
QString fittedPillText(const PillParts& parts, const QFontMetrics& fm, int width) {
    const QString lead = parts.head + u" · "_s;
    const QString tail = u" · "_s + parts.time;
    const QString whole = lead + parts.name + tail;
    if (fm.horizontalAdvance(whole) <= width) return whole;
    // With a lead of 60, a tail of 40 and a width of 150, the name gets 50. In a width of 70 the
    // room is -30, and the branch for very narrow pills takes over.
    const int room = width - fm.horizontalAdvance(lead) - fm.horizontalAdvance(tail);
    if (room >= fm.horizontalAdvance(QChar(0x2026)))
        return lead + fm.elidedText(parts.name, Qt::ElideRight, room) + tail;
    // Not even an ellipsis fits beside the lead, so the name is left out and the head is cut
    // instead: in the 70 above it gets 70 - 40 = 30. The floor of 0 covers a tail wider than the
    // pill.
    return fm.elidedText(parts.head, Qt::ElideRight, std::max(0, width - fm.horizontalAdvance(tail))) + tail;
}
}  // namespace

struct ServicePill::Impl {
    ChatMessage message;
    // A guarded pointer, since the conversation owns the names and they can be destroyed while the
    // pill still holds them.
    QPointer<ChatShopNames> names;
    QMetaObject::Connection watch;
};

namespace {
constexpr int pillPadX = 12;
constexpr int pillPadY = 4;
constexpr int pillMargin = 6;
// Measuring and painting both use this font, so the text drawn is as wide as the text measured.
// The colour passed in has no effect, as only the font is kept.
QFont servicePillFont() { return chatText(Qt::white, 11).font; }
}  // namespace

ServicePill::ServicePill(const ChatMessage& message, QWidget* parent) : QWidget(parent), d(new Impl{message, {}, {}}) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Names are found only if the parent given here already sits in the conversation; showEvent()
    // sets the accessible name again once they are.
    setAccessibleName(text());
}

ServicePill::~ServicePill() { delete d; }

QString ServicePill::text() const { return servicePillText(d->message, ChatShopNames::maybeOf(this)); }

QSize ServicePill::sizeHint() const {
    const QFontMetrics fm(servicePillFont());
    // A text 100 wide in a font 14 high asks for 124 by 34: 12 of padding on either side, then 4
    // of padding and 6 of outer margin both above and below.
    return {fm.horizontalAdvance(text()) + 2 * pillPadX, fm.height() + 2 * pillPadY + 2 * pillMargin};
}

// The width leaves the text out, so a narrow column can squeeze the pill and the name is shortened
// in painting.
QSize ServicePill::minimumSizeHint() const {
    const QFontMetrics fm(servicePillFont());
    return {2 * pillPadX, fm.height() + 2 * pillPadY + 2 * pillMargin};
}

void ServicePill::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Follow the names once we know which conversation we sit in.
    ChatShopNames* names = ChatShopNames::maybeOf(this);
    // Showing the pill again under the same conversation connects nothing twice. After a move to
    // another one, the old connection is dropped before the new names are followed.
    if (names != d->names) {
        disconnect(d->watch);
        d->names = names;
        if (names) {
            // The pill is the context object, so Qt ends the connection when the pill is
            // destroyed.
            d->watch = connect(names, &ChatShopNames::changed, this, [this] {
                setAccessibleName(text());
                updateGeometry();
                update();
            });
        }
        setAccessibleName(text());
        updateGeometry();
    }
}

void ServicePill::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The head text depends on the language, so its width can change and the size hint has to be
    // asked for again along with the repaint.
    if (event->type() == QEvent::LanguageChange || isThemeChange(event)) {
        setAccessibleName(text());
        updateGeometry();
        update();
    }
}

void ServicePill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = servicePillFont();
    const QFontMetrics fm(font);
    const QRect inner = rect().adjusted(0, pillMargin, 0, -pillMargin);
    // The pill hugs its text and is centred in the widget: in 300 of width, a text of 100 gives a
    // pill of 124 starting at x = 88. It never grows wider than the widget.
    const int width = qMin(inner.width(), fm.horizontalAdvance(text()) + 2 * pillPadX);
    const QRect pill(inner.x() + (inner.width() - width) / 2, inner.y(), width, inner.height());
    p.setPen(Qt::NoPen);
    p.setBrush(ChatPalette::current().servicePillFill());
    // A radius of half the height makes the ends full half circles.
    p.drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
    p.setFont(font);
    p.setPen(Qt::white);
    const QRect textRect = pill.adjusted(pillPadX, 0, -pillPadX, 0);
    const PillParts parts = servicePillParts(d->message, ChatShopNames::maybeOf(this));
    // Taking the padding off again leaves exactly the measured text width when the pill was not
    // squeezed, so the text passes the fit check whole.
    p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, fittedPillText(parts, fm, textRect.width()));
}
