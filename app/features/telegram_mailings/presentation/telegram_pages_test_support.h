#pragma once
// The rig of the Telegram screens' tests: shops 3 and 4 (owner), shop 3 selected, and a window
// whose in-window layer runs on the test clock.
#include "features/telegram_mailings/telegram_mailings_test_support.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace telegrampagestest {

using namespace Qt::StringLiterals;
using telegrammailingstest::Reply;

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

inline Json templateJson(qint64 id, const char* type, const char* uz, const char* ru, const char* content) {
    return Json{{"id", id}, {"type", type}, {"title_uz", uz}, {"title_ru", ru}, {"content_uz", content}};
}

struct PageRig : telegrammailingstest::Rig {
    // extra: overrides of the test's own (an opener that records), added to the container's.
    explicit PageRig(std::vector<Override> extra = {}) {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
        extraOverrides.push_back(navigatorProvider.overrideWithInstance(nav));
        for (Override& o : extra) extraOverrides.push_back(std::move(o));
        start();
        service.reply("GET", u"api/mobile/shops/{shop}"_s,
                      Reply::json(200, Json{{"data", {{"id", 3}, {"user_type", "OWNER"}}}}));
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data",
                                             {{{"id", 3}, {"name", "Bir"}, {"user_type", "OWNER"}},
                                              {{"id", 4}, {"name", "Ikki"}, {"user_type", "OWNER"}}}}}));
        service.reply("GET", telegrammailingstest::statisticsRoute, Reply::json(200, Json{{"data", Json::object()}}));
        service.reply("GET", telegrammailingstest::mailingsRoute, Reply::json(200, Json{{"data", Json::array()}}));
        service.reply("GET", telegrammailingstest::templatesRoute, Reply::json(200, Json{{"data", Json::array()}}));
        service.reply("GET", telegrammailingstest::eligibleRoute, Reply::json(200, Json{{"data", Json::array()}}));
        signIn();
        selectShop(3);
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->show();
    }
    ~PageRig() {
        window.reset();
        l10n::setLanguage(u"uz");
    }

    template <class Page>
    Page* show(Page* page) {
        window->layout()->addWidget(page);
        page->show();
        settle();
        return page;
    }
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }
    QStringList toasts() const { return overlaytest::toastTexts(*host); }
    bool press(const QString& key) {
        QAbstractButton* b = overlaytest::button(overlaytest::topDialog(*host), key);
        if (!b) return false;
        b->click();
        settle();
        return true;
    }
    int requests(QByteArrayView method, const QString& route) const { return service.count(method, route); }

    testkit::RecordingNavigator nav;
    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
};

}  // namespace telegrampagestest
