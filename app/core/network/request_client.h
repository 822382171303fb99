#pragma once
// The one request client of the program: every request goes to the current base URL with the
// desktop path rewrite, the language, version and platform headers and the bearer token; a 401
// answer to the token in force reports the session as gone; a GET that failed transiently is
// tried again after 400 ms and then 1 s.
#include "core/network/http_response.h"
#include "core/network/request_types.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class Clock;
class Env;
class LocalStorage;
class QNetworkAccessManager;

class RequestClient {
    struct Impl;

public:
    static constexpr Timeouts timeouts{30'000, 60'000, 60'000};
    static constexpr int maxRetries = 2;
    static constexpr qint64 retryDelaysMs[maxRetries] = {400, 1000};

    // An answer larger than this is aborted (kind tooLarge) instead of being read whole.
    static constexpr qint64 defaultMaxAnswerBytes = qint64(32) * 1024 * 1024;
    // What the realtime socket takes from the same service. Its events are short notices (a
    // chat's id, a notification): one larger than maxRealtimeEventBytes is dropped unread and its
    // views fetch instead, so no long parse runs on the UI thread; a message larger than
    // maxRealtimeMessageBytes is refused while it arrives, closing the socket, so it is never
    // held in memory whole.
    static constexpr qint64 maxRealtimeEventBytes = qint64(64) * 1024;
    static constexpr qint64 maxRealtimeMessageBytes = qint64(1) * 1024 * 1024;

    static constexpr const char* appVersionHeader = "1.4.55";
    static constexpr const char* appPlatformHeader = "desktop";
    static constexpr const char* appBuildHeader = "desktop-1.4.23+28";

    // env, clock and storage must outlive the client; storage gives the token in memory and
    // the language.
    RequestClient(const Env& env, Clock& clock, const LocalStorage& storage);
    ~RequestClient();
    RequestClient(const RequestClient&) = delete;
    RequestClient& operator=(const RequestClient&) = delete;

    // A path begins "api/mobile/" (or another path under "api/"); an absolute https URL is
    // sent as it is, without token or Authorization header unless it is on the base URL.
    QCoro::Task<HttpResponse> get(QString path, Query query = {}, RequestOptions options = {});
    QCoro::Task<HttpResponse> post(QString path, RequestBody body = {}, Query query = {}, RequestOptions options = {});
    QCoro::Task<HttpResponse> put(QString path, RequestBody body = {}, Query query = {}, RequestOptions options = {});
    QCoro::Task<HttpResponse> patch(QString path, RequestBody body = {}, Query query = {}, RequestOptions options = {});
    QCoro::Task<HttpResponse> del(QString path, RequestBody body = {}, Query query = {}, RequestOptions options = {});
    // Any method, also GET with a body.
    QCoro::Task<HttpResponse> send(QByteArray method, QString path, RequestBody body, Query query,
                                   RequestOptions options);

    // Called after a 401 answer to a request that carried the token still in force.
    void setOnUnauthorized(std::function<void()> callback);

    // The size limit of an answer, for requests sent from now on; 0 switches it off.
    void setMaxAnswerBytes(qint64 bytes);
    qint64 maxAnswerBytes() const;

    QNetworkAccessManager& network();

    // While one lives, every request sent leaves a JSON answer of success undecoded, as
    // RequestOptions::jsonText does: for ApiClient::callOffThread, whose request step does not
    // know that its answer is decoded on a worker.
    class UndecodedJson {
    public:
        UndecodedJson(RequestClient& client, bool on);
        ~UndecodedJson();
        UndecodedJson(const UndecodedJson&) = delete;
        UndecodedJson& operator=(const UndecodedJson&) = delete;

    private:
        std::shared_ptr<Impl> d;
    };

private:
    std::shared_ptr<Impl> d;
};
