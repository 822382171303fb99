/*
 * Plays the server side of an AI import: each user has one spreadsheet draft of clients and one
 * photo draft of products, made on first use and kept as the JSON the client sees. A photo draft
 * goes from needs_extraction through extracting to ready, and a ready draft goes through
 * confirming to done. No timer drives this: extract and confirm only set a deadline, and the first
 * GET after it does the work, writing clients or products into the demo world. Edits and
 * confirmations must quote the draft's current version. The drafts are saved and restored as a
 * part of the world.
 */
#include "devserver/demo/ai_import.h"

#include "core/time/clock.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/sheet_reader.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/sklad.h"
#include "devserver/demo/world.h"
#include "devserver/fake_server.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <algorithm>
#include <memory>
#include <utility>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

// The json member is sent to the client as it is; the other members are the server's own
// bookkeeping and stay out of the replies.
struct DemoAiDraft {
    Json json;
    qint64 confirmAt = 0;  // server time the running confirmation ends
    qint64 extractAt = 0;  // the same for the running extraction
    // The request_id of the extraction last accepted, by which a repeated request is recognised.
    std::string extractRequest;
    // This switch and the next work once: the PATCH or confirm that meets one clears it.
    bool conflictNext = false;
    bool priceChangeNext = false;
};

namespace {

// Both extract and confirm compare the client's max_charge with this amount, so it is the least a
// client must agree to pay.
Json aiDemoQuote() {
    return Json{{"feature", "ai_import"},
                {"source", "wallet"},
                {"units", 1},
                {"amount", demoAiImportPrice},
                {"currency", "UZS"}};
}

// The labels are chosen by the request that creates the draft and stored in it, so later requests
// get the same labels back.
Json aiDemoClientColumns(const Request& r) {
    return Json{{{"key", "name"}, {"label", demoText(r, "Имя", "Ism")}},
                {{"key", "phone"}, {"label", demoText(r, "Телефон", "Telefon")}},
                {{"key", "debt_amount"}, {"label", demoText(r, "Долг", "Qarz")}}};
}

// Builds a draft without its summary, which aiDemoRecount has to add once the rows are in place. A
// caller that replaces an earlier draft also overwrites version 1 with a higher number.
Json aiDemoClientsDraft(const Request& r, std::string fileName, Json rows) {
    return Json{{"id", demoAiImportDraftId},
                {"status", "ready"},
                {"target", "clients"},
                {"kind", "spreadsheet"},
                {"file_name", std::move(fileName)},
                {"version", 1},
                {"options", {{"include_debts", false}}},
                {"quote", aiDemoQuote()},
                {"columns", aiDemoClientColumns(r)},
                {"rows", std::move(rows)}};
}

// The draft a user meets before sending anything.
Json aiDemoFreshClients(const Request& r) {
    // The rows show the states a client has to display: a doubtful phone that may still be
    // created, two plain rows, and one in error for want of a name. Their summary is three to
    // create and one in error.
    Json rows = Json::array();
    rows.push_back(Json{{"index", 0},
                        {"source_row", 2},
                        {"status", "create"},
                        {"fields", {{"name", "Aziz Karimov"}, {"phone", "+99890 12345"}, {"debt_amount", 1500000}}},
                        {"low_confidence", {"phone"}},
                        {"notes", {demoText(r, "Телефон читается плохо", "Telefon aniq o'qilmadi")}}});
    rows.push_back(
        Json{{"index", 1},
             {"source_row", 3},
             {"status", "create"},
             {"fields", {{"name", "Dilnoza Yusupova"}, {"phone", "+998935551122"}, {"debt_amount", 250000}}}});
    rows.push_back(Json{{"index", 2},
                        {"source_row", 4},
                        {"status", "create"},
                        {"fields", {{"name", "Bekzod Aliyev"}, {"phone", "+998977001020"}, {"debt_amount", 0}}}});
    rows.push_back(Json{{"index", 3},
                        {"source_row", 5},
                        {"status", "error"},
                        {"fields", {{"name", ""}, {"phone", "12"}, {"debt_amount", nullptr}}},
                        {"errors", {{"name", {demoText(r, "Имя не указано", "Ism ko'rsatilmagan")}}}}});
    return aiDemoClientsDraft(r, "mijozlar.xlsx", std::move(rows));
}

// A photo's products, before they are read.
Json aiDemoPhotoDraft(const Request& r) {
    // The rows stay empty until the extraction is over, when aiDemoFinishIfDue fills them in.
    return Json{{"id", demoAiImportPhotoDraftId},
                {"status", "needs_extraction"},
                {"target", "products"},
                {"kind", "photo"},
                {"file_name", "photo.jpg"},
                {"version", 1},
                {"options", {{"stock_mode", "catalog"}}},
                {"available_stock_modes", {"catalog", "opening_stock", "kirim"}},
                {"quote", aiDemoQuote()},
                {"columns",
                 {{{"key", "name"}, {"label", demoText(r, "Название", "Nomi")}},
                  {{"key", "sale_price"}, {"label", demoText(r, "Цена продажи", "Sotish narxi")}},
                  {{"key", "quantity"}, {"label", demoText(r, "Количество", "Miqdori")}}}},
                {"rows", Json::array()}};
}

// What the photo turns out to hold once read.
Json aiDemoPhotoRows(const Request& r) {
    Json rows = Json::array();
    // The returned reference points into the rows array and holds only until the next product is
    // added, since the array may then move. That is why each row is finished before the next call.
    const auto product = [&rows](const char* name, Json price, Json quantity) -> Json& {
        const int i = int(rows.size());
        rows.push_back(
            Json{{"index", i},
                 {"source_row", i + 1},
                 {"status", "create"},
                 {"fields", {{"name", name}, {"sale_price", std::move(price)}, {"quantity", std::move(quantity)}}}});
        return rows.back();
    };
    product("Ko'k choy 100 g", 25000, 12);
    Json& sugar = product("Shakar 1 kg", 14000, 30);
    // The braces make an array of one name rather than a plain string, and the PATCH handler
    // clears a doubt only when it finds an array.
    sugar["low_confidence"] = Json{"sale_price"};
    sugar["notes"] = Json{demoText(r, "Цена читается плохо", "Narx aniq o'qilmadi")};
    product("Un 2 kg", 21000, 8);
    Json& blank = product("", 5000, 1);
    blank["status"] = "error";
    blank["errors"] = Json{{"name", {demoText(r, "Название не указано", "Nomi ko'rsatilmagan")}}};
    return rows;
}

// Header words that tell the sheet's columns apart, in lower case.
int aiDemoColumnOf(const QStringList& headers, std::initializer_list<const char16_t*> words, int fallback) {
    // Headers are tried from left to right and the first one containing any of the words wins,
    // whatever the order of the words. For "Phone number" and "Client name" the name is found at 1
    // and the phone at 0. With no match the fallback position is used, even if the sheet has no
    // such column.
    for (int i = 0; i < headers.size(); ++i) {
        const QString h = headers[i].trimmed().toLower();
        for (const char16_t* w : words)
            if (h.contains(QStringView(w))) return i;
    }
    return fallback;
}

// A debt as a spreadsheet writes it: blanks and a decimal comma allowed; empty is none owed.
std::optional<double> aiDemoDebtOf(const QString& text) {
    // "1 500 000,50" becomes 1500000.5. "1,500.5" turns into "1.500.5", which is no number, and
    // gives nothing, as does a negative sum.
    QString t = text;
    t.remove(u' ').remove(QChar(0xA0));
    t.replace(u',', u'.');
    if (t.isEmpty()) return 0.0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && v >= 0 ? std::optional<double>(v) : std::nullopt;
}

// The sheet's rows under its header as draft rows: what cannot be read well is marked so.
Json aiDemoRowsOfSheet(const Request& r, const DemoSheet& sheet) {
    // A sheet without rows gives an empty header here, and the loop below then has nothing to
    // read.
    const QStringList headers = sheet.rows.value(0);
    const int nameAt = aiDemoColumnOf(headers, {u"name", u"ism", u"имя", u"mijoz", u"fio", u"фио", u"клиент"}, 0);
    const int phoneAt = aiDemoColumnOf(headers, {u"phone", u"tel", u"телефон", u"raqam", u"номер"}, 1);
    const int debtAt = aiDemoColumnOf(headers, {u"debt", u"qarz", u"долг", u"summa", u"сумма"}, 2);
    Json rows = Json::array();
    // Starts at 1 to pass over the header. A row shorter than the header is no problem, because
    // value() gives an empty string for a missing cell.
    for (qsizetype i = 1; i < sheet.rows.size(); ++i) {
        const QStringList& cells = sheet.rows[i];
        const QString name = cells.value(nameAt).trimmed();
        const QString phoneText = cells.value(phoneAt).trimmed();
        const QString debtText = cells.value(debtAt).trimmed();
        if (name.isEmpty() && phoneText.isEmpty() && debtText.isEmpty()) continue;
        const QString phone = demoPhone(phoneText);
        const std::optional<double> debt = aiDemoDebtOf(debtText);
        // The index counts only the rows kept, while source_row is the place in the sheet counted
        // from 1 with the header included. If the sheet's second row is blank, the third gets
        // index 0 and source_row 3. A phone or debt that cannot be read keeps its original text,
        // so the user can see what to correct.
        Json row{{"index", rows.size()},
                 {"source_row", i + 1},
                 {"status", "create"},
                 {"fields",
                  {{"name", name.toStdString()},
                   {"phone", (phone.isEmpty() ? phoneText : phone).toStdString()},
                   {"debt_amount", debt ? Json(*debt) : Json(debtText.toStdString())}}}};
        Json unsure = Json::array();
        Json notes = Json::array();
        // An empty phone is not marked, only one that has text but cannot be read. Such doubts
        // leave the status at create; an empty name is what puts a row in error.
        if (phone.isEmpty() && !phoneText.isEmpty()) {
            unsure.push_back("phone");
            notes.push_back(demoText(r, "Телефон читается плохо", "Telefon aniq o'qilmadi"));
        }
        if (!debt) {
            unsure.push_back("debt_amount");
            notes.push_back(demoText(r, "Сумма долга читается плохо", "Qarz summasi aniq o'qilmadi"));
        }
        if (!unsure.empty()) row["low_confidence"] = unsure;
        if (!notes.empty()) row["notes"] = notes;
        if (name.isEmpty()) {
            row["status"] = "error";
            row["errors"] = Json{{"name", {demoText(r, "Имя не указано", "Ism ko'rsatilmagan")}}};
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

Reply aiDemoDraftReply(const Json& draft) { return Reply::json(200, Json{{"data", draft}}); }

// Has to run after any change to the rows or their statuses, as the summary is stored in the draft
// and not worked out on reading. All four counts are present even at zero, and a status outside
// them counts as an error.
void aiDemoRecount(Json& draft) {
    Json summary{{"create", 0}, {"update", 0}, {"skip", 0}, {"error", 0}};
    for (const Json& row : draft["rows"]) {
        std::string s = row.value("status", "error");
        if (!summary.contains(s)) s = "error";
        summary[s] = summary[s].get<int>() + 1;
    }
    draft["summary"] = summary;
}

// A debt column as the program saves it: a number, or a decimal text; none when neither.
std::optional<DemoCents> aiDemoCentsOf(const Json& value) {
    // An absent value is zero, not a failure: callers pass null for a missing field, so a product
    // without a price is created at price 0.
    if (value.is_null()) return DemoCents(0);
    if (value.is_number())
        return value.get<double>() < 0 ? std::nullopt : std::optional(DemoCents(value.get<double>() * 100 + 0.5));
    if (!value.is_string()) return std::nullopt;
    const std::optional<double> v = aiDemoDebtOf(QString::fromStdString(value.get<std::string>()));
    return v ? std::optional(DemoCents(*v * 100 + 0.5)) : std::nullopt;
}

// Where a user's import goes: the first shop of the user's list (the owned one for the demo
// user); 0 when the user has none. Never a shop of someone else.
qint64 aiDemoShopOf(const DemoWorld& world, qint64 user) {
    // The owned shop is tried first because it need not come first in world.shops; the loop then
    // takes the shops in their stored order.
    if (const DemoShop* owned = world.shop(demoOwnedShopId); owned && demoListsShopFor(world, *owned, user))
        return owned->id;
    for (const DemoShop& shop : world.shops)
        if (demoListsShopFor(world, shop, user)) return shop.id;
    return 0;
}

// The clients of the rows to create, with their debts when the user asked for them.
void aiDemoImportClients(DemoWorld& world, const Request& r, DemoAiDraft& d, qint64 shopId, qint64 nowSecs,
                         Json& result) {
    // Off unless the draft's options turn it on, and a debt is then neither checked nor recorded.
    const bool withDebts = d.json["options"].value("include_debts", false) == true;
    const DemoShop* shop = world.shop(shopId);
    int created = 0, skipped = 0, failed = 0;
    Json rowErrors = Json::array();
    // Names the row by source_row rather than index, so that the message leads the user to the
    // right line of their own sheet.
    const auto refuse = [&](const Json& row, const char* ru, const char* uz) {
        ++failed;
        rowErrors.push_back(Json{{"row", row.value("source_row", 0)}, {"message", demoText(r, ru, uz)}});
    };
    for (const Json& row : d.json["rows"]) {
        const std::string s = row.value("status", "error");
        const Json& f = row["fields"];
        // Tested before anything else, so a row the user chose to skip is never reported as
        // failed, even when its data is bad or there is no shop.
        if (s == "skip") {
            ++skipped;
            continue;
        }
        const QString name = QString::fromStdString(f.value("name", "")).trimmed();
        // Read again from the draft, because the user may have edited the phone since the sheet
        // was read, and an unreadable one was kept as plain text.
        const QString phone = demoPhone(QString::fromStdString(f.value("phone", "")));
        const std::optional<DemoCents> debt = aiDemoCentsOf(f.value("debt_amount", Json()));
        if (!shop) {
            refuse(row, "Нет магазина для импорта", "Import uchun do'kon yo'q");
            continue;
        }
        if (s != "create" || name.isEmpty()) {
            refuse(row, "Имя не указано", "Ism ko'rsatilmagan");
            continue;
        }
        if (phone.isEmpty()) {
            refuse(row, "Неверный номер телефона", "Telefon raqam noto'g'ri");
            continue;
        }
        // A bad debt refuses the row only when debts are being imported; otherwise the client is
        // created without it.
        if (withDebts && !debt) {
            refuse(row, "Неверная сумма долга", "Qarz summasi noto'g'ri");
            continue;
        }
        DemoClient c;
        c.shopId = shop->id;
        c.name = name;
        c.phone = phone;
        c.createdAt = c.updatedAt = nowSecs;
        // The client has to be added first, since the debt entry below refers to it by the id the
        // ledger gives.
        const qint64 clientId = world.ledger.addClient(c).id;
        // A debt of zero makes a client with no ledger entry.
        if (withDebts && *debt > 0) {
            DemoEntry e;
            e.shopId = shop->id;
            e.clientId = clientId;
            e.currencyId = shop->mainCurrency;
            e.amount = *debt;
            e.at = nowSecs;
            e.note = QString::fromStdString(demoText(r, "Импорт", "Import"));
            world.ledger.addEntry(e);
        }
        ++created;
    }
    // Each row ends up in exactly one of created, skipped and failed, so the three add up to the
    // number of rows. Existing clients are not matched, which leaves updated at 0.
    result =
        Json{{"created", created}, {"updated", 0}, {"skipped", skipped}, {"failed", failed}, {"row_errors", rowErrors}};
}

// The rows to create become products of the user's shop's catalogue, each at its sale price in
// the shop's main currency; stock is not recorded here.
void aiDemoImportProducts(DemoWorld& world, DemoWarehouse& warehouse, const Request& r, const DemoAiDraft& d,
                          qint64 shopId, Json& result) {
    const DemoShop* shop = world.shop(shopId);
    // The fallback currency only keeps the value defined: without a shop no row gets as far as
    // creating a product.
    const qint64 currency = shop ? shop->mainCurrency : demoSumId;
    int created = 0, skipped = 0, failed = 0;
    Json rowErrors = Json::array();
    for (const Json& row : d.json["rows"]) {
        const std::string s = row.value("status", "error");
        const Json& f = row["fields"];
        const QString name = QString::fromStdString(f.value("name", "")).trimmed();
        const std::optional<DemoCents> price = aiDemoCentsOf(f.value("sale_price", Json()));
        if (s == "skip") {
            ++skipped;
        } else if (!shop || s != "create" || name.isEmpty()) {
            ++failed;
            rowErrors.push_back(Json{{"row", row.value("source_row", 0)},
                                     {"message", demoText(r, "Название не указано", "Nomi ko'rsatilmagan")}});
        } else if (!price) {
            ++failed;
            rowErrors.push_back(
                Json{{"row", row.value("source_row", 0)}, {"message", demoText(r, "Неверная цена", "Narx noto'g'ri")}});
        } else {
            // The price goes to cents and back, which rounds it to two decimals: 14000 becomes
            // 1400000 cents and then 14000 again.
            demoCreateProduct(warehouse, shop->id, name, {}, double(*price) / 100, demoPieceUnitId, currency);
            ++created;
        }
    }
    result =
        Json{{"created", created}, {"updated", 0}, {"skipped", skipped}, {"failed", failed}, {"row_errors", rowErrors}};
}

// The work the draft waits for, once its time is over: a photo read, or the import itself.
void aiDemoFinishIfDue(DemoWorld& world, DemoWarehouse& warehouse, const Request& r, qint64 user, DemoAiDraft& d,
                       qint64 now) {
    // Called on every read of a draft, and does nothing before the deadline. A finished extraction
    // raises the version, so an edit based on the draft before its rows came is refused.
    if (d.json["status"] == "extracting" && now >= d.extractAt) {
        d.json["rows"] = aiDemoPhotoRows(r);
        d.json["status"] = "ready";
        d.json["version"] = d.json["version"].get<int>() + 1;
        aiDemoRecount(d.json);
        return;
    }
    // The status guards against a second import: once it is done, later reads stop here and the
    // rows are not written into the world again.
    if (d.json["status"] != "confirming" || now < d.confirmAt) return;
    Json result;
    if (d.json["target"] == "clients")
        aiDemoImportClients(world, r, d, aiDemoShopOf(world, user), now / 1000, result);
    else
        aiDemoImportProducts(world, warehouse, r, d, aiDemoShopOf(world, user), result);
    d.json["status"] = "done";
    d.json["result"] = std::move(result);
}

}  // namespace

// Being a child of the server gives the object its owner, and the name is what of() searches for,
// so the two strings must stay the same.
DemoAiImports::DemoAiImports(FakeServer& server) : QObject(&server) { setObjectName(u"demoAiImports"_s); }

// Defined here because destroying the drafts needs the full DemoAiDraft type, which this source
// file defines.
DemoAiImports::~DemoAiImports() = default;

DemoAiImports* DemoAiImports::of(FakeServer& server) {
    // Gives null when the import has not been installed on this server.
    return server.findChild<DemoAiImports*>(u"demoAiImports"_s, Qt::FindDirectChildrenOnly);
}

// Only the two known ids have a draft; any other gives null. The first request for a known id
// creates the draft, so callers passing one of the constants may use the result unchecked. The
// pointer stays good while other drafts are added, but restore() replaces them all and ends its
// life.
DemoAiDraft* DemoAiImports::draft(const Request& r, qint64 user, const QString& id) {
    const bool sheet = id == QLatin1String(demoAiImportDraftId);
    if (!sheet && id != QLatin1String(demoAiImportPhotoDraftId)) return nullptr;
    std::unique_ptr<DemoAiDraft>& d = drafts_[{user, id}];
    if (!d) {
        d = std::make_unique<DemoAiDraft>(DemoAiDraft{sheet ? aiDemoFreshClients(r) : aiDemoPhotoDraft(r)});
        aiDemoRecount(d->json);
    }
    return d.get();
}

qsizetype DemoAiImports::rowCount(const Request& r, qint64 user, const QString& id) {
    // Asking for the count also creates the draft if the user has none yet, so a new user's
    // spreadsheet draft gives 4 and the photo draft 0.
    const DemoAiDraft* d = draft(r, user, id);
    return d ? qsizetype(d->json.value("rows", Json::array()).size()) : 0;
}

qsizetype DemoAiImports::offerSheet(const Request& r, qint64 user, const QString& fileName, const QByteArray& bytes) {
    // The sheet is read completely before the draft is touched: a file that cannot be read, or has
    // no rows of data, returns 0 and leaves the earlier draft as it was.
    const DemoSheetRead read = readDemoSheet(fileName, bytes);
    if (!read.sheet) return 0;
    Json rows = aiDemoRowsOfSheet(r, *read.sheet);
    const qsizetype count = qsizetype(rows.size());
    if (count == 0) return 0;
    DemoAiDraft& d = *draft(r, user, QString::fromLatin1(demoAiImportDraftId));
    // The switches stay as they were set; the version goes on, so no older save lands on it.
    const int version = d.json.value("version", 0);
    d.json = aiDemoClientsDraft(r, fileName.toStdString(), std::move(rows));
    d.json["version"] = version + 1;
    // The new draft is ready again, so a confirmation still running for the old rows is dropped
    // and those rows are not imported.
    d.confirmAt = 0;
    aiDemoRecount(d.json);
    return count;
}

void DemoAiImports::offerPhoto(const Request& r, qint64 user) {
    DemoAiDraft& d = *draft(r, user, QString::fromLatin1(demoAiImportPhotoDraftId));
    const int version = d.json.value("version", 0);
    // Unlike offerSheet this replaces the whole record, so the remembered request_id and the
    // one-time switches go too. The next extraction is then treated as a new one, even under an id
    // used before.
    d = DemoAiDraft{aiDemoPhotoDraft(r)};
    d.json["version"] = version + 1;
    aiDemoRecount(d.json);
}

// Writes the fields that restore() reads back, so the two have to change together. The one-time
// switches are left out and are off after a restore.
Json DemoAiImports::toJson() const {
    Json list = Json::array();
    for (const auto& [key, d] : drafts_)
        list.push_back(Json{{"user", key.first},
                            {"id", key.second.toStdString()},
                            {"draft", d->json},
                            {"confirm_at", d->confirmAt},
                            {"extract_at", d->extractAt},
                            {"extract_request", d->extractRequest}});
    return list;
}

void DemoAiImports::restore(const Json& saved) {
    // Everything is read into a new map first. A missing key, a wrong type or a draft without a
    // rows array throws before the last line, and the current drafts stay untouched.
    std::map<std::pair<qint64, QString>, std::unique_ptr<DemoAiDraft>> next;
    for (const Json& j : saved) {
        auto d = std::make_unique<DemoAiDraft>();
        d->json = j.at("draft");
        if (!d->json.is_object() || !d->json.at("rows").is_array()) throw std::runtime_error("not a draft");
        d->confirmAt = j.at("confirm_at").get<qint64>();
        d->extractAt = j.at("extract_at").get<qint64>();
        d->extractRequest = j.at("extract_request").get<std::string>();
        next[{j.at("user").get<qint64>(), QString::fromStdString(j.at("id").get<std::string>())}] = std::move(d);
    }
    drafts_ = std::move(next);
}

void installDemoAiImport(DemoKit& kit, std::shared_ptr<DemoWarehouse> warehouse) {
    // The handle lives as long as the server; the handlers reach it through a guarded pointer.
    QPointer<DemoAiImports> book = new DemoAiImports(kit.server());
    const QString kept = u"ai_import_drafts"_s;
    // The first function supplies the drafts for saving and the second puts saved ones back. Both
    // check the pointer, as the world may call them after the server's children are gone.
    kit.world().keepPart(
        kept, [book] { return book ? book->toJson() : Json::array(); },
        [book](const Json& j) {
            if (book) book->restore(j);
        });
    // A read can finish a draft's work (its photo read, its rows imported into the ledger):
    // kept at once, as the world gathers its parts only after writes.
    const auto keepNow = [book, kept](DemoWorld& w) {
        if (book) w.kept.insert(kept, QByteArray::fromStdString(book->toJson().dump()));
    };
    Clock* clock = &kit.server().clock();
    // Takes the id from the route, so a handler whose route has none must put one into the request
    // first. An unknown id and a book already destroyed both give null.
    auto draftOf = [book](const Request& r, qint64 user) -> DemoAiDraft* {
        return book ? book->draft(r, user, r.params.value(u"id"_s)) : nullptr;
    };
    const auto missing = [] { return Reply::json(404, Json{{"message", "draft.not_found"}}); };

    kit.signedIn("GET", u"api/mobile/ai-support/drafts/{id}"_s,
                 [draftOf, clock, missing, keepNow, warehouse](DemoWorld& w, const Request& r, qint64 user) {
                     DemoAiDraft* d = draftOf(r, user);
                     if (!d) return missing();
                     // Compared with the draft afterwards, so that a client polling for progress
                     // causes a save only on the read that really finishes the work.
                     const Json before = d->json;
                     aiDemoFinishIfDue(w, *warehouse, r, user, *d, clock->nowMs());
                     if (d->json != before) keepNow(w);
                     return aiDemoDraftReply(d->json);
                 });
    kit.signedIn("PATCH", u"api/mobile/ai-support/drafts/{id}"_s,
                 [draftOf, missing](DemoWorld&, const Request& r, qint64 user) {
                     DemoAiDraft* d = draftOf(r, user);
                     if (!d) return missing();
                     const Json body = r.json();
                     // Rows can be edited only while the draft is ready: not before a photo is
                     // read, and not once a confirmation has begun.
                     if (d->json["status"] != "ready") return Reply::json(409, Json{{"error", "draft.not_editable"}});
                     // The switch is tested first and cleared, so it forces one conflict even when
                     // the versions agree. The version rises on a refusal too: a client that sent
                     // 2 against 2 with the switch on finds the draft at 3 and has to read it
                     // again.
                     if (std::exchange(d->conflictNext, false) || body.value("version", -1) != d->json["version"]) {
                         d->json["version"] = d->json["version"].get<int>() + 1;
                         return Reply::json(409, Json{{"error", "draft.version_conflict"}});
                     }
                     for (const Json& edit : body.value("rows", Json::array())) {
                         // Rows are matched by their index value, not by their place in the array.
                         // An edit with an unknown or missing index changes nothing and is not
                         // reported.
                         for (Json& row : d->json["rows"]) {
                             if (row["index"] != edit.value("index", Json())) continue;
                             if (edit.contains("fields") && edit["fields"].is_object())
                                 for (const auto& [k, v] : edit["fields"].items()) {
                                     // Fields are merged one by one, so those the edit leaves out
                                     // keep their values.
                                     row["fields"][k] = v;
                                     // A value the user typed is no longer a guess.
                                     if (row.contains("low_confidence") && row["low_confidence"].is_array()) {
                                         Json& unsure = row["low_confidence"];
                                         unsure.erase(std::remove(unsure.begin(), unsure.end(), Json(k)), unsure.end());
                                     }
                                 }
                             // Taking a skip back affects only a row that is skipped now; on
                             // others it is ignored. The earlier status is not stored, so it is
                             // worked out again from whether the row has a name.
                             if (edit.contains("skip")) {
                                 if (edit["skip"] == true)
                                     row["status"] = "skip";
                                 else if (row["status"] == "skip")
                                     row["status"] = row["fields"].value("name", "").empty() ? "error" : "create";
                             }
                             // A name typed into a row in error makes it one to create.
                             if (row["status"] == "error" && !row["fields"].value("name", "").empty()) {
                                 row["status"] = "create";
                                 row["errors"] = Json::array();
                             }
                         }
                     }
                     // Only these options are copied from the request; any other key is ignored
                     // without an error.
                     for (const char* key : {"include_debts", "stock_mode", "supplier_name", "include_balances"})
                         if (body.contains(key)) d->json["options"][key] = body[key];
                     // Raised once for the whole save, however many rows it changed. The reply
                     // carries the new number, which the client needs for its next save or
                     // confirmation.
                     d->json["version"] = d->json["version"].get<int>() + 1;
                     aiDemoRecount(d->json);
                     return aiDemoDraftReply(d->json);
                 });
    kit.signedIn("POST", u"api/mobile/ai-support/drafts/{id}/extract"_s,
                 [draftOf, clock, missing](DemoWorld&, const Request& r, qint64 user) {
                     DemoAiDraft* d = draftOf(r, user);
                     if (!d) return missing();
                     const Json body = r.json();
                     const std::string request = body.is_object() ? body.value("request_id", "") : "";
                     // The same request again is the one already running or done.
                     if (!request.empty() && request == d->extractRequest) return aiDemoDraftReply(d->json);
                     if (d->json["status"] != "needs_extraction")
                         return Reply::json(409, Json{{"error", "draft.not_extractable"}});
                     const Json maxCharge = body.is_object() ? body.value("max_charge", Json()) : Json();
                     // A missing or non-numeric limit counts as no consent to the price. The
                     // request_id is recorded only after this test, so the client can send the
                     // same one again with a higher limit.
                     if (!maxCharge.is_number() || maxCharge.get<double>() < d->json["quote"]["amount"].get<double>())
                         return Reply::json(402, Json{{"error", {{"code", "price_confirmation_required"}}}});
                     d->extractRequest = request;
                     d->json["status"] = "extracting";
                     // Only the deadline is set here; the rows appear with the first GET at or
                     // after it.
                     d->extractAt = clock->nowMs() + demoAiImportExtractMs;
                     return aiDemoDraftReply(d->json);
                 });
    kit.signedIn("POST", u"api/mobile/ai-support/drafts/{id}/confirm"_s,
                 [draftOf, clock, missing](DemoWorld&, const Request& r, qint64 user) {
                     DemoAiDraft* d = draftOf(r, user);
                     if (!d) return missing();
                     const Json body = r.json();
                     // The version ties the confirmation to the rows the user last saw. A second
                     // confirm while the first is running also fails here, as the status is no
                     // longer ready.
                     if (d->json["status"] != "ready" || body.value("version", -1) != d->json["version"])
                         return Reply::json(409, Json{{"error", "draft.version_conflict"}});
                     if (std::exchange(d->priceChangeNext, false)) {
                         // The raised amount stays in the draft: a quote of 1000 becomes 1500, and
                         // the next confirm passes only with a max_charge of at least 1500. The
                         // version is unchanged, so the client may repeat the one it sent.
                         d->json["quote"]["amount"] = d->json["quote"]["amount"].get<double>() + 500;
                         return Reply::json(402, Json{{"error", {{"code", "price_confirmation_required"}}}});
                     }
                     // A missing max_charge is read as 0, so any quote above zero is refused.
                     if (body.value("max_charge", 0.0) < d->json["quote"]["amount"].get<double>())
                         return Reply::json(402, Json{{"error", {{"code", "price_confirmation_required"}}}});
                     d->json["status"] = "confirming";
                     // Nothing is imported yet. The rows are written by the first GET after this
                     // time, using the draft as it stands then, which the confirming status
                     // protects from edits.
                     d->confirmAt = clock->nowMs() + demoAiImportConfirmMs;
                     return aiDemoDraftReply(d->json);
                 });
    kit.signedIn("POST", demoAiImportSwitchRoute, [draftOf](DemoWorld&, const Request& r, qint64 user) {
        const Json body = r.json();
        // This route has no id of its own, so a copy of the request is given the spreadsheet
        // draft's id to suit draftOf. The switches therefore act on that draft alone.
        Request sheet = r;
        sheet.params.insert(u"id"_s, QString::fromLatin1(demoAiImportDraftId));
        DemoAiDraft* d = draftOf(sheet, user);
        if (!d) return Reply::empty(503);
        // Each call sets both switches, and one left out of the body is turned off.
        d->conflictNext = body.value("conflict", false);
        d->priceChangeNext = body.value("price_change", false);
        return Reply::json(200, Json{{"success", true}});
    });
}

}  // namespace devserver
