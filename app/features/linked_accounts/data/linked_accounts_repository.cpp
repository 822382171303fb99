/*
 * Makes the server calls for linked accounts, each in the name of an explicitly given token and
 * not of the active session. Most go through run(), which sends the request, keeps the answer's
 * body and turns a failure into one of a few states by way of classify(). Signing in with a link
 * code and fetching a picture return the plain ApiResult instead. A successful state says only
 * that the call went through; the parsed value may still be absent. Nothing is stored here, so
 * saving tokens and accounts is left to the caller.
 */
#include "features/linked_accounts/data/linked_accounts_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/state/container.h"
#include "features/auth/auth_controller.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <QtGui/QImage>

using namespace Qt::StringLiterals;

namespace {

using JsonPtr = std::shared_ptr<const Json>;

// Session authorization is off and the header is set by hand, so the call speaks for the given
// account even while another is active.
RequestOptions forAccount(const QString& token) {
    RequestOptions o;
    o.auth = false;
    o.retry = false;
    o.authorization = "Bearer " + token.toUtf8();
    return o;
}

// A static object, so that dataOf() can return a reference that stays valid when there is no data.
const Json& emptyObject() {
    static const Json empty = Json::object();
    return empty;
}

// The reference may point into body, which must outlive it. A missing "data" and an empty one look
// the same here; hasDataObject() tells them apart.
const Json& dataOf(const Json& body) {
    const Json& data = jsonread::readObject(body, "data");
    return data.is_object() ? data : emptyObject();
}

bool hasDataObject(const Json& body) {
    if (!body.is_object()) return false;
    auto it = body.find("data");
    return it != body.end() && it->is_object();
}

// Values are read in their text form; integers are that text parsed as a decimal integer.
std::optional<QString> textAt(const Json& o, const char* key) {
    if (!o.is_object()) return std::nullopt;
    auto it = o.find(key);
    if (it == o.end()) return std::nullopt;
    return jsonread::toText(*it);
}

// The whole text must be a number that fits 64 bits: "12" gives 12, while "12x", an empty text or
// an overflowing value gives none.
std::optional<qint64> intAt(const Json& o, const char* key) {
    const std::optional<QString> text = textAt(o, key);
    if (!text) return std::nullopt;
    bool ok = false;
    const qint64 n = text->toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Runs one call for an account: ok with the parse of the object body, or the classified failure.
template <class T, class Request, class Parse>
QCoro::Task<LinkedResult<T>> run(ApiClient& api, Request request, Parse parse) {
    // Replaces a body that is not an object with an empty one, so parsers and callers can look up
    // keys without checking its type.
    auto keepObject = [](const Json& body) -> JsonPtr {
        return std::make_shared<const Json>(body.is_object() ? body : Json::object());
    };
    ApiResult<JsonPtr> result = co_await api.call(request, keepObject);
    if (result.isFailure()) co_return LinkedAccountsRepository::classify(result.failure()).template as<T>();
    const JsonPtr body = result.data();
    // The status is ok even when the parser found nothing, so callers that need the value must
    // test it separately. The body is shared with the result and stays alive with it.
    co_return LinkedResult<T>{LinkedApiStatus::ok, parse(*body), std::nullopt, body};
}

}  // namespace

std::optional<SignedInUser> SignedInUser::fromBody(const Json& body) {
    if (!hasDataObject(body)) return std::nullopt;
    const Json& data = dataOf(body);
    SignedInUser u;
    u.id = intAt(data, "id").value_or(0);
    // A missing or unreadable id became 0 above, so it is rejected together with zero and negative
    // ids.
    if (u.id <= 0) return std::nullopt;
    u.name = textAt(data, "name").value_or(QString());
    u.phoneNumber = textAt(data, "phone_number").value_or(QString());
    // Read from the top level of the body, unlike the other fields, which come from "data".
    u.userType = textAt(body, "user_type");
    u.image = textAt(data, "image");
    return u;
}

LinkedLogin LinkedLogin::fromJson(const Json& body) {
    // Throws instead of letting such an answer pass for a sign-in with empty fields.
    if (!body.is_object()) throw std::runtime_error("the sign-in answer is not an object");
    LinkedLogin l;
    l.response = SignInResponse::fromJson(body);
    if (hasDataObject(body)) {
        const Json& data = dataOf(body);
        // Only a JSON true counts: the text "true" or the number 1 gives false. Without the key
        // the field keeps its default.
        if (auto it = data.find("linked"); it != data.end()) l.linked = it->is_boolean() && it->get<bool>();
        l.linkError = textAt(data, "link_error");
    }
    return l;
}

// The order of the checks decides the state: no answer at all is offline, then 401 is unauthorized
// whatever the body says, then a bare 404 or 405 is unsupported, and the rest is failed. Offline
// and unsupported carry no message.
LinkedResult<Unit> LinkedAccountsRepository::classify(const ApiFailure& failure) {
    JsonPtr body = failure.raw && failure.raw->is_object() ? failure.raw : std::make_shared<const Json>(Json::object());
    std::optional<QString> message;
    if (auto it = body->find("message"); it != body->end() && it->is_string())
        message = QString::fromStdString(it->get<std::string>());
    LinkedResult<Unit> r;
    r.body = body;
    // The missing status code matters: a timeout or network failure that does carry one is judged
    // by that code below.
    if (!failure.statusCode && (failure.kind == ApiFailureKind::network || failure.kind == ApiFailureKind::timeout)) {
        r.status = LinkedApiStatus::offline;
        return r;
    }
    if (failure.statusCode == 401) {
        r.status = LinkedApiStatus::unauthorized;
        r.message = message;
        return r;
    }
    if (failure.statusCode == 404 || failure.statusCode == 405) {
        // An "error" in the body shows that the service itself answered. So a 404 with {"error":
        // "x"} is failed, while one without it, or with null, means the call is not offered.
        auto error = body->find("error");
        if (error == body->end() || error->is_null()) {
            r.status = LinkedApiStatus::unsupported;
            return r;
        }
    }
    r.status = LinkedApiStatus::failed;
    // The server's own message is preferred; the general failure text stands in when it sent none.
    r.message = message ? message : std::optional<QString>(failure.message);
    return r;
}

QCoro::Task<LinkedResult<Unit>> LinkedAccountsRepository::summary(QString token) {
    auto request = [token](RequestClient& c) { return c.get(u"api/mobile/linked-accounts"_s, {}, forAccount(token)); };
    // Only the presence of a data object is checked, and the figures are left in the result's
    // body.
    auto parse = [](const Json& body) { return hasDataObject(body) ? std::optional<Unit>(Unit{}) : std::nullopt; };
    co_return co_await run<Unit>(api_, request, parse);
}

QCoro::Task<LinkedResult<QString>> LinkedAccountsRepository::mintLinkCode(QString primaryToken) {
    auto request = [primaryToken](RequestClient& c) {
        return c.post(u"api/mobile/linked-accounts/link-code"_s, {}, {}, forAccount(primaryToken));
    };
    auto parse = [](const Json& body) { return textAt(dataOf(body), "code"); };
    co_return co_await run<QString>(api_, request, parse);
}

QCoro::Task<ApiResult<LinkedLogin>> LinkedAccountsRepository::loginWithLinkCode(QString installId, QString linkCode,
                                                                                QString password, QString nineDigits) {
    Json body = Json::object();
    // The country code is put before the digits exactly as given, so "900000000" is sent as
    // "+998900000000". Their count is not checked here.
    body["phone_number"] = (u"+998"_s + nineDigits).toStdString();
    body["password"] = password.toStdString();
    body["fcm_token"] = "";
    body["link_code"] = linkCode.toStdString();
    body["install_id"] = installId.toStdString();
    auto request = [body](RequestClient& c) {
        RequestOptions o;
        o.auth = false;
        o.retry = false;
        return c.post(u"api/mobile/login"_s, body, {}, o);
    };
    co_return co_await api_.call(request, &LinkedLogin::fromJson);
}

QCoro::Task<LinkedResult<qint64>> LinkedAccountsRepository::promote(QString token, QString installId,
                                                                    qint64 previousPrimaryId) {
    Json body = Json::object();
    body["install_id"] = installId.toStdString();
    body["previous_primary_id"] = previousPrimaryId;
    auto request = [token, body](RequestClient& c) {
        return c.post(u"api/mobile/linked-accounts/promote"_s, body, {}, forAccount(token));
    };
    // The new primary is taken from the answer, not assumed from the request; it is none when the
    // server does not name one.
    auto parse = [](const Json& body) { return intAt(dataOf(body), "primary_user_id"); };
    co_return co_await run<qint64>(api_, request, parse);
}

QCoro::Task<LinkedResult<Unit>> LinkedAccountsRepository::revoke(QString token, qint64 userId) {
    auto request = [token, userId](RequestClient& c) {
        return c.del(u"api/mobile/linked-accounts/"_s + QString::number(userId), {}, {}, forAccount(token));
    };
    // A successful result never holds a value here, so success must be read from the status.
    // logout() works the same way.
    auto parse = [](const Json&) { return std::optional<Unit>(); };
    co_return co_await run<Unit>(api_, request, parse);
}

// Ends the session of the given token on the server only; the stored copy of that token is not
// touched.
QCoro::Task<LinkedResult<Unit>> LinkedAccountsRepository::logout(QString token) {
    auto request = [token](RequestClient& c) { return c.get(u"api/mobile/logout"_s, {}, forAccount(token)); };
    auto parse = [](const Json&) { return std::optional<Unit>(); };
    co_return co_await run<Unit>(api_, request, parse);
}

// Goes through UserInfoRepository instead of run(), but keeps the same contract: failures are
// classified, a body that is not an object becomes an empty one, and an answer without a valid
// user is ok with no value.
QCoro::Task<LinkedResult<SignedInUser>> LinkedAccountsRepository::userInfo(QString token) {
    UserInfoRepository users(api_);
    ApiResult<UserInfo> result = co_await users.forToken(token);
    if (result.isFailure()) co_return classify(result.failure()).as<SignedInUser>();
    const Json& body = result.data().json();
    const JsonPtr kept = body.is_object() ? result.data().body : std::make_shared<const Json>(Json::object());
    co_return LinkedResult<SignedInUser>{LinkedApiStatus::ok, SignedInUser::fromBody(*kept), std::nullopt, kept};
}

QCoro::Task<ApiResult<QImage>> LinkedAccountsRepository::avatar(QString url) {
    // A picture address carries no token of any account, and a missing picture is not retried.
    auto request = [url](RequestClient& c) {
        RequestOptions o;
        o.auth = false;
        o.retry = false;
        o.bytes = true;
        return c.get(url, {}, o);
    };
    // Bytes that cannot be decoded give a null QImage within a successful result, so the caller
    // has to check isNull().
    auto parse = [](const QByteArray& bytes) { return QImage::fromData(bytes); };
    co_return co_await api_.call(request, parse);
}

const ServiceProvider<LinkedAccountsRepository> linkedAccountsRepositoryProvider([](Ref ref) {
    return std::make_unique<LinkedAccountsRepository>(ref.read(apiClientProvider));
});
