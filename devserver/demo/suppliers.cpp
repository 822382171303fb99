#include "devserver/demo/suppliers.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

std::string suppliersU8(const QString& s) { return s.toStdString(); }
Json suppliersTextOrNull(const QString& s) { return s.isEmpty() ? Json() : Json(suppliersU8(s)); }
std::string suppliersDecimal(double v) { return QString::number(v, 'f', 2).toStdString(); }

QString suppliersDigits(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (c.isDigit()) out += c;
    return out;
}

// A search of digits (in any phone spacing) looks in the phone, any other in the name.
bool suppliersMatch(const DemoSupplierRow& row, const QString& search) {
    if (search.isEmpty()) return true;
    static const QRegularExpression phoneLike(u"^[0-9+()\\s-]+$"_s);
    if (phoneLike.match(search).hasMatch()) return suppliersDigits(row.phone).contains(suppliersDigits(search));
    return row.name.contains(search, Qt::CaseInsensitive);
}

Json suppliersRowJson(const DemoSupplierRow& row, qint64 currencyId, bool withBalances) {
    Json j{{"id", row.id},
           {"name", suppliersU8(row.name)},
           {"phone_number", suppliersTextOrNull(row.phone)},
           {"address", suppliersTextOrNull(row.address)},
           {"image_url", nullptr},
           {"total_amount", suppliersDecimal(row.balances.value(currencyId))},
           {"currency_code", demoCurrencyCode(currencyId)},
           {"creator_name", suppliersTextOrNull(row.creatorName)},
           {"is_bexlora_user", row.isUser},
           {"unseen_transactions_count", 0}};
    if (withBalances) {
        Json balances = Json::array();
        for (auto it = row.balances.begin(); it != row.balances.end(); ++it)
            balances.push_back(Json{{"currency_id", it.key()},
                                    {"currency_code", demoCurrencyCode(it.key())},
                                    {"balance", suppliersDecimal(it.value())}});
        j["balances"] = balances;
    }
    return j;
}

}  // namespace

Reply demoSuppliersList(const Request& r, QList<DemoSupplierRow> rows, qint64 mainCurrency) {
    const QString search = r.queryValue(u"search"_s).trimmed();
    const qint64 currencyId = demoId(r.queryValue(u"currency_id"_s)).value_or(mainCurrency);
    const QString includeBalances = r.queryValue(u"include_balances"_s);
    const bool withBalances = includeBalances == u"true" || includeBalances == u"1";
    const QString sort = r.queryValue(u"sort"_s);

    QList<DemoSupplierRow> matched;
    for (DemoSupplierRow& row : rows)
        if (suppliersMatch(row, search)) matched.push_back(std::move(row));
    const auto amount = [currencyId](const DemoSupplierRow& row) { return row.balances.value(currencyId); };
    if (sort == u"alphabetical")
        std::stable_sort(matched.begin(), matched.end(), [](const DemoSupplierRow& a, const DemoSupplierRow& b) {
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        });
    else if (sort == u"total_amount_desc")
        std::stable_sort(matched.begin(), matched.end(),
                         [&](const DemoSupplierRow& a, const DemoSupplierRow& b) { return amount(a) > amount(b); });
    else if (sort == u"total_amount_asc")
        std::stable_sort(matched.begin(), matched.end(),
                         [&](const DemoSupplierRow& a, const DemoSupplierRow& b) { return amount(a) < amount(b); });

    const DemoPage page = demoPage(r, 15, 100);
    const Json data = page.items(
        matched.size(), [&](qsizetype at) { return suppliersRowJson(matched.at(at), currencyId, withBalances); });
    return Reply::json(200, Json{{"data", data}, {"meta", page.meta(matched.size())}});
}

}  // namespace devserver
