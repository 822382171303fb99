#pragma once
// The pieces of one request: body, per-request options and a cancel handle.
#include "core/network/http_response.h"
#include "shared/models/json.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>

// Query parameters in the order they are sent.
using Query = QList<QPair<QString, QString>>;

// Cancels the requests it was given to. The abort is queued, so it never runs inside the
// caller's own code; a request cancelled this way fails with kind cancel (ApiFailure unknown).
// Copies share one state.
class CancelToken {
public:
    CancelToken();
    void cancel();
    bool isCancelled() const;

    // For the transport: called (queued) on cancel while the request is in flight.
    int subscribe(std::function<void()> onCancel);
    void unsubscribe(int id);

private:
    struct State;
    std::shared_ptr<State> s_;
};

// A multipart form; parts go out in the order they were added.
class MultipartForm {
public:
    struct Part {
        QString name;
        QString value;     // a text field
        QString fileName;  // set for a file part
        QByteArray contentType;
        QByteArray data;   // the file's bytes, or
        QString filePath;  // the file to stream from (opened anew for every attempt)
        bool isFile() const { return !fileName.isEmpty(); }
    };

    MultipartForm& add(QString name, QString value);
    MultipartForm& addFile(QString name, QString fileName, QByteArray data,
                           QByteArray contentType = "application/octet-stream");
    MultipartForm& addFilePath(QString name, QString filePath, QString fileName = {},
                               QByteArray contentType = "application/octet-stream");
    const QList<Part>& parts() const { return parts_; }

private:
    QList<Part> parts_;
};

class RequestBody {
public:
    enum class Kind { none, json, form, raw };

    RequestBody() = default;
    RequestBody(const Json& json);    // NOLINT: implicit, so a call reads post(path, body)
    RequestBody(MultipartForm form);  // NOLINT
    static RequestBody raw(QByteArray bytes, QByteArray contentType);

    Kind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == Kind::none; }
    const Json& json() const;
    const MultipartForm& form() const;
    const QByteArray& rawBytes() const { return raw_; }
    const QByteArray& contentType() const { return contentType_; }

private:
    Kind kind_ = Kind::none;
    std::shared_ptr<const Json> json_;
    std::shared_ptr<const MultipartForm> form_;
    QByteArray raw_;
    QByteArray contentType_;
};

struct RequestOptions {
    // Extra "auth": false sends no token and keeps a 401 from signing anybody out.
    bool auth = true;
    // Extra "retry": false switches the GET retry off.
    bool retry = true;
    // An explicit "Authorization" value (a linked account's own token); sent only to the
    // service's base URL.
    QByteArray authorization;
    HeaderList headers;
    // Hand the body over as bytes (HttpResponse::bytes) without decoding it.
    bool bytes = false;
    // Leave a JSON answer of success undecoded (HttpResponse::jsonText), for a parse step that
    // reads the text as it goes; other answers and failures are decoded as usual.
    bool jsonText = false;
    // The receive time-out of this request instead of the client's; 0 keeps the client's.
    qint64 receiveTimeoutMs = 0;
    // The send time-out of this request instead of the client's; 0 keeps the client's.
    qint64 sendTimeoutMs = 0;
    CancelToken cancel;
    std::function<void(qint64 sent, qint64 total)> onSendProgress;
    std::function<void(qint64 received, qint64 total)> onReceiveProgress;
};

// Time-outs in milliseconds; 0 switches one off.
struct Timeouts {
    qint64 connectMs = 0;  // until the request is on its way
    qint64 sendMs = 0;     // between two pieces of upload progress
    qint64 receiveMs = 0;  // between two pieces of the answer
};
