#pragma once
// The video campaign's view on the rewards page: the new video, the user's videos and the
// showcase of others' videos as three tabs.
#include <QtWidgets/QWidget>

class ProviderContainer;
class PageTabBar;
class QStackedWidget;

namespace ugc {

class UgcView : public QWidget {
    Q_OBJECT
public:
    explicit UgcView(ProviderContainer& container, QWidget* parent = nullptr);

    // 0 the new video, 1 the user's videos, 2 the showcase.
    void setCurrentTab(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    PageTabBar* tabs_;
    QStackedWidget* pages_;
};

}  // namespace ugc
