#pragma once
// The feed screens' texts in the interface's language: Russian when it is Russian, else Uzbek.
#include "features/transactions_feed/data/feed_period.h"
#include "features/transactions_feed/data/transactions_feed_models.h"

#include <QtCore/QString>

#include <optional>

namespace FeedStrings {

QString title();
QString tab(feed::FeedSource source);
QString noAccess();
// Whom to ask, by the source's right.
QString askOwner(feed::FeedSource source);
QString currency();
QString refresh();
QString expenses();
QString incomes();
QString period(feed::FeedPeriod period);
QString date();
QString name();
QString createdBy();
QString comment();
QString amount();
QString deleted();
QString profit();
// The empty feed by its direction ("kirim", "chiqim" or both).
QString empty(const std::optional<QString>& direction);

}  // namespace FeedStrings
