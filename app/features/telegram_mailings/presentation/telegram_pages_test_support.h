/*
 * Gives page tests a signed-in rig with a window and canned replies, plus builders for the JSON of
 * a mailing and a template. A test constructs PageRig, replaces the empty replies it cares about
 * with its own, and then puts its page in the window. The constructor's order matters: overrides
 * before the start, replies before sign-in and the choice of shop.
 */
#pragma once
// The rig of the Telegram screens' tests: shops 3 and 4 (owner), shop 3 selected, and a window
// whose in-window layer runs on the test clock.
#include "features/mailings_common/presentation/mailing_pages_test_support.h"
#include "features/telegram_mailings/telegram_mailings_test_support.h"

namespace telegrampagestest {

using namespace Qt::StringLiterals;
using telegrammailingstest::Reply;

// The progress is not worked out from the counts: it is 50 for a total above zero and 0 otherwise.
// The defaults agree with it (2 of 4), but 4 of 4 would still say 50.
inline Json mailingJson(qint64 id, const char* status, qint64 total = 4, qint64 completed = 2) {
    return Json{{"id", id},
                {"status", status},
                {"template", {{"title_uz", "Qarz eslatmasi"}, {"title_ru", "Напоминание о долге"}}},
                {"total_messages", total},
                {"completed_messages", completed},
                {"failed_messages", 0},
                {"progress_percentage", total > 0 ? 50 : 0},
                {"created_at", "2026-12-01T09:30:00"}};
}

// Only the Uzbek content is filled in, while the title comes in both languages.
inline Json templateJson(qint64 id, const char* type, const char* uz, const char* ru, const char* content) {
    return Json{{"id", id}, {"type", type}, {"title_uz", uz}, {"title_ru", ru}, {"content_uz", content}};
}

struct PageRig : mailingpagestest::WindowRig<telegrammailingstest::Rig> {
    // extra: overrides of the test's own (an opener that records), added to the container's.
    explicit PageRig(std::vector<Override> extra = {}) {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
        navigate();
        // Moved in before start(), so the test's own overrides are there when the rig starts.
        for (Override& o : extra) extraOverrides.push_back(std::move(o));
        start();
        service.reply("GET", u"api/mobile/shops/{shop}"_s,
                      Reply::json(200, Json{{"data", {{"id", 3}, {"user_type", "OWNER"}}}}));
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data",
                                             {{{"id", 3}, {"name", "Bir"}, {"user_type", "OWNER"}},
                                              {{"id", 4}, {"name", "Ikki"}, {"user_type", "OWNER"}}}}}));
        // From here on the replies are successful but empty, so a page opens without mailings,
        // templates or clients until a test sets others.
        service.reply("GET", telegrammailingstest::statisticsRoute, Reply::json(200, Json{{"data", Json::object()}}));
        service.reply("GET", telegrammailingstest::mailingsRoute, Reply::json(200, Json{{"data", Json::array()}}));
        service.reply("GET", telegrammailingstest::templatesRoute, Reply::json(200, Json{{"data", Json::array()}}));
        service.reply("GET", telegrammailingstest::eligibleRoute, Reply::json(200, Json{{"data", Json::array()}}));
        signIn();
        selectShop(3);
        openWindow();
    }
};

}  // namespace telegrampagestest
