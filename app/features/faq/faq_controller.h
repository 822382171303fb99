#pragma once
// The FAQ's loaders and the ids whose view was counted in this run.
#include "core/state/provider.h"
#include "features/faq/data/faq_repository.h"

#include <QtCore/QSet>

namespace faq {

// Ids counted once per run: owned by the container, so a new container counts again.
struct ViewedFaqs {
    QSet<qint64> ids;
};
extern const ServiceProvider<ViewedFaqs> viewedFaqsProvider;

// The list in the stored language; reloaded on sign-in and sign-out.
extern const FutureProvider<QList<FaqItem>> faqsProvider;
// One entry; its first successful load in the run counts a view.
extern const FutureProviderFamily<FaqItem, qint64> faqDetailProvider;

}  // namespace faq
