#pragma once
// A member of the community: avatar, name, block or unblock, the number of businesses and the
// businesses the member published. Also the round avatar the community's pages share.
#include "features/community/data/community_models.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class FlowLayout;
class ProviderContainer;
class QImage;
class QLabel;
class QPainter;
class QStackedWidget;

namespace community {

class CommunityRepository;

// The avatar's letter: the first user-perceived character of the trimmed name, upper-cased;
// "?" when nothing is left.
QString communityInitial(const std::optional<QString>& name);
// A circle on the primary colour at 15 %: the picture when there is one, else the initial in the
// primary colour, bold, at 0.7 of the radius.
void paintCommunityAvatar(QPainter* painter, const QRectF& circle, const QImage& picture,
                          const std::optional<QString>& name);

// The loading and failed states the community's pages share: a spinner, and the reason centred
// over a retry button named retryName whose press calls retry.
QWidget* communityLoadingPanel();
struct CommunityFailurePanel {
    QWidget* panel = nullptr;
    QLabel* text = nullptr;
    AppButton* retry = nullptr;
};
CommunityFailurePanel communityFailurePanel(const QString& retryName, QObject* context, std::function<void()> retry);

class CommunityAvatar : public QWidget {
    Q_OBJECT
public:
    CommunityAvatar(ProviderContainer& container, std::optional<QString> url, std::optional<QString> name, int radius,
                    QWidget* parent = nullptr);
    QSize sizeHint() const override { return {2 * radius_, 2 * radius_}; }
    QString initial() const;
    bool showsPicture() const { return picture_ != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> name_;
    int radius_;
    QWidget* picture_ = nullptr;
};

// The pages' header: the back arrow (back, else to the community page) and the title.
QWidget* communityPageHeader(ProviderContainer& container, QLabel*& title, QWidget* parent);
void communityBack(ProviderContainer& container);

class CommunityMemberPage : public QWidget {
    Q_OBJECT
public:
    CommunityMemberPage(ProviderContainer& container, qint64 userId, QWidget* parent = nullptr);

    qint64 userId() const { return userId_; }
    void load();
    void toggleBlock();

    QStackedWidget* states() const { return states_; }
    QLabel* nameLabel() const { return name_; }
    AppButton* blockButton() const { return block_; }
    QLabel* countLine() const { return count_; }
    QLabel* emptyNote() const { return none_; }
    QList<QWidget*> businessCards() const { return cards_; }
    CommunityAvatar* avatar() const { return avatar_; }
    AppButton* retryButton() const { return retry_; }
    const std::optional<CommunityMember>& member() const { return member_; }
    bool isBusy() const { return busy_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> runLoad();
    QCoro::Task<void> runToggle(CommunityMember member);
    void showState();
    void showMember();
    void retranslate();

    ProviderContainer& container_;
    CommunityRepository& repository_;
    qint64 userId_;
    QLabel* title_ = nullptr;
    QStackedWidget* states_ = nullptr;
    QLabel* failureText_ = nullptr;
    AppButton* retry_ = nullptr;
    QWidget* profile_ = nullptr;
    QWidget* avatarSlot_ = nullptr;
    CommunityAvatar* avatar_ = nullptr;
    QLabel* name_ = nullptr;
    AppButton* block_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* none_ = nullptr;
    QWidget* cardsBox_ = nullptr;
    FlowLayout* cardsFlow_ = nullptr;
    QList<QWidget*> cards_;
    bool loading_ = true;
    bool failed_ = false;
    bool busy_ = false;
    std::optional<CommunityMember> member_;
};

}  // namespace community
