#pragma once
// The confirmation of a server-defined action that changes the shared ledger: the service's
// title, summary, what confirming and going back do, and an optional reason. It knows nothing of
// the action; it closes with a ConfirmResult after the confirm button and with nothing after
// "back" or a dismissal.
#include "features/shop_chat/data/shop_chat_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QMetaType>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class QFrame;
class QLabel;
class QPlainTextEdit;

struct ConfirmResult {
    // Trimmed; absent when empty (also when the field was not shown).
    std::optional<QString> reason;
    bool operator==(const ConfirmResult&) const = default;
};
Q_DECLARE_METATYPE(ConfirmResult)

class ConfirmActionSheet : public DialogContent {
    Q_OBJECT
public:
    static constexpr int reasonMaxLength = 200;

    explicit ConfirmActionSheet(ConfirmBlock block, QWidget* parent = nullptr);

    const ConfirmBlock& block() const { return block_; }
    // What confirm closes with now.
    ConfirmResult currentResult() const;

    void confirm();
    void goBack();

    QLabel* titleLabel() const { return title_; }
    QFrame* summaryBox() const { return summary_; }  // null without rows
    QLabel* confirmHeading() const { return confirmHeading_; }
    QLabel* cancelHeading() const { return cancelHeading_; }
    QPlainTextEdit* reasonField() const { return reason_; }  // null unless a reason is asked
    QLabel* reasonCounter() const { return counter_; }
    AppButton* confirmButton() const { return confirm_; }
    AppButton* backButton() const { return back_; }

protected:
    void retranslate() override;

private:
    void limitReason();

    ConfirmBlock block_;
    QLabel* title_ = nullptr;
    QFrame* summary_ = nullptr;
    QLabel* confirmHeading_ = nullptr;
    QLabel* cancelHeading_ = nullptr;
    QPlainTextEdit* reason_ = nullptr;
    QLabel* counter_ = nullptr;
    AppButton* confirm_ = nullptr;
    AppButton* back_ = nullptr;
};

// The sheet at the default width over context: the result after confirm, nothing otherwise
// (also without an in-window layer).
QCoro::Task<std::optional<ConfirmResult>> showConfirmActionSheet(QWidget* context, ConfirmBlock block);
