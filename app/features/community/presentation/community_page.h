#pragma once
// The community page: the title, the tabs of the shared room and of the businesses (switched
// only by the tab bar) and the way to the blocked users. Each tab's view is made when first
// shown and then kept, so the businesses keep their filters while the tabs switch.
#include <QtWidgets/QWidget>

class AppButton;
class PageTabBar;
class ProviderContainer;
class QLabel;
class QStackedWidget;

namespace community {

class CommunityChatView;
class CommunityDirectory;

class CommunityPage : public QWidget {
    Q_OBJECT
public:
    // tab: 0 the room, 1 the businesses.
    CommunityPage(ProviderContainer& container, int tab, QWidget* parent = nullptr);

    PageTabBar* tabs() const { return tabs_; }
    AppButton* blockedButton() const { return blocked_; }
    // Null until its tab was first shown.
    CommunityChatView* chat() const { return chat_; }
    CommunityDirectory* directory() const { return directory_; }
    QWidget* currentView() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void showTab(int tab);
    void retranslate();

    ProviderContainer& container_;
    QLabel* title_ = nullptr;
    PageTabBar* tabs_ = nullptr;
    AppButton* blocked_ = nullptr;
    QStackedWidget* views_ = nullptr;
    QWidget* chatSlot_ = nullptr;
    QWidget* directorySlot_ = nullptr;
    CommunityChatView* chat_ = nullptr;
    CommunityDirectory* directory_ = nullptr;
};

}  // namespace community
