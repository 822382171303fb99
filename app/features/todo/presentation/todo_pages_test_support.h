#pragma once
// The to-do screens' rig: the to-do rig with a window for the page and its dialogs.
#include "features/todo/todo_test_support.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"

namespace todotest {

inline const QString todosRoute4 = QStringLiteral("api/mobile/shops/4/todos");

struct UiRig {
    // Without demo data the user has shops 3 and 4 and select is selected; none without select.
    explicit UiRig(bool demo = false, std::optional<qint64> select = 3) : rig(demo), host({1280, 800}) {
        if (demo) return;
        const Json shops = select ? Json::array({{{"id", 3}, {"name", "Bir"}, {"user_type", "OWNER"}},
                                                 {{"id", 4}, {"name", "Ikki"}, {"user_type", "OWNER"}}})
                                  : Json::array();
        rig.service.reply("GET", QStringLiteral("api/mobile/shops/{shop}"),
                          Reply::json(200, Json{{"data", {{"id", 3}, {"user_type", "OWNER"}}}}));
        rig.service.reply("GET", QStringLiteral("api/mobile/shops/user-shops"),
                          Reply::json(200, Json{{"data", shops}}));
        rig.signIn();
        if (select) rig.selectShop(*select);
    }
    ProviderContainer& container() { return rig.container(); }
    void settle() { rig.tc->settleAnswers(); }
    bool runUntil(const std::function<bool()>& pred) { return rig.tc->runUntil(pred); }
    QStringList toasts() const { return overlaytest::toastTexts(*host.host); }
    OverlayDialog* dialog() const { return overlaytest::topDialog(*host.host); }

    Rig rig;
    widgettest::HostFixture host;
};

}  // namespace todotest
