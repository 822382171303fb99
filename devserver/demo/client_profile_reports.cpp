// A client's reports and their files.
#include "devserver/demo/client_profile_parts.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/report_files.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include <QtCore/QDateTime>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver::profile {
namespace {

// A type other than the two named here, "all" among them, gets the general name.
QString reportTypeName(const Request& r, const QString& type) {
    if (type == u"debt"_s) return QString::fromStdString(demoText(r, "По расходу", "Chiqim bo'yicha"));
    if (type == u"repayment"_s) return QString::fromStdString(demoText(r, "По доходу", "Kirim bo'yicha"));
    return QString::fromStdString(demoText(r, "В целом", "Hammasi bo'yicha"));
}

// Must agree with the path of the file route in installReports. Report 12 in PDF gives
// "api/mobile/clients/reports/12/file/report_12.pdf" after the base address, which has to end in a
// slash as none is added here. The route finds the report by its id alone; the last part just
// gives the download a name.
QString reportUrl(const FakeServer& server, const DemoReport& rep) {
    return server.baseUrl() + u"api/mobile/clients/reports/"_s + QString::number(rep.id) + u"/file/report_"_s +
           QString::number(rep.id) + u'.' + rep.format;
}

// The client and the shop are looked up by id and may be null, in which case their names are empty
// strings. The address is given only for a "ready" report, the same condition under which the file
// route serves it.
Json reportJson(const DemoWorld& w, const FakeServer& server, const Request& r, const DemoReport& rep) {
    const DemoClient* c = w.ledger.client(rep.clientId);
    const DemoShop* shop = w.shop(rep.shopId);
    return Json{{"id", rep.id},
                {"client_name", c ? profileText(c->name) : std::string()},
                {"shop_name", shop ? profileText(shop->name) : std::string()},
                {"creator_name", shop ? profileText(shop->name) : std::string()},
                {"from_date", dayOrNull(rep.from)},
                {"to_date", dayOrNull(rep.to)},
                {"type", profileText(rep.type)},
                {"translated_type", profileText(reportTypeName(r, rep.type))},
                {"format", profileText(rep.format)},
                {"translated_format", rep.format == u"pdf"_s ? "PDF" : "Excel"},
                {"status", profileText(rep.status)},
                {"download_url", rep.status == u"ready"_s ? Json(profileText(reportUrl(server, rep))) : Json()},
                {"created_at", demoTime(rep.at)}};
}

// The report's lines: the client's live entries of its currency, kind and period, oldest first.
DemoReportContent reportContent(const DemoWorld& w, const DemoReport& rep) {
    // The content is worked out from the ledger at each download and is not stored with the
    // report. An entry added or cancelled after the report was made therefore changes the file.
    DemoReportContent content;
    const DemoClient* c = w.ledger.client(rep.clientId);
    const DemoShop* shop = w.shop(rep.shopId);
    content.title = (shop ? shop->name : QString()) + u" - "_s + (c ? c->name : QString());
    content.period = rep.from.toString(u"dd.MM.yyyy"_s) + u" - "_s + rep.to.toString(u"dd.MM.yyyy"_s);
    content.currency = QString::fromLatin1(demoCurrencyCode(rep.currencyId));
    for (qint64 id : w.ledger.entriesOf(rep.clientId)) {
        const DemoEntry* e = w.ledger.entry(id);
        if (!e || e->cancelled || e->currencyId != rep.currencyId) continue;
        // The type "all" fails both tests and so lets debts and repayments through.
        if ((rep.type == u"debt"_s && !e->debt) || (rep.type == u"repayment"_s && e->debt)) continue;
        // The time is turned into a local calendar day before comparing, so both ends of the
        // period count in full. For a period up to 31.03, an entry at 23:59 that day is in and one
        // at 00:00 on 01.04 is out.
        const QDate day = QDateTime::fromSecsSinceEpoch(e->at).date();
        if (day < rep.from || day > rep.to) continue;
        // Only the line's text carries the sign. A debt of 150000 cents is written from -150000,
        // yet it adds 150000 to content.debts, so both sums stay positive for positive amounts.
        content.lines.push_back({day.toString(u"dd.MM.yyyy"_s), e->debt ? u"Chiqim"_s : u"Kirim"_s, e->note,
                                 groupedAmount(e->debt ? -e->amount : e->amount)});
        (e->debt ? content.debts : content.repayments) += e->amount;
    }
    // The sums are complete only after the loop, so their texts are made here.
    content.debtsText = groupedAmount(content.debts);
    content.repaymentsText = groupedAmount(content.repayments);
    // Taken from the client's totals in this currency, which are not narrowed to the report's
    // period or type. It need not equal the difference of the two sums above.
    content.balanceText = groupedAmount(w.ledger.totals(rep.clientId).byCurrency.value(rep.currencyId).balance());
    return content;
}

}  // namespace

// The handlers keep a plain pointer to the kit's server and use it long after this function has
// returned, so the server has to outlive the routes.
void installReports(DemoKit& kit) {
    FakeServer* server = &kit.server();
    forClient(kit, "GET", u"api/mobile/clients/{clientId}/reports"_s,
              [server](DemoWorld& w, DemoShop&, const DemoClient& c, const Request& r, qint64) {
                  const DemoPage page = demoFixedPage(r, 10);
                  QList<const DemoReport*> mine;
                  // Gathers this client's reports in reverse of the ledger's order. The pointers
                  // are used within this request, during which nothing is added to the reports.
                  for (const auto& [id, rep] : w.ledger.data().reports)
                      if (rep.clientId == c.id) mine.prepend(&rep);
                  const Json list =
                      page.items(mine.size(), [&](qsizetype i) { return reportJson(w, *server, r, *mine[i]); });
                  return Reply::json(200, Json{{"data", list}, {"paginator", page.meta(mine.size())}});
              });
    // Null stands for both an unreadable id and an unknown one. The pointer leads into the ledger
    // and should not be kept beyond the request.
    const auto reportOf = [](const DemoWorld& w, const Request& r) -> const DemoReport* {
        const std::optional<qint64> id = demoId(r.params.value(u"reportId"_s));
        const auto it = id ? w.ledger.data().reports.find(*id) : w.ledger.data().reports.end();
        return it == w.ledger.data().reports.end() ? nullptr : &it->second;
    };
    // These paths name no shop, so the report itself tells which shop the request concerns;
    // without a report there is none to name.
    const auto reportShop = [reportOf](const DemoWorld& w, const Request& r) -> std::optional<qint64> {
        const DemoReport* rep = reportOf(w, r);
        return rep ? std::optional(rep->shopId) : std::nullopt;
    };
    // The route hands over only the world and the request, so the handler looks the report up a
    // second time and still checks for null before using it.
    kit.ofShop("GET", u"api/mobile/clients/reports/{reportId}"_s, reportShop,
               [server, reportOf](DemoWorld& w, const Request& r, qint64) {
                   const DemoReport* rep = reportOf(w, r);
                   if (!rep) return demoMessage(r, 404, "Отчёт не найден", "Hisobot topilmadi");
                   return Reply::json(200, Json{{"data", reportJson(w, *server, r, *rep)}});
               });
    kit.ofShop("GET", u"api/mobile/clients/reports/{reportId}/details"_s, reportShop,
               [server, reportOf](DemoWorld& w, const Request& r, qint64) {
                   const DemoReport* rep = reportOf(w, r);
                   if (!rep) return demoMessage(r, 404, "Отчёт не найден", "Hisobot topilmadi");
                   // The details have the same fields as the plain report; the lines themselves
                   // are found only in the file.
                   Json data = reportJson(w, *server, r, *rep);
                   return Reply::json(200, Json{{"data", data}});
               });
    // The file itself: a plain download without the token, as the program fetches it.
    kit.open("GET", u"api/mobile/clients/reports/{reportId}/file/{name}"_s, [reportOf](DemoWorld& w, const Request& r) {
        const DemoReport* rep = reportOf(w, r);
        // A report that is not ready gives the same empty 404 as one that does not exist.
        if (!rep || rep->status != u"ready"_s) return Reply::empty(404);
        const DemoReportContent content = reportContent(w, *rep);
        // Creating a report accepts only "xlsx" and "pdf", so what is not "xlsx" here is served as
        // PDF.
        if (rep->format == u"xlsx"_s)
            return Reply::text(200, demoReportXlsx(content),
                               "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
        return Reply::text(200, demoReportPdf(content), "application/pdf");
    });
    kit.signedIn("POST", u"api/mobile/clients/reports/generate"_s, [server](DemoWorld& w, const Request& r, qint64) {
        const Json body = r.json();
        const BodyClient b = bodyClient(w, r, body);
        if (b.error) return *b.error;
        // Filled step by step while the body is checked, and put in the ledger only at the end.
        // The status is not set here, so it is the one DemoReport starts with.
        DemoReport rep;
        const std::optional<QDate> from = isoDay(demoField(body, "from_date"));
        const std::optional<QDate> to = isoDay(demoField(body, "to_date"));
        if (!from) return demoInvalid(r, "from_date", "Укажите начало периода", "Davr boshini kiriting");
        if (!to) return demoInvalid(r, "to_date", "Укажите конец периода", "Davr oxirini kiriting");
        // A period of one day is valid: only an end before the start is refused.
        if (*to < *from) return demoInvalid(r, "to_date", "Конец периода раньше начала", "Davr oxiri boshidan oldin");
        rep.type = demoField(body, "type");
        if (rep.type != u"all"_s && rep.type != u"debt"_s && rep.type != u"repayment"_s)
            return demoInvalid(r, "type", "Выберите тип отчёта", "Hisobot turini tanlang");
        rep.format = demoField(body, "format");
        if (rep.format != u"pdf"_s && rep.format != u"xlsx"_s)
            return demoInvalid(r, "format", "Выберите формат файла", "Fayl formatini tanlang");
        // Writes the chosen currency straight into the report. It is the last check, so a refused
        // request uses up no report id.
        if (auto error = readCurrency(r, *b.shop, body, rep.currencyId)) return *error;
        DemoLedgerData& d = w.ledger.change();
        rep.id = d.nextReportId++;
        rep.shopId = b.shop->id;
        rep.clientId = b.client->id;
        rep.from = *from;
        rep.to = *to;
        rep.at = profileNow(w);
        // The ledger takes a copy after all fields are set, so the reply can be built from the
        // local report with the same values.
        d.reports[rep.id] = rep;
        return Reply::json(200, Json{{"message", demoText(r, "Отчёт создан", "Hisobot yaratildi")},
                                     {"data", reportJson(w, *server, r, rep)}});
    });
}

}  // namespace devserver::profile
