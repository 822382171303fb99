#pragma once
// Connection settings of the realtime server, as the service gives them, and the helpers of the
// wire: which endpoint signs a private channel, and how an event's data is decoded.
#include "core/network/api_result.h"
#include "shared/models/json.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

struct RealtimeConnectionConfig {
    bool enabled = false;
    bool userNotifications = false;
    QString key;
    QString host;
    QString scheme = QStringLiteral("https");
    int port = 443;

    // Two configurations with the same identity share one connection.
    QString connectionIdentity() const;
    // "wss" for https/wss, else "ws".
    QString socketScheme() const;

    // Reads the "data" object of the answer; throws (a parse failure) on a wrongly typed value.
    static RealtimeConnectionConfig fromJson(const Json& body);

    bool operator==(const RealtimeConnectionConfig&) const = default;
};

inline constexpr const char* realtimeConfigPath = "api/mobile/realtime";

QCoro::Task<ApiResult<RealtimeConnectionConfig>> loadRealtimeConfig(ApiClient& api);

// The service endpoint that authorises a private channel; nothing for a name it does not know.
std::optional<QString> authEndpointFor(const QString& channel);

// POSTs socket_id and channel_name to the channel's endpoint and gives the "auth" text.
QCoro::Task<ApiResult<QString>> authorizeChannel(ApiClient& api, QString socketId, QString channel);

// An event's data: a text that looks like JSON ("{" or "[" after trimming) and parses is its
// JSON value; any other text stays a JSON string; a non-text value is passed as it is.
Json decodeRealtimePayload(const Json& data);
