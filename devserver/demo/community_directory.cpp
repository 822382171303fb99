/*
 * Serves a directory of businesses that can be searched by category and distance, together with
 * the profiles shops publish into it. One DirState, shared by the handlers, holds a generated list
 * that never changes and the saved profiles, of which only the profiles are kept with the world.
 * Saving a profile checks it, trims it to the known fields and gives it an id. The directory
 * request joins the published profiles with the current shops for their location, puts them before
 * the generated businesses, then filters, sorts and pages, in that order.
 */
#include "devserver/demo/community_directory.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/world.h"

#include <QtCore/QHash>
#include <QtCore/QList>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

struct DirActivity {
    qint64 id;
    const char* ru;
    const char* uz;
};
// The ids are what category_id refers to, and dirSeeded picks from the table with i % 6, so its
// length and that number go together.
const DirActivity dirActivities[] = {
    {1, "Продукты питания", "Oziq-ovqat"}, {2, "Одежда", "Kiyim-kechak"}, {3, "Стройматериалы", "Qurilish mollari"},
    {4, "Электроника", "Elektronika"},     {5, "Аптека", "Dorixona"},     {6, "Услуги", "Xizmatlar"}};

// One row of the directory, whether generated or built from a shop's profile. Empty text stands
// for a missing value and becomes null in the answer.
struct DirBusiness {
    qint64 id = 0;
    std::string name;
    qint64 category = 0;
    std::string description;
    std::string address;
    std::string phone;
    double latitude = 0;
    double longitude = 0;
    qint64 shopId = 0;  // a demo shop's own profile; 0 for a seeded business
};

// A fixed spread about the demo shop: a few in the same street, most in the city, some far away.
QList<DirBusiness> dirSeeded() {
    static const char* const names[] = {"Baraka", "Nur", "Orzu", "Sharq", "Yulduz", "Bahor", "Zamon", "Oltin"};
    static const char* const kinds[] = {"savdo", "market", "do'koni", "uyi", "servis"};
    static const char* const streets[] = {"Chilonzor", "Yunusobod", "Sergeli", "Mirobod", "Olmazor"};
    // Distances in degrees, not kilometres. At this latitude 0.004 degrees of longitude is about
    // 0.3 km.
    static const double rings[] = {0.004, 0.02, 0.06, 0.12, 0.3, 1.1, 2.5, 6.0};
    QList<DirBusiness> list;
    for (int i = 0; i < demoCommunityBusinesses; ++i) {
        DirBusiness b;
        b.id = 100 + i;
        // The second word changes only after all eight first words are used: i = 0 is "Baraka
        // savdo", i = 8 is "Baraka market". Names repeat after 40.
        b.name = std::string(names[i % 8]) + ' ' + kinds[(i / 8) % 5];
        b.category = dirActivities[i % 6].id;
        // The description, address and phone are left empty at different steps (first at i = 3, 4
        // and 6), so a client meets rows with different gaps.
        b.description =
            i % 4 == 3 ? std::string() : "Ulgurji va chakana savdo. Yetkazib berish bor, har kuni 9:00-20:00.";
        b.address =
            i % 5 == 4 ? std::string() : std::string("Toshkent, ") + streets[i % 5] + ' ' + std::to_string(i + 1);
        b.phone = i % 7 == 6 ? std::string() : "+998 90 " + std::to_string(100 + i) + " 45 67";
        const double angle = i * 2.399963;  // the golden angle keeps the points apart
        // The factor is 1, 1.25 or 1.5, so businesses on the same ring do not all lie equally far
        // out. For i = 7 that is 6.0 * 1.25 = 7.5 degrees.
        const double ring = rings[i % 8] * (1.0 + (i % 3) * 0.25);
        b.latitude = 41.2856 + ring * std::sin(angle);
        b.longitude = 69.2034 + ring * std::cos(angle);
        list << b;
    }
    return list;
}

// Great-circle distance in kilometres by the haversine formula, with both points in degrees and a
// mean Earth radius of 6371 km.
double dirKm(double lat1, double lng1, double lat2, double lng2) {
    constexpr double rad = M_PI / 180;
    const double dLat = (lat2 - lat1) * rad;
    const double dLng = (lng2 - lng1) * rad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dLng / 2) * std::sin(dLng / 2);
    return 6371.0 * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

std::optional<double> dirNumber(const Request& r, const QString& key) {
    bool ok = false;
    const double v = r.queryValue(key).toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional(v) : std::nullopt;
}

struct DirState {
    QList<DirBusiness> seeded = dirSeeded();
    QHash<qint64, Json> profiles;  // shop id -> the saved body
    // Seeded ids run upwards from 100, so the two ranges stay apart as long as there are at most
    // 800 seeded businesses.
    qint64 nextProfileId = 900;
    // Shop id to directory id. It is separate from the saved body, so saving again replaces the
    // body and keeps the id.
    QHash<qint64, qint64> profileIds;
};

// Reads a field as text; an absent field or one of another type gives an empty string. Saved
// bodies keep whatever types the client sent, so readers go through this.
std::string dirText(const Json& body, const char* key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Json dirOk(Json data) { return Json{{"success", true}, {"data", std::move(data)}}; }

}  // namespace

void installDemoCommunityDirectory(DemoKit& kit) {
    auto state = std::make_shared<DirState>();
    // The profiles the shops published, kept with the world; the seeded businesses are not.
    kit.world().keepPart(
        u"community_profiles"_s,
        [state] {
            // Written as an array of records, since JSON object keys can only be strings and these
            // maps are keyed by number.
            Json profiles = Json::array();
            for (auto it = state->profiles.cbegin(); it != state->profiles.cend(); ++it)
                profiles.push_back(
                    Json{{"shop", it.key()}, {"id", state->profileIds.value(it.key())}, {"body", it.value()}});
            return Json{{"profiles", profiles}, {"next_id", state->nextProfileId}};
        },
        [state](const Json& j) {
            // Everything is read into locals first. If a field is missing or has the wrong type,
            // the exception leaves the current state untouched instead of half replaced.
            QHash<qint64, Json> profiles;
            QHash<qint64, qint64> ids;
            for (const Json& p : j.at("profiles")) {
                const qint64 shop = p.at("shop").get<qint64>();
                profiles.insert(shop, p.at("body"));
                ids.insert(shop, p.at("id").get<qint64>());
            }
            const qint64 next = j.at("next_id").get<qint64>();
            state->profiles = profiles;
            state->profileIds = ids;
            state->nextProfileId = next;
        });

    kit.signedIn("GET", u"api/mobile/community/categories"_s, [](DemoWorld&, const Request& r, qint64) {
        Json list = Json::array();
        for (const DirActivity& a : dirActivities)
            list.push_back(Json{{"id", a.id}, {"name", demoText(r, a.ru, a.uz)}});
        return Reply::json(200, Json{{"data", list}});
    });

    kit.signedIn("GET", u"api/mobile/community"_s, [state](DemoWorld& w, const Request& r, qint64) {
        const QString sort = r.queryValue(u"sort"_s);
        const std::optional<double> lat = dirNumber(r, u"latitude"_s);
        const std::optional<double> lng = dirNumber(r, u"longitude"_s);
        const std::optional<double> radius = dirNumber(r, u"radius_km"_s);
        // Sorting by distance and limiting by radius both need a starting point. Refusing here is
        // what lets the code below rely on km being set in those two cases.
        if ((sort == u"distance" || radius) && !(lat && lng))
            return demoInvalid(r, "latitude", "Укажите местоположение", "Joylashuvni belgilang");
        bool categoryOk = false;
        // Without a valid number categoryOk stays false and the category filter is off.
        const qint64 category = r.queryValue(u"category_id"_s).toLongLong(&categoryOk);
        // Missing or malformed text converts to 0 and so becomes page 1. The upper limit has to
        // wait until the number of matches is known.
        int page = std::max(1, r.queryValue(u"page"_s).toInt());

        // The published profiles of shops with a location stand first, as the newest.
        QList<DirBusiness> all;
        for (auto it = state->profiles.cbegin(); it != state->profiles.cend(); ++it) {
            const Json& p = it.value();
            const auto published = p.find("is_published");
            if (published == p.end() || !published->is_boolean() || !published->get<bool>()) continue;
            // Name and text come from the profile, the location from the shop as it is now. A shop
            // that has since gone or lost its location therefore drops out, though its profile
            // stays saved.
            const DemoShop* shop = nullptr;
            for (const DemoShop& s : w.shops)
                if (s.id == it.key()) shop = &s;
            if (!shop || !shop->latitude || !shop->longitude) continue;
            DirBusiness b;
            b.id = state->profileIds.value(it.key());
            b.name = dirText(p, "name");
            const auto c = p.find("category_id");
            b.category = c != p.end() && c->is_number_integer() ? c->get<qint64>() : 0;
            b.description = dirText(p, "description");
            b.address = dirText(p, "address");
            b.phone = dirText(p, "phone");
            b.latitude = *shop->latitude;
            b.longitude = *shop->longitude;
            b.shopId = shop->id;
            all << b;
        }
        // Walked backwards so that the highest id, standing for the newest, comes first.
        for (auto it = state->seeded.crbegin(); it != state->seeded.crend(); ++it) all << *it;

        // Points into all, so that list must not be changed while found is in use.
        struct Found {
            const DirBusiness* b;
            std::optional<double> km;
        };
        QList<Found> found;
        for (const DirBusiness& b : all) {
            if (categoryOk && b.category != category) continue;
            std::optional<double> km;
            // Rounded to 0.1 km before the radius test, so the filter agrees with the number
            // shown: 5.04 km becomes 5.0 and passes a radius of 5.
            if (lat && lng) km = std::round(dirKm(*lat, *lng, b.latitude, b.longitude) * 10) / 10;
            if (radius && km && *km > *radius) continue;
            found << Found{&b, km};
        }
        // The stable sort keeps the newest-first order among businesses with equal rounded
        // distances. Any other sort value leaves that order as it is.
        if (sort == u"distance")
            std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return *a.km < *b.km; });
        const int total = int(found.size());
        // Rounds up, so with a page size of 20, say, 45 matches give (45 + 19) / 20 = 3 pages. No
        // matches still count as one empty page.
        const int last = std::max(1, (total + demoCommunityPageSize - 1) / demoCommunityPageSize);
        // A page past the end shows the last one. Limiting it before the multiplication below also
        // keeps a huge page number from overflowing.
        page = std::min(page, last);
        Json rows = Json::array();
        for (int i = (page - 1) * demoCommunityPageSize; i < std::min(total, page * demoCommunityPageSize); ++i) {
            const DirBusiness& b = *found[i].b;
            // Stays empty when a profile has no category or one that is not in the table.
            std::string categoryName;
            for (const DirActivity& a : dirActivities)
                if (a.id == b.category) categoryName = demoText(r, a.ru, a.uz);
            Json row{{"id", b.id}, {"name", b.name}, {"category_id", b.category}, {"category_name", categoryName}};
            // The key is left out altogether without a location, while the missing texts below are
            // sent as null.
            if (found[i].km) row["distance_km"] = *found[i].km;
            row["description"] = b.description.empty() ? Json() : Json(b.description);
            row["address"] = b.address.empty() ? Json() : Json(b.address);
            row["phone"] = b.phone.empty() ? Json() : Json(b.phone);
            rows.push_back(row);
        }
        return Reply::json(200, Json{{"data", rows},
                                     {"meta",
                                      {{"current_page", page},
                                       {"last_page", last},
                                       {"per_page", demoCommunityPageSize},
                                       {"total", total}}}});
    });

    auto owner = [](const DemoShop& shop) { return shop.role.compare(u"owner"_s, Qt::CaseInsensitive) == 0; };

    kit.inShop("GET", u"api/mobile/shops/{shopId}/community-profile"_s,
               [state, owner](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   if (!owner(shop)) return demoMessage(r, 403, "Нет доступа", "Ruxsat yo'q");
                   // Works on a copy: the id and location_available are added for the answer only
                   // and never enter the saved body.
                   Json data = state->profiles.value(shop.id, Json::object());
                   if (state->profileIds.contains(shop.id)) data["id"] = state->profileIds.value(shop.id);
                   data["location_available"] = shop.latitude.has_value() && shop.longitude.has_value();
                   return Reply::json(200, dirOk(data));
               });
    kit.inShop("PUT", u"api/mobile/shops/{shopId}/community-profile"_s,
               [state, owner](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   if (!owner(shop)) return demoMessage(r, 403, "Нет доступа", "Ruxsat yo'q");
                   const Json body = r.json();
                   if (!body.is_object()) return demoInvalid(r, "name", "Неверные данные", "Noto'g'ri ma'lumot");
                   const QString phone = QString::fromStdString(dirText(body, "phone"));
                   if (phone.size() > demoCommunityPhoneMax)
                       return demoInvalid(r, "phone", "Номер телефона слишком длинный", "Telefon raqami juda uzun");
                   const auto published = body.find("is_published");
                   // Only a true boolean publishes. Anything else is saved as a draft, which needs
                   // neither a location nor a name.
                   const bool listed = published != body.end() && published->is_boolean() && published->get<bool>();
                   if (listed && !(shop.latitude && shop.longitude))
                       return demoInvalid(r, "is_published", "Укажите местоположение магазина",
                                          "Do'kon joylashuvini belgilang");
                   if (listed && dirText(body, "name").empty())
                       return demoInvalid(r, "name", "Укажите название", "Nomini kiriting");
                   // Copies just the known fields, so id or location_available sent back by a
                   // client is dropped. A field the body lacks is stored as null, which means a
                   // save replaces the profile and does not merge into it.
                   Json kept = Json::object();
                   for (const char* key : {"name", "description", "phone", "address", "category_id", "is_published"})
                       kept[key] = body.contains(key) ? body.at(key) : Json();
                   state->profiles.insert(shop.id, kept);
                   // The id is given on the first save, draft or not: the first shop gets 900, the
                   // next 901.
                   if (!state->profileIds.contains(shop.id)) state->profileIds.insert(shop.id, state->nextProfileId++);
                   return Reply::json(200, dirOk(kept));
               });
    kit.inShop("DELETE", u"api/mobile/shops/{shopId}/community-profile"_s,
               [state, owner](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   if (!owner(shop)) return demoMessage(r, 403, "Нет доступа", "Ruxsat yo'q");
                   state->profiles.remove(shop.id);
                   // With the id gone too, a later save gets a new one, as nextProfileId never
                   // goes back.
                   state->profileIds.remove(shop.id);
                   return Reply::json(200, dirOk(Json::object()));
               });
}

}  // namespace devserver
