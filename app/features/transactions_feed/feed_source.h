#pragma once
// Whose records a feed shows: the id the routes, the page and the repository share.
namespace feed {

enum class FeedSource { client, supplier, employee };

}  // namespace feed
