/*
 * Installs one open GET route that answers with a fixed list of three videos, the same for every
 * caller, since neither the world nor the request is read.
 */
#include "devserver/demo/guidance.h"

#include "devserver/demo/kit.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

// Each video carries its titles in every language: the program picks one.
void installDemoGuidance(DemoKit& kit) {
    // The last entry has no emoji key at all, so readers of the answer must cope with its absence.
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
    // The reply is built once here, and the handler captures its own copy because this local is
    // gone when requests arrive.
    const Reply answer = Reply::json(200, Json{{"data", videos}});
    kit.open("GET", u"api/mobile/guidance-videos"_s, [answer](DemoWorld&, const Request&) { return answer; });
}

}  // namespace devserver
