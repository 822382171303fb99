#pragma once
// The video campaign's screen: its own tabs for a new video, the user's videos and the showcase
// of others' videos, shown by the rewards page as one of its tabs.
#include <QtWidgets/QWidget>

class PageTabBar;
class ProviderContainer;
class QStackedWidget;

namespace ugc {

class UgcNewVideoTab;

class UgcView : public QWidget {
    Q_OBJECT
public:
    explicit UgcView(ProviderContainer& container, QWidget* parent = nullptr);

    // 0 new video, 1 the user's videos, 2 the showcase.
    void setCurrentTab(int index);
    int currentTab() const;

    PageTabBar* tabBar() const { return tabs_; }
    QStackedWidget* pages() const { return pages_; }
    UgcNewVideoTab* newVideoTab() const { return newVideo_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    PageTabBar* tabs_;
    QStackedWidget* pages_;
    UgcNewVideoTab* newVideo_;
};

}  // namespace ugc
