/*
 * Turns the service's draft of a scanned shelf into editable lines, and turns the edits back into
 * JSON. A line keeps the service's object in raw_ and copies the editable values into public
 * fields. editingValues lays those fields out again, and both toPatch and toLocal start from its
 * result. The price field stands for the sale_prices row that matches the line's unit and
 * currency, so a change of that pair goes through changeTuple to keep the two in step. The last
 * part makes request ids and sorts failures into kinds and texts.
 */
#include "features/sklad/data/catalog_import.h"

#include "shared/format/trade_decimal.h"
#include "shared/l10n/l10n.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <QtCore/QRandomGenerator>

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace catalog_import {

namespace {

// One shared instance serves every missing object; sharing it works because the pointee is const.
const JsonPtr& emptyObject() {
    static const JsonPtr empty = std::make_shared<const Json>(Json::object());
    return empty;
}

// A missing or non-object value becomes the shared empty object, so the result can be dereferenced
// without a null check.
JsonPtr objectCopy(const Json& o, const char* key) {
    const Json* v = jsonread::field(o, key);
    if (!v || !v->is_object()) return emptyObject();
    return std::make_shared<const Json>(*v);
}

// Absent and empty text look the same in the result; code that must tell them apart calls
// readOptText itself.
QString textOf(const Json& o, const char* key) { return jsonread::readOptText(o, key).value_or(QString()); }

std::optional<qint64> idOf(const Json& o, const char* key) {
    const Json* v = jsonread::field(o, key);
    return v ? jsonread::toInt(*v) : std::nullopt;
}

Json idJson(std::optional<qint64> id) { return id ? Json(*id) : Json(nullptr); }

// Plain equality of a stored id with the line's: an absent or null key equals an absent id.
bool sameId(const Json& entry, const char* key, std::optional<qint64> id) {
    // JSON equality compares numbers by value, so a parsed unsigned 5 equals a 5 built from
    // qint64, while the text "5" does not.
    const auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return !id.has_value();
    return id.has_value() && *it == Json(*id);
}

// Counts code points, not UTF-16 units: an emoji stored as a surrogate pair counts as 1, where
// QString::size() would give 2.
qsizetype characters(const QString& s) { return s.toUcs4().size(); }

// Expects text that is already trimmed; a name of spaces alone would otherwise pass.
bool nameFits(const QString& trimmed) {
    const qsizetype n = characters(trimmed);
    return n >= 1 && n <= 255;
}

int listLength(const Json& o, const char* key) {
    const Json& list = jsonread::readList(o, key);
    return list.is_array() ? int(list.size()) : 0;
}

}  // namespace

// ---- Options ----

std::optional<CatalogImportOptions> CatalogImportOptions::fromJson(const Json& data) {
    CatalogImportOptions out;
    out.billing = objectCopy(data, "billing");
    // Returns false only for an object entry without a usable id. A missing list counts as empty,
    // and entries that are not objects are skipped.
    const auto readList = [&data](const char* key, const char* labelKey, QList<CatalogOption>& into) {
        const Json& list = jsonread::readList(data, key);
        if (!list.is_array()) return true;
        for (const Json& e : list) {
            if (!e.is_object()) continue;
            const std::optional<qint64> id = idOf(e, "id");
            if (!id) return false;
            into.push_back({*id, textOf(e, labelKey)});
        }
        return true;
    };
    if (!readList("units", "name", out.units) || !readList("currencies", "code", out.currencies)) return std::nullopt;
    return out;
}

// An absent id and an id that is not in the list both give an empty label.
QString CatalogImportOptions::unitLabel(std::optional<qint64> id) const {
    for (const CatalogOption& o : units)
        if (id && o.id == *id) return o.label;
    return {};
}

QString CatalogImportOptions::currencyLabel(std::optional<qint64> id) const {
    for (const CatalogOption& o : currencies)
        if (id && o.id == *id) return o.label;
    return {};
}

// ---- Line rules ----

bool isPriceText(const QString& normalised) {
    // "12" and "12.50" match; ".5", "12." and "-1" do not, nor does a seventh decimal.
    static const QRegularExpression amount(u"^\\d{1,13}(\\.\\d{1,6})?$"_s);
    return amount.match(normalised).hasMatch();
}

// " 12,5 " becomes "12.5". "1,234.5" becomes "1.234.5", which isPriceText then refuses because of
// the second dot.
QString normalisedPrice(const QString& typed) { return QString(typed).replace(u',', u'.').trimmed(); }

CatalogImportLine CatalogImportLine::fromJson(const Json& line) {
    return fromRaw(std::make_shared<const Json>(line.is_object() ? line : Json::object()));
}

// Anything but an object is replaced by an empty one, so raw_ always holds an object for lines
// made here and the key lookups elsewhere can rely on it.
CatalogImportLine CatalogImportLine::fromJson(Json&& line) {
    return fromRaw(std::make_shared<const Json>(line.is_object() ? std::move(line) : Json::object()));
}

CatalogImportLine CatalogImportLine::fromRaw(JsonPtr raw) {
    CatalogImportLine l;
    l.raw_ = std::move(raw);
    const Json& line = *l.raw_;
    l.name = textOf(line, "name");
    // A line without an action starts undecided: it is not selected, and it needs review.
    l.action = jsonread::readOptText(line, "action").value_or(u"pending"_s);
    l.productId = idOf(line, "product_id");
    l.unitId = idOf(line, "unit_id");
    l.currencyId = idOf(line, "currency_id");
    // Kept optional, so that an absent original name stays distinct from an empty one.
    l.seenName_ = jsonread::readOptText(line, "original_name");
    const Json& list = jsonread::readList(line, "suggestions");
    l.hasSuggestions_ =
        list.is_array() && std::any_of(list.begin(), list.end(), [](const Json& s) { return s.is_object(); });
    const auto warnings = line.find("warnings");
    l.hasWarnings_ = warnings != line.end() && warnings->is_array() && !warnings->empty();
    // The unit and currency ids must be read before this, because the lookup matches rows against
    // them. Without a matching row the price stays empty.
    const int at = l.editablePriceIndex();
    if (at >= 0) l.price = textOf(line.at("sale_prices").at(size_t(at)), "amount");
    return l;
}

bool CatalogImportLine::selected() const { return action == u"create" || action == u"link"; }

Json CatalogImportLine::suggestions() const {
    Json out = Json::array();
    const Json& list = jsonread::readList(*raw_, "suggestions");
    if (list.is_array())
        for (const Json& s : list)
            if (s.is_object()) out.push_back(s);
    return out;
}

bool CatalogImportLine::hasSuggestions() const { return hasSuggestions_; }

bool CatalogImportLine::hasWarnings() const { return hasWarnings_; }

// Gives the first row whose unit and currency both equal the line's, or -1. An absent id matches a
// row where that id is null or missing. It is searched anew on each call because unitId and
// currencyId are public and may have changed since the last one.
int CatalogImportLine::editablePriceIndex() const {
    const auto it = raw_->find("sale_prices");
    if (it == raw_->end() || !it->is_array()) return -1;
    for (size_t i = 0; i < it->size(); ++i) {
        const Json& p = (*it)[i];
        if (p.is_object() && sameId(p, "unit_id", unitId) && sameId(p, "currency_id", currencyId)) return int(i);
    }
    return -1;
}

// This is the row being edited, which need not be the one at index 0; an empty object stands for
// no match.
Json CatalogImportLine::firstPrice() const {
    const int at = editablePriceIndex();
    return at < 0 ? Json::object() : raw_->at("sale_prices").at(size_t(at));
}

// Leaves out just the one edited row. With the line on unit 1 and currency 1, and rows for (1,1),
// (2,1) and (1,1), row 0 is edited and rows 1 and 2 are returned, so a duplicate pair is kept.
Json CatalogImportLine::otherPrices() const {
    Json out = Json::array();
    const auto it = raw_->find("sale_prices");
    if (it == raw_->end() || !it->is_array()) return out;
    const int at = editablePriceIndex();
    for (size_t i = 0; i < it->size(); ++i)
        if (int(i) != at && (*it)[i].is_object()) out.push_back((*it)[i]);
    return out;
}

// The same test as otherPrices, but it stops at the first hit and copies no JSON.
bool CatalogImportLine::hasOtherPrices() const {
    const auto it = raw_->find("sale_prices");
    if (it == raw_->end() || !it->is_array()) return false;
    const int at = editablePriceIndex();
    for (size_t i = 0; i < it->size(); ++i)
        if (int(i) != at && (*it)[i].is_object()) return true;
    return false;
}

// Judges only what the chosen action needs. Lines that are pending or skipped pass whatever they
// hold, and a link needs nothing but its product. A new product needs a fitting name; its price
// may be blank, but a typed one needs both unit and currency and must pass the pattern and the
// decimal check.
bool CatalogImportLine::valid() const {
    if (!selected()) return true;
    if (action == u"link") return productId.has_value();
    if (!nameFits(name.trimmed())) return false;
    if (price.trimmed().isEmpty()) return true;
    if (!unitId || !currencyId) return false;
    const QString norm = normalisedPrice(price);
    return isPriceText(norm) && format::requireTradeDecimal(norm, true).isOk();
}

bool CatalogImportLine::needsReview() const { return action == u"pending" || !valid() || hasWarnings(); }

// Compared with the name as it stands now: if the service saw "Cola" and the name is edited to
// "Cola 1L", this starts to return "Cola".
QString CatalogImportLine::originalName() const { return seenName_ && *seenName_ != name ? *seenName_ : QString(); }

// Builds the values that the patch and the local copy share. Only the keys set here appear, so
// other keys of the raw object, such as local_price, do not reach a patch.
Json CatalogImportLine::editingValues() const {
    Json v = Json::object();
    const std::optional<QString> id = jsonread::readOptText(*raw_, "id");
    v["id"] = id ? Json(id->toStdString()) : Json(nullptr);
    v["action"] = action.toStdString();
    v["name"] = name.trimmed().toStdString();
    const auto barcode = raw_->find("barcode");
    v["barcode"] = barcode == raw_->end() ? Json(nullptr) : *barcode;
    // productId stays in the field when the action changes, but it is written out for a link only.
    v["product_id"] = action == u"link" ? idJson(productId) : Json(nullptr);
    v["unit_id"] = idJson(unitId);
    v["currency_id"] = idJson(currencyId);
    Json prices = Json::array();
    // A blank price leaves the edited row out, which is how clearing the field removes that price.
    if (!price.trimmed().isEmpty()) {
        const Json first = firstPrice();
        // The unit ratio comes from the matching row, so editing the amount does not reset it; a
        // pair without a row gets 1 to 1.
        const auto ratio = [&first](const char* key) {
            const std::optional<QString> t = jsonread::readOptText(first, key);
            return t ? t->toStdString() : std::string("1");
        };
        prices.push_back(Json{{"unit_id", idJson(unitId)},
                              {"currency_id", idJson(currencyId)},
                              {"amount", normalisedPrice(price).toStdString()},
                              {"base_units_numerator", ratio("base_units_numerator")},
                              {"base_units_denominator", ratio("base_units_denominator")}});
    }
    // The edited row goes first and the others follow in their old order, so the list may come out
    // reordered.
    for (const Json& p : otherPrices()) prices.push_back(p);
    v["sale_prices"] = std::move(prices);
    return v;
}

Json CatalogImportLine::toPatch() const {
    Json v = editingValues();
    // A line to be created goes out whole, with no key dropped.
    if (action == u"create") return v;
    // Any other line may hold half-finished input, so a name that does not fit is left out of the
    // patch instead of being sent.
    if (!nameFits(name.trimmed())) v.erase("name");
    const QString norm = normalisedPrice(price);
    // The whole price list is dropped, other rows included, when a typed price cannot be sent. A
    // blank price does not count as unsendable: the list then goes out without the edited row.
    if (!norm.isEmpty() && (!unitId || !currencyId || !isPriceText(norm))) v.erase("sale_prices");
    return v;
}

Json CatalogImportLine::toLocal() const {
    // Starting from the raw object keeps the keys that are not edited here, such as suggestions,
    // warnings and original_name, so the line reads back with them.
    Json out = *raw_;
    const Json edited = editingValues();
    for (const auto& [key, value] : edited.items()) out[key] = value;
    // Holds the text exactly as typed. With "12," in the field, sale_prices gets the normalised
    // "12.", and this key brings back the comma.
    out["local_price"] = price.toStdString();
    return out;
}

void CatalogImportLine::select(bool ticked) {
    if (ticked) {
        // A line with suggestions goes to pending, not create, so ticking it does not count as
        // selected yet: link or create still has to be chosen. It is expanded in both cases.
        action = hasSuggestions() ? u"pending"_s : u"create"_s;
        expanded = true;
    } else {
        action = u"skip"_s;
    }
}

// An absent argument leaves that id as it is. Take unit 1, currency 10 and price "500", then a
// move to currency 20 without a row: the row (1,10,"500") is stored and the price is cleared.
// Moving back to 10 finds that row and shows "500" again.
void CatalogImportLine::changeTuple(std::optional<qint64> unit, std::optional<qint64> currency) {
    // Taken before the ids change, since the end of the method needs to know how things stood on
    // entry.
    const bool hadBoth = unitId && currencyId;
    if (currency && currency != currencyId && hadBoth) {
        const QString norm = normalisedPrice(price);
        // The typed price stays stored under the pair it was typed for; an emptied one drops it.
        if (norm.isEmpty() || isPriceText(norm)) {
            Json raw = *raw_;
            // Must run before the new ids are assigned, because editingValues writes the price
            // under the current pair.
            raw["sale_prices"] = editingValues()["sale_prices"];
            // Copies of a line share the raw object, so a new one is put in place and the other
            // copies keep theirs.
            raw_ = std::make_shared<const Json>(std::move(raw));
        }
    }
    if (unit) unitId = unit;
    if (currency) currencyId = currency;
    const int at = editablePriceIndex();
    if (at >= 0)
        price = textOf(raw_->at("sale_prices").at(size_t(at)), "amount");
    else if (hadBoth)
        price.clear();
}

// ---- Draft ----

CatalogImportDraft CatalogImportDraft::fromJson(Json&& draft, bool local) {
    // The lines are the bulk of a long draft: each is moved into its line, the rest is read as is.
    Json lines;
    // If there is no array, lines stays null; a null Json has size 0 and loops as empty, so the
    // code below needs no extra check.
    if (draft.is_object())
        if (const auto it = draft.find("lines"); it != draft.end() && it->is_array()) {
            lines = std::move(*it);
            *it = Json::array();
        }
    // The lines are already out of the draft and an empty array is in their place, so this reads
    // the other fields only and returns no lines.
    CatalogImportDraft d = fromJson(std::as_const(draft), local);
    d.lines.reserve(qsizetype(lines.size()));
    for (Json& l : lines) {
        if (!l.is_object()) continue;
        // Asked before the move on the next line, which empties l; the price is then read from the
        // line's own raw object. An empty local_price counts too, so a price the owner cleared
        // does not come back.
        const bool hasLocalPrice = local && l.contains("local_price");
        CatalogImportLine line = CatalogImportLine::fromJson(std::move(l));
        if (hasLocalPrice) line.price = textOf(line.raw(), "local_price");
        d.lines.push_back(std::move(line));
    }
    return d;
}

CatalogImportDraft CatalogImportDraft::fromJson(const Json& draft, bool local) {
    CatalogImportDraft d;
    d.id = textOf(draft, "id");
    d.status = jsonread::readOptText(draft, "status").value_or(u"draft"_s);
    d.language = jsonread::readOptText(draft, "language").value_or(u"uz"_s);
    d.version = jsonread::readInt(draft, "version", 1);
    const auto image = draft.is_object() ? draft.find("has_image") : draft.end();
    // Only a JSON true counts; 1 or "true" reads as no image.
    d.hasImage = draft.is_object() && image != draft.end() && image->is_boolean() && image->get<bool>();
    d.billing = objectCopy(draft, "billing");
    d.result = objectCopy(draft, "result");
    const Json& lines = jsonread::readList(draft, "lines");
    if (!lines.is_array()) return d;
    d.lines.reserve(qsizetype(lines.size()));
    for (const Json& l : lines) {
        if (!l.is_object()) continue;
        CatalogImportLine line = CatalogImportLine::fromJson(l);
        if (local && l.contains("local_price")) line.price = textOf(l, "local_price");
        d.lines.push_back(std::move(line));
    }
    return d;
}

int CatalogImportDraft::selectedCount() const {
    return int(std::count_if(lines.begin(), lines.end(), [](const CatalogImportLine& l) { return l.selected(); }));
}

// Counts lines that came with suggestions, whatever action they have now.
int CatalogImportDraft::matchedCount() const {
    return int(
        std::count_if(lines.begin(), lines.end(), [](const CatalogImportLine& l) { return l.hasSuggestions(); }));
}

int CatalogImportDraft::reviewCount() const {
    return int(std::count_if(lines.begin(), lines.end(), [](const CatalogImportLine& l) { return l.needsReview(); }));
}

// Pending lines do not block this, since valid() passes any line that is not selected; one
// selected line is enough as long as no selected line is invalid.
bool CatalogImportDraft::canConfirm() const {
    return !isConfirmed() && selectedCount() >= 1 &&
           std::all_of(lines.begin(), lines.end(), [](const CatalogImportLine& l) { return l.valid(); });
}

// Needs a draft made by fromJson, which sets result to an object even when the answer has none.
int CatalogImportDraft::createdCount() const { return listLength(*result, "created_product_ids"); }
int CatalogImportDraft::linkedCount() const { return listLength(*result, "linked_product_ids"); }

// The keys mirror those fromJson reads. Read the copy back with local set to true, or the typed
// prices in local_price are ignored.
Json CatalogImportDraft::toLocal() const {
    Json out = Json::object();
    out["id"] = id.toStdString();
    out["status"] = status.toStdString();
    out["language"] = language.toStdString();
    out["version"] = version;
    out["has_image"] = hasImage;
    out["billing"] = *billing;
    out["result"] = *result;
    Json list = Json::array();
    for (const CatalogImportLine& l : lines) list.push_back(l.toLocal());
    out["lines"] = std::move(list);
    return out;
}

// ---- Request ids and languages ----

QString newRequestId() {
    // Four 32-bit words give the 16 random bytes of the id.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    auto* b = reinterpret_cast<unsigned char*>(words);
    // The high half of byte 6 becomes 4, the version, and the top two bits of byte 8 become 10,
    // the variant: 0xFF turns into 0x4F and 0xBF.
    b[6] = (b[6] & 0x0F) | 0x40;
    b[8] = (b[8] & 0x3F) | 0x80;
    const QString hex = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(b), 16).toHex());
    // Cuts the 32 hex digits into groups of 8, 4, 4, 4 and 12.
    return hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-' + hex.mid(20);
}

const QList<CatalogLanguage>& catalogLanguages() {
    static const QList<CatalogLanguage> list{
        {u"uz"_s, u"O‘zbekcha"_s}, {u"ru"_s, u"Русский"_s},  {u"en"_s, u"English"_s}, {u"kaa"_s, u"Qaraqalpaqsha"_s},
        {u"kk"_s, u"Қазақша"_s},   {u"ky"_s, u"Кыргызча"_s}, {u"tg"_s, u"Тоҷикӣ"_s},  {u"tr"_s, u"Türkçe"_s}};
    return list;
}

QString initialLanguage(const QString& storedLang) {
    // The code must match exactly, case included.
    for (const CatalogLanguage& l : catalogLanguages())
        if (l.code == storedLang) return storedLang;
    return u"uz"_s;
}

// ---- Failures ----

QString failureCode(const ApiFailure& failure) {
    // A failure may carry no body, or one that is not an object; both give an empty code, which
    // matches none of the known ones.
    if (!failure.raw || !failure.raw->is_object()) return {};
    return textOf(*failure.raw, "message");
}

CatalogImportErrorKind errorKindOf(const ApiFailure& failure) {
    // The message is tested before the status, so a version conflict is recognised whatever status
    // it came with. The cache kind is never returned here; a caller has to pass it to errorText
    // itself.
    if (failureCode(failure) == u"draft_version_changed") return CatalogImportErrorKind::conflict;
    if (failure.statusCode == 403) return CatalogImportErrorKind::permission;
    if (failure.statusCode == 402) return CatalogImportErrorKind::billing;
    return CatalogImportErrorKind::request;
}

bool endsRequestId(const QString& code) {
    return code == u"no_products_found" || code == u"catalog_scan_unavailable" ||
           code == u"scan_failed_use_new_request_id";
}

namespace {
// The service answers some failures with a bare code for a message: said in words instead.
std::optional<QString> catalogCodeText(const QString& code) {
    if (code == u"no_products_found")
        return l10n::tr(u"На фото не найдено товаров. Снимите полку ближе и чётче.",
                        u"Rasmda mahsulot topilmadi. Peshtaxtani yaqinroqdan va aniqroq suratga oling.");
    if (code == u"catalog_scan_unavailable")
        return l10n::tr(u"Распознавание фото сейчас недоступно. Попробуйте позже.",
                        u"Rasmni aniqlash hozir ishlamayapti. Keyinroq urinib ko‘ring.");
    if (code == u"scan_failed_use_new_request_id")
        return l10n::tr(u"Не удалось распознать фото. Повторите сканирование.",
                        u"Rasmni aniqlab bo‘lmadi. Qayta skanerlang.");
    if (code == u"nothing_selected")
        return l10n::tr(u"Не выбрано ни одного товара.", u"Birorta ham mahsulot tanlanmagan.");
    if (code == u"draft_not_found") return l10n::tr(u"Черновик не найден.", u"Qoralama topilmadi.");
    if (code == u"draft_confirmed") return l10n::tr(u"Черновик уже подтверждён.", u"Qoralama allaqachon tasdiqlangan.");
    // Tells errorText that the code is unknown, so it goes on to the message itself.
    return std::nullopt;
}
}  // namespace

QString errorText(CatalogImportErrorKind kind, const QString& message) {
    switch (kind) {
    case CatalogImportErrorKind::conflict:
        return l10n::tr(u"Черновик изменён в другом месте. Ваши правки сохранены на устройстве. Обновление заменит их.",
                        u"Qoralama boshqa joyda o‘zgargan. Sizning tahrirlaringiz telefonda saqlangan. Yangilash "
                        u"ularni almashtiradi.");
    case CatalogImportErrorKind::permission:
        return l10n::tr(u"Доступно только владельцу магазина.", u"Bu amal faqat do‘kon egasi uchun.");
    case CatalogImportErrorKind::billing:
        return l10n::tr(u"Стоимость или баланс изменились. Проверьте новую цену.",
                        u"Narx yoki balans o‘zgardi. Yangilangan narxni tekshiring.");
    case CatalogImportErrorKind::cache:
        return l10n::tr(u"Не удалось сохранить на устройстве. Сохраните черновик перед выходом.",
                        u"Telefonga saqlanmadi. Chiqishdan oldin qoralamani saqlang.");
    // Only this kind uses the message; the others have returned a fixed text by now.
    case CatalogImportErrorKind::request: break;
    }
    // Known codes are tried first, otherwise the bare code would be shown to the user. Any other
    // message is shown as it came, and the general text is left for an empty one.
    if (const std::optional<QString> text = catalogCodeText(message)) return *text;
    if (!message.isEmpty()) return message;
    return l10n::tr(u"Не удалось выполнить. Проверьте соединение и повторите.",
                    u"Bajarilmadi. Aloqani tekshirib qayta urinib ko‘ring.");
}

}  // namespace catalog_import
