#include "devserver/demo/world.h"

#include "devserver/demo/accounts.h"
#include "devserver/demo/auth.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QUuid>

#include "shared/models/json_io.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

constexpr int savedWorldVersion = 1;

QList<DemoUnit> seededSystemUnits() {
    return {{1, u"dona"_s, u"dona"_s, true},
            {2, u"kilogramm"_s, u"kg"_s, true},
            {3, u"litr"_s, u"l"_s, true},
            {4, u"metr"_s, u"m"_s, true},
            {5, u"quti"_s, QString(), true}};
}

QList<QPair<QString, bool>> seededSellerRights() {
    return {{u"view-statistics"_s, true}, {u"add-debt"_s, true},           {u"add-repayment"_s, true},
            {u"edit-client"_s, true},     {u"view-inventory"_s, true},     {u"sell-from-stock"_s, true},
            {u"scan-to-sell"_s, true},    {u"manage-cash-income"_s, true}, {u"use-chats"_s, false}};
}

// QHash iterates in no fixed order: saved text must not change when the world did not.
template <class K, class V>
QList<K> sortedKeys(const QHash<K, V>& hash) {
    QList<K> keys = hash.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::string utf8(const QString& v) { return v.toStdString(); }
QString qstr(const Json& v) { return QString::fromStdString(v.get<std::string>()); }

Json idList(const QList<qint64>& ids) {
    Json list = Json::array();
    for (qint64 id : ids) list.push_back(id);
    return list;
}
QList<qint64> idsFrom(const Json& list) {
    QList<qint64> ids;
    for (const Json& v : list) ids.push_back(v.get<qint64>());
    return ids;
}

Json shopToJson(const DemoShop& shop) {
    Json units = Json::array();
    for (const DemoUnit& u : shop.units)
        units.push_back(
            Json{{"id", u.id}, {"name", utf8(u.name)}, {"short_name", utf8(u.shortName)}, {"system", u.system}});
    Json parties = Json::object();
    for (auto it = shop.partyCurrencies.begin(); it != shop.partyCurrencies.end(); ++it)
        parties[utf8(it.key())] = idList(*it);
    Json rights = Json::object();
    for (const auto& [key, on] : shop.permissions) rights[utf8(key)] = on;
    return Json{{"id", shop.id},
                {"name", utf8(shop.name)},
                {"address", utf8(shop.address)},
                {"phone", utf8(shop.phone)},
                {"role", utf8(shop.role)},
                {"main_currency", shop.mainCurrency},
                {"enabled", idList(shop.enabled)},
                {"suggested", shop.suggested ? Json(*shop.suggested) : Json()},
                {"party_currencies", parties},
                {"units", units},
                {"permissions", rights}};
}

DemoShop shopFromJson(const Json& j) {
    DemoShop shop;
    shop.id = j.at("id").get<qint64>();
    shop.name = qstr(j.at("name"));
    shop.address = qstr(j.at("address"));
    shop.phone = qstr(j.at("phone"));
    shop.role = qstr(j.at("role"));
    shop.mainCurrency = j.at("main_currency").get<qint64>();
    shop.enabled = idsFrom(j.at("enabled"));
    if (!j.at("suggested").is_null()) shop.suggested = j.at("suggested").get<qint64>();
    for (const auto& [key, ids] : j.at("party_currencies").items())
        shop.partyCurrencies.insert(QString::fromStdString(key), idsFrom(ids));
    for (const Json& u : j.at("units"))
        shop.units.push_back(
            {u.at("id").get<qint64>(), qstr(u.at("name")), qstr(u.at("short_name")), u.at("system").get<bool>()});
    for (const auto& [key, on] : j.at("permissions").items())
        shop.permissions.push_back({QString::fromStdString(key), on.get<bool>()});
    return shop;
}

}  // namespace

DemoWorld::DemoWorld() {
    DemoUser demo;
    demo.id = DemoAuth::demoUserId;
    demo.name = QString::fromUtf8(DemoAuth::demoName);
    demo.phone = QString::fromLatin1(DemoAuth::demoPhone);
    demo.email = QString::fromLatin1(DemoAuth::demoEmail);
    demo.password = QString::fromLatin1(DemoAuth::demoPassword);
    demo.acceptedTerms = true;
    users.insert(demo.id, demo);
    addUser(QString::fromUtf8(DemoAccounts::secondName), QString::fromLatin1(DemoAccounts::secondPhone),
            QString::fromLatin1(DemoAccounts::secondPassword));

    DemoShop owned;
    owned.id = 1;
    owned.name = u"Demo Do'kon"_s;
    owned.address = u"Toshkent, Chilonzor 9"_s;
    owned.phone = u"+998901234567"_s;
    owned.role = u"OWNER"_s;
    owned.mainCurrency = 1;
    owned.enabled = {1, 2};
    owned.suggested = 4;
    owned.units = seededSystemUnits();
    owned.units.push_back({50, u"qop"_s, QString(), false});
    owned.units.push_back({51, u"Blok"_s, u"blk"_s, false});
    DemoShop served;
    served.id = 2;
    served.name = u"Ulgurji Savdo"_s;
    served.address = u"Samarqand, Registon 4"_s;
    served.phone = u"+998907654321"_s;
    served.role = u"SELLER"_s;
    served.mainCurrency = 2;
    served.enabled = {1, 2, 3};
    served.units = seededSystemUnits();
    served.permissions = seededSellerRights();
    shops = {owned, served};
}

DemoUser* DemoWorld::userByPhone(const QString& phone) {
    for (DemoUser& u : users)
        if (u.phone == phone) return &u;
    return nullptr;
}

DemoUser* DemoWorld::userByEmail(const QString& email) {
    for (DemoUser& u : users)
        if (!email.isEmpty() && u.email.compare(email, Qt::CaseInsensitive) == 0) return &u;
    return nullptr;
}

std::optional<qint64> DemoWorld::userWithPassword(const QString& phone, const QString& password) const {
    for (const DemoUser& u : users)
        if (u.phone == phone && u.password == password) return u.id;
    return std::nullopt;
}

DemoUser& DemoWorld::addUser(const QString& name, const QString& phone, const QString& password) {
    DemoUser u;
    u.id = nextUserId++;
    u.name = name;
    u.phone = phone;
    u.password = password;
    return users.insert(u.id, u).value();
}

QString DemoWorld::issueToken(qint64 userId) {
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    tokens.insert(token, userId);
    return token;
}

DemoShop* DemoWorld::shop(qint64 id) {
    for (DemoShop& s : shops)
        if (s.id == id) return &s;
    return nullptr;
}

QByteArray DemoWorld::save() const {
    Json j;
    j["version"] = savedWorldVersion;
    Json userList = Json::array();
    for (qint64 id : sortedKeys(users)) {
        const DemoUser& u = users[id];
        userList.push_back(Json{{"id", u.id},
                                {"name", utf8(u.name)},
                                {"phone", utf8(u.phone)},
                                {"email", utf8(u.email)},
                                {"password", utf8(u.password)},
                                {"accepted_terms", u.acceptedTerms}});
    }
    j["users"] = userList;
    j["next_user_id"] = nextUserId;
    Json tokenMap = Json::object();
    for (const QString& t : sortedKeys(tokens)) tokenMap[utf8(t)] = tokens[t];
    j["tokens"] = tokenMap;
    Json codeMap = Json::object();
    for (const QString& to : sortedKeys(codes)) codeMap[utf8(to)] = utf8(codes[to]);
    j["codes"] = codeMap;
    Json pending = Json::object();
    for (const QString& t : sortedKeys(registrations)) {
        const DemoRegistration& p = registrations[t];
        pending[utf8(t)] = Json{{"name", utf8(p.name)}, {"phone", utf8(p.phone)}, {"password", utf8(p.password)}};
    }
    j["registrations"] = pending;
    Json langs = Json::object();
    for (qint64 id : sortedKeys(languages)) langs[std::to_string(id)] = utf8(languages[id]);
    j["languages"] = langs;
    Json answers = Json::object();
    for (qint64 id : sortedKeys(quizAnswers)) {
        const QByteArray& text = quizAnswers[id];
        answers[std::to_string(id)] = Json::parse(text.begin(), text.end(), nullptr, false);
    }
    j["quiz_answers"] = answers;
    Json links = Json::object();
    for (const QString& code : sortedKeys(linkCodes)) links[utf8(code)] = linkCodes[code];
    j["link_codes"] = links;
    Json primaries = Json::object();
    for (qint64 id : sortedKeys(primaryOf)) primaries[std::to_string(id)] = primaryOf[id];
    j["primary_of"] = primaries;
    Json shopList = Json::array();
    for (const DemoShop& s : shops) shopList.push_back(shopToJson(s));
    j["shops"] = shopList;
    j["next_unit_id"] = nextUnitId;
    j["next_upload_id"] = nextUploadId;
    return QByteArray::fromStdString(j.dump(2));
}

bool DemoWorld::restore(const QByteArray& saved, QString* error) {
    const Json j = Json::parse(saved.begin(), saved.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        if (error) *error = u"not JSON"_s;
        return false;
    }
    // Read into a fresh world first: a half-read file must not leave a half-replaced one.
    DemoWorld next;
    try {
        if (j.at("version").get<int>() != savedWorldVersion) {
            if (error) *error = u"saved by another version of the demo service"_s;
            return false;
        }
        next.users.clear();
        for (const Json& u : j.at("users")) {
            DemoUser user;
            user.id = u.at("id").get<qint64>();
            user.name = qstr(u.at("name"));
            user.phone = qstr(u.at("phone"));
            user.email = qstr(u.at("email"));
            user.password = qstr(u.at("password"));
            user.acceptedTerms = u.at("accepted_terms").get<bool>();
            next.users.insert(user.id, user);
        }
        next.nextUserId = j.at("next_user_id").get<qint64>();
        for (const auto& [t, id] : j.at("tokens").items())
            next.tokens.insert(QString::fromStdString(t), id.get<qint64>());
        for (const auto& [to, code] : j.at("codes").items()) next.codes.insert(QString::fromStdString(to), qstr(code));
        for (const auto& [t, p] : j.at("registrations").items())
            next.registrations.insert(QString::fromStdString(t),
                                      {qstr(p.at("name")), qstr(p.at("phone")), qstr(p.at("password"))});
        for (const auto& [id, lang] : j.at("languages").items()) next.languages.insert(std::stoll(id), qstr(lang));
        for (const auto& [id, answer] : j.at("quiz_answers").items())
            next.quizAnswers.insert(std::stoll(id), QByteArray::fromStdString(answer.dump()));
        for (const auto& [code, id] : j.at("link_codes").items())
            next.linkCodes.insert(QString::fromStdString(code), id.get<qint64>());
        for (const auto& [id, primary] : j.at("primary_of").items())
            next.primaryOf.insert(std::stoll(id), primary.get<qint64>());
        next.shops.clear();
        for (const Json& s : j.at("shops")) next.shops.push_back(shopFromJson(s));
        next.nextUnitId = j.at("next_unit_id").get<qint64>();
        next.nextUploadId = j.at("next_upload_id").get<qint64>();
    } catch (const std::exception& e) {
        if (error) *error = QString::fromStdString(e.what());
        return false;
    }
    next.file_ = file_;
    next.written_ = written_;
    *this = std::move(next);
    return true;
}

bool DemoWorld::keepIn(const QString& path, QString* error) {
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            if (error) *error = file.errorString();
            return false;
        }
        const QByteArray saved = file.readAll();
        if (!restore(saved, error)) return false;
        written_ = saved;
    }
    file_ = path;
    commit();
    return true;
}

void DemoWorld::commit() {
    if (file_.isEmpty()) return;
    const QByteArray now = save();
    if (now == written_) return;
    QSaveFile out(file_);
    if (!out.open(QIODevice::WriteOnly)) {
        qWarning("demo service: cannot write %s: %s", qPrintable(file_), qPrintable(out.errorString()));
        return;
    }
    // It holds the demo's passwords and tokens.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(now);
    if (out.commit())
        written_ = now;
    else
        qWarning("demo service: cannot write %s: %s", qPrintable(file_), qPrintable(out.errorString()));
}

}  // namespace devserver
