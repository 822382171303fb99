// The demo's SMS history of the signed-in account: 45 SMS sent over three pages, with statuses
// in several letter cases and one the program does not know, the SMS packages obtained (each
// source, one free) by period, and the number of SMS used per period.
#include "core/time/clock.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/settings.h"
#include "devserver/demo/world.h"
#include "devserver/fake_server.h"

#include <QtCore/QDateTime>

#include <algorithm>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

// At 20 rows a page this makes pages of 20, 20 and 5. Being five recipients times nine statuses,
// which share no factor, it also gives each pair of recipient and status exactly once.
constexpr int sentCount = 45;

struct SentSeed {
    const char* client;  // null: a number without a client
    const char* phone;
    // Null: a message without a shop.
    const char* shop;
};

constexpr SentSeed recipients[] = {
    {"Dilnoza Rahimova", "+998901112233", "Bexlora Market"},
    {"Sardor Aliyev", "+998935554433", "Bexlora Market"},
    {nullptr, "+998977776655", "Bexlora Market"},
    {"Jasur Karimov", "+998946667788", "Ulgurji Savdo"},
    {"Madina Yusupova", "+998991234567", nullptr},
};

// Picked by i % 9, so each status turns up five times in the 45 rows.
constexpr const char* statuses[] = {"delivered", "DELIVERED", "Sent",   "failed", "pending",
                                    "waiting",   "scheduled", "queued", "ERROR"};

// The text at index 2 is counted as three SMS, the others as one. Moving it means changing that
// index both in sentItem and in the usage summary.
constexpr const char* texts[] = {
    "Hurmatli mijoz, sizning qarzingiz 250 000 so'm. To'lovni 5-martgacha amalga oshiring.",
    "Xaridingiz uchun rahmat! Keyingi xaridda 5% chegirma.",
    "Hurmatli mijoz, do'konimizga yangi mahsulotlar keldi: un, shakar, yog'. Narxlar o'zgarmadi, yetkazib "
    "berish bepul. Buyurtma uchun qo'ng'iroq qiling yoki Telegram orqali yozing. Ish vaqti: 8:00 dan 20:00 gacha.",
    "To'lovingiz qabul qilindi: 100 000 so'm. Qoldiq: 150 000 so'm.",
};

QString iso(const QDateTime& t) { return t.toString(Qt::ISODate); }

// Builds a row from its number alone: id, text and status stay the same at each request, while the
// times move with the clock. Rows lie five hours apart, newest first, so row 0 is sent now and row
// 44 was sent 220 hours ago, a little over nine days.
Json sentItem(int i, const QDateTime& now) {
    const SentSeed& r = recipients[i % std::size(recipients)];
    const QDateTime at = now.addSecs(-qint64(i) * 5 * 3600);
    Json item{{"id", 9000 + i},
              {"text", texts[i % std::size(texts)]},
              {"phone_number", r.phone},
              {"status", statuses[i % std::size(statuses)]},
              {"sent_at", iso(at).toStdString()},
              {"delivered_at", nullptr},
              {"shop_name", r.shop ? Json(r.shop) : Json(nullptr)},
              {"client_name", r.client ? Json(r.client) : Json(nullptr)},
              {"sms_limit_spent", i % std::size(texts) == 2 ? 3 : 1},
              {"created_at", iso(at.addSecs(-30)).toStdString()}};
    return item;
}

struct Purchase {
    int daysAgo;
    const char* source;  // null: none sent
    const char* tariff;
    qint64 price;
    qint64 count;
};

// Newest first, which is also the order of the reply. Over all time the counts add up to 4900.
constexpr Purchase purchases[] = {
    {2, "single", nullptr, 150000, 1000},   {9, "included", "Biznes", 0, 500},
    {40, "combo", "Standart", 60000, 300},  {75, nullptr, nullptr, 45000, 200},
    {200, "single", nullptr, 300000, 2500}, {420, "combo", "Standart", 90000, 400},
};

// Whether daysAgo before today falls in the period.
bool inPeriod(int daysAgo, const QString& period, const QDateTime& now) {
    // Compares calendar months and years, not spans of days. With 2026-03-10 as today, 40 days ago
    // is 2026-01-29: inside this_year, but in neither the current nor the previous month.
    const QDate today = now.date();
    const QDate day = today.addDays(-daysAgo);
    if (period == u"previous_month") {
        // In January this is December of the year before, hence the comparison of years as well.
        // Qt shortens a day that the month lacks, so 31 March still leads to February.
        const QDate last = today.addMonths(-1);
        return day.year() == last.year() && day.month() == last.month();
    }
    if (period == u"this_year") return day.year() == today.year();
    if (period == u"all_time") return true;
    // Reached for the current month and also for an empty or unknown period.
    return day.year() == today.year() && day.month() == today.month();
}

// A missing or unreadable number reads as 0, so it becomes page 1, as a negative one does.
int pageOf(const Request& r) { return std::max(1, r.queryValue(u"page"_s).toInt()); }
int perPageOf(const Request& r) {
    // Zero, negative or unreadable sizes become 20 and large ones are cut to 100, so the divisions
    // by the page size never meet a zero.
    const int n = r.queryValue(u"per_page"_s).toInt();
    return n > 0 ? std::min(n, 100) : 20;
}

}  // namespace

void installDemoSmsHistory(DemoKit& kit) {
    // The handlers run after this call and may outlive the kit, so they hold the server itself and
    // read its clock at each request.
    FakeServer* server = &kit.server();
    // Dated back from the service's own clock, so that "this month" holds some of them.
    const auto now = [server] { return QDateTime::fromMSecsSinceEpoch(server->clock().nowMs(), Qt::UTC); };
    kit.signedIn("GET", u"api/mobile/users/my-sms-history"_s, [now](DemoWorld&, const Request& r, qint64) {
        const int perPage = perPageOf(r);
        // Rounds up: (45 + 19) / 20 gives 3 pages.
        const int last = std::max(1, (sentCount + perPage - 1) / perPage);
        // A page past the end shows the last one: at 20 a page, page 9 returns rows 40 to 44.
        const int page = std::min(pageOf(r), last);
        Json data = Json::array();
        for (int i = (page - 1) * perPage; i < std::min(sentCount, page * perPage); ++i)
            data.push_back(sentItem(i, now()));
        return Reply::json(
            200,
            Json{{"data", data}, {"pagination", {{"current_page", page}, {"last_page", last}, {"total", sentCount}}}});
    });
    kit.signedIn("GET", u"api/mobile/sms/purchase-history"_s, [now](DemoWorld&, const Request& r, qint64) {
        const QString period = r.queryValue(u"period"_s);
        QList<const Purchase*> chosen;
        for (const Purchase& p : purchases)
            if (inPeriod(p.daysAgo, period, now())) chosen << &p;
        const int perPage = perPageOf(r);
        // A period without purchases still has one page, so page stays at 1 and the loop below
        // adds nothing.
        const int last = std::max(1, int((chosen.size() + perPage - 1) / perPage));
        const int page = std::min(pageOf(r), last);
        Json orders = Json::array();
        qint64 total = 0;
        // Summed before paging, so total_sms covers the whole period on each page.
        for (const Purchase* p : chosen) total += p->count;
        for (qsizetype i = qsizetype(page - 1) * perPage; i < std::min<qsizetype>(chosen.size(), page * perPage); ++i) {
            const Purchase& p = *chosen[i];
            orders.push_back(Json{{"id", qint64(700 + i)},
                                  {"price", p.price},
                                  {"sms_count", p.count},
                                  {"created_at", iso(now().addDays(-p.daysAgo)).toStdString()},
                                  {"source", p.source ? Json(p.source) : Json(nullptr)},
                                  {"tariff_name", p.tariff ? Json(p.tariff) : Json(nullptr)}});
        }
        return Reply::json(200, Json{{"sms_orders", orders},
                                     {"total_sms", total},
                                     {"pagination", {{"current_page", page}, {"last_page", last}}}});
    });
    kit.signedIn("GET", u"api/mobile/users/my-sms-usage-summary"_s, [now](DemoWorld&, const Request& r, qint64) {
        QString period = r.queryValue(u"period"_s);
        // Filled in here, although inPeriod would treat it alike, so that the reply names the
        // period counted.
        if (period.isEmpty()) period = u"current_month"_s;
        int used = 0;
        int jobs = 0;
        const QDateTime today = now();
        // Walks the rows of the sent history again. The five-hour step and the cost per text
        // repeat those of sentItem and must change with them. Over all time the 45 rows use 34 +
        // 11 * 3 = 67 SMS.
        for (int i = 0; i < sentCount; ++i) {
            const QDateTime at = today.addSecs(-qint64(i) * 5 * 3600);
            if (!inPeriod(int(at.date().daysTo(today.date())), period, today)) continue;
            used += i % std::size(texts) == 2 ? 3 : 1;
            ++jobs;
        }
        // Older months than the seeded SMS, so that the periods tell apart.
        if (period == u"this_year") used += 180;
        // All time comes to 67 + 2400 = 2467, against at most 67 + 180 = 247 for this year. The
        // jobs are not raised to match.
        if (period == u"all_time") used += 2400;
        return Reply::json(
            200, Json{{"data", {{"period", period.toStdString()}, {"total_sms", used}, {"total_jobs", jobs}}}});
    });
}

}  // namespace devserver
