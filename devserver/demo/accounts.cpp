/*
 * Serves the demo service's account linking on top of one map in the world, primaryOf, which leads
 * from a linked account to its primary. A link code is issued to a signed-in account, and a later
 * sign-in that carries the code adds an entry to the map. The summary, promotion and unlinking
 * routes then read or rewrite those entries, while logout touches only the token table.
 */
#include "devserver/demo/accounts.h"

#include "devserver/demo/auth.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/world.h"

#include <QtCore/QRandomGenerator>

#include <algorithm>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

// An account with no entry is its own primary. With 2 linked to 1, both 1 and 2 give 1.
qint64 primaryAccountFor(const DemoWorld& w, qint64 userId) { return w.primaryOf.value(userId, userId); }

}  // namespace

void installDemoAccounts(DemoKit& kit) {
    kit.signedIn("POST", u"api/mobile/linked-accounts/link-code"_s, [](DemoWorld& w, const Request&, qint64 user) {
        // The upper bound is exclusive, so the code has exactly six digits and no leading zero to
        // lose.
        const QString code = QString::number(QRandomGenerator::global()->bounded(100000, 1000000));
        // The code stands for the caller's primary, so one issued to a linked account joins the
        // newcomer to the same primary instead of starting a chain.
        w.linkCodes.insert(code, primaryAccountFor(w, user));
        return Reply::json(200, Json{{"data", {{"code", code.toStdString()}, {"expires_in", 300}}}});
    });

    // A sign-in that carries a link code also links the account to the code's primary.
    kit.open("POST", u"api/mobile/login"_s, [](DemoWorld& w, const Request& r) {
        const Json body = r.json();
        if (!body.is_object() || !body.contains("link_code")) return demoPasswordSignIn(w, r);
        const std::optional<qint64> id =
            w.userWithPassword(demoField(body, "phone_number"), demoField(body, "password"));
        if (!id) return demoPasswordSignIn(w, r);  // the ordinary wrong-password answer
        // The sign-in data is made before the code is looked at: an unknown code still signs the
        // user in and is reported only in linked and link_error.
        Json data = demoSignInData(w, *id);
        const auto code = w.linkCodes.constFind(demoField(body, "link_code"));
        if (code == w.linkCodes.constEnd()) {
            data["linked"] = false;
            data["link_error"] = "link_code_invalid";
        } else {
            // Copied before the erase, which invalidates the iterator. The code is used up here
            // even when it turns out to belong to the same account.
            const qint64 primary = *code;
            w.linkCodes.erase(code);
            // An account must not be entered as linked to itself, or the summary would list the
            // primary among its own linked accounts.
            if (primary != *id) w.primaryOf.insert(*id, primary);
            data["linked"] = primary != *id;
            if (primary == *id) data["link_error"] = "same_account";
        }
        return Reply::json(200, Json{{"data", data}});
    });

    kit.signedIn("GET", u"api/mobile/linked-accounts"_s, [](DemoWorld& w, const Request&, qint64 user) {
        const qint64 primary = primaryAccountFor(w, user);
        QList<qint64> ids;
        // The map leads from linked to primary, so finding a primary's accounts means scanning its
        // values. The ids are then sorted to give a steady answer.
        for (auto it = w.primaryOf.constBegin(); it != w.primaryOf.constEnd(); ++it)
            if (*it == primary) ids.push_back(it.key());
        std::sort(ids.begin(), ids.end());
        Json linked = Json::array();
        for (qint64 id : ids) linked.push_back(id);
        return Reply::json(200, Json{{"data", {{"primary_user_id", primary}, {"linked_user_ids", linked}}}});
    });

    // The caller takes over the primary role of the account that left.
    kit.signedIn("POST", u"api/mobile/linked-accounts/promote"_s, [](DemoWorld& w, const Request& r, qint64 user) {
        const Json body = r.json();
        const auto field = body.is_object() ? body.find("previous_primary_id") : body.end();
        // A missing or non-integer field gives 0.
        const qint64 former =
            body.is_object() && field != body.end() && field->is_number_integer() ? field->get<qint64>() : 0;
        // A primary has no entry of its own, so the caller's goes first. With 2 and 3 linked to 1,
        // promoting 2 from 1 leaves just 3 linked to 2.
        w.primaryOf.remove(user);
        for (auto it = w.primaryOf.begin(); it != w.primaryOf.end(); ++it)
            if (*it == former) *it = user;
        w.primaryOf.remove(user);
        return Reply::json(200, Json{{"data", {{"primary_user_id", user}}}});
    });

    kit.signedIn("DELETE", u"api/mobile/linked-accounts/{id}"_s, [](DemoWorld& w, const Request& r, qint64 user) {
        const qint64 other = r.params.value(u"id"_s).toLongLong();
        // Either side of a link may end it.
        if (w.primaryOf.value(other) == user)
            w.primaryOf.remove(other);
        else if (w.primaryOf.value(user) == other)
            w.primaryOf.remove(user);
        // Unlinking accounts that are not linked changes nothing and still answers success, so the
        // call can be repeated.
        return Reply::json(200, Json{{"data", {{"success", true}}}});
    });

    kit.signedIn("GET", u"api/mobile/logout"_s, [](DemoWorld& w, const Request& r, qint64) {
        // Only the token that made this request is dropped; the account's other tokens stay signed
        // in.
        w.tokens.remove(DemoKit::bearerToken(r));
        return Reply::json(200, Json{{"data", {{"success", true}}}});
    });
}

}  // namespace devserver
