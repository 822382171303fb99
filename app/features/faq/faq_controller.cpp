/*
 * Connects the FAQ repository to the state container: one loader for the list, one per entry id,
 * and the set of ids already counted. The detail loader fetches first and only then counts the
 * view, in the background.
 */
#include "features/faq/faq_controller.h"

#include "core/session/session.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"

namespace faq {

const ServiceProvider<ViewedFaqs> viewedFaqsProvider([](Ref) { return std::make_unique<ViewedFaqs>(); });

const FutureProvider<QList<FaqItem>> faqsProvider(AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<QList<FaqItem>>> {
    (void)ref.watch(sessionProvider.select([](const Session& s) { return s.isLoggedIn; }));
    // Read once per load and not watched: a changed language alone does not reload the list.
    const QString language = ref.read(localStorageProvider).getLang();
    FaqRepository& repository = ref.read(faqRepositoryProvider);
    co_return co_await repository.getFaqs(language);
});

const FutureProviderFamily<FaqItem, qint64> faqDetailProvider(
    AutoDispose, [](Ref ref, qint64 id) -> QCoro::Task<ApiResult<FaqItem>> {
        FaqRepository& repository = ref.read(faqRepositoryProvider);
        ViewedFaqs& viewed = ref.read(viewedFaqsProvider);
        QCoro::Task<ApiResult<FaqItem>> pending = repository.getFaqDetail(id);
        ApiResult<FaqItem> r = co_await std::move(pending);
        // The ref may have been disposed during the wait, so that is checked before the shared set
        // is touched.
        if (r.isSuccess() && ref.mounted() && !viewed.ids.contains(id)) {
            // Marked before the request goes out, so a reload meanwhile can't count twice; a
            // failed count is not tried again.
            viewed.ids.insert(id);
            spawn(repository.increaseMobileViewCount(id));
        }
        co_return r;
    });

}  // namespace faq
