#pragma once
// The proof of one task: the task again with its links, the user's handle (where the task asks
// for it), a comment and one to five screenshots, sent for review. A failure keeps everything
// entered and shows the service's message under the pictures.
#include "core/state/provider.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class ProviderContainer;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class TextField;

namespace socialtasks {

class TintChip;

// The system's picker of images, several at once; a test gives its own.
struct TaskProofPicker {
    std::function<QCoro::Task<QStringList>(QWidget* parent)> pick;
};
extern const Provider<TaskProofPicker> taskProofPickerProvider;

inline constexpr int maxProofImages = 5;

struct TaskSubmitArgs {
    qint64 taskId = 0;
    QString title;
    std::optional<QString> description;
    std::optional<QString> targetUrl;
    std::optional<QString> howToVideoUrl;
    double rewardAmount = 0;
    bool requireHandle = true;
};

class TaskSubmitDialog : public DialogContent {
    Q_OBJECT
public:
    TaskSubmitDialog(ProviderContainer& container, TaskSubmitArgs args, QWidget* parent = nullptr);

    const TaskSubmitArgs& args() const { return args_; }
    const QStringList& images() const { return images_; }
    std::optional<QString> errorText() const { return error_; }
    bool isBusy() const { return busy_; }

    // Asks the picker for more images (at most five in all).
    void pickImages();
    void removeImage(const QString& path);
    void submit();

    TintChip* rewardChip() const { return reward_; }
    QLabel* descriptionLabel() const { return description_; }
    AppButton* doActionButton() const { return doAction_; }
    AppButton* videoButton() const { return video_; }
    TextField* handleField() const { return handle_; }
    QPlainTextEdit* noteEdit() const { return note_; }
    QWidget* addTile() const { return addTile_; }
    QList<QWidget*> imageTiles() const;
    QLabel* errorLabel() const { return errorLabel_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* sendButton() const { return send_; }

protected:
    void retranslate() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();
    void renderTiles();
    QCoro::Task<void> runPick();
    QCoro::Task<void> runSubmit(std::optional<QString> handle, QString note);

    ProviderContainer& container_;
    TaskSubmitArgs args_;
    QStringList images_;
    std::optional<QString> error_;
    bool busy_ = false;

    QLabel* title_ = nullptr;
    TintChip* reward_ = nullptr;
    QLabel* description_ = nullptr;
    AppButton* doAction_ = nullptr;
    AppButton* video_ = nullptr;
    TextField* handle_ = nullptr;
    QLabel* noteLabel_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QWidget* tilesBox_ = nullptr;
    QWidget* addTile_ = nullptr;
    QList<QWidget*> tiles_;
    QLabel* errorLabel_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* send_ = nullptr;
};

// Opens the dialog over context; null without an overlay host.
TaskSubmitDialog* openTaskSubmitDialog(QWidget* context, ProviderContainer& container, TaskSubmitArgs args);
// True once the proof was accepted; false when cancelled or closed otherwise.
QCoro::Task<bool> showTaskSubmitDialog(QWidget* context, ProviderContainer& container, TaskSubmitArgs args);

}  // namespace socialtasks
