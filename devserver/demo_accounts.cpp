/*
 * Adds a second account to the demo sign-in and the routes that tie accounts together under one
 * primary. A signed-in account asks for a link code, and an account that signs in with that code
 * is recorded as linked to the code's primary; other routes list, promote or end those links. The
 * handlers share one LinkState and take identities from DemoAuth. These routes have to be
 * installed after those of installDemoAuth, because both register POST login and the route added
 * last wins.
 */
#include "devserver/demo_accounts.h"

#include "devserver/demo_auth.h"
#include "devserver/fake_server.h"

#include <QtCore/QHash>
#include <QtCore/QRandomGenerator>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

QString text(const Json& body, const char* key) {
    if (!body.is_object()) return {};
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

Reply unauthenticated() { return Reply::json(401, Json{{"message", "Unauthenticated."}}); }

struct LinkState {
    QHash<QString, qint64> codes;    // link code -> the account that asked for it
    QHash<qint64, qint64> primaryOf;  // linked account -> its primary account
};

// An account with no entry is its own primary, so an unlinked user needs no record.
qint64 primaryFor(const LinkState& st, qint64 userId) { return st.primaryOf.value(userId, userId); }

}  // namespace

void installDemoAccounts(FakeServer& server, std::shared_ptr<DemoAuth> auth) {
    auth->addUser(QString::fromUtf8(DemoAccounts::secondName), QString::fromLatin1(DemoAccounts::secondPhone),
                  QString::fromLatin1(DemoAccounts::secondPassword));
    auto st = std::make_shared<LinkState>();

    server.handle("POST", u"api/mobile/linked-accounts/link-code"_s, [auth, st](const Request& r) {
        const std::optional<qint64> id = auth->userIdOf(r);
        if (!id) return unauthenticated();
        // The upper bound is exclusive, so the code has six digits, 100000 to 999999.
        const QString code = QString::number(QRandomGenerator::global()->bounded(100000, 1000000));
        // Stores the asker's primary, not the asker: if 100 is linked to 1, a code requested by
        // 100 links the next account to 1.
        st->codes.insert(code, primaryFor(*st, *id));
        return Reply::json(200, Json{{"data", {{"code", code.toStdString()}, {"expires_in", 300}}}});
    });

    // A sign-in that carries a link code also links the account to the code's primary.
    server.handle("POST", u"api/mobile/login"_s, [auth, st](const Request& r) {
        const Json body = r.json();
        if (!body.is_object() || !body.contains("link_code")) return auth->login(r);
        const std::optional<qint64> id = auth->checkPassword(text(body, "phone_number"), text(body, "password"));
        if (!id) return auth->login(r);  // the ordinary wrong-password answer
        // The token is made before the code is looked up, so a bad link code still signs the user
        // in and is reported in link_error.
        Json data = auth->signInData(*id);
        const auto code = st->codes.constFind(text(body, "link_code"));
        if (code == st->codes.constEnd()) {
            data["linked"] = false;
            data["link_error"] = "link_code_invalid";
        } else {
            // Copied first, because erasing the entry ends the iterator; the erase makes a code
            // good for one use.
            const qint64 primary = *code;
            st->codes.erase(code);
            if (primary != *id) st->primaryOf.insert(*id, primary);
            data["linked"] = primary != *id;
            if (primary == *id) data["link_error"] = "same_account";
        }
        return Reply::json(200, Json{{"data", data}});
    });

    server.handle("GET", u"api/mobile/linked-accounts"_s, [auth, st](const Request& r) {
        const std::optional<qint64> id = auth->userIdOf(r);
        if (!id) return unauthenticated();
        const qint64 primary = primaryFor(*st, *id);
        Json linked = Json::array();
        for (auto it = st->primaryOf.constBegin(); it != st->primaryOf.constEnd(); ++it)
            if (*it == primary) linked.push_back(it.key());
        return Reply::json(200, Json{{"data", {{"primary_user_id", primary}, {"linked_user_ids", linked}}}});
    });

    // The caller takes over the primary role of the account that left.
    server.handle("POST", u"api/mobile/linked-accounts/promote"_s, [auth, st](const Request& r) {
        const std::optional<qint64> id = auth->userIdOf(r);
        if (!id) return unauthenticated();
        const Json body = r.json();
        const auto field = body.is_object() ? body.find("previous_primary_id") : body.end();
        // 0 stands for a missing or non-integer field; demo user ids are 1 and 100 upwards, so no
        // link then matches and nothing is repointed.
        const qint64 former = body.is_object() && field != body.end() && field->is_number_integer() ? field->get<qint64>() : 0;
        // With links 100 to 1 and 101 to 1, a call by 100 naming 1 drops the first here, and the
        // loop turns the second into 101 to 100.
        st->primaryOf.remove(*id);
        for (auto it = st->primaryOf.begin(); it != st->primaryOf.end(); ++it)
            if (*it == former) *it = *id;
        st->primaryOf.remove(*id);
        return Reply::json(200, Json{{"data", {{"primary_user_id", *id}}}});
    });

    server.handle("DELETE", u"api/mobile/linked-accounts/{id}"_s, [auth, st](const Request& r) {
        const std::optional<qint64> id = auth->userIdOf(r);
        if (!id) return unauthenticated();
        const qint64 other = r.params.value(u"id"_s).toLongLong();
        // Either side of a link may end it.
        if (st->primaryOf.value(other) == *id) st->primaryOf.remove(other);
        else if (st->primaryOf.value(*id) == other) st->primaryOf.remove(*id);
        return Reply::json(200, Json{{"data", {{"success", true}}}});
    });

    server.handle("GET", u"api/mobile/logout"_s, [auth](const Request& r) {
        if (!auth->userIdOf(r)) return unauthenticated();
        // userIdOf has already accepted the header, so the 7 characters cut off are "Bearer ".
        auth->revokeToken(QString::fromLatin1(r.header("Authorization").mid(7)));
        return Reply::json(200, Json{{"data", {{"success", true}}}});
    });
}

}  // namespace devserver
