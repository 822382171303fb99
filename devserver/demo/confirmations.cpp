/*
 * Serves the confirmations a shop receives when a partner records a sale, debt or repayment with
 * it, and lets the shop accept or reject them. The installer seeds a book, hands it to the world
 * for keeping and registers routes that share it with the supplier book. Records from chats are
 * not stored here: each request turns them into confirmations with shifted ids and merges them
 * with the book into a snapshot, and decisions on them go back to the chat. Accepting one of the
 * book's own posts it to the supplier book or the client ledger before the status changes;
 * rejecting a sale cancels its records.
 */
#include "devserver/demo/confirmations.h"

#include "devserver/demo/accounts.h"
#include "devserver/demo/demo_images.h"
#include "devserver/demo/kept_json.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include <QtCore/QtEndian>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <algorithm>
#include <cmath>
#include <vector>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// Checked in the receiving shop before accept, reject and reject-all, not in the sender's shop.
constexpr const char* confirmationsRight = "accept-transaction-confirmations";
// The wholesaler of the served shop: a business of the service the demo keeps no shop of.
constexpr qint64 confirmationsWholesalerShop = 201;
// Used for the supplier's entry and for the sender of its confirmations, so the two show the same
// number.
constexpr const char* confirmationsWholesalerPhone = "+998901010101";

// Taken from the ledger's clock, so decisions and postings share one timeline with the rest of the
// world.
qint64 confirmationsNow(const DemoWorld& w) { return w.ledger.nowSecs(); }
std::string confirmationsU8(const QString& s) { return s.toStdString(); }
// An empty text goes out as null and not as "".
Json confirmationsTextOrNull(const QString& s) { return s.isEmpty() ? Json() : Json(confirmationsU8(s)); }
// Amounts go out as text with two decimals: 340 becomes "340.00".
std::string confirmationsDecimal(double v) { return QString::number(v, 'f', 2).toStdString(); }

// For id 5 this gives "storage/transaction-confirmations/5-voice.wav". The attachment route reads
// the id back from the part before the dash, so both have to change together. There is no leading
// slash: a base put in front has to end with one.
QString confirmationsFile(qint64 id, const char* kind) {
    return u"storage/transaction-confirmations/"_s + QString::number(id) + u'-' + QLatin1StringView(kind);
}

// The "accepted" filter takes in those accepted automatically; the answer still shows which of the
// two it was.
bool confirmationsIsAccepted(const DemoConfirmation& c) {
    return c.status == u"accepted" || c.status == u"auto_accepted";
}

// The receiving shop's client that is the sender's account there; null when it has none.
const DemoClient* confirmationsClientOf(const DemoWorld& w, const DemoConfirmation& c) {
    // An id set on the confirmation, as a chat's record may have, wins over the search by linked
    // account.
    if (c.clientId) return w.ledger.client(c.clientShopId, c.clientId);
    // Without a sender there is no account to look for; searching for user 0 could hit clients
    // that are linked to nobody.
    if (c.direction != u"supplier_to_client" || c.senderUserId == 0) return nullptr;
    for (const auto& [id, client] : w.ledger.data().clients)
        if (client.shopId == c.clientShopId && client.linkedUserId == c.senderUserId) return &client;
    return nullptr;
}

Json confirmationsJson(const DemoWorld& w, const DemoSupplierBook& book, const QString& base,
                       const DemoConfirmation& c) {
    // The client is looked up anew for each answer, so one linked after the confirmation was made
    // shows up as well.
    const DemoClient* client = confirmationsClientOf(w, c);
    Json j{{"id", c.id},
           {"type", confirmationsU8(c.type)},
           {"direction", confirmationsU8(c.direction)},
           {"is_warehouse_intake", c.warehouseIntake},
           {"amount", confirmationsDecimal(c.amount)},
           {"currency_id", c.currencyId},
           {"currency_code", demoCurrencyCode(c.currencyId)},
           {"shop_name", confirmationsU8(c.senderShopName)},
           {"sender_shop_id", c.senderShopId},
           {"client_shop_id", c.clientShopId},
           {"supplier_id", c.supplierId ? Json(c.supplierId) : Json()},
           {"client_id", client ? Json(client->id) : Json()},
           {"description", confirmationsTextOrNull(c.description)},
           // The voice note comes as a relative address, the photo as an absolute one: the
           // service sends both kinds.
           {"voice_url", c.withVoice ? Json(confirmationsU8(confirmationsFile(c.id, "voice.wav"))) : Json()},
           {"image_url", c.withPhoto ? Json(confirmationsU8(base + confirmationsFile(c.id, "photo.png"))) : Json()},
           {"status", confirmationsU8(c.status)},
           {"rejection_reason", confirmationsTextOrNull(c.rejectionReason)},
           {"created_at", demoTime(c.at)},
           {"decided_at", demoTime(c.decidedAt)}};
    // "sale_summary" is present only for a sale still found in the supplier book; otherwise the
    // key is left out, not null.
    if (c.saleId) {
        const auto sale = book.sales.find(c.saleId);
        if (sale != book.sales.end()) j["sale_summary"] = demoSupplierSaleSummary(book, sale->second);
    }
    return j;
}

Json confirmationsDetails(const DemoWorld& w, const DemoSupplierBook& book, const QString& base,
                          const DemoConfirmation& c) {
    // The confirmation sits inside "data" beside its sender, in the same form as in the lists.
    return Json{
        {"data",
         {{"sender_user",
           {{"name", confirmationsU8(c.senderUserName)}, {"phone", confirmationsTextOrNull(c.senderUserPhone)}}},
          {"sender_shop",
           {{"id", c.senderShopId},
            {"name", confirmationsU8(c.senderShopName)},
            {"address", confirmationsTextOrNull(c.senderShopAddress)}}},
          {"transaction_confirmation", confirmationsJson(w, book, base, c)}}}};
}

// Only the shops the user works in receive their confirmations: someone who just signed up
// has none.
bool confirmationsForUser(const DemoWorld& w, const DemoConfirmation& c, qint64 user) {
    // A confirmation whose shop no longer exists belongs to nobody's list.
    const DemoShop* shop = w.shop(c.clientShopId);
    return shop && demoListsShopFor(w, *shop, user);
}

// A chat's record as its receiver's confirmation.
DemoConfirmation confirmationsOfChat(const DemoWorld& w, const DemoChatRecordView& v) {
    DemoConfirmation c;
    // The offset keeps chat records apart from the book's own ids; the decision handlers subtract
    // it again to reach the record.
    c.id = demoConfirmationChatIds + v.recordId;
    c.clientShopId = v.receiverShopId;
    // Both directions are seen from the receiver: when it buys, the sender is its supplier, and
    // the counterparty id is a supplier's; otherwise it is a client's.
    c.direction = v.receiverBuys ? u"client_to_supplier"_s : u"supplier_to_client"_s;
    c.type = v.buyerOwesMore ? u"debt"_s : u"repayment"_s;
    // The chat counts in hundredths, the confirmation in whole units: 125050 becomes 1250.5.
    c.amount = double(v.amount) / 100;
    c.currencyId = v.currencyId;
    c.description = v.note;
    // When the sender's shop is gone, its id, name and address stay at their defaults and the
    // confirmation is still listed.
    if (const DemoShop* sender = w.shop(v.senderShopId)) {
        c.senderShopId = sender->id;
        c.senderShopName = sender->name;
        c.senderShopAddress = sender->address;
    }
    c.senderUserId = v.senderUserId;
    c.senderUserName = w.users.value(v.senderUserId).name;
    c.senderUserPhone = w.users.value(v.senderUserId).phone;
    (v.receiverBuys ? c.supplierId : c.clientId) = v.counterpartyId;
    // Taken over word for word. The filters and the check before a decision compare it with the
    // confirmation statuses, so the chat has to spell its states the same way.
    c.status = v.state;
    c.rejectionReason = v.reason;
    c.at = v.at;
    return c;
}

// The book's confirmations and the chats' records beside them.
std::map<qint64, DemoConfirmation> confirmationsAll(const DemoWorld& w, const DemoConfirmationBook& book,
                                                    const DemoChatRecords* chats) {
    // A copy of the book: changing an item in the result does not change the stored one, so
    // decisions fetch the stored item again by id.
    std::map<qint64, DemoConfirmation> all = book.items;
    if (chats && chats->list)
        for (const DemoChatRecordView& v : chats->list(w)) {
            DemoConfirmation c = confirmationsOfChat(w, v);
            // emplace does not overwrite, so if an id occurred twice the book's confirmation would
            // stay.
            all.emplace(c.id, std::move(c));
        }
    return all;
}

// Newest first, as the service lists them.
std::vector<const DemoConfirmation*> confirmationsWhere(const std::map<qint64, DemoConfirmation>& confirmations,
                                                        const std::function<bool(const DemoConfirmation&)>& keep) {
    // The pointers lead into the map passed in, which has to outlive the result.
    std::vector<const DemoConfirmation*> out;
    for (const auto& [id, c] : confirmations)
        if (keep(c)) out.push_back(&c);
    // Confirmations of the same second are ordered by id, the higher first, so pages do not shift
    // between requests.
    std::stable_sort(out.begin(), out.end(), [](const DemoConfirmation* a, const DemoConfirmation* b) {
        return a->at != b->at ? a->at > b->at : a->id > b->id;
    });
    return out;
}

// One second of a 440 Hz tone: a voice note any player opens.
QByteArray confirmationsVoiceWav() {
    constexpr int rate = 8000;
    // Left uninitialised because the loop below writes each of the 8000 bytes.
    QByteArray samples(rate, Qt::Uninitialized);
    // 8-bit WAV samples are unsigned with silence at 128. A swing of 60 keeps the values between
    // 68 and 188, so the cast cannot wrap; one wave takes about 18 samples.
    for (int i = 0; i < rate; ++i)
        samples[i] = char(quint8(128 + std::lround(60 * std::sin(2 * M_PI * 440 * i / rate))));
    QByteArray wav;
    // WAV numbers are little-endian whatever the host, hence the conversion before the bytes are
    // appended.
    const auto le32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    const auto le16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    // The bytes that follow this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
    // header and the samples, 8036 in all.
    le32(quint32(36 + samples.size()));
    wav.append("WAVEfmt ");
    // The length of the format chunk's body: the six fields that follow, up to the bits per
    // sample.
    le32(16);
    le16(1);  // PCM
    le16(1);  // mono
    le32(rate);
    // Equals the sample rate only because a sample is one byte on one channel; a change of width
    // or channels has to be carried into this field and the next.
    le32(rate);  // bytes a second
    le16(1);
    le16(8);
    wav.append("data");
    // 8000 is even. RIFF chunks are padded to an even length, so an odd sample count would need an
    // extra byte after the data.
    le32(quint32(samples.size()));
    wav.append(samples);
    return wav;
}

// A photographed waybill: a sheet of paper with ruled lines and a stamp.
QByteArray confirmationsPhotoPng() {
    QImage image(480, 320, QImage::Format_RGB32);
    image.fill(QColor(0x6B, 0x8E, 0x9E));
    // Does no clipping of its own; the rectangles below all lie within the 480 by 320 image.
    const auto fill = [&image](int x0, int y0, int w, int h, QRgb colour) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) image.setPixel(x, y, colour);
    };
    fill(60, 20, 360, 280, qRgb(0xFA, 0xF7, 0xEF));
    fill(80, 40, 200, 10, qRgb(0x33, 0x33, 0x33));
    // The lines start at y 75 and come every 24 pixels, the last at 243. Rows 2 and 5 are shorter,
    // like the ends of paragraphs.
    for (int row = 0; row < 8; ++row) fill(80, 75 + row * 24, row % 3 == 2 ? 220 : 320, 3, qRgb(0x99, 0x99, 0x99));
    // Painted last, so that it covers the end of the bottom line, which runs through it at y 243.
    fill(320, 240, 80, 40, qRgb(0x3B, 0x5B, 0xDB));
    return demoPng(image);
}

// Needs the supplier book seeded first, since sales 1 and 2 are read from it. Ids are handed out
// in the order of the calls, so a new entry put in the middle renumbers those after it.
void confirmationsSeed(DemoWorld& w, DemoSupplierBook& book, DemoConfirmationBook& out) {
    const qint64 now = confirmationsNow(w);
    const DemoShop* served = w.shop(demoServedShopId);
    const DemoUser* second = w.userByPhone(QString::fromLatin1(DemoAccounts::secondPhone));
    // Each call uses up an id, so a confirmation built here should also be kept. Direction and
    // status stay at the struct's defaults unless the caller sets them.
    const auto fromSupplierShop = [&](QString type, double amount, qint64 currency, qint64 at, QString description) {
        DemoConfirmation c;
        c.id = out.next++;
        c.clientShopId = demoOwnedShopId;
        c.type = std::move(type);
        c.amount = amount;
        c.currencyId = currency;
        c.at = at;
        c.description = std::move(description);
        c.senderShopId = demoServedShopId;
        c.senderShopName = served ? served->name : u"Ulgurji Savdo"_s;
        c.senderShopAddress = served ? served->address : QString();
        // 0 when the second account does not exist; the name then comes from the account
        // constants, and no client can be found by this sender.
        c.senderUserId = second ? second->id : 0;
        c.senderUserName = second ? second->name : QString::fromUtf8(DemoAccounts::secondName);
        c.senderUserPhone = QString::fromLatin1(DemoAccounts::secondPhone);
        c.supplierId = demoSupplierShop;
        return c;
    };
    const auto keep = [&out](const DemoConfirmation& c) { out.items[c.id] = c; };
    const auto hoursAgo = [now](int hours) { return now - qint64(hours) * 3600; };

    // The supplier shop's two sales: the first accepted, the second waits.
    for (qint64 saleId : {qint64(1), qint64(2)}) {
        const DemoSupplierSale& sale = book.sales.at(saleId);
        // Amount and time come from the sale itself, so the confirmation agrees with what the
        // supplier book shows for it.
        DemoConfirmation c = fromSupplierShop(u"debt"_s, sale.goods(), sale.currencyId, sale.at, {});
        c.warehouseIntake = true;
        c.saleId = saleId;
        c.senderUserName = sale.senderName;
        // A confirmation time other than zero marks the sale as accepted; the same moment becomes
        // the decision time, keeping both books in step.
        if (sale.confirmedAt) {
            c.status = u"accepted"_s;
            c.decidedAt = sale.confirmedAt;
        }
        keep(c);
    }
    DemoConfirmation debt = fromSupplierShop(u"debt"_s, 450000, demoSumId, hoursAgo(2), u"Shakar, 10 qop"_s);
    // The one seeded confirmation with attachments; it carries both, so either link can be
    // followed from a single entry.
    debt.withVoice = debt.withPhoto = true;
    keep(debt);
    keep(fromSupplierShop(u"repayment"_s, 200000, demoSumId, hoursAgo(5), u"Naqd pul bilan to'landi"_s));
    DemoConfirmation fromClient =
        fromSupplierShop(u"repayment"_s, 300000, demoSumId, hoursAgo(7), u"Qarzimizni to'ladik, Click orqali"_s);
    // Turned around: here the sender is a client of the receiving shop. The supplier id is
    // cleared, and the client is found through the sender's user when needed.
    fromClient.direction = u"supplier_to_client"_s;
    fromClient.supplierId = 0;
    keep(fromClient);
    keep(fromSupplierShop(u"debt"_s, 120, demoDollarId, hoursAgo(26), u"Choy Ahmad, 20 quti"_s));
    keep(fromSupplierShop(u"debt"_s, 85000, demoSumId, hoursAgo(30), {}));
    keep(fromSupplierShop(u"repayment"_s, 50, demoDollarId, hoursAgo(50), u"Karta orqali"_s));
    keep(fromSupplierShop(u"debt"_s, 1250000, demoSumId, hoursAgo(75),
                          u"Un, 25 qop. Ertaga yana 10 qop olib kelamiz, omborni bo'shatib qo'ying"_s));

    // The served shop's wholesaler; a book read back from the world has it already.
    DemoSupplier* found = nullptr;
    // Matched by shop and linked shop, not by name, so a renamed supplier is found again and not
    // added twice.
    for (auto& [id, s] : book.suppliers)
        if (s.shopId == demoServedShopId && s.linkedShopId == confirmationsWholesalerShop) found = &s;
    if (!found) {
        found = &book.add(demoServedShopId, QString::fromUtf8(demoConfirmationWholesaler),
                          QString::fromLatin1(confirmationsWholesalerPhone));
        found->address = u"Toshkent, Chorsu bozori"_s;
        found->linkedShopId = confirmationsWholesalerShop;
        found->creatorName = QString::fromUtf8(DemoAccounts::secondName);
    }
    const DemoSupplier& wholesaler = *found;
    // Like the builder above, but received by the served shop. No sender user is set, because the
    // wholesaler has no account in the demo; only its name and phone are given.
    const auto fromWholesaler = [&](QString type, double amount, qint64 currency, qint64 at, QString description) {
        DemoConfirmation c;
        c.id = out.next++;
        c.clientShopId = demoServedShopId;
        c.type = std::move(type);
        c.amount = amount;
        c.currencyId = currency;
        c.at = at;
        c.description = std::move(description);
        c.senderShopId = confirmationsWholesalerShop;
        c.senderShopName = QString::fromUtf8(demoConfirmationWholesaler);
        c.senderShopAddress = wholesaler.address;
        c.senderUserName = u"Sardor Rahimov"_s;
        c.senderUserPhone = QString::fromLatin1(confirmationsWholesalerPhone);
        c.supplierId = wholesaler.id;
        return c;
    };
    keep(fromWholesaler(u"debt"_s, 340, demoDollarId, hoursAgo(3), u"Guruch, 40 qop"_s));
    keep(fromWholesaler(u"repayment"_s, 150, demoDollarId, hoursAgo(20), {}));
    keep(fromWholesaler(u"debt"_s, 1500000, demoSumId, hoursAgo(48), u"Kungaboqar yog'i, 30 litr"_s));

    // Decided ones, for the history.
    const auto decided = [&](DemoConfirmation c, const QString& status, const QString& reason) {
        c.status = status;
        c.rejectionReason = reason;
        c.decidedAt = c.at + 1800;
        keep(c);
    };
    decided(fromSupplierShop(u"debt"_s, 640000, demoSumId, hoursAgo(24 * 6), u"Makaron, 40 quti"_s), u"accepted"_s, {});
    decided(fromSupplierShop(u"repayment"_s, 100, demoDollarId, hoursAgo(24 * 8), {}), u"auto_accepted"_s, {});
    decided(fromSupplierShop(u"debt"_s, 990000, demoSumId, hoursAgo(24 * 9), u"Sovun, 15 quti"_s), u"rejected"_s,
            u"Bu tovarni olmaganmiz"_s);
    decided(fromSupplierShop(u"debt"_s, 75000, demoSumId, hoursAgo(24 * 11), {}), u"rejected"_s, {});
    decided(fromSupplierShop(u"repayment"_s, 500000, demoSumId, hoursAgo(24 * 12), u"Xato yozilgan edi"_s),
            u"cancelled"_s, {});
    decided(fromWholesaler(u"debt"_s, 90, demoDollarId, hoursAgo(24 * 7), u"Tuz, 10 qop"_s), u"accepted"_s, {});
}

// Writes an accepted confirmation into its shop's books; a reply when it cannot.
std::optional<Reply> confirmationsPost(DemoWorld& w, DemoSupplierBook& book, DemoConfirmation& c, const Request& r) {
    // One reading of the clock serves all that is written below, so the entry and the client's
    // update time agree.
    const qint64 now = confirmationsNow(w);
    // Returns before any posting: a second record for the same goods would count them twice.
    if (c.saleId) {
        // The sale's goods entered the book when it was made; accepting confirms it.
        if (auto sale = book.sales.find(c.saleId); sale != book.sales.end()) sale->second.confirmedAt = now;
        return std::nullopt;
    }
    if (c.direction == u"supplier_to_client") {
        const DemoClient* client = confirmationsClientOf(w, c);
        // Refused before anything is written, so the confirmation stays pending and can be
        // accepted once the client exists.
        if (!client) return demoMessage(r, 422, "Клиент не найден", "Mijoz topilmadi");
        DemoEntry e;
        e.shopId = c.clientShopId;
        e.clientId = client->id;
        e.debt = c.type == u"debt";
        e.currencyId = c.currencyId;
        // The ledger counts in hundredths. Rounding matters because 0.29 * 100 comes out just
        // below 29 as a double and would be cut to 28.
        e.amount = std::llround(c.amount * 100);
        e.note = c.description;
        // Dated by the acceptance, not by the day the confirmation was sent.
        e.at = now;
        e.sellerName = c.senderUserName;
        // Copied before the ledger is written to, since the client pointer leads into the ledger's
        // own data.
        const qint64 clientId = client->id;
        // The entry's id is kept on the confirmation, which ties the decision to what it posted.
        c.ledgerEntryId = w.ledger.addEntry(e).id;
        w.ledger.changeClient(clientId).clients[clientId].updatedAt = now;
        return std::nullopt;
    }
    // The supplier may be missing from the receiving shop's book; checking first means a refusal
    // leaves no record behind.
    if (!book.find(c.clientShopId, c.supplierId))
        return demoMessage(r, 422, "Поставщик не найден", "Ta'minotchi topilmadi");
    DemoSupplierRecord record;
    record.supplierId = c.supplierId;
    record.income = c.type == u"debt";  // goods taken on debt; a repayment is a payment to it
    record.currencyId = c.currencyId;
    // Supplier records take the amount in whole units as it is, unlike the ledger entry above with
    // its hundredths.
    record.amount = c.amount;
    record.description = c.description;
    record.userName = c.senderUserName;
    record.userPhone = c.senderUserPhone;
    record.at = now;
    c.supplierRecordId = book.addRecord(record).id;
    return std::nullopt;
}

// A rejected sale takes its goods and payments back out of the book: no balance keeps it.
void confirmationsTakeBack(DemoSupplierBook& book, const DemoConfirmation& c) {
    // Without a sale nothing was posted while the confirmation was pending, so there is nothing to
    // undo.
    if (!c.saleId) return;
    // One sale can have several records, goods and payments, so the search does not stop at the
    // first. The map is being walked here, so cancelRecord must not remove entries from it.
    for (auto& [id, record] : book.records)
        if (record.saleId == c.saleId) book.cancelRecord(record);
}

// Shared by the single and the batch rejection, for the book's own confirmations only; a chat's
// record is refused through the chat.
void confirmationsReject(const DemoWorld& w, DemoSupplierBook& book, DemoConfirmation& c, const QString& reason) {
    c.status = u"rejected"_s;
    c.rejectionReason = reason;
    c.decidedAt = confirmationsNow(w);
    confirmationsTakeBack(book, c);
}

// The confirmations as the world keeps them.
Json confirmationsBookJson(const DemoConfirmationBook& book) {
    // Unlike the answers to clients, this holds the raw fields: amounts as numbers and times as
    // seconds, so they can be read back unchanged. A field added to the confirmation has to be
    // added here and in the reader below.
    Json items = Json::array();
    for (const auto& [id, c] : book.items)
        items.push_back(Json{{"id", c.id},
                             {"client_shop_id", c.clientShopId},
                             {"direction", keptText(c.direction)},
                             {"type", keptText(c.type)},
                             {"amount", c.amount},
                             {"currency_id", c.currencyId},
                             {"description", keptText(c.description)},
                             {"sender_shop_id", c.senderShopId},
                             {"sender_shop_name", keptText(c.senderShopName)},
                             {"sender_shop_address", keptText(c.senderShopAddress)},
                             {"sender_user_id", c.senderUserId},
                             {"sender_user_name", keptText(c.senderUserName)},
                             {"sender_user_phone", keptText(c.senderUserPhone)},
                             {"supplier_id", c.supplierId},
                             {"warehouse_intake", c.warehouseIntake},
                             {"sale_id", c.saleId},
                             {"with_voice", c.withVoice},
                             {"with_photo", c.withPhoto},
                             {"status", keptText(c.status)},
                             {"rejection_reason", keptText(c.rejectionReason)},
                             {"at", c.at},
                             {"decided_at", c.decidedAt},
                             {"supplier_record_id", c.supplierRecordId},
                             {"ledger_entry_id", c.ledgerEntryId}});
    // The next id is stored and not derived from the items, so the numbering goes on where it
    // stopped.
    return Json{{"items", items}, {"next", book.next}};
}

// Builds a separate book and returns it whole: if a key is missing, at() throws before the caller
// has replaced anything.
DemoConfirmationBook confirmationsBookFrom(const Json& j) {
    DemoConfirmationBook book;
    for (const Json& i : j.at("items")) {
        DemoConfirmation c;
        c.id = i.at("id").get<qint64>();
        c.clientShopId = i.at("client_shop_id").get<qint64>();
        c.direction = keptText(i, "direction");
        c.type = keptText(i, "type");
        c.amount = i.at("amount").get<double>();
        c.currencyId = i.at("currency_id").get<qint64>();
        c.description = keptText(i, "description");
        c.senderShopId = i.at("sender_shop_id").get<qint64>();
        c.senderShopName = keptText(i, "sender_shop_name");
        c.senderShopAddress = keptText(i, "sender_shop_address");
        c.senderUserId = i.at("sender_user_id").get<qint64>();
        c.senderUserName = keptText(i, "sender_user_name");
        c.senderUserPhone = keptText(i, "sender_user_phone");
        c.supplierId = i.at("supplier_id").get<qint64>();
        c.warehouseIntake = i.at("warehouse_intake").get<bool>();
        c.saleId = i.at("sale_id").get<qint64>();
        c.withVoice = i.at("with_voice").get<bool>();
        c.withPhoto = i.at("with_photo").get<bool>();
        c.status = keptText(i, "status");
        c.rejectionReason = keptText(i, "rejection_reason");
        c.at = i.at("at").get<qint64>();
        c.decidedAt = i.at("decided_at").get<qint64>();
        c.supplierRecordId = i.at("supplier_record_id").get<qint64>();
        c.ledgerEntryId = i.at("ledger_entry_id").get<qint64>();
        book.items[c.id] = c;
    }
    book.next = j.at("next").get<qint64>();
    return book;
}

}  // namespace

std::shared_ptr<DemoConfirmationBook> installDemoConfirmations(DemoKit& kit, std::shared_ptr<DemoSupplierBook> book,
                                                               std::shared_ptr<const DemoChatRecords> chats) {
    auto confirmations = std::make_shared<DemoConfirmationBook>();
    // Seeding comes before the world can restore a kept state, which then replaces the seeded book
    // as a whole.
    confirmationsSeed(kit.world(), *book, *confirmations);
    // Restoring assigns into the existing object and does not create a new one, because the
    // handlers below hold the same pointer and have to see the restored items.
    kit.world().keepPart(
        u"confirmations"_s, [confirmations] { return confirmationsBookJson(*confirmations); },
        [confirmations](const Json& j) { *confirmations = confirmationsBookFrom(j); });
    // The server's address when answering: it may listen only after the handlers are in.
    FakeServer* server = &kit.server();
    const QString root = u"api/mobile/transaction-confirmations"_s;

    // One list for the pending ones and the history: without "status" the pending ones.
    kit.signedIn(
        "GET", root + u"/pending"_s, [confirmations, book, server, chats](DemoWorld& w, const Request& r, qint64 user) {
            const QString base = server->baseUrl();
            const QString status = r.queryValue(u"status"_s).trimmed();
            // "auto_accepted" is no filter of its own; those entries come under "accepted" and
            // "all".
            if (!status.isEmpty() && status != u"pending" && status != u"accepted" && status != u"rejected" &&
                status != u"cancelled" && status != u"all")
                return demoInvalid(r, "status", "Неверный статус", "Holat noto'g'ri");
            // Needs a name of its own: the list below points into this map until the answer is
            // built.
            const auto all = confirmationsAll(w, *confirmations, chats.get());
            const auto listed = confirmationsWhere(all, [&](const DemoConfirmation& c) {
                if (!confirmationsForUser(w, c, user)) return false;
                if (status.isEmpty() || status == u"pending") return c.status == u"pending";
                if (status == u"accepted") return confirmationsIsAccepted(c);
                // "all" lets every status through; "rejected" and "cancelled" are compared as they
                // are.
                return status == u"all" || c.status == status;
            });
            // The page size depends on whether "status" was sent, not on its value:
            // "status=pending" selects the same entries as no status, but in pages of the other
            // size.
            const DemoPage page = demoFixedPage(r, status.isEmpty() ? 20 : demoConfirmationsPerPage);
            // Counted after filtering, so the page data describes only what this user may see
            // under this status.
            const qsizetype total = qsizetype(listed.size());
            return Reply::json(
                200,
                Json{{"data",
                      page.items(total, [&](qsizetype at) { return confirmationsJson(w, *book, base, *listed[at]); })},
                     {"meta", page.meta(total)}});
        });
    kit.signedIn("GET", root + u"/pending/count"_s, [confirmations, chats](DemoWorld& w, const Request&, qint64 user) {
        // The map is a temporary and gone after this statement, so the pointers must not be
        // followed later; only their number is used.
        const auto pending = confirmationsWhere(
            confirmationsAll(w, *confirmations, chats.get()),
            [&](const DemoConfirmation& c) { return c.status == u"pending" && confirmationsForUser(w, c, user); });
        return Reply::json(200, Json{{"count", pending.size()}});
    });
    kit.inShop("GET", u"api/mobile/shop/{shopId}/transaction-confirmations/{id}"_s,
               [confirmations, book, server, chats](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   const QString base = server->baseUrl();
                   const std::optional<qint64> id = demoId(r.params.value(u"id"_s));
                   const auto all = confirmationsAll(w, *confirmations, chats.get());
                   const auto it = id ? all.find(*id) : all.end();
                   // A confirmation of another shop is answered like an unknown id, so the reply
                   // does not reveal that it exists.
                   if (it == all.end() || it->second.clientShopId != shop.id)
                       return demoMessage(r, 404, "Транзакция не найдена", "Tranzaksiya topilmadi");
                   return Reply::json(200, confirmationsDetails(w, *book, base, it->second));
               });

    // A decision on one: 404 for an unknown id, 403 without the right in its shop, 422 unless pending.
    using Decision = std::function<Reply(DemoWorld&, DemoConfirmation&, const Request&)>;
    // A chat's record is answered as the chat answers it.
    const auto decide = [confirmations, chats, book, server](const Decision& decision, bool accept) {
        return [confirmations, chats, book, server, decision, accept](DemoWorld& w, const Request& r, qint64) {
            const std::optional<qint64> id = demoId(r.params.value(u"id"_s));
            const auto all = confirmationsAll(w, *confirmations, chats.get());
            const auto it = id ? all.find(*id) : all.end();
            const DemoShop* shop = it != all.end() ? w.shop(it->second.clientShopId) : nullptr;
            if (!shop) return demoMessage(r, 404, "Транзакция не найдена", "Tranzaksiya topilmadi");
            // The right is checked before the status, so a user without it does not learn whether
            // the confirmation was already decided.
            if (auto denied = demoDenied(r, *shop, confirmationsRight)) return *denied;
            const auto processed = [&r] {
                return demoMessage(r, 422, "Транзакция уже обработана", "Tranzaksiya allaqachon ko'rib chiqilgan");
            };
            if (it->second.status != u"pending") return processed();
            // Found in the merged map but not in the book means a chat's record. That also settles
            // that chats is not null here, since such an id can come from nowhere else.
            if (!confirmations->items.count(*id)) {
                // The reason is kept to 500 characters; an acceptance carries none.
                const QString reason = accept ? QString() : demoField(r.json(), "reason").trimmed().left(500);
                // The chat has the last word: when it does not take the answer, the record counts
                // as already processed.
                if (!chats->answer(w, *id - demoConfirmationChatIds, accept, reason)) return processed();
                // The map read above still shows the record as pending, so it is built again to
                // answer with the new state.
                const DemoConfirmation now = confirmationsAll(w, *confirmations, chats.get()).at(*id);
                return Reply::json(
                    200, Json{{"message", accept ? demoText(r, "Транзакция подтверждена", "Tranzaksiya tasdiqlandi")
                                                 : demoText(r, "Транзакция отклонена", "Tranzaksiya rad etildi")},
                              {"data", confirmationsJson(w, *book, server->baseUrl(), now)}});
            }
            // Passes the stored item and not the copy in the merged map, otherwise the decision
            // would be lost with the request.
            return decision(w, confirmations->items.at(*id), r);
        };
    };
    // Tells which shop a request concerns, from the id in its path; a malformed or unknown id
    // gives no shop.
    const auto confirmationShop = [confirmations, chats](const DemoWorld& w,
                                                         const Request& r) -> std::optional<qint64> {
        const std::optional<qint64> id = demoId(r.params.value(u"id"_s));
        if (!id) return std::nullopt;
        const auto all = confirmationsAll(w, *confirmations, chats.get());
        const auto it = all.find(*id);
        return it != all.end() ? std::optional(it->second.clientShopId) : std::nullopt;
    };
    kit.ofShop("POST", root + u"/{id}/accept"_s, confirmationShop,
               decide(
                   [book, server](DemoWorld& w, DemoConfirmation& c, const Request& r) {
                       const QString base = server->baseUrl();
                       // Posting comes before the status change: a refusal returns here with the
                       // confirmation still pending, so the shop can try again.
                       if (auto refused = confirmationsPost(w, *book, c, r)) return *refused;
                       c.status = u"accepted"_s;
                       c.decidedAt = confirmationsNow(w);
                       return Reply::json(
                           200, Json{{"message", demoText(r, "Транзакция подтверждена", "Tranzaksiya tasdiqlandi")},
                                     {"data", confirmationsJson(w, *book, base, c)}});
                   },
                   true));
    kit.ofShop("POST", root + u"/{id}/reject"_s, confirmationShop,
               decide(
                   [book, server](DemoWorld& w, DemoConfirmation& c, const Request& r) {
                       const QString base = server->baseUrl();
                       // A missing or blank reason is no obstacle: an empty one goes out as null.
                       const QString reason = demoField(r.json(), "reason").trimmed().left(500);
                       confirmationsReject(w, *book, c, reason);
                       return Reply::json(
                           200, Json{{"message", demoText(r, "Транзакция отклонена", "Tranzaksiya rad etildi")},
                                     {"data", confirmationsJson(w, *book, base, c)}});
                   },
                   false));
    // Rejects the shop's pending ones a batch at a time, oldest first; the caller repeats it.
    kit.signedIn("POST", root + u"/reject-all"_s, [confirmations, book, chats](DemoWorld& w, const Request& r, qint64) {
        const std::optional<qint64> shopId = demoIdField(r.json(), "client_shop_id");
        const DemoShop* shop = shopId ? w.shop(*shopId) : nullptr;
        if (!shop) return demoInvalid(r, "client_shop_id", "Магазин не найден", "Do'kon topilmadi");
        if (auto denied = demoDenied(r, *shop, confirmationsRight)) return *denied;
        // A snapshot, so rejecting items of the book does not disturb the list being walked.
        const auto all = confirmationsAll(w, *confirmations, chats.get());
        const auto pending = confirmationsWhere(
            all, [&](const DemoConfirmation& c) { return c.status == u"pending" && c.clientShopId == shop->id; });
        int rejected = 0;
        // The list is newest first, so it is walked from the back. If 5 were pending and the batch
        // were 3, the answer would report 3 rejected and 2 remaining, and a second call would
        // finish the rest.
        for (auto it = pending.rbegin(); it != pending.rend() && rejected < demoConfirmationsBatch; ++it, ++rejected)
            if (confirmations->items.count((*it)->id))
                confirmationsReject(w, *book, confirmations->items.at((*it)->id), {});
            else
                chats->answer(w, (*it)->id - demoConfirmationChatIds, false, {});
        const int remaining = int(pending.size()) - rejected;
        return Reply::json(200, Json{{"message", demoText(r, "Транзакции отклонены", "Tranzaksiyalar rad etildi")},
                                     {"data", {{"rejected", rejected}, {"remaining", remaining}, {"skipped", 0}}}});
    });

    // The attachments, fetched without a token like every file of the service.
    kit.open("GET", u"storage/transaction-confirmations/{file}"_s, [confirmations](DemoWorld&, const Request& r) {
        const QString file = r.params.value(u"file"_s);
        // The id is the part before the first dash: "5-photo.png" gives 5. A name without a number
        // there ends in 404.
        const std::optional<qint64> id = demoId(file.section(u'-', 0, 0));
        // Looks only in the book: the chats' records are given neither voice note nor photo when
        // they are converted.
        const auto it = id ? confirmations->items.find(*id) : confirmations->items.end();
        if (it == confirmations->items.end()) return Reply::empty(404);
        // The whole name has to match the one built for this id, so "5-voice.mp3" is not found,
        // nor is a voice note the confirmation does not have.
        if (it->second.withVoice && file == confirmationsFile(*id, "voice.wav").section(u'/', -1))
            return Reply::text(200, confirmationsVoiceWav(), "audio/wav");
        if (it->second.withPhoto && file == confirmationsFile(*id, "photo.png").section(u'/', -1))
            return Reply::text(200, confirmationsPhotoPng(), "image/png");
        return Reply::empty(404);
    });
    // The caller gets the same book the handlers use, so what it adds or changes shows in the next
    // answer.
    return confirmations;
}

}  // namespace devserver
