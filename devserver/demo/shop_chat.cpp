/*
 * Plays chats between shops for the demo server: it seeds conversations, serves the routes that
 * read and change them, and pushes a realtime signal when something changes. installDemoShopChat
 * creates the shared ShopChatState and hands it to the route installers through ChatRoutes, along
 * with the supplier book and a few callbacks. Messages are Json objects, built by chatAdd and the
 * helpers on top of it. Balances are not stored in a chat but worked out from the ledger and the
 * supplier book for each answer. For that reason, routes that show a chat first pull new ledger
 * entries and records into it.
 */
#include "devserver/demo/shop_chat.h"
#include "devserver/demo/shop_chat_cards.h"
#include "devserver/demo/shop_chat_joining.h"
#include "devserver/demo/shop_chat_parts.h"

#include "core/time/clock.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/sheet_reader.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/suppliers.h"
#include "devserver/demo/world.h"
#include "devserver/realtime_server.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <tuple>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

// Keeps the partners' answers on the server's clock for as long as the server lives.
class ShopChatHost : public QObject {
public:
    // The parent is the server, so Qt deletes this object together with it.
    explicit ShopChatHost(QObject* parent) : QObject(parent) {}
    // The routes hold further shared copies of this, while the delayed answers hold weak ones and
    // give up once it is gone.
    std::shared_ptr<ShopChatState> state = std::make_shared<ShopChatState>();
};

std::string chatU8(const QString& v) { return v.toStdString(); }

// Whole seconds from the server's own clock: 90500 ms gives 90. The times of chats and messages in
// this file are in seconds.
qint64 chatNow(FakeServer& server) { return server.clock().nowMs() / 1000; }

// Each of the two shops has its own map, so a two-sided chat exists twice, once in each. Other
// shops get null, which callers must check for.
std::map<qint64, DemoChat>* chatsOf(ShopChatState& st, qint64 shopId) {
    if (shopId == demoOwnedShopId) return &st.chats;
    if (shopId == demoPartnerShopId) return &st.partnerChats;
    return nullptr;
}

const std::map<qint64, DemoChat>* chatsOf(const ShopChatState& st, qint64 shopId) {
    // The cast does no harm: the other overload just picks an address, and the result becomes
    // const again on return.
    return chatsOf(const_cast<ShopChatState&>(st), shopId);
}

// The partner's side of a two-sided chat.
DemoChat* chatTwinOf(ShopChatState& st, const DemoChat& c) {
    if (!c.twoSided) return nullptr;
    std::map<qint64, DemoChat>* chats = chatsOf(st, c.partner.shopId);
    // Both copies of a chat share one id, so the twin is looked up under the partner's shop by the
    // same number. Without a map, the default iterator is a mere filler, and the return below
    // tests the map before touching it.
    const auto it = chats ? chats->find(c.id) : std::map<qint64, DemoChat>::iterator();
    return chats && it != chats->end() ? &it->second : nullptr;
}

QList<qint64> chatClientIds(const DemoWorld& world, qint64 shopId) {
    // A client ChatLink stores a position in this list, called its slot, and not a client id. Slot
    // 0 is the first client of the shop in the map's order, so what the slot means depends on that
    // order staying put.
    QList<qint64> ids;
    for (const auto& [id, c] : world.ledger.data().clients)
        if (c.shopId == shopId) ids.append(id);
    return ids;
}

QList<qint64> chatSupplierIds(const DemoSupplierBook& book, qint64 shopId) {
    // The same filter by shop as chatClientIds, for suppliers. A shop without suppliers gets an
    // empty list.
    QList<qint64> ids;
    for (const auto& [id, s] : book.suppliers)
        if (s.shopId == shopId) ids.append(id);
    return ids;
}

// Both parts count: client slot 0 and supplier slot 0 are different links.
bool chatSameLink(const ChatLink& a, const ChatLink& b) { return a.type == b.type && a.slot == b.slot; }

qint64 chatPartnerUser(const DemoChat& chat) {
    // A partner without a user id gets one made from the shop id, so shop 901 gives 9010.
    return chat.partner.userId ? chat.partner.userId : chat.partner.shopId * 10;
}

Json chatAuthor(const DemoChat& chat, bool mine, const DemoWorld& world) {
    if (mine) {
        // My side is looked up in the world, with a fallback name if the user is unknown and an
        // empty shop name if the shop is. The partner's side comes from what the chat itself
        // stores.
        const DemoShop* shop = world.shop(chat.shopId);
        const auto user = world.users.constFind(chat.userId);
        return Json{
            {"id", chat.userId},           {"name", chatU8(user != world.users.constEnd() ? user->name : u"Demo"_s)},
            {"shop_id", chat.shopId},      {"shop_name", chatU8(shop ? shop->name : QString())},
            {"telegram_connected", false}, {"is_me", true}};
    }
    return Json{{"id", chatPartnerUser(chat)},
                {"name", chatU8(chat.partner.person)},
                {"shop_id", chat.partner.shopId},
                {"shop_name", chatU8(chat.partner.name)},
                {"telegram_connected", chat.partner.telegram},
                {"is_me", false}};
}

// A message of the chat; the caller adds what its kind carries.
Json& chatAdd(ShopChatState& st, DemoChat& chat, const DemoWorld& world, const char* kind, bool mine, qint64 at) {
    // A new message counts as delivered at once. Mine is marked read a minute later, while the
    // partner's gets a null read_at and so counts as unread. Callers that want something else
    // overwrite these fields.
    Json m{{"id", st.nextMessageId++},
           {"kind", kind},
           {"side", mine ? "mine" : "theirs"},
           {"is_service", false},
           {"author", chatAuthor(chat, mine, world)},
           {"created_at", demoTime(at)},
           {"status", "active"},
           {"delivered_at", demoTime(at)},
           {"read_at", mine ? demoTime(at + 60) : Json()},
           {"revision_count", 0},
           {"actions", Json::array()},
           {"attachments", Json::array()}};
    chat.messages.append(std::move(m));
    // The reference points into the chat's message list. Adding another message to the same chat
    // can move the list's contents, so finish with this one first, or copy out what is needed
    // later.
    return chat.messages.last();
}

Json& chatService(ShopChatState& st, DemoChat& chat, const DemoWorld& world, const char* kind, qint64 at) {
    // The side is "theirs", so without the read_at set below, each service line would raise the
    // unread count.
    Json& m = chatAdd(st, chat, world, kind, false, at);
    m["is_service"] = true;
    m["read_at"] = demoTime(at);
    return m;
}

// With reason set, the dialog becomes the refusing kind: a red button that asks for a reason. The
// expected_version of 1 matches the version a fresh partner's card carries, and the actions route
// compares the two.
Json chatConfirm(const char* title, const char* line, bool reason) {
    return Json{{"title", title},
                {"summary", Json::array({Json::array({"Holat", "Kutilmoqda"})})},
                {"on_confirm", Json::array({line})},
                {"on_cancel", "Hech narsa o'zgarmaydi"},
                {"confirm_label", reason ? "Rad etish" : "Tasdiqlash"},
                {"danger", reason},
                {"requires_reason", reason},
                {"expected_version", 1}};
}

// What the receiver of a record may answer: confirm it, or refuse it with a reason.
Json chatAnswerActions() {
    // The keys are the ones the actions route handles, and that route accepts a key only if the
    // card lists it. Emptying this list on a card therefore also closes it to further answers.
    return Json::array(
        {Json{{"key", "accept"},
              {"type", "mutate"},
              {"label", "Tasdiqlash"},
              {"style", "primary"},
              {"row", 0},
              {"confirm", chatConfirm("Yozuvni tasdiqlash", "Yozuv ikkala daftarda ham turadi", false)}},
         Json{{"key", "dispute"},
              {"type", "mutate"},
              {"label", "Rad etish"},
              {"style", "danger"},
              {"row", 0},
              {"confirm", chatConfirm("Yozuvni rad etish", "Yozuv rad etilgan deb belgilanadi", true)}}});
}

// A ledger card; a partner's card waits for our confirmation.
Json& chatLedger(ShopChatState& st, DemoChat& chat, const DemoWorld& world, const char* kind, bool mine,
                 const char* amount, qint64 at, const char* role) {
    Json& m = chatAdd(st, chat, world, kind, mine, at);
    m["amount"] = amount;
    // Cards start out in so'm. A caller with another currency overwrites this field afterwards, as
    // chatSyncLedger does.
    m["currency"] = Json{{"code", "UZS"}};
    m["direction"] = Json{{"partner_role", role}};
    // Set for both sides, so a partner's ledger card does not count as unread even while it waits
    // for an answer.
    m["read_at"] = demoTime(at + 60);
    // My own card starts out as agreed by both sides. The showcase cards below change these two
    // fields to show the other states.
    if (mine) {
        m["agreement"] = "agreed";
        m["their_record_state"] = "accepted";
    } else {
        m["their_record_state"] = "pending";
        m["version"] = 1;
        m["actions"] = chatAnswerActions();
    }
    return m;
}

// A debt or repayment I record for the chat's client shows in the chat as my card, as the
// service would post it; what the client's book held when the chat was first looked at stays out.
void chatSyncLedger(ShopChatState& st, DemoChat& c, const DemoWorld& world) {
    // Two-sided chats are left out, since their cards come from shared records. Of the links, only
    // the first is looked at, and it must be a client's.
    if (c.twoSided || c.links.isEmpty() || c.links.first().type != u"client") return;
    const QList<qint64> clients = chatClientIds(world, c.shopId);
    const int slot = c.links.first().slot;
    if (slot < 0 || slot >= clients.size()) return;
    const QList<qint64> entries = world.ledger.entriesOf(clients[slot]);
    // A negative value means the book was not looked at yet. The first look just notes the count:
    // with 7 entries it stores 7 and adds no card, and the eighth entry later becomes the first
    // card. This relies on entriesOf keeping older entries in front.
    if (c.ledgerSeen < 0) {
        c.ledgerSeen = int(entries.size());
        return;
    }
    for (qsizetype i = c.ledgerSeen; i < entries.size(); ++i) {
        const DemoEntry* e = world.ledger.entry(entries[i]);
        // A cancelled entry gets no card but still counts as seen, because ledgerSeen moves to the
        // full size at the end.
        if (!e || e->cancelled) continue;
        // The ledger counts in hundredths, so 3500000 becomes "35000.00". The string is a named
        // local because chatLedger is given a pointer into it.
        const std::string amount = QString::number(double(e->amount) / 100, 'f', 2).toStdString();
        Json& card = chatLedger(st, c, world, e->debt ? "debt" : "repayment", true, amount.c_str(), e->at, "client");
        card["currency"] = Json{{"code", demoCurrencyCode(e->currencyId)}};
        if (!e->note.isEmpty()) card["body"] = chatU8(e->note);
    }
    c.ledgerSeen = int(entries.size());
}

// What my book says the partner owes me under one link, per currency: the client's live ledger
// entries (its balance is below 0 while it owes me), or the supplier's balances (below 0 while I
// owe it). Worked out on every answer, so the chat and the record's own page never disagree.
std::map<qint64, DemoCents> chatBookCents(const ChatBooks& books, const ChatLink& link) {
    std::map<qint64, DemoCents> out;
    const std::optional<qint64> id = books.idOf(link);
    // A link without a record behind it gives an empty map, which callers show as no balances at
    // all.
    if (!id) return out;
    if (link.type == u"client") {
        const DemoClientTotals& totals = books.world.ledger.totals(*id);
        // The sign is turned around: a client balance of -250000 becomes 250000 that the partner
        // owes me.
        for (auto it = totals.byCurrency.cbegin(); it != totals.byCurrency.cend(); ++it)
            out[it.key()] = -it.value().balance();
    } else if (const auto it = books.suppliers.suppliers.find(*id); it != books.suppliers.suppliers.end()) {
        // Supplier balances are doubles in whole units. Rounding rather than cutting matters: 0.29
        // * 100 is slightly below 29 as a double, and a plain cast would give 28.
        for (auto b = it->second.balances.cbegin(); b != it->second.balances.cend(); ++b)
            out[b.key()] = DemoCents(std::llround(b.value() * 100));
    }
    return out;
}

namespace {

// The book exactly as it stands, with no correction for records still waiting. chatSummary sends
// it beside the corrected balances.
Json chatBookOwed(const ChatBooks& books, const ChatLink& link) {
    Json out = Json::array();
    for (const auto& [currency, cents] : chatBookCents(books, link))
        out.push_back(Json{{"currency_id", currency},
                           {"currency_code", demoCurrencyCode(currency)},
                           {"partner_owes_me", demoMoney(cents)}});
    return out;
}

Json chatImage(ShopChatState& st, const char* file, int width, int height, const char* visibility = "shared",
               bool mine = false) {
    // The files behind these addresses need not exist: the storage route draws a picture for a
    // .png name it holds no upload for. "goods_1" gives goods_1.png and goods_1_thumb.png.
    // Attachment ids come from a counter of their own, apart from message ids.
    const std::string name(file);
    return Json{{"id", st.nextAttachmentId++},
                {"type", "image"},
                {"visibility", visibility},
                {"is_mine", mine},
                {"url", "storage/chat/" + name + ".png"},
                {"thumbnail_url", "storage/chat/" + name + "_thumb.png"},
                {"width", width},
                {"height", height}};
}

// Every voice note points to the same file, one second of silence, whatever duration_ms says.
Json chatVoice(ShopChatState& st, qint64 durationMs, Json waveform, bool listened, bool mine) {
    return Json{{"id", st.nextAttachmentId++},
                {"type", "voice"},
                {"is_mine", mine},
                {"url", "storage/chat/voice.wav"},
                {"duration_ms", durationMs},
                {"waveform", std::move(waveform)},
                {"listened", listened}};
}

// The action has no confirm dialog. A caller that needs one adds it to the result, as the showcase
// does for its cancel button.
Json chatAction(const char* key, const char* type, const char* label, const char* style = "default", int row = 0) {
    return Json{{"key", key}, {"type", type}, {"label", label}, {"style", style}, {"row", row}};
}

// The side and is_me both come from the same flag, so they can't contradict each other.
Json chatActor(bool mine, const char* shop, const char* name) {
    return Json{{"side", mine ? "mine" : "theirs"}, {"shop_name", shop}, {"name", name}, {"is_me", mine}};
}

// Months of everyday talk, several hundred messages over many days, so that the conversation
// pages back and groups, with a day pill above each day. All read long ago.
void seedShopChatHistory(ShopChatState& st, DemoChat& c, const DemoWorld& world, qint64 from, int days) {
    static const char* const theirs[] = {
        "Assalomu alaykum!",        "Bugun un bormi?",      "Narxi o'zgarmadimi?",      "Ertalab olib ketamiz.",
        "Shakar ham kerak, 3 qop.", "Rahmat, yetib keldi.", "Hisobni keyin yuboraman.", "Mashina soat 10 da keladi.",
        "Yog' qachon bo'ladi?",     "Yaxshi, kelishdik."};
    static const char* const mine[] = {
        "Va alaykum assalom!", "Bor, tayyorlab qo'yamiz.", "Narx o'sha-o'sha.", "Kutamiz.",       "Yozib qo'ydim.",
        "Arzimaydi!",          "Mayli, shoshilmang.",      "Tushunarli.",       "Ertaga keladi.", "Kelishdik."};
    const qint64 day = 24 * 3600;
    // A fixed start value, so the history has the same texts and gaps after every start.
    quint32 seed = 0x5EEDC4A7;
    auto next = [&seed](quint32 below) {
        // A linear congruential step that relies on unsigned arithmetic wrapping at 32 bits. The
        // low bits of such a generator repeat quickly, so the shift drops them before the
        // remainder is taken.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    qint64 at = from;
    for (int d = 0; d < days; ++d) {
        // Each day starts between 9 and 10 hours after its own beginning. The max keeps time from
        // running backwards when the day before ran past that point.
        at = std::max(at, from + d * day + 9 * 3600 + qint64(next(3600)));
        // Between 30 and 45 messages a day, so the 9 days the caller asks for give 270 to 405.
        const int count = 30 + int(next(16));
        for (int i = 0; i < count; ++i) {
            const bool fromMe = next(2) == 0;
            Json& m = chatAdd(st, c, world, "text", fromMe, at);
            m["body"] = fromMe ? mine[next(10)] : theirs[next(10)];
            // Needed for the partner's lines, which chatAdd leaves unread; without it the whole
            // history would count as new.
            m["read_at"] = demoTime(at + 60);
            // Now and then a quick run of messages, else a pause of 5 to 25 minutes.
            at += next(3) == 0 ? 40 + qint64(next(120)) : 300 + qint64(next(1200));
        }
    }
}

// Cards in every state of agreement between the two books, photos and notes on them, a sale of
// two currencies, an edited record: what the conversation can show, in the client's chat.
void seedShopChatShowcase(ShopChatState& st, DemoChat& c, const DemoWorld& world, qint64 at) {
    // Each entry of the showcase stands five minutes after the one before it.
    const qint64 step = 300;
    // Waits for the client: ours, not yet confirmed; cancelling it is offered.
    Json& waiting = chatLedger(st, c, world, "debt", true, "35000.00", at, "client");
    // chatLedger marks my cards as agreed, so that mark is taken off again for a card the client
    // has not confirmed.
    waiting.erase("agreement");
    waiting["their_record_state"] = "pending";
    waiting["balance_after"] = Json{{"amount", "-35000.00"}};
    waiting["body"] = "Non va sut";
    waiting["actions"] =
        Json::array({chatAction("details", "navigate", "Batafsil"), chatAction("receipt", "navigate", "Chek"),
                     chatAction("cancel", "mutate", "Bekor qilish", "danger")});
    // Index 2 is the cancel action, the last of the three set just above. Reordering that list
    // means changing this index too.
    waiting["actions"][2]["confirm"] = chatConfirm("Yozuvni bekor qilish", "Yozuv ikkala daftardan chiqadi", false);
    // Refused by the partner, with their reason.
    Json& refused = chatLedger(st, c, world, "debt", true, "18000.00", at + step, "client");
    refused["agreement"] = "disputed";
    refused["their_record_state"] = "rejected";
    refused["dispute_reason"] = "Bu qarz bizda yo'q";
    refused["rejected_by"] = chatActor(false, "Baraka Savdo", "Jasur Karimov");
    // The two books disagree on the amount.
    Json& differ = chatLedger(st, c, world, "debt", true, "42000.00", at + 2 * step, "client");
    // The card itself shows my figure; the books field carries both sides' amounts so that the
    // difference of 2000.00 can be shown.
    differ["books"] = Json{{"mine", {{"status", "active"}, {"amount", "42000.00"}}},
                           {"theirs", {{"status", "active"}, {"amount", "40000.00"}}}};
    // Only in our book: the partner keeps no record of it.
    Json& oneSided = chatLedger(st, c, world, "debt", true, "9000.00", at + 3 * step, "client");
    oneSided.erase("agreement");
    oneSided["agreement"] = "one_sided";
    // No record on the partner's side, as opposed to "pending", where one waits for an answer.
    oneSided["their_record_state"] = "none";
    // Cancelled by me.
    Json& cancelled = chatLedger(st, c, world, "debt", true, "7000.00", at + 4 * step, "client");
    cancelled["status"] = "cancelled";
    cancelled["cancelled_by"] = chatActor(true, "", "Demo");
    // Edited after it was agreed; the photos of the goods on the card.
    Json& edited = chatLedger(st, c, world, "debt", true, "64000.00", at + 5 * step, "client");
    // A count above 0 is what makes the changes route list an edit for this message.
    edited["revision_count"] = 1;
    edited["edited_at"] = demoTime(at + 5 * step + 120);
    edited["balance_after"] = Json{{"amount", "-64000.00"}};
    for (const char* file : {"goods_1", "goods_2", "goods_3", "goods_4", "goods_5"})
        edited["attachments"].push_back(chatImage(st, file, 800, 600, "shared", true));
    edited["attachments"].push_back(chatVoice(st, 9000, Json::array({3, 9, 14, 20, 12, 6}), true, true));
    edited["actions"] = Json::array({chatAction("receipt", "navigate", "Chek")});
    // One sale in two currencies, recorded together.
    for (const auto& [amount, code, after] :
         {std::tuple{"1200000.00", "UZS", "-1200000.00"}, std::tuple{"50.00", "USD", "-50.00"}}) {
        // Both cards carry the same time and the same invoice id, which ties them together as one
        // sale.
        Json& sale = chatLedger(st, c, world, "sale", true, amount, at + 6 * step, "client");
        sale["currency"] = Json{{"code", code}};
        // The preview lists one item while items_count says 4, so it stands for a longer invoice
        // shown in part.
        sale["preview"] = Json{{"invoice_id", 4103},
                               {"items", Json::array({Json{{"name", "Shakar 50 kg"},
                                                           {"quantity", 2.5},
                                                           {"unit", "qop"},
                                                           {"price", "480000.00"},
                                                           {"total", "1200000.00"}}})},
                               {"items_count", 4}};
        sale["balance_after"] = Json{{"amount", after}};
        sale["actions"] = Json::array({chatAction("receipt", "navigate", "Chek")});
    }
    // The partner's sale waits for our confirmation, in two rows.
    Json& purchase = chatLedger(st, c, world, "sale", false, "230000.00", at + 7 * step, "client");
    purchase["preview"] = Json{{"invoice_id", 9001}};
    // Added to the accept and dispute actions that chatLedger gave this card, not in place of
    // them. Row 1 puts it below those two, which are in row 0.
    purchase["actions"].push_back(chatAction("open_income", "navigate", "Kirimni ochish", "default", 1));
    // Photos: three of the partner's, seven more, and one of ours still private to our shop.
    Json& three = chatAdd(st, c, world, "photo", false, at + 8 * step);
    for (const char* file : {"shelf_1", "shelf_2", "shelf_3"})
        three["attachments"].push_back(chatImage(st, file, 900, 1200));
    Json& seven = chatAdd(st, c, world, "photo", false, at + 9 * step);
    seven["body"] = "Yangi kelgan tovarlar";
    for (const char* file : {"box_1", "box_2", "box_3", "box_4", "box_5", "box_6", "box_7"})
        seven["attachments"].push_back(chatImage(st, file, 800, 800));
    Json& own = chatAdd(st, c, world, "photo", true, at + 10 * step);
    // Only our shop may see this one until the share-photos route turns its visibility to
    // "shared".
    own["attachments"].push_back(chatImage(st, "invoice_scan", 1200, 900, "own_shop", true));
    Json& myNote = chatAdd(st, c, world, "voice", true, at + 11 * step);
    // An empty waveform is on purpose different from the other voice notes, to show a note that
    // has none.
    myNote["attachments"].push_back(chatVoice(st, 12000, Json::array(), false, true));
}

// A picture for a demo photo: a colour of its own name, with the name on it.
QByteArray chatPicturePng(const QString& name) {
    const bool thumb = name.contains(u"_thumb"_s);
    QImage image(thumb ? QSize(300, 225) : QSize(1200, 900), QImage::Format_RGB32);
    // The hash leaves out "_thumb", so a thumbnail gets the same colours as its full picture:
    // flour_thumb.png and flour.png both hash as flour.png.
    const uint hue = qHash(QString(name).remove(u"_thumb"_s)) % 360;
    QLinearGradient fill(0, 0, image.width(), image.height());
    fill.setColorAt(0, QColor::fromHsv(int(hue), 120, 235));
    // The remainder keeps the hue on the colour circle: 350 + 40 becomes 30.
    fill.setColorAt(1, QColor::fromHsv(int(hue + 40) % 360, 160, 170));
    QPainter p(&image);
    p.fillRect(image.rect(), fill);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(image.height() / 8);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, QString(name).remove(u"_thumb"_s).remove(u".png"_s));
    // The painter must let go of the image before it is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A second of silence, for the voice notes.
QByteArray chatSilenceWav() {
    const quint32 rate = 8000;
    // In 8-bit WAV data the samples are unsigned, so silence is the middle value 0x80 and not 0.
    // One byte per sample at 8000 samples a second makes exactly one second.
    QByteArray samples(int(rate), char(0x80));
    QByteArray out;
    // Appends the bytes as they lie in memory. WAV wants little-endian numbers, which this gives
    // on a little-endian machine.
    auto put32 = [&out](quint32 v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&out](quint16 v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    out.append("RIFF");
    // The RIFF size counts everything after itself: 36 bytes of headers plus 8000 samples, so
    // 8036.
    put32(36 + quint32(samples.size()));
    out.append("WAVEfmt ");
    // The format block, in its fixed order: length 16, PCM, one channel, samples per second, bytes
    // per second, bytes per sample frame, bits per sample. The two rates are equal because a frame
    // is a single byte.
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate);
    put16(1);
    put16(8);
    out.append("data");
    put32(quint32(samples.size()));
    out.append(samples);
    return out;
}

void seedShopChats(ShopChatState& st, const DemoWorld& world, qint64 now) {
    const qint64 day = 24 * 3600;
    {
        // The chat's id, the partner and the links, in that order. This one is tied to the owned
        // shop's first client. Each block below builds its chat in a local and moves it into the
        // map when it is complete.
        DemoChat c{demoClientChatId, {901, u"Baraka Savdo"_s, u"Jasur Karimov"_s, true}, {{u"client"_s, 0}}};
        chatService(st, c, world, "chat_started", now - 20 * day);
        // An opening on which both books agree, so the gap is 0 and the agreed figure equals both
        // sides.
        Json& opening = chatService(st, c, world, "opening_balance", now - 20 * day + 60);
        opening["preview"] = Json{{"currencies", Json::array({Json{{"currency_code", "UZS"},
                                                                   {"host_buyer_owes", "250000.00"},
                                                                   {"guest_buyer_owes", "250000.00"},
                                                                   {"gap", "0"},
                                                                   {"agreed_buyer_owes", "250000.00"}}})}};
        opening["direction"] = Json{{"partner_role", "client"}};
        seedShopChatHistory(st, c, world, now - 19 * day, 9);
        for (const char* amount : {"120000.00", "80000.00"}) {
            Json& sale = chatLedger(st, c, world, "sale", true, amount, now - 10 * day, "client");
            sale["preview"] = Json{{"invoice_id", 4101},
                                   {"items", Json::array({Json{{"name", "Un 50 kg"},
                                                               {"quantity", 2},
                                                               {"unit", "qop"},
                                                               {"price", "40000.00"},
                                                               {"total", "80000.00"}}})},
                                   {"items_count", 1},
                                   {"items_total", amount}};
            sale["balance_after"] = Json{{"amount", "450000.00"}};
            sale["my_profit"] = "12000.00";
        }
        chatLedger(st, c, world, "debt", true, "50000.00", now - 8 * day, "client");
        Json& repay = chatLedger(st, c, world, "repayment", false, "100000.00", now - 5 * day, "client");
        // The repayment happened a day before it was written down, so the card has two different
        // times.
        repay["occurred_at"] = demoTime(now - 6 * day);
        chatLedger(st, c, world, "return", true, "20000.00", now - 4 * day, "client");
        seedShopChatShowcase(st, c, world, now - 4 * day + 600);
        Json& text = chatAdd(st, c, world, "text", false, now - 3 * day);
        text["body"] = "Assalomu alaykum! Ertaga yana un kerak bo'ladi.";
        // The id is copied out before the reply is added, because adding a message may leave the
        // text reference pointing at freed memory.
        const qint64 asked = text["id"].get<qint64>();
        Json& reply = chatAdd(st, c, world, "text", true, now - 3 * day + 600);
        reply["body"] = "Va alaykum assalom, tayyorlab qo'yamiz.";
        reply["reply_to"] = Json{{"id", asked},
                                 {"kind", "text"},
                                 {"author_name", "Jasur Karimov"},
                                 {"author_shop_name", "Baraka Savdo"},
                                 {"body", "Assalomu alaykum! Ertaga yana un kerak bo'ladi."},
                                 {"side", "theirs"}};
        Json& photo = chatAdd(st, c, world, "photo", false, now - 2 * day);
        photo["body"] = "Mana bu mahsulot";
        photo["attachments"] = Json::array({Json{{"id", st.nextAttachmentId++},
                                                 {"type", "image"},
                                                 {"visibility", "shared"},
                                                 {"is_mine", false},
                                                 {"url", "storage/chat/flour.png"},
                                                 {"thumbnail_url", "storage/chat/flour_thumb.png"},
                                                 {"width", 800},
                                                 {"height", 600}}});
        Json& voice = chatAdd(st, c, world, "voice", false, now - day);
        voice["attachments"] = Json::array({Json{{"id", st.nextAttachmentId++},
                                                 {"type", "voice"},
                                                 {"is_mine", false},
                                                 {"url", "storage/chat/voice.wav"},
                                                 {"duration_ms", 65000},
                                                 {"waveform", Json::array({2, 5, 9, 4, 7, 3, 8, 6})},
                                                 {"listened", false}}});
        Json& proposal = chatService(st, c, world, "direction_proposed", now - 3600);
        proposal["side"] = "theirs";
        proposal["preview"] = Json{{"link_id", demoChatLinkId}};
        proposal["direction"] = Json{{"partner_role", "supplier"}};
        // Undoes the read mark that chatService sets, so the open proposal counts as unread.
        proposal["read_at"] = nullptr;
        // Has to equal the link_id on the card above: the preview, accept and decline routes
        // answer 404 for any other link.
        c.proposedLink = demoChatLinkId;
        Json& last = chatAdd(st, c, world, "text", false, now - 1800);
        last["body"] = "Biz ham sizga yetkazib bera olamiz — ikkinchi yo'nalishni taklif qildik.";
        st.chats.emplace(c.id, std::move(c));
    }
    {
        DemoChat c{demoSupplierChatId, {902, u"Ulgurji Market"_s, u"Dilnoza Rahimova"_s, false}, {{u"supplier"_s, 0}}};
        c.muted = true;
        // Muted for one more day, counted from the start of the server.
        c.mutedUntil = now + day;
        chatService(st, c, world, "chat_started", now - 30 * day);
        chatLedger(st, c, world, "supplier_income", true, "1500000.00", now - 9 * day, "supplier");
        chatLedger(st, c, world, "supplier_expense", true, "700000.00", now - 7 * day, "supplier");
        chatLedger(st, c, world, "refund", false, "30000.00", now - 2 * day, "supplier");
        Json& books = chatLedger(st, c, world, "supplier_income", false, "210000.00", now - day, "supplier");
        // This card, too, has two different amounts: 200000.00 in my book against 210000.00 in
        // theirs.
        books["books"] = Json{{"mine", {{"status", "active"}, {"amount", "200000.00"}}},
                              {"theirs", {{"status", "active"}, {"amount", "210000.00"}}}};
        Json& t1 = chatAdd(st, c, world, "text", false, now - 7200);
        t1["body"] = "Yangi narxlar ro'yxati tayyor.";
        Json& t2 = chatAdd(st, c, world, "text", false, now - 7000);
        t2["body"] = "Buyurtmani qachon jo'natamiz?";
        st.chats.emplace(c.id, std::move(c));
    }
    {
        DemoChat c{
            demoTwoWayChatId, {903, u"Nur Oila"_s, u"Bekzod Tursunov"_s, true}, {{u"client"_s, 1}, {u"supplier"_s, 1}}};
        // A chat with two links has a current direction. The settings route changes it, and
        // refuses to do so for a chat with fewer than two links.
        c.mode = u"client"_s;
        chatService(st, c, world, "chat_started", now - 40 * day);
        Json& proposed = chatService(st, c, world, "direction_proposed", now - 35 * day);
        proposed["side"] = "mine";
        proposed["direction"] = Json{{"partner_role", "supplier"}};
        // Fills the preview straight through the returned reference, while it still points at the
        // card just added.
        chatLedger(st, c, world, "sale", true, "300000.00", now - 6 * day, "client")["preview"] =
            Json{{"invoice_id", 4102}, {"items_count", 4}, {"items_total", "300000.00"}};
        chatLedger(st, c, world, "supplier_income", true, "450000.00", now - 5 * day, "supplier");
        Json& declined = chatService(st, c, world, "direction_declined", now - 4 * day);
        declined["direction"] = Json{{"partner_role", "client"}};
        Json& t = chatAdd(st, c, world, "text", false, now - 600);
        t["body"] = "Bugun hisob-kitobni solishtiramizmi?";
        st.chats.emplace(c.id, std::move(c));
    }
    {
        DemoChat c{demoEndedChatId, {904, u"Eski Do'kon"_s, u"Akmal Yusupov"_s, false}, {{u"client"_s, 2}}};
        // This status makes the send route refuse new messages, and makes chatSummary report
        // can_write as false.
        c.status = u"ended"_s;
        chatService(st, c, world, "chat_started", now - 90 * day);
        chatLedger(st, c, world, "debt", true, "75000.00", now - 80 * day, "client");
        chatService(st, c, world, "chat_ended", now - 60 * day);
        // Nothing can be answered in an ended chat, so no card in it offers an action.
        for (Json& m : c.messages) m["actions"] = Json::array();
        st.chats.emplace(c.id, std::move(c));
    }
    // These two fill client slots 3 and 4, one invited by the partner and one by us. With the
    // chats above, the entry chip of slots 0 to 4 shows active, active, ended, incoming and
    // invited.
    st.incoming.append({demoChatInvitationId, {905, u"Yangi Hamkor"_s, u"Sardor Aliyev"_s, true}, {u"client"_s, 3}});
    st.invited.append({u"client"_s, 4});
    // The first look at each client's book, which sets the starting point: entries the world
    // already holds get no card, later ones do.
    for (auto& [id, c] : st.chats) chatSyncLedger(st, c, world);
}

// The read_at key must exist, even if null, because a const Json can't add a missing one. chatAdd
// writes it into every message it makes.
bool chatPartnerUnread(const Json& m) { return m.value("side", "") != "mine" && m["read_at"].is_null(); }

int chatUnread(const DemoChat& c) {
    return int(std::count_if(c.messages.begin(), c.messages.end(), [](const Json& m) { return chatPartnerUnread(m); }));
}

Json chatPeople(const DemoChat& c, const DemoWorld& world) {
    // Reuses chatAuthor for my names, so the people list and the message authors fall back in the
    // same way.
    const Json me = chatAuthor(c, true, world);
    return Json::array({Json{{"user_id", c.userId},
                             {"name", me["name"]},
                             {"shop_id", c.shopId},
                             {"shop_name", me["shop_name"]},
                             {"is_my_shop", true},
                             {"role", "owner"},
                             {"telegram_connected", false}},
                        Json{{"user_id", chatPartnerUser(c)},
                             {"name", chatU8(c.partner.person)},
                             {"shop_id", c.partner.shopId},
                             {"shop_name", chatU8(c.partner.name)},
                             {"is_my_shop", false},
                             {"role", "owner"},
                             {"telegram_connected", c.partner.telegram}}});
}

// What the partner owes me over all directions, per currency in the order first met.
Json chatNetOf(const Json& directions, const char* key = "balances") {
    // Adds up the directions of one chat by currency. A client direction of 100.00 and a supplier
    // direction of -30.00 give one entry of "70.00". The key chooses which list of each direction
    // is summed.
    Json out = Json::array();
    for (const Json& d : directions)
        for (const Json& owed : d[key]) {
            const qint64 id = owed["currency_id"].get<qint64>();
            const double amount = QString::fromStdString(owed["partner_owes_me"].get<std::string>()).toDouble();
            auto it = std::find_if(out.begin(), out.end(), [id](const Json& b) { return b["currency_id"] == id; });
            if (it == out.end()) {
                out.push_back(Json{{"currency_id", id}, {"currency_code", owed["currency_code"]}, {"balance", 0.0}});
                // The iterator is taken anew, since push_back may have moved the array and left
                // the old one invalid.
                it = out.end() - 1;
            }
            (*it)["balance"] = (*it)["balance"].get<double>() + amount;
        }
    // The sums are kept as numbers while adding and become text with two decimals at the end.
    for (Json& b : out) b["balance"] = QString::number(b["balance"].get<double>(), 'f', 2).toStdString();
    return out;
}

// How a record moves what the partner owes me, seen from one side of its chat.
DemoCents chatRecordOwed(const ChatRecord& r, const DemoChat& side) {
    // This side is the buyer when its link is to a supplier, so the chat must have at least one
    // link.
    const bool buyer = side.links.first().type == u"supplier";
    // A record of 500 that makes the buyer owe more is +500 for the seller, whom the partner now
    // owes more, and -500 for the buyer. If it makes the buyer owe less, both signs turn around.
    return (r.buyerOwesMore == buyer ? -1 : 1) * r.amount;
}

// The same shape as chatBookOwed, for figures already worked out. Currencies come in order of
// their ids, as the map keeps them.
Json chatOwedJson(const std::map<qint64, DemoCents>& owed) {
    Json out = Json::array();
    for (const auto& [currency, cents] : owed)
        out.push_back(Json{{"currency_id", currency},
                           {"currency_code", demoCurrencyCode(currency)},
                           {"partner_owes_me", demoMoney(cents)}});
    return out;
}

Json chatSummary(const DemoChat& c, const ChatBooks& books, const ShopChatState& st) {
    Json directions = Json::array();
    for (const ChatLink& link : c.links) {
        const std::optional<qint64> id = books.idOf(link);
        // My book holds my records still waiting for the partner; theirs wait outside it.
        std::map<qint64, DemoCents> agreed = chatBookCents(books, link), pending;
        for (const auto& [rid, r] : st.records) {
            // Only records that wait for an answer in this very chat matter here. Settled ones are
            // left to the books.
            if (!c.twoSided || r.chatId != c.id || r.state != u"pending") continue;
            const DemoCents owed = chatRecordOwed(r, c);
            pending[r.currencyId] += owed;
            // The sender's book already contains the record, so it is taken out of the agreed
            // figure. With 1000 in the sender's book and 200 waiting, the sender sees 800 agreed
            // and 200 pending. The receiver, whose book still says 800, sees the same two figures
            // with the signs reversed.
            if (r.senderShopId == c.shopId) agreed[r.currencyId] -= owed;
        }
        directions.push_back(Json{{"status", "active"},
                                  {"partner_role", chatU8(link.type)},
                                  {"counterparty", {{"type", chatU8(link.type)}, {"id", id ? Json(*id) : Json()}}},
                                  {"balances", chatOwedJson(agreed)},
                                  {"pending_balances", chatOwedJson(pending)},
                                  {"book_balances", chatBookOwed(books, link)}});
    }
    // The first link stands for the chat as a whole in the header, so a chat must have at least
    // one.
    const ChatLink& first = c.links.first();
    const std::optional<qint64> firstId = books.idOf(first);
    // Stays null for a chat without messages.
    Json last;
    if (!c.messages.isEmpty()) {
        const Json& m = c.messages.last();
        last = Json{{"body", m.value("body", Json())}, {"kind", m["kind"]}, {"created_at", m["created_at"]}};
    }
    Json s{{"id", c.id},
           {"status", chatU8(c.status)},
           {"name", chatU8(c.partner.name)},
           {"partner_shop", {{"id", c.partner.shopId}, {"name", chatU8(c.partner.name)}}},
           {"counterparty", {{"type", chatU8(first.type)}, {"id", firstId ? Json(*firstId) : Json()}}},
           {"mode", c.mode.isEmpty() ? Json() : Json(chatU8(c.mode))},
           {"is_muted", c.muted},
           {"muted_until", demoTime(c.mutedUntil)},
           {"unread_count", chatUnread(c)},
           {"last_message", last},
           {"people", chatPeople(c, books.world)},
           {"directions", directions},
           {"balances", chatNetOf(directions)},
           {"pending_balances", chatNetOf(directions, "pending_balances")},
           {"book_balances", Json::array()},
           {"can_write", c.status == u"active"}};
    return s;
}

Json chatOk(Json data) { return Json{{"success", true}, {"data", std::move(data)}}; }
// Without an argument the data is simply true, for routes that have nothing to return.
Reply chatOkReply(Json data = true) { return Reply::json(200, chatOk(std::move(data))); }

// The code is for the program and stays the same; the message is for the user, in the language
// demoText picks from the request.
Reply chatError(const Request& r, int status, const char* code, const char* ru, const char* uz) {
    return Reply::json(status, Json{{"success", false}, {"error", code}, {"message", demoText(r, ru, uz)}});
}

// Used for a missing chat as well as for a missing message, link or attachment inside one.
Reply chatNotFound(const Request& r) { return chatError(r, 404, "not_found", "Чат не найден", "Chat topilmadi"); }

QString chatEntryState(const ShopChatState& st, const ChatBooks& books, const QString& type, qint64 id) {
    const std::optional<ChatLink> link = books.linkOf(type, id);
    const std::map<qint64, DemoChat>* chats = chatsOf(st, books.shopId);
    if (!link || !chats) return u"ineligible"_s;
    // The order of the checks decides: a chat, even an ended one, comes before an invitation, and
    // an invitation before "available". With the seeded data, client slot 2 is "ended", slot 5 is
    // "available" and slot 8 is "ineligible".
    for (const auto& [chatId, c] : *chats)
        for (const ChatLink& l : c.links)
            if (chatSameLink(l, *link)) return c.status == u"active" ? u"active"_s : u"ended"_s;
    // The invitations and the first records' own shops are the owned shop's.
    if (books.shopId != demoOwnedShopId) return u"ineligible"_s;
    for (const DemoChatInvitation& i : st.incoming)
        if (chatSameLink(i.link, *link)) return u"incoming"_s;
    for (const ChatLink& l : st.invited)
        if (chatSameLink(l, *link)) return u"invited"_s;
    // The first clients and suppliers keep shops of their own on the service.
    if ((type == u"client" && link->slot < 8) || (type == u"supplier" && link->slot < 3)) return u"available"_s;
    return u"ineligible"_s;
}

Json chatEntryJson(const ShopChatState& st, const ChatBooks& books, const QString& type, qint64 id) {
    const std::optional<ChatLink> link = books.linkOf(type, id);
    // Both ids are present from the start as null, so the answer has the same keys in every state.
    Json e{{"state", chatU8(chatEntryState(st, books, type, id))}, {"chat_id", nullptr}, {"invitation_id", nullptr}};
    const std::map<qint64, DemoChat>* chats = chatsOf(st, books.shopId);
    if (!link || !chats) return e;
    for (const auto& [chatId, c] : *chats)
        for (const ChatLink& l : c.links)
            if (chatSameLink(l, *link)) e["chat_id"] = chatId;
    // Invitations are kept for the owned shop alone, as in chatEntryState, so another shop's slot
    // must not be compared with them.
    if (books.shopId != demoOwnedShopId) return e;
    for (const DemoChatInvitation& i : st.incoming)
        if (chatSameLink(i.link, *link)) e["invitation_id"] = i.id;
    return e;
}

Json chatInvitationJson(const DemoChatInvitation& i) {
    return Json{{"id", i.id},
                {"host_shop", {{"id", i.host.shopId}, {"name", chatU8(i.host.name)}}},
                {"invited_by", {{"name", chatU8(i.host.person)}, {"telegram_connected", i.host.telegram}}},
                {"guest_shop_id", demoOwnedShopId},
                {"needs_shop_choice", false},
                {"blocked_shops", Json::array()}};
}

QString chatNameOf(const ChatBooks& books, const ChatLink& link) {
    const std::optional<qint64> id = books.idOf(link);
    // A link whose record is gone gives an empty name instead of an error, and so does an id the
    // book does not know.
    if (!id) return {};
    if (link.type == u"client") {
        const DemoClient* c = books.world.ledger.client(*id);
        return c ? c->name : QString();
    }
    const auto it = books.suppliers.suppliers.find(*id);
    return it == books.suppliers.suppliers.end() ? QString() : it->second.name;
}

// The partner's book is not kept here: in it the buyer owes this much more so'm than in mine, so
// that accepting asks whose book is right.
constexpr DemoCents chatOpeningGap = 30000 * 100;

// The opening figures of a link, as what the buyer owes: my client is the buyer under a client
// link, I am under a supplier link. Mine come from my book; so'm are always among them.
Json chatOpeningRows(const ChatBooks& books, const ChatLink& link) {
    std::map<qint64, DemoCents> mine = chatBookCents(books, link);
    // Adds so'm with 0 only if the book has no such balance yet; an existing figure stays as it
    // is.
    mine.try_emplace(demoSumId, 0);
    Json rows = Json::array();
    for (const auto& [currency, owed] : mine) {
        const DemoCents guest = link.type == u"client" ? owed : -owed;
        // The host is the partner and the guest is me. A client who owes 250000.00 in my book owes
        // 280000.00 in theirs, and the gap, guest minus host, is -30000.00. Other currencies
        // match.
        const DemoCents host = guest + (currency == demoSumId ? chatOpeningGap : 0);
        rows.push_back(Json{{"currency_code", demoCurrencyCode(currency)},
                            {"host_buyer_owes", demoMoney(host)},
                            {"guest_buyer_owes", demoMoney(guest)},
                            {"gap", demoMoney(guest - host)},
                            {"mine_buyer_owes", demoMoney(guest)},
                            {"theirs_buyer_owes", demoMoney(host)}});
    }
    return rows;
}

// The figures come from the current book each time and nothing is written. The token passed in has
// to come back with the acceptance, which refuses a different one.
Json chatPreviewJson(const ChatBooks& books, const ChatLink& link, const char* token) {
    return Json{{"guest_record", {{"name", chatU8(chatNameOf(books, link))}}},
                {"will_create_record", false},
                {"opening_balance", chatOpeningRows(books, link)},
                {"agreed", false},
                {"mine_needs_confirmation", true},
                {"terms_version", "v1"},
                {"opening_token", token}};
}

// The record that brings my book of a client to the partner's: the client owes this much more.
void chatAlignClient(DemoWorld& world, qint64 clientId, qint64 currency, DemoCents more, qint64 now) {
    DemoEntry e;
    // The entry goes to the client's own shop, and to the owned shop if the client is not in the
    // ledger.
    e.shopId = world.ledger.client(clientId) ? world.ledger.client(clientId)->shopId : demoOwnedShopId;
    e.clientId = clientId;
    // The amount is stored without a sign and the direction in this flag: more = -500 becomes a
    // repayment of 500.
    e.debt = more > 0;
    e.currencyId = currency;
    e.amount = more > 0 ? more : -more;
    e.at = now;
    e.note = u"Boshlang'ich qoldiq tenglashtirildi"_s;
    world.ledger.addEntry(e);
    // The client is stamped with the same time as the entry.
    world.ledger.changeClient(clientId).clients[clientId].updatedAt = now;
}

// Accepting with the partner's book as right puts the gap into mine as one record, so the chat
// opens on what the client's or supplier's page then says. Returns the opening card's rows.
Json chatOpenLink(DemoWorld& world, DemoSupplierBook& suppliers, const ChatLink& link, const QString& basis,
                  qint64 now) {
    const ChatBooks books{world, suppliers};
    // The rows must be made before the record is written below, or my figure would already contain
    // the gap.
    Json rows = chatOpeningRows(books, link);
    const std::optional<qint64> id = books.idOf(link);
    // Any other answer counts as my own book being right.
    const bool theirs = basis == u"theirs";
    for (Json& row : rows) {
        const std::string gap = row["gap"].get<std::string>();
        row["agreed_buyer_owes"] = theirs ? row["host_buyer_owes"] : row["guest_buyer_owes"];
        // Rows without a gap get no adjustment. When the partner's book is taken, my debt figure
        // rises by 30000.00; when mine is, the row shows the gap of -30000.00, by which theirs
        // would have to move.
        if (gap != "0.00") row["adjustment"] = theirs ? demoMoney(chatOpeningGap) : gap;
    }
    // With my book as the right one there is nothing to write here, and without a record behind
    // the link there is nowhere to write it.
    if (!theirs || !id) return rows;
    if (link.type == u"client") {
        chatAlignClient(world, *id, demoSumId, chatOpeningGap, now);
    } else {
        DemoSupplierRecord record;
        record.supplierId = *id;
        record.income = true;  // what I owe the supplier grows
        record.currencyId = demoSumId;
        // The supplier book counts in whole units and not in hundredths: 3000000 becomes 30000.0.
        record.amount = double(chatOpeningGap) / 100;
        record.description = u"Boshlang'ich qoldiq tenglashtirildi"_s;
        record.at = now;
        suppliers.addRecord(record);
    }
    return rows;
}

// The owned shop's chats and the partner shop's: other shops have none.
DemoChat* chatOf(ShopChatState& st, const DemoShop& shop, const Request& r) {
    std::map<qint64, DemoChat>* chats = chatsOf(st, shop.id);
    // A shop without chats, an id that is no number and an unknown chat all end in null, and the
    // routes answer them alike with 404.
    const std::optional<qint64> id = demoId(r.params.value(u"chatId"_s));
    if (!chats || !id) return nullptr;
    const auto it = chats->find(*id);
    return it == chats->end() ? nullptr : &it->second;
}

// The pointer leads into the message list and is good only until a message is added to this chat.
Json* chatMessageById(DemoChat& c, qint64 id) {
    for (Json& m : c.messages)
        if (m["id"].get<qint64>() == id) return &m;
    return nullptr;
}

Json* chatMessageOf(DemoChat& c, const Request& r) {
    const std::optional<qint64> id = demoId(r.params.value(u"messageId"_s));
    return id ? chatMessageById(c, *id) : nullptr;
}

// What the chat's routes share.
struct ChatRoutes {
    // Not owned. The installers copy what they need out of this struct, so it can be a local of
    // the caller.
    FakeServer* server = nullptr;
    std::shared_ptr<ShopChatState> st;
    std::shared_ptr<DemoSupplierBook> suppliers;
    // Called after a chat has changed. The chat is needed only during the call.
    std::function<void(const DemoChat&)> notify;
    // Takes the id and not the chat, because the chat may have ended or been replaced by the time
    // the answer is due.
    std::function<void(qint64 chatId, QString language)> answerLater;
    std::shared_ptr<DemoChatJoining> joining;
};

// Tells the open chat and the chat list of each side's user that something changed.
void chatNotify(FakeServer& server, const DemoChat& c) {
    DemoShops* shops = DemoShops::of(server);
    RealtimeServer* realtime = shops ? shops->realtime() : nullptr;
    // Without a realtime server the change is simply not announced; the routes still return it
    // when asked.
    if (!realtime) return;
    // Both sides of a two-sided chat are told here, so callers notify for one copy of the chat and
    // not for its twin.
    QList<QPair<qint64, qint64>> sides{{c.shopId, c.userId}};
    if (c.twoSided) sides.append({c.partner.shopId, c.partner.userId});
    for (const auto& [shopId, userId] : sides) {
        // The signal carries ids and no content, so the receiver has to fetch the chat again.
        const Json data{{"chat_id", c.id}, {"shop_id", shopId}};
        // Chat 7 seen from shop 3 is the channel private-shop-chat.7.shop.3, for the open
        // conversation. The second push goes to the user's own channel, for the list of chats.
        realtime->push(u"private-shop-chat."_s + QString::number(c.id) + u".shop."_s + QString::number(shopId),
                       u"shop-chat.changed"_s, data);
        realtime->push(u"private-shop-chat-user."_s + QString::number(userId), u"shop-chat.changed"_s, data);
    }
}

// The chat list, one chat's header, the entry chip of a client or supplier, our invitations
// and the chat's files.
void installChatList(DemoKit& kit, const ChatRoutes& env) {
    FakeServer* server = env.server;
    const std::shared_ptr<ShopChatState> st = env.st;
    const std::shared_ptr<DemoSupplierBook> suppliers = env.suppliers;
    const auto notify = env.notify;
    // Binds the supplier book and the asking shop, so each request reads the books as they are at
    // that moment. The shared pointer in the capture keeps the book alive as long as the handlers.
    const auto books = [suppliers](const DemoWorld& w, const DemoShop& shop) {
        return ChatBooks{w, *suppliers, shop.id};
    };

    // The chat's files, fetched without a token like every file of the service: the photos sent
    // here, and pictures and a voice note made up for the seeded messages.
    kit.open("GET", u"storage/chat/{file}"_s, [st](DemoWorld&, const Request& r) {
        const QString file = r.params.value(u"file"_s);
        // Uploads come first, under the name the send route gave them. Such a name has no ending,
        // so an unknown upload falls through to 404, while any unknown .png name gets a drawn
        // picture.
        if (const auto it = st->files.find(file); it != st->files.end())
            return Reply::text(200, it->second, "application/octet-stream");
        if (file == u"voice.wav") return Reply::text(200, chatSilenceWav(), "audio/wav");
        if (file.endsWith(u".png"_s)) return Reply::text(200, chatPicturePng(file), "image/png");
        return Reply::empty(404);
    });

    kit.inShop("GET", u"api/mobile/shops/{shopId}/chats"_s,
               [st, books, suppliers](DemoWorld& w, DemoShop& shop, const Request&, qint64) {
                   Json list = Json::array();
                   // Done before the summaries, so a record just written in either book is already
                   // a card and part of the balances.
                   chatTakeAllRecords(*st, w, *suppliers);
                   if (const std::map<qint64, DemoChat>* chats = chatsOf(*st, shop.id))
                       for (const auto& [id, c] : *chats) list.push_back(chatSummary(c, books(w, shop), *st));
                   // A shop the demo user only serves has the chat switched off.
                   return Reply::json(
                       200, Json{{"success", true}, {"data", list}, {"chats_enabled", shop.id != demoServedShopId}});
               });

    // Before "entry": the route added last wins.
    kit.inShop("GET", u"api/mobile/shops/{shopId}/chats/{chatId}"_s,
               [st, books, suppliers](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   DemoChat* c = chatOf(*st, shop, r);
                   if (!c) return chatNotFound(r);
                   // Both pulls come before the summary, whose last message, unread count and
                   // balances depend on them.
                   chatSyncLedger(*st, *c, w);
                   chatTakeAllRecords(*st, w, *suppliers);
                   return chatOkReply(chatSummary(*c, books(w, shop), *st));
               });

    kit.inShop("GET", u"api/mobile/shops/{shopId}/chats/entry"_s,
               [st, books](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   const QString type = r.queryValue(u"type"_s);
                   const std::optional<qint64> id = demoId(r.queryValue(u"id"_s));
                   if ((type != u"client" && type != u"supplier") || !id)
                       return chatError(r, 422, "invalid", "Неверный запрос", "Noto'g'ri so'rov");
                   // A shop without chats is a normal case and not an error, so it gets status 200
                   // with just the state.
                   if (!chatsOf(*st, shop.id)) return chatOkReply(Json{{"state", "ineligible"}});
                   return chatOkReply(chatEntryJson(*st, books(w, shop), type, *id));
               });

    kit.inShop("POST", u"api/mobile/shops/{shopId}/chat-invitations"_s,
               [st, books](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   const Json body = r.json();
                   const QString type = demoField(body, "counterparty_type");
                   const std::optional<qint64> id = demoIdField(body, "counterparty_id");
                   const ChatBooks b = books(w, shop);
                   // Only a partner in the "available" state can be invited. A second request
                   // finds "invited" and is refused, so the list gets no duplicates.
                   if (shop.id != demoOwnedShopId || !id || chatEntryState(*st, b, type, *id) != u"available")
                       return chatError(r, 422, "not_eligible", "Этого партнёра нельзя пригласить в чат",
                                        "Bu hamkorni chatga taklif qilib bo'lmaydi");
                   // Reading the link without a test is fine here: chatEntryState returns
                   // "available" only after it has found one.
                   st->invited.append(*b.linkOf(type, *id));
                   return chatOkReply(chatEntryJson(*st, b, type, *id));
               });
}

// The conversation: its pages, sending, reading, voice notes listened to.
void installChatMessages(DemoKit& kit, const ChatRoutes& env) {
    FakeServer* server = env.server;
    const std::shared_ptr<ShopChatState> st = env.st;
    const std::shared_ptr<DemoSupplierBook> suppliers = env.suppliers;
    const auto notify = env.notify;
    const auto books = [suppliers](const DemoWorld& w, const DemoShop& shop) {
        return ChatBooks{w, *suppliers, shop.id};
    };
    const auto answerLater = env.answerLater;

    kit.inShop("GET", u"api/mobile/shops/{shopId}/chats/{chatId}/messages"_s,
               [st, suppliers](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   DemoChat* c = chatOf(*st, shop, r);
                   if (!c) return chatNotFound(r);
                   // New cards have to be in the list before the page is cut, or they would show
                   // up only with the next request.
                   chatSyncLedger(*st, *c, w);
                   chatTakeAllRecords(*st, w, *suppliers);
                   settleDemoDirectionCards(c->messages, c->proposedLink);
                   bool ok = false;
                   int limit = r.queryValue(u"limit"_s).toInt(&ok);
                   // A missing, unreadable or non-positive limit becomes 30, and a larger one is
                   // cut to 100.
                   if (!ok || limit <= 0) limit = 30;
                   limit = std::min(limit, 100);
                   const std::optional<qint64> cursor = demoId(r.queryValue(u"cursor"_s));
                   Json data = Json::array();
                   qint64 lastId = 0;
                   bool more = false;
                   // Walks from the newest message back. With ids 1 to 50 and a limit of 30, the
                   // first page holds 50 down to 21 and the cursor is "21"; the next request skips
                   // 21 and above and returns 20 down to 1 with no cursor.
                   for (qsizetype i = c->messages.size() - 1; i >= 0; --i) {
                       const Json& m = c->messages[i];
                       const qint64 id = m["id"].get<qint64>();
                       if (cursor && id >= *cursor) continue;
                       // Tested before adding, so more is set only when an older message really
                       // exists. A page that ends exactly at the oldest message gets a null
                       // cursor.
                       if (qsizetype(data.size()) == limit) {
                           more = true;
                           break;
                       }
                       data.push_back(m);
                       lastId = id;
                   }
                   Json firstUnread;
                   // Searches the whole chat from the oldest message, so the answer does not
                   // depend on the page asked for.
                   for (const Json& m : c->messages)
                       if (chatPartnerUnread(m)) {
                           firstUnread = m["id"];
                           break;
                       }
                   return Reply::json(200, Json{{"success", true},
                                                {"data", data},
                                                {"next_cursor", more ? Json(std::to_string(lastId)) : Json()},
                                                {"first_unread_id", firstUnread}});
               });

    kit.inShop("POST", u"api/mobile/shops/{shopId}/chats/{chatId}/messages"_s,
               [st, answerLater, notify, server](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   DemoChat* c = chatOf(*st, shop, r);
                   if (!c) return chatNotFound(r);
                   if (c->status != u"active")
                       return chatError(r, 409, "chat_ended", "Чат завершён", "Chat yakunlangan");
                   QString clientId, text;
                   std::optional<qint64> replyTo;
                   QList<DemoFormPart> photos;
                   const QByteArray type = r.header("Content-Type");
                   // Photos arrive as a form and plain text as Json. Both ways fill the same
                   // variables, and the rest of the handler works for either.
                   if (type.startsWith("multipart/")) {
                       for (const DemoFormPart& p : demoFormParts(type, r.body)) {
                           if (p.name == u"client_id")
                               clientId = QString::fromUtf8(p.data);
                           else if (p.name == u"caption")
                               text = QString::fromUtf8(p.data);
                           else if (p.name == u"reply_to_id")
                               replyTo = demoId(QString::fromUtf8(p.data));
                           else if (p.name == u"photos[]" && !p.fileName.isEmpty())
                               photos.append(p);
                       }
                       // A form without a named file in a photos[] field is refused, even if it
                       // has a caption.
                       if (photos.isEmpty()) return chatError(r, 422, "invalid", "Добавьте фото", "Rasm qo'shing");
                   } else {
                       const Json body = r.json();
                       clientId = demoField(body, "client_id");
                       text = demoField(body, "body").trimmed();
                       replyTo = demoIdField(body, "reply_to_id");
                       if (text.isEmpty()) return chatError(r, 422, "invalid", "Введите сообщение", "Xabar yozing");
                   }
                   // A retry under the same client id gets the message already stored.
                   for (const Json& m : c->messages)
                       if (!clientId.isEmpty() && m.value("client_id", "") == chatU8(clientId)) return chatOkReply(m);
                   Json& m = chatAdd(*st, *c, w, photos.isEmpty() ? "text" : "photo", true, chatNow(*server));
                   // chatAdd marks my messages as read after a minute, which suits seeded ones. A
                   // message really sent starts unread until the partner reads it.
                   m["read_at"] = nullptr;
                   m["client_id"] = chatU8(clientId);
                   if (!text.isEmpty()) m["body"] = chatU8(text);
                   for (const DemoFormPart& p : photos) {
                       // Named here, never by the sender.
                       const qint64 id = st->nextAttachmentId++;
                       const QString name = u"upload-"_s + QString::number(id);
                       // Stored under the bare name, which is what the storage route looks up. The
                       // address below is that route plus the same name.
                       st->files[name] = p.data;
                       m["attachments"].push_back(Json{{"id", id},
                                                       {"type", "image"},
                                                       {"visibility", "shared"},
                                                       {"is_mine", true},
                                                       {"url", "storage/chat/" + chatU8(name)},
                                                       {"thumbnail_url", "storage/chat/" + chatU8(name)}});
                   }
                   // The quoted message is copied into the new one, so it stays as it was at this
                   // moment. An id that is not in the chat is ignored, and the message is sent
                   // without a quote.
                   if (replyTo)
                       for (const Json& o : c->messages)
                           if (o["id"].get<qint64>() == *replyTo)
                               m["reply_to"] = Json{{"id", *replyTo},
                                                    {"kind", o["kind"]},
                                                    {"author_name", o["author"]["name"]},
                                                    {"body", o.value("body", Json())},
                                                    {"side", o["side"]}};
                   // Copied once every field is filled, so the twin and the answer get the
                   // complete message.
                   const Json stored = m;
                   if (DemoChat* twin = chatTwinOf(*st, *c)) {
                       // A partner kept here gets a copy in its own chat and is told at once. For
                       // the others, a made-up answer is scheduled instead. A retry has returned
                       // above, so it causes neither.
                       chatMirror(stored, *twin, w);
                       notify(*c);
                   } else {
                       answerLater(c->id, demoLanguage(r));
                   }
                   return chatOkReply(stored);
               });

    kit.inShop("POST", u"api/mobile/shops/{shopId}/chats/{chatId}/read"_s,
               [st, server](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   DemoChat* c = chatOf(*st, shop, r);
                   if (!c) return chatNotFound(r);
                   const Json body = r.json();
                   // A body that is not an object would make value throw, so it is turned into
                   // null and refused by the next check.
                   const Json ids = body.is_object() ? body.value("message_ids", Json()) : Json();
                   if (!ids.is_array()) return chatError(r, 422, "invalid", "Неверный запрос", "Noto'g'ri so'rov");
                   DemoChat* twin = chatTwinOf(*st, *c);
                   // Marks just the messages named in the request that are the partner's and still
                   // unread. Ids that fit none are passed over, and a message already read keeps
                   // its first time.
                   for (Json& m : c->messages)
                       if (chatPartnerUnread(m) && std::find(ids.begin(), ids.end(), m["id"]) != ids.end()) {
                           m["read_at"] = demoTime(chatNow(*server));
                           // The sender's copy says when it was read.
                           if (Json* sent = twin ? chatMessageById(*twin, m["id"].get<qint64>()) : nullptr)
                               (*sent)["read_at"] = m["read_at"];
                       }
                   return chatOkReply();
               });

    kit.inShop("POST", u"api/mobile/shops/{shopId}/chats/{chatId}/attachments/{attachmentId}/listened"_s,
               [st](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   DemoChat* c = chatOf(*st, shop, r);
                   const std::optional<qint64> id = demoId(r.params.value(u"attachmentId"_s));
                   if (!c || !id) return chatNotFound(r);
                   // The route names no message, so the attachment is searched through all of the
                   // chat's messages.
                   for (Json& m : c->messages)
                       for (Json& a : m["attachments"])
                           if (a.value("id", qint64(0)) == *id) {
                               a["listened"] = true;
                               return chatOkReply();
                           }
                   return chatNotFound(r);
               });
}

// A chat's settings and what is done to one message: share, delete, report, answer, look into.
void installChatMessageTools(DemoKit& kit, const ChatRoutes& env) {
    FakeServer* server = env.server;
    const std::shared_ptr<ShopChatState> st = env.st;
    const std::shared_ptr<DemoSupplierBook> suppliers = env.suppliers;
    const auto notify = env.notify;
    const auto books = [suppliers](const DemoWorld& w, const DemoShop& shop) {
        return ChatBooks{w, *suppliers, shop.id};
    };

    kit.inShop("PATCH", u"api/mobile/shops/{shopId}/chats/{chatId}/settings"_s,
               [st, server](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   DemoChat* c = chatOf(*st, shop, r);
                   if (!c) return chatNotFound(r);
                   const Json body = r.json();
                   // Each setting is touched only if its key is present, so one can be changed
                   // without sending the other.
                   if (body.contains("mode")) {
                       const QString mode = demoField(body, "mode");
                       // A direction can be chosen only where the chat has two links to choose
                       // between.
                       if (c->links.size() < 2 || (mode != u"client" && mode != u"supplier"))
                           return chatError(r, 422, "invalid_mode", "Этот режим недоступен", "Bu rejim mavjud emas");
                       c->mode = mode;
                   }
                   if (body.contains("muted_until")) {
                       // null unmutes; a time mutes until then.
                       const Json& until = body["muted_until"];
                       if (until.is_null()) {
                           c->muted = false;
                           c->mutedUntil = 0;
                       } else {
                           const QDateTime at = until.is_string()
                                                    ? QDateTime::fromString(
                                                          QString::fromStdString(until.get<std::string>()), Qt::ISODate)
                                                    : QDateTime();
                           // Refuses text that is no ISO time, values that are no text, and times
                           // that are not in the future by the server's clock.
                           if (!at.isValid() || at.toSecsSinceEpoch() <= chatNow(*server))
                               return chatError(r, 422, "invalid_mute", "Неверный срок", "Noto'g'ri muddat");
                           c->muted = true;
                           c->mutedUntil = at.toSecsSinceEpoch();
                       }
                   }
                   return chatOkReply();
               });

    kit.inShop("POST", u"api/mobile/shops/{shopId}/chats/{chatId}/share-photos"_s,
               [st](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   DemoChat* c = chatOf(*st, shop, r);
                   if (!c) return chatNotFound(r);
                   const std::optional<qint64> id = demoIdField(r.json(), "message_id");
                   for (Json& m : c->messages)
                       if (id && m["id"].get<qint64>() == *id) {
                           // Every attachment of the message is opened to the partner at once.
                           // Repeating the request changes nothing further.
                           for (Json& a : m["attachments"]) a["visibility"] = "shared";
                           return chatOkReply();
                       }
                   return chatNotFound(r);
               });

    kit.inShop("DELETE", u"api/mobile/shops/{shopId}/chats/{chatId}/messages/{messageId}"_s,
               [st, notify](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   DemoChat* c = chatOf(*st, shop, r);
                   // Null for a missing chat and for a missing message, so one test covers both.
                   Json* m = c ? chatMessageOf(*c, r) : nullptr;
                   if (!m) return chatNotFound(r);
                   // Only my own text messages can be deleted; ledger cards, photos and voice
                   // notes stay.
                   if (m->value("side", "") != "mine" || m->value("kind", "") != "text")
                       return chatError(r, 403, "forbidden", "Это сообщение нельзя удалить",
                                        "Bu xabarni o'chirib bo'lmaydi");
                   (*m)["status"] = "deleted";
                   // The message stays in the list with a new status, in both copies of the chat,
                   // so ids and paging are not disturbed.
                   if (DemoChat* twin = chatTwinOf(*st, *c))
                       if (Json* copy = chatMessageById(*twin, (*m)["id"].get<qint64>())) (*copy)["status"] = "deleted";
                   notify(*c);
                   return chatOkReply();
               });

    kit.inShop("POST", u"api/mobile/shops/{shopId}/chats/{chatId}/messages/{messageId}/report"_s,
               [st](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   DemoChat* c = chatOf(*st, shop, r);
                   // Only checks that the message exists; the report itself is not kept.
                   if (!c || !chatMessageOf(*c, r)) return chatNotFound(r);
                   return chatOkReply();
               });

    kit.inShop("POST", u"api/mobile/shops/{shopId}/chats/{chatId}/messages/{messageId}/actions/{key}"_s,
               [st, notify, suppliers, server](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   // Comes before the chat and message are looked up: new cards could move the
                   // message list, and m points into it.
                   chatTakeAllRecords(*st, w, *suppliers);
                   DemoChat* c = chatOf(*st, shop, r);
                   Json* m = c ? chatMessageOf(*c, r) : nullptr;
                   if (!m) return chatNotFound(r);
                   const QString key = r.params.value(u"key"_s);
                   const auto& actions = (*m)["actions"];
                   // What the card offers is the rule, not what the key is called. An answered
                   // card has an empty list, so answering twice ends in this refusal.
                   const bool offered = std::any_of(actions.begin(), actions.end(), [&key](const Json& a) {
                       return a.value("key", "") == chatU8(key);
                   });
                   if (!offered)
                       return chatError(r, 422, "action_unavailable", "Это действие недоступно", "Bu amal mavjud emas");
                   const Json body = r.json();
                   const std::optional<qint64> expected = demoIdField(body, "expected_version");
                   // The card has changed since the user saw it. Nothing is done, and the current
                   // card goes back with changed set: an expected 1 against a card at version 2
                   // ends here. A card without a version counts as 1, and a request without an
                   // expected version skips the check.
                   if (expected && *expected != m->value("version", qint64(1)))
                       return Reply::json(200, Json{{"success", true}, {"data", {{"changed", true}, {"message", *m}}}});
                   if (key == u"dispute" && demoField(body, "reason").trimmed().isEmpty())
                       return chatError(r, 422, "reason_required", "Укажите причину", "Sababini yozing");
                   DemoChat* twin = chatTwinOf(*st, *c);
                   // Only a card made from a shared record has a record_id. The others get the end
                   // iterator and are settled below on the card alone.
                   const auto record =
                       m->contains("record_id") ? st->records.find((*m)["record_id"].get<qint64>()) : st->records.end();
                   if (twin && record != st->records.end()) {
                       // A record of both books: the answer moves them, and both sides show it.
                       chatSettleRecord(record->second, key == u"accept", demoField(body, "reason").trimmed(), *c,
                                        *twin, w, *suppliers, chatNow(*server));
                       // The record is settled first, and then both chats are refreshed from it,
                       // so that the two cards can't tell different stories.
                       chatShowRecords(*st, *c, w);
                       chatShowRecords(*st, *twin, w);
                       notify(*c);
                       return chatOkReply(Json{{"changed", false}, {"message", *m}});
                   }
                   (*m)["their_record_state"] = key == u"accept" ? "accepted" : "rejected";
                   (*m)["agreement"] = key == u"accept" ? "agreed" : "disputed";
                   // Here only the card changes; no book is written to. The higher version turns
                   // away answers given on the old card, and the higher revision_count makes the
                   // changes route list an edit.
                   if (key == u"dispute") (*m)["dispute_reason"] = demoField(body, "reason").toStdString();
                   (*m)["version"] = m->value("version", qint64(1)) + 1;
                   (*m)["actions"] = Json::array();
                   (*m)["revision_count"] = m->value("revision_count", 0) + 1;
                   notify(*c);
                   return chatOkReply(Json{{"changed", false}, {"message", *m}});
               });

    kit.inShop("GET", u"api/mobile/shops/{shopId}/chats/{chatId}/messages/{messageId}/info"_s,
               [st](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   DemoChat* c = chatOf(*st, shop, r);
                   Json* m = c ? chatMessageOf(*c, r) : nullptr;
                   if (!m) return chatNotFound(r);
                   // read_by stays null until the message is read, and occurred_at is null unless
                   // the card carries a date of its own.
                   return chatOkReply(
                       Json{{"sent_at", (*m)["created_at"]},
                            {"sent_by", (*m)["author"]["name"]},
                            {"occurred_at", m->value("occurred_at", Json())},
                            {"delivered_at", (*m)["delivered_at"]},
                            {"read_at", (*m)["read_at"]},
                            {"read_by", (*m)["read_at"].is_null() ? Json()
                                                                  : Json{{"name", chatU8(c->partner.person)},
                                                                         {"shop_name", chatU8(c->partner.name)}}}});
               });

    kit.inShop("GET", u"api/mobile/shops/{shopId}/chats/{chatId}/messages/{messageId}/changes"_s,
               [st](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   DemoChat* c = chatOf(*st, shop, r);
                   Json* m = c ? chatMessageOf(*c, r) : nullptr;
                   if (!m) return chatNotFound(r);
                   Json list = Json::array();
                   // One entry is made up from the current state, however many revisions there
                   // were: earlier states are not kept.
                   if (m->value("revision_count", 0) > 0)
                       list.push_back(Json{{"action", "updated"},
                                           {"actor_name", (*m)["author"]["name"]},
                                           {"actor_role", "owner"},
                                           {"before", {{"their_record_state", "pending"}}},
                                           {"after", {{"their_record_state", (*m)["their_record_state"]}}},
                                           {"created_at", (*m)["created_at"]}});
                   return chatOkReply(list);
               });
}

// A second direction the partner proposed: its preview, accepting and declining it.
void installChatLinks(DemoKit& kit, const ChatRoutes& env) {
    FakeServer* server = env.server;
    const std::shared_ptr<ShopChatState> st = env.st;
    const std::shared_ptr<DemoSupplierBook> suppliers = env.suppliers;
    const auto notify = env.notify;
    // The same binding as in installChatList: the current books as seen from the asking shop.
    const auto books = [suppliers](const DemoWorld& w, const DemoShop& shop) {
        return ChatBooks{w, *suppliers, shop.id};
    };

    kit.inShop("GET", u"api/mobile/shops/{shopId}/chats/{chatId}/links/{linkId}/preview"_s,
               [st, books](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   DemoChat* c = chatOf(*st, shop, r);
                   // The proposal must be open and be the one named in the address. Accepting and
                   // declining both clear it, so a repeated request gets 404.
                   if (!c || !c->proposedLink || demoId(r.params.value(u"linkId"_s)) != c->proposedLink)
                       return chatNotFound(r);
                   // The proposed direction is fixed to supplier slot 2. The accept route below
                   // uses the same slot and expects the same token, so the three values change
                   // together.
                   return chatOkReply(chatPreviewJson(books(w, shop), ChatLink{u"supplier"_s, 2}, "link-1"));
               });

    kit.inShop("POST", u"api/mobile/shops/{shopId}/chats/{chatId}/links/{linkId}/accept"_s,
               [st, books, suppliers, notify, server](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   DemoChat* c = chatOf(*st, shop, r);
                   if (!c || !c->proposedLink || demoId(r.params.value(u"linkId"_s)) != c->proposedLink)
                       return chatNotFound(r);
                   const Json body = r.json();
                   // A token that does not match the preview's means the user agreed to other
                   // figures, so the answer asks for a fresh look before anything is written.
                   if (demoField(body, "opening_token") != u"link-1")
                       return chatError(r, 409, "opening_changed", "Начальные остатки изменились",
                                        "Boshlang'ich qoldiqlar o'zgardi");
                   // The two books differ, so the user has to say which one counts. This, too, is
                   // checked before the first change.
                   if (demoField(body, "opening_basis").isEmpty())
                       return chatError(r, 422, "opening_basis_required", "Выберите, чья книга верна",
                                        "Qaysi daftar to'g'riligini tanlang");
                   const ChatLink added{u"supplier"_s, 2};
                   const qint64 now = chatNow(*server);
                   // Writes to the supplier book if the partner's figures were chosen. The summary
                   // returned at the end is made after this and therefore shows the new balance.
                   const Json rows = chatOpenLink(w, *suppliers, added, demoField(body, "opening_basis"), now);
                   c->links.append(added);
                   // The chat now has a second link, so it needs a current direction.
                   c->mode = u"client"_s;
                   c->proposedLink.reset();
                   Json& opening = chatService(*st, *c, w, "opening_balance", now);
                   opening["preview"] = Json{{"currencies", rows}};
                   opening["direction"] = Json{{"partner_role", "supplier"}};
                   notify(*c);
                   return chatOkReply(chatSummary(*c, books(w, shop), *st));
               });

    kit.inShop("POST", u"api/mobile/shops/{shopId}/chats/{chatId}/links/{linkId}/decline"_s,
               [st, notify, server](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   DemoChat* c = chatOf(*st, shop, r);
                   if (!c || !c->proposedLink || demoId(r.params.value(u"linkId"_s)) != c->proposedLink)
                       return chatNotFound(r);
                   // Closes the proposal without a new link and without touching the books; a
                   // service line records the refusal.
                   c->proposedLink.reset();
                   Json& m = chatService(*st, *c, w, "direction_declined", chatNow(*server));
                   m["direction"] = Json{{"partner_role", "supplier"}};
                   notify(*c);
                   return chatOkReply();
               });
}

// Invitations of other shops to a chat: listed, previewed, accepted, declined.
void installChatInvitations(DemoKit& kit, const ChatRoutes& env) {
    FakeServer* server = env.server;
    const std::shared_ptr<ShopChatState> st = env.st;
    const std::shared_ptr<DemoSupplierBook> suppliers = env.suppliers;
    const auto notify = env.notify;
    const auto books = [suppliers](const DemoWorld& w, const DemoShop& shop) {
        return ChatBooks{w, *suppliers, shop.id};
    };

    const std::shared_ptr<DemoChatJoining> joining = env.joining;
    kit.signedIn("GET", u"api/mobile/chat-invitations"_s, [st, joining](DemoWorld& w, const Request&, qint64 user) {
        Json list = Json::array();
        Json eligible = Json::array();
        // Invitations belong to the demo user. Anyone else gets empty lists and not an error.
        if (user == demoUserId) {
            for (const DemoChatInvitation& i : st->incoming) list.push_back(chatInvitationJson(i));
            // Two sources in one list: the invitations of the state, and those the joining object
            // keeps.
            for (const Json& i : joining->invitationsJson()) list.push_back(i);
            if (const DemoShop* shop = w.shop(demoOwnedShopId))
                eligible.push_back(Json{{"id", shop->id}, {"name", chatU8(shop->name)}});
        }
        return Reply::json(200, Json{{"success", true}, {"data", list}, {"eligible_shops", eligible}});
    });

    auto invitationOf = [st](const Request& r, qint64 user) -> DemoChatInvitation* {
        const std::optional<qint64> id = demoId(r.params.value(u"invitationId"_s));
        // Another user's request looks the same as an unknown invitation, and the routes answer
        // both with 404. The pointer returned leads into st->incoming and is good until that list
        // changes.
        if (!id || user != demoUserId) return nullptr;
        for (DemoChatInvitation& i : st->incoming)
            if (i.id == *id) return &i;
        return nullptr;
    };

    kit.signedIn(
        "GET", u"api/mobile/chat-invitations/{invitationId}/preview"_s,
        [invitationOf, suppliers, joining](DemoWorld& w, const Request& r, qint64 user) {
            // An id that is no number becomes 0 for the question to joining. If joining does not
            // hold it, invitationOf reads the id again and finds nothing.
            const qint64 id = demoId(r.params.value(u"invitationId"_s)).value_or(0);
            if (user == demoUserId && joining->holds(id)) return joining->preview(r, id);
            DemoChatInvitation* i = invitationOf(r, user);
            if (!i) return chatError(r, 404, "not_found", "Приглашение не найдено", "Taklif topilmadi");
            return chatOkReply(chatPreviewJson(ChatBooks{w, *suppliers, demoOwnedShopId}, i->link, "invite-1"));
        });

    // An invitation of shop_chat_joining: its chat starts here, with the card of its opening.
    auto startJoined = [st, joining, notify, server, suppliers](DemoWorld& w, const Request& r, qint64 id) {
        std::variant<Reply, DemoJoined> answer = joining->accept(r, id);
        // accept returns either a finished refusal, which is passed on as it is, or the figures
        // both sides agreed on.
        if (Reply* refusal = std::get_if<Reply>(&answer)) return *refusal;
        const DemoJoined& joined = std::get<DemoJoined>(answer);
        const DemoJoiningHost& h = joined.host;
        // The chat is one-sided, with the host as partner and its client slot as the only link.
        DemoChat c{st->nextChatId++, {h.shopId, h.name, h.person, h.telegram}, {{u"client"_s, h.clientSlot}}};
        const qint64 now = chatNow(*server);
        // The host's book was declared right: mine takes its figures by one record a currency.
        if (const std::optional<qint64> client = ChatBooks{w, *suppliers, demoOwnedShopId}.idOf(c.links.first()))
            for (const auto& [currency, more] : joined.alignments) chatAlignClient(w, *client, currency, more, now);
        chatService(*st, c, w, "chat_started", now);
        Json& opening = chatService(*st, c, w, "opening_balance", now);
        // The card shows the figures from the acceptance, not ones worked out again after the
        // alignment above has changed the book.
        opening["preview"] = Json{{"currencies", *joined.currencies}};
        opening["direction"] = Json{{"partner_role", "client"}};
        const qint64 chatId = c.id;
        // notify is given the chat stored in the map, since c has been moved from by then.
        notify(st->chats.emplace(chatId, std::move(c)).first->second);
        return chatOkReply(Json{{"chat_id", chatId}});
    };

    kit.signedIn("POST", u"api/mobile/chat-invitations/{invitationId}/accept"_s,
                 [st, suppliers, invitationOf, notify, server, startJoined, joining](DemoWorld& w, const Request& r,
                                                                                     qint64 user) {
                     const qint64 id = demoId(r.params.value(u"invitationId"_s)).value_or(0);
                     // Joining's own invitations have their own way of starting, with other
                     // figures and checks, so they branch off before the fixed token is tested.
                     if (user == demoUserId && joining->holds(id)) return startJoined(w, r, id);
                     DemoChatInvitation* i = invitationOf(r, user);
                     if (!i) return chatError(r, 404, "not_found", "Приглашение не найдено", "Taklif topilmadi");
                     const Json body = r.json();
                     if (demoField(body, "opening_token") != u"invite-1")
                         return chatError(r, 409, "opening_changed", "Начальные остатки изменились",
                                          "Boshlang'ich qoldiqlar o'zgardi");
                     if (demoField(body, "opening_basis").isEmpty())
                         return chatError(r, 422, "opening_basis_required", "Выберите, чья книга верна",
                                          "Qaysi daftar to'g'riligini tanlang");
                     // The host and link are copied out of the invitation, which is removed
                     // further down.
                     DemoChat c{st->nextChatId++, i->host, {i->link}};
                     const qint64 now = chatNow(*server);
                     // If the partner's book was chosen, this writes the gap into mine before the
                     // chat opens, and the rows become the opening card.
                     const Json rows = chatOpenLink(w, *suppliers, i->link, demoField(body, "opening_basis"), now);
                     chatService(*st, c, w, "chat_started", now);
                     Json& opening = chatService(*st, c, w, "opening_balance", now);
                     opening["preview"] = Json{{"currencies", rows}};
                     opening["direction"] = Json{{"partner_role", "client"}};
                     const qint64 chatId = c.id;
                     const DemoChat& started = st->chats.emplace(chatId, std::move(c)).first->second;
                     // The id is copied into the lambda because i points into the very list that
                     // removeIf is changing. i must not be used after this line.
                     st->incoming.removeIf([id = i->id](const DemoChatInvitation& x) { return x.id == id; });
                     notify(started);
                     return chatOkReply(Json{{"chat_id", chatId}});
                 });

    kit.signedIn("POST", u"api/mobile/chat-invitations/{invitationId}/decline"_s,
                 [st, invitationOf, joining](DemoWorld&, const Request& r, qint64 user) {
                     const qint64 id = demoId(r.params.value(u"invitationId"_s)).value_or(0);
                     if (user == demoUserId && joining->holds(id)) return joining->decline(r, id);
                     DemoChatInvitation* i = invitationOf(r, user);
                     if (!i) return chatError(r, 404, "not_found", "Приглашение не найдено", "Taklif topilmadi");
                     // As in accepting, the id is copied first, since removing the entry makes i
                     // invalid.
                     st->incoming.removeIf([id = i->id](const DemoChatInvitation& x) { return x.id == id; });
                     return chatOkReply();
                 });
}

}  // namespace

DemoChatRecords installDemoShopChat(DemoKit& kit, std::shared_ptr<DemoSupplierBook> suppliers) {
    FakeServer* server = &kit.server();
    // Not deleted here: the server, as its parent, does that.
    auto* host = new ShopChatHost(server);
    std::shared_ptr<ShopChatState> st = host->state;
    // The chats are seeded before the routes exist, and the partner shop's side follows with its
    // own seed.
    seedShopChats(*st, kit.world(), chatNow(*server));
    seedPartnerChat(*st, kit.world(), *suppliers, chatNow(*server));

    ChatRoutes env;
    env.server = server;
    env.st = st;
    env.suppliers = suppliers;
    // Captures the server as a bare pointer, which works because the callback is held by handlers
    // of that same server.
    env.notify = [server](const DemoChat& c) { chatNotify(*server, c); };
    // The partner's answer, a few seconds after a message of ours; a partner kept here answers
    // for itself. The timer goes with the chats (the server's handlers), so the answer never
    // outlives them.
    env.answerLater = [server, weak = std::weak_ptr<ShopChatState>(st),
                       weakWorld = std::weak_ptr<DemoWorld>(kit.shared())](qint64 chatId, QString language) {
        // Only weak pointers are captured, here and in the timer. A strong one in the timer would
        // tie the state to a handle that the state itself stores, and neither would be freed.
        const std::shared_ptr<ShopChatState> st = weak.lock();
        if (!st) return;
        // The handle is stored with the chats, and the loop below keeps just the newest 16, so the
        // list doesn't grow with every message.
        st->replies.push_back(server->clock().after(demoChatReplyDelayMs, [server, weak, weakWorld, chatId, language] {
            const std::shared_ptr<ShopChatState> st = weak.lock();
            const std::shared_ptr<DemoWorld> world = weakWorld.lock();
            if (!st || !world) return;
            // Everything is looked up again when the timer fires: in the meantime the chat may
            // have ended or been replaced by a saved state.
            const auto it = st->chats.find(chatId);
            if (it == st->chats.end() || it->second.status != u"active" || it->second.twoSided) return;
            Json& m = chatAdd(*st, it->second, *world, "text", false, chatNow(*server));
            // In the language of the request that caused the answer, which was passed along
            // because no request exists at this point.
            m["body"] = demoText(language, "Получили, спасибо! Скоро ответим подробнее.",
                                 "Qabul qildik, rahmat! Tez orada batafsil javob beramiz.");
            m["read_at"] = nullptr;
            chatNotify(*server, it->second);
        }));
        while (st->replies.size() > 16) st->replies.pop_front();
    };

    env.joining = std::make_shared<DemoChatJoining>(
        demoOwnedShopId, demoClientChatId, DemoJoiningHost{901, u"Baraka Savdo"_s, u"Jasur Karimov"_s, true, 0},
        [weakWorld = std::weak_ptr<DemoWorld>(kit.shared()), suppliers](int slot, qint64 currency) -> DemoCents {
            // Tells joining what a client owes me in one currency, from the live book. It gives 0
            // when the world is gone or the client has no balance in that currency.
            const std::shared_ptr<DemoWorld> world = weakWorld.lock();
            if (!world) return 0;
            const auto owed =
                chatBookCents(ChatBooks{*world, *suppliers, demoOwnedShopId}, ChatLink{u"client"_s, slot});
            const auto it = owed.find(currency);
            return it == owed.end() ? 0 : it->second;
        });
    // A record either shop writes for the other, in its ledger or its supplier book, is a card
    // in their chat at once: both programs hear of it, as they hear of a message.
    kit.world().afterWrites([st, suppliers, server](DemoWorld& w) {
        // A fingerprint of the records as pairs of id and version. A new record adds a pair, and a
        // raised version changes one.
        const auto stamp = [&st] {
            QList<std::pair<qint64, qint64>> seen;
            for (const auto& [id, r] : st->records) seen.append({id, r.version});
            return seen;
        };
        const auto before = stamp();
        chatTakeAllRecords(*st, w, *suppliers);
        // This runs after writes in general, most of which need not touch a record. Without a
        // change, nobody is told.
        if (stamp() == before) return;
        for (const auto& [id, c] : st->chats)
            if (c.twoSided && c.shopId < c.partner.shopId) chatNotify(*server, c);  // once a pair
    });
    // Read back whole at a restart: the seeded chats are not added to it again.
    kit.world().keepPart(
        u"shop_chat"_s,
        [st, joining = env.joining] {
            // The joining part is stored inside the chat's Json under its own key. The restore
            // below reads that same key with at, which throws if it is missing, so the two must
            // keep the same name.
            Json saved = chatStateJson(*st);
            saved["joining"] = joining->saved();
            return saved;
        },
        [st, joining = env.joining](const Json& saved) {
            chatStateFrom(*st, saved);
            joining->restore(saved.at("joining"));
        });

    installChatList(kit, env);
    installChatMessages(kit, env);
    installChatMessageTools(kit, env);
    installChatLinks(kit, env);
    installChatInvitations(kit, env);

    DemoChatRecords records;
    // Both sides of a record's chat: the sender's and the receiver's.
    const auto sidesOf = [](ShopChatState& st, const ChatRecord& r) -> std::pair<DemoChat*, DemoChat*> {
        // The sender's chat is found first, in the map of the shop that wrote the record; the
        // receiver's is its twin. Either may be null, so callers check both.
        std::map<qint64, DemoChat>* chats = chatsOf(st, r.senderShopId);
        const auto sender = chats ? chats->find(r.chatId) : std::map<qint64, DemoChat>::iterator();
        if (!chats || sender == chats->end()) return {nullptr, nullptr};
        return {&sender->second, chatTwinOf(st, sender->second)};
    };
    records.list = [st, suppliers, sidesOf](const DemoWorld& w) {
        QList<DemoChatRecordView> out;
        for (const auto& [id, r] : st->records) {
            const auto [sender, receiver] = sidesOf(*st, r);
            // A record whose chat is missing on one side can't be shown to anyone and is left out.
            if (!sender || !receiver) continue;
            const std::optional<qint64> counterparty =
                ChatBooks{w, *suppliers, receiver->shopId}.idOf(receiver->links.first());
            // The view names the sender as the receiver's own client or supplier. If the
            // receiver's link has no such entry in its book, the record is left out.
            if (!counterparty) continue;
            out << DemoChatRecordView{r.id,
                                      r.senderShopId,
                                      sender->userId,
                                      receiver->shopId,
                                      receiver->links.first().type == u"supplier",
                                      *counterparty,
                                      r.buyerOwesMore,
                                      r.currencyId,
                                      r.amount,
                                      r.note,
                                      r.at,
                                      r.state,
                                      r.reason};
        }
        return out;
    };
    records.answer = [st, suppliers, server, sidesOf](DemoWorld& w, qint64 recordId, bool accept,
                                                      const QString& reason) {
        // Takes in records written just before, so that one of them can be answered right away.
        chatTakeAllRecords(*st, w, *suppliers);
        const auto r = st->records.find(recordId);
        // Only a waiting record can be answered. An unknown id or a second answer returns false
        // and changes nothing.
        if (r == st->records.end() || r->second.state != u"pending") return false;
        const auto [sender, receiver] = sidesOf(*st, r->second);
        if (!sender || !receiver) return false;
        // The answering side goes first, as in the actions route, where it is the chat the request
        // came from. Swapping the two would make the sender answer its own record.
        chatSettleRecord(r->second, accept, reason, *receiver, *sender, w, *suppliers, chatNow(*server));
        chatShowRecords(*st, *receiver, w);
        chatShowRecords(*st, *sender, w);
        // One call reaches both sides, because chatNotify follows a two-sided chat to its partner.
        chatNotify(*server, *receiver);
        return true;
    };
    // Holds the state weakly, unlike list and answer above. Once the state is gone, the answer is
    // false.
    records.onShop = [weak = std::weak_ptr<ShopChatState>(st)](qint64 chatId, qint64 shopId) {
        const std::shared_ptr<ShopChatState> st = weak.lock();
        const std::map<qint64, DemoChat>* chats = st ? chatsOf(*st, shopId) : nullptr;
        return chats && chats->contains(chatId);
    };
    return records;
}

}  // namespace devserver
