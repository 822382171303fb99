/*
 * Answers the demo's routes for users' videos, their public showcase and the reports on it, from
 * one in-memory book that the handlers share. The book is seeded first, then handed to the world
 * with a save and a load function, and then the routes are installed; a load refills that same
 * book, so the handlers see it at once. Submissions and showcase entries are separate lists tied
 * by id. Time-based changes have no timer: they are applied when a user's submissions are listed.
 * Clips and posters are made on request from a few numbers.
 */
#include "devserver/demo/ugc.h"

#include "core/time/clock.h"
#include "devserver/demo/demo_images.h"
#include "devserver/demo/kept_json.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/sheet_reader.h"
#include "devserver/demo/world.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QTimeZone>
#include <QtCore/QtEndian>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

// One video a user has sent. The seed and the upload route fill it by position, so a field
// inserted in the middle shifts their values; a field that should survive a save must also be
// named in the DEMO_KEPT_FIELDS list below.
struct DemoUgcVideo {
    qint64 id = 0;
    QString templateType;
    QString status;
    qint64 durationSec = 0;
    qint64 submittedAt = 0;
    qint64 reward = 0;
    qint64 bytes = 0;
    std::optional<QString> rejectionReason;
    bool showcased = false;
    // Goes from "none" to "submitted" to "approved". The share-proof route accepts only "none", so
    // a video's proof is sent once.
    QString shareProofStatus = u"none"_s;
    // The share proof: when it was sent, and the bonus once approved.
    qint64 shareSentMs = 0;
    std::optional<qint64> bonus;
};
DEMO_KEPT_FIELDS(DemoUgcVideo, id, templateType, status, durationSec, submittedAt, reward, bytes, rejectionReason,
                 showcased, shareProofStatus, shareSentMs, bonus)

struct DemoShowcaseVideo {
    // The text fields of this struct are bare pointers to the seed's literals, which live as long
    // as the program. Text read at run time would need an owner, so a load takes these fields from
    // the seed again.
    qint64 id = 0;
    const char* templateType;
    const char* firstName;
    const char* shopName;
    const char* city;
    qint64 views = 0;
    std::map<qint64, bool> usefulBy;  // user id -> marked useful
    // A fixed start for the useful count; users' marks are added to it when the video is written
    // out, and it never changes itself.
    qint64 baseUseful = 0;
    QRgb colour = 0;
};

// The state behind the routes. Handlers hold it through a shared pointer, so it must be changed in
// place and not swapped for another book.
struct DemoUgcBook {
    std::map<qint64, QList<DemoUgcVideo>> byUser;
    QList<DemoShowcaseVideo> showcase;
    // Starts above the seeded ids 801 and 802, so a new upload can't share an id with them.
    qint64 nextId = 900;
    bool reportFails = false;  // the demo's switch: reports answer 503

    bool hasPending(qint64 userId) const {
        // Looks the user up with find, since indexing would add an empty list for a user who has
        // sent nothing; such a user has nothing pending.
        const auto mine = byUser.find(userId);
        if (mine != byUser.end())
            for (const DemoUgcVideo& v : mine->second)
                if (v.status == u"pending") return true;
        return false;
    }
};

// What a showcased video gathers; the rest of it is seeded.
struct DemoShowcaseKept {
    // Matches the saved counts to the seeded video on load.
    qint64 id = 0;
    qint64 views = 0;
    std::map<qint64, bool> usefulBy;
};
DEMO_KEPT_FIELDS(DemoShowcaseKept, id, views, usefulBy)

// The videos sent and what the showcase gathered, kept with the world (the demo's switch is not).
struct DemoUgcKept {
    std::map<qint64, QList<DemoUgcVideo>> byUser;
    QList<DemoShowcaseKept> showcase;  // those still shown
    qint64 nextId = 0;
};
DEMO_KEPT_FIELDS(DemoUgcKept, byUser, showcase, nextId)

qint64 ugcSecs(int d, int h) {
    // The offset is fixed at five hours, so the seeded times don't depend on the machine's zone:
    // ugcSecs(1, 11) is 1 March, 06:00 UTC.
    return QDateTime(QDate(2026, 3, d), QTime(h, 0), QTimeZone(5 * 3600)).toSecsSinceEpoch();
}

// Text other than "with_face", empty text included, earns the lower reward. The campaign's
// templates and new uploads both ask here, so the offered and the stored amounts agree for the
// same type.
qint64 ugcRewardOf(const QString& type) { return type == u"with_face" ? 50000 : 30000; }

// --- Share proofs, withdrawal and reports ---------------------------------------------------
// A share proof is "submitted" when sent and "approved" with the bonus this long after.
constexpr qint64 ugcShareReviewMs = 10'000;
constexpr qint64 ugcShareBonus = 50'000;

// A reviewed video plays from this server; one in review has no link yet.
Json ugcOwnVideoUrl(const DemoUgcVideo& v, const QString& base) {
    // An upload's content isn't kept, so an approved video links to the example clip of its style:
    // 801 gets without_face.mp4. The base is joined as it stands and has to end with a slash.
    if (v.status != u"approved" || base.isEmpty()) return nullptr;
    return (base + u"demo/ugc/examples/"_s + v.templateType + u".mp4"_s).toStdString();
}

// The review of share proofs, as the clock now stands.
void ugcReviewShares(QList<DemoUgcVideo>& videos, qint64 nowMs) {
    // Changes the stored videos themselves, so an approval lasts. A proof sent at 5,000 ms is
    // still "submitted" at 14,999 and approved at 15,000; a second call finds nothing left to do
    // for it.
    for (DemoUgcVideo& v : videos)
        if (v.shareProofStatus == u"submitted" && nowMs - v.shareSentMs >= ugcShareReviewMs) {
            v.shareProofStatus = u"approved"_s;
            v.bonus = ugcShareBonus;
        }
}
// ---------------------------------------------------------------------------------------------

void ugcSeed(DemoUgcBook& book) {
    // Only the demo user starts with videos. 801 is also in the showcase below, and withdrawing it
    // there depends on the two ids being equal.
    book.byUser[demoUserId] = {
        DemoUgcVideo{801, u"without_face"_s, u"approved"_s, 32, ugcSecs(1, 11), 30000, 0, std::nullopt, true},
        DemoUgcVideo{802, u"with_face"_s, u"rejected"_s, 18, ugcSecs(5, 16), 50000, 0, u"Ovoz eshitilmayapti"_s,
                     false}};
    // Filled by position: after the city come the views, the empty map of users' marks and the
    // starting useful count, so the first video opens with 128 views and 14 useful.
    book.showcase = {
        {701, "with_face", "Dilnoza", "Dilnoza Market", "Toshkent", 128, {}, 14, qRgb(0x3B, 0x5B, 0xDB)},
        {702, "without_face", "Jasur", "Jasur Qurilish", "Samarqand", 64, {}, 7, qRgb(0x17, 0xB2, 0x6A)},
        {703, "with_face", "Malika", "Malika Kosmetika", "Buxoro", 212, {}, 31, qRgb(0xF7, 0x90, 0x09)},
        // The demo user's own approved video, until it is withdrawn.
        {801, "without_face", "Aziza", "Aziza Market", "Toshkent", 46, {}, 5, qRgb(0x7C, 0x3A, 0xED)},
    };
}

// A tiny file in the movie format: a file-type box and a movie header of the given length.
QByteArray ugcExampleClip(quint32 seconds) {
    // A box is its length in four big-endian bytes, a four-letter type and the payload. The length
    // counts its own eight bytes of header: the 100-byte movie header makes a box of 108, and the
    // one around it 116.
    auto box = [](const char* type, const QByteArray& payload) {
        QByteArray out(4, '\0');
        qToBigEndian(quint32(payload.size() + 8), out.data());
        return out + QByteArray(type, 4) + payload;
    };
    // In this header's layout the time scale sits at byte 12 and the duration at byte 16. With
    // 1,000 units to the second, 24 seconds are written as 24,000. The other bytes stay zero.
    QByteArray mvhd(100, '\0');
    qToBigEndian(quint32(1000), mvhd.data() + 12);
    qToBigEndian(seconds * 1000, mvhd.data() + 16);
    // The size of 16 has to be given, because the text holds zero bytes and would otherwise end at
    // the first.
    return box("ftyp", QByteArray("isom\0\0\2\0isommp41", 16)) + box("moov", box("mvhd", mvhd));
}

QByteArray ugcPosterPng(QRgb colour) {
    // An upright 9:16 picture with a lighter band near the bottom. The play sign is drawn row by
    // row from x = 110: row 240 is 80 pixels wide, row 200 has none, and the rows between narrow
    // by two pixels each.
    QImage image(270, 480, QImage::Format_RGB32);
    image.fill(QColor(colour));
    for (int y = 360; y < 420; ++y)
        for (int x = 30; x < 240; ++x) image.setPixel(x, y, QColor(colour).lighter(125).rgb());
    // A play sign in the middle.
    for (int y = 200; y < 280; ++y)
        for (int x = 110; x < 110 + (40 - qAbs(240 - y)) * 2; ++x) image.setPixel(x, y, qRgb(0xFF, 0xFF, 0xFF));
    return demoPng(image);
}

Json ugcTemplateJson(const QString& base, qint64 id, const char* type, const char* script) {
    // The type serves as the title too and names the clip, so it must be one of the two names the
    // examples route knows, or the link answers 404.
    return Json{
        {"id", id},
        {"title", type},
        {"template_type", type},
        {"script", script},
        {"example_video_url", (base + u"demo/ugc/examples/"_s + QString::fromLatin1(type) + u".mp4"_s).toStdString()},
        {"reward_amount", ugcRewardOf(QString::fromLatin1(type))}};
}

Json ugcVideoJson(const DemoUgcVideo& v, const QString& base) {
    // The stored reward survives a rejection and is only hidden here: 802 keeps 50,000 but is
    // written with null. Absent optionals also become null, so the keys are the same for each
    // video.
    return Json{{"id", v.id},
                {"campaign_name", "Bexlora ambassadorlari"},
                {"template_type", v.templateType.toStdString()},
                {"status", v.status.toStdString()},
                {"duration_sec", v.durationSec},
                {"submitted_at", demoTime(v.submittedAt)},
                // A rejected video earns nothing.
                {"reward_amount", v.status == u"rejected" ? Json(nullptr) : Json(v.reward)},
                {"rejection_reason", v.rejectionReason ? Json(v.rejectionReason->toStdString()) : Json(nullptr)},
                {"is_showcased", v.showcased},
                {"video_url", ugcOwnVideoUrl(v, base)},
                {"share_proof_status", v.shareProofStatus.toStdString()},
                {"share_proof_rejection_reason", nullptr},
                {"bonus_amount", v.bonus ? Json(*v.bonus) : Json(nullptr)}};
}

Json ugcShowcaseJson(const QString& base, const DemoShowcaseVideo& v, qint64 userId) {
    // A mark taken back stays in the map as false, so the true ones are counted and not the map's
    // size: a start of 14, two true marks and one false give 16.
    qint64 useful = v.baseUseful;
    for (const auto& [user, marked] : v.usefulBy) useful += marked ? 1 : 0;
    return Json{
        {"id", v.id},
        {"template_type", v.templateType},
        {"views_count", v.views},
        {"useful_count", useful},
        {"is_useful", v.usefulBy.contains(userId) && v.usefulBy.at(userId)},
        {"video_url", (base + u"demo/ugc/examples/"_s + QString::fromLatin1(v.templateType) + u".mp4"_s).toStdString()},
        {"poster_url", (base + u"demo/ugc/posters/"_s + QString::number(v.id) + u".png"_s).toStdString()},
        {"first_name", v.firstName},
        {"shop_name", v.shopName},
        {"city", v.city}};
}

// Finds the showcased video the route's id names; null for an id that can't be read or a video no
// longer shown. The pointer goes into the book's list, so use it before anything adds to or
// removes from that list.
DemoShowcaseVideo* ugcShowcaseVideo(DemoUgcBook& book, const Request& r) {
    const std::optional<qint64> id = demoId(r.params.value(u"id"_s));
    if (!id) return nullptr;
    for (DemoShowcaseVideo& v : book.showcase)
        if (v.id == *id) return &v;
    return nullptr;
}

}  // namespace

void installDemoUgc(DemoKit& kit) {
    auto book = std::make_shared<DemoUgcBook>();
    ugcSeed(*book);
    kit.world().keepPart(
        u"ugc"_s,
        [book] {
            // Only what users changed is saved. A withdrawn video is simply absent from the saved
            // showcase, and the load relies on that.
            DemoUgcKept kept{book->byUser, {}, book->nextId};
            for (const DemoShowcaseVideo& v : book->showcase) kept.showcase.push_back({v.id, v.views, v.usefulBy});
            return Json(kept);
        },
        [book](const Json& j) {
            // The saved part is read and merged into a separate seeded book first, and the live
            // one is written last, so a part that fails to parse leaves it as it was.
            const DemoUgcKept kept = j.get<DemoUgcKept>();
            DemoUgcBook seeded;
            ugcSeed(seeded);
            // Without this a withdrawn video would come back with the seed: if 701, 702 and 703
            // were saved, 801 is dropped here.
            seeded.showcase.removeIf([&kept](const DemoShowcaseVideo& v) {
                return std::none_of(kept.showcase.begin(), kept.showcase.end(),
                                    [&v](const DemoShowcaseKept& k) { return k.id == v.id; });
            });
            // Matched by id, not by place, since the saved list may be shorter. A saved id that
            // the seed doesn't have is passed over.
            for (DemoShowcaseVideo& v : seeded.showcase)
                for (const DemoShowcaseKept& k : kept.showcase)
                    if (k.id == v.id) {
                        v.views = k.views;
                        v.usefulBy = k.usefulBy;
                    }
            book->byUser = kept.byUser;
            book->showcase = seeded.showcase;
            // Restored together with the videos, so that new uploads don't repeat the ids of saved
            // ones. The report switch keeps its present value.
            book->nextId = kept.nextId;
        });
    // Handlers keep these as plain pointers, so the server and its clock must outlive the routes.
    FakeServer* server = &kit.server();
    Clock* clock = &server->clock();

    kit.signedIn(
        "GET", u"api/mobile/ugc/active-campaign"_s, [book, server](DemoWorld&, const Request& r, qint64 userId) {
            const QString base = server->baseUrl();
            const Json campaign{
                {"id", 1},
                {"name", demoText(r, "Амбассадоры Bexlora", "Bexlora ambassadorlari")},
                {"min_duration_sec", 15},
                {"max_duration_sec", 60},
                {"templates",
                 Json::array(
                     {ugcTemplateJson(
                          base, 11, "with_face",
                          "Salom! Men do'konimda Bexlora bilan qarzlarni yuritaman. Endi daftar kerak emas."),
                      ugcTemplateJson(base, 12, "without_face",
                                      "Do'kon peshtaxtasini, mahsulotlarni va Bexlora ekranini ko'rsating.")})}};
            // The same check makes the upload route refuse, so a user told here that they are
            // eligible isn't turned away there for a pending video.
            const bool pending = book->hasPending(userId);
            const Json eligibility{{"is_eligible", !pending},
                                   {"reason", pending ? Json("pending_exists") : Json(nullptr)},
                                   {"days_until_eligible", nullptr},
                                   {"cooldown_remaining_days", 0}};
            return Reply::json(200, Json{{"data", {{"campaign", campaign}, {"eligibility", eligibility}}}});
        });

    kit.signedIn("GET", u"api/mobile/ugc/submissions"_s,
                 [book, server, clock](DemoWorld&, const Request&, qint64 userId) {
                     Json data = Json::array();
                     // Has to run before the copy below, or an approval that is due would show
                     // only on the next request.
                     ugcReviewShares(book->byUser[userId], clock->nowMs());
                     const QList<DemoUgcVideo> mine = book->byUser[userId];
                     // Uploads are appended, so walking backwards lists the newest first: 802
                     // comes before 801.
                     for (auto it = mine.crbegin(); it != mine.crend(); ++it)
                         data.push_back(ugcVideoJson(*it, server->baseUrl()));
                     return Reply::json(200, Json{{"data", data}, {"meta", {{"current_page", 1}, {"last_page", 1}}}});
                 });

    kit.signedIn("POST", u"api/mobile/ugc/submissions"_s, [book, clock](DemoWorld&, const Request& r, qint64 userId) {
        if (book->hasPending(userId))
            return demoMessage(r, 422, "Ваше видео уже на проверке.",
                               "Sizning videongiz allaqachon ko'rib chiqilmoqda.");
        QHash<QString, QString> fields;
        // Stays -1 when no file is sent, while an empty file gives 0; both are refused below. A
        // "video" part without a file name is treated as an ordinary field.
        qint64 videoBytes = -1;
        for (const DemoFormPart& p : demoFormParts(r.header("Content-Type"), r.body)) {
            if (p.name == u"video" && !p.fileName.isEmpty())
                videoBytes = p.data.size();  // only the size is kept
            else
                fields.insert(p.name, QString::fromUtf8(p.data));
        }
        if (videoBytes <= 0) return demoInvalid(r, "video", "Загрузите видео", "Videoni yuklang");
        const QString type = fields.value(u"template_type"_s);
        // 11 and 12 are the template ids the active campaign offers; a new template has to be
        // added in both places.
        const std::optional<qint64> templateId = demoId(fields.value(u"ugc_campaign_template_id"_s));
        if (!templateId || (*templateId != 11 && *templateId != 12))
            return demoInvalid(r, "ugc_campaign_template_id", "Выберите стиль", "Uslubni tanlang");
        // Both consents must be exactly "1". Whichever is missing, the error is reported under
        // is_18_plus.
        if (fields.value(u"consent_to_showcase"_s) != u"1" || fields.value(u"is_18_plus"_s) != u"1")
            return demoInvalid(r, "is_18_plus", "Подтвердите оба пункта", "Ikkalasiga ham rozilik bering");
        const qint64 duration = fields.value(u"duration_sec"_s).toLongLong();
        // The id is taken only after the checks, so a refused upload uses none up. The submission
        // time is in seconds, unlike the share proof's milliseconds, and a duration that isn't a
        // number is stored as 0.
        DemoUgcVideo v{book->nextId++,    type,       u"pending"_s, duration, clock->nowMs() / 1000,
                       ugcRewardOf(type), videoBytes, std::nullopt, false};
        book->byUser[userId].push_back(v);
        return Reply::json(201, Json{{"data", ugcVideoJson(v, {})}});
    });

    kit.signedIn("POST", u"api/mobile/ugc/submissions/{id}/share-proof"_s,
                 [book, server, clock](DemoWorld&, const Request& r, qint64 userId) {
                     const std::optional<qint64> id = demoId(r.params.value(u"id"_s));
                     const QString link = demoField(r.json(), "share_proof_link").trimmed();
                     // The link only has to be non-blank, and it isn't stored. It is checked
                     // before the video is looked up, so a blank link with an unknown id gets the
                     // link error.
                     if (link.isEmpty())
                         return demoInvalid(r, "share_proof_link", "Укажите ссылку", "Havolani kiriting");
                     // Searches only the caller's own videos, so another user's id answers 404 as
                     // an unknown one does.
                     for (DemoUgcVideo& v : book->byUser[userId])
                         if (id && v.id == *id) {
                             if (v.status != u"approved" || v.shareProofStatus != u"none")
                                 return demoMessage(r, 422, "Нельзя отправить", "Yuborib bo'lmaydi");
                             v.shareProofStatus = u"submitted"_s;
                             // Starts the ten-second wait that the submissions list checks.
                             v.shareSentMs = clock->nowMs();
                             return Reply::json(200, Json{{"data", ugcVideoJson(v, server->baseUrl())}});
                         }
                     return demoMessage(r, 404, "Видео не найдено", "Video topilmadi");
                 });

    kit.signedIn("DELETE", u"api/mobile/ugc/submissions/{id}/showcase-consent"_s,
                 [book](DemoWorld&, const Request& r, qint64 userId) {
                     const std::optional<qint64> id = demoId(r.params.value(u"id"_s));
                     for (DemoUgcVideo& v : book->byUser[userId])
                         if (id && v.id == *id) {
                             v.showcased = false;
                             // The flag and the showcase entry must go together. The video stays
                             // in the user's list, so asking again also answers "ok", while its
                             // poster answers 404 from now on.
                             book->showcase.removeIf([&v](const DemoShowcaseVideo& s) { return s.id == v.id; });
                             return Reply::json(200, Json{{"message", "ok"}});
                         }
                     return demoMessage(r, 404, "Видео не найдено", "Video topilmadi");
                 });

    kit.signedIn("GET", u"api/mobile/ugc/showcase"_s, [book, server](DemoWorld&, const Request&, qint64 userId) {
        Json data = Json::array();
        for (const DemoShowcaseVideo& v : book->showcase) data.push_back(ugcShowcaseJson(server->baseUrl(), v, userId));
        return Reply::json(200, Json{{"data", data}, {"meta", {{"current_page", 1}, {"last_page", 1}}}});
    });

    kit.signedIn(
        "PUT", u"api/mobile/ugc/showcase/{id}/useful"_s, [book, server](DemoWorld&, const Request& r, qint64 userId) {
            DemoShowcaseVideo* v = ugcShowcaseVideo(*book, r);
            if (!v) return demoMessage(r, 404, "Видео не найдено", "Video topilmadi");
            const Json body = r.json();
            // For a body that isn't an object the iterator is only a placeholder. The checks below
            // run in an order that never reads through it, and they take a real boolean, not 1 or
            // "true".
            const auto flag = body.is_object() ? body.find("is_useful") : body.end();
            if (!body.is_object() || flag == body.end() || !flag->is_boolean())
                return demoInvalid(r, "is_useful", "Неверное значение", "Qiymat noto'g'ri");
            // Sets the mark and doesn't count up, so repeating the same request leaves the total
            // unchanged.
            v->usefulBy[userId] = flag->get<bool>();
            const Json item = ugcShowcaseJson(server->baseUrl(), *v, userId);
            return Reply::json(
                200, Json{{"data", {{"useful_count", item["useful_count"]}, {"is_useful", item["is_useful"]}}}});
        });

    kit.signedIn("POST", u"api/mobile/ugc/showcase/{id}/view"_s, [book](DemoWorld&, const Request& r, qint64) {
        DemoShowcaseVideo* v = ugcShowcaseVideo(*book, r);
        if (!v) return demoMessage(r, 404, "Видео не найдено", "Video topilmadi");
        // Counts each call, repeats by the same user included.
        ++v->views;
        return Reply::json(200, Json{{"data", {{"views_count", v->views}}}});
    });

    kit.signedIn("POST", u"api/mobile/ugc/showcase/{id}/report"_s, [book](DemoWorld&, const Request& r, qint64) {
        // Checked in order: an unknown video, then the switch, then the reason. With the switch
        // on, even a report without a reason gets 503. No report is stored.
        if (!ugcShowcaseVideo(*book, r)) return demoMessage(r, 404, "Видео не найдено", "Video topilmadi");
        if (book->reportFails)
            return demoMessage(r, 503, "Жалобы сейчас не принимаются, попробуйте позже",
                               "Shikoyatlar hozir qabul qilinmayapti, keyinroq urinib ko'ring");
        if (demoField(r.json(), "reason").isEmpty())
            return demoInvalid(r, "reason", "Укажите причину", "Sababni ko'rsating");
        return Reply::json(200, Json{{"message", demoText(r, "Жалоба отправлена", "Shikoyat yuborildi")}});
    });

    // The demo's switch: {"report_fails": true} makes every report answer 503 until set false.
    kit.signedIn("POST", demoUgcSwitchRoute, [book](DemoWorld&, const Request& r, qint64) {
        // A body without a boolean "report_fails" changes nothing and still gets the current
        // state, so an empty object reads the switch.
        const Json body = r.json();
        if (body.is_object() && body.contains("report_fails") && body["report_fails"].is_boolean())
            book->reportFails = body["report_fails"].get<bool>();
        return Reply::json(200, Json{{"report_fails", book->reportFails}});
    });

    kit.open("GET", u"demo/ugc/examples/{name}"_s, [](DemoWorld&, const Request& r) {
        const QString name = r.params.value(u"name"_s);
        if (name != u"with_face.mp4" && name != u"without_face.mp4") return Reply::empty(404);
        // The underscore tells the names apart: "without_face.mp4" doesn't start with "with_", so
        // it gets 31 seconds and the other 24.
        return Reply::text(200, ugcExampleClip(name.startsWith(u"with_") ? 24 : 31), "video/mp4");
    });
    kit.open("GET", u"demo/ugc/posters/{name}"_s, [book](DemoWorld&, const Request& r) {
        const QString name = r.params.value(u"name"_s);
        // The name must be exactly the id and ".png", such as 701.png, and the video must still be
        // shown.
        for (const DemoShowcaseVideo& v : book->showcase)
            if (name == QString::number(v.id) + u".png"_s) return Reply::text(200, ugcPosterPng(v.colour), "image/png");
        return Reply::empty(404);
    });
}

}  // namespace devserver
