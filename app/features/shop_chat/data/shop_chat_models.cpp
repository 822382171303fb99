/*
 * Turns the JSON of the shop chat into plain model values and holds the rules that work on them:
 * folding sale cards, judging agreement, merging confirmations. Reading is forgiving: a missing or
 * odd field falls back to a default or stays unset, and the rest of the answer is still read. The
 * fromJson methods build on each other from the lists down to the smallest parts. Messages take a
 * separate path through chatMessageOf, where a ChatPageReading carries the zone offset and the
 * last author from one message to the next.
 */
#include "features/shop_chat/data/shop_chat_models.h"

#include "core/network/parse_date.h"
#include "shared/models/json_io.h"
#include "shared/models/json_read.h"

#include <QtCore/QLocale>
#include <QtCore/QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The object is copied, so the model does not depend on the parsed answer staying alive. A missing
// field or one of another type gives an empty object, so the pointer is never null.
std::shared_ptr<const Json> chatObjectOf(const Json& o, const char* key) {
    const Json* v = jsonread::field(o, key);
    if (v && v->is_object()) return std::make_shared<const Json>(*v);
    return std::make_shared<const Json>(Json::object());
}

// The empty object of a message without books or preview: one for all of them.
const std::shared_ptr<const Json>& chatEmptyObject() {
    // Sharing one object is possible because it is const: no holder can change what the others
    // see.
    static const std::shared_ptr<const Json> empty = std::make_shared<const Json>(Json::object());
    return empty;
}

// Compares by content, since two answers parsed apart hold equal objects at different addresses.
// The same pointer settles it at once, as with the shared empty object; null equals only null.
bool chatJsonEqual(const std::shared_ptr<const Json>& a, const std::shared_ptr<const Json>& b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return *a == *b;
}

// A JSON true only: 1 and "1" count as false.
bool chatTrueOnly(const Json& o, const char* key) {
    const Json* v = jsonread::field(o, key);
    return v && v->is_boolean() && v->get<bool>();
}

// A decimal text: a literal number, finite; nothing for other texts.
std::optional<double> chatParseNumber(const QString& text) {
    // The C locale keeps the reading independent of the user's language, where the decimal sign
    // may be a comma.
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    // The finite check is needed besides ok, because texts such as "inf" and "nan" convert without
    // an error.
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

// A field read as text and parsed as a number.
std::optional<double> chatNumberField(const Json& o, const char* key) {
    const Json* v = jsonread::field(o, key);
    // Booleans are turned away before the text reading, so true cannot end up as a number.
    if (!v || v->is_boolean()) return std::nullopt;
    const std::optional<QString> text = jsonread::toText(*v);
    if (!text) return std::nullopt;
    return chatParseNumber(*text);
}

// An integer: a JSON integer or an integer literal text; nothing for fractions and the rest.
std::optional<qint64> chatStrictInt(const Json* v) {
    if (!v) return std::nullopt;
    // 12 and "12" both give 12. A JSON 12.0 is stored as a floating number, so it gives nothing,
    // and neither does true.
    if (v->is_number_integer()) return jsonread::toInt(*v);
    if (v->is_string()) return jsonread::integerTextToInt(QString::fromStdString(v->get<std::string>()));
    return std::nullopt;
}

std::optional<QDateTime> chatLocalDate(const Json& o, const char* key) {
    const Json* v = jsonread::field(o, key);
    if (!v) return std::nullopt;
    std::optional<QDateTime> d = parseDate(*v);
    if (d) return d->toLocalTime();
    return std::nullopt;
}

// An absent side reads as theirs, just like a different one. Where that matters, ChatReplyRef
// keeps sideKnown beside it.
bool chatSideMine(const Json& o) { return jsonread::readText(o, "side") == u"mine"; }

// An element that has no text form becomes an empty text instead of being dropped, so the others
// keep their positions in the row.
QStringList chatTexts(const Json& list) {
    QStringList out;
    if (!list.is_array()) return out;
    for (const Json& e : list) out.append(jsonread::toText(e).value_or(QString()));
    return out;
}

QList<ChatOwed> chatOwedList(const Json& o, const char* key) {
    QList<ChatOwed> out;
    for (const Json* e : jsonread::objectElements(jsonread::readList(o, key))) out.append(ChatOwed::fromJson(*e));
    return out;
}

QList<ChatBalance> chatBalanceList(const Json& o, const char* key) {
    QList<ChatBalance> out;
    for (const Json* e : jsonread::objectElements(jsonread::readList(o, key))) out.append(ChatBalance::fromJson(*e));
    return out;
}

// The body's "data" when it is there, else the body itself.
const Json& chatDataOf(const Json& body) {
    // The returned reference points into body, so body has to outlive it.
    const Json* d = jsonread::field(body, "data");
    return d ? *d : body;
}

}  // namespace

ChatAuthor ChatAuthor::fromJson(const Json& o) {
    ChatAuthor a;
    a.id = jsonread::readInt(o, "id");
    a.name = jsonread::readText(o, "name");
    a.shopId = jsonread::readInt(o, "shop_id");
    a.shopName = jsonread::readOptText(o, "shop_name");
    a.telegramConnected = chatTrueOnly(o, "telegram_connected");
    a.isMe = jsonread::readBool(o, "is_me");
    return a;
}

// A value that is not an object gives nothing, which keeps "no one" apart from an actor whose
// names are missing.
std::optional<ChatActorRef> ChatActorRef::fromJson(const Json& v) {
    if (!v.is_object()) return std::nullopt;
    ChatActorRef r;
    r.mine = chatSideMine(v);
    r.shopName = jsonread::readOptText(v, "shop_name");
    r.name = jsonread::readOptText(v, "name");
    r.isMe = chatTrueOnly(v, "is_me");
    return r;
}

std::optional<ChatReplyRef> ChatReplyRef::fromJson(const Json& v) {
    if (!v.is_object()) return std::nullopt;
    ChatReplyRef r;
    r.id = jsonread::readInt(v, "id");
    r.kind = jsonread::readText(v, "kind", u"text"_s);
    r.authorName = jsonread::readText(v, "author_name");
    r.authorShopName = jsonread::readOptText(v, "author_shop_name");
    r.body = jsonread::readOptText(v, "body");
    r.amount = jsonread::readOptText(v, "amount");
    r.currencyCode = jsonread::readOptText(v, "currency_code");
    r.mine = chatSideMine(v);
    // mine is false both for the other side and for a reply without a side; this flag tells the
    // two apart.
    r.sideKnown = jsonread::field(v, "side") != nullptr;
    r.preview = chatObjectOf(v, "preview");
    return r;
}

// Written out because preview is a shared pointer: a plain comparison of it would call two equal
// replies from separate answers different. A field added to the struct has to be added here too.
bool ChatReplyRef::operator==(const ChatReplyRef& o) const {
    return id == o.id && kind == o.kind && authorName == o.authorName && authorShopName == o.authorShopName &&
           body == o.body && amount == o.amount && currencyCode == o.currencyCode && mine == o.mine &&
           sideKnown == o.sideKnown && chatJsonEqual(preview, o.preview);
}

ConfirmBlock ConfirmBlock::fromJson(const Json& o) {
    ConfirmBlock b;
    b.title = jsonread::readText(o, "title");
    // A row is itself a list of texts; an element that is not an array is skipped, so the summary
    // may have fewer rows than the answer.
    for (const Json& row : jsonread::readList(o, "summary"))
        if (row.is_array()) b.summary.append(chatTexts(row));
    b.onConfirm = chatTexts(jsonread::readList(o, "on_confirm"));
    b.onCancel = jsonread::readText(o, "on_cancel");
    b.confirmLabel = jsonread::readText(o, "confirm_label");
    b.danger = chatTrueOnly(o, "danger");
    b.requiresReason = chatTrueOnly(o, "requires_reason");
    b.expectedVersion = jsonread::readOptInt(o, "expected_version");
    return b;
}

// Makes one confirmation out of several. Summary rows and consequence lines are joined without
// repeats, and the lines that every block has go last. With onConfirm [x, s] in one block and [y,
// s] in the next, the result is [x, y, s].
ConfirmBlock mergedConfirm(const QList<ConfirmBlock>& blocks) {
    if (blocks.isEmpty()) return {};
    // A single block comes back untouched, even if it repeats a line within itself.
    if (blocks.size() == 1) return blocks.first();
    ConfirmBlock m;
    const ConfirmBlock& first = blocks.first();
    // Title, labels, danger and version are the first block's alone, so the order of the blocks
    // matters to the result.
    m.title = first.title;
    m.onCancel = first.onCancel;
    m.confirmLabel = first.confirmLabel;
    m.danger = first.danger;
    m.expectedVersion = first.expectedVersion;
    QStringList lines;
    for (const ConfirmBlock& b : blocks) {
        // Rows are compared whole: two rows with the same label but different values both stay, in
        // the order they were first met.
        for (const QStringList& row : b.summary)
            if (!m.summary.contains(row)) m.summary.append(row);
        for (const QString& line : b.onConfirm)
            if (!lines.contains(line)) lines.append(line);
        // One block that asks for a reason is enough to make the merged one ask for it.
        m.requiresReason = m.requiresReason || b.requiresReason;
    }
    QStringList shared;
    for (const QString& line : lines) {
        // lines holds each text once, in order of first appearance. Here each goes either to the
        // shared ones or straight into the result, so neither group loses that order.
        const bool everyBlock = std::all_of(blocks.begin(), blocks.end(),
                                            [&line](const ConfirmBlock& b) { return b.onConfirm.contains(line); });
        (everyBlock ? shared : m.onConfirm).append(line);
    }
    m.onConfirm += shared;
    return m;
}

ChatAction ChatAction::fromJson(const Json& o) {
    ChatAction a;
    a.key = jsonread::readText(o, "key");
    a.type = jsonread::readText(o, "type");
    a.label = jsonread::readText(o, "label");
    // An absent style reads as "default", so the comparison below treats a missing style and an
    // explicit "default" as equal.
    a.style = jsonread::readText(o, "style", u"default"_s);
    a.row = int(jsonread::readInt(o, "row"));
    // A confirm of another type is ignored and the member keeps its initial value; the rest of the
    // action is still read.
    if (const Json* c = jsonread::field(o, "confirm"); c && c->is_object()) a.confirm = ConfirmBlock::fromJson(*c);
    const Json& target = jsonread::readObject(o, "target");
    a.targetScreen = jsonread::readOptText(target, "screen");
    // The parameters are kept as raw JSON of whatever type was sent. Unlike the objects made by
    // chatObjectOf, the pointer stays null when there are none.
    if (const Json* p = jsonread::field(target, "params")) a.targetParams = std::make_shared<const Json>(*p);
    a.fallbackUrl = jsonread::readOptText(o, "fallback_url");
    return a;
}

bool ChatAction::operator==(const ChatAction& o) const {
    return key == o.key && type == o.type && label == o.label && style == o.style && row == o.row &&
           confirm == o.confirm && targetScreen == o.targetScreen && chatJsonEqual(targetParams, o.targetParams) &&
           fallbackUrl == o.fallbackUrl;
}

// An attachment without a type reads as an image, and one without a visibility as shared.
ChatAttachment ChatAttachment::fromJson(const Json& o) {
    ChatAttachment a;
    a.id = jsonread::readInt(o, "id");
    a.type = jsonread::readText(o, "type", u"image"_s);
    a.visibility = jsonread::readText(o, "visibility", u"shared"_s);
    a.isMine = jsonread::readBool(o, "is_mine");
    a.url = jsonread::readOptText(o, "url");
    a.thumbnailUrl = jsonread::readOptText(o, "thumbnail_url");
    // A size beyond the range of an int is left unset rather than cut to a wrong number.
    a.width = jsonread::fitting<int>(jsonread::readOptInt(o, "width"));
    a.height = jsonread::fitting<int>(jsonread::readOptInt(o, "height"));
    a.durationMs = jsonread::readOptInt(o, "duration_ms");
    // Samples that cannot be read as an int are left out, so the waveform can be shorter than the
    // list that was sent.
    for (const Json& e : jsonread::readList(o, "waveform"))
        if (std::optional<int> v = jsonread::fitting<int>(jsonread::toInt(e))) a.waveform.append(*v);
    a.listened = jsonread::readBool(o, "listened");
    return a;
}

std::optional<ChatMessageDirection> ChatMessageDirection::fromJson(const Json& v) {
    // An empty object counts as no direction. Any other object gives one, with the role "client"
    // when it names none.
    if (!v.is_object() || v.empty()) return std::nullopt;
    ChatMessageDirection d;
    d.partnerRole = jsonread::readText(v, "partner_role", u"client"_s);
    return d;
}

// The kinds are compared exactly, including case. The list is built at the first call and kept for
// the later ones.
bool isLedgerKind(QStringView kind) {
    static const QStringList kinds{u"sale"_s,   u"debt"_s,  u"repayment"_s, u"supplier_income"_s, u"supplier_expense"_s,
                                   u"return"_s, u"refund"_s};
    return kinds.contains(kind);
}

namespace {

// What the messages of one answer share while they are read.
class ChatPageReading {
public:
    // The zone is taken once, so all the dates of a page are turned with the same one even if the
    // system's setting changes meanwhile.
    ChatPageReading() : zone_(QTimeZone::systemTimeZone()) {}

    // An instant at the system zone's wall clock and offset. The offset holds between the
    // zone's transitions, so it is looked up once for the span around the first date that
    // falls in it: the C library's local time looks the zone up again for every date it turns,
    // and a page holds several dates a message.
    QDateTime local(const QDateTime& at) {
        // Without a usable zone there is no offset to keep, so Qt's own conversion does the work
        // for each date.
        if (!zone_.isValid()) return at.toLocalTime();
        const qint64 ms = at.toMSecsSinceEpoch();
        // from_ and to_ both start at 0, an empty span, so the first date always leads to a
        // lookup.
        if (ms < from_ || ms >= to_) learnOffsetAt(at, ms);
        // The result carries a fixed offset and not the zone, so adding months to it would not
        // follow a later change of the clocks.
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, offset_);
    }

    // Neighbours mostly share their author: one equal to the last is not read again.
    const ChatAuthor& author(const Json& o) {
        // The comparison is with the JSON of the last author read, by content, so a run of
        // messages from one person builds a single ChatAuthor. The returned reference is
        // overwritten by the next different author; the caller copies it at once.
        if (!lastAuthor_ || *lastAuthor_ != o) {
            author_ = ChatAuthor::fromJson(o);
            lastAuthor_ = &o;
        }
        return author_;
    }

private:
    // Finds the offset at one instant and the widest span around it where that offset holds. For a
    // zone with transitions at T1 and T2, a date between them gives the span from T1 up to, but
    // not including, T2.
    void learnOffsetAt(const QDateTime& at, qint64 ms) {
        offset_ = zone_.offsetFromUtc(at);
        // Starts with a span of one millisecond, which holds just this instant. It stays so for a
        // zone that reports no transitions, and another instant is then looked up anew.
        from_ = ms;
        to_ = ms + 1;
        if (!zone_.hasTransitions()) return;
        // previousTransition looks strictly before its argument. The extra millisecond makes a
        // transition exactly at this instant count, as the new offset already applies there.
        const QTimeZone::OffsetData before = zone_.previousTransition(at.addMSecs(1));
        const QTimeZone::OffsetData after = zone_.nextTransition(at);
        // No transition on a side leaves the span open to that end, as for dates after the zone's
        // last known change.
        from_ = before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        to_ = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
        // Keeps the rule that the span contains the instant it was learnt from, if the transitions
        // do not enclose it; otherwise the offset would be used for a range that does not belong
        // to it.
        if (from_ > ms || to_ <= ms) {
            from_ = ms;
            to_ = ms + 1;
        }
    }

    QTimeZone zone_;
    qint64 from_ = 0, to_ = 0;  // the span the offset holds for, as ms since the epoch
    int offset_ = 0;
    // Points into the JSON being read and owns nothing, so that JSON has to stay alive and in
    // place as long as this object is used.
    const Json* lastAuthor_ = nullptr;
    ChatAuthor author_;
};

// Reads one message with the help of what page remembers from the earlier ones. Fields that are
// absent keep the defaults of ChatMessage. groupMembers, retryClientId and sendState are not read
// here, as they do not come from the answer.
ChatMessage chatMessageOf(const Json& o, const QDateTime& readAt, ChatPageReading& page) {
    // One pass over the fields rather than a search per field (a search scans the object's
    // keys in turn): a conversation comes in pages of many messages. Null counts as absent, as
    // the readers take it; a key the service sends twice is kept once by the parser.
    ChatMessage m;
    // Messages without books or preview all point to the same empty object, which costs no
    // allocation and lets the comparison end at the pointers.
    m.books = chatEmptyObject();
    m.preview = chatEmptyObject();
    bool created = false;
    const auto text = [](const Json& v) { return jsonread::toText(v); };
    const auto localDate = [&page](const Json& v) -> std::optional<QDateTime> {
        std::optional<QDateTime> d = parseDate(v);
        if (d) return page.local(*d);
        return std::nullopt;
    };
    const auto actor = [](const Json& v) { return ChatActorRef::fromJson(v); };
    if (o.is_object()) {
        for (const auto& [key, v] : o.items()) {
            // Skipping null here lets the fields keep their defaults without a null check in each
            // branch.
            if (v.is_null()) continue;
            const std::string_view k = key;
            // The first letter narrows the search to a few names. A new field must go under the
            // case of its own first letter or it is not found. The empty key is tested first
            // because front() on an empty view is undefined.
            switch (k.empty() ? '\0' : k.front()) {
            case 'a':
                if (k == "author") {
                    if (v.is_object()) m.author = page.author(v);
                } else if (k == "amount") {
                    m.amount = text(v);
                } else if (k == "agreement") {
                    m.agreement = text(v);
                } else if (k == "actions") {
                    for (const Json* e : jsonread::objectElements(v)) {
                        ChatAction a = ChatAction::fromJson(*e);
                        // An action without a key is dropped, so every action in the list has a
                        // non-empty one.
                        if (!a.key.isEmpty()) m.actions.append(std::move(a));
                    }
                } else if (k == "attachments") {
                    for (const Json* e : jsonread::objectElements(v))
                        m.attachments.append(ChatAttachment::fromJson(*e));
                }
                break;
            case 'b':
                if (k == "body") {
                    m.body = text(v);
                } else if (k == "books") {
                    if (v.is_object()) m.books = std::make_shared<const Json>(v);
                } else if (k == "balance_after") {
                    // Only the amount is kept of the balance object.
                    if (v.is_object()) m.balanceAfter = jsonread::readOptText(v, "amount");
                }
                break;
            case 'c':
                if (k == "created_at") {
                    // An unreadable date leaves created false, so the fallback after the loop
                    // applies to it as it does to a missing one.
                    if (std::optional<QDateTime> d = localDate(v)) {
                        m.createdAt = std::move(*d);
                        created = true;
                    }
                } else if (k == "currency") {
                    if (v.is_object()) m.currencyCode = jsonread::readOptText(v, "code");
                } else if (k == "cancelled_by") {
                    m.cancelledBy = actor(v);
                }
                break;
            case 'd':
                if (k == "delivered_at")
                    m.deliveredAt = localDate(v);
                else if (k == "dispute_reason")
                    m.disputeReason = text(v);
                else if (k == "direction")
                    m.direction = ChatMessageDirection::fromJson(v);
                break;
            case 'e':
                if (k == "edited_at") m.editedAt = localDate(v);
                break;
            case 'i':
                // An id that cannot be read becomes 0.
                if (k == "id")
                    m.id = jsonread::toInt(v).value_or(0);
                else if (k == "is_service")
                    m.isService = v.is_boolean() && v.get<bool>();
                break;
            case 'k':
                // The fallback here is for a kind that is present but has no text form; an absent
                // one keeps the member's default.
                if (k == "kind") m.kind = text(v).value_or(u"text"_s);
                break;
            case 'm':
                if (k == "my_profit") m.myProfit = text(v);
                break;
            case 'o':
                if (k == "occurred_at") m.occurredAt = localDate(v);
                break;
            case 'p':
                if (k == "preview" && v.is_object()) m.preview = std::make_shared<const Json>(v);
                break;
            case 'r':
                if (k == "read_at")
                    m.readAt = localDate(v);
                else if (k == "reply_to")
                    m.replyTo = ChatReplyRef::fromJson(v);
                else if (k == "revision_count")
                    m.revisionCount = jsonread::fitting<int>(jsonread::toInt(v)).value_or(0);
                else if (k == "rejected_by")
                    m.rejectedBy = actor(v);
                break;
            case 's':
                // Same rule as chatSideMine, but the stored string is compared in place, without a
                // search or a conversion.
                if (k == "side")
                    m.mine = v.is_string() && v.get_ref<const std::string&>() == "mine";
                else if (k == "status")
                    m.status = text(v).value_or(u"active"_s);
                break;
            case 't':
                if (k == "their_record_state") m.theirRecordState = text(v);
                break;
            default: break;
            }
        }
    }
    // The time of reading stands in, so every message has a date to sort and show by. It goes
    // through page.local too, so it is expressed in the same way as the dates that were sent.
    if (!created) m.createdAt = page.local(readAt);
    return m;
}

}  // namespace

// For a message that comes alone: nothing is shared with other messages, so the offset is looked
// up anew at each call.
ChatMessage ChatMessage::fromJson(const Json& o, const QDateTime& readAt) {
    ChatPageReading page;
    return chatMessageOf(o, readAt, page);
}

// A card that was not folded gives itself as the only member, so callers can loop over the result
// without asking which kind it is.
QList<ChatMessage> ChatMessage::allMembers() const {
    if (!groupMembers.isEmpty()) return groupMembers;
    return {*this};
}

std::optional<double> ChatMessage::amountValue() const {
    if (!amount) return std::nullopt;
    return chatParseNumber(*amount);
}

// Compares calendar days in local time, not the time between: an event at 23:50 recorded at 00:10
// is backdated, though only 20 minutes passed. A day later than the record's counts as well.
bool ChatMessage::isBackdated() const {
    if (!occurredAt || !occurredAt->isValid()) return false;
    return occurredAt->toLocalTime().date() != createdAt.toLocalTime().date();
}

bool ChatMessage::isLedger() const { return isLedgerKind(kind); }

// The empty object that chatMessageOf puts in by default means no books, so testing the pointer
// alone would not do.
bool ChatMessage::hasBooks() const { return books && books->is_object() && !books->empty(); }

// The items are copies; changing one does not change the preview.
QList<Json> ChatMessage::items() const {
    QList<Json> out;
    if (!preview) return out;
    for (const Json* e : jsonread::objectElements(jsonread::readList(*preview, "items"))) out.append(*e);
    return out;
}

qint64 ChatMessage::itemsCount() const { return preview ? jsonread::readInt(*preview, "items_count") : 0; }

std::optional<double> ChatMessage::myProfitValue() const {
    if (!myProfit) return std::nullopt;
    // The text as sent stays in myProfit; one that is no finite number gives nothing here instead
    // of 0.
    return chatParseNumber(*myProfit);
}

std::optional<QString> ChatMessage::previewText(const char* key) const {
    return preview ? jsonread::readOptText(*preview, key) : std::nullopt;
}

std::optional<qint64> ChatMessage::previewInt(const char* key) const {
    return preview ? jsonread::readOptInt(*preview, key) : std::nullopt;
}

// Has to name every field: one added to the struct and forgotten here would let two differing
// messages pass as equal. Books and preview go by content, and the group members are compared in
// turn by this same operator.
bool ChatMessage::operator==(const ChatMessage& o) const {
    return id == o.id && kind == o.kind && mine == o.mine && isService == o.isService && author == o.author &&
           createdAt == o.createdAt && occurredAt == o.occurredAt && currencyCode == o.currencyCode &&
           amount == o.amount && body == o.body && replyTo == o.replyTo && status == o.status &&
           agreement == o.agreement && theirRecordState == o.theirRecordState && disputeReason == o.disputeReason &&
           chatJsonEqual(books, o.books) && cancelledBy == o.cancelledBy && rejectedBy == o.rejectedBy &&
           deliveredAt == o.deliveredAt && readAt == o.readAt && revisionCount == o.revisionCount &&
           editedAt == o.editedAt && chatJsonEqual(preview, o.preview) && balanceAfter == o.balanceAfter &&
           actions == o.actions && attachments == o.attachments && myProfit == o.myProfit && direction == o.direction &&
           groupMembers == o.groupMembers && retryClientId == o.retryClientId && sendState == o.sendState;
}

namespace {
// The invoice a sale card belongs to; nothing for other cards.
std::optional<QString> chatSaleInvoice(const ChatMessage& m) {
    // A card that already has members belongs to no invoice here, so folding a folded list again
    // does not nest the groups.
    if (m.kind != u"sale" || !m.groupMembers.isEmpty()) return std::nullopt;
    std::optional<QString> invoice = m.previewText("invoice_id");
    // An empty id counts as none; otherwise neighbouring sales without an invoice would be taken
    // for one sale.
    if (invoice && invoice->isEmpty()) return std::nullopt;
    return invoice;
}
}  // namespace

// Joins neighbouring sale cards of one side and one invoice into a single card. With ids 9 and 8
// of invoice A and then 7 of invoice B, all mine, the result is a card with id 9 holding 8 and 9,
// followed by 7. Cards of one invoice with another message between them stay apart.
QList<ChatMessage> foldSaleGroups(const QList<ChatMessage>& messages) {
    // Most conversations have no two neighbouring cards of one sale: the list itself, shared,
    // rather than a copy of every message.
    const auto folds = [&messages](qsizetype i) {
        // Looks at messages[i + 1] as well, so it may be called only when i is not the last index;
        // the loop below checks that first.
        const std::optional<QString> invoice = chatSaleInvoice(messages[i]);
        return invoice && messages[i + 1].mine == messages[i].mine && chatSaleInvoice(messages[i + 1]) == invoice;
    };
    qsizetype first = 0;
    while (first + 1 < messages.size() && !folds(first)) ++first;
    // No pair was found. This also covers the empty list and a single message.
    if (first + 1 >= messages.size()) return messages;
    QList<ChatMessage> out;
    out.reserve(messages.size());
    // Nothing before first can fold, so these messages are copied without being examined again.
    for (qsizetype k = 0; k < first; ++k) out.append(messages[k]);
    qsizetype i = first;
    while (i < messages.size()) {
        const std::optional<QString> invoice = chatSaleInvoice(messages[i]);
        // j ends one past the last card of the run that starts at i. Without an invoice it stays
        // at i + 1, a run of one.
        qsizetype j = i + 1;
        if (invoice)
            while (j < messages.size() && messages[j].mine == messages[i].mine &&
                   chatSaleInvoice(messages[j]) == invoice)
                ++j;
        if (j - i < 2) {
            out.append(messages[i]);
            ++i;
            continue;
        }
        QList<ChatMessage> members(messages.begin() + i, messages.begin() + j);
        // Members are put in order of id whichever way the list runs, so the last one is the card
        // with the highest id.
        std::sort(members.begin(), members.end(),
                  [](const ChatMessage& a, const ChatMessage& b) { return a.id < b.id; });
        // That last member lends the group its id, status and other fields. It has to be copied
        // before the members are moved into it on the next line.
        ChatMessage card = members.last();
        card.groupMembers = std::move(members);
        out.append(std::move(card));
        // Continues after the whole run, so no message lands in two groups.
        i = j;
    }
    return out;
}

// The first matching test wins, from the worst news to the best. Differing books outrank
// everything, and a rejection by either field outranks an agreement by the other: "agreed"
// together with "rejected" gives rejected.
CardAgreement agreementOf(const ChatMessage& m) {
    if (m.hasBooks()) return CardAgreement::booksDiffer;
    const QString agreement = m.agreement.value_or(QString());
    const QString their = m.theirRecordState.value_or(QString());
    if (agreement == u"disputed" || their == u"rejected") return CardAgreement::rejected;
    if (agreement == u"agreed" || their == u"accepted") return CardAgreement::agreed;
    if (their == u"pending") return CardAgreement::pending;
    // A state of "none" that was sent is a result of its own; missing or unfamiliar texts end in
    // nothing.
    if (their == u"none") return CardAgreement::none;
    return CardAgreement::nothing;
}

CardAgreement cardAgreement(const QList<ChatMessage>& members) {
    CardAgreement worst = CardAgreement::nothing;
    // std::min goes by the order in which CardAgreement declares its values, so reordering them
    // changes which one wins for a group. An empty list gives nothing.
    for (const ChatMessage& m : members) worst = std::min(worst, agreementOf(m));
    return worst;
}

ChatChange ChatChange::fromJson(const Json& o) {
    ChatChange c;
    c.action = jsonread::readText(o, "action");
    c.actorName = jsonread::readText(o, "actor_name");
    c.actorRole = jsonread::readOptText(o, "actor_role");
    // Both sides are objects even when the answer has none, so comparing them needs no null check.
    c.before = chatObjectOf(o, "before");
    c.after = chatObjectOf(o, "after");
    c.createdAt = chatLocalDate(o, "created_at");
    return c;
}

QList<ChatChange> chatChangesFromJson(const Json& list) {
    QList<ChatChange> out;
    for (const Json* e : jsonread::objectElements(list)) out.append(ChatChange::fromJson(*e));
    return out;
}

ChatMessageInfo ChatMessageInfo::fromJson(const Json& o) {
    ChatMessageInfo i;
    i.sentAt = chatLocalDate(o, "sent_at");
    // The sender may come as an object with a name or as a bare value, which is then taken as the
    // name itself.
    if (const Json* s = jsonread::field(o, "sent_by"))
        i.sentBy = s->is_object() ? jsonread::readOptText(*s, "name") : jsonread::toText(*s);
    i.occurredAt = chatLocalDate(o, "occurred_at");
    i.deliveredAt = chatLocalDate(o, "delivered_at");
    i.readAt = chatLocalDate(o, "read_at");
    const Json& readBy = jsonread::readObject(o, "read_by");
    i.readByName = jsonread::readOptText(readBy, "name");
    i.readByShopName = jsonread::readOptText(readBy, "shop_name");
    return i;
}

ChatPerson ChatPerson::fromJson(const Json& o) {
    ChatPerson p;
    p.userId = jsonread::readInt(o, "user_id");
    p.name = jsonread::readText(o, "name");
    p.avatarUrl = jsonread::readOptText(o, "avatar_url");
    p.shopId = jsonread::readInt(o, "shop_id");
    p.shopName = jsonread::readText(o, "shop_name");
    p.isMyShop = chatTrueOnly(o, "is_my_shop");
    p.role = jsonread::readOptText(o, "role");
    p.telegramConnected = chatTrueOnly(o, "telegram_connected");
    return p;
}

ChatOwed ChatOwed::fromJson(const Json& o) {
    ChatOwed c;
    c.currencyId = jsonread::readInt(o, "currency_id");
    c.currencyCode = jsonread::readText(o, "currency_code");
    // An amount that is missing or not a number counts as 0, so it cannot be told from a settled
    // debt.
    c.partnerOwesMe = chatNumberField(o, "partner_owes_me").value_or(0);
    return c;
}

ChatDirection ChatDirection::fromJson(const Json& o) {
    ChatDirection d;
    d.status = jsonread::readText(o, "status", u"active"_s);
    d.partnerRole = jsonread::readText(o, "partner_role", u"client"_s);
    const Json& cp = jsonread::readObject(o, "counterparty");
    // The nested counterparty is asked first, and the flat "counterparty_type" and
    // "counterparty_id" fill in what it lacks. Type and id fall back separately, so one may come
    // from each place.
    d.counterpartyType = jsonread::readText(cp, "type", jsonread::readText(o, "counterparty_type"));
    d.counterpartyId = jsonread::readOptInt(cp, "id");
    if (!d.counterpartyId) d.counterpartyId = jsonread::readOptInt(o, "counterparty_id");
    d.balances = chatOwedList(o, "balances");
    d.pendingBalances = chatOwedList(o, "pending_balances");
    d.bookBalances = chatOwedList(o, "book_balances");
    return d;
}

// The balance is kept as the text that was sent and parsed at each call; a text that is no number
// gives 0.
double ChatBalance::value() const { return chatParseNumber(balance).value_or(0); }

ChatBalance ChatBalance::fromJson(const Json& o) {
    ChatBalance b;
    b.currencyId = jsonread::readInt(o, "currency_id");
    b.currencyCode = jsonread::readText(o, "currency_code");
    b.balance = jsonread::readText(o, "balance", u"0"_s);
    return b;
}

OpeningBalanceRow OpeningBalanceRow::fromJson(const Json& o) {
    OpeningBalanceRow r;
    r.currencyCode = jsonread::readText(o, "currency_code");
    // These three amounts fall back to 0, whereas the four after them stay unset, which keeps "not
    // stated" apart from a stated 0.
    r.hostBuyerOwes = chatNumberField(o, "host_buyer_owes").value_or(0);
    r.guestBuyerOwes = chatNumberField(o, "guest_buyer_owes").value_or(0);
    r.gap = chatNumberField(o, "gap").value_or(0);
    r.mineBuyerOwes = chatNumberField(o, "mine_buyer_owes");
    r.theirsBuyerOwes = chatNumberField(o, "theirs_buyer_owes");
    r.agreedBuyerOwes = chatNumberField(o, "agreed_buyer_owes");
    r.adjustment = chatNumberField(o, "adjustment");
    return r;
}

QList<OpeningBalanceRow> openingBalanceRowsFromJson(const Json& list) {
    QList<OpeningBalanceRow> out;
    for (const Json* e : jsonread::objectElements(list)) out.append(OpeningBalanceRow::fromJson(*e));
    return out;
}

AcceptPreview AcceptPreview::fromJson(const Json& o) {
    AcceptPreview p;
    p.guestRecordName = jsonread::readOptText(jsonread::readObject(o, "guest_record"), "name");
    p.willCreateRecord = chatTrueOnly(o, "will_create_record");
    p.openingBalance = openingBalanceRowsFromJson(jsonread::readList(o, "opening_balance"));
    p.agreed = chatTrueOnly(o, "agreed");
    p.mineNeedsConfirmation = chatTrueOnly(o, "mine_needs_confirmation");
    // Without a version in the answer the terms count as "v1".
    p.termsVersion = jsonread::readText(o, "terms_version", u"v1"_s);
    p.openingToken = jsonread::readOptText(o, "opening_token");
    return p;
}

ShopChatInvitation ShopChatInvitation::fromJson(const Json& o) {
    ShopChatInvitation i;
    i.id = jsonread::readInt(o, "id");
    const Json& host = jsonread::readObject(o, "host_shop");
    i.hostShopId = jsonread::readInt(host, "id");
    i.hostShopName = jsonread::readText(host, "name");
    const Json& by = jsonread::readObject(o, "invited_by");
    i.invitedByName = jsonread::readText(by, "name");
    i.invitedByTelegram = chatTrueOnly(by, "telegram_connected");
    i.guestShopId = jsonread::readOptInt(o, "guest_shop_id");
    i.needsShopChoice = chatTrueOnly(o, "needs_shop_choice");
    for (const Json* e : jsonread::objectElements(jsonread::readList(o, "blocked_shops"))) {
        // An entry is taken only when both ids are strict integers: a shop without its chat, or
        // with 1.5 for an id, is left out instead of being stored under 0.
        const std::optional<qint64> shop = chatStrictInt(jsonread::field(*e, "shop_id"));
        const std::optional<qint64> chat = chatStrictInt(jsonread::field(*e, "chat_id"));
        if (shop && chat) i.blockedShops.insert(*shop, *chat);
    }
    return i;
}

ShopRef ShopRef::fromJson(const Json& o) { return {jsonread::readInt(o, "id"), jsonread::readText(o, "name")}; }

// Takes a "data" that is the list itself or an object holding "invitations", as well as a body
// without "data".
ShopChatInvitations ShopChatInvitations::fromJson(const Json& body) {
    ShopChatInvitations out;
    const Json& data = chatDataOf(body);
    const Json* list = &data;
    const Json* eligible = jsonread::field(body, "eligible_shops");
    if (data.is_object()) {
        list = &jsonread::readList(data, "invitations");
        // Eligible shops inside "data" win over those beside it; when neither is there the list
        // stays empty.
        if (const Json* e = jsonread::field(data, "eligible_shops")) eligible = e;
    }
    for (const Json* e : jsonread::objectElements(*list)) out.invitations.append(ShopChatInvitation::fromJson(*e));
    if (eligible)
        for (const Json* e : jsonread::objectElements(*eligible)) out.eligibleShops.append(ShopRef::fromJson(*e));
    return out;
}

// An invitation tied to no shop can be accepted as soon as any shop is eligible. One tied to shop
// 5 needs that very shop: with 3 and 4 eligible the answer is false.
bool canAcceptInvitation(const ShopChatInvitation& invitation, const QList<ShopRef>& eligible) {
    if (!invitation.guestShopId) return !eligible.isEmpty();
    return std::any_of(eligible.begin(), eligible.end(),
                       [&invitation](const ShopRef& s) { return s.id == *invitation.guestShopId; });
}

bool ShopChatSummary::isTwoWay() const {
    // Only active directions count, so a chat with one active and one inactive direction is not
    // two-way.
    return std::count_if(directions.begin(), directions.end(), [](const ChatDirection& d) { return d.isActive(); }) > 1;
}

bool ShopChatSummary::mutedAt(const QDateTime& now) const {
    // A stored end time decides alone: once it has passed the chat is no longer muted, even if
    // isMuted is still true. The flag counts only when there is no end time.
    if (mutedUntil) return *mutedUntil > now;
    return isMuted;
}

ShopChatSummary ShopChatSummary::fromJson(const Json& o) {
    ShopChatSummary s;
    s.id = jsonread::readInt(o, {"id", "chat_id"});
    s.status = jsonread::readText(o, "status", u"active"_s);
    const Json& partner = jsonread::readObject(o, "partner_shop");
    // The chat's own name comes first and the partner shop's is the fallback; the partner's id
    // below is looked for in its object first, then in the flat field.
    s.name = jsonread::readText(o, "name", jsonread::readText(partner, "name"));
    s.partnerShopId = jsonread::readInt(partner, "id", jsonread::readInt(o, "partner_shop_id"));
    const Json& cp = jsonread::readObject(o, "counterparty");
    s.counterpartyType = jsonread::readOptText(cp, "type");
    // The flat fields are used only when the counterparty object does not give the value.
    if (!s.counterpartyType) s.counterpartyType = jsonread::readOptText(o, "counterparty_type");
    s.counterpartyId = jsonread::readOptInt(cp, "id");
    if (!s.counterpartyId) s.counterpartyId = jsonread::readOptInt(o, "counterparty_id");
    s.mode = jsonread::readOptText(o, "mode");
    s.isMuted = jsonread::readBool(o, "is_muted");
    s.mutedUntil = chatLocalDate(o, "muted_until");
    // A count that is missing or too large for an int becomes 0.
    s.unreadCount = jsonread::fitting<int>(jsonread::readOptInt(o, "unread_count")).value_or(0);
    const Json& last = jsonread::readObject(o, "last_message");
    s.lastMessageText = jsonread::readOptText(last, "body");
    s.lastMessageKind = jsonread::readOptText(last, "kind");
    s.lastMessageAt = chatLocalDate(last, "created_at");
    for (const Json* e : jsonread::objectElements(jsonread::readList(o, "people")))
        s.people.append(ChatPerson::fromJson(*e));
    for (const Json* e : jsonread::objectElements(jsonread::readList(o, "directions")))
        s.directions.append(ChatDirection::fromJson(*e));
    s.balances = chatBalanceList(o, "balances");
    s.pendingBalances = chatBalanceList(o, "pending_balances");
    s.bookBalances = chatBalanceList(o, "book_balances");
    // Writing is allowed unless the answer says otherwise, so a service that leaves the field out
    // does not lock the chat.
    s.canWrite = jsonread::readBool(o, "can_write", true);
    return s;
}

// Accepts the same shapes as the invitations: a bare list, a list under "data", or an object there
// holding "chats". In the last case its own "chats_enabled" wins over the one beside "data".
ShopChatList ShopChatList::fromJson(const Json& body) {
    ShopChatList out;
    const Json& data = chatDataOf(body);
    const Json* list = &data;
    const Json* enabled = jsonread::field(body, "chats_enabled");
    if (data.is_object()) {
        list = &jsonread::readList(data, "chats");
        if (const Json* e = jsonread::field(data, "chats_enabled")) enabled = e;
    }
    for (const Json* e : jsonread::objectElements(*list)) out.chats.append(ShopChatSummary::fromJson(*e));
    // Only a JSON false turns the chats off; a missing field, 0 or "false" leaves them on.
    out.chatsEnabled = !(enabled && enabled->is_boolean() && !enabled->get<bool>());
    return out;
}

ShopChatEntry ShopChatEntry::fromJson(const Json& o) {
    ShopChatEntry e;
    // An answer without a state counts as ineligible.
    e.state = jsonread::readText(o, "state", u"ineligible"_s);
    e.chatId = jsonread::readOptInt(o, "chat_id");
    e.invitationId = jsonread::readOptInt(o, "invitation_id");
    return e;
}

ChatMessagesPage ChatMessagesPage::fromJson(const Json& body, const QDateTime& readAt) {
    ChatMessagesPage page;
    // One reading serves the whole page, which is what lets the messages share the offset and the
    // author. It keeps a pointer into body, so it must not be kept beyond this call.
    ChatPageReading reading;
    const QList<const Json*> elements = jsonread::objectElements(jsonread::readList(body, "data"));
    page.messages.reserve(elements.size());
    for (const Json* e : elements) page.messages.append(chatMessageOf(*e, readAt, reading));
    page.nextCursor = jsonread::readOptText(body, "next_cursor");
    // An empty cursor is made absent, so callers have a single test for there being no further
    // page.
    if (page.nextCursor && page.nextCursor->isEmpty()) page.nextCursor.reset();
    page.firstUnreadId = jsonread::readOptInt(body, "first_unread_id");
    return page;
}

ChatActionOutcome ChatActionOutcome::fromJson(const Json& body, const QDateTime& readAt) {
    ChatActionOutcome out;
    const Json& data = jsonread::readObject(body, "data");
    out.messageChanged = chatTrueOnly(data, "changed");
    // message holds the notice to show, while the chat message itself goes into updated, which
    // stays at its default when the answer has no message object.
    out.message = jsonread::readOptText(data, "notice");
    if (const Json* m = jsonread::field(data, "message"); m && m->is_object())
        out.updated = ChatMessage::fromJson(*m, readAt);
    return out;
}
