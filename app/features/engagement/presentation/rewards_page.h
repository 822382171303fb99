#pragma once
// The rewards page: the social tasks and the video campaign as two tabs under one header, with
// the way to the user's task submissions. Each visit starts on the tab its route names.
#include <QtWidgets/QWidget>

class AppButton;
class PageTabBar;
class ProviderContainer;
class QLabel;
class QStackedWidget;

namespace ugc {
class UgcView;
}

namespace engagement {

class RewardsPage : public QWidget {
    Q_OBJECT
public:
    enum Tab { tasksTab = 0, videoTab = 1 };

    RewardsPage(ProviderContainer& container, int initialTab, QWidget* parent = nullptr);

    int currentTab() const;
    void setCurrentTab(int index);
    PageTabBar* tabBar() const { return tabs_; }
    QWidget* tasksView() const { return tasks_; }
    ugc::UgcView* videoView() const { return video_; }
    AppButton* submissionsButton() const { return submissions_; }
    QLabel* titleLabel() const { return title_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    ProviderContainer& container_;
    QLabel* title_;
    QLabel* subtitle_;
    AppButton* submissions_;
    PageTabBar* tabs_;
    QStackedWidget* pages_;
    QWidget* tasks_;
    ugc::UgcView* video_;
};

}  // namespace engagement
