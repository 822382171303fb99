/*
 * Shows a conversation as a scroll area that builds widgets just for the items near the visible
 * part. Index 0 is the newest item and stands at the bottom; offsets and item positions are
 * distances in pixels from that newest end. Messages are turned into entries (messages, day pills,
 * the unread band), each with an item that holds an estimated or measured height, and running sums
 * of the heights place them. Changes of data, size or scroll position go through relayout(), which
 * builds, measures, places and drops widgets, and then mostly through afterScroll(), which handles
 * the jump button and asks for older messages. Built messages are collected and reported as seen
 * once per turn of the event loop.
 */
#include "features/shop_chat/presentation/widgets/chat_message_list.h"

#include "features/shop_chat/presentation/widgets/chat_formatters.h"
#include "features/shop_chat/presentation/widgets/chat_palette.h"
#include "features/shop_chat/shop_chat_texts.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
// Heights assumed for items that have not been built yet. They shape the scroll range until
// relayout() measures the real widget.
constexpr int chatListMessageEstimate = 56;
constexpr int chatListPillEstimate = 36;
constexpr int chatListProgressHeight = 48;
constexpr qint64 chatListFrameMs = 16;
constexpr int chatListJumpSize = 40;
constexpr int chatListJumpMargin = 16;

// A day pill: centred, fully rounded, small white text.
class ChatListDayPill : public QWidget {
public:
    ChatListDayPill(Clock& clock, const QDateTime& at, QWidget* parent) : QWidget(parent), clock_(clock), at_(at) {
        setObjectName(u"chatDayPill"_s);
        setAttribute(Qt::WA_TranslucentBackground);
        setAccessibleName(text());
    }
    // Worked out on each call instead of stored, because the label depends on the clock and on the
    // current language.
    QString text() const { return ChatFormat::dayLabel(at_, clock_); }
    QSize sizeHint() const override {
        const QFontMetrics fm(theme::uiFont(12, QFont::Medium));
        // The height is the text, 8 px of padding inside the pill and 12 px of air. paintEvent()
        // centres a pill of text plus 8, which leaves 6 px free above and below it.
        return {fm.horizontalAdvance(text()) + 24, fm.height() + 8 + 12};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont font = theme::uiFont(12, QFont::Medium);
        const QFontMetrics fm(font);
        const QString label = text();
        // In a narrow list the pill shrinks to the widget, and the label is then shortened to fit
        // inside it.
        const int w = std::min(width(), fm.horizontalAdvance(label) + 24);
        const int h = fm.height() + 8;
        const QRectF pill((width() - w) / 2.0, (height() - h) / 2.0, w, h);
        p.setPen(Qt::NoPen);
        p.setBrush(ChatPalette::current().servicePillFill());
        p.drawRoundedRect(pill, h / 2.0, h / 2.0);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(pill, Qt::AlignCenter, fm.elidedText(label, Qt::ElideRight, w - 16));
    }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) {
            // The accessible name was stored at construction and must be renewed. The painted text
            // is read anew on each paint, so a repaint is enough for it.
            setAccessibleName(text());
            update();
        }
        QWidget::changeEvent(event);
    }

private:
    Clock& clock_;
    QDateTime at_;
};

// The unread band: full width, the centred text in the accent.
class ChatListUnreadBand : public QWidget {
public:
    explicit ChatListUnreadBand(QWidget* parent) : QWidget(parent) {
        setObjectName(u"chatUnreadBand"_s);
        setAttribute(Qt::WA_TranslucentBackground);
        setAccessibleName(text());
    }
    static QString text() {
        return ShopChatStrings::isRussian() ? u"Непрочитанные сообщения"_s : u"O'qilmagan xabarlar"_s;
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(theme::uiFont(12, QFont::DemiBold));
        return {fm.horizontalAdvance(text()) + 32, fm.height() + 12 + 12};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QFont font = theme::uiFont(12, QFont::DemiBold);
        const QFontMetrics fm(font);
        // The 6 px left free above and below are the second 12 in sizeHint(); the first 12 is
        // padding within the band.
        const QRect band(0, 6, width(), height() - 12);
        const ChatPalette palette = ChatPalette::current();
        p.fillRect(band, palette.quoteFill());
        p.setFont(font);
        p.setPen(palette.accentText());
        p.drawText(band, Qt::AlignCenter, fm.elidedText(text(), Qt::ElideRight, std::max(0, width() - 16)));
    }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) {
            setAccessibleName(text());
            update();
        }
        QWidget::changeEvent(event);
    }
};

// The round jump-to-newest button floating over the bottom right.
class ChatListJumpButton : public QAbstractButton {
public:
    explicit ChatListJumpButton(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(u"chatJumpToNewest"_s);
        setCursor(Qt::PointingHandCursor);
        // A click on the button leaves the keyboard focus where it was, for example in a text
        // field.
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(chatListJumpSize, chatListJumpSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeColors& colors = AppTheme::colors();
        p.setPen(QPen(colors.outline, 1));
        p.setBrush(isDown() ? colors.surfaceLowest : colors.surface);
        // Half a pixel of inset puts the 1 px outline on whole pixels and inside the widget.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(ChatPalette::current().accentText());
        if (theme::hasIconFont()) {
            p.setFont(theme::iconFont(24));
            p.drawText(rect(), Qt::AlignCenter, QString(QChar(icons::arrowDown)));
        } else {
            p.setFont(theme::uiFont(18, QFont::DemiBold));
            p.drawText(rect(), Qt::AlignCenter, u"↓"_s);
        }
    }
};

QWidget* chatListProgress(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(u"chatListProgress"_s);
    // The same height as the estimate for this item, so measuring it does not shift the messages.
    box->setFixedHeight(chatListProgressHeight);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(new Spinner(24, 3, {}, box));
    row->addStretch();
    return box;
}

// Prefers the height for the given width, which wrapped text needs, and falls back to the size
// hint. The minimum height counts too, which is how setFixedHeight() on the progress box takes
// effect. A widget without any hint reports -1 and ends up as 0.
int chatListMeasure(QWidget* w, int width) {
    int h = w->hasHeightForWidth() ? w->heightForWidth(width) : -1;
    if (h < 0) h = w->sizeHint().height();
    return std::max({h, w->minimumHeight(), 0});
}
}  // namespace

// ---- Entries ----

std::vector<ChatListEntry> chatListEntries(const QList<ChatMessage>& list, std::optional<qint64> firstUnreadId) {
    std::vector<ChatListEntry> out;
    const int n = int(list.size());
    out.reserve(size_t(n) + size_t(n) / 8 + 2);
    // Each time's local day and wall clock, read once: turning a local time into an instant
    // costs a time zone look-up, which 3,000 messages would pay twice each.
    std::vector<QDate> day(static_cast<size_t>(n));
    std::vector<int> wall(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        day[size_t(i)] = list[i].createdAt.date();
        wall[size_t(i)] = list[i].createdAt.time().msecsSinceStartOfDay();
    }
    // A run of one day whose ends share their UTC offset has no clock change inside: there the
    // wall clock's differences are the real ones. Elsewhere the instants are compared.
    std::vector<char> instants(size_t(n), 0);
    for (int from = 0; from < n;) {
        int to = from;
        while (to + 1 < n && day[size_t(to + 1)] == day[size_t(from)]) ++to;
        // Example: on a day when clocks move forward, the first and last message have different
        // UTC offsets, so the whole run is marked and compared by instants. A run of one message
        // has no pair to compare.
        if (to > from && list[from].createdAt.offsetFromUtc() != list[to].createdAt.offsetFromUtc())
            std::fill(instants.begin() + from, instants.begin() + to + 1, 1);
        from = to + 1;
    }
    const auto grouped = [&](int i) {  // message i and its older neighbour i + 1
        const ChatMessage& a = list[i];
        const ChatMessage& b = list[i + 1];
        if (a.isService || b.isService || a.mine != b.mine || a.author.shopId != b.author.shopId) return false;
        if (a.kind == u"opening_balance" || b.kind == u"opening_balance") return false;
        if (day[size_t(i)] != day[size_t(i + 1)]) return false;
        const qint64 apart =
            instants[size_t(i)] ? a.createdAt.msecsTo(b.createdAt) : qint64(wall[size_t(i + 1)] - wall[size_t(i)]);
        // Whole minutes are compared: 4 min 59 s divides down to 4 and groups, while 5 min exactly
        // gives 5 and does not. The older neighbour comes second, so the raw difference is usually
        // negative, hence the absolute value.
        return std::abs(apart) / 60000 < 5;
    };
    std::vector<char> withOlder(size_t(std::max(n, 1)), 0);
    for (int i = 0; i + 1 < n; ++i) withOlder[size_t(i)] = grouped(i);
    for (int i = 0; i < n; ++i) {
        const bool hasOlder = i + 1 < n;
        ChatListEntry entry;
        entry.message = i;
        // A group starts at its oldest message, which is on top on screen. Take messages 0, 1 and
        // 2 where just 0 and 1 belong together: 0 ends the group, 1 starts it, and 2 both starts
        // and ends its own.
        entry.startsGroup = !hasOlder || !withOlder[size_t(i)];
        entry.endsGroup = i == 0 || !withOlder[size_t(i - 1)];
        out.push_back(entry);
        // Later entries stand higher on screen, so pushing the band after its message puts it
        // above the first unread one. The day pill follows and stands above both.
        if (firstUnreadId && *firstUnreadId == list[i].id)
            out.push_back({ChatListEntry::Kind::unread, i, false, false});
        if (!hasOlder || day[size_t(i + 1)] != day[size_t(i)])
            out.push_back({ChatListEntry::Kind::day, i, false, false});
    }
    return out;
}

// ---- Controller ----

QCoro::Task<bool> ChatListController::jumpTo(qint64 messageId) {
    QPointer<ChatMessageList> list = list_;
    // No list is attached, so there is nothing to jump in. After the wait below no member of the
    // controller is touched, and the result travels in a local.
    if (!list) co_return false;
    const bool found = co_await list->jumpToMessage(messageId);
    co_return found;
}

ChatMessageList* ChatListController::list() const { return list_; }

void ChatListController::toBottom() {
    if (list_) list_->toBottom();
}

// ---- The list ----

ChatMessageList::ChatMessageList(Clock& clock, ItemBuilder builder, ChatListController* controller, QWidget* parent)
    : QAbstractScrollArea(parent), clock_(clock), builder_(std::move(builder)), self_(this) {
    setObjectName(u"chatMessageList"_s);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The backdrop is painted in paintEvent(), so the viewport does not need to fill itself first.
    viewport()->setAutoFillBackground(false);
    viewport()->installEventFilter(this);
    // A child of the list and not of the viewport, so the button stays apart from the items and
    // floats above them.
    jumpButton_ = new ChatListJumpButton(this);
    jumpButton_->hide();
    connect(jumpButton_, &QAbstractButton::clicked, this, [this] { toBottom(); });
    items_.clear();
    // The sums start with one 0 even when there are no items, so prefix_.back() and the search
    // from begin() + 1 are valid on an empty list.
    prefix_.assign(1, 0);
    setController(controller);
}

ChatMessageList::~ChatMessageList() {
    // The animation's callback uses this object, so it has to stop before the members go.
    animation_.cancel();
    // The controller is released just when it still points here; another list may have taken it
    // over in the meantime.
    if (controller_ && controller_->list_ == this) controller_->list_ = nullptr;
}

void ChatMessageList::setController(ChatListController* controller) {
    if (controller_ && controller_ != controller && controller_->list_ == this) controller_->list_ = nullptr;
    controller_ = controller;
    if (controller_) controller_->list_ = this;
}

void ChatMessageList::setMessages(const QList<ChatMessage>& newestFirst, std::optional<qint64> firstUnreadId,
                                  bool hasMore, bool isLoadingMore) {
    // When several lists share one controller, the one that last received messages is the one it
    // drives.
    if (controller_) controller_->list_ = this;
    // Two lists that share storage have equal contents, so this detects an unchanged conversation
    // without comparing messages. messages_ holds its own reference, which makes the owner's copy
    // detach as soon as it is modified. An equal list with separate storage is derived again,
    // which costs time but not correctness.
    const bool sameList = hasList_ && newestFirst.isSharedWith(messages_);
    const bool derive = !sameList || firstUnreadId != firstUnreadId_;
    const bool busyMark = hasMore != hasMore_;
    hasList_ = true;
    hasMore_ = hasMore;
    isLoadingMore_ = isLoadingMore;
    if (derive) {
        firstUnreadId_ = firstUnreadId;
        rebuildEntries(newestFirst);
    } else if (busyMark) {
        // Just the busy mark came or went. It is the last item, beyond the entries, so one item is
        // added or removed and everything else keeps its widget and height.
        const size_t count = entries_.size() + (hasMore_ ? 1 : 0);
        if (items_.size() > count) {
            dropWidget(items_.back().widget);
            items_.pop_back();
        } else if (items_.size() < count) {
            Item mark;
            mark.height = estimateFor(int(entries_.size()));
            items_.push_back(mark);
        }
    }
    relayout();
    afterScroll();
}

// Keys of the height cache: a stored message by id and flags, a day by its date, the band and
// the busy mark by themselves; an optimistic message (no id yet) is not kept.
qint64 ChatMessageList::itemKey(int index) const {
    // The ranges must not meet: the busy mark is -1, the band -2, days lie below -4, and stored
    // messages start at 4. Message 25 that starts but does not end a group has the key 25 * 4 + 2
    // = 102. Flags are included because they may change the height. Key 0 means "do not remember",
    // and callers test for it before they insert.
    if (index >= int(entries_.size())) return -1;
    const ChatListEntry& e = entries_[size_t(index)];
    const ChatMessage& m = messages_.at(e.message);
    switch (e.kind) {
    case ChatListEntry::Kind::day: return -4 - m.createdAt.date().toJulianDay();
    case ChatListEntry::Kind::unread: return -2;
    case ChatListEntry::Kind::message: break;
    }
    return m.id > 0 ? m.id * 4 + (e.startsGroup ? 2 : 0) + (e.endsGroup ? 1 : 0) : 0;
}

int ChatMessageList::estimateFor(int index) const {
    if (!heights_.isEmpty()) {
        // A remembered height may come from another width. That is acceptable for an estimate,
        // because the item is measured again once it is built.
        const auto known = heights_.constFind(itemKey(index));
        if (known != heights_.constEnd()) return *known;
    }
    if (index >= int(entries_.size())) return chatListProgressHeight;
    return entries_[size_t(index)].kind == ChatListEntry::Kind::message ? chatListMessageEstimate
                                                                        : chatListPillEstimate;
}

void ChatMessageList::rebuildEntries(const QList<ChatMessage>& newestFirst) {
    // Away from the newest end the view stays on the lowest message it showed.
    std::optional<qint64> anchorId;
    int anchorRel = 0;
    // At offset 0 there is no anchor, so new messages simply appear at the bottom. Elsewhere, the
    // first stored message at or above the lower edge is noted together with its distance from
    // that edge. Pills, the band and messages without an id are passed over, since they cannot be
    // found again by id.
    if (offset_ > 0) {
        for (int i = firstItemAbove(offset_); i < int(entries_.size()); ++i) {
            const ChatListEntry& e = entries_[size_t(i)];
            if (e.kind != ChatListEntry::Kind::message || messages_.at(e.message).id <= 0) continue;
            anchorId = messages_.at(e.message).id;
            anchorRel = itemBottom(i) - offset_;
            break;
        }
    }
    // Built items whose message and flags are unchanged keep their widget (and its hover or
    // expansion).
    struct Kept {
        QWidget* widget;
        ChatMessage message;
        bool starts, ends;
        int height;
    };
    // Copies are taken because messages_ and entries_ are replaced below, and the comparison needs
    // the old message and flags.
    QHash<qint64, Kept> keep;
    for (size_t i = 0; i < items_.size(); ++i) {
        QWidget* w = items_[i].widget;
        if (!w) continue;
        if (i < entries_.size() && entries_[i].kind == ChatListEntry::Kind::message) {
            const ChatListEntry& e = entries_[i];
            const ChatMessage& m = messages_.at(e.message);
            // Widgets without a measured height or with a repeated id are not kept; they fall
            // through and are dropped, as are pills, the band and the busy mark.
            if (m.id > 0 && items_[i].measured && !keep.contains(m.id)) {
                keep.insert(m.id, Kept{w, m, e.startsGroup, e.endsGroup, items_[i].height});
                continue;
            }
        }
        dropWidget(w);
    }
    items_.clear();
    // From here on the old entries no longer fit, as they hold indexes into messages_. Everything
    // that needs the former state has to be read above this line.
    messages_ = newestFirst;
    entries_ = chatListEntries(messages_, firstUnreadId_);
    ++derived_;
    entryOf_.clear();
    entryOf_.reserve(messages_.size());
    // One item per entry, plus one at the end for the busy mark while there is more to load. Much
    // of this class relies on that count.
    items_.resize(entries_.size() + (hasMore_ ? 1 : 0));
    for (size_t i = 0; i < entries_.size(); ++i) {
        const ChatListEntry& e = entries_[i];
        if (e.kind == ChatListEntry::Kind::message) entryOf_.insert(messages_.at(e.message).id, int(i));
    }
    for (size_t i = 0; i < items_.size(); ++i) items_[i].height = estimateFor(int(i));
    for (auto it = keep.begin(); it != keep.end(); ++it) {
        const auto at = entryOf_.constFind(it.key());
        bool reused = false;
        if (at != entryOf_.constEnd()) {
            const ChatListEntry& e = entries_[size_t(*at)];
            // A widget is reused when message and flags both match. An edited message, or one
            // whose neighbour changed its place in the group, is built anew.
            if (e.startsGroup == it->starts && e.endsGroup == it->ends && messages_.at(e.message) == it->message) {
                Item& item = items_[size_t(*at)];
                item.widget = it->widget;
                item.height = it->height;
                item.measured = true;
                reused = true;
            }
        }
        if (!reused) dropWidget(it->widget);
    }
    recomputePrefix();
    if (anchorId) {
        const auto at = entryOf_.constFind(*anchorId);
        // Puts the anchor back at its old distance from the lower edge. If five new messages came
        // in 300 px high, the offset grows by 300 and the view does not move. The upper limit is
        // applied later in relayout(). If the anchor is gone, the old offset stays.
        if (at != entryOf_.constEnd()) offset_ = std::max(0, itemBottom(*at) - anchorRel);
    }
}

QWidget* ChatMessageList::buildItem(int index) {
    QWidget* w = nullptr;
    if (index >= int(entries_.size())) {
        w = chatListProgress(viewport());
    } else {
        const ChatListEntry& e = entries_[size_t(index)];
        const ChatMessage& m = messages_.at(e.message);
        switch (e.kind) {
        case ChatListEntry::Kind::message:
            // Seen means built, which includes items just outside the window within the cache
            // margin.
            queueSeen(m);
            w = builder_ ? builder_(m, e.startsGroup, e.endsGroup) : nullptr;
            // A missing builder or a null result still gives an empty widget, so each item that is
            // built has something to measure and place.
            if (!w) w = new QWidget;
            break;
        case ChatListEntry::Kind::day: w = new ChatListDayPill(clock_, m.createdAt, viewport()); break;
        case ChatListEntry::Kind::unread: w = new ChatListUnreadBand(viewport()); break;
        }
    }
    // setParent() hides a widget, which is why relayout() shows each placed one that is hidden.
    if (w->parentWidget() != viewport()) w->setParent(viewport());
    // The filter catches the item's layout requests, which lead to remeasure().
    w->installEventFilter(this);
    return w;
}

void ChatMessageList::dropWidget(QWidget* widget) {
    if (!widget) return;
    widget->hide();
    // Deletion is put off because the drop can be triggered from within the widget's own event
    // handling. Hiding it first takes it off the screen at once.
    widget->deleteLater();
}

// Turns heights into positions: 48, 36 and 56 give 0, 48, 84 and 140. Item i lies between entries
// i and i + 1, and the last entry is the full height.
void ChatMessageList::recomputePrefix() {
    prefix_.resize(items_.size() + 1);
    prefix_[0] = 0;
    for (size_t i = 0; i < items_.size(); ++i) prefix_[i + 1] = prefix_[i] + items_[i].height;
}

// The first item whose upper edge stands above the given distance from the newest end.
int ChatMessageList::firstItemAbove(int offset) const {
    // With upper edges at 48, 84 and 140, an offset of 48 gives item 1, because item 0 ends
    // exactly there. An offset at or beyond the last edge gives the item count, so callers have to
    // limit the result before using it as an index.
    const auto it = std::upper_bound(prefix_.begin() + 1, prefix_.end(), offset);
    return int(it - (prefix_.begin() + 1));
}

void ChatMessageList::relayout() {
    const int width = viewport()->width();
    const int vh = viewport()->height();
    if (laying_) {
        layoutAgain_ = true;  // the scroll bar came or went and the viewport changed under us
        return;
    }
    // Without a size nothing can be measured. The resize that brings one calls this method again.
    if (width <= 0 || vh <= 0) return;
    laying_ = true;
    if (width != width_) {
        width_ = width;
        // Widgets are kept when the width changes, but their heights no longer hold. Those near
        // the window are measured again below; the rest keep the old height as an estimate.
        for (Item& item : items_) item.measured = false;
    }
    const int n = int(items_.size());
    // Items are built outward from the lowest one on screen, which stays where it stands while
    // those below it are measured (at the newest end the view stays there instead): nothing
    // built is pushed out of the window by a later measurement.
    // Each pass measures what its window holds; a pass that measures nothing new has placed
    // everything where it stands (a height is measured once, so this ends).
    for (bool measuredNew = n > 0; measuredNew;) {
        measuredNew = false;
        recomputePrefix();
        maxOffset_ = std::max(0, prefix_.back() - vh);
        offset_ = std::clamp(offset_, 0, maxOffset_);
        const int anchor = std::min(firstItemAbove(offset_), n - 1);
        const int anchorRel = itemBottom(anchor) - offset_;  // above the viewport's bottom edge
        // Makes sure item i has a widget and a measured height, and returns that height so the two
        // loops below can walk on from it.
        const auto ensure = [&](int i) {
            Item& item = items_[size_t(i)];
            if (!item.widget) {
                item.widget = buildItem(i);
                item.measured = false;
            }
            if (item.measured) return item.height;
            item.height = chatListMeasure(item.widget, width);
            item.measured = true;
            measuredNew = true;
            // The height is remembered for estimates after a rebuild. Items with key 0, messages
            // still without an id, are left out.
            if (const qint64 key = itemKey(i)) heights_.insert(key, item.height);
            return item.height;
        };
        // First upward from the anchor, then downward below it, each until the window plus the
        // cache margin is filled. Both variables are distances above the viewport's lower edge, so
        // bottoms run up towards vh and tops run down below 0.
        for (int i = anchor, bottom = anchorRel; i < n && bottom < vh + cacheExtent; ++i) bottom += ensure(i);
        for (int i = anchor - 1, top = anchorRel; i >= 0 && top > -cacheExtent; --i) top -= ensure(i);
        recomputePrefix();
        maxOffset_ = std::max(0, prefix_.back() - vh);
        // Measuring items below the anchor moves its position, and the offset follows by the same
        // amount. If one of them turns out 20 px taller than estimated, both grow by 20 and the
        // anchor stays put on screen. At the newest end the anchor is item 0, whose bottom is 0,
        // so the offset stays 0.
        offset_ = std::clamp(itemBottom(anchor) - anchorRel, 0, maxOffset_);
    }
    recomputePrefix();
    maxOffset_ = std::max(0, prefix_.back() - vh);
    offset_ = std::clamp(offset_, 0, maxOffset_);
    // The same window as the one filled above, so an item that was just built for it is not
    // dropped right away.
    const int lo = offset_ - cacheExtent;
    const int hi = offset_ + vh + cacheExtent;
    for (int i = 0; i < n; ++i) {
        Item& item = items_[size_t(i)];
        if (!item.widget) continue;
        const int bottom = itemBottom(i);
        // Entirely outside the window: the widget goes, but its height stays in the sums, so
        // positions and scroll range do not jump. It counts as unmeasured and is measured again
        // after the next build.
        if (bottom + item.height <= lo || bottom >= hi) {
            dropWidget(item.widget);
            item.widget = nullptr;
            item.measured = false;
            continue;
        }
        // Converts from distance above the newest end to y from the top. With a 700 px viewport at
        // offset 0, the newest item of 56 px lands at y = 644.
        item.widget->setGeometry(0, vh + offset_ - bottom - item.height, width, item.height);
        if (item.widget->isHidden()) item.widget->show();
    }
    // Done while laying_ is still set: the scroll bar may appear or vanish here and resize the
    // viewport, and the nested call then just asks for a second pass.
    syncScrollBar();
    laying_ = false;
    placeJumpButton();
    // Once only: a scroll bar that comes and goes with the width must not swing for ever.
    if (std::exchange(layoutAgain_, false) && !relayingAgain_) {
        relayingAgain_ = true;
        relayout();
        relayingAgain_ = false;
    }
}

// A built item whose size hint changed (a picture came, a text was expanded) is measured again;
// an item that is itself a label asks through the viewport.
void ChatMessageList::paintEvent(QPaintEvent* event) {
    // In a scroll area paint events belong to the viewport, so the painter has to open on it and
    // not on the list.
    QPainter p(viewport());
    p.fillRect(event->rect(), ChatPalette::current().backdrop());
}

bool ChatMessageList::eventFilter(QObject* watched, QEvent* event) {
    // Requests that come from our own measuring and placing are ignored, or each layout would set
    // off the next one.
    if (event->type() == QEvent::LayoutRequest && !laying_) {
        if (watched == viewport())
            remeasure(nullptr);
        else if (auto* w = qobject_cast<QWidget*>(watched); w && w->parentWidget() == viewport())
            remeasure(w);
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void ChatMessageList::remeasure(QWidget* only) {
    const int width = viewport()->width();
    if (width <= 0) return;
    if (items_.empty()) return;
    // What stands lowest on screen stays there.
    const int anchor = std::min(firstItemAbove(offset_), int(items_.size()) - 1);
    const int anchorRel = itemBottom(anchor) - offset_;
    bool changed = false;
    for (size_t i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        if (!item.widget || !item.measured) continue;
        // An item with a layout asks for itself; the viewport speaks for those without one.
        if (only ? item.widget != only : item.widget->layout() != nullptr) continue;
        const int h = chatListMeasure(item.widget, width);
        // Equal heights are passed over, and with no change at all the method returns before
        // relayout(). That ends the cycle of layout request and measurement.
        if (h == item.height) continue;
        item.height = h;
        if (const qint64 key = itemKey(int(i))) heights_.insert(key, h);
        changed = true;
    }
    if (!changed) return;
    recomputePrefix();
    // Away from the newest end the offset follows the anchor. At the newest end it stays 0, and a
    // growing item pushes older ones upward.
    if (offset_ > 0) offset_ = std::max(0, itemBottom(anchor) - anchorRel);
    relayout();
    afterScroll();
}

void ChatMessageList::syncScrollBar() {
    QScrollBar* bar = verticalScrollBar();
    // Setting the range or value makes Qt call scrollContentsBy(). The flag marks those calls as
    // our own, so they do not count as scrolling by the user.
    syncing_ = true;
    bar->setRange(0, maxOffset_);
    bar->setPageStep(std::max(1, viewport()->height()));
    bar->setSingleStep(20);
    // The bar runs the other way round: its maximum is the newest end. With a maxOffset_ of 1000,
    // offset 0 sets the bar to 1000 and offset 1000 sets it to 0.
    bar->setValue(maxOffset_ - offset_);
    syncing_ = false;
}

void ChatMessageList::scrollContentsBy(int, int) {
    if (syncing_ || laying_) return;
    // Scrolling by hand wins over a running animation, which would otherwise pull the view back on
    // its next frame.
    animation_.cancel();
    offset_ = maxOffset_ - verticalScrollBar()->value();
    relayout();
    afterScroll();
}

// Leaves a running animation alone, because the animation itself moves the list through this
// method. Outside callers use scrollToOffset(), which cancels it first.
void ChatMessageList::setOffset(int offset) {
    offset_ = std::clamp(offset, 0, maxOffset_);
    relayout();
    afterScroll();
}

void ChatMessageList::scrollToOffset(int offset) {
    animation_.cancel();
    setOffset(offset);
}

void ChatMessageList::afterScroll() {
    const bool show = offset_ > jumpButtonDistance;
    if (show != showJump_) {
        showJump_ = show;
        jumpButton_->setVisible(show);
        placeJumpButton();
    }
    // Asks for older messages when the view is near the oldest end. A list too short to scroll has
    // maxOffset_ 0 and so asks at once. The loading flag comes from the owner through
    // setMessages(); until it is set, further scrolling may ask again. The callback comes last, as
    // it may well hand in new messages straight away.
    if (hasMore_ && !isLoadingMore_ && offset_ > maxOffset_ - loadMoreDistance && onLoadMore_) onLoadMore_();
}

void ChatMessageList::placeJumpButton() {
    const QRect area = viewport()->geometry();
    // QRect::right() is the last pixel inside the area, hence the + 1. In a 900 px wide area
    // starting at 0 this gives 899 - 16 - 40 + 1 = 844, so the button ends 16 px before the edge.
    jumpButton_->move(area.right() - chatListJumpMargin - jumpButton_->width() + 1,
                      area.bottom() - chatListJumpMargin - jumpButton_->height() + 1);
    jumpButton_->raise();
}

void ChatMessageList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
    afterScroll();
}

void ChatMessageList::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    relayout();
    // What was built while hidden was not seen; it is now.
    for (size_t i = 0; i < entries_.size() && i < items_.size(); ++i)
        if (items_[i].widget && entries_[i].kind == ChatListEntry::Kind::message)
            queueSeen(messages_.at(entries_[i].message));
}

// ---- The read report ----

void ChatMessageList::queueSeen(const ChatMessage& message) {
    // A folded sale reports all its members, not just the card on top.
    seen_ << message.allMembers();
    if (reportScheduled_) return;
    reportScheduled_ = true;
    // One report per turn of the event loop, with everything built meanwhile.
    QMetaObject::invokeMethod(
        this, [this] { flushSeen(); }, Qt::QueuedConnection);
}

void ChatMessageList::flushSeen() {
    reportScheduled_ = false;
    // A hidden list has shown nothing, so the batch is thrown away. showEvent() queues the built
    // messages again once the list appears.
    if (!isVisible()) {
        seen_.clear();
        return;
    }
    if (seen_.isEmpty()) return;
    // The queue is emptied before the callback runs, so messages that get built during the
    // callback go into the next report.
    const QList<ChatMessage> batch = std::exchange(seen_, {});
    if (onVisible_) onVisible_(batch);
}

// ---- Jumps ----

void ChatMessageList::rebuildItems(const QList<qint64>& messageIds) {
    bool dropped = false;
    for (size_t i = 0; i < entries_.size() && i < items_.size(); ++i) {
        Item& item = items_[i];
        if (!item.widget || entries_[i].kind != ChatListEntry::Kind::message) continue;
        // An empty list of ids means that all built messages are rebuilt.
        if (!messageIds.isEmpty() && !messageIds.contains(messages_.at(entries_[i].message).id)) continue;
        dropWidget(item.widget);
        item.widget = nullptr;
        // The old height stays in place as an estimate, and relayout() builds and measures the
        // items that are still near the window.
        item.measured = false;
        dropped = true;
    }
    if (!dropped) return;
    relayout();
    afterScroll();
}

// Null both for an unknown id and for a known message that is too far from the window to have a
// widget.
QWidget* ChatMessageList::builtItem(qint64 messageId) const {
    const auto at = entryOf_.constFind(messageId);
    if (at == entryOf_.constEnd() || size_t(*at) >= items_.size()) return nullptr;
    return items_[size_t(*at)].widget;
}

QList<qint64> ChatMessageList::builtMessageIds() const {
    QList<qint64> ids;
    for (size_t i = 0; i < entries_.size() && i < items_.size(); ++i)
        if (items_[i].widget && entries_[i].kind == ChatListEntry::Kind::message)
            ids << messages_.at(entries_[i].message).id;
    return ids;
}

// Includes day pills, the band and the busy mark, unlike builtMessageIds(), which lists messages
// alone.
QList<QWidget*> ChatMessageList::builtItems() const {
    QList<QWidget*> out;
    for (const Item& item : items_)
        if (item.widget) out << item.widget;
    return out;
}

QWidget* ChatMessageList::progressItem() const {
    if (!hasMore_ || items_.size() <= entries_.size()) return nullptr;
    return items_.back().widget;
}

QCoro::Task<bool> ChatMessageList::jumpToMessage(qint64 messageId) {
    const auto at = entryOf_.constFind(messageId);
    // Just a message that currently has a widget can be reached. For others the answer is false
    // and the list does not move.
    if (at == entryOf_.constEnd() || !items_[size_t(*at)].widget) co_return false;
    const int index = *at;
    const int vh = viewport()->height();
    const int h = items_[size_t(index)].height;
    // jumpAlignment sets how the free space around the item is shared: 0 would put it at the lower
    // edge, 1 at the upper. With a bottom of 2000, a height of 100 and a 700 px viewport, a value
    // of 0.5 would give 2000 - 300 = 1700. animateTo() limits the result to the scroll range.
    const int target = int(std::lround(itemBottom(index) - jumpAlignment * (vh - h)));
    animateTo(target, jumpMs, true);
    // The list may be destroyed during the wait, so after it the members are reached through this
    // guarded pointer and not through this.
    QPointer<ChatMessageList> self = self_;
    Clock& clock = clock_;
    auto scrolled = clock.sleep(jumpMs);
    co_await scrolled;
    if (!self) co_return false;
    // Lands on the target if the last frame has not run yet. When the user scrolled meanwhile, the
    // animation is no longer active and the view stays where the user put it.
    self->finishAnimation();
    co_return true;
}

void ChatMessageList::toBottom() { animateTo(0, toBottomMs, false); }

void ChatMessageList::animateTo(int target, qint64 ms, bool easeInOut) {
    target = std::clamp(target, 0, maxOffset_);
    // Cancelled before the comparison, so a request for the current position still stops a
    // movement that is under way.
    animation_.cancel();
    if (target == offset_) return;
    animFrom_ = offset_;
    animTo_ = target;
    animStartMs_ = clock_.nowMs();
    animMs_ = ms;
    animEaseInOut_ = easeInOut;
    animation_ = clock_.every(chatListFrameMs, this, [this] {
        // Progress comes from the clock and not from counting frames, so late frames make the
        // movement coarser but not longer.
        const double t = std::clamp(double(clock_.nowMs() - animStartMs_) / double(animMs_), 0.0, 1.0);
        // Both curves are cubic. A quarter of the way through the time, the jump has covered 4 *
        // 0.25^3 = 0.0625 of the distance, while the way to the bottom has covered 1 - 0.75^3,
        // about 0.58, and then slows down.
        const double e =
            animEaseInOut_ ? (t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2) : 1 - std::pow(1 - t, 3);
        if (t >= 1) animation_.cancel();
        setOffset(int(std::lround(animFrom_ + (animTo_ - animFrom_) * e)));
    });
}

void ChatMessageList::finishAnimation() {
    if (!animation_.active()) return;
    animation_.cancel();
    setOffset(animTo_);
}
