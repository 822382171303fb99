#pragma once
// The rig of the bubble and media tests: a container on a manual clock whose opener writes down
// what it was handed (and answers as told), a window with an in-window layer on that clock, the
// conversation's media, and messages made from JSON as the service sends them.
#include "core/config/env_provider.h"
#include "core/desktop/url_opener.h"
#include "features/shop_chat/data/shop_chat_models.h"
#include "features/shop_chat/presentation/widgets/media_contents.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/overlay_testing.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/fake_service.h"
#include "testkit/test_container.h"

#include <QtWidgets/QVBoxLayout>

#include <memory>

#include "shared/models/json_io.h"

namespace bubbletest {

struct Opened {
    QList<QUrl> urls;
    bool answer = true;
};

struct Rig {
    explicit Rig(UrlOpener opener = {})
        : opened(std::make_shared<Opened>()),
          tc(std::make_unique<testkit::TestContainer>(std::vector<Override>{
              urlOpenerProvider.overrideWithValue(opener ? opener : UrlOpener([o = opened](const QUrl& url) {
                  o->urls << url;
                  return o->answer;
              })),
              // Pictures are asked of a loopback address nobody answers, never of a real host.
              envProvider.overrideWith([](Ref) {
                  return std::make_unique<Env>(EnvUrls{QString(), QString(), testkit::FakeService::refusingUrl()});
              })})) {
        widgettest::prepareApplication();
        window = std::make_unique<QWidget>();
        window->resize(1000, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new OverlayHost(window.get(), tc->clock());
        media = new ChatMedia(tc->container(), window.get());
        window->show();
    }
    ~Rig() {
        window.reset();
        tc.reset();
    }

    template <class W>
    W* show(W* widget) {
        window->layout()->addWidget(widget);
        widget->show();
        settle();
        return widget;
    }
    void settle() {
        tc->settle();
        tc->advance(0);
        tc->settle();
    }
    QStringList toasts() const { return overlaytest::toastTexts(*host); }

    std::shared_ptr<Opened> opened;
    std::unique_ptr<testkit::TestContainer> tc;
    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    ChatMedia* media = nullptr;
};

inline ChatMessage chatMessage(const Json& o) {
    return ChatMessage::fromJson(o, QDateTime(QDate(2025, 3, 7), QTime(12, 0)));
}

inline Json textJson(qint64 id, bool mine, const char* body) {
    return Json{{"id", id},
                {"kind", "text"},
                {"side", mine ? "mine" : "theirs"},
                {"author",
                 {{"id", mine ? 1 : 50},
                  {"name", mine ? "Men" : "Aziz Karimov"},
                  {"shop_id", mine ? 3 : 7},
                  {"shop_name", mine ? "Bir" : "Baraka Savdo"},
                  {"is_me", mine}}},
                {"body", body},
                {"created_at", "2025-03-07T09:30:00"}};
}

inline Json actionJson(const char* key, const char* type, const char* label, int row = 0,
                       const char* style = "default") {
    return Json{{"key", key}, {"type", type}, {"label", label}, {"row", row}, {"style", style}};
}

inline Json imageJson(qint64 id, const char* url, int width = 800, int height = 600) {
    return Json{{"id", id}, {"type", "image"}, {"url", url}, {"width", width}, {"height", height}};
}

}  // namespace bubbletest
