/*
 * Opens a websocket to the demo server, completes the connect handshake and subscribes to one
 * signed channel, all inside the constructor. Received text frames pile up in one list, which the
 * waiting and counting calls both read, so a test should check the subscribed flag before relying
 * on later events.
 */
#pragma once
// What the shop chat's tests share: a bare realtime client of the demo service.
#include "devserver/realtime_server.h"
#include "testkit/pump.h"

#include <QtCore/QList>
#include <QtWebSockets/QWebSocket>

#include <algorithm>
#include <string>

#include "shared/models/json_io.h"

namespace demotest {

using namespace Qt::StringLiterals;

// A bare realtime client subscribed to one private channel.
struct ChatSocket {
    ChatSocket(devserver::RealtimeServer& server, const QString& channel) {
        QObject::connect(&ws, &QWebSocket::textMessageReceived, [this](const QString& text) {
            // Text that isn't JSON becomes a discarded value instead of throwing, and the
            // is_object checks below skip it.
            frames.append(Json::parse(text.toStdString(), nullptr, false));
        });
        ws.open(QUrl(u"ws://127.0.0.1:%1/app/%2?protocol=7"_s.arg(server.port()).arg(server.key())));
        const Json* established = await("pusher:connection_established");
        if (!established) return;
        // The frame's data is itself a JSON string, so it needs a second parse.
        const Json data = Json::parse((*established)["data"].get<std::string>());
        const QString socketId = QString::fromStdString(data["socket_id"].get<std::string>());
        const Json subscribe{
            {"event", "pusher:subscribe"},
            {"data", {{"channel", channel.toStdString()}, {"auth", server.sign(socketId, channel).toStdString()}}}};
        ws.sendTextMessage(QString::fromStdString(subscribe.dump()));
        subscribed = await("pusher_internal:subscription_succeeded") != nullptr;
    }
    // Searches from the oldest frame, so an event that arrived earlier matches at once. The
    // pointer leads into frames and holds only until the next frame is appended; null means
    // timeout.
    const Json* await(const std::string& event, int timeoutMs = 5000) {
        const Json* found = nullptr;
        testkit::waitFor(
            [&] {
                for (const Json& f : frames)
                    if (f.is_object() && f.value("event", "") == event) {
                        found = &f;
                        return true;
                    }
                return false;
            },
            timeoutMs);
        return found;
    }
    int countOf(const std::string& event) const {
        return int(std::count_if(frames.begin(), frames.end(),
                                 [&event](const Json& f) { return f.is_object() && f.value("event", "") == event; }));
    }
    QWebSocket ws;
    QList<Json> frames;
    bool subscribed = false;
};

}  // namespace demotest
