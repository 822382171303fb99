#pragma once
// The shop's inbox of orders from other shops and catalogue guests: filter chips, a table of the
// query's page with a tick box per order, the order sheet of the ticked ones, the status changes
// of each order, and the catalogue-order settings. A seller without the right to handle orders
// sees a lock once the shop's information says so.
#include "core/state/provider.h"
#include "core/state/subscription.h"
#include "features/orders_inbox/orders_inbox_controller.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class EmptyState;
class ErrorView;
class OrdersInboxListModel;
class OrdersInboxRowDelegate;
class PaginationBar;
class ProgressLine;
class ProviderContainer;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;
class Spinner;

// Where the sheet is saved: (parent, title, proposed name with its extension, extension) -> the
// chosen path, or none when cancelled. Tests answer it themselves.
using OrdersSheetSavePicker = std::function<QCoro::Task<std::optional<QString>>(QWidget*, QString, QString, QString)>;
extern const Provider<OrdersSheetSavePicker> ordersSheetSavePickerProvider;

// "zakazy-2025-03-07.pdf" in Russian, else "buyurtmalar-2025-03-07.xlsx".
QString ordersSheetFileName(const QString& lang, const QDate& day, const QString& format);

class OrdersInboxPage : public QWidget {
    Q_OBJECT
public:
    explicit OrdersInboxPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~OrdersInboxPage() override;

    // One order's status change: asks first for a rejection, the payment for a fulfilment.
    void act(const UserOrder& order, const QString& status);
    void toggle(qint64 id);
    void downloadSheet(QList<qint64> ids, QString format);
    // A tap on a row: its details while nothing is ticked (or it has no id), else its tick.
    void tapRow(int row);

    const QList<qint64>& selectedIds() const { return selectedIds_; }
    std::optional<qint64> busyOrderId() const { return busyOrderId_; }
    const std::optional<QString>& downloadingFormat() const { return downloadingFormat_; }

    QListView* list() const { return list_; }
    OrdersInboxListModel* model() const { return model_; }
    QCheckBox* headCheck() const { return headCheck_; }
    QWidget* columnTitles() const { return titles_; }
    QWidget* selectionBar() const { return selectionBar_; }
    QLabel* selectionCount() const { return selectionCount_; }
    AppButton* excelButton() const { return excel_; }
    AppButton* pdfButton() const { return pdf_; }
    AppButton* clearSelectionButton() const { return clearSelection_; }
    AppButton* settingsButton() const { return settings_; }
    QToolButton* refreshButton() const { return refresh_; }
    QWidget* lockView() const { return lock_; }
    QWidget* content() const { return content_; }
    ErrorView* errorView() const { return errorView_; }
    EmptyState* emptyState() const { return empty_; }
    PaginationBar* pager() const { return pager_; }
    ProgressLine* progress() const { return progress_; }
    // The chips in their order: new, pending, accepted, fulfilled, all.
    QList<AppButton*> filterChips() const { return chips_; }
    // Below this height (a short window) the page folds so that its list keeps eight rows:
    // thinner margins and gaps, lower buttons, head and rows.
    static constexpr int compactBelowHeight = 600;
    bool isCompact() const { return compact_; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setCompact(bool compact);
    static QCoro::Task<void> runAct(QPointer<OrdersInboxPage> self, UserOrder order, QString status);
    static QCoro::Task<void> runDownload(QPointer<OrdersInboxPage> self, QList<qint64> ids, QString format);
    static QCoro::Task<bool> confirmReject(QPointer<OrdersInboxPage> self, UserOrder order);
    void openDetails(const UserOrder& order);
    // The action buttons of one order, as real buttons (the details dialog's); closeFirst: a
    // press closes the dialog that holds them before it acts.
    QList<QWidget*> actionButtons(QWidget* parent, const UserOrder& order, bool closeFirst);
    void headToggled();
    void retranslate();
    void render();
    void renderSelection();

    ProviderContainer& container_;
    std::optional<qint64> busyOrderId_;
    QList<qint64> selectedIds_;
    std::optional<QString> downloadingFormat_;

    QLabel* title_ = nullptr;
    AppButton* settings_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QWidget* lock_ = nullptr;
    QWidget* content_ = nullptr;
    QList<AppButton*> chips_;
    QCheckBox* headCheck_ = nullptr;
    QWidget* head_ = nullptr;
    QWidget* chipBox_ = nullptr;
    QHBoxLayout* titleRow_ = nullptr;
    bool compact_ = false;
    QStackedWidget* headStack_ = nullptr;
    QWidget* titles_ = nullptr;
    QWidget* selectionBar_ = nullptr;
    QLabel* selectionCount_ = nullptr;
    QLabel* sheetLabel_ = nullptr;
    AppButton* excel_ = nullptr;
    AppButton* pdf_ = nullptr;
    AppButton* clearSelection_ = nullptr;
    ProgressLine* progress_ = nullptr;
    QStackedWidget* body_ = nullptr;
    Spinner* loading_ = nullptr;
    ErrorView* errorView_ = nullptr;
    EmptyState* empty_ = nullptr;
    QListView* list_ = nullptr;
    OrdersInboxListModel* model_ = nullptr;
    OrdersInboxRowDelegate* delegate_ = nullptr;
    QWidget* pagerDivider_ = nullptr;
    PaginationBar* pager_ = nullptr;
    Subscriptions subscriptions_;
};
