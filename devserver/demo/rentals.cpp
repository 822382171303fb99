/*
 * Keeps the demo's rental agreements, their payments and their attachments in one DemoRentalBook,
 * and registers the routes that list, create, pay, return, cancel and renumber them.
 * installDemoRentals seeds the book, ties it into the world's saving and restoring, and shares it
 * with the handlers. Amounts are whole cents. An agreement's status and totals are not stored but
 * worked out by demoRentalStatus, rentalsSettled and rentalsPaid for each answer, so a payment or
 * a return takes effect without another step. Requests about one agreement go through onRental,
 * which finds the client and the agreement first.
 */
#include "devserver/demo/rentals.h"

#include "devserver/demo/demo_images.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/report_files.h"
#include "devserver/demo/sheet_reader.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

qint64 rentalsNow(const DemoWorld& w) { return w.ledger.nowSecs(); }
std::string rentalsU8(const QString& s) { return s.toStdString(); }
// In the answers an empty text is sent as null; rentalsDateOrNull does the same for an invalid
// date.
Json rentalsTextOrNull(const QString& s) { return s.isEmpty() ? Json() : Json(rentalsU8(s)); }
Json rentalsDateOrNull(const QDate& d) { return d.isValid() ? Json(rentalsU8(d.toString(Qt::ISODate))) : Json(); }

// Compared exactly, letter case included, when an agreement is created. rentalsMethods does the
// same job for payments.
const QStringList rentalsFrequencies{u"daily"_s, u"weekly"_s, u"monthly"_s, u"yearly"_s};
const QStringList rentalsMethods{u"cash"_s, u"card"_s, u"bank_transfer"_s};

// The first day of period n, counted from 0, so period 0 begins on the start date. Each is
// reckoned from the start and not from the period before: from 31 January, month 1 falls on the
// last day of February but month 2 is 31 March again, where adding one month at a time would stay
// at the shorter day.
QDate rentalsPeriodStart(const DemoRental& r, int n) {
    if (r.frequency == u"daily") return r.start.addDays(n);
    if (r.frequency == u"weekly") return r.start.addDays(7 * qint64(n));
    if (r.frequency == u"yearly") return r.start.addYears(n);
    // Monthly, and also the fallback for a frequency not named above.
    return r.start.addMonths(n);
}

// Counts payments in the agreement's own currency only. No rate is applied, so a dollar payment on
// an agreement in sums stays in the list but leaves this total as it was.
qint64 rentalsPaid(const DemoRental& r) {
    qint64 paid = 0;
    for (const DemoRentalPayment& p : r.payments)
        if (p.currencyId == r.currencyId) paid += p.cents;
    return paid;
}

// What the agreement bills: a fixed term its periods; an open-ended one once it is returned.
std::optional<qint64> rentalsSettled(const DemoRental& r) {
    // The whole term is billed from the first day, begun or not: 12 periods at 1 500 000.00 make
    // 18 000 000.00.
    if (!r.openEnded) return r.rateCents * r.totalPeriods;
    // Every period begun by the day of return counts in full. Weekly at 400 000.00, returned 21
    // days after the start, periods begin on days 0, 7, 14 and 21, so four of them make 1 600
    // 000.00.
    if (r.returnedOn.isValid()) return r.rateCents * demoRentalPeriodsBegun(r, r.returnedOn);
    // Still running, so there is no final bill yet to compare the payments with.
    return std::nullopt;
}

// What follows "storage/rentals/" is the file's key in book.files, and the download route puts
// that key together again from its two path parts.
QString rentalsFileAddress(qint64 rental, const QString& name) {
    return u"storage/rentals/"_s + QString::number(rental) + u'/' + name;
}

// Goes by the ending of the name alone, in any letter case, and does not look at the bytes.
QByteArray rentalsContentType(const QString& name) {
    const QString suffix = name.section(u'.', -1).toLower();
    if (suffix == u"png") return "image/png";
    if (suffix == u"jpg" || suffix == u"jpeg") return "image/jpeg";
    if (suffix == u"webp") return "image/webp";
    if (suffix == u"pdf") return "application/pdf";
    return "application/octet-stream";
}

// A stored name keeps letters, digits, dots, dashes and underscores.
QString rentalsSafeName(const QString& name) {
    static const QRegularExpression unsafe(u"[^A-Za-z0-9._-]"_s);
    // Only what follows the last slash of either kind is kept, so "C:\docs\a b.pdf" becomes
    // "a_b.pdf". The result has no slash, which keeps the key in book.files at two parts.
    QString out = name.section(u'/', -1).section(u'\\', -1);
    out.replace(unsafe, u"_"_s);
    // Nothing is left of a name that ends in a slash, hence the stand-by name "file".
    return out.isEmpty() ? u"file"_s : out.left(80);
}

Json rentalsCurrency(qint64 id) { return Json{{"id", id}, {"code", demoCurrencyCode(id)}}; }

Json rentalsRow(const DemoRental& r) {
    return Json{{"id", r.id},
                {"customer_name", rentalsU8(r.customerName)},
                {"property_name", rentalsU8(r.propertyName)},
                {"rental_frequency", rentalsU8(r.frequency)},
                {"rate_per_period", demoMoney(r.rateCents)},
                {"currency", rentalsCurrency(r.currencyId)},
                {"total_paid", demoMoney(rentalsPaid(r))},
                {"created_at", demoTime(r.createdAt)},
                {"document_id", rentalsTextOrNull(r.documentId)},
                {"status", rentalsU8(demoRentalStatus(r))}};
}

Json rentalsDetails(const DemoRental& r) {
    const std::optional<qint64> settled = rentalsSettled(r);
    // Decides whether settled_total is shown. A fixed term's bill is known from the start but
    // appears only once it is completed; an open-ended agreement shows it from its return on, paid
    // or not.
    const bool billed = !r.openEnded ? demoRentalStatus(r) == u"completed" : r.returnedOn.isValid();
    // total_periods is null while an open-ended agreement runs and becomes the number of periods
    // begun once it is returned. cancelled_reason tells a missing reason, null, from a blank one,
    // an empty text.
    Json j{{"id", r.id},
           {"shop_id", r.shopId},
           {"client_id", r.clientId},
           {"customer_name", rentalsU8(r.customerName)},
           {"property_name", rentalsU8(r.propertyName)},
           {"rental_frequency", rentalsU8(r.frequency)},
           {"total_periods", r.openEnded
                                 ? (r.returnedOn.isValid() ? Json(demoRentalPeriodsBegun(r, r.returnedOn)) : Json())
                                 : Json(r.totalPeriods)},
           {"rate_per_period", demoMoney(r.rateCents)},
           {"start_date", rentalsU8(r.start.toString(Qt::ISODate))},
           {"reminder_timing", rentalsU8(r.reminder)},
           {"currency", rentalsCurrency(r.currencyId)},
           {"image", rentalsTextOrNull(r.image)},
           {"file", rentalsTextOrNull(r.file)},
           {"total_paid", demoMoney(rentalsPaid(r))},
           {"status", rentalsU8(demoRentalStatus(r))},
           {"cancelled_at", demoTime(r.cancelledAt)},
           {"cancelled_reason", r.cancelledReason ? Json(rentalsU8(*r.cancelledReason)) : Json()},
           {"document_id", rentalsTextOrNull(r.documentId)},
           {"is_open_ended", r.openEnded},
           {"returned_on", rentalsDateOrNull(r.returnedOn)},
           {"settled_total", billed && settled ? Json(demoMoney(*settled)) : Json()},
           {"created_at", demoTime(r.createdAt)}};
    return j;
}

Json rentalsPaymentJson(const DemoRentalPayment& p) {
    return Json{{"id", p.id},
                {"amount", demoMoney(p.cents)},
                {"payment_date", rentalsU8(p.date.toString(Qt::ISODate))},
                {"payment_method", rentalsU8(p.method)},
                {"currency", rentalsCurrency(p.currencyId)},
                {"image", rentalsTextOrNull(p.image)},
                {"file", rentalsTextOrNull(p.file)},
                {"notes", rentalsTextOrNull(p.notes)},
                {"created_at", demoTime(p.createdAt)}};
}

// Draws a simple house in memory; only the colours of the wall and the door differ between
// pictures.
QByteArray rentalsPhotoPng(QRgb wall, QRgb door) {
    QImage image(640, 420, QImage::Format_RGB32);
    image.fill(QColor(0xDD, 0xE6, 0xEE));
    QPainter p(&image);
    // The order of drawing matters: the wall starts at y 140 and the roof reaches down to 150, so
    // the roof covers the wall's top edge, and the door and windows go over the wall.
    p.fillRect(120, 140, 400, 240, QColor(wall));
    QPolygon roof;
    roof << QPoint(100, 150) << QPoint(320, 40) << QPoint(540, 150);
    p.setBrush(QColor(0x8A, 0x3B, 0x2E));
    p.setPen(Qt::NoPen);
    p.drawPolygon(roof);
    p.fillRect(280, 250, 80, 130, QColor(door));
    p.fillRect(160, 200, 70, 60, QColor(0xAF, 0xD5, 0xF0));
    p.fillRect(410, 200, 70, 60, QColor(0xAF, 0xD5, 0xF0));
    // The painter stays attached to the image until end(), and the drawing has to be finished
    // before demoPng encodes it.
    p.end();
    return demoPng(image);
}

// Lays the agreement out with the report's PDF writer. It needs a documentId already given, and it
// counts the payments made up to this call.
QByteArray rentalsContractPdf(const DemoRental& r) {
    DemoReportContent c;
    c.title = u"Ijara shartnomasi "_s + r.documentId;
    c.period = r.start.toString(u"dd.MM.yyyy"_s);
    c.currency = QString::fromLatin1(demoCurrencyCode(r.currencyId));
    c.lines.push_back({c.period, u"Ijara"_s, r.propertyName, QString::fromStdString(demoMoney(r.rateCents))});
    c.debtsText = QString::fromStdString(demoMoney(r.rateCents));
    c.repaymentsText = QString::fromStdString(demoMoney(rentalsPaid(r)));
    c.balanceText = c.repaymentsText;
    return demoReportPdf(c);
}

// Id 7 gives IJ-00007. An id longer than five digits is kept whole, as rightJustified only pads
// here.
QString rentalsDocumentId(qint64 id) { return u"IJ-"_s + QString::number(id).rightJustified(5, u'0'); }

// Stores a file part under the agreement; its address, or empty without one.
QString rentalsKeep(DemoRentalBook& book, qint64 rental, const DemoFormPart* part, const QString& prefix) {
    if (!part || part->fileName.isEmpty()) return {};
    // Payments pass a prefix with their own id, so two receipts of the same name under one
    // agreement do not replace each other.
    const QString name = prefix + rentalsSafeName(part->fileName);
    book.files.insert(QString::number(rental) + u'/' + name, {part->data, rentalsContentType(name)});
    return rentalsFileAddress(rental, name);
}

// Fills an empty book with agreements in different states: running, returned but not paid up,
// completed, cancelled, and one in dollars. The dates are counted back from the ledger's today, so
// the states hold on whatever day the demo starts.
void rentalsSeed(DemoWorld& w, DemoRentalBook& book, const QString& base) {
    QList<const DemoClient*> owned;
    QList<const DemoClient*> served;
    for (const auto& [id, client] : w.ledger.data().clients) {
        if (client.shopId == demoOwnedShopId) owned << &client;
        if (client.shopId == demoServedShopId) served << &client;
    }
    // owned.first() below needs a client. Without one the book stays empty, and the served shop
    // gets no agreement either.
    if (owned.isEmpty()) return;
    const QDate today = w.ledger.today();
    const qint64 now = rentalsNow(w);
    // Takes the draft by value, gives it an id and the client's data, and stores it. The reference
    // returned is to the stored agreement, so what is set through it afterwards, such as an image
    // or a cancellation, lands in the book.
    const auto add = [&](const DemoClient& c, DemoRental r) -> DemoRental& {
        r.id = book.next++;
        r.shopId = c.shopId;
        r.clientId = c.id;
        r.customerName = c.name;
        r.documentId = rentalsDocumentId(r.id);
        // Puts the creation as many days back as the start: for a start 9 days ago, now less 777
        // 600 seconds.
        r.createdAt = now - 86400 * qint64(r.start.daysTo(today));
        return book.items[r.id] = r;
    };
    // Takes the currency from the agreement, so each seeded payment counts in rentalsPaid.
    const auto pay = [&](DemoRental& r, qint64 cents, const char* method, int daysAgo, const char* notes) {
        DemoRentalPayment p;
        p.id = book.nextPayment++;
        p.cents = cents;
        p.currencyId = r.currencyId;
        p.method = QString::fromLatin1(method);
        p.date = today.addDays(-daysAgo);
        p.notes = QString::fromUtf8(notes);
        p.createdAt = now - 86400 * qint64(daysAgo);
        r.payments.push_back(p);
        // Points into the list of payments, so it may be used only until the next payment is added
        // to the same agreement.
        return &r.payments.back();
    };
    const DemoClient& first = *owned.first();

    // A fixed term partly paid: 3 000 000.00 of 18 000 000.00, so it stays active.
    DemoRental fixed;
    fixed.propertyName = u"Chilonzor, 2-xonali kvartira"_s;
    fixed.frequency = u"monthly"_s;
    fixed.totalPeriods = 12;
    fixed.rateCents = 1'500'000'00;
    fixed.start = today.addMonths(-2);
    DemoRental& a = add(first, fixed);
    // Set after add(), because the address contains the id given there.
    a.image = rentalsFileAddress(a.id, u"kvartira.png"_s);
    book.files.insert(QString::number(a.id) + u"/kvartira.png"_s,
                      {rentalsPhotoPng(0xFFF2E3C6, 0xFF5B3A29), "image/png"});
    pay(a, 1'500'000'00, "cash", 60, "Birinchi oy");
    pay(a, 1'500'000'00, "card", 30, "");

    // An open-ended agreement still running. Returned today it would bill ten days, 1 500 000.00,
    // against the 600 000.00 paid below.
    DemoRental open;
    open.propertyName = u"Beton qorgich"_s;
    open.frequency = u"daily"_s;
    open.openEnded = true;
    open.rateCents = 150'000'00;
    open.start = today.addDays(-9);
    open.reminder = u"end"_s;
    DemoRental& b = add(first, open);
    // The photo comes as a relative address, the contract as an absolute one: the service sends both.
    b.image = rentalsFileAddress(b.id, u"qorgich.png"_s);
    // Joined without a slash between, so base has to end in one.
    b.file = base + rentalsFileAddress(b.id, u"shartnoma.pdf"_s);
    book.files.insert(QString::number(b.id) + u"/qorgich.png"_s,
                      {rentalsPhotoPng(0xFFB8C4CF, 0xFF2F4F6F), "image/png"});
    book.files.insert(QString::number(b.id) + u"/shartnoma.pdf"_s, {rentalsContractPdf(b), "application/pdf"});
    DemoRentalPayment* withPdf = pay(b, 600'000'00, "bank_transfer", 5, "To'rt kun uchun");
    withPdf->file = rentalsFileAddress(b.id, u"p1-chek.pdf"_s);
    // Rendered after pay(), so unlike the contract above it includes the 600 000.00 just paid.
    book.files.insert(QString::number(b.id) + u"/p1-chek.pdf"_s, {rentalsContractPdf(b), "application/pdf"});

    // Returned with half the bill open, 800 000.00 of 1 600 000.00, which leaves its status
    // active.
    DemoRental returned;
    returned.propertyName = u"Generator 5 kVt"_s;
    returned.frequency = u"weekly"_s;
    returned.openEnded = true;
    returned.rateCents = 400'000'00;
    returned.start = today.addDays(-24);
    DemoRental& c = add(first, returned);
    c.returnedOn = today.addDays(-3);
    pay(c, 800'000'00, "cash", 10, "");

    // Three periods at 500 000.00 are met exactly by the two payments, so this one reads
    // completed.
    DemoRental completed;
    completed.propertyName = u"Savdo rastasi"_s;
    completed.frequency = u"monthly"_s;
    completed.totalPeriods = 3;
    completed.rateCents = 500'000'00;
    completed.start = today.addMonths(-4);
    DemoRental& d = add(first, completed);
    pay(d, 1'000'000'00, "cash", 100, "");
    pay(d, 500'000'00, "card", 40, "Oxirgi to'lov");

    DemoRental cancelled;
    cancelled.propertyName = u"Ofis, 3-qavat"_s;
    cancelled.frequency = u"yearly"_s;
    cancelled.totalPeriods = 2;
    cancelled.rateCents = 24'000'000'00;
    cancelled.start = today.addDays(-50);
    DemoRental& e = add(first, cancelled);
    // The flag alone decides the status; the time and the reason are just shown, and the payment
    // stays in the list.
    e.cancelled = true;
    e.cancelledAt = now - 86400 * 20;
    e.cancelledReason = u"Mijoz boshqa joy topdi"_s;
    pay(e, 2'000'000'00, "bank_transfer", 45, "Oldindan to'lov");

    // The dollar agreement, at 25.50 a day, goes to the second client if there is one, else to the
    // first.
    const DemoClient& second = owned.size() > 1 ? *owned[1] : first;
    DemoRental dollars;
    dollars.propertyName = u"Proyektor Epson"_s;
    dollars.frequency = u"daily"_s;
    dollars.openEnded = true;
    dollars.rateCents = 2550;
    dollars.currencyId = demoDollarId;
    dollars.start = today.addDays(-2);
    add(second, dollars);

    if (!served.isEmpty()) {
        DemoRental tent;
        tent.propertyName = u"To'y chodiri"_s;
        tent.frequency = u"daily"_s;
        tent.totalPeriods = 3;
        tent.rateCents = 700'000'00;
        tent.start = today.addDays(-1);
        add(*served.first(), tent);
    }
}

// The text fields and the file parts of a multipart body.
struct RentalsForm {
    QList<DemoFormPart> parts;
    // The first text part of that name. A field not sent gives none and one sent blank gives an
    // empty string; a part with a file name is never taken as text.
    std::optional<QString> text(const char* name) const {
        for (const DemoFormPart& p : parts)
            if (p.name == QLatin1StringView(name) && p.fileName.isEmpty()) return QString::fromUtf8(p.data);
        return std::nullopt;
    }
    // The pointer goes into parts, so it must not outlive the form.
    const DemoFormPart* file(const char* name) const {
        for (const DemoFormPart& p : parts)
            if (p.name == QLatin1StringView(name) && !p.fileName.isEmpty()) return &p;
        return nullptr;
    }
};

// A missing field and an unreadable date both end as an invalid QDate, so isValid() is the one
// check a caller needs.
QDate rentalsDate(const std::optional<QString>& text) {
    return text ? QDate::fromString(text->trimmed(), Qt::ISODate) : QDate();
}

// None covers a missing field, an unreadable number, zero and less, so a caller has a single case
// to refuse.
std::optional<qint64> rentalsPositiveCents(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const std::optional<qint64> cents = demoCents(Json(rentalsU8(*text)));
    if (!cents || *cents <= 0) return std::nullopt;
    return cents;
}

// Once this is true, the same field surely holds an id, and both POST handlers then read it
// without another check.
bool rentalsKnownCurrency(const std::optional<QString>& text) {
    const std::optional<qint64> id = text ? demoId(*text) : std::nullopt;
    return id && (*id == demoSumId || *id == demoDollarId);
}

// An address on this service is kept without the service's own address, which changes with the
// port at a restart; "@/" stands for it.
std::string rentalsKeptAddress(const QString& address, const QString& base) {
    // With the base in front, "storage/rentals/2/shartnoma.pdf" is kept as
    // "@/storage/rentals/2/shartnoma.pdf". A relative address is kept as it is.
    return rentalsU8(address.startsWith(base) ? u"@/"_s + address.mid(base.size()) : address);
}
// Puts the present base in place of the mark, so a link saved under one port works under another.
// Addresses without the mark come back unchanged.
QString rentalsAddressFrom(const Json& kept, const QString& base) {
    const QString address = QString::fromStdString(kept.get<std::string>());
    return address.startsWith(u"@/"_s) ? base + address.mid(2) : address;
}

// The book as the world keeps it, the files' bytes in base64.
Json rentalsBookJson(const DemoRentalBook& book, const QString& base) {
    // An unset date is written as null and read back as an invalid QDate, which is how an
    // agreement not yet returned stays that way after a restore.
    const auto day = [](const QDate& d) { return rentalsDateOrNull(d); };
    const auto address = [&base](const QString& a) { return rentalsKeptAddress(a, base); };
    Json items = Json::array();
    for (const auto& [id, r] : book.items) {
        Json payments = Json::array();
        for (const DemoRentalPayment& p : r.payments)
            payments.push_back(Json{{"id", p.id},
                                    {"cents", p.cents},
                                    {"currency_id", p.currencyId},
                                    {"method", rentalsU8(p.method)},
                                    {"date", day(p.date)},
                                    {"notes", rentalsU8(p.notes)},
                                    {"image", address(p.image)},
                                    {"file", address(p.file)},
                                    {"created_at", p.createdAt}});
        // Holds plain cents and seconds, not the formatted text of the answers, so the values come
        // back exactly. The keys must match those in rentalsBookFrom, where at() throws on a
        // missing one.
        items.push_back(Json{{"id", r.id},
                             {"shop_id", r.shopId},
                             {"client_id", r.clientId},
                             {"customer_name", rentalsU8(r.customerName)},
                             {"property_name", rentalsU8(r.propertyName)},
                             {"frequency", rentalsU8(r.frequency)},
                             {"total_periods", r.totalPeriods},
                             {"open_ended", r.openEnded},
                             {"rate_cents", r.rateCents},
                             {"currency_id", r.currencyId},
                             {"start", day(r.start)},
                             {"reminder", rentalsU8(r.reminder)},
                             {"image", address(r.image)},
                             {"file", address(r.file)},
                             {"document_id", rentalsU8(r.documentId)},
                             {"cancelled", r.cancelled},
                             {"cancelled_at", r.cancelledAt},
                             {"cancelled_reason", r.cancelledReason ? Json(rentalsU8(*r.cancelledReason)) : Json()},
                             {"returned_on", day(r.returnedOn)},
                             {"created_at", r.createdAt},
                             {"payments", std::move(payments)}});
    }
    Json files = Json::object();
    // JSON strings have to be valid UTF-8, which the raw bytes of a picture or a PDF are not.
    for (auto it = book.files.cbegin(); it != book.files.cend(); ++it)
        files[rentalsU8(it.key())] =
            Json{{"content_type", it->contentType.toStdString()}, {"bytes", it->bytes.toBase64().toStdString()}};
    // The counters are kept as well, so new ids carry on after a restore and do not meet ones
    // already given.
    return Json{{"items", std::move(items)},
                {"files", std::move(files)},
                {"next", book.next},
                {"next_payment", book.nextPayment}};
}

// Builds a separate book, which the restore callback assigns only once it is complete. If at() or
// get() throws on the way, the book in use stays as it was.
DemoRentalBook rentalsBookFrom(const Json& j, const QString& base) {
    const auto text = [](const Json& v) { return QString::fromStdString(v.get<std::string>()); };
    const auto address = [&base](const Json& v) { return rentalsAddressFrom(v, base); };
    const auto day = [](const Json& v) {
        return v.is_null() ? QDate() : QDate::fromString(QString::fromStdString(v.get<std::string>()), Qt::ISODate);
    };
    DemoRentalBook book;
    for (const Json& i : j.at("items")) {
        DemoRental r;
        r.id = i.at("id").get<qint64>();
        r.shopId = i.at("shop_id").get<qint64>();
        r.clientId = i.at("client_id").get<qint64>();
        r.customerName = text(i.at("customer_name"));
        r.propertyName = text(i.at("property_name"));
        r.frequency = text(i.at("frequency"));
        r.totalPeriods = i.at("total_periods").get<int>();
        r.openEnded = i.at("open_ended").get<bool>();
        r.rateCents = i.at("rate_cents").get<qint64>();
        r.currencyId = i.at("currency_id").get<qint64>();
        r.start = day(i.at("start"));
        r.reminder = text(i.at("reminder"));
        r.image = address(i.at("image"));
        r.file = address(i.at("file"));
        r.documentId = text(i.at("document_id"));
        r.cancelled = i.at("cancelled").get<bool>();
        r.cancelledAt = i.at("cancelled_at").get<qint64>();
        // Null leaves the optional unset, and an empty text is kept as a blank reason, as it was
        // saved.
        if (const Json& reason = i.at("cancelled_reason"); !reason.is_null()) r.cancelledReason = text(reason);
        r.returnedOn = day(i.at("returned_on"));
        r.createdAt = i.at("created_at").get<qint64>();
        // The values follow the order of the fields in DemoRentalPayment, so a field added to or
        // moved in that struct needs the same change here.
        for (const Json& p : i.at("payments"))
            r.payments.push_back(DemoRentalPayment{p.at("id").get<qint64>(), p.at("cents").get<qint64>(),
                                                   p.at("currency_id").get<qint64>(), text(p.at("method")),
                                                   day(p.at("date")), text(p.at("notes")), address(p.at("image")),
                                                   address(p.at("file")), p.at("created_at").get<qint64>()});
        book.items[r.id] = std::move(r);
    }
    for (const auto& [name, f] : j.at("files").items())
        book.files.insert(QString::fromStdString(name),
                          {QByteArray::fromBase64(QByteArray::fromStdString(f.at("bytes").get<std::string>())),
                           QByteArray::fromStdString(f.at("content_type").get<std::string>())});
    book.next = j.at("next").get<qint64>();
    book.nextPayment = j.at("next_payment").get<qint64>();
    return book;
}

}  // namespace

// Counts the periods whose first day is not after through. The start date itself gives 1 and a day
// before it gives 0; weekly from the 1st through the 15th gives 3, for the 1st, 8th and 15th. An
// invalid date on either side gives 0.
int demoRentalPeriodsBegun(const DemoRental& rental, const QDate& through) {
    if (!rental.start.isValid() || !through.isValid() || through < rental.start) return 0;
    // The cap of 100 000 ends the loop for dates very far apart; counted daily it is about 273
    // years.
    int n = 0;
    while (n < 100'000 && rentalsPeriodStart(rental, n) <= through) ++n;
    return n;
}

QString demoRentalStatus(const DemoRental& rental) {
    // Checked first, so a cancelled agreement never reads completed, however much was paid.
    if (rental.cancelled) return u"cancelled"_s;
    const std::optional<qint64> settled = rentalsSettled(rental);
    // Paying more than the bill completes it too. An open-ended agreement can get here only once
    // it is returned, so one that is paid ahead stays active.
    if (settled && (!rental.openEnded || rental.returnedOn.isValid()) && rentalsPaid(rental) >= *settled)
        return u"completed"_s;
    return u"active"_s;
}

// The book returned is the very one the handlers work on, so the caller sees their changes and
// they see the caller's.
std::shared_ptr<DemoRentalBook> installDemoRentals(DemoKit& kit) {
    auto book = std::make_shared<DemoRentalBook>();
    // The callbacks hold this pointer, so the server has to outlive them. They ask baseUrl() at
    // each save and restore and do not keep an old address.
    FakeServer* server = &kit.server();
    // Seeded before the restore callback is registered; a restore replaces the whole book, seeds
    // included.
    rentalsSeed(kit.world(), *book, server->baseUrl());
    kit.world().keepPart(
        u"rentals"_s, [book, server] { return rentalsBookJson(*book, server->baseUrl()); },
        [book, server](const Json& j) { *book = rentalsBookFrom(j, server->baseUrl()); });

    // A route pattern here, not the server's address that base means in the functions above. The
    // names in braces are the ones clientOf and rentalOf look up.
    const QString base = u"api/mobile/{shopId}/rentals/{client}"_s;
    // The client of the path, of that shop; else a 404 to answer.
    const auto clientOf = [](DemoWorld& w, const DemoShop& shop, const Request& r) -> const DemoClient* {
        const std::optional<qint64> id = demoId(r.params.value(u"client"_s));
        // Shop and client are looked up together, so another shop's client counts as not found.
        return id ? w.ledger.client(shop.id, *id) : nullptr;
    };
    const auto noClient = [](const Request& r) { return demoMessage(r, 404, "Клиент не найден", "Mijoz topilmadi"); };
    const auto noRental = [](const Request& r) {
        return demoMessage(r, 404, "Договор аренды не найден", "Ijara shartnomasi topilmadi");
    };
    // The agreement of the path, of that shop and client.
    const auto rentalOf = [book](const DemoShop& shop, const DemoClient& client, const Request& r) -> DemoRental* {
        const std::optional<qint64> id = demoId(r.params.value(u"id"_s));
        // The book holds the agreements of all shops under one run of ids, so the shop and the
        // client are compared as well. Someone else's agreement gets the same 404 as an unknown
        // id.
        const auto it = id ? book->items.find(*id) : book->items.end();
        if (it == book->items.end() || it->second.shopId != shop.id || it->second.clientId != client.id) return nullptr;
        // Points to the stored agreement, so what a handler changes through it is kept without a
        // further write.
        return &it->second;
    };
    using RentalHandler = std::function<Reply(DemoWorld&, DemoRental&, const Request&)>;
    // Wraps a handler so that it runs only with an agreement in hand; a missing client and a
    // missing agreement each have their own 404.
    const auto onRental = [clientOf, noClient, noRental, rentalOf](RentalHandler handler) {
        // Captures by value, because the routes are called long after the local lambdas of this
        // function are gone.
        return [=](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
            const DemoClient* client = clientOf(w, shop, r);
            if (!client) return noClient(r);
            DemoRental* rental = rentalOf(shop, *client, r);
            if (!rental) return noRental(r);
            return handler(w, *rental, r);
        };
    };

    // "{id}" also matches "get-all": the list's route comes after it and wins.
    kit.inShop("GET", base + u"/{id}"_s, onRental([](DemoWorld&, DemoRental& rental, const Request&) {
                   return Reply::json(200, Json{{"data", rentalsDetails(rental)}});
               }));
    kit.inShop("GET", base + u"/get-all"_s,
               [book, clientOf, noClient](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   const DemoClient* client = clientOf(w, shop, r);
                   if (!client) return noClient(r);
                   const QString filter = r.queryValue(u"document_id"_s).trimmed();
                   Json rows = Json::array();
                   // Ids are given in rising order, so going backwards lists the newest agreement
                   // first.
                   for (auto it = book->items.rbegin(); it != book->items.rend(); ++it) {
                       const DemoRental& rental = it->second;
                       if (rental.shopId != shop.id || rental.clientId != client->id) continue;
                       // A part of the number is enough, in any letter case: "ij-0000" finds
                       // IJ-00002. A blank filter lets all through.
                       if (!filter.isEmpty() && !rental.documentId.contains(filter, Qt::CaseInsensitive)) continue;
                       rows.push_back(rentalsRow(rental));
                   }
                   return Reply::json(200, Json{{"data", rows}});
               });
    kit.inShop("GET", base + u"/{id}/payments"_s, onRental([](DemoWorld&, DemoRental& rental, const Request&) {
                   Json rows = Json::array();
                   // Last entered first, whatever dates the payments carry.
                   for (auto it = rental.payments.crbegin(); it != rental.payments.crend(); ++it)
                       rows.push_back(rentalsPaymentJson(*it));
                   return Reply::json(200, Json{{"data", rows}});
               }));

    // The fields are checked one after another and the first that fails is answered. The book is
    // not touched until all have passed, so a refused form uses up no id and stores no file.
    kit.inShop("POST", base, [book, clientOf, noClient](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        const DemoClient* client = clientOf(w, shop, r);
        if (!client) return noClient(r);
        const RentalsForm form{demoFormParts(r.header("Content-Type"), r.body)};
        const QString frequency = form.text("rental_frequency").value_or(QString());
        if (!rentalsFrequencies.contains(frequency))
            return demoInvalid(r, "rental_frequency", "Выберите период аренды", "Ijara muddatini tanlang");
        const std::optional<qint64> rate = rentalsPositiveCents(form.text("rate_per_period"));
        if (!rate)
            return demoInvalid(r, "rate_per_period", "Сумма аренды должна быть числом больше нуля",
                               "Ijara summasi noldan katta son bo'lishi kerak");
        if (!rentalsKnownCurrency(form.text("currency_id")))
            return demoInvalid(r, "currency_id", "Выберите валюту", "Valyutani tanlang");
        const QDate start = rentalsDate(form.text("start_date"));
        if (!start.isValid())
            return demoInvalid(r, "start_date", "Укажите дату начала", "Boshlanish sanasini kiriting");
        const QString customer = form.text("customer_name").value_or(QString()).trimmed();
        const QString property = form.text("property_name").value_or(QString()).trimmed();
        if (customer.isEmpty())
            return demoInvalid(r, "customer_name", "Укажите имя клиента", "Mijozning ismini kiriting");
        if (property.isEmpty())
            return demoInvalid(r, "property_name", "Укажите объект аренды", "Ijara obyektini kiriting");
        // The form repeats the client of the path, and the two have to agree.
        if (demoId(form.text("client_id").value_or(QString())) != client->id)
            return demoInvalid(r, "client_id", "Клиент не найден", "Mijoz topilmadi");
        QString reminder = form.text("reminder_timing").value_or(QString());
        // "start" is taken as another word for "beginning", so the book holds only "beginning" or
        // "end" from this form.
        if (reminder == u"start") reminder = u"beginning"_s;
        if (reminder != u"beginning" && reminder != u"end")
            return demoInvalid(r, "reminder_timing", "Выберите время напоминания", "Eslatma vaqtini tanlang");
        const std::optional<QString> openEnded = form.text("is_open_ended");
        // A missing field equals neither value and is refused, so the form has to say which kind
        // of agreement it is.
        if (openEnded != u"1" && openEnded != u"0")
            return demoInvalid(r, "is_open_ended", "Неверное значение", "Noto'g'ri qiymat");
        DemoRental rental;
        rental.openEnded = openEnded == u"1";
        // For an open-ended agreement total_periods is not read at all, even when it is sent.
        if (!rental.openEnded) {
            const std::optional<qint64> periods = demoId(form.text("total_periods").value_or(QString()));
            // Up to 1000 periods are accepted, 1000 included, which also keeps the value well
            // within an int.
            if (!periods || *periods > 1000)
                return demoInvalid(r, "total_periods", "Укажите количество периодов", "Muddatlar sonini kiriting");
            rental.totalPeriods = int(*periods);
        }
        // The id comes first, since the document number and the addresses of the files are made
        // from it.
        rental.id = book->next++;
        rental.shopId = shop.id;
        rental.clientId = client->id;
        rental.customerName = customer;
        rental.propertyName = property;
        rental.frequency = frequency;
        rental.rateCents = *rate;
        // Both values are there: rentalsKnownCurrency has passed on this same field.
        rental.currencyId = *demoId(*form.text("currency_id"));
        rental.start = start;
        rental.reminder = reminder;
        rental.documentId = rentalsDocumentId(rental.id);
        rental.createdAt = rentalsNow(w);
        rental.image = rentalsKeep(*book, rental.id, form.file("image"), {});
        rental.file = rentalsKeep(*book, rental.id, form.file("file"), {});
        book->items[rental.id] = rental;
        return Reply::json(201, Json{{"message", demoText(r, "Договор аренды создан", "Ijara shartnomasi yaratildi")},
                                     {"data", rentalsDetails(rental)}});
    });

    kit.inShop("POST", base + u"/{id}/payments"_s, onRental([book](DemoWorld& w, DemoRental& rental, const Request& r) {
                   // Cancellation alone stops payments. A returned agreement still takes them,
                   // which is how its open bill gets paid.
                   if (rental.cancelled) return demoMessage(r, 422, "Аренда отменена", "Ijara bekor qilingan");
                   const RentalsForm form{demoFormParts(r.header("Content-Type"), r.body)};
                   const std::optional<qint64> cents = rentalsPositiveCents(form.text("amount"));
                   if (!cents)
                       return demoInvalid(r, "amount", "Сумма платежа должна быть числом больше нуля",
                                          "To'lov summasi noldan katta son bo'lishi kerak");
                   // Either currency passes, even one that is not the agreement's; such a payment
                   // is listed, but rentalsPaid does not count it.
                   if (!rentalsKnownCurrency(form.text("currency_id")))
                       return demoInvalid(r, "currency_id", "Выберите валюту", "Valyutani tanlang");
                   const QString method = form.text("payment_method").value_or(QString());
                   if (!rentalsMethods.contains(method))
                       return demoInvalid(r, "payment_method", "Выберите способ оплаты", "To'lov usulini tanlang");
                   const QDate date = rentalsDate(form.text("payment_date"));
                   // Today is the latest date allowed, and it is the ledger's today, not the
                   // machine's clock.
                   if (!date.isValid() || date > w.ledger.today())
                       return demoInvalid(r, "payment_date", "Неверная дата платежа", "To'lov sanasi noto'g'ri");
                   DemoRentalPayment p;
                   p.id = book->nextPayment++;
                   p.cents = *cents;
                   p.currencyId = *demoId(*form.text("currency_id"));
                   p.method = method;
                   p.date = date;
                   p.notes = form.text("notes").value_or(QString()).trimmed();
                   // Payment 7 with a file "chek.pdf" stores it as "p7-chek.pdf" under the
                   // agreement.
                   const QString prefix = u'p' + QString::number(p.id) + u'-';
                   p.image = rentalsKeep(*book, rental.id, form.file("image"), prefix);
                   p.file = rentalsKeep(*book, rental.id, form.file("file"), prefix);
                   p.createdAt = rentalsNow(w);
                   // No status is set here: the next reading finds the agreement completed if this
                   // payment brought the total up to the bill.
                   rental.payments.push_back(p);
                   return Reply::json(201, Json{{"message", demoText(r, "Платёж добавлен", "To'lov qo'shildi")},
                                                {"data", rentalsPaymentJson(p)}});
               }));

    kit.inShop("POST", base + u"/{id}/return"_s, onRental([](DemoWorld& w, DemoRental& rental, const Request& r) {
                   // returnedOn needs its own test, because an agreement returned but not paid up
                   // still reads active and could otherwise be returned twice.
                   if (!rental.openEnded || rental.cancelled || rental.returnedOn.isValid() ||
                       demoRentalStatus(rental) != u"active")
                       return demoMessage(r, 422, "Эту аренду нельзя закрыть возвратом",
                                          "Bu ijarani qaytarish bilan yopib bo'lmaydi");
                   const QDate day = QDate::fromString(demoField(r.json(), "returned_on"), Qt::ISODate);
                   // The start day and today are both allowed. A return on the start day bills one
                   // period.
                   if (!day.isValid() || day < rental.start || day > w.ledger.today())
                       return demoInvalid(r, "returned_on", "Неверная дата возврата", "Qaytarilgan sana noto'g'ri");
                   // From this point rentalsSettled has a bill, so the details sent below may
                   // already read completed if the payments cover it.
                   rental.returnedOn = day;
                   return Reply::json(200, Json{{"message", demoText(r, "Возврат принят", "Qaytarish qabul qilindi")},
                                                {"data", rentalsDetails(rental)}});
               }));

    kit.inShop("POST", base + u"/{id}/cancel"_s, onRental([](DemoWorld& w, DemoRental& rental, const Request& r) {
                   // Refuses completed and already cancelled agreements. One that was returned but
                   // still has money owing is active, so it can be cancelled.
                   if (demoRentalStatus(rental) != u"active")
                       return demoMessage(r, 422, "Аренда уже закрыта", "Ijara allaqachon yopilgan");
                   const Json body = r.json();
                   rental.cancelled = true;
                   rental.cancelledAt = rentalsNow(w);
                   // The reason is optional: without one, or with something other than text, the
                   // agreement is cancelled all the same and the reason stays unset. The checks go
                   // before body["reason"], since [] on a constant JSON object needs the key to
                   // exist.
                   if (body.is_object() && body.contains("reason") && body["reason"].is_string())
                       rental.cancelledReason = QString::fromStdString(body["reason"].get<std::string>()).trimmed();
                   return Reply::json(200, Json{{"message", demoText(r, "Аренда отменена", "Ijara bekor qilindi")},
                                                {"data", rentalsDetails(rental)}});
               }));

    kit.inShop("PATCH", base + u"/{id}"_s, onRental([](DemoWorld&, DemoRental& rental, const Request& r) {
                   const QString id = demoField(r.json(), "document_id").trimmed();
                   // The length is taken after trimming, and 255 itself is accepted.
                   if (id.isEmpty() || id.size() > 255)
                       return demoInvalid(r, "document_id", "Укажите номер документа", "Hujjat raqamini kiriting");
                   // Replaces the number made from the id, and the list's document_id filter goes
                   // by the new one from now on. The attachments keep their addresses, as those
                   // use the id.
                   rental.documentId = id;
                   return Reply::json(
                       200, Json{{"message", demoText(r, "Сохранено", "Saqlandi")}, {"data", rentalsDetails(rental)}});
               }));

    // The attachments, fetched without a token like every file of the service.
    kit.open("GET", u"storage/rentals/{rental}/{file}"_s, [book](DemoWorld&, const Request& r) {
        // Joins the path's two parts into the key the file was stored under: 2 and "p1-chek.pdf"
        // give "2/p1-chek.pdf".
        const auto it = book->files.constFind(r.params.value(u"rental"_s) + u'/' + r.params.value(u"file"_s));
        if (it == book->files.constEnd()) return Reply::empty(404);
        return Reply::text(200, it->bytes, it->contentType);
    });
    return book;
}

}  // namespace devserver
