#pragma once
// The head of the cash register's inner pages: a back button that pops when there is a page to
// go back to, the title with an optional subtitle under it, then the page's actions.
#include <QtWidgets/QWidget>

class ProviderContainer;
class QLabel;
class QToolButton;

class KassaPageHeader : public QWidget {
    Q_OBJECT
public:
    KassaPageHeader(ProviderContainer& container, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    // Placed at the right end, in the order added.
    void addAction(QWidget* action);

    QToolButton* backButton() const { return back_; }
    QLabel* title() const { return title_; }
    QLabel* subtitle() const { return subtitle_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QToolButton* back_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    class QHBoxLayout* row_ = nullptr;
};
