#pragma once
// The rig of the settings tests: the fake service (scripted, or with the demo data) and a run
// of the program signed in over it, with the owners' bot named for the tests.
#include "core/shop/shop_test_support.h"
#include "features/settings/settings_controller.h"

#include <QtCore/QStringList>
#include <QtCore/QUrlQuery>

#include "shared/models/json_io.h"

namespace settingstest {

using testkit::Reply;

inline const QString testBot = QStringLiteral("test_owner_bot");

struct Rig : shoptest::Rig {
    explicit Rig(bool demo = false, bool start = true)
        : shoptest::Rig(shoptest::RigOptions{.demo = demo, .realtime = false, .start = false}) {
        extraOverrides.push_back(settings::telegramBotProvider.overrideWithValue(
            settings::TelegramBot{testBot, QStringLiteral("https://t.me")}));
        if (start) this->start();
    }

    settings::ProfileRepository& repo() { return container().read(settings::profileRepositoryProvider); }

    // Shop 3, where the user's role is the one given, selected; the session's own type beside it.
    void selectShop3(const char* role = "OWNER", QString accountType = QStringLiteral("OWNER"), int shops = 1) {
        service.reply("GET", QStringLiteral("api/mobile/shops/{shop}"),
                      Reply::json(200, Json{{"data", {{"id", 3}, {"user_type", role}}}}));
        Json list = Json::array();
        list.push_back({{"id", 3}, {"name", "Bir"}, {"user_type", role}, {"currency", {{"id", 1}, {"code", "UZS"}}}});
        for (int i = 1; i < shops; ++i)
            list.push_back(
                {{"id", 3 + i}, {"name", "Ikki"}, {"user_type", "OWNER"}, {"currency", {{"id", 1}, {"code", "UZS"}}}});
        service.reply("GET", QStringLiteral("api/mobile/shops/user-shops"), Reply::json(200, Json{{"data", list}}));
        signIn(1, accountType);
        selectShop(3);
    }

    QStringList queryOf(QByteArrayView method, const QString& path) const {
        QStringList items;
        if (const auto r = service.lastRequest(method, path))
            for (const auto& [k, v] : r->query.queryItems(QUrl::FullyDecoded)) items << k + u'=' + v;
        return items;
    }
    std::string bodyOf(QByteArrayView method, const QString& path) const {
        const auto r = service.lastRequest(method, path);
        return r ? r->json().dump() : std::string();
    }
    QString pathOf(QByteArrayView method, const QString& pattern) const {
        const auto r = service.lastRequest(method, pattern);
        return r ? r->path : QString();
    }
};

}  // namespace settingstest
