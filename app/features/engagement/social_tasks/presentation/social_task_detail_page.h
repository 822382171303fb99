#pragma once
// The page of one task (a link from a banner or a notification): the task in full on a card,
// or a note that there is no such task.
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

class AsyncStack;
class ProviderContainer;
class QLabel;
class QStackedWidget;

namespace socialtasks {

class SocialPageFrame;
class SocialTaskDetail;

class SocialTaskDetailPage : public QWidget {
    Q_OBJECT
public:
    SocialTaskDetailPage(ProviderContainer& container, qint64 taskId, QWidget* parent = nullptr);
    ~SocialTaskDetailPage() override;

    qint64 taskId() const { return taskId_; }
    SocialPageFrame* frame() const { return frame_; }
    AsyncStack* stack() const { return stack_; }
    SocialTaskDetail* detail() const { return detail_; }
    QLabel* emptyLabel() const { return empty_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void render();

    ProviderContainer& container_;
    qint64 taskId_;
    SocialPageFrame* frame_;
    AsyncStack* stack_;
    QStackedWidget* content_;
    QWidget* card_;
    SocialTaskDetail* detail_;
    QLabel* empty_;
    Subscriptions subscriptions_;
};

}  // namespace socialtasks
