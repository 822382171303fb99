#pragma once
// The tasks tab: the list of tasks at the left and the chosen one in full at the right. The
// list stays while it reloads; a chosen task that is gone after a reload gives way to the first.
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

#include <optional>

class AsyncStack;
class ProviderContainer;
class QLabel;
class QListView;
class QStackedWidget;

namespace socialtasks {

class SocialTaskDetail;
class SocialTaskListModel;

class SocialTasksView : public QWidget {
    Q_OBJECT
public:
    explicit SocialTasksView(ProviderContainer& container, QWidget* parent = nullptr);
    ~SocialTasksView() override;

    void select(qint64 taskId);
    // Loads the list again (F5).
    void reload();

    AsyncStack* stack() const { return stack_; }
    QListView* list() const { return list_; }
    SocialTaskListModel* model() const { return model_; }
    SocialTaskDetail* detail() const { return detail_; }
    // The text shown for an empty list; visible only then.
    QLabel* emptyLabel() const { return empty_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    ProviderContainer& container_;
    std::optional<qint64> selectedId_;
    AsyncStack* stack_;
    QStackedWidget* content_;
    QLabel* empty_;
    QListView* list_;
    SocialTaskListModel* model_;
    SocialTaskDetail* detail_;
    Subscriptions subscriptions_;
};

}  // namespace socialtasks
