#pragma once
// A recorded sale's receipt ("nakladnoy"): read back from the service, shown as the printed
// receipt lays it out, and printed on the shop's printer. The point of sale opens it in a
// dialog right after a sale; the receipt route shows the same page on its own.
#include "core/printer/receipt_models.h"
#include "core/state/subscription.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class ErrorView;
class ProviderContainer;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace sales {

// The receipt as it prints: shop, number and date, client, lines or the description, discount,
// totals, payments and balances, seller.
class ReceiptPreview : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptPreview(const ReceiptData& receipt, QWidget* parent = nullptr);
    // Every text shown, top to bottom; a row of two as "left | right".
    QStringList texts() const { return texts_; }

private:
    QLabel* line(const QString& text, const QString& role, Qt::Alignment align = Qt::AlignLeft);
    void pair(const QString& left, const QString& right, const QString& role);
    void rule();

    QVBoxLayout* column_ = nullptr;
    QStringList texts_;
};

class SalesReceiptPage : public DialogContent {
    Q_OBJECT
public:
    SalesReceiptPage(ProviderContainer& container, qint64 debtId, bool inDialog, QWidget* parent = nullptr);
    ~SalesReceiptPage() override;

    qint64 debtId() const { return debtId_; }
    const std::optional<ReceiptData>& receipt() const { return receipt_; }
    bool isLoading() const { return loading_; }
    ErrorView* errorView() const { return error_; }
    ReceiptPreview* preview() const { return preview_; }
    AppButton* printButton() const { return print_; }
    AppButton* doneButton() const { return done_; }
    AppButton* calculatorButton() const { return calculator_; }
    QToolButton* closeButton() const { return close_; }
    QToolButton* backButton() const { return back_; }

    // Reads the receipt (again); a failure keeps the former receipt behind the error.
    QCoro::Task<> load();
    // Prints on the configured printer (or A4 by the settings); the printing shows its toasts.
    QCoro::Task<bool> print();
    // Closes the dialog, or leaves the page (back, else to the point of sale).
    void close();
    // Opens the sales calculator on the sheet this sale was made from.
    void openCalculator();

protected:
    void retranslate() override;

private:
    void render();
    void refreshActions();

    ProviderContainer& container_;
    qint64 debtId_;
    bool inDialog_;
    std::optional<ReceiptData> receipt_;
    bool loading_ = true;
    std::optional<QString> errorText_;
    int loadSeq_ = 0;

    QToolButton* back_ = nullptr;
    QLabel* title_ = nullptr;
    AppButton* print_ = nullptr;
    QToolButton* close_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    ErrorView* error_ = nullptr;
    QVBoxLayout* previewSlot_ = nullptr;
    ReceiptPreview* preview_ = nullptr;
    AppButton* calculator_ = nullptr;
    AppButton* done_ = nullptr;
    Subscriptions subscriptions_;
};

// The height of the receipt dialog in a window of that height.
int saleReceiptDialogHeight(int windowHeight);

// Shows the debt's receipt over context, 760 wide, and completes when it closes.
QCoro::Task<> showSaleReceiptDialog(ProviderContainer& container, QWidget* context, qint64 debtId);

}  // namespace sales
