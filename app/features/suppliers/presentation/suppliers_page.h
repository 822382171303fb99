#pragma once
// The shop's suppliers: a header with the ways to add one, record a quick transaction or find
// nearby suppliers; the waiting confirmations; a search, sort and refresh toolbar with the
// total; and a card with one server page as a table, one balance column per currency, paged.
// A row opens the supplier's profile.
#include "core/state/subscription.h"
#include "shared/widgets/debouncer.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

class AppButton;
class EmptyState;
class ErrorView;
class PaginationBar;
class ProgressLine;
class ProviderContainer;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SuppliersListModel;
class SuppliersRowDelegate;
class TableHeaderRow;

class SuppliersPage : public QWidget {
    Q_OBJECT
public:
    // title: shown at the head of the header row; none: the page's own title.
    explicit SuppliersPage(ProviderContainer& container, QWidget* title = nullptr, QWidget* parent = nullptr);
    ~SuppliersPage() override;

    QWidget* title() const { return title_; }

    // Opens the supplier of a row (a click, or Enter on the current row).
    void openRow(int row);

    AppButton* nearbyButton() const { return nearby_; }
    AppButton* quickButton() const { return quick_; }
    AppButton* addButton() const { return add_; }
    QWidget* headerActions() const { return actions_; }
    QLineEdit* searchField() const { return search_; }
    QComboBox* sortBox() const { return sort_; }
    QToolButton* refreshButton() const { return refresh_; }
    QLabel* countLabel() const { return count_; }
    TableHeaderRow* tableHead() const { return head_; }
    ProgressLine* progress() const { return progress_; }
    QStackedWidget* body() const { return body_; }
    ErrorView* errorView() const { return errorView_; }
    EmptyState* emptyState() const { return empty_; }
    QListView* list() const { return list_; }
    SuppliersListModel* model() const { return model_; }
    PaginationBar* pager() const { return pager_; }
    const Debouncer& debouncer() const { return debounce_; }
    // Below this height (a short window) the page folds so that its list keeps eight rows:
    // thinner margins, lower buttons, head and rows, the waiting confirmations as a pill in the
    // header.
    static constexpr int compactBelowHeight = 600;
    bool isCompact() const { return compact_; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setCompact(bool compact);
    void retranslate();
    void render();
    void renderRights();
    void syncToolbar();
    QStringList headLabels() const;
    void rebuildHead();
    void fitHeadToList();

    ProviderContainer& container_;
    QWidget* title_;
    QLabel* ownTitle_ = nullptr;
    QWidget* actions_ = nullptr;
    AppButton* nearby_ = nullptr;
    AppButton* quick_ = nullptr;
    AppButton* add_ = nullptr;
    QWidget* pending_ = nullptr;
    QWidget* pendingPill_ = nullptr;
    bool compact_ = false;
    QLineEdit* search_ = nullptr;
    QComboBox* sort_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QLabel* count_ = nullptr;
    QVBoxLayout* headBox_ = nullptr;
    TableHeaderRow* head_ = nullptr;
    QStringList headColumns_;
    ProgressLine* progress_ = nullptr;
    QStackedWidget* body_ = nullptr;
    ErrorView* errorView_ = nullptr;
    EmptyState* empty_ = nullptr;
    QListView* list_ = nullptr;
    SuppliersListModel* model_ = nullptr;
    SuppliersRowDelegate* delegate_ = nullptr;
    QWidget* pagerDivider_ = nullptr;
    PaginationBar* pager_ = nullptr;
    Debouncer debounce_;
    Subscriptions subscriptions_;
};
