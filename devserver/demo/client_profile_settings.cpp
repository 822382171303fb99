// The client's settings: debt limits, the business that takes its entries, its picture and its switches.
#include "devserver/demo/client_profile_parts.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/sheet_reader.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include <QtCore/QUrl>

#include "shared/models/json_io.h"

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace devserver::profile {
namespace {

// The file of a multipart form's part with this name.
std::optional<QByteArray> formFile(const Request& r, const QString& name) {
    // The Content-Type header is needed because it holds the boundary between the parts. The first
    // part with the name wins. A part that is there but empty gives empty bytes and not none, so
    // the caller has to test for both.
    for (const DemoFormPart& part : demoFormParts(r.header("Content-Type"), r.body))
        if (part.name == name) return part.data;
    return std::nullopt;
}

// Uploaded pictures of clients, served back by their address; kept with the world.
struct ProfilePictures {
    // Keyed by the bare file name, such as "5-3.jpg", which is also the last part of the picture's
    // address.
    QHash<QString, QByteArray> files;
    // Saved and restored along with the files; if it began at 1 again, a new upload could take the
    // name of a stored picture.
    int next = 1;
};

}  // namespace

void installSettings(DemoKit& kit) {
    FakeServer* server = &kit.server();
    // Shared by the upload route, the download route and the two callbacks that save and restore
    // it. They outlive this function, so each holds a share of the same object.
    auto pictures = std::make_shared<ProfilePictures>();
    kit.world().keepPart(
        u"client_pictures"_s,
        [pictures] {
            return Json{{"files", demoFilesJson(pictures->files)}, {"next", pictures->next}};
        },
        [pictures, world = &kit.world(), base = server->baseUrl()](const Json& j) {
            *pictures = ProfilePictures{demoFilesFrom(j.at("files")), j.at("next").get<int>()};
            // The clients hold their pictures' addresses as the run that took them served them.
            QList<std::pair<qint64, QString>> moved;
            // The new addresses are gathered first and written in a second loop, so the clients
            // are not changed while they are being walked. Only addresses under the upload path
            // are considered, and of these only the ones that rebasing alters; a picture kept
            // elsewhere keeps its address.
            for (const auto& [id, c] : world->ledger.data().clients)
                if (QUrl(c.imageUrl).path().startsWith(u"/uploads/clients/"_s))
                    if (QString url = demoRebased(c.imageUrl, base); url != c.imageUrl) moved.push_back({id, url});
            for (const auto& [id, url] : moved) world->ledger.changeClient(id).clients[id].imageUrl = url;
        });

    forShopClient(kit, "PUT", u"api/mobile/clients/{shopId}/{clientId}/debt-limit"_s,
                  [](DemoWorld& w, DemoShop& shop, const DemoClient& c, const Request& r, qint64) {
                      const Json body = r.json();
                      qint64 currency = 0;
                      if (auto error = readCurrency(r, shop, body, currency)) return *error;
                      // A body that is no object, or lacks the field, gives null here and then
                      // fails the number test, so these cases end in the same refusal as a wrong
                      // amount.
                      const Json amount =
                          body.is_object() && body.contains("debt_limit_amount") ? body["debt_limit_amount"] : Json();
                      // The upper bound also keeps the conversion below within the range of
                      // qint64.
                      if (!amount.is_number() || amount.get<double>() < 0 || amount.get<double>() > 1e15)
                          return demoInvalid(r, "debt_limit_amount", "Неверная сумма лимита",
                                             "Limit summasi noto'g'ri");
                      // The fraction is cut off, not rounded: 1500.75 becomes 1500.
                      const qint64 limit = static_cast<qint64>(amount.get<double>());
                      DemoClient& edit = w.ledger.changeClient(c.id).clients[c.id];
                      // Zero means no limit, so the currency's entry is removed and not stored as
                      // 0. Limits in other currencies are untouched.
                      if (limit == 0)
                          edit.debtLimits.remove(currency);
                      else
                          edit.debtLimits.insert(currency, limit);
                      return limit == 0 ? demoMessage(r, 200, "Лимит снят", "Limit bekor qilindi")
                                        : demoMessage(r, 200, "Лимит установлен", "Limit qo'yildi");
                  });
    forShopClient(kit, "PATCH", u"api/mobile/clients/{shopId}/{clientId}/target-shop"_s,
                  [](DemoWorld& w, DemoShop&, const DemoClient& c, const Request& r, qint64) {
                      const Json body = r.json();
                      // Stays empty when shop_id is absent or null, and storing it empty below
                      // clears the client's target shop.
                      std::optional<qint64> target;
                      if (body.is_object() && body.contains("shop_id") && !body["shop_id"].is_null()) {
                          target = demoIdField(body, "shop_id");
                          const QList<const DemoShop*> own = businessesOf(w, c);
                          // An unreadable id has to be caught first, as the search reads *target.
                          // After that only a shop of the client's own service user is accepted.
                          if (!target || std::none_of(own.begin(), own.end(),
                                                      [&target](const DemoShop* s) { return s->id == *target; }))
                              return demoInvalid(r, "shop_id", "Это не бизнес клиента", "Bu mijozning biznesi emas");
                      }
                      w.ledger.changeClient(c.id).clients[c.id].targetShopId = target;
                      return demoMessage(r, 200, "Сохранено", "Saqlandi");
                  });
    forShopClient(kit, "POST", u"api/mobile/clients/{shopId}/{clientId}/upload-image"_s,
                  [server, pictures](DemoWorld& w, DemoShop&, const DemoClient& c, const Request& r, qint64) {
                      const std::optional<QByteArray> file = formFile(r, u"image"_s);
                      if (!file || file->isEmpty())
                          return demoInvalid(r, "image", "Выберите изображение", "Rasm tanlang");
                      // Each upload gets a fresh name: client 5 with the counter at 3 gives
                      // "5-3.jpg" and moves the counter to 4. The address thus changes with the
                      // picture, and the earlier file stays available under its old name.
                      const QString name = QString::number(c.id) + u'-' + QString::number(pictures->next++) + u".jpg"_s;
                      pictures->files.insert(name, *file);
                      DemoClient& edit = w.ledger.changeClient(c.id).clients[c.id];
                      // The path has to match both the download route below and the prefix that
                      // the restore callback tests; otherwise the picture would not be found, or
                      // its address not moved to the new base.
                      edit.imageUrl = server->baseUrl() + u"uploads/clients/"_s + name;
                      return Reply::json(200, Json{{"message", demoText(r, "Фото обновлено", "Rasm yangilandi")},
                                                   {"data", {{"image_url", profileText(edit.imageUrl)}}}});
                  });
    kit.open("GET", u"uploads/clients/{name}"_s, [pictures](DemoWorld&, const Request& r) {
        // The name is looked up among the pictures in memory and no file on disk is opened, so an
        // unknown name simply gives 404.
        const auto it = pictures->files.constFind(r.params.value(u"name"_s));
        if (it == pictures->files.constEnd()) return Reply::empty(404);
        return Reply::text(200, *it, "image/jpeg");
    });

    // Switches named in the body; each answers with the client's new value.
    struct Switch {
        const char* path;
        const char* key;
        // A pointer to a member lets one handler serve all the switches: the table says which flag
        // of the client to write.
        bool DemoClient::*field;
        const char* ru;
        const char* uz;
    };
    // The texts are string literals, which live as long as the program, so copies of a row can
    // keep the bare pointers.
    const Switch switches[] = {
        {"api/mobile/clients/toggle-sms", "sending_sms", &DemoClient::sendingSms, "SMS-уведомления изменены",
         "SMS xabarnomalar o'zgartirildi"},
        {"api/mobile/clients/toggle-telegram", "sending_telegram_message", &DemoClient::sendingTelegram,
         "Telegram-уведомления изменены", "Telegram xabarnomalar o'zgartirildi"},
        {"api/mobile/clients/toggle-block", "is_client_blocked", &DemoClient::blocked, "Статус блокировки изменён",
         "Bloklash holati o'zgartirildi"},
    };
    // The row is captured by value because this table is local and gone by the time a request
    // arrives.
    for (const Switch& s : switches)
        kit.signedIn("PATCH", QString::fromLatin1(s.path), [s](DemoWorld& w, const Request& r, qint64) {
            const Json body = r.json();
            const BodyClient b = bodyClient(w, r, body);
            if (b.error) return *b.error;
            const std::optional<bool> value = flagField(body, s.key);
            if (!value) return demoInvalid(r, s.key, "Значение не указано", "Qiymat berilmagan");
            DemoClient& edit = w.ledger.changeClient(b.client->id).clients[b.client->id];
            // The value sent is stored as it is and not flipped, so repeating a request leaves the
            // same result.
            edit.*s.field = *value;
            // The answer puts the client under "client", not "data", and repeats the value under
            // the same key the request used.
            return Reply::json(
                200, Json{{"message", demoText(r, s.ru, s.uz)}, {"client", {{"id", edit.id}, {s.key, *value}}}});
        });
}

}  // namespace devserver::profile
