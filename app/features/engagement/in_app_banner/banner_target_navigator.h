#pragma once
// Where a banner's internal link leads: bexlora://<slug>, looked up in a fixed table of pages.
#include <QtCore/QString>

#include <optional>

class ProviderContainer;

namespace inappbanner::BannerTargetNavigator {

// The slug of a bexlora link (host in lower case, else the first path segment as written).
std::optional<QString> slugOf(const std::optional<QString>& link);
std::optional<QString> pathFor(const std::optional<QString>& link);
// Goes to the link's page (a fresh stack); false when the link leads nowhere the router knows.
bool navigate(ProviderContainer& container, const std::optional<QString>& link);

}  // namespace inappbanner::BannerTargetNavigator
