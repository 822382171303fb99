#pragma once
// The statistics' employees tab: the employees' money movements as the transactions feed shows
// them, for the selected shop in the shop's currency. Without the right to see employees the
// lock with its message shows; without a shop, nothing and no request. The feed view itself is
// made by the factory bound at start-up, so a new shop or currency gets a fresh one.
#include "core/state/provider.h"
#include "core/state/subscription.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

class ProviderContainer;
class QStackedWidget;

namespace stats {

class StatsNoAccess;

// What the employees' feed is opened with: no direction, the whole time.
struct EmployeeFeedArgs {
    qint64 shopId = 0;
    qint64 currencyId = 1;
    // "employee-feed-<shop>-<currency>": a new key is a new feed.
    QString key() const;
    bool operator==(const EmployeeFeedArgs&) const = default;
};

using EmployeeFeedFactory = std::function<QWidget*(ProviderContainer&, const EmployeeFeedArgs&, QWidget* parent)>;
// Empty until the feed feature binds its view: the tab then holds a stand-in.
extern const Provider<EmployeeFeedFactory> employeeFeedFactoryProvider;

class StatsEmployeesTab : public QWidget {
    Q_OBJECT
public:
    explicit StatsEmployeesTab(ProviderContainer& container, QWidget* parent = nullptr);
    ~StatsEmployeesTab() override;

    StatsNoAccess* noAccess() const { return noAccess_; }
    // The feed shown (or its stand-in), or none without the right or a shop.
    QWidget* feed() const { return feed_; }
    std::optional<EmployeeFeedArgs> feedArgs() const { return args_; }
    bool showsNoAccess() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    ProviderContainer& container_;
    QStackedWidget* stack_ = nullptr;
    StatsNoAccess* noAccess_ = nullptr;
    QWidget* area_ = nullptr;
    QWidget* feed_ = nullptr;
    std::optional<EmployeeFeedArgs> args_;
    Subscriptions subscriptions_;
};

}  // namespace stats
