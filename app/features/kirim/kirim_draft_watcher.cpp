#include "features/kirim/kirim_draft_watcher.h"

#include "core/session/session.h"

const Provider<std::shared_ptr<KirimDraftWatcher>> kirimDraftWatcherProvider([](Ref ref) {
    const auto [signedIn, userId] = ref.watch(sessionProvider.select(&Session::signedInUser));
    if (!signedIn || userId == 0) return std::shared_ptr<KirimDraftWatcher>();
    auto watcher = std::make_shared<KirimDraftWatcher>(userId);
    watcher->start();
    ref.onDispose([watcher] { watcher->stop(); });
    return watcher;
});
