#pragma once
// Listening to a provider ends when its Subscription goes. A page keeps its subscriptions in one
// member, which ends them all in the page's destructor (before Qt would clear a QPointer):
//
//   Subscriptions subs_;
//   subs_ += container.listen(selectedShopProvider, [this](const std::optional<UserShop>&) { reload(); });
#include <memory>
#include <vector>

namespace state_detail {
struct ListenerEntry;
void closeListener(const std::shared_ptr<ListenerEntry>& entry);
bool listenerActive(const std::shared_ptr<ListenerEntry>& entry);
}  // namespace state_detail

class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::shared_ptr<state_detail::ListenerEntry> entry) : entry_(std::move(entry)) {}
    Subscription(Subscription&&) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            close();
            entry_ = std::move(other.entry_);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { close(); }

    // Stops the callbacks; safe to call twice, from inside the callback, or after the container
    // is gone.
    void close() {
        if (entry_) state_detail::closeListener(entry_);
        entry_.reset();
    }
    // Not closed, and its provider and container still exist.
    bool isActive() const { return entry_ && state_detail::listenerActive(entry_); }

private:
    std::shared_ptr<state_detail::ListenerEntry> entry_;
};

class Subscriptions {
public:
    Subscriptions() = default;
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;
    ~Subscriptions() { clear(); }

    Subscriptions& operator+=(Subscription s) {
        subs_.push_back(std::move(s));
        return *this;
    }
    // Ends every subscription, newest first.
    void clear() {
        std::vector<Subscription> subs = std::move(subs_);
        subs_.clear();
        while (!subs.empty()) subs.pop_back();
    }
    std::size_t size() const { return subs_.size(); }

private:
    std::vector<Subscription> subs_;
};
