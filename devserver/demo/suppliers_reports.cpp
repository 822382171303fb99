// Reports of a supplier's records, their files, and the book's pictures.
#include "devserver/demo/suppliers.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/report_files.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/suppliers_parts.h"
#include "devserver/demo/world.h"

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDate>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// A square of one colour picked by the name, so that each picture looks different.
QByteArray suppliersPicturePng(const QString& name) {
    // The colour comes from the MD5 of the name's UTF-8 bytes, so the same name gives the same
    // picture on each request and no picture has to be kept.
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    QImage image(96, 96, QImage::Format_RGB32);
    // The cast to quint8 matters because a plain char may be signed and would give negative
    // channels. Halving and adding 64 keeps each channel between 64 and 191, never near black or
    // white: a byte of 200 becomes 164, and 255 becomes 191.
    image.fill(QColor(quint8(hash[0]) / 2 + 64, quint8(hash[1]) / 2 + 64, quint8(hash[2]) / 2 + 64));
    QByteArray png;
    // The buffer writes straight into png through the pointer, so the array has to outlive it;
    // save then fills it in memory without a file on disk.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The JSON form of a report, shared by the generate, list and single-report replies so that the
// three stay alike. The supplier's name is looked up at the time of the reply, so a rename shows
// in older reports too, and a supplier no longer in the book gives null.
Json suppliersReportJson(const DemoSupplierBook& book, const DemoSupplierReport& r) {
    const auto s = book.suppliers.find(r.supplierId);
    // Only a ready report gets a link. The link ends in the id and the format, such as 7.pdf, and
    // the file route below takes the id back out of that name, so the two must change together.
    const bool ready = r.status == u"ready";
    return Json{{"id", r.id},
                {"supplier_id", r.supplierId},
                {"supplier_name", s != book.suppliers.end() ? Json(suppliersU8(s->second.name)) : Json()},
                {"creator_name", suppliersTextOrNull(r.creatorName)},
                {"from_date", suppliersU8(r.from)},
                {"to_date", suppliersU8(r.to)},
                {"type", suppliersU8(r.type)},
                {"format", suppliersU8(r.format)},
                {"currency_id", r.currencyId},
                {"status", suppliersU8(r.status)},
                {"download_url", ready ? Json(suppliersU8(suppliersPictureBase() + u"demo/supplier-reports/"_s +
                                                          QString::number(r.id) + u"."_s + r.format))
                                       : Json()},
                {"error_message", suppliersTextOrNull(r.error)},
                {"created_at", demoTime(r.at)}};
}

// Builds the file anew from the book's present records on each download. A record cancelled or
// added after the report was generated therefore changes what the next download contains.
QByteArray suppliersReportFile(const DemoSupplierBook& book, const DemoSupplierReport& report) {
    DemoReportContent c;
    const auto s = book.suppliers.find(report.supplierId);
    c.title = s != book.suppliers.end() ? s->second.name : QString();
    c.period = report.from + u" — "_s + report.to;
    c.currency = QString::fromLatin1(demoCurrencyCode(report.currencyId));
    double income = 0, expense = 0;
    // Sums and lines are gathered in one pass, so the totals cover just the rows the file shows,
    // in the order of the book's records.
    for (const auto& [id, r] : book.records) {
        if (r.supplierId != report.supplierId || r.currencyId != report.currencyId || r.cancelled) continue;
        // Days are compared as text, which follows the calendar only while both sides are written
        // year first with padded numbers, as the ISO dates stored by the generate route are. Both
        // ends count: a period up to 2024-03-31 keeps a record of that day.
        const QString day = suppliersDay(r.at);
        if (day < report.from || day > report.to) continue;
        // A "debt" report drops income records and a "repayment" report drops the others; "all"
        // passes both halves of the test and keeps everything.
        if ((report.type == u"debt" && r.income) || (report.type == u"repayment" && !r.income)) continue;
        (r.income ? income : expense) += r.amount;
        c.lines << DemoReportLine{day, r.income ? u"Kirim"_s : u"Chiqim"_s, r.description,
                                  QString::number(r.amount, 'f', 2)};
    }
    // Income records are the repayments and the rest are the debts.
    c.repaymentsText = QString::number(income, 'f', 2);
    c.debtsText = QString::number(expense, 'f', 2);
    // Debts less repayments among the rows kept, not the supplier's stored balance: debts of 500
    // and repayments of 200 give 300.00, and the figure goes negative when repayments are larger.
    c.balanceText = QString::number(expense - income, 'f', 2);
    return report.format == u"xlsx" ? demoReportXlsx(c) : demoReportPdf(c);
}

}  // namespace

// Each handler that needs the book captures the shared pointer by value, so the book lives as long
// as the handlers do and they all see the same reports.
void installSuppliersReports(DemoKit& kit, std::shared_ptr<DemoSupplierBook> book) {
    kit.signedIn("POST", u"api/mobile/suppliers/reports/generate"_s,
                 [book](DemoWorld& w, const Request& r, qint64 user) {
                     // The checks run in turn and the first that fails gives the reply. Nothing in
                     // the book changes before all have passed, so a refused request uses up no
                     // report id.
                     const Json body = r.json();
                     const std::optional<qint64> shopId = demoIdField(body, "shop_id");
                     const std::optional<qint64> id = demoIdField(body, "supplier_id");
                     // A missing or unreadable id skips the lookup and ends in the same reply as
                     // an unknown supplier.
                     DemoSupplier* s = shopId && id ? book->find(*shopId, *id) : nullptr;
                     if (!s) return demoInvalid(r, "supplier_id", "Поставщик не найден", "Ta'minotchi topilmadi");
                     const QString type = demoField(body, "type"), format = demoField(body, "format");
                     if (type != u"all" && type != u"debt" && type != u"repayment")
                         return demoInvalid(r, "type", "Неверный тип отчёта", "Hisobot turi noto'g'ri");
                     if (format != u"pdf" && format != u"xlsx")
                         return demoInvalid(r, "format", "Неверный формат", "Format noto'g'ri");
                     // Empty or malformed text gives an invalid date, caught below together with a
                     // reversed period. Equal dates pass and make a one-day report.
                     const QDate from = QDate::fromString(demoField(body, "from_date"), Qt::ISODate);
                     const QDate to = QDate::fromString(demoField(body, "to_date"), Qt::ISODate);
                     if (!from.isValid() || !to.isValid() || from > to)
                         return demoInvalid(r, "from_date", "Неверный период", "Davr noto'g'ri");
                     // The values go in by position, in the order of the struct's fields. The
                     // status is ready at once because the file is only built on download, and a
                     // body without a usable currency falls back to demoSumId.
                     DemoSupplierReport report{book->nextReport++,
                                               *shopId,
                                               s->id,
                                               type,
                                               format,
                                               from.toString(Qt::ISODate),
                                               to.toString(Qt::ISODate),
                                               demoIdField(body, "currency_id").value_or(demoSumId),
                                               u"ready"_s,
                                               {},
                                               suppliersUserName(w, user),
                                               w.ledger.nowSecs()};
                     book->reports[report.id] = report;
                     return Reply::json(201, Json{{"message", demoText(r, "Отчёт готов", "Hisobot tayyor")},
                                                  {"data", suppliersReportJson(*book, report)}});
                 });
    // Finds the shop that owns the supplier in the path, for ofShop; an unreadable or unknown id
    // gives no shop.
    const auto supplierShop = [book](const DemoWorld&, const Request& r) -> std::optional<qint64> {
        const std::optional<qint64> id = demoId(r.params.value(u"supplierId"_s));
        const auto it = id ? book->suppliers.find(*id) : book->suppliers.end();
        return it != book->suppliers.end() ? std::optional(it->second.shopId) : std::nullopt;
    };
    // The shop is read from the report itself, so it is still found when the supplier is no longer
    // in the book.
    const auto reportShop = [book](const DemoWorld&, const Request& r) -> std::optional<qint64> {
        const std::optional<qint64> id = demoId(r.params.value(u"reportId"_s));
        const auto it = id ? book->reports.find(*id) : book->reports.end();
        return it != book->reports.end() ? std::optional(it->second.shopId) : std::nullopt;
    };
    kit.ofShop("GET", u"api/mobile/suppliers/{supplierId}/reports"_s, supplierShop,
               [book](DemoWorld&, const Request& r, qint64) {
                   const std::optional<qint64> id = demoId(r.params.value(u"supplierId"_s));
                   // Pointers into the book's map avoid copying the reports; they hold because
                   // nothing in this handler adds or removes one.
                   QList<const DemoSupplierReport*> mine;
                   // Ids rise with each generated report, so walking the map backwards puts the
                   // newest first.
                   for (auto it = book->reports.rbegin(); it != book->reports.rend(); ++it)
                       if (id && it->second.supplierId == *id) mine << &it->second;
                   // The page works on the filtered list, so its meta counts this supplier's
                   // reports and not the whole book's.
                   const DemoPage page = demoFixedPage(r, 15);
                   return Reply::json(
                       200,
                       Json{{"data", page.items(mine.size(),
                                                [&](qsizetype at) { return suppliersReportJson(*book, *mine[at]); })},
                            {"meta", page.meta(mine.size())}});
               });
    kit.ofShop("GET", u"api/mobile/suppliers/reports/{reportId}"_s, reportShop,
               [book](DemoWorld&, const Request& r, qint64) {
                   const std::optional<qint64> id = demoId(r.params.value(u"reportId"_s));
                   // reportShop hands over only the shop, so the report is looked up again here,
                   // and the end test guards the dereference below.
                   const auto it = id ? book->reports.find(*id) : book->reports.end();
                   if (it == book->reports.end()) return demoMessage(r, 404, "Отчёт не найден", "Hisobot topilmadi");
                   return Reply::json(200, Json{{"data", suppliersReportJson(*book, it->second)}});
               });
    // The files and pictures come from absolute links, fetched without a token.
    kit.open("GET", u"demo/supplier-reports/{file}"_s, [book](DemoWorld&, const Request& r) {
        const QString file = r.params.value(u"file"_s);
        // Only the part before the first dot counts: 7.pdf and 7.xlsx both lead to report 7, and
        // the stored format decides what is sent.
        const std::optional<qint64> id = demoId(file.section(u'.', 0, 0));
        const auto it = id ? book->reports.find(*id) : book->reports.end();
        if (it == book->reports.end() || it->second.status != u"ready") return Reply::empty(404);
        // The content type must follow the same choice as suppliersReportFile, where whatever is
        // not xlsx becomes a PDF.
        const bool xlsx = it->second.format == u"xlsx";
        return Reply::text(
            200, suppliersReportFile(*book, it->second),
            xlsx ? "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet" : "application/pdf");
    });
    // Any name gets a picture, with no lookup in the book, so a link needs no picture stored
    // beforehand.
    kit.open("GET", u"demo/supplier-pictures/{name}"_s, [](DemoWorld&, const Request& r) {
        return Reply::text(200, suppliersPicturePng(r.params.value(u"name"_s)), "image/png");
    });
}

}  // namespace devserver
