/*
 * Fills a FakeServer with canned answers for an update check, a list of guidance videos and three
 * upload calls. installDemoUpdate only registers the routes; their handlers run later, as requests
 * arrive. The update description and the download come from the same generated bytes, so hash,
 * size and content agree without a stored installer. The upload handlers keep nothing of what they
 * receive.
 */
#include "devserver/demo_update.h"

#include "devserver/fake_server.h"

#include <QtCore/QCryptographicHash>

#include "shared/models/json_io.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace devserver {

// Gives the same 65554 bytes on each call: an 18-byte line, then 65536 times 'x'. Hash, announced
// size and download rely on that, so varying content, such as a time, would make them disagree.
QByteArray DemoUpdate::installerBytes() {
    QByteArray bytes("MZ demo installer\n");
    bytes += QByteArray(64 * 1024, 'x');
    return bytes;
}

QString DemoUpdate::installerSha256() {
    return QString::fromLatin1(QCryptographicHash::hash(installerBytes(), QCryptographicHash::Sha256).toHex());
}

namespace {

void installUpdate(FakeServer& server) {
    FakeServer* s = &server;
    // A handler rather than a fixed reply, because the absolute link needs baseUrl(), whose port
    // is known only once listen() has succeeded.
    server.handle("GET", u"api/desktop/latest.json"_s, [s](const Request&) {
        const QByteArray bytes = DemoUpdate::installerBytes();
        return Reply::json(200, Json{{"version", DemoUpdate::version},
                                     {"url", (s->baseUrl() + QString::fromLatin1(DemoUpdate::installerPath)).toStdString()},
                                     {"sha256", DemoUpdate::installerSha256().toStdString()},
                                     {"size", bytes.size()},
                                     {"notes",
                                      {{"uz", "Tezroq ishga tushish va xatoliklar tuzatildi."},
                                       {"ru", "Быстрее запуск и исправлены ошибки."}}},
                                     {"published_at", "2026-12-01T09:00:00Z"}});
    });
    server.reply("GET", QString::fromLatin1(DemoUpdate::installerPath),
                 Reply::text(200, DemoUpdate::installerBytes(), "application/octet-stream"));
}

void installGuidance(FakeServer& server) {
    const Json videos = Json::array({
        {{"slug", "first-debt"},
         {"emoji", "📝"},
         {"title_uz", "Birinchi qarzni yozish"},
         {"title_ru", "Как записать первый долг"},
         {"title_en", "Recording the first debt"},
         {"youtube_url", "https://www.youtube.com/watch?v=demo00001"}},
        {{"slug", "cash-register"},
         {"emoji", "💵"},
         {"title_uz", "Kassa bilan ishlash"},
         {"title_ru", "Работа с кассой"},
         {"title_en", "Working with the cash register"},
         {"youtube_url", "https://www.youtube.com/watch?v=demo00002"}},
        {{"slug", "warehouse"},
         {"title_uz", "Ombor va mahsulotlar"},
         {"title_ru", "Склад и товары"},
         {"title_en", "Warehouse and products"},
         {"youtube_url", "https://www.youtube.com/watch?v=demo00003"}},
    });
    server.reply("GET", u"api/mobile/guidance-videos"_s, Reply::json(200, Json{{"data", videos}}));
}

void installUploads(FakeServer& server) {
    // One counter for all three handlers, so an image and a voice note never get the same id; the
    // first one given out is 501. Shared ownership keeps it alive after this function returns.
    auto nextId = std::make_shared<qint64>(500);
    server.handle("POST", u"api/mobile/images/upload"_s, [nextId](const Request&) {
        return Reply::json(200, Json{{"data", {{"image_id", ++*nextId}}}});
    });
    server.handle("POST", u"api/mobile/voice/store"_s, [nextId, s = &server](const Request&) {
        const qint64 id = ++*nextId;
        return Reply::json(200, Json{{"data",
                                      {{"id", id},
                                       {"text", "Ovozli izoh"},
                                       {"voice_url", (s->baseUrl() + u"voices/"_s + QString::number(id)).toStdString()}}}});
    });
    // The debt id is echoed from the path as a number; text that isn't a number comes back as 0.
    server.handle("POST", u"api/mobile/debts/{id}/attach-image"_s, [nextId](const Request& r) {
        return Reply::json(200, Json{{"data", {{"debt_id", r.params.value(u"id"_s).toLongLong()}, {"image_id", ++*nextId}}},
                                     {"message", "ok"}});
    });
}

}  // namespace

void installDemoUpdate(FakeServer& server) {
    installUpdate(server);
    installGuidance(server);
    installUploads(server);
}

}  // namespace devserver
