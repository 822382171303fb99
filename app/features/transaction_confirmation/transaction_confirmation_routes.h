#pragma once
// Where the confirmations page is, for this feature and its callers.
struct ConfirmationRoutes {
    static constexpr auto page = u"/confirmations";
};
