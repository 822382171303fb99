#pragma once
// The home page ("/home"): a switch between the shop's clients (the debtors page) and its
// suppliers. The tab is not kept: every new home page starts on the clients.
#include <QtWidgets/QWidget>

class ProviderContainer;
class QVBoxLayout;

// Two large labels; the selected one bold and underlined in the primary colour.
class HomeTabSwitch : public QWidget {
    Q_OBJECT
public:
    explicit HomeTabSwitch(int index, QWidget* parent = nullptr);

    int index() const { return index_; }
    void setIndex(int index);
    QString label(int tab) const;
    QRect tabRect(int tab) const;
    // Smaller labels for a short window.
    void setCompact(bool compact);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // Only for a click on the tab that is not selected.
    void changed(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont tabFont(bool selected) const;

    int index_;
    bool compact_ = false;
};

class HomeTabsPage : public QWidget {
    Q_OBJECT
public:
    explicit HomeTabsPage(ProviderContainer& container, QWidget* parent = nullptr);

    int index() const { return switch_->index(); }
    HomeTabSwitch* tabSwitch() const { return switch_; }
    // The page of the selected tab.
    QWidget* current() const { return current_; }

private:
    void showTab(int index);

    ProviderContainer& container_;
    HomeTabSwitch* switch_;
    QVBoxLayout* box_;
    QWidget* current_ = nullptr;
};
