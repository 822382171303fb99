#pragma once
// The assistant's chat as one screen, built only inside the side panel and living as long as it
// is shown: the header, the history strip, the body (service down, loading, the start screen or
// the thread), the typing indicator, the rating bar and the composer with one attachment and
// text taken from an audio file.
#include "core/state/provider.h"
#include "core/state/subscription.h"
#include "core/time/clock.h"
#include "features/ai_support/ai_support_controller.h"
#include "features/ai_support/presentation/ai_chat_bubble.h"
#include "features/ai_support/presentation/ai_thread_model.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ChatInputField;
class ProviderContainer;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class Spinner;

namespace ai_support {

class AiTypingIndicator;

// Which attachments the chat takes.
struct AiSupportFileRules {
    static const QStringList documentExtensions;  // xlsx xls csv txt pdf
    static const QStringList imageExtensions;     // jpg jpeg png webp heic heif
    static constexpr qint64 maxBytes = 10'485'760;

    // After the last ".", lower case; empty without one or when the name ends with it.
    static QString extensionOf(const QString& name);
    static bool isImageName(const QString& name);
    static std::optional<AiSupportFileProblem> check(const QString& name, qint64 size);
    // "1 KB" … "1024 KB", then "1.0 MB" … "9.9 MB", "10 MB" ….
    static QString formatSize(qint64 bytes);
};

// One rating bar: it keeps its first question's id and takes the newest answer's token.
struct AiSupportRating {
    QString interactionId;
    std::optional<QString> ratingToken;
    std::optional<qint64> firstUserMessageId;

    AiSupportRating withCompletion(const AiSupportCompletion& c) const {
        return {interactionId, c.ratingToken, firstUserMessageId};
    }
    static AiSupportRating fresh(const AiSupportCompletion& c);
};

// The system's pickers behind the composer's buttons (fakes in tests).
struct AiSupportPickers {
    std::function<QCoro::Task<std::optional<QString>>(QWidget*, QStringList)> file;
    std::function<QCoro::Task<QStringList>(QWidget*)> image;
    std::function<QCoro::Task<std::optional<QString>>(QWidget*)> audio;
};
extern const Provider<AiSupportPickers> aiSupportPickersProvider;

// The Telegram chat of the service's support bot (a build setting).
QUrl aiSupportTelegramUrl();

// The start screen: an invitation and two suggested questions.
class AiSupportEmptyState : public QScrollArea {
    Q_OBJECT
public:
    explicit AiSupportEmptyState(QWidget* parent = nullptr);
    QList<QPushButton*> chips() const { return chips_; }

signals:
    void ask(const QString& question);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QLabel* title_;
    QLabel* subtitle_;
    QList<QPushButton*> chips_;
};

// The thread as a list over the model, its rows painted by AiThreadDelegate.
class AiThreadView : public QListView {
    Q_OBJECT
public:
    explicit AiThreadView(AiThreadModel* model, QWidget* parent = nullptr);

    AiThreadModel* threadModel() const { return model_; }
    AiThreadDelegate* bubbles() const { return delegate_; }
    int rowCount() const { return model_->rowCount(); }
    void setActionsShown(bool shown);
    // Where a row starts in the scrolled content.
    int rowTop(int row) const;
    // A row's layout as painted now, and its parts in the viewport's coordinates.
    const AiBubbleLayout& rowLayout(int row) const;
    QRect retryRect(int row) const;
    QRect chipRect(int row, int chip) const;
    QRect contentRect(int row) const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    AiThreadModel* model_;
    AiThreadDelegate* delegate_;
};

class AiSupportPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxQuestionLength = 1000;
    static constexpr int followDistancePx = 120;
    // The thread shows the newest this many messages at first, and this many more each time the
    // user scrolls up to its top: a long history costs only the rows read.
    static constexpr int threadWindow = 200;

    explicit AiSupportPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~AiSupportPage() override;

    ChatInputField* input() const { return input_; }
    // Gives the question field the focus.
    void focusQuestion();
    QToolButton* refreshButton() const { return refresh_; }
    QToolButton* telegramButton() const { return telegram_; }
    QToolButton* closeButton() const { return close_; }
    QToolButton* attachButton() const { return attach_; }
    QToolButton* voiceButton() const { return voice_; }
    QToolButton* sendButton() const { return send_; }
    QToolButton* removeAttachmentButton() const { return removeAttachment_; }
    QWidget* historyStrip() const { return strip_; }
    QWidget* ratingBar() const { return ratingBar_; }
    QToolButton* rateUpButton() const { return rateUp_; }
    QToolButton* rateDownButton() const { return rateDown_; }
    QToolButton* skipRatingButton() const { return skipRating_; }
    QWidget* attachmentRow() const { return attachmentRow_; }
    QLabel* attachmentName() const { return attachmentName_; }
    QLabel* attachmentStatus() const { return attachmentStatus_; }
    QLabel* rateLimitLine() const { return rateLimit_; }
    QStackedWidget* body() const { return body_; }
    QWidget* serviceDownView() const { return serviceDown_; }
    AiSupportEmptyState* emptyState() const { return empty_; }
    AiThreadView* thread() const { return threadView_; }
    AiThreadModel* threadModel() const { return model_; }
    AiTypingIndicator* typingIndicator() const { return typing_; }
    const std::optional<AiSupportRating>& pendingRating() const { return pendingRating_; }
    std::optional<qint64> voiceId() const { return voiceId_; }
    int unreadAtOpen() const { return unreadAtOpen_; }
    // The messages older than the rows shown.
    qsizetype olderHidden() const { return olderHidden_; }

    // The row index of the first reply the divider stands above (from the end, counting replies).
    static std::optional<int> firstUnreadIndex(const QList<ChatMessagePtr>& messages, int unread);

signals:
    void closeRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void onState();
    void render(const AiSupportState& s);
    void renderComposer();
    void updateThread(const AiSupportState& s);
    void retry(const ChatMessagePtr& message);
    void send(std::optional<QString> text = std::nullopt);
    QCoro::Task<void> attach();
    QCoro::Task<void> voiceFile();
    void clearAttachment();
    QCoro::Task<void> rate(bool helpful);
    void skipRating();
    void openTelegram();
    void scrollToBottom();
    void applyPin();
    void showOlder();
    qint64 shopId() const;
    AiSupportNotifier& chat();
    QString serviceDownText() const;

    ProviderContainer& container_;
    Subscriptions subscriptions_;
    Timer enterTimer_;

    // header
    QLabel* title_;
    QToolButton* refresh_;
    QToolButton* telegram_;
    QToolButton* close_;
    // history strip
    QWidget* strip_;
    QLabel* stripText_;
    QPushButton* stripRetry_;
    // body
    QStackedWidget* body_;
    QWidget* serviceDown_;
    QLabel* serviceDownLabel_;
    QPushButton* serviceDownRetry_;
    Spinner* loading_;
    AiSupportEmptyState* empty_;
    AiThreadModel* model_;
    AiThreadView* threadView_;
    AiTypingIndicator* typing_;
    // rating
    QWidget* ratingBar_;
    QLabel* ratingText_;
    Spinner* ratingSpinner_;
    QToolButton* rateUp_;
    QToolButton* rateDown_;
    QToolButton* skipRating_;
    // composer
    QWidget* attachmentRow_;
    QLabel* attachmentPreview_;
    QLabel* attachmentName_;
    QLabel* attachmentStatus_;
    QProgressBar* attachmentProgress_;
    QToolButton* removeAttachment_;
    QLabel* rateLimit_;
    QToolButton* attach_;
    QToolButton* voice_;
    Spinner* voiceSpinner_;
    ChatInputField* input_;
    QToolButton* send_;

    // page state
    int unreadAtOpen_ = 0;
    bool openScrollDone_ = false;
    bool scrolledOnce_ = false;
    // fromEnd: the rows stay where they were as older ones join above them.
    enum class Pin { none, divider, bottom, fromEnd };
    Pin pin_ = Pin::none;
    int pinFromEnd_ = 0;
    qsizetype shownMessages_ = threadWindow;
    qsizetype olderHidden_ = 0;
    bool olderQueued_ = false;
    bool pinning_ = false;
    bool uploading_ = false;
    std::optional<double> uploadProgress_;
    std::optional<qint64> imageId_;
    std::optional<qint64> fileId_;
    std::optional<QString> imagePath_;
    std::optional<QString> fileName_;
    std::optional<qint64> fileSize_;
    int attachSeq_ = 0;
    std::optional<qint64> voiceId_;
    bool transcribing_ = false;
    std::optional<AiSupportRating> pendingRating_;
    std::optional<AiSupportCompletion> lastCompletion_;
    int ratedThrough_ = -1;
    bool ratingBusy_ = false;
    // The divider, once placed: above this message (by server id, else by object).
    bool dividerPlaced_ = false;
    std::optional<qint64> dividerBeforeId_;
    ChatMessagePtr dividerBefore_;
    const void* lastMessages_ = nullptr;
    qsizetype lastCount_ = -1;
    bool isSending_ = false;
};

}  // namespace ai_support
