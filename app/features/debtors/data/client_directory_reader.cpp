// The directory straight from the parser's events. A shop's whole directory is thousands of rows:
// decoding it into a value first and then walking that value cost half as much again as the
// decoding itself. Every field keeps the rules of ClientDirectory::fromJson over the decoded
// answer: of two equal keys the later wins, null reads as absent, a value of another kind reads
// as its field's fallback.
#include "core/currency/currency_models.h"
#include "core/network/parse_date.h"
#include "core/network/parse_error.h"
#include "features/debtors/data/debtor_models.h"
#include "shared/models/json_parse.h"
#include "shared/models/json_read.h"

#include <string>
#include <vector>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// "other" covers any key not read here; its value is parsed and dropped.
enum class TopKey { other, total, currencyCode, data };

// One entry for each row field that is read. A new one needs its name in rowKeyOf and a case in
// both row() and rowText(), since a value may arrive as a text or as something else.
enum class RowKey {
    other,
    id,
    name,
    phone,
    balance,
    currencyCode,
    endActionDate,
    date,
    createdAt,
    updatedAt,
    latestPurchaseDate,
    imageUrl,
    thumbnailUrl,
    isClientBlocked,
    isDebtLimitOver,
    hasOverdueDebt,
    overdueDays,
    nearestDeadline,
    isBexloraUser,
    preferredCurrencyId,
    enabledCurrencyIds,
    balances,
    installmentBalance,
    openOrderStatus,
};

// The key's field; a switch on the length first, as the lookup runs for every key of every row.
RowKey rowKeyOf(std::string_view key) {
    // The names under a case must have exactly that many bytes, or they are never matched:
    // "phone_number" belongs under 12.
    const auto is = [key](std::string_view name) { return key == name; };
    switch (key.size()) {
    case 2:
        if (is("id")) return RowKey::id;
        break;
    case 4:
        if (is("name")) return RowKey::name;
        if (is("date")) return RowKey::date;
        break;
    case 7:
        if (is("balance")) return RowKey::balance;
        break;
    case 8:
        if (is("balances")) return RowKey::balances;
        break;
    case 9:
        if (is("image_url")) return RowKey::imageUrl;
        break;
    case 10:
        if (is("created_at")) return RowKey::createdAt;
        if (is("updated_at")) return RowKey::updatedAt;
        break;
    case 12:
        if (is("phone_number")) return RowKey::phone;
        if (is("overdue_days")) return RowKey::overdueDays;
        break;
    case 13:
        if (is("currency_code")) return RowKey::currencyCode;
        if (is("thumbnail_url")) return RowKey::thumbnailUrl;
        break;
    case 15:
        if (is("end_action_date")) return RowKey::endActionDate;
        if (is("is_bexlora_user")) return RowKey::isBexloraUser;
        break;
    case 16:
        if (is("has_overdue_debt")) return RowKey::hasOverdueDebt;
        if (is("nearest_deadline")) return RowKey::nearestDeadline;
        break;
    case 17:
        if (is("is_client_blocked")) return RowKey::isClientBlocked;
        if (is("open_order_status")) return RowKey::openOrderStatus;
        break;
    case 18:
        if (is("is_debt_limit_over")) return RowKey::isDebtLimitOver;
        break;
    case 19:
        if (is("installment_balance")) return RowKey::installmentBalance;
        break;
    case 20:
        if (is("latest_purchase_date")) return RowKey::latestPurchaseDate;
        if (is("enabled_currency_ids")) return RowKey::enabledCurrencyIds;
        break;
    case 21:
        if (is("preferred_currency_id")) return RowKey::preferredCurrencyId;
        break;
    default: break;
    }
    return RowKey::other;
}

// A list or object under a row's field, built as a value: only the two fields that are lists.
class ValueBuilder {
public:
    // True from the opening of a list field until its outermost container closes; meanwhile events
    // go here and not to the row.
    bool active() const { return !open_.empty(); }
    // The stack holds pointers into value_. They stay valid because a container gains elements
    // only while it is the innermost open one, so nothing that is still open gets moved.
    void open(bool isObject) { open_.push_back(place(isObject ? Json::object() : Json::array())); }
    // True when the outermost container closed: value() is complete.
    bool close() {
        // Needs an open container; DirectoryEvents asks active() first.
        open_.pop_back();
        return open_.empty();
    }
    // Held until the value arrives. An inner object may overwrite it, as the outer slot was
    // already taken when that object opened: in {"x": {"y": 1}}, "x" is used before "y" comes.
    void key(std::string& k) { key_ = std::move(k); }
    void add(Json v) { place(std::move(v)); }
    const Json& value() const { return value_; }

private:
    // Puts a value where the parse stands and returns its address, so that open() can go on
    // filling a container in place.
    Json* place(Json v) {
        if (open_.empty()) {
            // The outermost container replaces the previous list, so one builder serves all the
            // rows in turn.
            value_ = std::move(v);
            return &value_;
        }
        Json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        // A repeated key finds its existing slot and overwrites it, which keeps the rule that the
        // later wins.
        Json& slot = parent[key_];
        slot = std::move(v);
        return &slot;
    }

    Json value_;
    std::vector<Json*> open_;
    std::string key_;
};

// Depth 1 is the answer's object, 2 its values ("data"'s list), 3 the rows, 4 a row's values.
// Containers anywhere else are passed over, except the row lists the builder takes.
class DirectoryEvents {
public:
    // Limits the memory set aside on the word of "total" alone. An answer that claims 5,000,000
    // reserves nothing and the list grows as rows come.
    static constexpr qint64 maxReserved = 1'000'000;

    // Rows are written straight into the caller's directory, which must outlive this object and is
    // left half filled if parsing stops.
    explicit DirectoryEvents(ClientDirectory& out) : out_(out) {}

    // Tells a refusal for depth from broken JSON, as the parser's result is false for both.
    bool tooDeep = false;

    // Goes the way of other values, so a null also replaces what an earlier equal key had set.
    bool null() { return scalar(Json()); }
    bool boolean(bool v) { return scalar(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return scalar(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return scalar(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) { return scalar(Json(v)); }
    bool binary(Json::binary_t&) { return true; }  // never in JSON text

    // Texts have their own path because a row is mostly texts: at depth 3 the parser's buffer is
    // read directly, with no Json made. A text directly in "data"'s list is at depth 2, matches no
    // branch and is dropped.
    bool string(std::string& v) {
        if (skipFrom_) return true;
        if (builder_.active()) {
            builder_.add(Json(std::move(v)));
            return true;
        }
        if (depth_ == 3 && row_) {
            rowText(v);
        } else if (depth_ == 1 && topObject_) {
            top(Json(std::move(v)));
        }
        return true;
    }

    // Only remembers which field comes next; the value event that follows uses it. Inside a
    // skipped container keys are ignored, so a nested "data" cannot clear the rows.
    bool key(std::string& k) {
        if (skipFrom_) return true;
        if (builder_.active()) {
            builder_.key(k);
        } else if (depth_ == 3) {
            rowKey_ = rowKeyOf(k);
        } else if (depth_ == 1) {
            topKey_ = k == "total"           ? TopKey::total
                      : k == "currency_code" ? TopKey::currencyCode
                      : k == "data"          ? TopKey::data
                                             : TopKey::other;
            // The later "data" wins, whatever it holds.
            if (topKey_ == TopKey::data) out_.rows.clear();
        }
        return true;
    }

    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    // Returning false makes the parser stop and report failure instead of throwing; fromJsonText
    // then raises its own error.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    bool open(bool isObject) {
        // As the transport's decoding: no container inside maxJsonDepth others.
        if (depth_ >= maxJsonDepth) {
            tooDeep = true;
            return false;
        }
        // Counted for skipped containers as well, because close() recognises the end of a skip by
        // its depth.
        ++depth_;
        if (skipFrom_) return true;
        if (builder_.active()) {
            builder_.open(isObject);
            return true;
        }
        switch (depth_) {
        case 1:
            topObject_ = isObject;
            // An answer that is a bare list is passed over whole and gives an empty directory, not
            // an error.
            if (!isObject) skipFrom_ = depth_;
            return true;
        case 2:
            // The list of rows needs no mark here, as its objects are met at depth 3. An object
            // under "data" falls through and is skipped, its rows already cleared by key().
            if (topKey_ == TopKey::data && !isObject) return true;
            // A container under "total" or "currency_code" is a value of the wrong kind; an empty
            // object stands in for it so that the field gets its fallback.
            if (topKey_ != TopKey::data) top(emptyObject());
            break;
        case 3:
            if (isObject) {
                // Filled in place: every object of the list is a row, whatever it holds.
                row_ = &out_.rows.emplace_back();
                return true;
            }
            break;
        case 4:
            // An object under either name is not built; it takes the wrong-kind path below like a
            // container under another field.
            if (!isObject && (rowKey_ == RowKey::balances || rowKey_ == RowKey::enabledCurrencyIds)) {
                builder_.open(false);
                return true;
            }
            // Sets the field to its fallback without building what is skipped. This also
            // overwrites an earlier equal key: "name": "a" followed by "name": [] does not keep
            // "a".
            row(emptyObject());
            break;
        default: break;
        }
        // Reached by containers whose content is not wanted. Events are ignored until the
        // container at this depth closes.
        skipFrom_ = depth_;
        return true;
    }

    bool close() {
        // The depth of the container that ends, taken before the count drops. With a skip begun at
        // 4, inner ends at 6 and 5 change nothing and the one at 4 lifts it.
        const int closing = depth_--;
        if (skipFrom_) {
            if (closing == skipFrom_) skipFrom_ = 0;
            return true;
        }
        if (builder_.active()) {
            // The whole list is ready. rowKey_ still names its field, as keys inside it went to
            // the builder.
            if (builder_.close()) row(builder_.value());
            return true;
        }
        if (closing == 3) row_ = nullptr;
        return true;
    }

    // Values other than texts, sent by depth as in string(): to the builder, the open row or the
    // top level. Loose values in "data"'s list are dropped.
    bool scalar(const Json& v) {
        if (skipFrom_) return true;
        if (builder_.active()) {
            builder_.add(v);
        } else if (depth_ == 3 && row_) {
            row(v);
        } else if (depth_ == 1 && topObject_) {
            top(v);
        }
        return true;
    }

    // Shared by the calls, so passing over a container does not build an object each time.
    static const Json& emptyObject() {
        static const Json empty = Json::object();
        return empty;
    }

    void top(const Json& v) {
        switch (topKey_) {
        case TopKey::total:
            // Null or a value that gives no integer counts as 0.
            out_.total = debtorjson::intOf(v).value_or(0);
            // Usually sent before the rows: room for them at once.
            if (out_.total > out_.rows.capacity() && out_.total <= maxReserved) out_.rows.reserve(out_.total);
            break;
        case TopKey::currencyCode: out_.currencyCode = jsonread::toText(v); break;
        // The rows are handled by key() and open(), so a plain value under "data" adds nothing
        // here.
        case TopKey::data:
        case TopKey::other: break;
        }
    }

    // A row's field from a value of any kind.
    void row(const Json& v) {
        // Requires an open row. It is called at depth 3, or for a container that opens or closes
        // directly inside a row.
        Debtor& d = *row_;
        switch (rowKey_) {
        case RowKey::other: break;
        // A missing id becomes 0, while overdueDays and preferredCurrencyId keep "no value" apart
        // from 0.
        case RowKey::id: d.id = debtorjson::intOf(v).value_or(0); break;
        case RowKey::name: d.name = jsonread::toText(v); break;
        case RowKey::phone: d.phone = jsonread::toText(v); break;
        case RowKey::balance: d.balance = jsonread::toText(v); break;
        case RowKey::currencyCode: d.currencyCode = jsonread::toText(v); break;
        case RowKey::endActionDate: d.endActionDate = parseDate(v); break;
        case RowKey::date: d.date = parseDate(v); break;
        case RowKey::createdAt: d.createdAt = parseDate(v); break;
        case RowKey::updatedAt: d.updatedAt = parseDate(v); break;
        case RowKey::latestPurchaseDate: d.latestPurchaseDate = parseDate(v); break;
        case RowKey::imageUrl: d.imageUrl = jsonread::toText(v); break;
        case RowKey::thumbnailUrl: d.thumbnailUrl = jsonread::toText(v); break;
        case RowKey::isClientBlocked: d.isClientBlocked = debtorjson::isSet(v); break;
        case RowKey::isDebtLimitOver: d.isDebtLimitOver = debtorjson::isSet(v); break;
        case RowKey::hasOverdueDebt: d.hasOverdueDebt = debtorjson::isSet(v); break;
        case RowKey::overdueDays: d.overdueDays = debtorjson::intOf(v); break;
        case RowKey::nearestDeadline: d.nearestDeadline = parseDate(v); break;
        case RowKey::isBexloraUser: d.isBexloraUser = debtorjson::isSet(v); break;
        case RowKey::preferredCurrencyId: d.preferredCurrencyId = debtorjson::intOf(v); break;
        case RowKey::enabledCurrencyIds: d.enabledCurrencyIds = currencyIdsFromJson(v); break;
        case RowKey::balances:
            // An empty list and a value that is no list differ: the first leaves an empty list,
            // the second no list at all. Items that are not objects are left out.
            if (v.is_array()) {
                QList<DebtorBalance> balances;
                for (const Json& item : v)
                    if (item.is_object()) balances.push_back(DebtorBalance::fromJson(item));
                d.balances = std::move(balances);
            } else {
                d.balances.reset();
            }
            break;
        case RowKey::installmentBalance: d.installmentBalance = jsonread::toText(v); break;
        case RowKey::openOrderStatus: d.openOrderStatus = jsonread::toText(v); break;
        }
    }

    // The common case, a text, without making a value of it.
    void rowText(const std::string& s) {
        Debtor& d = *row_;
        const auto text = [&s] { return std::optional<QString>(QString::fromStdString(s)); };
        const auto date = [&s] { return parseDate(QString::fromStdString(s)); };
        // Exactly these two spellings set a flag; "TRUE" and "yes" leave it unset.
        const auto flag = [&s] { return s == "1" || s == "true"; };
        const auto integer = [&s] { return jsonread::integerTextToInt(QString::fromStdString(s)); };
        switch (rowKey_) {
        case RowKey::other: break;
        case RowKey::id: d.id = integer().value_or(0); break;
        case RowKey::name: d.name = text(); break;
        case RowKey::phone: d.phone = text(); break;
        case RowKey::balance: d.balance = text(); break;
        case RowKey::currencyCode: d.currencyCode = text(); break;
        case RowKey::endActionDate: d.endActionDate = date(); break;
        case RowKey::date: d.date = date(); break;
        case RowKey::createdAt: d.createdAt = date(); break;
        case RowKey::updatedAt: d.updatedAt = date(); break;
        case RowKey::latestPurchaseDate: d.latestPurchaseDate = date(); break;
        case RowKey::imageUrl: d.imageUrl = text(); break;
        case RowKey::thumbnailUrl: d.thumbnailUrl = text(); break;
        case RowKey::isClientBlocked: d.isClientBlocked = flag(); break;
        case RowKey::isDebtLimitOver: d.isDebtLimitOver = flag(); break;
        case RowKey::hasOverdueDebt: d.hasOverdueDebt = flag(); break;
        case RowKey::overdueDays: d.overdueDays = integer(); break;
        case RowKey::nearestDeadline: d.nearestDeadline = date(); break;
        case RowKey::isBexloraUser: d.isBexloraUser = flag(); break;
        case RowKey::preferredCurrencyId: d.preferredCurrencyId = integer(); break;
        // A text is not a list, so "1,2" is not split; the field is cleared, as is balances.
        case RowKey::enabledCurrencyIds: d.enabledCurrencyIds.reset(); break;
        case RowKey::balances: d.balances.reset(); break;
        case RowKey::installmentBalance: d.installmentBalance = text(); break;
        case RowKey::openOrderStatus: d.openOrderStatus = text(); break;
        }
    }

    ClientDirectory& out_;
    int depth_ = 0;
    // Kept as a depth and not a flag, so that nested containers inside the skipped one do not end
    // the skip early.
    int skipFrom_ = 0;  // the depth of the container being passed over; 0: none
    bool topObject_ = false;
    TopKey topKey_ = TopKey::other;
    // Set by key() and left alone until the next key of a row, so it is valid when a list under it
    // closes.
    RowKey rowKey_ = RowKey::other;
    Debtor* row_ = nullptr;  // the row being read, the list's last
    ValueBuilder builder_;
};

}  // namespace

// Parses in a single pass and throws ParseError on a refused text; rows read before the failure go
// with the local directory, so callers get a full answer or none.
ClientDirectory ClientDirectory::fromJsonText(std::string_view text) {
    ClientDirectory dir;
    DirectoryEvents events(dir);
    const bool read = Json::sax_parse(text.begin(), text.end(), &events);
    // Asked first, since stopping for depth also makes the parse return false and would otherwise
    // be reported as invalid JSON.
    if (events.tooDeep)
        throw ParseError("the answer is nested deeper than " + std::to_string(maxJsonDepth) + " levels");
    if (!read) throw ParseError("the answer is not valid JSON");
    return dir;
}
