#include "features/ai_support/data/ai_support_actions.h"

#include "shared/format/number_text.h"
#include "shared/models/json_io.h"
#include "shared/models/json_read.h"

#include <QtCore/QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace ai_support {

namespace {

const Json& emptyObject() {
    static const Json empty = Json::object();
    return empty;
}

std::optional<QString> textOf(const Json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

bool isNavigateAction(const QString& a) {
    static const QStringList known{u"create_client"_s,   u"add_debt"_s,       u"open_client"_s,
                                   u"create_supplier"_s, u"create_product"_s, u"import_clients"_s};
    return known.contains(a);
}

}  // namespace

std::optional<qint64> aiReadInt(const Json& value) {
    if (value.is_number()) return jsonread::numberToInt(value);
    if (value.is_string()) return jsonread::integerTextToInt(QString::fromStdString(value.get<std::string>()));
    return std::nullopt;
}

std::optional<double> aiReadNumber(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return std::nullopt;
    // An integer or a decimal with a point; "1 500" and "1e3" are no numbers here.
    static const QRegularExpression number(u"^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"_s);
    const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
    if (!number.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

std::optional<double> aiActionAmount(const Json& value) {
    std::optional<double> n;
    if (value.is_number()) {
        n = value.get<double>();
    } else if (value.is_string()) {
        QString text = QString::fromStdString(value.get<std::string>());
        text.removeIf([](QChar c) { return c.isSpace(); });
        n = format::parseNumberLiteral(text);
    }
    if (!n || !std::isfinite(*n) || *n <= 0) return std::nullopt;
    return n;
}

std::optional<QString> aiActionText(const Json& value) {
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
        if (text.isEmpty()) return std::nullopt;
        return text;
    }
    if (value.is_number_integer()) return format::integerText(value.get<qint64>());
    if (value.is_number_unsigned()) return QString::number(value.get<quint64>());
    if (value.is_number_float()) return format::plainNumberText(value.get<double>());
    return std::nullopt;
}

const Json& AiChatAction::paramsJson() const { return params ? *params : emptyObject(); }

namespace {

const Json& paramOf(const Json& params, const char* key) {
    static const Json none;
    auto it = params.find(key);
    return it == params.end() ? none : *it;
}

}  // namespace

std::optional<QString> AiChatAction::textParam(const char* key) const {
    return aiActionText(paramOf(paramsJson(), key));
}

std::optional<double> AiChatAction::amountParam(const char* key) const {
    return aiActionAmount(paramOf(paramsJson(), key));
}

std::optional<double> AiChatAction::productPrice() const {
    const Json& price = paramOf(paramsJson(), "price");
    return price.is_null() ? amountParam("sale_price") : aiActionAmount(price);
}

std::optional<qint64> AiChatAction::shopId() const {
    const std::optional<double> shop = amountParam("shop_id");
    // 2^63 and above hold no id: the cast would not be defined.
    if (!shop || *shop < 1 || *shop >= 9223372036854775808.0) return std::nullopt;
    return qint64(*shop);
}

std::optional<qint64> AiChatAction::clientId() const {
    const Json& p = paramsJson();
    auto it = p.find("client_id");
    return it == p.end() ? std::nullopt : aiReadInt(*it);
}

std::optional<AiChatAction> AiChatAction::tryParse(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto type = textOf(value, "type");
    const auto label = textOf(value, "label");
    if (!type || !label || label->trimmed().isEmpty()) return std::nullopt;
    AiChatAction out;
    out.type = *type;
    out.label = label->trimmed();
    if (*type == u"review_import") {
        auto it = value.find("draft_id");
        if (it == value.end()) return std::nullopt;
        QString draft;
        if (it->is_string())
            draft = QString::fromStdString(it->get<std::string>());
        else if (it->is_number())
            draft = jsonread::numberText(*it);
        if (draft.isEmpty()) return std::nullopt;
        out.draftId = draft;
        out.params = std::make_shared<const Json>(Json::object());
        return out;
    }
    if (*type != u"navigate") return std::nullopt;
    const auto action = textOf(value, "action");
    if (!action || !isNavigateAction(*action)) return std::nullopt;
    auto params = value.find("params");
    out.action = *action;
    out.params = std::make_shared<const Json>(params != value.end() && params->is_object() ? *params : Json::object());
    if (*action == u"add_debt" || *action == u"open_client")
        if (out.clientId().value_or(0) < 1) return std::nullopt;
    return out;
}

QList<AiChatAction> AiChatAction::listFrom(const Json& value) {
    QList<AiChatAction> out;
    if (!value.is_array()) return out;
    for (const Json& item : value) {
        if (auto a = tryParse(item)) out.push_back(std::move(*a));
        if (out.size() == 3) break;
    }
    return out;
}

std::optional<AiCharge> AiCharge::tryParse(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto feature = textOf(value, "feature");
    const auto source = textOf(value, "source");
    if (!feature || !source) return std::nullopt;
    AiCharge out;
    out.feature = *feature;
    out.source = *source;
    if (auto c = textOf(value, "currency"); c && !c->isEmpty()) out.currency = *c;
    if (auto it = value.find("units"); it != value.end()) out.units = aiReadInt(*it).value_or(0);
    if (auto it = value.find("amount"); it != value.end()) out.amount = aiReadNumber(*it).value_or(0);
    if (auto it = value.find("quota_left"); it != value.end()) out.quotaLeft = aiReadInt(*it);
    return out;
}

QList<AiCharge> AiCharge::listFrom(const Json& value) {
    QList<AiCharge> out;
    if (!value.is_array()) return out;
    for (const Json& item : value)
        if (auto c = tryParse(item)) out.push_back(std::move(*c));
    return out;
}

std::optional<AiImportSuggestion> AiImportSuggestion::tryParse(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    return AiImportSuggestion{textOf(value, "stock_mode"), textOf(value, "reason")};
}

}  // namespace ai_support
