#pragma once
// The users the signed-in user has blocked, each with a button that lifts the block; several can
// be unblocked at once. Unblocking changes the list in place, without a reload.
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class AppButton;
class ProviderContainer;
class QLabel;
class QListView;
class QStackedWidget;

namespace community {

class CommunityBlockedDelegate;
class CommunityBlockedModel;
class CommunityRepository;

class CommunityBlockedPage : public QWidget {
    Q_OBJECT
public:
    explicit CommunityBlockedPage(ProviderContainer& container, QWidget* parent = nullptr);

    void load();
    void unblock(int row);

    CommunityBlockedModel* model() const { return model_; }
    CommunityBlockedDelegate* delegate() const { return delegate_; }
    QListView* list() const { return list_; }
    QStackedWidget* states() const { return states_; }
    QLabel* emptyLine() const { return empty_; }
    AppButton* retryButton() const { return retry_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> runLoad();
    QCoro::Task<void> runUnblock(qint64 userId);
    void showState();
    void retranslate();

    ProviderContainer& container_;
    CommunityRepository& repository_;
    QLabel* title_ = nullptr;
    QStackedWidget* states_ = nullptr;
    QLabel* failureText_ = nullptr;
    AppButton* retry_ = nullptr;
    QLabel* empty_ = nullptr;
    QListView* list_ = nullptr;
    CommunityBlockedModel* model_ = nullptr;
    CommunityBlockedDelegate* delegate_ = nullptr;
    bool loading_ = true;
    bool failed_ = false;
};

}  // namespace community
