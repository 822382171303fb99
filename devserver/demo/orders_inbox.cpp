/*
 * Answers a shop's requests about the orders it receives and seeds a sample set of them.
 * installDemoOrdersInbox registers the handlers, which read orders from the world's ledger and
 * turn them into JSON through inboxOrderJson, or into sheet rows through inboxSheetCells. The
 * status handler is the one that writes orders: on a fulfilment it first makes sure the order has
 * a client, then records a sale with its ledger entries. Catalogue settings live outside the
 * ledger, in a map shared by their two handlers and the callbacks that save and load it.
 */
#include "devserver/demo/orders_inbox.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/report_files.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtGui/QFont>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <algorithm>
#include <map>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

qint64 inboxNow(const DemoWorld& w) { return w.ledger.nowSecs(); }
std::string inboxU8(const QString& v) { return v.toStdString(); }
// An empty string becomes JSON null, so a reply shows an absent note or phone as null instead of
// "".
Json inboxTextOrNull(const QString& v) { return v.isEmpty() ? Json() : Json(v.toStdString()); }
// Money is held as whole cents and divided only on the way out: 1'500'000 cents leaves as 15000.0.
// Sums are made in cents first, which keeps rounding out of them.
double inboxAmount(DemoCents cents) { return static_cast<double>(cents) / 100.0; }

// The total is worked out from the lines on each call, so it follows the items; an order without
// lines gives 0.
DemoCents inboxTotal(const DemoOrder& o) {
    DemoCents total = 0;
    for (const DemoSaleLine& l : o.items) total += l.amount();
    return total;
}

// Who ordered, as the sheet names the buyer.
QString inboxBuyerName(const DemoOrder& o, const DemoClient* c, const QString& language) {
    // The guest test comes first, so a guest is never named after a shop or client. Otherwise the
    // shop name kept on the order wins over the client's name, and an order with neither gives an
    // empty string.
    if (o.source == u"guest"_s)
        return o.guestName.isEmpty() ? QString::fromStdString(demoText(language, "Гость", "Mehmon")) : o.guestName;
    if (!o.buyerShop.isEmpty()) return o.buyerShop;
    return c ? c->name : QString();
}

// Gives the phone without a plus. The order's own phone comes first and is passed on as it is; a
// client's phone is copied before the plus is removed, so the client record stays unchanged.
QString inboxPhone(const DemoOrder& o, const DemoClient* c) {
    if (!o.buyerPhone.isEmpty()) return o.buyerPhone;
    return c ? QString(c->phone).remove(u'+') : QString();
}

// Local time without an offset, with the seconds written as 00 whatever the input holds.
QString inboxLocalTime(qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs).toString(u"yyyy-MM-ddTHH:mm:00"_s); }

Json inboxOrderJson(const DemoOrder& o, const DemoClient* c) {
    Json items = Json::array();
    int line = 1;
    for (const DemoSaleLine& l : o.items)
        items.push_back(Json{{"id", o.id * 100 + line++},
                             {"name", inboxU8(l.label)},
                             {"quantity", l.quantity},
                             {"unit_name", inboxU8(l.unitName)},
                             {"price", inboxAmount(l.unitPrice)},
                             {"line_total", inboxAmount(l.amount())},
                             {"currency_code", demoCurrencyCode(o.currencyId)}});
    const double total = inboxAmount(inboxTotal(o));
    const bool guest = o.source == u"guest"_s;
    // Stays null for a guest. An order that names a buyer shop gets an id computed from that name,
    // between 500 and 899, so the same name gives the same id within a run. A client's order
    // without a shop name shows the client's name with a null id.
    Json buyerShop;
    if (!guest && !o.buyerShop.isEmpty())
        buyerShop = Json{{"id", 500 + (qHash(o.buyerShop) % 400)}, {"name", inboxU8(o.buyerShop)}};
    else if (!guest && c)
        buyerShop = Json{{"id", nullptr}, {"name", inboxU8(c->name)}};
    // Null unless the order names the person who placed it. The id follows the order and not the
    // person: order 12 gives 712.
    Json createdBy;
    if (!o.orderedBy.isEmpty()) createdBy = Json{{"id", 700 + o.id}, {"name", inboxU8(o.orderedBy)}};
    // Absent values are sent as null and their keys stay in place. An order has one currency, so
    // "totals" is a list of one that repeats "total".
    return Json{{"id", o.id},
                {"status", inboxU8(o.status)},
                {"source", guest ? "guest" : "shop"},
                {"note", inboxTextOrNull(o.note)},
                {"comment", inboxTextOrNull(o.comment)},
                {"payment_type", inboxTextOrNull(o.paymentType)},
                {"total", total},
                {"currency_code", demoCurrencyCode(o.currencyId)},
                {"totals", Json::array({Json{{"currency_code", demoCurrencyCode(o.currencyId)}, {"total", total}}})},
                {"created_at", demoTime(o.at)},
                {"delivery_at", o.deliveryAt ? Json(inboxU8(inboxLocalTime(o.deliveryAt))) : Json()},
                {"buyer_phone", inboxTextOrNull(inboxPhone(o, c))},
                {"guest_name", guest ? inboxTextOrNull(o.guestName) : Json()},
                {"buyer_shop", buyerShop},
                {"created_by", createdBy},
                {"client_id", o.clientId ? Json(o.clientId) : Json()},
                {"client", c ? Json{{"id", c->id}, {"name", inboxU8(c->name)}, {"phone", inboxU8(c->phone)}} : Json()},
                {"items", items}};
}

// The buyer of an order from another shop or a guest as the shop's client: the one with the
// buyer's phone, else a new one.
qint64 inboxClientFor(DemoWorld& w, const DemoOrder& o, const QString& language) {
    // Orders hold the phone without a plus and clients hold it with one, so the plus is added
    // before comparing. Without a phone the search is skipped; otherwise the order would be
    // matched to some client who has no phone either.
    const QString phone = o.buyerPhone.isEmpty() ? QString() : u"+"_s + o.buyerPhone;
    if (!phone.isEmpty())
        for (const auto& [id, c] : w.ledger.data().clients)
            if (c.shopId == o.shopId && c.phone == phone) return id;
    // The name comes from the order alone, as no client is passed. A guest who left no name is
    // stored under the word for guest in the request's language.
    DemoClient c;
    c.shopId = o.shopId;
    c.name = inboxBuyerName(o, nullptr, language);
    c.phone = phone;
    c.createdAt = inboxNow(w);
    c.updatedAt = c.createdAt;
    return w.ledger.addClient(c).id;
}

// The sale a fulfilment records: its debt and, unless it was sold on credit, the payment.
void inboxRecordSale(DemoWorld& w, DemoOrder& o, const QString& seller) {
    // Needs o.clientId to be set already, because the sale and its entries are filed under it. The
    // order passed in is the ledger's own, so the saleId written below stays with it.
    DemoLedgerData& d = w.ledger.changeClient(o.clientId);
    DemoSale s;
    s.id = d.nextSaleId++;
    s.shopId = o.shopId;
    s.clientId = o.clientId;
    s.currencyId = o.currencyId;
    s.name = u"Buyurtma #"_s + QString::number(o.id);
    s.lines = o.items;
    s.at = inboxNow(w);
    // Both payment types mean credit: nothing is paid and the sale keeps no payment type. With any
    // other type the whole total counts as paid at once.
    const bool onCredit = o.paymentType == u"nasiya"_s || o.paymentType == u"debt"_s;
    s.paid = onCredit ? 0 : s.total();
    s.paymentType = onCredit ? QString() : o.paymentType;
    d.sales[s.id] = s;
    o.saleId = s.id;
    DemoEntry debt;
    debt.shopId = s.shopId;
    debt.clientId = s.clientId;
    debt.currencyId = s.currencyId;
    debt.amount = s.total();
    debt.at = s.at;
    debt.saleId = s.id;
    debt.sellerName = seller;
    debt.note = s.name;
    // The debt is entered for paid sales too, and its id is kept so that the payment can point at
    // it. A cash sale of 300 gives a debt of 300 and a payment of 300; on credit only the debt is
    // entered.
    const qint64 debtId = w.ledger.addEntry(debt).id;
    if (s.paid > 0) {
        // The payment starts as a copy of the debt and so shares its shop, client, currency, time,
        // sale, seller and note. The id goes back to 0 because this is a separate entry; then the
        // kind, the amount and the link to the debt are set.
        DemoEntry paid = debt;
        paid.id = 0;
        paid.debt = false;
        paid.amount = s.paid;
        paid.paysDebt = debtId;
        paid.paymentType = s.paymentType;
        w.ledger.addEntry(paid);
    }
    w.ledger.changeClient(o.clientId).clients[o.clientId].lastPurchaseAt = s.at;
}

// Both names of a fulfilment read the same. A status not matched here, "pending" among them, falls
// through to the waiting text.
QString inboxStatusText(const QString& status, const QString& language) {
    if (status == u"accepted"_s) return QString::fromStdString(demoText(language, "Принят", "Qabul qilingan"));
    if (status == u"fulfilled"_s || status == u"completed"_s)
        return QString::fromStdString(demoText(language, "Выполнен", "Bajarilgan"));
    if (status == u"rejected"_s) return QString::fromStdString(demoText(language, "Отклонён", "Rad etilgan"));
    if (status == u"cancelled"_s) return QString::fromStdString(demoText(language, "Отменён", "Bekor qilingan"));
    return QString::fromStdString(demoText(language, "В ожидании", "Kutilmoqda"));
}

// Gives text such as "Olma × 3 kg, Choy × 2 dona"; a line without a unit ends at the quantity.
QString inboxItemsText(const DemoOrder& o) {
    QStringList parts;
    for (const DemoSaleLine& l : o.items)
        parts << l.label + u" × "_s + QString::number(l.quantity) +
                     (l.unitName.isEmpty() ? QString() : u' ' + l.unitName);
    return parts.join(u", "_s);
}

// Decimals appear only when there are odd cents: 1'500'000 prints as 15000 and 1'500'050 as
// 15000.50, each followed by the currency code.
QString inboxMoneyText(DemoCents cents, qint64 currencyId) {
    return QString::number(inboxAmount(cents), 'f', cents % 100 ? 2 : 0) + u' ' +
           QString::fromStdString(demoCurrencyCode(currencyId));
}

// Both pointers refer to records owned by the ledger, so a row is good only within the request
// that made it and while the ledger is unchanged. The client may be null.
struct InboxSheetRow {
    const DemoOrder* order;
    const DemoClient* client;
};

// The order of the heads must match inboxSheetCells, and inboxSheetPdf picks both by index. A
// column added or moved here has to be changed in all three.
QStringList inboxSheetHeads(const QString& language) {
    QStringList heads;
    for (const auto& [ru, uz] : std::initializer_list<std::pair<const char*, const char*>>{{"№", "№"},
                                                                                           {"Покупатель", "Xaridor"},
                                                                                           {"Телефон", "Telefon"},
                                                                                           {"Дата", "Sana"},
                                                                                           {"Доставка", "Yetkazish"},
                                                                                           {"Товары", "Mahsulotlar"},
                                                                                           {"Сумма", "Summa"},
                                                                                           {"Статус", "Holat"}})
        heads << QString::fromStdString(demoText(language, ru, uz));
    return heads;
}

// Columns 0 to 7 are number, buyer, phone, order date, delivery, items, sum and status. The
// delivery cell is empty when the order has no delivery time.
QStringList inboxSheetCells(const InboxSheetRow& row, const QString& language) {
    const DemoOrder& o = *row.order;
    return {QString::number(o.id),
            inboxBuyerName(o, row.client, language),
            inboxPhone(o, row.client),
            QDateTime::fromSecsSinceEpoch(o.at).toString(u"dd.MM.yyyy HH:mm"_s),
            o.deliveryAt ? QDateTime::fromSecsSinceEpoch(o.deliveryAt).toString(u"dd.MM.yyyy HH:mm"_s) : QString(),
            inboxItemsText(o),
            inboxMoneyText(inboxTotal(o), o.currencyId),
            inboxStatusText(o.status, language)};
}

QByteArray inboxSheetXlsx(const QList<InboxSheetRow>& rows, const QString& language) {
    QList<QList<DemoCell>> table;
    QList<DemoCell> head;
    for (const QString& h : inboxSheetHeads(language)) head.push_back({h});
    table.push_back(head);
    for (const InboxSheetRow& row : rows) {
        QList<DemoCell> cells;
        const QStringList texts = inboxSheetCells(row, language);
        // The second field of the cell is set for column 0 alone, the order number; the other
        // columns and the head row keep its default.
        for (qsizetype i = 0; i < texts.size(); ++i) cells.push_back({texts[i], i == 0});
        table.push_back(cells);
    }
    return demoSheetXlsx(QString::fromStdString(demoText(language, "Заказы", "Buyurtmalar")), table);
}

// An A4 PDF through Qt's writer, whose embedded font carries Cyrillic as well as Latin.
QByteArray inboxSheetPdf(const QList<InboxSheetRow>& rows, const QString& language) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block makes the painter and then the writer go away before the buffer is read.
        // The PDF is finished only when painting ends, so reading the bytes inside the block would
        // give an incomplete document.
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // At 96 dots per inch a 12 pixel font is 9 points high. The page size and resolution are
        // set before width and height are read below, since both depend on them.
        pdf.setResolution(96);
        pdf.setTitle(QString::fromStdString(demoText(language, "Лист заказов", "Buyurtmalar varag'i")));
        QPainter p(&pdf);
        QFont font(u"DejaVu Sans"_s);
        font.setPixelSize(12);
        const QFont plain = font;
        QFont bold = font;
        bold.setBold(true);
        QFont title = bold;
        title.setPixelSize(18);
        const int width = pdf.width();
        const int bottom = pdf.height() - 40;
        int y = 40;
        // Draws one wrapped paragraph and moves y, the cursor shared by the whole document. The
        // tall box only measures the text; if that height would pass the bottom, a new page starts
        // and y returns to 40 before drawing. With bottom at 1000, a 30 pixel text at y = 980 goes
        // to the next page and leaves y at 74.
        const auto line = [&](const QFont& f, const QString& text, int indent = 0) {
            p.setFont(f);
            const QRect box(40 + indent, y, width - 80 - indent, 1000);
            const QRect used = p.boundingRect(box, Qt::TextWordWrap, text);
            if (y + used.height() > bottom) {
                pdf.newPage();
                y = 40;
            }
            p.drawText(QRect(40 + indent, y, width - 80 - indent, used.height()), Qt::TextWordWrap, text);
            y += used.height() + 4;
        };
        line(title, QString::fromStdString(demoText(language, "Лист заказов", "Buyurtmalar varag'i")));
        y += 8;
        const QStringList heads = inboxSheetHeads(language);
        for (const InboxSheetRow& row : rows) {
            const QStringList cells = inboxSheetCells(row, language);
            line(bold, u"#"_s + cells[0] + u" · "_s + cells[1] + u" · "_s + cells[6]);
            // Phone, both dates and status, each with its head; empty ones are left out. Number,
            // buyer and sum are already in the bold line, and column 5 is skipped because the
            // items follow one per line.
            for (int i : {2, 3, 4, 7})
                if (!cells[i].isEmpty()) line(plain, heads[i] + u": "_s + cells[i], 12);
            for (const DemoSaleLine& l : row.order->items)
                line(plain,
                     l.label + u" × "_s + QString::number(l.quantity) + u' ' + l.unitName + u" = "_s +
                         inboxMoneyText(l.amount(), row.order->currencyId),
                     12);
            if (!row.order->note.isEmpty()) line(plain, row.order->note, 12);
            y += 10;
        }
    }
    return buffer.data();
}

// The defaults here are what a shop has until it saves its own settings.
struct InboxSettings {
    bool requireStock = true;
    QString outOfStockDisplay = u"hide"_s;
};

// The same keys serve the replies and the saved state, and the loader below requires both.
// Renaming one makes settings saved earlier fail to load.
Json inboxSettingsJson(const InboxSettings& s) {
    return Json{{"require_stock", s.requireStock}, {"out_of_stock_display", inboxU8(s.outOfStockDisplay)}};
}

struct InboxSeedBuyer {
    const char* shop;  // empty: a guest
    const char* name;  // the guest, or the user of the buyer shop who ordered (may be empty)
    // Digits without a plus, the form inboxClientFor expects when it adds one.
    const char* phone;
};
// The mix is deliberate input for the name rules: shops with and without a named user, one whose
// user bears the shop's name, and guests with and without a name.
constexpr InboxSeedBuyer inboxSeedBuyers[] = {
    {"Baraka Market", "Aziz Karimov", "998901112233"},
    {"", "Dilnoza", "998935554411"},
    {"Nur Savdo", "", "998977001122"},
    {"Oila Do'koni", "Oila Do'koni", "998909998877"},
    {"", "", "998946667788"},
    {"Sardor Ulgurji", "Sardor", "998911234567"},
    {"Mehribon Market", "Malika", "998998887766"},
    {"", "Jasur Toshmatov", "998933332211"},
    {"Yulduz Savdo", "", "998901230000"},
    {"Tong Market", "Bekzod", "998975551234"},
    {"", "Otabek", "998907776655"},
    {"Bek Savdo", "", "998939990011"},
};
struct InboxSeedItem {
    const char* name;
    const char* unit;
    // In cents: 1'500'000 is 15000 in the currency given to the seeding.
    DemoCents price;
};
constexpr InboxSeedItem inboxSeedItems[] = {
    {"Olma", "kg", 1'500'000},  {"Shakar", "kg", 1'350'000},  {"Un", "qop", 32'000'000},  {"Guruch", "kg", 2'200'000},
    {"Yog'", "l", 2'800'000},   {"Choy", "dona", 1'800'000},  {"Sovun", "dona", 650'000}, {"Makaron", "dona", 900'000},
    {"Tuxum", "dona", 150'000}, {"Pomidor", "kg", 1'200'000},
};
constexpr const char* inboxSeedNotes[] = {"Ertaga ertalab olib ketaman",
                                          "",
                                          "Eshik oldiga qo'ying",
                                          "",
                                          "Yetkazishdan oldin qo'ng'iroq qiling",
                                          "",
                                          "Chek bilan"};
// Mostly new ones: the default filter shows two pages.
constexpr const char* inboxSeedStatuses[] = {"pending", "pending",  "accepted", "pending",   "accepted",
                                             "pending", "rejected", "pending",  "accepted",  "fulfilled",
                                             "pending", "accepted", "pending",  "cancelled", "pending"};

}  // namespace

void seedDemoCatalogOrders(DemoLedger& ledger, qint64 shopId, qint64 currencyId) {
    DemoLedgerData& d = ledger.change();
    // Only this shop's orders with a source are dropped; those with an empty source stay. The new
    // ones take fresh ids from the running counter, so seeding again does not bring back the old
    // ids.
    std::erase_if(d.orders,
                  [shopId](const auto& o) { return o.second.shopId == shopId && !o.second.source.isEmpty(); });
    // Order times count back from here in steps of three hours, plus 17 minutes: the last of the
    // 28 falls at 21:17 yesterday and the first at 12:17 four days before today.
    const qint64 midnight = ledger.today().startOfDay().toSecsSinceEpoch();
    for (int i = 0; i < demoCatalogOrders; ++i) {
        // The seed tables differ in length and each wraps on its own, so a returning buyer meets
        // other values. The first buyer comes at i = 0, 12 and 24, with statuses pending, pending
        // and fulfilled.
        const InboxSeedBuyer& buyer = inboxSeedBuyers[i % std::size(inboxSeedBuyers)];
        DemoOrder o;
        o.id = d.nextOrderId++;
        o.shopId = shopId;
        o.currencyId = currencyId;
        // An empty shop name starts with the terminating zero, which is what marks the buyer as a
        // guest.
        o.source = *buyer.shop ? u"shop"_s : u"guest"_s;
        o.buyerShop = QString::fromUtf8(buyer.shop);
        if (*buyer.shop)
            o.orderedBy = QString::fromUtf8(buyer.name);
        else
            o.guestName = QString::fromUtf8(buyer.name);
        o.buyerPhone = QString::fromLatin1(buyer.phone);
        // Over 28 orders this gives 15 pending, 8 accepted, 2 rejected, 2 fulfilled and 1
        // cancelled. Pending and accepted together make 23, more than one page of 20.
        o.status = QString::fromLatin1(inboxSeedStatuses[i % std::size(inboxSeedStatuses)]);
        o.note = QString::fromUtf8(inboxSeedNotes[i % std::size(inboxSeedNotes)]);
        // The newest last: one every three hours back from the start of today.
        o.at = midnight - (demoCatalogOrders - i) * 3 * 3600 + 17 * 60;
        // Every third order has no delivery time. The rest fall one to four days after today, on a
        // full hour from 10 to 17: i = 5 is due in two days at 15:00.
        if (i % 3 != 1) o.deliveryAt = midnight + (1 + i % 4) * 86400 + (10 + i % 8) * 3600;
        const int lines = 1 + i % 4;
        for (int k = 0; k < lines; ++k) {
            // A step of 7 through ten items does not repeat within the at most four lines of an
            // order. For i = 3 the indexes are 9, 6, 3 and 0.
            const InboxSeedItem& item = inboxSeedItems[(i * 3 + k * 7) % std::size(inboxSeedItems)];
            o.items.push_back(
                {QString::fromUtf8(item.name), double(1 + (i + k) % 5), QString::fromUtf8(item.unit), item.price, 0});
        }
        d.orders[o.id] = o;
    }
}

void installDemoOrdersInbox(DemoKit& kit) {
    // Shared ownership, because the callbacks and handlers below keep using the map after this
    // function has returned.
    auto settings = std::make_shared<std::map<qint64, InboxSettings>>();
    kit.world().keepPart(
        u"order_inbox_settings"_s,
        [settings] {
            // JSON object keys are strings, so shop ids are written as text here and parsed back
            // when loading.
            Json shops = Json::object();
            for (const auto& [shop, s] : *settings) shops[std::to_string(shop)] = inboxSettingsJson(s);
            return shops;
        },
        [settings](const Json& j) {
            if (!j.is_object()) throw std::runtime_error("not the settings by shop");
            // The new map is built in full before it replaces the old one. A bad id or a missing
            // key throws on the way and leaves the current settings untouched.
            std::map<qint64, InboxSettings> next;
            for (const auto& [shop, s] : j.items())
                next[std::stoll(shop)] =
                    InboxSettings{s.at("require_stock").get<bool>(),
                                  QString::fromStdString(s.at("out_of_stock_display").get<std::string>())};
            *settings = std::move(next);
        });
    // The demo account sells for the supplier shop too: the orders its own shop places there
    // reach it, and it handles them.
    if (DemoShop* served = kit.world().shop(demoServedShopId)) {
        // A right already listed is left as it is, whatever its value, so it is neither doubled
        // nor overridden.
        const bool granted = std::any_of(served->permissions.begin(), served->permissions.end(),
                                         [](const auto& right) { return right.first == u"manage-user-orders"_s; });
        if (!granted) served->permissions.push_back({u"manage-user-orders"_s, true});
    }
    // The shop's orders the query asks for, newest first.
    const auto shownOrders = [](const DemoWorld& w, const DemoShop& shop, const Request& r) {
        // A comma-separated list such as "pending,accepted"; when it is empty or missing, orders
        // of every status pass.
        const QStringList statuses = r.queryValue(u"status"_s).split(u',', Qt::SkipEmptyParts);
        const std::optional<qint64> clientId = demoId(r.queryValue(u"client_id"_s));
        QList<const DemoOrder*> shown;
        for (const auto& [id, o] : w.ledger.data().orders) {
            if (o.shopId != shop.id || (clientId && o.clientId != *clientId)) continue;
            if (!statuses.isEmpty() && !statuses.contains(o.status)) continue;
            shown.push_back(&o);
        }
        // Orders placed in the same second are ordered by id, so the sequence is fixed and an
        // order does not jump between pages from one request to the next.
        std::stable_sort(shown.begin(), shown.end(), [](const DemoOrder* a, const DemoOrder* b) {
            return a->at != b->at ? a->at > b->at : a->id > b->id;
        });
        return shown;
    };
    kit.inShop("GET", u"api/mobile/shops/{shopId}/user-orders/incoming"_s,
               [shownOrders](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   const QList<const DemoOrder*> shown = shownOrders(w, shop, r);
                   const DemoPage page = demoFixedPage(r, demoIncomingPerPage);
                   // Only the orders on the requested page are turned into JSON, while the page
                   // data is worked out from the full count.
                   const Json list = page.items(shown.size(), [&](qsizetype i) {
                       return inboxOrderJson(*shown[i], w.ledger.client(shown[i]->clientId));
                   });
                   const Json meta = page.meta(shown.size());
                   return Reply::json(200, Json{{"data", list}, {"paginator", meta}, {"meta", meta}});
               });
    kit.inShop("GET", u"api/mobile/shops/{shopId}/user-orders/incoming/count"_s,
               [](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   if (auto denied = demoDenied(r, shop, "manage-user-orders")) return *denied;
                   int count = 0;
                   for (const auto& [id, o] : w.ledger.data().orders)
                       if (o.shopId == shop.id && o.status == u"pending"_s) ++count;
                   return Reply::json(200, Json{{"count", count}});
               });
    kit.inShop("PATCH", u"api/mobile/shops/{shopId}/user-orders/{orderId}/status"_s,
               [](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
                   const std::optional<qint64> id = demoId(r.params.value(u"orderId"_s));
                   const auto it = id ? w.ledger.data().orders.find(*id) : w.ledger.data().orders.end();
                   // An order of another shop gets the same answer as one that does not exist.
                   if (it == w.ledger.data().orders.end() || it->second.shopId != shop.id)
                       return demoMessage(r, 404, "Заказ не найден", "Buyurtma topilmadi");
                   if (auto denied = demoDenied(r, shop, "manage-user-orders")) return *denied;
                   const Json body = r.json();
                   QString status = demoField(body, "status");
                   // The service's older name of a fulfilment.
                   if (status == u"completed"_s) status = u"fulfilled"_s;
                   const QString now = it->second.status;
                   // Pending leads to accepted or rejected, and accepted to fulfilled or
                   // cancelled; the other statuses are final. This also keeps a sale from being
                   // recorded twice, since a fulfilled order cannot be fulfilled again.
                   const bool allowed =
                       (now == u"pending"_s && (status == u"accepted"_s || status == u"rejected"_s)) ||
                       (now == u"accepted"_s && (status == u"fulfilled"_s || status == u"cancelled"_s));
                   if (!allowed)
                       return demoInvalid(r, "status", "Такой переход статуса невозможен",
                                          "Holatni bunday o'zgartirib bo'lmaydi");
                   const QString payment = demoField(body, "payment_type").trimmed();
                   static const QStringList payments{u"cash"_s,   u"card"_s, u"terminal"_s, u"bank_account"_s,
                                                     u"nasiya"_s, u"debt"_s, u"transfer"_s};
                   // A fulfilment needs a known payment type, because inboxRecordSale decides from
                   // it between a paid sale and a debt.
                   if (status == u"fulfilled"_s && !payments.contains(payment))
                       return demoInvalid(r, "payment_type", "Выберите способ оплаты", "To'lov usulini tanlang");
                   if (body.contains("comment") && demoField(body, "comment").size() > 1000)
                       return demoInvalid(r, "comment", "Комментарий слишком длинный", "Izoh juda uzun");
                   const QString language = demoLanguage(r);
                   // The ledger is opened for change only after the checks above, so a refused
                   // request alters nothing. The lookup has already shown that the id exists, so
                   // the subscript does not create an order.
                   DemoOrder& o = w.ledger.change().orders[*id];
                   o.status = status;
                   if (!payment.isEmpty()) o.paymentType = payment;
                   // A comment is replaced only when the request carries one; sending an empty one
                   // clears it.
                   if (body.contains("comment")) o.comment = demoField(body, "comment").trimmed();
                   if (status == u"fulfilled"_s) {
                       // The client has to be settled before the sale is recorded, and the payment
                       // type stored above is read there too.
                       if (!o.clientId) o.clientId = inboxClientFor(w, o, language);
                       inboxRecordSale(w, o, w.users.value(user).name);
                   }
                   const DemoOrder& changed = w.ledger.data().orders.at(*id);
                   return Reply::json(
                       200, Json{{"message", demoText(r, "Статус заказа изменён", "Buyurtma holati o'zgartirildi")},
                                 {"data", inboxOrderJson(changed, w.ledger.client(changed.clientId))}});
               });
    kit.inShop("GET", u"api/mobile/shops/{shopId}/user-orders/incoming/sheet"_s,
               [](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   if (auto denied = demoDenied(r, shop, "manage-user-orders")) return *denied;
                   const QString format = r.queryValue(u"format"_s);
                   if (format != u"xlsx"_s && format != u"pdf"_s)
                       return demoInvalid(r, "format", "Выберите формат файла", "Fayl formatini tanlang");
                   QList<InboxSheetRow> rows;
                   // Rows follow the order of the ids in the query, and an id given twice appears
                   // twice. One unknown id, or one from another shop, refuses the whole sheet.
                   for (const QString& text : r.queryValue(u"ids"_s).split(u',', Qt::SkipEmptyParts)) {
                       const std::optional<qint64> id = demoId(text.trimmed());
                       const auto it = id ? w.ledger.data().orders.find(*id) : w.ledger.data().orders.end();
                       if (it == w.ledger.data().orders.end() || it->second.shopId != shop.id)
                           return Reply::json(
                               404,
                               Json{{"data", {{"message", demoText(r, "Заказ не найден", "Buyurtma topilmadi")}}}});
                       rows.push_back({&it->second, w.ledger.client(it->second.clientId)});
                   }
                   if (rows.isEmpty()) return demoInvalid(r, "ids", "Выберите заказы", "Buyurtmalarni tanlang");
                   // The sheet's language comes from its own query value, and anything but "ru"
                   // gives Uzbek.
                   const QString language = r.queryValue(u"lang"_s) == u"ru"_s ? u"ru"_s : u"uz"_s;
                   if (format == u"xlsx"_s)
                       return Reply::text(200, inboxSheetXlsx(rows, language),
                                          "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
                   return Reply::text(200, inboxSheetPdf(rows, language), "application/pdf");
               });
    kit.inShop("GET", u"api/mobile/shops/{shopId}/catalog-order-settings"_s,
               [settings](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   if (auto denied = demoDenied(r, shop, "manage-user-orders")) return *denied;
                   // A lookup that adds nothing: a shop without saved settings is answered with
                   // the defaults.
                   const auto kept = settings->find(shop.id);
                   return Reply::json(
                       200,
                       Json{{"data", inboxSettingsJson(kept == settings->end() ? InboxSettings{} : kept->second)}});
               });
    kit.inShop("PATCH", u"api/mobile/shops/{shopId}/catalog-order-settings"_s,
               [settings](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   if (auto denied = demoDenied(r, shop, "manage-user-orders")) return *denied;
                   const Json body = r.json();
                   // Changes go to a copy that is stored after both fields have passed, so one bad
                   // value keeps the other from being saved. A field missing from the request
                   // keeps its present value.
                   InboxSettings next = (*settings)[shop.id];
                   if (body.contains("require_stock")) {
                       if (!body["require_stock"].is_boolean())
                           return demoInvalid(r, "require_stock", "Неверное значение", "Noto'g'ri qiymat");
                       next.requireStock = body["require_stock"].get<bool>();
                   }
                   if (body.contains("out_of_stock_display")) {
                       const QString display = demoField(body, "out_of_stock_display");
                       if (display != u"hide"_s && display != u"unavailable"_s)
                           return demoInvalid(r, "out_of_stock_display", "Неверное значение", "Noto'g'ri qiymat");
                       next.outOfStockDisplay = display;
                   }
                   (*settings)[shop.id] = next;
                   return Reply::json(
                       200, Json{{"message", demoText(r, "Сохранено", "Saqlandi")}, {"data", inboxSettingsJson(next)}});
               });
}

}  // namespace devserver
