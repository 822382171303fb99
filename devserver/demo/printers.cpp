/*
 * Keeps a list of printers for each shop in memory and serves it over routes to read and to save,
 * next to a fixed table of printer models. The map of lists is shared by the route handlers and by
 * the two callbacks that write it into the world's saved state and read it back. A saved printer
 * goes from the request's checked fields into a JSON entry, which replaces the one with the same
 * identifier or joins the end of the list.
 */
#include "devserver/demo/printers.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/world.h"

#include <QtCore/QMap>

#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

namespace {
// A missing key and a value that isn't text both come back as an empty string, so the caller needs
// just one check for emptiness.
std::string demoPrinterText(const Json& body, const char* key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The note is JSON null unless given, so the key is present for every model. A braced list such as
// {"58mm"} becomes an array even with one element.
Json demoPrinterModel(const char* brand, const char* model, Json papers, Json connections, const char* status,
                      Json note = nullptr) {
    return Json{{"brand", brand},
                {"model", model},
                {"paper_sizes", std::move(papers)},
                {"connection_types", std::move(connections)},
                {"status", status},
                {"note", std::move(note)},
                {"verified_on", "2026-11-20"}};
}
}  // namespace

void installDemoPrinters(DemoKit& kit) {
    // shop id -> its printers, in the order they were first saved; kept with the world.
    auto printers = std::make_shared<QMap<qint64, QList<Json>>>();
    // The callbacks hold the shared pointer, so the map outlives this function for as long as the
    // world or a route still needs it.
    kit.world().keepPart(
        u"printers"_s,
        [printers] {
            // JSON object keys are text, so shop 1 is written under "1" and turned back into a
            // number on restoring.
            Json shops = Json::object();
            for (auto it = printers->cbegin(); it != printers->cend(); ++it) {
                Json list = Json::array();
                for (const Json& p : it.value()) list.push_back(p);
                shops[std::to_string(it.key())] = list;
            }
            return shops;
        },
        [printers](const Json& j) {
            // Bad input is reported by throwing. The new map is built aside and moved in at the
            // end, so a part that fails halfway leaves the present printers untouched; std::stoll
            // throws too when a key isn't a number.
            if (!j.is_object()) throw std::runtime_error("not the printers by shop");
            QMap<qint64, QList<Json>> next;
            for (const auto& [shop, list] : j.items()) {
                if (!list.is_array()) throw std::runtime_error("a shop's printers are not a list");
                next.insert(std::stoll(shop), QList<Json>(list.begin(), list.end()));
            }
            *printers = std::move(next);
        });

    kit.inShop("GET", u"api/mobile/shops/{shopId}/printers"_s,
               [printers](DemoWorld&, DemoShop& shop, const Request&, qint64) {
                   Json list = Json::array();
                   // value() gives an empty list for a shop with no printers and, unlike
                   // operator[], adds no entry for it. The reply is then an empty array, not null.
                   for (const Json& p : printers->value(shop.id)) list.push_back(p);
                   return Reply::json(200, Json{{"data", list}});
               });

    kit.inShop(
        "POST", u"api/mobile/shops/{shopId}/printers"_s,
        [printers](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
            const Json body = r.json();
            const std::string identifier = demoPrinterText(body, "identifier");
            const std::string paper = demoPrinterText(body, "paper_size");
            const std::string connection = demoPrinterText(body, "connection_type");
            // Paper must be one of the two widths, so "57mm" is refused, while any non-empty
            // connection type passes. The check comes before the map is touched, so a refused
            // request doesn't create an empty list for the shop.
            if (identifier.empty() || (paper != "58mm" && paper != "80mm") || connection.empty())
                return Reply::json(422, Json{{"message", "identifier, connection_type and paper_size are required"}});
            Json entry{{"identifier", identifier},
                       {"paper_size", paper},
                       {"connection_type", connection},
                       {"platform", demoPrinterText(body, "platform")}};
            // The name is left out when empty, whereas platform is always written, as "" if the
            // request had none.
            if (const std::string name = demoPrinterText(body, "name"); !name.empty()) entry["name"] = name;
            QList<Json>& list = (*printers)[shop.id];
            bool replaced = false;
            // The whole entry is replaced, not merged: saving again without a name drops the
            // earlier name. The printer keeps its place in the list, and the reply is 200 for a
            // replacement and 201 for a new one.
            for (Json& p : list)
                if (p["identifier"] == identifier) {
                    p = entry;
                    replaced = true;
                }
            if (!replaced) list.push_back(entry);
            return Reply::json(replaced ? 200 : 201, Json{{"data", entry}});
        });

    // The table belongs to no shop, so this route asks only for a signed-in user.
    kit.signedIn("GET", u"api/mobile/printer-compatibility"_s, [](DemoWorld&, const Request&, qint64) {
        Json models = Json::array();
        models.push_back(demoPrinterModel("Xprinter", "XP-58IIH", {"58mm"}, {"usb", "serial"}, "verified"));
        models.push_back(demoPrinterModel("Xprinter", "XP-N160II", {"80mm"}, {"usb", "network"}, "verified"));
        models.push_back(demoPrinterModel("HPRT", "TP805L", {"80mm"}, {"usb", "network", "serial"}, "verified"));
        models.push_back(demoPrinterModel("Rongta", "RP326", {"80mm", "58mm"}, {"usb", "network"}, "partial",
                                          "Rasm rejimida sekinroq"));
        models.push_back(demoPrinterModel("Sunmi", "NT311", {"80mm"}, {"network"}, "untested"));
        return Reply::json(
            200,
            Json{{"data",
                  {{"capabilities",
                    {{"windows", {{"thermal_bluetooth", false}, {"system_print", true}, {"transport", "spooler"}}}}},
                   {"models", models}}}});
    });
}

}  // namespace devserver
