#include "shared/models/json_parse.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

std::optional<Json> parseJson(std::string_view text, QString* why) {
    bool tooDeep = false;
    // A container past the limit is left out as it is read, so nothing deep is ever built.
    // (depth counts the containers around the one that starts).
    Json::parser_callback_t limit = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
        const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if (!opens || depth < maxJsonDepth) return true;
        tooDeep = true;
        return false;
    };
    Json value = Json::parse(text.begin(), text.end(), limit, false);
    if (tooDeep) {
        if (why) *why = u"nested deeper than "_s + QString::number(maxJsonDepth) + u" levels"_s;
        return std::nullopt;
    }
    if (value.is_discarded()) {
        if (why) *why = u"not valid JSON"_s;
        return std::nullopt;
    }
    return value;
}
