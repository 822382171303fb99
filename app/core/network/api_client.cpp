/*
 * Turns the outcome of a request into either an answer or an ApiFailure with a text for the user.
 * exchange runs the request and sends what went wrong to parseFailure, requestFailure or
 * unreadableAnswer; requestFailure logs and leaves the choice of kind and message to failureOf,
 * which takes the text from the server's body through errorMessage. A write that may have reached
 * the server without a readable answer is marked uncertain, and localizedMessage then warns
 * against repeating it. JSON left as text by the exchange is decoded later by decodeJsonText or
 * decodeLeftText.
 */
#include "core/network/api_client.h"

#include "core/time/clock.h"
#include "shared/l10n/l10n.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDebug>

#include <qcoro/qcorofuture.h>

#include "shared/models/json_io.h"
#include "shared/models/json_parse.h"

#include <charconv>

using namespace Qt::StringLiterals;

namespace {

QString fromStd(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Invalid UTF-8 in a string is replaced instead of making dump throw, since this runs while a
// failure is already being reported.
std::string dumpForLog(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// How a list element reads as a message.
QString textOf(const Json& v) {
    if (v.is_string()) return fromStd(v.get_ref<const std::string&>());
    if (v.is_number_float()) {
        // to_chars gives the shortest text that reads back as the same number, so 0.1 stays "0.1"
        // and 2.0 becomes "2"; 32 characters hold any double in that form.
        char buf[32];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v.get<double>());
        return ec == std::errc() ? QString::fromLatin1(buf, end - buf) : QString();
    }
    return fromStd(dumpForLog(v));
}

QString nonEmptyText(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return {};
    return fromStd(it->get_ref<const std::string&>());
}

// Codes without a case of their own fall to the default: 503 is a server failure, while 429 or 302
// is unknown, as is having no status at all.
ApiFailureKind kindOfStatus(std::optional<int> status) {
    if (!status) return ApiFailureKind::unknown;
    switch (*status) {
    case 400:
    case 409:
    case 422: return ApiFailureKind::validation;
    case 401: return ApiFailureKind::unauthorized;
    case 403: return ApiFailureKind::forbidden;
    case 404: return ApiFailureKind::notFound;
    default: return *status >= 500 ? ApiFailureKind::server : ApiFailureKind::unknown;
    }
}

}  // namespace

namespace {
struct FixedText {
    QStringView ru, uz;
    QString now() const { return l10n::tr(ru, uz); }
    // Matches either language, so a message made before the user switched languages is still
    // recognised and can be shown in the new one.
    bool is(const QString& text) const { return text == ru || text == uz; }
};
constexpr FixedText timeoutText{u"Сервер не ответил. Проверьте интернет",
                                u"Server javob bermadi. Internetni tekshiring"};
constexpr FixedText networkText{u"Не удалось подключиться к интернету", u"Internetga ulanib bo'lmadi"};
constexpr FixedText genericText{u"Извините, произошла неизвестная ошибка", u"Kechirasiz, noma'lum xatolik yuz berdi"};
}  // namespace

QString ApiFailure::genericMessage() { return genericText.now(); }
ApiFailure ApiFailure::timeoutFailure() { return {ApiFailureKind::timeout, timeoutText.now(), {}, {}}; }
ApiFailure ApiFailure::networkFailure() { return {ApiFailureKind::network, networkText.now(), {}, {}}; }

// The uncertain warning comes before any stored message. A text that is none of the fixed ones,
// such as the server's own, is returned unchanged.
QString localizedMessage(const ApiFailure& failure) {
    if (failure.uncertain)
        return l10n::tr(u"Ответ сервера не пришёл: запрос мог быть выполнен. Проверьте историю, прежде чем повторить.",
                        u"Server javobi kelmadi: so'rov bajarilgan bo'lishi mumkin. Qayta yuborishdan oldin "
                        u"tarixni tekshiring.");
    for (const FixedText& fixed : {timeoutText, networkText, genericText})
        if (fixed.is(failure.message)) return fixed.now();
    return failure.message;
}

ApiClient::ApiClient(const Env& env, Clock& clock, const LocalStorage& storage)
    : clock_(clock), client_(env, clock, storage) {}

// Takes the first non-empty text in this order: a plain string body, data.message, the first
// element of errors, then message, error and name at the top level. With {"errors": {"phone":
// ["bad number"]}, "message": "Invalid"} the answer is "bad number". The result is never empty as
// long as the generic text is not.
QString ApiClient::errorMessage(const Json& body) {
    if (body.is_string()) {
        const QString text = fromStd(body.get_ref<const std::string&>());
        const QString lead = text.trimmed();
        // A plain-text answer is shown as sent; an HTML page is not.
        if (!lead.isEmpty() && !lead.startsWith(u'<')) return text;
    }
    if (!body.is_object()) return ApiFailure::genericMessage();

    if (const auto data = body.find("data"); data != body.end() && data->is_object())
        if (QString m = nonEmptyText(*data, "message"); !m.isEmpty()) return m;

    if (const auto errors = body.find("errors"); errors != body.end() && errors->is_object() && !errors->empty()) {
        const Json& first = errors->begin().value();
        QString m;
        if (first.is_array() && !first.empty())
            m = textOf(first.front());
        else if (first.is_string())
            m = textOf(first);
        // An empty text would make an empty message: the search goes on.
        if (!m.isEmpty()) return m;
    }

    for (const char* key : {"message", "error", "name"})
        if (QString m = nonEmptyText(body, key); !m.isEmpty()) return m;
    return ApiFailure::genericMessage();
}

bool ApiClient::wroteWithoutAnswer(const HttpResponse& r) {
    // Only a write can have been recorded; a cancel was the user's own. An answer's status
    // shows it went out, also where Qt never said so (a write without a body).
    return (r.requestSent || r.status) && r.method != "GET" && r.method != "HEAD";
}

// The order matters: a 2xx status is tested first, because its transport error would otherwise be
// worded as a timeout or a lost network. Results that pass through lost carry the uncertain mark
// for writes.
ApiFailure ApiClient::failureOf(const HttpResponse& r) {
    const bool uncertain = wroteWithoutAnswer(r);
    const auto lost = [uncertain](ApiFailure f) {
        f.uncertain = uncertain;
        return f;
    };
    // A success the transport could not finish reading (the body broke off) is no answer.
    if (r.status && *r.status >= 200 && *r.status <= 299) return lost(ApiFailure::unknownFailure());
    switch (r.error) {
    case RequestErrorKind::connectionTimeout:
    case RequestErrorKind::sendTimeout:
    case RequestErrorKind::receiveTimeout: return lost(ApiFailure::timeoutFailure());
    case RequestErrorKind::connectionError: return lost(ApiFailure::networkFailure());
    case RequestErrorKind::unknown:
        // With a status the server did answer, so the kind and the text come from the status and
        // the body below.
        if (!r.status) return lost(ApiFailure::unknownFailure());
        break;
    case RequestErrorKind::tooLarge:
        // What was read of it is no body to keep.
        return ApiFailure{ApiFailureKind::unknown,
                          l10n::tr(u"Ответ сервера слишком большой", u"Server javobi juda katta"), std::nullopt,
                          nullptr};
    default: break;
    }
    // Without an answer there is no body to keep.
    return ApiFailure{kindOfStatus(r.status), errorMessage(r.json()), r.status, r.status ? r.body : nullptr};
}

namespace apidetail {

QString logExcerpt(const QString& text) {
    if (text.size() <= maxLoggedChars) return text;
    return text.first(maxLoggedChars) + u"… ("_s + QString::number(text.size() - maxLoggedChars) +
           u" more characters)"_s;
}

ApiFailure requestFailure(const HttpResponse& r) {
    const QString status = r.status ? QString::number(*r.status) : u"null"_s;
    const QString body = r.body && !r.body->is_null() ? fromStd(dumpForLog(*r.body)) : u"null"_s;
    qDebug().noquote() << u"API error: "_s + r.path + u" -> "_s + status + u' ' + logExcerpt(body);
    return ApiClient::failureOf(r);
}

// Nothing here came from a status, so it stays empty; the user gets the generic text and the
// technical reason is kept as a JSON string in the body.
ApiFailure parseFailure(const char* what) {
    qDebug().noquote() << u"Parse error: "_s + logExcerpt(QString::fromUtf8(what));
    return ApiFailure{ApiFailureKind::unknown, ApiFailure::genericMessage(), std::nullopt,
                      std::make_shared<const Json>(std::string(what))};
}

QCoro::Task<Answer> exchange(RequestStep request, RequestClient* client, bool undecoded) {
    Answer answer;
    std::string what;
    const char* error = nullptr;
    try {
        // The scope covers only the start of the request and ends before the wait. Kept across
        // co_await, it would also apply to other requests started on the same client in the
        // meantime.
        std::optional<RequestClient::UndecodedJson> scope(std::in_place, *client, undecoded);
        QCoro::Task<HttpResponse> pending = std::invoke(request, *client);
        scope.reset();
        answer.response = co_await std::move(pending);
    } catch (const std::exception& e) {
        // The exception is gone once the handler ends, so its text is copied and error points into
        // the copy.
        what = e.what();
        error = what.c_str();
    } catch (...) {
        error = "unknown exception";
    }
    // An exception comes first, as the response was then never filled in. A decode error counts
    // only for a success; a failed status is reported by its status even when its body could not
    // be decoded.
    if (error)
        answer.failure = parseFailure(error);
    else if (!answer.response.isSuccess())
        answer.failure = requestFailure(answer.response);
    else if (!answer.response.decodeError.isEmpty())
        answer.failure =
            unreadableAnswer(answer.response, parseFailure(answer.response.decodeError.toUtf8().constData()));
    co_return answer;
}

// busy lives in the coroutine's frame until the worker is done, so the clock must outlive the
// whole wait. The work runs on a pool thread, and whatever it refers to has to stay alive until
// then as well.
QCoro::Task<void> onWorker(Clock& clock, std::function<void()> work) {
    Clock::RealWork busy = clock.realWork();
    QFuture<void> running = QtConcurrent::run(std::move(work));
    co_await running;
}

// On failure only why is written and the response keeps its text, so the caller decides what to
// make of it; why must not be null.
bool decodeJsonText(HttpResponse& response, std::string* why) {
    QString reason;
    std::optional<Json> value =
        parseJson(std::string_view(response.bytes.constData(), size_t(response.bytes.size())), &reason);
    if (!value) {
        // As the exchange words a body that did not decode.
        *why = (u"the answer is "_s + reason).toStdString();
        return false;
    }
    response.body = std::make_shared<const Json>(std::move(*value));
    response.jsonText = false;
    return true;
}

// Afterwards jsonText is false either way, so a second call does nothing. Text that does not parse
// leaves a JSON null as the body and the reason in decodeError.
void decodeLeftText(HttpResponse& response) {
    if (!response.jsonText) return;
    std::string why;
    if (!decodeJsonText(response, &why)) {
        response.decodeError = QString::fromStdString(why);
        response.body = std::make_shared<const Json>(nullptr);
        response.jsonText = false;
    }
}

ApiFailure unreadableAnswer(const HttpResponse& response, ApiFailure failure) {
    // A write's success that cannot be read says nothing of what was recorded: as a lost answer.
    failure.uncertain = ApiClient::wroteWithoutAnswer(response);
    return failure;
}

}  // namespace apidetail
