/*
 * Keeps a book of instalment agreements in memory and serves it over HTTP, in step with the client
 * ledger. A seed adds sample agreements, sizing the open ones by debts already in the ledger; new
 * ones come from a multipart form, which also adds a debt entry there. Paying or completing an
 * agreement marks schedule entries as paid and writes a repayment to that ledger. The handlers
 * share one book through a shared pointer, and JSON converters write it out and read it back.
 * Amounts are held in hundredths, while forms and payments send whole units.
 */
#include "devserver/demo/instalments.h"

#include "devserver/demo/demo_images.h"
#include "devserver/demo/demo_pdf.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/sheet_reader.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include <QtGui/QColor>
#include <QtGui/QImage>

#include <algorithm>
#include <vector>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

// The initial payment counts as paid from the start: 5'000 down with entries paid 3'000 and 1'000
// gives 9'000. Partly paid entries add what they have received so far.
qint64 DemoInstalment::paid() const {
    qint64 sum = initial;
    for (const DemoInstalmentEntry& e : schedule) sum += e.paid;
    return sum;
}

namespace {

// Prefix of the paths kept in image and pdf. The files map is keyed by the bare name, and the
// attachment route spells this prefix out again, so the two must change together.
const QString instalmentsFiles = u"storage/installments/"_s;

qint64 instalmentsNow(const DemoWorld& w) { return w.ledger.nowSecs(); }
std::string instalmentsU8(const QString& s) { return s.toStdString(); }
Json instalmentsTextOrNull(const QString& s) { return s.isEmpty() ? Json() : Json(instalmentsU8(s)); }
// An invalid date becomes null. A valid one becomes year-month-day text, which sorts in calendar
// order; the balances handler relies on that.
Json instalmentsDay(const QDate& d) { return d.isValid() ? Json(instalmentsU8(d.toString(Qt::ISODate))) : Json(); }

// Finds the first entry in schedule order that is not fully paid. A partly paid entry qualifies,
// and one of amount 0 is passed over. The pointer leads into the agreement's own schedule, so it
// must not be kept across a change to that list.
const DemoInstalmentEntry* instalmentsNext(const DemoInstalment& a) {
    for (const DemoInstalmentEntry& e : a.schedule)
        if (e.paid < e.amount) return &e;
    return nullptr;
}

// Due days rise along the schedule, so looking at the first unpaid entry is enough. The comparison
// is strict: an entry due today is not overdue yet.
bool instalmentsOverdue(const DemoInstalment& a, const QDate& today) {
    const DemoInstalmentEntry* next = instalmentsNext(a);
    return !a.completed && next && next->due < today;
}

QString instalmentsClientName(const DemoWorld& w, const DemoInstalment& a) {
    if (!a.clientName.isEmpty()) return a.clientName;
    const DemoClient* c = w.ledger.client(a.clientId);
    return c ? c->name : QString();
}

// The schedule of count entries from the first due day on, the rest split evenly in whole units
// and the last entry taking what the split leaves.
QList<DemoInstalmentEntry> instalmentsSchedule(DemoInstalmentBook& book, qint64 rest, int count, const QDate& first) {
    QList<DemoInstalmentEntry> out;
    // Rounds down to whole units: a rest of 100'000 over 3 entries gives 33'333, cut to 33'300,
    // and the last entry takes 100'000 - 66'600 = 33'400. A rest below one unit per entry leaves
    // zeros, so 100 over 3 becomes 0, 0 and 100. The count must be at least 1, or this divides by
    // zero.
    const qint64 each = rest / count / 100 * 100;
    for (int i = 0; i < count; ++i) {
        DemoInstalmentEntry e;
        // Entry ids come from one counter for the whole book, because the pay route names an entry
        // by its id alone, without the agreement.
        e.id = book.nextEntry++;
        e.number = i + 1;
        // Counted from the first day each time, not from the entry before. addMonths falls back to
        // the last day of a short month, so a schedule starting on the 31st gives the 30th in a
        // 30-day month and returns to the 31st after it; stepping from entry to entry would stay
        // on the shorter day.
        e.due = first.addMonths(i);
        e.amount = i + 1 < count ? each : rest - each * (count - 1);
        out << e;
    }
    return out;
}

Json instalmentsEntryJson(const DemoInstalmentEntry& e) {
    const bool paid = e.paid >= e.amount;
    const bool partly = !paid && e.paid > 0;
    Json j{{"id", e.id},
           {"number", e.number},
           {"amount", demoMoney(e.amount)},
           {"paid_amount", demoMoney(e.paid)},
           {"remaining_amount", demoMoney(e.amount - e.paid)},
           {"is_paid", paid},
           {"is_partially_paid", partly},
           {"due_date", instalmentsDay(e.due)},
           {"payment_date", paid ? instalmentsDay(e.paidOn) : Json()}};
    // Present only on partly paid entries and cut to a whole number: 6'800 of 17'000 gives 680'000
    // / 17'000 = 40.
    if (partly) j["payment_percentage"] = e.amount > 0 ? e.paid * 100 / e.amount : 0;
    return j;
}

// An agreement as the lists give it: the client and currency as objects, the next payment as an
// object of its own.
Json instalmentsJson(const DemoWorld& w, const DemoInstalment& a) {
    // Null when the ledger has no such client; the name then goes out as empty text and the phone
    // as null.
    const DemoClient* client = w.ledger.client(a.clientId);
    const DemoInstalmentEntry* next = instalmentsNext(a);
    const char* code = demoCurrencyCode(a.currencyId);
    // The count is taken from the schedule, since the agreement is not asked for one of its own.
    // due_date is the first entry's day whether or not it is paid, while next_payment moves on as
    // entries are covered. client_name is only the name given with the agreement; the ledger's
    // name sits inside client.
    return Json{{"id", a.id},
                {"shop_id", a.shopId},
                {"client_id", a.clientId},
                {"client_name", instalmentsTextOrNull(a.clientName)},
                {"client",
                 {{"id", a.clientId},
                  {"name", client ? instalmentsU8(client->name) : std::string()},
                  {"phone_number", client ? instalmentsTextOrNull(client->phone) : Json()}}},
                {"description", instalmentsTextOrNull(a.description)},
                {"total_amount", demoMoney(a.total)},
                {"initial_payment", demoMoney(a.initial)},
                {"installment_count", a.schedule.size()},
                {"currency_id", a.currencyId},
                {"currency", {{"id", a.currencyId}, {"code", code}}},
                {"due_date", a.schedule.isEmpty() ? Json() : instalmentsDay(a.schedule.first().due)},
                {"next_payment", next ? Json{{"id", next->id},
                                             {"due_date", instalmentsDay(next->due)},
                                             {"amount", demoMoney(next->amount)},
                                             {"remaining_amount", demoMoney(next->amount - next->paid)}}
                                      : Json()},
                {"image", instalmentsTextOrNull(a.image)},
                {"pdf", instalmentsTextOrNull(a.pdf)},
                {"paid_amount", demoMoney(a.paid())},
                {"remaining_amount", demoMoney(a.remaining())},
                {"is_completed", a.completed ? 1 : 0},
                {"send_sms_before_deadline", a.smsBefore},
                {"send_sms_after_deadline", a.smsAfter},
                {"created_at", demoTime(a.createdAt)}};
}

// The details nest the agreement beside its schedule, under a "data" without an id of its own.
Json instalmentsDetailsJson(const DemoWorld& w, const DemoInstalment& a) {
    Json schedule = Json::array();
    for (const DemoInstalmentEntry& e : a.schedule) schedule.push_back(instalmentsEntryJson(e));
    const DemoClient* client = w.ledger.client(a.clientId);
    return Json{{"data",
                 {{"installment", instalmentsJson(w, a)},
                  {"schedule", std::move(schedule)},
                  {"client_phone", client ? instalmentsTextOrNull(client->phone) : Json()}}}};
}

// A photo of what was sold: a television on a stand.
QByteArray instalmentsPhotoPng() {
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(QColor(0xEE, 0xF2, 0xF7));
    // Does no bounds check, so the rectangles must lie within the 400 by 300 image. Later calls
    // paint over earlier ones: the second leaves a 12-pixel frame of the first on every side, so
    // their order matters.
    const auto fill = [&image](int x0, int y0, int w, int h, QRgb colour) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) image.setPixel(x, y, colour);
    };
    fill(60, 40, 280, 170, qRgb(0x22, 0x22, 0x28));
    fill(72, 52, 256, 146, qRgb(0x3B, 0x5B, 0xDB));
    fill(185, 210, 30, 40, qRgb(0x44, 0x44, 0x4C));
    fill(130, 250, 140, 12, qRgb(0x44, 0x44, 0x4C));
    return demoPng(image);
}

// A one-page contract: its title, then a line each.
QByteArray instalmentsContractPdf(const QString& title, const QStringList& lines) {
    QList<DemoPdfText> page{{60, 50, 20, title}};
    // Lines are placed 24 apart, so three of them sit at 84, 108 and 132. Nothing breaks to a
    // second page; the caller has to pass few enough lines.
    double y = 84;
    for (const QString& line : lines) {
        page.push_back({60, y, 12, line});
        y += 24;
    }
    return demoTextPdf({page});
}

// The shop's clients by what they owe in a currency, most first.
std::vector<qint64> instalmentsDebtors(const DemoWorld& w, qint64 shopId, qint64 currencyId) {
    std::vector<std::pair<qint64, qint64>> owing;  // owed, client
    for (const auto& [id, c] : w.ledger.data().clients) {
        if (c.shopId != shopId) continue;
        // The ledger's balance is negative when the client owes, so the sign is turned: -70'000
        // becomes 70'000 owed. Clients who are even or in credit are left out.
        const qint64 owed = -w.ledger.totals(id).byCurrency.value(currencyId).balance();
        if (owed > 0) owing.emplace_back(owed, id);
    }
    // A stable sort keeps clients who owe the same in the order the loop met them.
    std::stable_sort(owing.begin(), owing.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<qint64> out;
    for (const auto& [owed, id] : owing) out.push_back(id);
    return out;
}

qint64 instalmentsOwed(const DemoWorld& w, qint64 clientId, qint64 currencyId) {
    return std::max<qint64>(0, -w.ledger.totals(clientId).byCurrency.value(currencyId).balance());
}

// A monthly amount in whole steps of `step` hundredths, so that what is left of the agreement
// (unpaid entries, `share` hundredths of an entry counting as paid) stays within what the client
// owes; at most `most`.
qint64 instalmentsMonthly(qint64 owed, int unpaidEntries, qint64 share, qint64 most, qint64 step) {
    // Example: 500'000'000 owed over 7 unpaid entries gives 71'428'571, cut to 71'000'000 by a
    // step of 1'000'000. With 100'000 owed, 6 entries and a share of 40 the divisor is 560, which
    // gives 17'857, or 17'000 in steps of 1'000. The lower bound of 1 keeps the divisor positive
    // when the share covers all the entries.
    const qint64 fits = owed * 100 / std::max<qint64>(1, qint64(unpaidEntries) * 100 - share);
    // One step is the floor, so even a client who owes nothing gets a schedule with amounts above
    // zero.
    return std::max(step, std::min(most, fits / step * step));
}

// Only reads the ledger: no debt entries are made here, so debtEntryId keeps its default in the
// seeded agreements. Ids follow the order of the blocks below, while the file names carry fixed
// numbers, so a block put between them would part the names from the ids.
void instalmentsSeed(DemoWorld& w, DemoInstalmentBook& book) {
    const QDate today = w.ledger.today();
    const qint64 now = instalmentsNow(w);
    const std::vector<qint64> som = instalmentsDebtors(w, demoOwnedShopId, demoSumId);
    std::vector<qint64> dollars = instalmentsDebtors(w, demoOwnedShopId, demoDollarId);
    // The next two lines read som[0] and som[1], so fewer than two debtors leaves the book as it
    // was.
    if (som.size() < 2) return;  // a world without the seeded ledger
    const qint64 first = som[0];
    const qint64 fresh = som[1];
    // A client of the dollar agreement other than those two.
    std::erase_if(dollars, [&](qint64 id) { return id == first || id == fresh; });
    // The list is sorted, so front() is the largest remaining dollar debtor. Without one, the
    // third debtor in so'm is taken, and with only two of those, the second again.
    const qint64 inDollars = dollars.empty() ? (som.size() > 2 ? som[2] : fresh) : dollars.front();

    // Takes the agreement by value and returns a reference to the copy stored in the book. Later
    // changes have to go through that reference; the caller's own variable is no longer connected
    // to it.
    const auto add = [&](DemoInstalment a, qint64 monthly, int count, const QDate& firstDue) {
        a.id = book.next++;
        a.shopId = demoOwnedShopId;
        // Creation is set 30 days before the first due day, but at least one day ago. A first
        // entry due in 12 days gives -12 + 30 = 18 days ago; one due 40 days ahead would give -10
        // and is raised to 1.
        a.createdAt = now - 86400 * qint64(std::max<qint64>(1, firstDue.daysTo(today) + 30));
        // The monthly amounts passed in are multiples of 100, so the split gives exactly that
        // amount for every entry.
        a.schedule = instalmentsSchedule(book, monthly * count, count, firstDue);
        a.total = a.initial + monthly * count;
        return std::ref(book.items[a.id] = a);
    };
    // In so'm: three entries paid, the fourth fell due five days ago; a photo of the goods.
    {
        DemoInstalment a;
        a.clientId = first;
        a.currencyId = demoSumId;
        a.description = u"Televizor Samsung 55\""_s;
        a.initial = 200'000'000;
        a.image = instalmentsFiles + u"1-televizor.png"_s;
        // Seven is the number of entries still open once the loop below has paid three of the ten;
        // changing one count means changing the other.
        const qint64 monthly = instalmentsMonthly(instalmentsOwed(w, first, demoSumId), 7, 0, 100'000'000, 1'000'000);
        // The fourth entry falls three months after this first day, which brings it back to about
        // five days before today and makes it the overdue one.
        DemoInstalment& made = add(a, monthly, 10, today.addDays(-5).addMonths(-3));
        for (int i = 0; i < 3; ++i) {
            made.schedule[i].paid = made.schedule[i].amount;
            made.schedule[i].paidOn = made.schedule[i].due.addDays(-2);
        }
    }
    // In dollars: the first entry, due in twelve days, paid 40 %; a contract PDF.
    {
        DemoInstalment a;
        a.clientId = inDollars;
        a.currencyId = demoDollarId;
        a.description = u"Noutbuk Lenovo IdeaPad"_s;
        // This path starts with a slash and the photo's does not, so the answers contain both
        // forms. The key in files is the bare name in either case.
        a.pdf = u"/"_s + instalmentsFiles + u"2-shartnoma.pdf"_s;
        const qint64 monthly = instalmentsMonthly(instalmentsOwed(w, inDollars, demoDollarId), 6, 40, 20'000, 1'000);
        DemoInstalment& made = add(a, monthly, 6, today.addDays(12));
        // The 40 matches the share given to instalmentsMonthly. An entry of 17'000 gets 6'800, and
        // paidOn stays unset because the entry is not fully paid.
        made.schedule[0].paid = made.schedule[0].amount * 40 / 100;
    }
    // Completed: every entry paid.
    {
        DemoInstalment a;
        a.clientId = first;
        a.currencyId = demoSumId;
        a.description = u"Kir yuvish mashinasi"_s;
        a.initial = 50'000'000;
        a.completed = true;
        // The monthly amount is fixed, since nothing is left open that would have to fit a debt.
        // Starting five months back puts all three due days, and so the payment dates copied from
        // them, in the past.
        DemoInstalment& made = add(a, 100'000'000, 3, today.addMonths(-5));
        for (DemoInstalmentEntry& e : made.schedule) {
            e.paid = e.amount;
            e.paidOn = e.due;
        }
    }
    // Nothing paid yet: the first entry on the 10th of next month.
    {
        DemoInstalment a;
        a.clientId = fresh;
        a.currencyId = demoSumId;
        a.description = u"Muzlatgich Artel"_s;
        a.smsBefore = 3;
        a.smsAfter = 1;
        const qint64 monthly = instalmentsMonthly(instalmentsOwed(w, fresh, demoSumId), 12, 0, 50'000'000, 1'000'000);
        // Every month has a 10th, and next month's always lies ahead of today, so this agreement
        // is never seeded as overdue.
        const QDate nextMonth = today.addMonths(1);
        add(a, monthly, 12, QDate(nextMonth.year(), nextMonth.month(), 10));
    }
    book.files[u"1-televizor.png"_s] = {instalmentsPhotoPng(), "image/png"};
    book.files[u"2-shartnoma.pdf"_s] = {
        instalmentsContractPdf(u"Shartnoma No 2"_s, {u"Bo'lib to'lash shartnomasi"_s, u"Noutbuk Lenovo IdeaPad"_s,
                                                     u"6 oy, har oy to'lov"_s}),
        "application/pdf"};
}

// Records a repayment of the agreement in the client's ledger.
void instalmentsRepay(DemoWorld& w, const DemoInstalment& a, qint64 cents) {
    // Completing an agreement with nothing left to pay must not leave an empty entry in the
    // ledger.
    if (cents <= 0) return;
    const qint64 now = instalmentsNow(w);
    DemoEntry e;
    e.shopId = a.shopId;
    e.clientId = a.clientId;
    e.debt = false;
    e.currencyId = a.currencyId;
    e.amount = cents;
    e.note = u"Bo'lib to'lash No "_s + QString::number(a.id);
    e.at = now;
    // Ties the repayment to the debt entry that instalmentsCreate made for this agreement.
    e.paysDebt = a.debtEntryId;
    e.paymentType = u"cash"_s;
    w.ledger.addEntry(e);
    w.ledger.changeClient(a.clientId).clients[a.clientId].updatedAt = now;
}

// Replaces each character other than ASCII letters, digits, dots and hyphens with an underscore,
// slashes included, so the result stays a single path segment. A Cyrillic name of four letters, a
// space and "1.jpg" becomes five underscores followed by "1.jpg".
QString instalmentsSafeName(const QString& name) {
    QString out;
    for (QChar ch : name) out += (ch.isLetterOrNumber() && ch.unicode() < 128) || ch == u'.' || ch == u'-' ? ch : u'_';
    return out.isEmpty() ? u"file"_s : out;
}

// Decided by the file name's ending, in any letter case; the type the upload itself may declare is
// not consulted. Unknown endings get the general binary type.
QByteArray instalmentsContentType(const QString& name) {
    const QString lower = name.toLower();
    if (lower.endsWith(u".pdf")) return "application/pdf";
    if (lower.endsWith(u".png")) return "image/png";
    if (lower.endsWith(u".jpg") || lower.endsWith(u".jpeg")) return "image/jpeg";
    if (lower.endsWith(u".webp")) return "image/webp";
    return "application/octet-stream";
}

// Accepts surrounding spaces but nothing else around the digits: "12.5", empty text and numbers
// too large for 64 bits give no value. Negative numbers pass, so callers check their own ranges.
std::optional<qint64> instalmentsWhole(const QString& text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// A new agreement from its multipart form; a reply when the form is refused.
std::optional<Reply> instalmentsCreate(DemoWorld& w, DemoInstalmentBook& book, const Request& r, qint64& made) {
    // All checks come before the first id is drawn, so a refused form changes neither the book nor
    // the ledger. On success the function returns nullopt and puts the new id in made, which means
    // nothing after a refusal.
    const QList<DemoFormPart> parts = demoFormParts(r.header("Content-Type"), r.body);
    if (parts.isEmpty()) return demoMessage(r, 422, "Ожидается форма", "Forma kutilmoqda");
    // When a name occurs more than once, the first part wins. The pointer leads into parts, which
    // must stay alive and unchanged while it is used.
    const auto field = [&parts](const char* name) -> const DemoFormPart* {
        for (const DemoFormPart& p : parts)
            if (p.name == QLatin1StringView(name)) return &p;
        return nullptr;
    };
    // A missing field, an uploaded file under that name and malformed text all give no value, so
    // the checks below treat them alike.
    const auto number = [&](const char* name) -> std::optional<qint64> {
        const DemoFormPart* p = field(name);
        return p && p->fileName.isEmpty() ? instalmentsWhole(QString::fromUtf8(p->data)) : std::nullopt;
    };
    const std::optional<qint64> shopId = number("shop_id");
    DemoShop* shop = shopId ? w.shop(*shopId) : nullptr;
    if (!shop) return demoInvalid(r, "shop_id", "Магазин не найден", "Do'kon topilmadi");
    if (auto denied = demoDenied(r, *shop, "add-debt")) return denied;
    const std::optional<qint64> clientId = number("client_id");
    if (!clientId || !w.ledger.client(shop->id, *clientId))
        return demoInvalid(r, "client_id", "Клиент не найден", "Mijoz topilmadi");
    const std::optional<qint64> currencyId = number("currency_id");
    // The main currency is accepted even if the enabled list does not contain it.
    if (!currencyId || (*currencyId != shop->mainCurrency && !shop->enabled.contains(*currencyId)))
        return demoInvalid(r, "currency_id", "Валюта не подключена", "Valyuta ulanmagan");
    const std::optional<qint64> total = number("total_amount");
    // With this upper limit the amount in hundredths is at most 100'000'000'000'000, well within
    // 64 bits.
    if (!total || *total < 1 || *total > 1'000'000'000'000)
        return demoInvalid(r, "total_amount", "Введите сумму", "Summani kiriting");
    // A missing or malformed initial payment counts as 0. It must stay below the total, so that at
    // least one whole unit is left to spread over the schedule.
    const qint64 initial = number("initial_payment").value_or(0);
    if (initial < 0 || initial >= *total)
        return demoInvalid(r, "initial_payment", "Должен быть меньше общей суммы", "Umumiy narxdan kam bo'lishi kerak");
    const std::optional<qint64> count = number("installment_count");
    // The lower bound protects the division in instalmentsSchedule and guarantees the last entry
    // that is read for the debt's due day.
    if (!count || *count < 1 || *count > 120)
        return demoInvalid(r, "installment_count", "От 1 до 120 месяцев", "1 dan 120 oygacha");
    const DemoFormPart* due = field("due_date");
    const QDate firstDue = due ? QDate::fromString(QString::fromUtf8(due->data).trimmed(), Qt::ISODate) : QDate();
    if (!firstDue.isValid()) return demoInvalid(r, "due_date", "Неверная дата", "Sana noto'g'ri");

    DemoInstalment a;
    // Drawn before the files and the ledger note are made, because both contain the id.
    a.id = book.next++;
    a.shopId = shop->id;
    a.clientId = *clientId;
    a.currencyId = *currencyId;
    a.total = *total * 100;
    a.initial = initial * 100;
    // Values out of range are pulled in rather than refused: -4 becomes 0 and 90 becomes 60.
    // Clamping first also makes the narrowing to int lossless.
    a.smsBefore = int(std::clamp<qint64>(number("send_sms_before_deadline").value_or(0), 0, 60));
    a.smsAfter = int(std::clamp<qint64>(number("send_sms_after_deadline").value_or(0), 0, 60));
    if (const DemoFormPart* p = field("description")) a.description = QString::fromUtf8(p->data).trimmed().left(500);
    if (const DemoFormPart* p = field("client_name")) a.clientName = QString::fromUtf8(p->data).trimmed().left(200);
    a.createdAt = instalmentsNow(w);
    a.schedule = instalmentsSchedule(book, a.total - a.initial, int(*count), firstDue);
    for (const char* kind : {"image", "file"}) {
        const DemoFormPart* p = field(kind);
        if (!p || p->fileName.isEmpty()) continue;
        // The id in front keeps files of the same name from different agreements apart, as the
        // files map is shared by the whole book.
        const QString name = QString::number(a.id) + u'-' + instalmentsSafeName(p->fileName);
        book.files[name] = {p->data, instalmentsContentType(p->fileName)};
        (QLatin1StringView(kind) == "image" ? a.image : a.pdf) = instalmentsFiles + name;
    }
    // What the client now owes, due with the last entry.
    DemoEntry debt;
    debt.shopId = a.shopId;
    debt.clientId = a.clientId;
    debt.debt = true;
    debt.currencyId = a.currencyId;
    // The initial payment is taken as already received, so the ledger gets only the rest: a total
    // of 1'000 units with 100 down is entered as 90'000 hundredths.
    debt.amount = a.total - a.initial;
    debt.note = u"Bo'lib to'lash No "_s + QString::number(a.id) +
                (a.description.isEmpty() ? QString() : u": "_s + a.description);
    debt.at = a.createdAt;
    debt.due = a.schedule.last().due;
    // Stored so that later repayments can point at this debt; it has to be set before the
    // agreement is moved into the book below.
    a.debtEntryId = w.ledger.addEntry(debt).id;
    w.ledger.changeClient(a.clientId).clients[a.clientId].updatedAt = a.createdAt;
    made = a.id;
    book.items[a.id] = std::move(a);
    return std::nullopt;
}

// The book as the world keeps it, the attachments' bytes in base64.
Json instalmentsBookJson(const DemoInstalmentBook& book) {
    // instalmentsBookFrom reads these same keys and requires every one of them, so a field added
    // or renamed here must change there too. Unlike the public answers, amounts stay plain numbers
    // and empty text stays "" instead of null.
    Json items = Json::array();
    for (const auto& [id, a] : book.items) {
        Json schedule = Json::array();
        for (const DemoInstalmentEntry& e : a.schedule)
            schedule.push_back(Json{{"id", e.id},
                                    {"number", e.number},
                                    {"due", instalmentsDay(e.due)},
                                    {"amount", e.amount},
                                    {"paid", e.paid},
                                    {"paid_on", instalmentsDay(e.paidOn)}});
        items.push_back(Json{{"id", a.id},
                             {"shop_id", a.shopId},
                             {"client_id", a.clientId},
                             {"currency_id", a.currencyId},
                             {"client_name", instalmentsU8(a.clientName)},
                             {"description", instalmentsU8(a.description)},
                             {"total", a.total},
                             {"initial", a.initial},
                             {"sms_before", a.smsBefore},
                             {"sms_after", a.smsAfter},
                             {"image", instalmentsU8(a.image)},
                             {"pdf", instalmentsU8(a.pdf)},
                             {"completed", a.completed},
                             {"created_at", a.createdAt},
                             {"debt_entry_id", a.debtEntryId},
                             {"schedule", std::move(schedule)}});
    }
    Json files = Json::object();
    // Base64 is needed because JSON strings hold text, and the bytes of an image or PDF are
    // generally not valid text.
    for (const auto& [name, f] : book.files)
        files[instalmentsU8(name)] =
            Json{{"content_type", f.contentType.toStdString()}, {"bytes", f.bytes.toBase64().toStdString()}};
    return Json{
        {"items", std::move(items)}, {"files", std::move(files)}, {"next", book.next}, {"next_entry", book.nextEntry}};
}

DemoInstalmentBook instalmentsBookFrom(const Json& j) {
    const auto text = [](const Json& v) { return QString::fromStdString(v.get<std::string>()); };
    const auto day = [](const Json& v) {
        return v.is_null() ? QDate() : QDate::fromString(QString::fromStdString(v.get<std::string>()), Qt::ISODate);
    };
    // Filled apart from the live book and returned whole, so an exception over a missing key or a
    // wrong type leaves the current book unchanged.
    DemoInstalmentBook book;
    for (const Json& i : j.at("items")) {
        DemoInstalment a;
        a.id = i.at("id").get<qint64>();
        a.shopId = i.at("shop_id").get<qint64>();
        a.clientId = i.at("client_id").get<qint64>();
        a.currencyId = i.at("currency_id").get<qint64>();
        a.clientName = text(i.at("client_name"));
        a.description = text(i.at("description"));
        a.total = i.at("total").get<qint64>();
        a.initial = i.at("initial").get<qint64>();
        a.smsBefore = i.at("sms_before").get<int>();
        a.smsAfter = i.at("sms_after").get<int>();
        a.image = text(i.at("image"));
        a.pdf = text(i.at("pdf"));
        a.completed = i.at("completed").get<bool>();
        a.createdAt = i.at("created_at").get<qint64>();
        a.debtEntryId = i.at("debt_entry_id").get<qint64>();
        // The values are given by position, so their order has to follow the fields of
        // DemoInstalmentEntry. Swapping amount and paid would still compile.
        for (const Json& e : i.at("schedule"))
            a.schedule.push_back(DemoInstalmentEntry{e.at("id").get<qint64>(), e.at("number").get<int>(),
                                                     day(e.at("due")), e.at("amount").get<qint64>(),
                                                     e.at("paid").get<qint64>(), day(e.at("paid_on"))});
        book.items[a.id] = std::move(a);
    }
    for (const auto& [name, f] : j.at("files").items())
        book.files[QString::fromStdString(name)] = {
            QByteArray::fromBase64(QByteArray::fromStdString(f.at("bytes").get<std::string>())),
            QByteArray::fromStdString(f.at("content_type").get<std::string>())};
    // Without the counters, new agreements and entries could reuse ids that the restored book
    // already holds.
    book.next = j.at("next").get<qint64>();
    book.nextEntry = j.at("next_entry").get<qint64>();
    return book;
}

}  // namespace

std::shared_ptr<DemoInstalmentBook> installDemoInstalments(DemoKit& kit) {
    auto book = std::make_shared<DemoInstalmentBook>();
    instalmentsSeed(kit.world(), *book);
    // Reading back assigns into the existing object instead of replacing the pointer, because
    // every route below holds that same object.
    kit.world().keepPart(
        u"instalments"_s, [book] { return instalmentsBookJson(*book); },
        [book](const Json& j) { *book = instalmentsBookFrom(j); });
    const QString root = u"api/mobile/installments"_s;

    kit.signedIn("POST", root + u"/get-all"_s, [book](DemoWorld& w, const Request& r, qint64) {
        const Json body = r.json();
        const std::optional<qint64> shopId = demoIdField(body, "shop_id");
        const DemoShop* shop = shopId ? w.shop(*shopId) : nullptr;
        if (!shop) return demoInvalid(r, "shop_id", "Магазин не найден", "Do'kon topilmadi");
        const std::optional<qint64> clientId = demoIdField(body, "client_id");
        const std::optional<qint64> currencyId = demoIdField(body, "currency_id");
        std::vector<const DemoInstalment*> listed;
        // Walks the book backwards by id, so the newest agreements are listed first. The client
        // and currency filters apply only when the body gives them.
        for (auto it = book->items.rbegin(); it != book->items.rend(); ++it) {
            const DemoInstalment& a = it->second;
            if (a.shopId != shop->id || (clientId && a.clientId != *clientId)) continue;
            if (currencyId && a.currencyId != *currencyId) continue;
            listed.push_back(&a);
        }
        const DemoPage page = demoFixedPage(r, demoInstalmentsPerPage);
        const qsizetype total = qsizetype(listed.size());
        return Reply::json(
            200, Json{{"data", page.items(total, [&](qsizetype at) { return instalmentsJson(w, *listed[at]); })},
                      {"meta", page.meta(total)}});
    });
    // Tells the kit which shop an {id} belongs to. An id that cannot be read and one the book does
    // not have both give no shop.
    const auto instalmentShop = [book](const DemoWorld&, const Request& r) -> std::optional<qint64> {
        const std::optional<qint64> id = demoId(r.params.value(u"id"_s));
        const auto it = id ? book->items.find(*id) : book->items.end();
        return it != book->items.end() ? std::optional(it->second.shopId) : std::nullopt;
    };
    // Searches all schedules, which works because entry ids are unique across the book.
    const auto entryShop = [book](const DemoWorld&, const Request& r) -> std::optional<qint64> {
        const std::optional<qint64> entryId = demoId(r.params.value(u"entry"_s));
        for (const auto& [id, a] : book->items)
            for (const DemoInstalmentEntry& e : a.schedule)
                if (entryId && e.id == *entryId) return a.shopId;
        return std::nullopt;
    };
    kit.ofShop("GET", root + u"/{id}"_s, instalmentShop, [book](DemoWorld& w, const Request& r, qint64) {
        const std::optional<qint64> id = demoId(r.params.value(u"id"_s));
        const auto it = id ? book->items.find(*id) : book->items.end();
        if (it == book->items.end() || !w.shop(it->second.shopId))
            return demoMessage(r, 404, "Рассрочка не найдена", "Bo'lib to'lash topilmadi");
        return Reply::json(200, instalmentsDetailsJson(w, it->second));
    });
    // Registered for any signed-in user rather than per shop: the shop is named inside the form,
    // so instalmentsCreate looks it up and checks the "add-debt" permission itself.
    kit.signedIn("POST", root, [book](DemoWorld& w, const Request& r, qint64) {
        qint64 made = 0;
        if (auto refused = instalmentsCreate(w, *book, r, made)) return *refused;
        return Reply::json(201,
                           Json{{"message", demoText(r, "Рассрочка оформлена", "Bo'lib to'lash rasmiylashtirildi")},
                                {"data", instalmentsJson(w, book->items.at(made))}});
    });
    // A payment goes to its entry first and what is left over to the entries after it.
    kit.ofShop("POST", root + u"/installment/{entry}/pay"_s, entryShop, [book](DemoWorld& w, const Request& r, qint64) {
        const std::optional<qint64> entryId = demoId(r.params.value(u"entry"_s));
        DemoInstalment* owner = nullptr;
        qsizetype at = -1;
        for (auto& [id, a] : book->items)
            for (qsizetype i = 0; i < a.schedule.size(); ++i)
                if (entryId && a.schedule[i].id == *entryId) {
                    owner = &a;
                    at = i;
                }
        // The shop test is needed as well as the owner test, since the next line dereferences the
        // shop.
        if (!owner || !w.shop(owner->shopId)) return demoMessage(r, 404, "Платёж не найден", "To'lov topilmadi");
        if (auto denied = demoDenied(r, *w.shop(owner->shopId), "add-debt")) return *denied;
        const std::optional<qint64> amount = demoIdField(r.json(), "payment_amount");
        if (!amount) return demoInvalid(r, "payment_amount", "Введите сумму", "Summani kiriting");
        if (owner->completed) return demoMessage(r, 422, "Рассрочка уже закрыта", "Bo'lib to'lash allaqachon yopilgan");
        DemoInstalmentEntry& entry = owner->schedule[at];
        if (entry.paid >= entry.amount)
            return demoMessage(r, 422, "Этот платёж уже оплачен", "Bu to'lov allaqachon to'langan");
        // The request gives whole units: a payment of 250 becomes 25'000. The sum is then held
        // against the whole agreement's remainder, not this entry's, because the surplus moves on
        // to other entries.
        qint64 left = *amount * 100;
        if (left > owner->remaining())
            return demoMessage(r, 422, "Сумма больше остатка рассрочки", "Summa bo'lib to'lash qoldig'idan katta");
        const QDate today = w.ledger.today();
        // Recorded before the loops, which count left down to zero as they hand it out.
        instalmentsRepay(w, *owner, left);
        // Example with unpaid entries of 33'300, 33'300 and 33'400 and 80'000 paid on the second:
        // it takes 33'300, the third 33'400, and the last 13'300 goes back to the first in the
        // loop after this one.
        for (qsizetype i = at; i < owner->schedule.size() && left > 0; ++i) {
            DemoInstalmentEntry& e = owner->schedule[i];
            const qint64 part = std::min(left, e.amount - e.paid);
            e.paid += part;
            left -= part;
            if (e.paid >= e.amount) e.paidOn = today;
        }
        // Anything still left goes to earlier entries not yet paid.
        for (DemoInstalmentEntry& e : owner->schedule) {
            const qint64 part = std::min(left, e.amount - e.paid);
            e.paid += part;
            left -= part;
            // An entry settled earlier takes a part of 0 in this loop, and the test on part keeps
            // its payment date.
            if (part > 0 && e.paid >= e.amount) e.paidOn = today;
        }
        // The payment that covers the last of the rest closes the agreement by itself, without a
        // call to the complete route.
        owner->completed = owner->remaining() <= 0;
        return Reply::json(
            200, Json{{"message", demoText(r, "Платёж успешно принят", "To'lov muvaffaqiyatli qabul qilindi")},
                      {"data", instalmentsJson(w, *owner)}});
    });
    kit.ofShop("POST", root + u"/{id}/complete"_s, instalmentShop, [book](DemoWorld& w, const Request& r, qint64) {
        const std::optional<qint64> id = demoId(r.params.value(u"id"_s));
        const auto it = id ? book->items.find(*id) : book->items.end();
        if (it == book->items.end() || !w.shop(it->second.shopId))
            return demoMessage(r, 404, "Рассрочка не найдена", "Bo'lib to'lash topilmadi");
        DemoInstalment& a = it->second;
        if (auto denied = demoDenied(r, *w.shop(a.shopId), "add-debt")) return *denied;
        if (a.completed) return demoMessage(r, 422, "Рассрочка уже закрыта", "Bo'lib to'lash allaqachon yopilgan");
        // Has to come before the loop: once the entries are marked paid nothing remains, and the
        // ledger would get no repayment.
        instalmentsRepay(w, a, a.remaining());
        const QDate today = w.ledger.today();
        // Entries already paid are skipped and keep their own payment dates.
        for (DemoInstalmentEntry& e : a.schedule)
            if (e.paid < e.amount) {
                e.paid = e.amount;
                e.paidOn = today;
            }
        a.completed = true;
        return Reply::json(
            200, Json{{"message", demoText(r, "Рассрочка полностью оплачена", "Bo'lib to'lash to'liq to'landi")},
                      {"data", instalmentsJson(w, a)}});
    });

    // One client's totals per currency; 404 for a client the shop does not have.
    kit.inShop("GET", u"api/mobile/shops/{shopId}/clients/{clientId}/installment-balances"_s,
               [book](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   const std::optional<qint64> clientId = demoId(r.params.value(u"clientId"_s));
                   if (!clientId || !w.ledger.client(shop.id, *clientId))
                       return demoMessage(r, 404, "Клиент не найден", "Mijoz topilmadi");
                   const QDate today = w.ledger.today();
                   std::map<qint64, Json> byCurrency;
                   for (const auto& [id, a] : book->items) {
                       if (a.shopId != shop.id || a.clientId != *clientId) continue;
                       Json& c = byCurrency[a.currencyId];
                       // The lookup inserts a null value for a new currency, which marks the
                       // moment to start its counters at zero. Sums stay plain numbers until the
                       // second loop formats them.
                       if (c.is_null())
                           c = Json{{"currency_id", a.currencyId},
                                    {"currency_code", demoCurrencyCode(a.currencyId)},
                                    {"total", 0},
                                    {"paid", 0},
                                    {"remaining", 0},
                                    {"active_count", 0},
                                    {"overdue_count", 0},
                                    {"next_due_date", nullptr}};
                       c["total"] = c["total"].get<qint64>() + a.total;
                       c["paid"] = c["paid"].get<qint64>() + a.paid();
                       c["remaining"] = c["remaining"].get<qint64>() + a.remaining();
                       // Completed agreements still add to the total and paid sums; they are only
                       // left out of the active count and the next due date.
                       if (!a.completed) c["active_count"] = c["active_count"].get<int>() + 1;
                       if (instalmentsOverdue(a, today)) c["overdue_count"] = c["overdue_count"].get<int>() + 1;
                       const DemoInstalmentEntry* next = a.completed ? nullptr : instalmentsNext(a);
                       // Compares the dates as text, which gives the calendar order for
                       // year-month-day strings and lets the earliest one win.
                       if (next && (c["next_due_date"].is_null() || instalmentsDay(next->due).get<std::string>() <
                                                                        c["next_due_date"].get<std::string>()))
                           c["next_due_date"] = instalmentsDay(next->due);
                   }
                   Json currencies = Json::array();
                   for (auto& [currency, c] : byCurrency) {
                       Json out{{"currency_id", c["currency_id"]},
                                {"currency_code", c["currency_code"]},
                                {"total_amount", demoMoney(c["total"].get<qint64>())},
                                {"paid_amount", demoMoney(c["paid"].get<qint64>())},
                                {"remaining_amount", demoMoney(c["remaining"].get<qint64>())},
                                {"active_count", c["active_count"]},
                                {"overdue_count", c["overdue_count"]},
                                {"next_due_date", c["next_due_date"]}};
                       currencies.push_back(std::move(out));
                   }
                   return Reply::json(200, Json{{"data", {{"client_id", *clientId}, {"currencies", currencies}}}});
               });

    // The shop's clients with agreements in one currency: the one asked for, else the shop's main
    // currency when it has any, else the first that has.
    kit.inShop("GET", u"api/mobile/shops/{shopId}/installment-clients"_s,
               [book](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   const QDate today = w.ledger.today();
                   // One client's sums in one currency. An invalid next date means that no unpaid
                   // entry has been met.
                   struct Row {
                       qint64 clientId = 0;
                       qint64 remaining = 0;
                       int agreements = 0;
                       int overdue = 0;
                       QDate next;
                   };
                   std::map<qint64, std::map<qint64, Row>> byCurrency;  // currency -> client -> row
                   for (const auto& [id, a] : book->items) {
                       if (a.shopId != shop.id) continue;
                       Row& row = byCurrency[a.currencyId][a.clientId];
                       row.clientId = a.clientId;
                       row.remaining += a.remaining();
                       ++row.agreements;
                       if (instalmentsOverdue(a, today)) ++row.overdue;
                       const DemoInstalmentEntry* next = a.completed ? nullptr : instalmentsNext(a);
                       if (next && (!row.next.isValid() || next->due < row.next)) row.next = next->due;
                   }
                   Json currencies = Json::array();
                   // Summarises every currency the shop has agreements in, whatever currency the
                   // request asks for, so a caller can offer the others.
                   for (const auto& [currency, rows] : byCurrency) {
                       qint64 remaining = 0;
                       for (const auto& [client, row] : rows) remaining += row.remaining;
                       currencies.push_back(Json{{"currency_id", currency},
                                                 {"currency_code", demoCurrencyCode(currency)},
                                                 {"total_remaining", demoMoney(remaining)},
                                                 {"clients_count", rows.size()}});
                   }
                   std::optional<qint64> currency = demoId(r.queryValue(u"currency_id"_s));
                   // The test for an empty map comes before begin() is read, so a shop without
                   // agreements falls back to its main currency and gets an empty client list.
                   if (!currency)
                       currency = byCurrency.count(shop.mainCurrency) || byCurrency.empty() ? shop.mainCurrency
                                                                                            : byCurrency.begin()->first;
                   std::vector<Row> rows;
                   if (const auto it = byCurrency.find(*currency); it != byCurrency.end())
                       for (const auto& [client, row] : it->second) rows.push_back(row);
                   // Largest remainder first. The rows arrive in client id order, and the stable
                   // sort keeps that order among equal sums, so pages do not shuffle between
                   // requests.
                   std::stable_sort(rows.begin(), rows.end(),
                                    [](const Row& a, const Row& b) { return a.remaining > b.remaining; });
                   // Summed before paging, so the answer's total covers every client in the
                   // currency and not just those on the page.
                   qint64 remaining = 0;
                   for (const Row& row : rows) remaining += row.remaining;
                   const DemoPage page = demoPage(r, 20, 50);
                   const qsizetype total = qsizetype(rows.size());
                   const Json clients = page.items(total, [&](qsizetype at) {
                       const Row& row = rows[size_t(at)];
                       const DemoClient* c = w.ledger.client(row.clientId);
                       return Json{{"client_id", row.clientId},
                                   {"name", c ? instalmentsU8(c->name) : std::string()},
                                   {"phone_number", c ? instalmentsTextOrNull(c->phone) : Json()},
                                   {"remaining_amount", demoMoney(row.remaining)},
                                   {"agreements_count", row.agreements},
                                   {"overdue_count", row.overdue},
                                   {"next_due_date", instalmentsDay(row.next)}};
                   });
                   return Reply::json(200, Json{{"data",
                                                 {{"currencies", currencies},
                                                  {"currency_id", *currency},
                                                  {"currency_code", demoCurrencyCode(*currency)},
                                                  {"total_remaining", demoMoney(remaining)},
                                                  {"clients", clients},
                                                  {"pagination", page.meta(total)}}}});
               });

    // The attachments, fetched without a token like every file of the service.
    kit.open("GET", u"storage/installments/{file}"_s, [book](DemoWorld&, const Request& r) {
        // Looks up the bare name, without the prefix that image and pdf carry.
        const auto it = book->files.find(r.params.value(u"file"_s));
        if (it == book->files.end()) return Reply::empty(404);
        return Reply::text(200, it->second.bytes, it->second.contentType);
    });
    // Hands out the same book the routes use, so a change made through the returned pointer shows
    // in their answers.
    return book;
}

}  // namespace devserver
