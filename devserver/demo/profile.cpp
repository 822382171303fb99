/*
 * Registers the demo service's routes for a user's own account: the multipart profile update, the
 * phone's confirmation, leaving a shop, deleting the account and serving profile photos. The
 * update leaves a changed number in pendingPhone and puts a code for it into the world's codes;
 * verify-phone reads both back and only then makes the number the user's phone. The photos' bytes
 * sit in one ProfilePhotoBook shared by the update, the download route and the callbacks that save
 * and restore the world, while the users hold just the addresses.
 */
#include "devserver/demo/profile.h"

#include "devserver/demo/auth.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/sheet_reader.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include <QtCore/QHash>

#include <algorithm>
#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

// Held by shared_ptr in the handlers and the keepPart callbacks, so it lives as long as one of
// them does. An upload takes a new number from next, so a second photo gets a new name and the
// earlier file stays in the book.
struct ProfilePhotoBook {
    QHash<QString, QByteArray> files;  // by the name they are served under
    int next = 1;
};

Reply profileOk() { return Reply::json(200, Json{{"success", true}}); }

// The user named by the path must be the one signed in.
bool isOwnAccount(const Request& r, qint64 user) { return demoId(r.params.value(u"id"_s)) == user; }

Reply notOwnAccount(const Request& r) { return demoMessage(r, 403, "Доступ запрещён", "Ruxsat berilmagan"); }

// The seller's role of a user in a shop, as the shops' list gives it.
bool sellsInShop(const DemoWorld& w, qint64 user, const DemoShop& shop) {
    // A user with a seat is judged by that seat alone: another shop than the seat's gives false
    // without reaching the check below.
    if (const DemoSeat* seat = demoSeatOf(user)) return seat->shopId == shop.id;
    // Without a seat only the demo user can count as a seller, and only where createdBy is 0 and
    // the role reads SELLER in any letter case.
    return user == demoUserId && shop.createdBy == 0 && shop.role.toUpper() == u"SELLER";
}

}  // namespace

void installDemoProfile(DemoKit& kit) {
    auto photos = std::make_shared<ProfilePhotoBook>();
    // The photos and whose they are: the world keeps its users without them.
    DemoWorld* world = &kit.world();
    // The first callback writes the photos out, the second puts them back. Both use the raw world
    // pointer, which must still be valid when they run.
    kit.world().keepPart(
        u"profile_photos"_s,
        [photos, world] {
            // QHash gives its keys in no fixed order; sorting makes the walk the same for the same
            // users.
            QList<qint64> users = world->users.keys();
            std::sort(users.begin(), users.end());
            Json of = Json::object();
            // Users without a photo are left out. The ids become text, as JSON object keys have to
            // be strings.
            for (const qint64 id : users)
                if (const DemoUser& u = *world->users.constFind(id); !u.photoUrl.isEmpty())
                    of[std::to_string(id)] = u.photoUrl.toStdString();
            return Json{{"files", demoFilesJson(photos->files)}, {"next", photos->next}, {"users", of}};
        },
        [photos, world, base = kit.server().baseUrl()](const Json& j) {
            // All parsing goes into locals first: at(), get() and stoll() throw on bad input, and
            // then neither the book nor a user has been touched.
            ProfilePhotoBook next{demoFilesFrom(j.at("files")), j.at("next").get<int>()};
            QHash<qint64, QString> urls;
            for (const auto& [id, url] : j.at("users").items())
                urls.insert(std::stoll(id), demoRebased(QString::fromStdString(url.get<std::string>()), base));
            *photos = std::move(next);
            // Goes over all users present, not just the saved ones: value() gives an empty string
            // for an id that is not in the map, which clears a photo set since the save. The users
            // must be in place before this part is restored.
            for (DemoUser& u : world->users) u.photoUrl = urls.value(u.id);
        });

    kit.signedIn("POST", u"api/mobile/users/{id}"_s, [photos](DemoWorld& w, const Request& r, qint64 user) {
        // The contains() check matters for w.users[user] below, since operator[] on a QHash would
        // create an empty user for an id that is gone.
        if (!isOwnAccount(r, user) || !w.users.contains(user)) return notOwnAccount(r);
        QString name;
        QString phone;
        bool put = false;
        std::optional<DemoFormPart> image;
        // The parts may come in any order, and a repeated field keeps its last value.
        for (const DemoFormPart& part : demoFormParts(r.header("Content-Type"), r.body)) {
            if (part.name == u"name") name = QString::fromUtf8(part.data).trimmed();
            if (part.name == u"phone_number") phone = QString::fromUtf8(part.data);
            if (part.name == u"_method") put = part.data == "PUT";
            // An image part counts only with a file name; a plain text field called image is
            // passed over.
            if (part.name == u"image" && !part.fileName.isEmpty()) image = part;
        }
        if (!put) return demoMessage(r, 405, "Метод не поддерживается", "Usul qo'llab-quvvatlanmaydi");
        const QString normalised = demoPhone(phone);
        if (normalised.isEmpty())
            return demoInvalid(r, "phone_number", "Неверный номер телефона", "Telefon raqami noto'g'ri");
        // The user's own number is no conflict, so a form sent back with the phone unchanged goes
        // through.
        if (const DemoUser* other = w.userByPhone(normalised); other && other->id != user)
            return demoInvalid(r, "phone_number", "Этот номер уже занят", "Bu raqam band");
        // A reference into the hash, valid only while no user is added or removed.
        DemoUser& u = w.users[user];
        if (!name.isEmpty()) u.name = name;
        if (image) {
            if (image->data.isEmpty()) return demoInvalid(r, "image", "Файл изображения пуст", "Rasm fayli bo'sh");
            // For user 1 with next at 3 this gives u1_3.img and leaves next at 4.
            const QString file = u"u"_s + QString::number(user) + u'_' + QString::number(photos->next++) + u".img"_s;
            photos->files.insert(file, image->data);
            // The address uses the host and port by which the client reached the server, as its
            // Host header gives them.
            const QString host = QString::fromLatin1(r.header("Host"));
            u.photoUrl = u"http://"_s + host + u"/storage/profile/"_s + file;
        }
        const bool changed = normalised != u.phone;
        // u.phone keeps its old value here. The code is filed under the new number, the same key
        // that verify-phone looks up.
        if (changed) {
            u.pendingPhone = normalised;
            w.codes.insert(normalised, QString::fromLatin1(DemoAuth::demoOtp));
        } else if (!u.phoneVerified) {
            // Asked again for the number already held: a fresh code for it.
            w.codes.insert(normalised, QString::fromLatin1(DemoAuth::demoOtp));
        }
        Json answer{
            {"message", changed ? demoText(r, "На новый номер отправлен SMS-код", "Yangi raqamga SMS kod yuborildi")
                                : demoText(r, "Профиль обновлён", "Profil yangilandi")},
            {"requires_verification", changed}};
        return Reply::json(200, answer);
    });

    kit.signedIn("POST", u"api/mobile/users/{id}/verify-phone"_s, [](DemoWorld& w, const Request& r, qint64 user) {
        if (!isOwnAccount(r, user) || !w.users.contains(user)) return notOwnAccount(r);
        DemoUser& u = w.users[user];
        // Without a pending number the code confirms the one already held. This is a copy, so
        // clearing pendingPhone below does not empty it.
        const QString phone = u.pendingPhone.isEmpty() ? u.phone : u.pendingPhone;
        const QString otp = demoField(r.json(), "otp");
        // value() gives an empty string for a number without a code, so an empty otp has to be
        // refused first or it would match.
        if (otp.isEmpty() || w.codes.value(phone) != otp) return demoInvalid(r, "otp", "Неверный код", "Kod noto'g'ri");
        // A code works once: after this the same otp is refused until an update issues another.
        w.codes.remove(phone);
        u.phone = phone;
        u.pendingPhone.clear();
        u.phoneVerified = true;
        return profileOk();
    });

    kit.signedIn("POST", u"api/mobile/seller/leave-shop"_s, [](DemoWorld& w, const Request& r, qint64 user) {
        const std::optional<qint64> id = demoIdField(r.json(), "shop_id");
        const DemoShop* shop = id ? w.shop(*id) : nullptr;
        // A missing shop_id, an unknown shop and a shop not listed for this user all get the same
        // answer.
        if (!shop || !demoListsShopFor(w, *shop, user)) return demoNoSuchShop(r);
        if (!sellsInShop(w, user, *shop))
            return demoMessage(r, 422, "Владелец не может выйти из своего бизнеса",
                               "Egasi o'z biznesidan chiqa olmaydi");
        // Just the pair of user and shop is recorded; the shop itself is left as it is.
        w.leftShops.insert({user, shop->id});
        return profileOk();
    });

    kit.signedIn("DELETE", u"api/mobile/users/{id}/delete"_s, [](DemoWorld& w, const Request& r, qint64 user) {
        if (!isOwnAccount(r, user)) return notOwnAccount(r);
        // Reached only by the demo user for their own id, since another id has already been
        // answered with 403.
        if (user == demoUserId)
            return demoMessage(r, 422, "Демо-аккаунт удалить нельзя", "Demo akkauntni o'chirib bo'lmaydi");
        w.users.remove(user);
        // The map goes from token to user id, so the user's tokens are found by value, however
        // many there are. One left behind would still name a user who no longer exists.
        w.tokens.removeIf([user](const auto& t) { return t.value() == user; });
        w.primaryOf.remove(user);
        w.linkCodes.removeIf([user](const auto& c) { return c.value() == user; });
        return profileOk();
    });

    // Fetched without a token, like every file of the service.
    kit.open("GET", u"storage/profile/{file}"_s, [photos](DemoWorld&, const Request& r) {
        const auto it = photos->files.constFind(r.params.value(u"file"_s));
        if (it == photos->files.constEnd()) return Reply::empty(404);
        // The book keeps no content type with the bytes, so they go out under the general binary
        // one.
        return Reply::text(200, *it, "application/octet-stream");
    });
}

}  // namespace devserver
