/*
 * Declares a page that listens to the submissions provider and redraws its table card on each
 * change; the getters lend out its widgets and model, which stay the page's own.
 */
#pragma once
// The user's proofs, newest as the service orders them, with the state of each review.
#include "core/state/subscription.h"
#include "shared/widgets/table_list_card.h"

#include <QtWidgets/QWidget>

class ProviderContainer;

namespace socialtasks {

class SocialPageFrame;
class SubmissionListModel;

class SocialTaskSubmissionsPage : public QWidget {
    Q_OBJECT
public:
    explicit SocialTaskSubmissionsPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~SocialTaskSubmissionsPage() override;

    SocialPageFrame* frame() const { return frame_; }
    const TableListCard& table() const { return table_; }
    SubmissionListModel* model() const { return model_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void render();

    // Held by reference, so the container must outlive the page.
    ProviderContainer& container_;
    SocialPageFrame* frame_;
    TableListCard table_;
    SubmissionListModel* model_;
    // Declared last, so it is the first member to be destroyed.
    Subscriptions subscriptions_;
};

}  // namespace socialtasks
