#include "shared/models/json_parse.h"

#include "shared/models/json_io.h"

#include <string_view>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Builds the tree bottom-up: a container's members wait on one flat stack until it closes, and
// it is then made at its full size. The library's own builder grows each object member by member,
// and an object's members (keys being const) are copied whole, nested values and all, whenever
// it grows: a fifth of the parse on a long answer. The depth is checked as containers open, so
// nothing past the limit is ever built.
class FlatTreeBuilder {
public:
    explicit FlatTreeBuilder(Json& root) : root_(root) {}
    bool tooDeep() const { return tooDeep_; }

    bool null() { return put(Json()); }
    bool boolean(bool v) { return put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return put(Json(v)); }
    bool string(Json::string_t& v) { return put(Json(v)); }
    bool binary(Json::binary_t& v) { return put(Json::binary(v)); }
    bool key(Json::string_t& v) {
        keys_.push_back(v);
        return true;
    }
    bool start_object(std::size_t) { return opens(); }
    bool end_object() {
        const Open open = opens_.back();
        opens_.pop_back();
        Json made(Json::value_t::object);
        Json::object_t& members = made.get_ref<Json::object_t&>();
        const std::size_t n = values_.size() - open.values;
        members.reserve(n);
        // A repeated key keeps its first place and takes its last value, as the library's own
        // builder does.
        const auto index = [&members](const std::string& k) -> std::size_t {
            for (std::size_t i = 0; i < members.size(); ++i)
                if (members.begin()[std::ptrdiff_t(i)].first == k) return i;
            return members.size();
        };
        std::unordered_map<std::string_view, std::size_t> byKey;
        if (n > manyMembers) byKey.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            std::string& k = keys_[open.keys + i];
            Json& v = values_[open.values + i];
            std::size_t at = members.size();
            if (n <= manyMembers) {
                at = index(k);
            } else if (const auto seen = byKey.find(k); seen != byKey.end()) {
                at = seen->second;
            }
            if (at < members.size()) {
                members.begin()[std::ptrdiff_t(at)].second = std::move(v);
                continue;
            }
            members.emplace_back(std::move(k), std::move(v));
            // The key now lives in the object, which is made at its full size: no move follows.
            if (n > manyMembers) byKey.emplace(members.back().first, at);
        }
        values_.resize(open.values);
        keys_.resize(open.keys);
        return put(std::move(made));
    }
    bool start_array(std::size_t) { return opens(); }
    bool end_array() {
        const Open open = opens_.back();
        opens_.pop_back();
        Json made(Json::value_t::array);
        Json::array_t& items = made.get_ref<Json::array_t&>();
        items.reserve(values_.size() - open.values);
        for (std::size_t i = open.values; i < values_.size(); ++i) items.push_back(std::move(values_[i]));
        values_.resize(open.values);
        return put(std::move(made));
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    // Above this many members a repeated key is looked up by hash, not by a walk.
    static constexpr std::size_t manyMembers = 32;
    struct Open {
        std::size_t values;  // where its members start on the stacks
        std::size_t keys;
    };

    bool opens() {
        if (opens_.size() >= std::size_t(maxJsonDepth)) {
            tooDeep_ = true;
            return false;
        }
        opens_.push_back({values_.size(), keys_.size()});
        return true;
    }
    bool put(Json&& v) {
        if (opens_.empty())
            root_ = std::move(v);
        else
            values_.push_back(std::move(v));
        return true;
    }

    Json& root_;
    std::vector<Open> opens_;
    std::vector<Json> values_;
    std::vector<std::string> keys_;
    bool tooDeep_ = false;
};

}  // namespace

std::optional<Json> parseJson(std::string_view text, QString* why) {
    Json value;
    FlatTreeBuilder builder(value);
    const bool parsed = Json::sax_parse(text.begin(), text.end(), &builder);
    if (builder.tooDeep()) {
        if (why) *why = u"nested deeper than "_s + QString::number(maxJsonDepth) + u" levels"_s;
        return std::nullopt;
    }
    if (!parsed) {
        if (why) *why = u"not valid JSON"_s;
        return std::nullopt;
    }
    return value;
}
