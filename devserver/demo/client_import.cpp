/*
 * Imports a shop's clients and their debts from a spreadsheet in four signed-in steps: upload,
 * preview, start and status. The upload is parsed once and kept under a numbered id; the later
 * steps find it by that id and the user who sent it. Preview and start put the rows through the
 * same mapping and row checks, but only start writes to the ledger. It does all the work inside
 * its own request, and the status polls then play the stored result back as if a queue were
 * running. The handlers share one ImportState, which is registered with the world.
 */
#include "devserver/demo/client_import.h"

#include "devserver/demo/kept_json.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/sheet_reader.h"
#include "devserver/demo/world.h"

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>

#include "shared/models/json_io.h"

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

// The mapping keys the program sends, and the keys of the preview's rows.
struct ImportColumn {
    // The two keys differ for some columns: the phone is mapped as "phone" but previewed as
    // "phone_number", and "repayment_date" is previewed as "due_date". checkRow asks for cells by
    // the mapping key.
    const char* mappingKey;
    const char* previewKey;
    QStringList guesses;  // lower-case header words that suggest the column
};

// The order matters to suggestedMapping: an earlier column claims its header first, and a later
// one can't have it any more.
const QList<ImportColumn>& importColumns() {
    static const QList<ImportColumn> columns = {
        {"name", "name", {u"name"_s, u"ism"_s, u"имя"_s, u"mijoz"_s, u"fio"_s, u"фио"_s, u"client"_s, u"клиент"_s}},
        {"phone", "phone_number", {u"phone"_s, u"tel"_s, u"телефон"_s, u"raqam"_s, u"номер"_s}},
        {"debt_amount", "debt_amount", {u"debt"_s, u"qarz"_s, u"долг"_s, u"summa"_s, u"сумма"_s, u"amount"_s}},
        {"repayment_date", "due_date", {u"due"_s, u"date"_s, u"sana"_s, u"срок"_s, u"дата"_s, u"muddat"_s}},
        {"address", "address", {u"address"_s, u"manzil"_s, u"адрес"_s}},
    };
    return columns;
}

// The counts are final as soon as start has run; only status and polls change afterwards. A
// processed row is either successful or failed, so processed is the sum of the two, and blank rows
// are in none of them.
struct ImportRun {
    QString status;  // "processing", "completed", "failed"
    int polls = 0;
    int processed = 0;
    int successful = 0;
    int failed = 0;
    // Objects with "row" and "message". The message's language is settled when the run happens,
    // not when it is polled.
    Json rowErrors = Json::array();
};
DEMO_KEPT_FIELDS(ImportRun, status, polls, processed, successful, failed, rowErrors)

struct ImportUpload {
    qint64 userId = 0;
    qint64 shopId = 0;
    QStringList headers;
    QList<QStringList> rows;  // under the header row
    // Empty until the import is started. Its presence refuses a second start and lets the status
    // route answer.
    std::optional<ImportRun> run;
};
DEMO_KEPT_FIELDS(ImportUpload, userId, shopId, headers, rows, run)

// The files read and their runs, by upload id (the world numbers them): kept with the world,
// so a draft mapped before a restart can still be started after it.
struct ImportState {
    // A std::map keeps its elements in place when others are added, so the pointers uploadOf
    // returns are not upset by later uploads.
    std::map<QString, ImportUpload> uploads;
};
DEMO_KEPT_FIELDS(ImportState, uploads)

Reply importRefusal(const Request& r, int status, const char* ru, const char* uz) {
    return Reply::json(status, Json{{"success", false}, {"message", demoText(r, ru, uz)}});
}

// Gives each column the first free header that contains one of its guesses, and leaves the column
// out if none does. Headers "ФИО", "Телефон", "Сумма" give name 0, phone 1 and debt_amount 2, with
// no date or address.
Json suggestedMapping(const QStringList& headers) {
    Json out = Json::object();
    QList<int> taken;
    for (const ImportColumn& column : importColumns())
        for (int i = 0; i < headers.size(); ++i) {
            const QString h = headers[i].toLower();
            if (taken.contains(i)) continue;
            const bool fits = std::any_of(column.guesses.begin(), column.guesses.end(),
                                          [&](const QString& g) { return h.contains(g); });
            if (!fits) continue;
            out[column.mappingKey] = i;
            taken << i;
            break;
        }
    return out;
}

// The program's mapping: known keys with a column of the file.
std::optional<QMap<QString, int>> mappingOf(const Json& body, const ImportUpload& upload) {
    // One bad entry refuses the whole mapping. A null value is not an integer, so a column the
    // user left unmapped must be missing from the object. Other keys are accepted and do no harm,
    // as the readers look up only their own.
    const auto it = body.find("column_mappings");
    if (it == body.end() || !it->is_object()) return std::nullopt;
    QMap<QString, int> out;
    for (auto e = it->begin(); e != it->end(); ++e) {
        if (!e->is_number_integer()) return std::nullopt;
        const qint64 column = e->get<qint64>();
        // The range is checked on the 64-bit value, before it is narrowed to int below.
        if (column < 0 || column >= upload.headers.size()) return std::nullopt;
        out.insert(QString::fromStdString(e.key()), int(column));
    }
    return out;
}

QString cellOf(const QStringList& row, const QMap<QString, int>& mapping, const char* key) {
    const auto it = mapping.constFind(QString::fromLatin1(key));
    // An unmapped key and a row shorter than the header both give an empty string, since
    // QStringList::value returns a default when the index is out of range.
    return it == mapping.cend() ? QString() : row.value(*it).trimmed();
}

// "2026-05-01", "01.05.2026", "01/05/2026" or a spreadsheet day number.
std::optional<QDate> dueDateOf(const QString& text) {
    for (const QString& format : {u"yyyy-MM-dd"_s, u"dd.MM.yyyy"_s, u"dd/MM/yyyy"_s}) {
        // Ten characters hold any of the three formats, so a time after the date is cut off:
        // "2026-05-01 00:00:00" is read as "2026-05-01".
        const QDate d = QDate::fromString(text.left(10), format);
        if (d.isValid()) return d;
    }
    bool ok = false;
    const double serial = text.toDouble(&ok);
    // Day numbers count from 30 December 1899, so 46143 is 2026-05-01; a fraction, the time of
    // day, is dropped. The limits cover roughly 1954 to 2119 and keep other small or large numbers
    // from passing as dates.
    if (ok && serial > 20000 && serial < 80000) return QDate(1899, 12, 30).addDays(qint64(serial));
    return std::nullopt;
}

// An empty cell is a debt of zero, while no value means the text is wrong or negative. "1 500,50"
// reaches demoCents as "1500.50".
std::optional<DemoCents> debtOf(const QString& text) {
    QString t = text;
    t.remove(u' ');
    t.replace(u',', u'.');
    if (t.isEmpty()) return DemoCents(0);
    std::optional<qint64> cents = demoCents(Json(t.toStdString()));
    if (!cents || *cents < 0) return std::nullopt;
    return cents;
}

// Compares the phone exactly, so callers pass it in the form demoPhone gives. The result points
// into the ledger's own data.
const DemoClient* shopClientByPhone(const DemoWorld& w, qint64 shopId, const QString& phone) {
    for (const auto& [id, c] : w.ledger.data().clients)
        if (c.shopId == shopId && c.phone == phone) return &c;
    return nullptr;
}

struct RowCheck {
    QString name;
    QString phone;
    DemoCents debt = 0;
    std::optional<QDate> due;
    QString address;
    QString error;  // empty: the row can be imported
};

// Reports only the first fault, in the order name, phone, debt, date. The other fields are filled
// in even for a faulty row, because the preview uses the phone and the due date without looking at
// the error.
RowCheck checkRow(const Request& r, const QStringList& row, const QMap<QString, int>& mapping) {
    RowCheck c;
    c.name = cellOf(row, mapping, "name");
    c.phone = demoPhone(cellOf(row, mapping, "phone"));
    c.address = cellOf(row, mapping, "address");
    const std::optional<DemoCents> debt = debtOf(cellOf(row, mapping, "debt_amount"));
    const QString due = cellOf(row, mapping, "repayment_date");
    if (c.name.isEmpty()) {
        c.error = QString::fromStdString(demoText(r, "Не указано имя", "Ism ko'rsatilmagan"));
    } else if (c.phone.isEmpty()) {
        c.error = QString::fromStdString(demoText(r, "Неверный номер телефона", "Telefon raqam noto'g'ri"));
    } else if (!debt) {
        c.error = QString::fromStdString(demoText(r, "Неверная сумма долга", "Qarz summasi noto'g'ri"));
    } else if (!due.isEmpty() && !dueDateOf(due)) {
        c.error = QString::fromStdString(demoText(r, "Неверная дата возврата", "Qaytarish sanasi noto'g'ri"));
    }
    if (debt) c.debt = *debt;
    if (!due.isEmpty()) c.due = dueDateOf(due);
    return c;
}

// Takes the id as a number or a string. An unknown id and another user's upload both give null, so
// the caller's answer doesn't tell them apart.
ImportUpload* uploadOf(ImportState& state, const Json& body, qint64 userId) {
    const auto it = body.find("upload_id");
    if (it == body.end()) return nullptr;
    QString id;
    if (it->is_number_integer()) id = QString::number(it->get<qint64>());
    if (it->is_string()) id = QString::fromStdString(it->get<std::string>());
    const auto found = state.uploads.find(id);
    return found != state.uploads.end() && found->second.userId == userId ? &found->second : nullptr;
}

// Puts the rows into the ledger and keeps what happened for the status polls.
ImportRun runImport(DemoWorld& w, const Request& r, const ImportUpload& upload, const QMap<QString, int>& mapping,
                    bool updateExisting, bool addDebtForExisting) {
    // Rows go into the ledger one by one, so a phone repeated in the file meets the client its
    // first row created and counts as existing. With add_debt_for_existing off, two new rows with
    // one phone and debts of 100 and 50 make one client owing 100, and both count as successful.
    ImportRun run;
    run.status = u"processing"_s;
    const DemoShop* shop = w.shop(upload.shopId);
    const qint64 now = w.ledger.nowSecs();
    for (int i = 0; i < upload.rows.size(); ++i) {
        const QStringList& row = upload.rows[i];
        // Skipped before counting, so processed can be lower than the upload's total_rows, which
        // includes blank rows between filled ones.
        if (std::all_of(row.begin(), row.end(), [](const QString& c) { return c.trimmed().isEmpty(); })) continue;
        ++run.processed;
        const RowCheck c = checkRow(r, row, mapping);
        if (!c.error.isEmpty()) {
            ++run.failed;
            // Rows are numbered from 1 with the header as row 1, so i = 0 is reported as row 2. A
            // failed row writes nothing, and the rest still run.
            run.rowErrors.push_back(Json{{"row", i + 2}, {"message", c.error.toStdString()}});
            continue;
        }
        ++run.successful;
        qint64 clientId = 0;
        bool addDebt = c.debt > 0;
        if (const DemoClient* existing = shopClientByPhone(w, upload.shopId, c.phone)) {
            // The id is copied first because existing points into the ledger, which is changed
            // next.
            clientId = existing->id;
            if (updateExisting) {
                DemoClient& e = w.ledger.changeClient(clientId).clients[clientId];
                e.name = c.name;
                // An empty address leaves the old one alone, so a file without that column doesn't
                // wipe addresses. The name needs no such test: checkRow refuses an empty one.
                if (!c.address.isEmpty()) e.address = c.address;
                e.updatedAt = now;
            }
            // The option concerns only clients already there; a new client gets any debt above
            // zero.
            addDebt = addDebt && addDebtForExisting;
        } else {
            DemoClient nc;
            nc.shopId = upload.shopId;
            nc.name = c.name;
            nc.phone = c.phone;
            nc.address = c.address;
            nc.createdAt = nc.updatedAt = now;
            clientId = w.ledger.addClient(std::move(nc)).id;
        }
        if (addDebt) {
            DemoEntry e;
            e.shopId = upload.shopId;
            e.clientId = clientId;
            e.debt = true;
            // Falls back to currency 1 if the shop can't be found.
            e.currencyId = shop ? shop->mainCurrency : 1;
            e.amount = c.debt;
            e.at = now;
            e.due = c.due;
            e.note = QString::fromStdString(demoText(r, "Импорт", "Import"));
            w.ledger.addEntry(e);
        }
    }
    return run;
}

}  // namespace

void installDemoClientImport(DemoKit& kit) {
    // Each handler that needs the state holds its own shared pointer to it, so it lives as long as
    // the routes do.
    auto state = std::make_shared<ImportState>();
    demoKeepBook(kit.world(), u"client_imports"_s, state);

    // The example spreadsheet the import dialog opens in the browser.
    kit.open("GET", u"storage/examples/clients-import.csv"_s, [](DemoWorld&, const Request&) {
        // These headers suit the guesses: uploaded unchanged, the file is suggested as name 0,
        // phone 1, debt_amount 2, repayment_date 3 and address 4.
        return Reply::text(200,
                           "name,phone_number,debt_amount,due_date,address\n"
                           "Namuna Mijoz,+998901234567,150000,2026-12-31,Toshkent\n",
                           "text/csv; charset=utf-8")
            .withHeader("Content-Disposition", "attachment; filename=\"clients-import.csv\"");
    });

    kit.signedIn("POST", u"api/mobile/clients/import/upload"_s, [state](DemoWorld& w, const Request& r, qint64 user) {
        // The file pointer below points into this list, so the list has to stay alive until the
        // sheet has been read.
        const QList<DemoFormPart> parts = demoFormParts(r.header("Content-Type"), r.body);
        std::optional<qint64> shopId;
        const DemoFormPart* file = nullptr;
        for (const DemoFormPart& p : parts) {
            if (p.name == u"shop_id"_s && p.fileName.isEmpty()) shopId = demoId(QString::fromUtf8(p.data));
            if (p.name == u"file"_s && !p.fileName.isEmpty()) file = &p;
        }
        if (!shopId || !w.shop(*shopId)) return demoNoSuchShop(r);
        if (!file) return importRefusal(r, 422, "Файл не передан", "Fayl yuborilmadi");
        const DemoSheetRead read = readDemoSheet(file->fileName, file->data);
        if (!read.sheet) {
            switch (read.error) {
            case DemoSheetError::empty: return importRefusal(r, 422, "Файл пуст", "Fayl bo'sh");
            case DemoSheetError::unsupported:
                return importRefusal(r, 422, "Поддерживаются только файлы CSV, XLSX и XLS",
                                     "Faqat CSV, XLSX va XLS fayllar qabul qilinadi");
            case DemoSheetError::unreadable:
                return importRefusal(r, 422, "Файл не удалось прочитать как таблицу",
                                     "Faylni jadval sifatida o'qib bo'lmadi");
            }
        }
        ImportUpload upload;
        upload.userId = user;
        upload.shopId = *shopId;
        // Taking the first row requires a sheet with at least one, so the reader must report a
        // sheet without rows as an error.
        upload.headers = read.sheet->rows.first();
        upload.rows = read.sheet->rows.mid(1);
        // Only blank rows at the end are dropped. Those in between stay, so that the row numbers
        // in error messages still fit the file.
        while (!upload.rows.isEmpty() && std::all_of(upload.rows.last().begin(), upload.rows.last().end(),
                                                     [](const QString& c) { return c.trimmed().isEmpty(); }))
            upload.rows.removeLast();
        if (upload.headers.isEmpty() || upload.rows.isEmpty())
            return importRefusal(r, 422, "В файле нет строк с клиентами", "Faylda mijozlar qatori yo'q");
        // A number is taken only after the file has passed the checks, so a refused upload uses
        // none.
        const QString id = QString::number(++w.nextUploadId);
        Json headers = Json::array();
        for (const QString& h : upload.headers) headers.push_back(h.toStdString());
        const Json data = {{"upload_id", id.toLongLong()},
                           {"preview",
                            {{"headers", headers},
                             {"suggested_mappings", suggestedMapping(upload.headers)},
                             {"total_rows", upload.rows.size()}}}};
        // The move empties the local upload, so the answer had to be built from it first.
        state->uploads[id] = std::move(upload);
        return Reply::json(200, Json{{"success", true}, {"data", data}});
    });

    kit.signedIn("POST", u"api/mobile/clients/import/preview"_s, [state](DemoWorld& w, const Request& r, qint64 user) {
        const Json body = r.json();
        ImportUpload* upload = uploadOf(*state, body, user);
        if (!upload) return importRefusal(r, 404, "Загрузка не найдена", "Yuklangan fayl topilmadi");
        const std::optional<QMap<QString, int>> mapping = mappingOf(body, *upload);
        if (!mapping) return importRefusal(r, 422, "Неверное сопоставление столбцов", "Ustunlar noto'g'ri moslangan");
        Json rows = Json::array();
        int existing = 0;
        for (const QStringList& row : upload->rows) {
            const RowCheck c = checkRow(r, row, *mapping);
            // Counted over the whole file, before the limit of ten shown rows applies. It counts
            // rows, not clients: two rows with one known phone add 2.
            if (!c.phone.isEmpty() && shopClientByPhone(w, upload->shopId, c.phone)) ++existing;
            if (rows.size() >= 10) continue;
            // Holds only the mapped columns, with the cell's trimmed text as it stands in the file
            // rather than the tidied phone or amount.
            Json cells = Json::object();
            for (const ImportColumn& column : importColumns())
                if (mapping->contains(QString::fromLatin1(column.mappingKey)))
                    cells[column.previewKey] = cellOf(row, *mapping, column.mappingKey).toStdString();
            // A date cell of a workbook arrives as a day number: show the date it will be.
            if (c.due && cells.contains("due_date")) cells["due_date"] = c.due->toString(Qt::ISODate).toStdString();
            rows.push_back(std::move(cells));
        }
        return Reply::json(
            200, Json{{"success", true},
                      {"data", {{"rows", rows}, {"total_rows", upload->rows.size()}, {"existing_clients", existing}}}});
    });

    kit.signedIn("POST", u"api/mobile/clients/import/start"_s, [state](DemoWorld& w, const Request& r, qint64 user) {
        const Json body = r.json();
        ImportUpload* upload = uploadOf(*state, body, user);
        if (!upload) return importRefusal(r, 404, "Загрузка не найдена", "Yuklangan fayl topilmadi");
        // The shop was fixed at upload, so a start that names another one is refused instead of
        // moving the clients there.
        if (demoIdField(body, "shop_id") != upload->shopId) return demoNoSuchShop(r);
        const std::optional<QMap<QString, int>> mapping = mappingOf(body, *upload);
        // Preview accepts a mapping without these two, but here every row would fail checkRow
        // without them.
        if (!mapping || !mapping->contains(u"name"_s) || !mapping->contains(u"phone"_s))
            return importRefusal(r, 422, "Выберите столбцы с именем и телефоном", "Ism va telefon ustunini tanlang");
        // One upload runs once. With add_debt_for_existing on, a second run would add the same
        // debts again.
        if (upload->run) return importRefusal(r, 409, "Импорт уже запущен", "Import allaqachon boshlangan");
        // A missing or non-boolean option takes the fallback: existing clients are updated, but
        // get no new debt.
        const auto flag = [&](const char* key, bool fallback) {
            const auto it = body.find(key);
            return it != body.end() && it->is_boolean() ? it->get<bool>() : fallback;
        };
        // The ledger is fully changed when this returns; the "processing" in the answer only sends
        // the program on to the status polls.
        upload->run =
            runImport(w, r, *upload, *mapping, flag("update_existing", true), flag("add_debt_for_existing", false));
        return Reply::json(200, Json{{"success", true},
                                     {"message", demoText(r, "Импорт начат", "Import boshlandi")},
                                     {"data", {{"status", "processing"}}}});
    });

    kit.signedIn("GET", u"api/mobile/clients/import/status/{id}"_s,
                 [state](DemoWorld& w, const Request& r, qint64 user) {
                     const auto it = state->uploads.find(r.params.value(u"id"_s));
                     // An upload that was never started is answered like an unknown one.
                     if (it == state->uploads.end() || it->second.userId != user || !it->second.run)
                         return demoMessage(r, 404, "Импорт не найден", "Import topilmadi");
                     // A reference, so the poll count and status stay with the stored run. With 7
                     // processed rows the first poll answers "processing" with 3, and the second
                     // and later ones answer "completed" with 7.
                     ImportRun& run = *it->second.run;
                     w.partsChanged();  // a poll moves the run on
                     // The first poll finds the work half done, as a real queue would.
                     if (++run.polls < 2)
                         return Reply::json(
                             200, Json{{"data", {{"status", "processing"}, {"processed_rows", run.processed / 2}}}});
                     run.status = u"completed"_s;
                     return Reply::json(200, Json{{"data",
                                                   {{"status", "completed"},
                                                    {"processed_rows", run.processed},
                                                    {"successful_rows", run.successful},
                                                    {"failed_rows", run.failed},
                                                    {"row_errors", run.rowErrors}}}});
                 });
}

}  // namespace devserver
