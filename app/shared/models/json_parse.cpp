#include "shared/models/json_parse.h"

#include "shared/models/json_io.h"

#include <locale.h>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Builds the tree bottom-up: a container's members wait on one flat stack until it closes, and
// it is then made at its full size. Grown member by member, as the library's own builder grows
// it, an object copies its members whole (keys being const), nested values and all, whenever it
// grows. The depth is checked as containers open, so nothing past the limit is ever built.
class TreeBuilder {
public:
    explicit TreeBuilder(Json& root) : root_(root) {}
    bool tooDeep() const { return tooDeep_; }

    bool null() { return put(Json()); }
    bool boolean(bool v) { return put(Json(v)); }
    bool integer(std::int64_t v) { return put(Json(Json::number_integer_t(v))); }
    bool unsignedInteger(std::uint64_t v) { return put(Json(Json::number_unsigned_t(v))); }
    bool fraction(double v) { return put(Json(v)); }
    bool text(std::string&& v) { return put(Json(std::move(v))); }
    void key(std::string&& k) { keys_.push_back(std::move(k)); }

    bool startObject() { return opens(); }
    bool endObject() {
        const Open open = opens_.back();
        opens_.pop_back();
        Json made(Json::value_t::object);
        Json::object_t& members = made.get_ref<Json::object_t&>();
        const std::size_t n = values_.size() - open.values;
        members.reserve(n);
        // A repeated key keeps its first place and takes its last value, as the library's own
        // parse leaves it.
        std::unordered_map<std::string_view, std::size_t> byKey;
        if (n > manyMembers) byKey.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            std::string& k = keys_[open.keys + i];
            Json& v = values_[open.values + i];
            std::size_t at = members.size();
            if (n <= manyMembers) {
                for (std::size_t j = 0; j < members.size(); ++j)
                    if (members.begin()[std::ptrdiff_t(j)].first == k) {
                        at = j;
                        break;
                    }
            } else if (const auto seen = byKey.find(k); seen != byKey.end()) {
                at = seen->second;
            }
            if (at < members.size()) {
                members.begin()[std::ptrdiff_t(at)].second = std::move(v);
                continue;
            }
            members.emplace_back(std::move(k), std::move(v));
            // The key now lives in the object, made at its full size: it does not move again.
            if (n > manyMembers) byKey.emplace(members.back().first, at);
        }
        values_.resize(open.values);
        keys_.resize(open.keys);
        return put(std::move(made));
    }
    bool startArray() { return opens(); }
    bool endArray() {
        const Open open = opens_.back();
        opens_.pop_back();
        Json made(Json::value_t::array);
        Json::array_t& items = made.get_ref<Json::array_t&>();
        items.reserve(values_.size() - open.values);
        for (std::size_t i = open.values; i < values_.size(); ++i) items.push_back(std::move(values_[i]));
        values_.resize(open.values);
        return put(std::move(made));
    }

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

// JSON as the library reads it: the same values and the same refusals (json_read_fuzz holds the
// two together), in one pass over the bytes. The library's reader takes each byte through a
// call, a copy into its token and a copy for its error messages: about half of the parse of a
// long answer. A leading byte order mark is skipped; UTF-8 must be well formed; integers that
// fit stay integers, the rest are read correctly rounded.
class Reader {
public:
    Reader(std::string_view text, TreeBuilder& out) : p_(text.data()), end_(text.data() + text.size()), out_(out) {}

    bool read() {
        if (p_ != end_ && uchar(*p_) == 0xEF) {
            if (end_ - p_ < 3 || uchar(p_[1]) != 0xBB || uchar(p_[2]) != 0xBF) return false;
            p_ += 3;
        }
        skipSpace();
        if (!value()) return false;
        skipSpace();
        // A NUL byte ends the text for the library's reader, as it would a C string.
        return p_ == end_ || *p_ == '\0';
    }

private:
    using uchar = unsigned char;

    static bool digit(char c) { return c >= '0' && c <= '9'; }
    static bool within(uchar c, uchar low, uchar high) { return c >= low && c <= high; }

    void skipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }
    bool word(std::string_view w) {
        if (std::size_t(end_ - p_) < w.size() || std::memcmp(p_, w.data(), w.size()) != 0) return false;
        p_ += w.size();
        return true;
    }

    bool value() {
        if (p_ == end_) return false;
        switch (*p_) {
        case '{': return object();
        case '[': return array();
        case '"': {
            std::string s;
            return quoted(s) && out_.text(std::move(s));
        }
        case 't': return word("true") && out_.boolean(true);
        case 'f': return word("false") && out_.boolean(false);
        case 'n': return word("null") && out_.null();
        default: return number();
        }
    }

    bool object() {
        ++p_;
        if (!out_.startObject()) return false;
        skipSpace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return out_.endObject();
        }
        for (;;) {
            if (p_ == end_ || *p_ != '"') return false;
            std::string k;
            if (!quoted(k)) return false;
            out_.key(std::move(k));
            skipSpace();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            skipSpace();
            if (!value()) return false;
            skipSpace();
            if (p_ == end_) return false;
            if (*p_ == '}') {
                ++p_;
                return out_.endObject();
            }
            if (*p_ != ',') return false;
            ++p_;
            skipSpace();
        }
    }

    bool array() {
        ++p_;
        if (!out_.startArray()) return false;
        skipSpace();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return out_.endArray();
        }
        for (;;) {
            if (!value()) return false;
            skipSpace();
            if (p_ == end_) return false;
            if (*p_ == ']') {
                ++p_;
                return out_.endArray();
            }
            if (*p_ != ',') return false;
            ++p_;
            skipSpace();
        }
    }

    // One well-formed UTF-8 sequence of two to four bytes at p_, which moves past it.
    bool sequence() {
        const uchar lead = uchar(*p_);
        const std::ptrdiff_t left = end_ - p_;
        const auto next = [this](int i, uchar low = 0x80, uchar high = 0xBF) {
            return within(uchar(p_[i]), low, high);
        };
        int length = 0;
        bool second = false;
        if (within(lead, 0xC2, 0xDF)) {
            length = 2;
            second = left >= 2 && next(1);
        } else if (within(lead, 0xE0, 0xEF)) {
            // No overlong forms, no surrogates.
            length = 3;
            second = left >= 3 && (lead == 0xE0 ? next(1, 0xA0) : lead == 0xED ? next(1, 0x80, 0x9F) : next(1));
        } else if (within(lead, 0xF0, 0xF4)) {
            // No overlong forms, nothing past U+10FFFF.
            length = 4;
            second = left >= 4 && (lead == 0xF0 ? next(1, 0x90) : lead == 0xF4 ? next(1, 0x80, 0x8F) : next(1));
        }
        if (!second) return false;
        for (int i = 2; i < length; ++i)
            if (!next(i)) return false;
        p_ += length;
        return true;
    }

    int hex4() {
        if (end_ - p_ < 4) return -1;
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = p_[i];
            const int d = digit(c)               ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0) return -1;
            v = v * 16 + d;
        }
        p_ += 4;
        return v;
    }

    static void append(std::string& s, char32_t u) {
        if (u < 0x80) {
            s += char(u);
        } else if (u < 0x800) {
            s += char(0xC0 | (u >> 6));
            s += char(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            s += char(0xE0 | (u >> 12));
            s += char(0x80 | ((u >> 6) & 0x3F));
            s += char(0x80 | (u & 0x3F));
        } else {
            s += char(0xF0 | (u >> 18));
            s += char(0x80 | ((u >> 12) & 0x3F));
            s += char(0x80 | ((u >> 6) & 0x3F));
            s += char(0x80 | (u & 0x3F));
        }
    }

    // The escape after a backslash at p_, spelled onto s.
    bool escape(std::string& s) {
        ++p_;
        if (p_ == end_) return false;
        switch (*p_++) {
        case '"': s += '"'; return true;
        case '\\': s += '\\'; return true;
        case '/': s += '/'; return true;
        case 'b': s += '\b'; return true;
        case 'f': s += '\f'; return true;
        case 'n': s += '\n'; return true;
        case 'r': s += '\r'; return true;
        case 't': s += '\t'; return true;
        case 'u': break;
        default: return false;
        }
        const int unit = hex4();
        if (unit < 0 || within16(unit, 0xDC00, 0xDFFF)) return false;
        if (!within16(unit, 0xD800, 0xDBFF)) {
            append(s, char32_t(unit));
            return true;
        }
        // A high surrogate stands only before a low one.
        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
        p_ += 2;
        const int low = hex4();
        if (low < 0 || !within16(low, 0xDC00, 0xDFFF)) return false;
        append(s, char32_t(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
        return true;
    }
    static bool within16(int u, int low, int high) { return u >= low && u <= high; }

    // A string at p_ (its opening quote) into s; p_ is left past its closing quote. Runs without
    // escapes are taken whole.
    bool quoted(std::string& s) {
        ++p_;
        const char* run = p_;
        for (;;) {
            while (p_ != end_) {
                const uchar c = uchar(*p_);
                if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
                ++p_;
            }
            if (p_ == end_) return false;
            const uchar c = uchar(*p_);
            if (c == '"') {
                s.append(run, p_);
                ++p_;
                return true;
            }
            if (c >= 0x80) {
                if (!sequence()) return false;
                continue;
            }
            // Control characters only escaped.
            if (c != '\\') return false;
            s.append(run, p_);
            if (!escape(s)) return false;
            run = p_;
        }
    }

    bool number() {
        const char* from = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_) return false;
        if (*p_ == '0') {
            ++p_;
        } else if (within(uchar(*p_), '1', '9')) {
            while (p_ != end_ && digit(*p_)) ++p_;
        } else {
            return false;
        }
        bool whole = true;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            if (p_ == end_ || !digit(*p_)) return false;
            while (p_ != end_ && digit(*p_)) ++p_;
            whole = false;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !digit(*p_)) return false;
            while (p_ != end_ && digit(*p_)) ++p_;
            whole = false;
        }
        // An integer too long for 64 bits is read as a fraction, as the library reads it.
        if (whole && negative) {
            std::int64_t v = 0;
            const auto [at, error] = std::from_chars(from, p_, v);
            if (error == std::errc() && at == p_) return out_.integer(v);
        } else if (whole) {
            std::uint64_t v = 0;
            const auto [at, error] = std::from_chars(from, p_, v);
            if (error == std::errc() && at == p_) return out_.unsignedInteger(v);
        }
        double v = 0;
        const auto [at, error] = std::from_chars(from, p_, v);
        if (error != std::errc() || at != p_) {
            // Out of range: rounded as the C library rounds it, whatever the locale.
            static const locale_t plain = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
            const std::string spelled(from, p_);
            v = strtod_l(spelled.c_str(), nullptr, plain);
        }
        // Too large for a fraction: refused, as by the library.
        return std::isfinite(v) && out_.fraction(v);
    }

    const char* p_;
    const char* end_;
    TreeBuilder& out_;
};

}  // namespace

std::optional<Json> parseJson(std::string_view text, QString* why) {
    Json value;
    TreeBuilder builder(value);
    const bool parsed = Reader(text, builder).read();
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
