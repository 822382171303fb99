/*
 * Answers uploads with fresh ids and keeps none of the sent content; only an image attached to a
 * debt leaves a trace, its id in the ledger. All three routes draw on one counter in the world, so
 * an image and a voice note never get the same id from here.
 */
#include "devserver/demo/uploads.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/world.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

void installDemoUploads(DemoKit& kit) {
    kit.open("POST", u"api/mobile/images/upload"_s, [](DemoWorld& w, const Request&) {
        return Reply::json(200, Json{{"data", {{"image_id", ++w.nextUploadId}}}});
    });
    FakeServer* server = &kit.server();
    kit.open("POST", u"api/mobile/voice/store"_s, [server](DemoWorld& w, const Request& r) {
        const qint64 id = ++w.nextUploadId;
        return Reply::json(
            200, Json{{"data",
                       {{"id", id},
                        {"text", demoText(r, "Голосовая заметка", "Ovozli izoh")},
                        {"voice_url", (server->baseUrl() + u"voices/"_s + QString::number(id)).toStdString()}}}});
    });
    // Tells which shop the entry belongs to, or nothing when the ledger has no such entry.
    const auto debtShop = [](const DemoWorld& w, const Request& r) -> std::optional<qint64> {
        const DemoEntry* e = w.ledger.entry(r.params.value(u"id"_s).toLongLong());
        return e ? std::optional(e->shopId) : std::nullopt;
    };
    kit.ofShop("POST", u"api/mobile/debts/{id}/attach-image"_s, debtShop, [](DemoWorld& w, const Request& r, qint64) {
        const qint64 debtId = r.params.value(u"id"_s).toLongLong();
        // The id is taken before the entry is looked at: an entry that is not a debt still gets an
        // image id in the answer, but stores none.
        const qint64 imageId = ++w.nextUploadId;
        // A debt of the ledger shows the photo in its details from now on.
        if (const DemoEntry* e = w.ledger.entry(debtId); e && e->debt)
            w.ledger.changeClient(e->clientId).entries[debtId].imageIds.push_back(imageId);
        return Reply::json(200, Json{{"data", {{"debt_id", debtId}, {"image_id", imageId}}}, {"message", "ok"}});
    });
}

}  // namespace devserver
