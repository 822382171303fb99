/*
 * Declares a page made of two nested stacks: the outer one holds the no-access page or the
 * content, the inner one the spinner, the error or the figures. The container is the only source
 * of data, and the private methods carry its changes to the widgets. The getters hand out the
 * page's own children, so those pointers are valid only as long as the page lives.
 */
#pragma once
// A kind's statistics at "/kassa/statistics/:kind": the period's total in the filter's currency,
// a doughnut of the categories and their table; a row opens its category. A period the service
// refuses is answered with a toast and the last good period, never an error panel.
#include "core/state/subscription.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class ErrorView;
class KassaCategoryTable;
class KassaCurrencySelector;
class KassaDoughnut;
class KassaNoAccess;
class KassaPageHeader;
class KassaPeriodChips;
class ProgressLine;
class ProviderContainer;
class QLabel;
class QStackedWidget;
class QToolButton;
struct KassaCategoryShare;

class KassaStatisticsPage : public QWidget {
    Q_OBJECT
public:
    // Describes the inner stack only; the no-access page is not among its states.
    enum class Body { Loading, Error, Stats };

    // The container is kept by reference and must outlive the page. The kind is settled here;
    // showing the other kind takes another page.
    KassaStatisticsPage(ProviderContainer& container, bool incomes, QWidget* parent = nullptr);
    ~KassaStatisticsPage() override;

    bool incomes() const { return incomes_; }
    Body bodyState() const;
    KassaNoAccess* noAccess() const { return noAccess_; }
    QWidget* content() const { return content_; }
    KassaPageHeader* header() const { return header_; }
    QToolButton* refreshButton() const { return refresh_; }
    KassaPeriodChips* periodChips() const { return chips_; }
    ProgressLine* progress() const { return progress_; }
    ErrorView* errorView() const { return errorView_; }
    QLabel* periodCaption() const { return caption_; }
    QLabel* total() const { return total_; }
    QLabel* failureNote() const { return failure_; }
    KassaDoughnut* doughnut() const { return doughnut_; }
    QLabel* doughnutEmpty() const { return doughnutEmpty_; }
    bool showsDoughnut() const;
    QLabel* summaryMessage() const { return message_; }
    KassaCategoryTable* table() const { return table_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // May change the range before it draws, unlike render(), which only reads the providers.
    void statsChanged();
    void openCategory(const KassaCategoryShare& share);
    void editCategory(const KassaCategoryShare& share);
    void render();
    void retranslate();

    ProviderContainer& container_;
    bool incomes_;

    // The widgets from here on belong to Qt's parent tree, which deletes them with the page.
    QStackedWidget* root_ = nullptr;
    KassaNoAccess* noAccess_ = nullptr;
    QWidget* content_ = nullptr;
    KassaPageHeader* header_ = nullptr;
    KassaCurrencySelector* currency_ = nullptr;
    QToolButton* refresh_ = nullptr;
    KassaPeriodChips* chips_ = nullptr;
    ProgressLine* progress_ = nullptr;
    // Holds loading_, errorView_ and stats_; bodyState() compares its current page with them.
    QStackedWidget* body_ = nullptr;
    QWidget* loading_ = nullptr;
    ErrorView* errorView_ = nullptr;
    QWidget* stats_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* failure_ = nullptr;
    QStackedWidget* doughnutStack_ = nullptr;
    KassaDoughnut* doughnut_ = nullptr;
    QLabel* doughnutEmpty_ = nullptr;
    QLabel* message_ = nullptr;
    KassaCategoryTable* table_ = nullptr;
    // Declared last and so destroyed first, before the QWidget base deletes the children that the
    // listeners draw on.
    Subscriptions subscriptions_;
};
