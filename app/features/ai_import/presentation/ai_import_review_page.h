#pragma once
// The page of one AI import draft: its state (loading, being read, review, being imported,
// finished, expired, failed), the bottom bar that asks before the paid reading and confirms,
// and the controller's events as toasts or the funds dialog.
#include "core/state/subscription.h"
#include "features/ai_import/ai_import_controller.h"

#include <QtWidgets/QWidget>

class AppButton;
class ElidedLabel;
class ProviderContainer;
class QLabel;
class QVBoxLayout;

namespace ai_import {

class AiImportResultPanel;
class AiImportReviewTable;

class AiImportReviewPage : public QWidget {
    Q_OBJECT
public:
    AiImportReviewPage(ProviderContainer& container, QString draftId, QWidget* parent = nullptr);
    ~AiImportReviewPage() override;

    // What the body shows now, for tests: "loading", "expired", "loadError", "done", "failed",
    // "extracting", "confirming" or "review".
    QString bodyKind() const { return bodyKind_; }
    // The body's message text; empty when it shows none.
    QString bodyMessage() const;
    // The bottom bar's blocking text; empty when none.
    QString blockingText() const;
    QString statusLine() const;
    AppButton* actionButton() const { return action_; }
    QWidget* bottomBar() const { return bar_; }
    AiImportResultPanel* resultPanel() const { return result_; }
    AiImportReviewTable* review() const { return review_; }
    QLabel* priceLine() const { return price_; }
    QLabel* title() const { return title_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    AiImportReviewNotifier& notifier() const;
    AiImportReviewState current() const;
    void render();
    void renderBody(const AiImportReviewState& s);
    void renderBar(const AiImportReviewState& s);
    void onEvent(const AiImportEvent& event, const std::optional<AiImportDraft>& draft);
    QCoro::Task<void> extract();
    void editRow(const AiImportRow& row);
    void close();
    void openTarget(const QString& target);
    QString currency() const;

    ProviderContainer& container_;
    QString draftId_;
    Subscriptions subs_;
    std::shared_ptr<const AiImportEvent> lastEvent_;
    QString bodyKind_;
    QString bodyKey_;
    QLabel* title_ = nullptr;
    ElidedLabel* fileName_ = nullptr;
    QWidget* card_ = nullptr;
    QVBoxLayout* cardBox_ = nullptr;
    QWidget* bodyContent_ = nullptr;
    QLabel* message_ = nullptr;
    AiImportResultPanel* result_ = nullptr;
    AiImportReviewTable* review_ = nullptr;
    QWidget* bar_ = nullptr;
    QLabel* price_ = nullptr;
    QLabel* blocking_ = nullptr;
    AppButton* action_ = nullptr;
};

}  // namespace ai_import
