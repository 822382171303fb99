/*
 * Serves a manifest describing the offered version and, at the path the manifest names, the
 * installer itself. The size, the hash and the download all come from one function that builds the
 * same bytes each time, so a program that checks the file against the manifest finds them equal.
 */
#include "devserver/demo/update.h"

#include "devserver/demo/kit.h"

#include <QtCore/QCryptographicHash>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

QByteArray DemoUpdate::installerBytes() {
    QByteArray bytes("MZ demo installer\n");
    // The text is 18 bytes and the filler 65536, so the manifest gives a size of 65554.
    bytes += QByteArray(64 * 1024, 'x');
    return bytes;
}

QString DemoUpdate::installerSha256() {
    return QString::fromLatin1(QCryptographicHash::hash(installerBytes(), QCryptographicHash::Sha256).toHex());
}

void installDemoUpdate(DemoKit& kit) {
    // The handlers capture the server, not the kit, because they run after this function has
    // returned; the base address is read at each request.
    FakeServer* server = &kit.server();
    // The manifest carries its notes in both languages: the program picks one.
    kit.open("GET", u"api/desktop/latest.json"_s, [server](DemoWorld&, const Request&) {
        const QByteArray bytes = DemoUpdate::installerBytes();
        return Reply::json(
            200, Json{{"version", DemoUpdate::version},
                      {"url", (server->baseUrl() + QString::fromLatin1(DemoUpdate::installerPath)).toStdString()},
                      {"sha256", DemoUpdate::installerSha256().toStdString()},
                      {"size", bytes.size()},
                      {"notes",
                       {{"uz", "Tezroq ishga tushish va xatoliklar tuzatildi."},
                        {"ru", "Быстрее запуск и исправлены ошибки."}}},
                      {"published_at", "2026-12-01T09:00:00Z"}});
    });
    kit.open("GET", QString::fromLatin1(DemoUpdate::installerPath), [](DemoWorld&, const Request&) {
        return Reply::text(200, DemoUpdate::installerBytes(), "application/octet-stream");
    });
}

}  // namespace devserver
