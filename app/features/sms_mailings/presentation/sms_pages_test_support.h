#pragma once
// The rig of the SMS pages' tests: shop 3 selected (owner, or a seller with the permissions
// given), a recording navigator, and a window whose in-window layer runs on the test clock.
#include "features/sms_mailings/sms_mailings_test_support.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/recording_navigator.h"

#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace smspagestest {

using namespace Qt::StringLiterals;
using smsmailingstest::Reply;

// One mailing as the service lists it.
inline Json mailingJson(qint64 id, const char* status, Json total, Json completed, Json failed) {
    return Json{{"id", id},
                {"status", status},
                {"template", {{"title_uz", "Qarz eslatmasi"}, {"title_ru", "Напоминание о долге"}}},
                {"total_sms", total},
                {"completed_sms", completed},
                {"failed_sms", failed},
                {"created_at", "2026-12-01T09:30:00Z"}};
}

inline Json jobJson(const char* status, Json name, Json phone, Json clientPhone, Json error = Json()) {
    return Json{{"status", status},
                {"phone_number", phone},
                {"text", "Hurmatli mijoz, qarzingiz 150000 UZS."},
                {"error_message", error},
                {"client", {{"name", name}, {"phone_number", clientPhone}}}};
}

inline Json templateJson(qint64 id, bool custom, const char* status, bool active = true) {
    return Json{{"id", id},
                {"type", custom ? "custom" : "debt_reminder"},
                {"name", custom ? "Doimiy" : "Qarz"},
                {"title_uz", custom ? "Doimiy mijozlarga" : "Qarz eslatmasi"},
                {"title_ru", custom ? "Постоянным" : "Напоминание о долге"},
                {"content_uz", "Hurmatli {{client_name}}, tel: {{business_phone}}"},
                {"content_ru", "Уважаемый {{client_name}}, тел.: {{business_phone}}"},
                {"status", status},
                {"is_active", active},
                {"is_custom", custom}};
}

struct PageRig : smsmailingstest::Rig {
    // owner false: a seller with exactly these permissions.
    explicit PageRig(bool owner = true, Json permissions = Json::object()) {
        widgettest::prepareApplication();
        l10n::setLanguage(u"ru");
        extraOverrides.push_back(navigatorProvider.overrideWithInstance(nav));
        start();
        const char* type = owner ? "OWNER" : "SELLER";
        service.reply("GET", u"api/mobile/shops/{shop}"_s,
                      Reply::json(200, Json{{"data", {{"id", 3}, {"user_type", type}}}}));
        service.reply("GET", u"api/mobile/shops/user-shops"_s,
                      Reply::json(200, Json{{"data", {{{"id", 3}, {"name", "Bir"}, {"user_type", type}}}}}));
        service.reply("GET", u"api/mobile/shops/{shop}/permissions"_s,
                      Reply::json(200, Json{{"data", {{"permissions", permissions}}}}));
        service.reply("GET", smsmailingstest::statisticsRoute,
                      Reply::json(200, Json{{"statistics",
                                             {{"total", 40}, {"delivered", 30}, {"scheduled", 2}, {"failed", 7}}}}));
        service.reply("GET", smsmailingstest::mailingsRoute, Reply::json(200, Json{{"sms_mailings", Json::array()}}));
        service.reply("GET", smsmailingstest::historyRoute, Reply::json(200, Json{{"sms_jobs", Json::array()}}));
        service.reply("GET", smsmailingstest::serviceTemplatesRoute, Reply::json(200, Json{{"data", Json::array()}}));
        service.reply("GET", smsmailingstest::userTemplatesRoute, Reply::json(200, Json{{"data", Json::array()}}));
        signIn(1, QString::fromLatin1(type));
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
    // Presses a button of the dialog on top.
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

// The same window over the demo service, signed in as its owner with the owned shop selected.
struct DemoPageRig : smsmailingstest::Rig {
    DemoPageRig() : smsmailingstest::Rig(true) {
        widgettest::prepareApplication();
        extraOverrides.push_back(navigatorProvider.overrideWithInstance(nav));
        start();
        signIn();
        selectShop(1);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        window->resize(1280, 800);
        window->show();
    }
    ~DemoPageRig() {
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
    // The service's time moves on; what the pages show follows on their refresh.
    void later(qint64 ms) {
        serviceClock.advance(ms);
        settle();
    }
    QStringList toasts() const { return overlaytest::toastTexts(*host); }
    bool press(const QString& key) {
        QAbstractButton* b = overlaytest::button(overlaytest::topDialog(*host), key);
        if (!b) return false;
        b->click();
        settle();
        return true;
    }

    testkit::RecordingNavigator nav;
    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
};

}  // namespace smspagestest
