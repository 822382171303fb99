#include "shared/models/json_parse.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// The library's own tree builder, stopped at the first container past the limit, so nothing
// deep is ever built. Its parse callbacks would do the same, but they cost every key and value
// a call and a copy: a quarter more than the plain parse on a long answer.
class DepthLimitedBuilder {
public:
    explicit DepthLimitedBuilder(Json& root) : tree_(root, false) {}
    bool tooDeep() const { return tooDeep_; }

    bool null() { return tree_.null(); }
    bool boolean(bool v) { return tree_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return tree_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return tree_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& text) { return tree_.number_float(v, text); }
    bool string(Json::string_t& v) { return tree_.string(v); }
    bool binary(Json::binary_t& v) { return tree_.binary(v); }
    bool key(Json::string_t& v) { return tree_.key(v); }
    bool start_object(std::size_t n) { return opens() && tree_.start_object(n); }
    bool end_object() {
        --depth_;
        return tree_.end_object();
    }
    bool start_array(std::size_t n) { return opens() && tree_.start_array(n); }
    bool end_array() {
        --depth_;
        return tree_.end_array();
    }
    bool parse_error(std::size_t at, const std::string& token, const nlohmann::detail::exception& e) {
        return tree_.parse_error(at, token, e);
    }

private:
    bool opens() {
        if (++depth_ <= maxJsonDepth) return true;
        tooDeep_ = true;
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<Json> tree_;
    int depth_ = 0;  // the containers open, the one starting included
    bool tooDeep_ = false;
};

}  // namespace

std::optional<Json> parseJson(std::string_view text, QString* why) {
    Json value;
    DepthLimitedBuilder builder(value);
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
