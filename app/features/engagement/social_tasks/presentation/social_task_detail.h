#pragma once
// One task in full: its kind, title and reward, the description (only when the task brings no
// steps of its own), the reason of a rejection, how to do it step by step, and what to do next:
// open the target or the video, send a proof, or see the state of the one sent.
#include "features/engagement/social_tasks/data/social_task_models.h"

#include <QtCore/QList>
#include <QtWidgets/QScrollArea>

#include <optional>

class AppButton;
class ProviderContainer;
class QLabel;
class QVBoxLayout;

namespace socialtasks {

class TintChip;

class SocialTaskDetail : public QScrollArea {
    Q_OBJECT
public:
    explicit SocialTaskDetail(ProviderContainer& container, QWidget* parent = nullptr);

    void setTask(const SocialTask& task);
    const std::optional<SocialTask>& task() const { return task_; }

    QLabel* titleLabel() const { return title_; }
    TintChip* rewardChip() const { return reward_; }
    // Null when not shown.
    QLabel* descriptionLabel() const { return description_; }
    QLabel* rejectionLabel() const { return rejection_; }
    QList<QLabel*> stepLabels() const { return steps_; }
    AppButton* doActionButton() const { return doAction_; }
    AppButton* videoButton() const { return video_; }
    AppButton* submitButton() const { return submit_; }
    TintChip* stateChip() const { return state_; }
    AppButton* submissionsButton() const { return submissions_; }

    // Opens the proof dialog for the task shown.
    void openSubmit();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    ProviderContainer& container_;
    std::optional<SocialTask> task_;
    QWidget* body_ = nullptr;
    QLabel* title_ = nullptr;
    TintChip* reward_ = nullptr;
    QLabel* description_ = nullptr;
    QLabel* rejection_ = nullptr;
    QList<QLabel*> steps_;
    AppButton* doAction_ = nullptr;
    AppButton* video_ = nullptr;
    AppButton* submit_ = nullptr;
    TintChip* state_ = nullptr;
    AppButton* submissions_ = nullptr;
};

}  // namespace socialtasks
