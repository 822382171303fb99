#pragma once
// The tab of the user's own videos: each video's review and reward, its play link, the
// withdrawal from the showcase and the share proof that doubles an approved video's reward.
#include "core/state/subscription.h"
#include "features/engagement/ugc/data/ugc_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QAbstractListModel>
#include <QtGui/QColor>
#include "shared/widgets/painted_action_keys.h"

#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class AsyncStack;
class ProviderContainer;
class QLabel;
class QListView;
class QStackedWidget;
class TextField;

namespace ugc {

// What a row says about one video.
QString ugcSubmissionTitle(const UgcSubmission& s);
QString ugcSubmissionMeta(const UgcSubmission& s);  // "<date and time> · 32 s"
QString ugcSubmissionStatusText(const UgcSubmission& s);
QColor ugcSubmissionStatusColor(const UgcSubmission& s);
// The share proof's line, empty when none applies.
QString ugcSubmissionShareLine(const UgcSubmission& s);
// "+100 000 UZS" (the reward with the bonus), "—" without a reward.
QString ugcSubmissionAmountText(const UgcSubmission& s);
QColor ugcApprovedGreen();

class UgcSubmissionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        MetaRole = Qt::UserRole + 1,
        ReasonRole,
        ShareLineRole,
        StatusTextRole,
        StatusColorRole,
        AmountRole,
        AmountGreenRole,
        WithFaceRole,
        HasVideoRole,
        CanShareRole,
        ShowcasedRole,
        IdRole,
    };

    explicit UgcSubmissionListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void setSubmissions(const UgcSubmissions& submissions);
    const UgcSubmissions& submissions() const { return submissions_; }
    std::optional<UgcSubmission> byId(qint64 id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    UgcSubmissions submissions_;
};

// Where a row's parts lie: the icon, the text column, the chip, the amount and the three
// buttons at the right (each in its own slot, so the columns stand under one another).
struct UgcSubmissionRowLayout {
    QRect icon;
    QRect text;
    QRect chip;
    QRect amount;
    QRect play;
    QRect share;
    QRect withdraw;
};

class UgcSubmissionRowDelegate : public QStyledItemDelegate, public PaintedActions {
    Q_OBJECT
public:
    enum class Action { play, share, withdraw };
    static constexpr int sidePadding = 20;
    static constexpr int verticalPadding = 12;

    using QStyledItemDelegate::QStyledItemDelegate;

    static UgcSubmissionRowLayout layoutFor(const QRect& row);
    // The button of the row at pos, if the row shows one there.
    static std::optional<Action> actionAt(const QRect& row, const QModelIndex& index, const QPoint& pos);
    QList<int> paintedActions(const QModelIndex& index) const override;
    void firePaintedAction(const QModelIndex& index, int action) override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void triggered(qint64 submissionId, UgcSubmissionRowDelegate::Action action);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

class MySubmissionsTab : public QWidget {
    Q_OBJECT
public:
    explicit MySubmissionsTab(ProviderContainer& container, QWidget* parent = nullptr);
    ~MySubmissionsTab() override;

    void play(qint64 submissionId);
    void share(qint64 submissionId);
    void withdraw(qint64 submissionId);
    void reload();

    AsyncStack* stack() const { return stack_; }
    QListView* list() const { return list_; }
    UgcSubmissionListModel* model() const { return model_; }
    QLabel* emptyLabel() const { return empty_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    QCoro::Task<void> runWithdraw(qint64 submissionId);

    ProviderContainer& container_;
    AsyncStack* stack_;
    QStackedWidget* content_;
    QLabel* empty_;
    QListView* list_;
    UgcSubmissionListModel* model_;
    Subscriptions subscriptions_;
};

// The share proof of one approved video: the platform, its handle to tag, and the story's link.
class UgcShareProofDialog : public DialogContent {
    Q_OBJECT
public:
    UgcShareProofDialog(ProviderContainer& container, UgcSubmission submission, QWidget* parent = nullptr);

    QString platform() const { return platform_; }
    void setPlatform(const QString& platform);
    bool isValid() const;
    bool isBusy() const { return busy_; }
    void submit();

    AppButton* telegramSegment() const { return telegram_; }
    AppButton* instagramSegment() const { return instagram_; }
    QLabel* instructionsLabel() const { return instructions_; }
    QLabel* handleLabel() const { return handle_; }
    AppButton* copyButton() const { return copy_; }
    AppButton* openVideoButton() const { return openVideo_; }
    TextField* linkField() const { return link_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* sendButton() const { return send_; }

protected:
    void retranslate() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();
    QCoro::Task<void> runSubmit(QString link);

    ProviderContainer& container_;
    UgcSubmission submission_;
    QString platform_ = QStringLiteral("telegram");
    bool busy_ = false;

    QLabel* title_ = nullptr;
    AppButton* telegram_ = nullptr;
    AppButton* instagram_ = nullptr;
    QLabel* instructions_ = nullptr;
    QLabel* handle_ = nullptr;
    AppButton* copy_ = nullptr;
    AppButton* openVideo_ = nullptr;
    TextField* link_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* send_ = nullptr;
};

// Opens the dialog over context; null without an overlay host.
UgcShareProofDialog* openUgcShareProofDialog(QWidget* context, ProviderContainer& container, UgcSubmission submission);
// Completes when the dialog closes.
QCoro::Task<void> showUgcShareProofDialog(QWidget* context, ProviderContainer& container, UgcSubmission submission);

}  // namespace ugc
