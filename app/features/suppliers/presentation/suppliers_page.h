#pragma once
// The suppliers page. For now it holds its header row only and says that the list comes later.
#include <QtWidgets/QWidget>

class ProviderContainer;
class QLabel;
class EmptyState;

class SuppliersPage : public QWidget {
    Q_OBJECT
public:
    // title: shown at the head of the header row; none: the page's own title.
    explicit SuppliersPage(ProviderContainer& container, QWidget* title = nullptr, QWidget* parent = nullptr);

    QWidget* title() const { return title_; }
    EmptyState* notice() const { return notice_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QWidget* title_;
    QLabel* ownTitle_ = nullptr;
    EmptyState* notice_;
};
