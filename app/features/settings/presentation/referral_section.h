#pragma once
// The referral section: the referral balance, the user's own code (or the form that creates
// it) with the invitation of a friend by phone, a notice per friend's purchase that awaits the
// choice of a reward, and the invited, paying and rewarded friends on tabs.
#include "core/network/api_result.h"
#include "core/permissions/capabilities.h"
#include "core/state/provider.h"
#include "core/state/subscription.h"
#include "features/settings/data/profile_models.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class AsyncStack;
class ProviderContainer;
class QLabel;
class QListView;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;
class TableHeaderRow;
class TextField;

namespace settings {

class CellRowsModel;
class EmptyHint;
class NoticeBar;
class SectionScaffold;
struct CellRow;

// The owner's "owned_referal_code" in the status the capabilities carry; none when blank.
std::optional<QString> ownReferralCode(const Capabilities& capabilities);
// The friend's name trimmed, else "Ваш друг".
QString rewardFriendName(const ReferralReward& reward);
// The title line, and the deadline line when the service resolves it by itself at some time.
QString pendingRewardText(const ReferralReward& reward);
// What a refused reward choice says: the failure's message, else "Что-то пошло не так".
QString rewardRefusalText(const ApiFailure& failure);
CellRow invitedUserRow(const InvitedUser& user, bool showStatus);
CellRow rewardHistoryRow(const ReferralReward& reward);

// One loader's users: the head (name, phone, status), and a spinner, the error view with retry,
// the empty text or the rows.
class UsersTable : public QWidget {
    Q_OBJECT
public:
    UsersTable(ProviderContainer& container, const FutureProvider<InvitedUsers>& loader, bool showStatus,
               QWidget* parent = nullptr);
    ~UsersTable() override;
    AsyncStack* body() const { return body_; }
    CellRowsModel* model() const { return model_; }
    EmptyHint* emptyHint() const { return empty_; }
    void retranslate();

private:
    void showUsers();

    ProviderContainer& container_;
    const FutureProvider<InvitedUsers>& loader_;
    bool showStatus_;
    TableHeaderRow* header_;
    AsyncStack* body_;
    QStackedWidget* content_;
    EmptyHint* empty_;
    QListView* list_;
    CellRowsModel* model_;
    Subscriptions subscriptions_;
};

// The invited and paying users, and the rewards when there are any. The tab set starts again
// at the first tab whenever the rewards tab comes or goes.
class InvitedTabs : public QWidget {
    Q_OBJECT
public:
    explicit InvitedTabs(ProviderContainer& container, QWidget* parent = nullptr);
    QTabBar* tabBar() const { return tabs_; }
    bool showsRewards() const { return showRewards_; }
    UsersTable* invitedTable() const { return invited_; }
    UsersTable* paidTable() const { return paid_; }
    CellRowsModel* rewardsModel() const { return rewardsModel_; }
    void setShowRewards(bool show);
    void retranslate();

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    void showRewardsHistory();

    ProviderContainer& container_;
    bool showRewards_ = false;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    UsersTable* invited_ = nullptr;
    UsersTable* paid_ = nullptr;
    QWidget* rewards_ = nullptr;
    CellRowsModel* rewardsModel_ = nullptr;
    QList<QLabel*> rewardHeads_;
    Subscriptions subscriptions_;
};

// The choice of a pending reward: the money on the referral balance is the one option.
class RewardChoiceDialog : public QWidget {
    Q_OBJECT
public:
    RewardChoiceDialog(ProviderContainer& container, ReferralReward reward, QWidget* parent = nullptr);
    AppButton* confirmButton() const { return confirm_; }
    AppButton* cancelButton() const { return cancel_; }
    QWidget* balanceOption() const { return option_; }
    QString choice() const { return choice_; }
    bool isBusy() const { return busy_; }
    QCoro::Task<void> confirm();

protected:
    void changeEvent(QEvent* event) override;

private:
    void setBusy(bool busy);
    void paintOption();
    void retranslate();

    ProviderContainer& container_;
    ReferralReward reward_;
    QLabel* title_ = nullptr;
    QLabel* optionTitle_ = nullptr;
    QLabel* amount_ = nullptr;
    QString choice_ = QStringLiteral("balance");
    bool busy_ = false;
    QWidget* option_ = nullptr;
    AppButton* confirm_ = nullptr;
    AppButton* cancel_ = nullptr;
};

// Opens the choice over context's window; a click outside closes it.
void showReferralRewardChoiceDialog(QWidget* context, ProviderContainer& container, const ReferralReward& reward);

class ReferralSection : public QWidget {
    Q_OBJECT
public:
    explicit ReferralSection(ProviderContainer& container, QWidget* parent = nullptr);
    ~ReferralSection() override;

    SectionScaffold* scaffold() const { return scaffold_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QToolButton* refreshButton() const { return refresh_; }
    QToolButton* helpButton() const { return help_; }
    QLabel* totalLabel() const { return total_; }
    // Null unless the form is shown.
    TextField* codeField() const { return codeField_; }
    AppButton* createButton() const { return create_; }
    QLabel* codeLabel() const { return code_; }
    QToolButton* copyButton() const { return copy_; }
    TextField* phoneField() const { return phoneField_; }
    AppButton* inviteButton() const { return invite_; }
    bool showsCodeSpinner() const { return codeSpinner_; }
    QList<NoticeBar*> notices() const;
    InvitedTabs* tabs() const { return tabs_; }
    bool isBusy() const { return busy_; }

    QCoro::Task<void> createCode();
    QCoro::Task<void> invite();
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    void showTotal();
    void showCodeCard();
    void showRewards();
    void showExplanation();
    void setBusy(bool busy);
    void retranslate();

    ProviderContainer& container_;
    bool busy_ = false;
    std::optional<std::optional<QString>> shownCode_;  // what the card was built for
    SectionScaffold* scaffold_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QToolButton* help_ = nullptr;
    QLabel* balanceTitle_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* balanceHint_ = nullptr;
    QVBoxLayout* codeColumn_ = nullptr;
    bool codeSpinner_ = false;
    TextField* codeField_ = nullptr;
    AppButton* create_ = nullptr;
    QLabel* code_ = nullptr;
    QToolButton* copy_ = nullptr;
    TextField* phoneField_ = nullptr;
    AppButton* invite_ = nullptr;
    QWidget* noticesBox_ = nullptr;
    QVBoxLayout* noticesColumn_ = nullptr;
    InvitedTabs* tabs_ = nullptr;
    Subscriptions subscriptions_;
};

}  // namespace settings
