// Feeds service JSON of any shape to the notifications' readers: one notification, the feed and
// the counts. Beyond "no crash" it checks what they promise: a strict key of the wrong kind (or
// a count body that is no object) is the only way a reading fails, the feed keeps every object
// of its list and nothing else, a notification without a type is a debt reminder, and a count
// is never negative.
#include "features/notifications/data/notification_models.h"
#include "shared/models/fuzz_test_support.h"

using namespace fuzzkit;
using namespace notifications;

namespace {

void readAll(const Json& v) {
    tolerated([&] {
        const AppNotification n = AppNotification::fromJson(v);
        expect(n == n);
        if (!n.type) expect(n.isDebt());
        if (n.createdAt) expect(n.createdAt->isValid());
    });
    tolerated([&] {
        const NotificationsFeed feed = NotificationsFeed::fromBody(v);
        qsizetype objects = 0;
        if (v.is_object())
            if (const auto data = v.find("data"); data != v.end() && data->is_array())
                for (const Json& e : *data) objects += e.is_object() ? 1 : 0;
        expect(feed.items.size() == objects);
    });
    tolerated([&] {
        const NotificationCount c = NotificationCount::fromBody(v);
        expect(v.is_object());
        expect(c.all >= 0 && c.read >= 0 && c.unread >= 0);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return run(data, size, readAll); }
