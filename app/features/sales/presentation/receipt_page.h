#pragma once
// A recorded sale's receipt ("nakladnoy"): read back from the service and shown as a card, with
// printing, the service's own document saved as PDF or PNG, the delivery to the client's
// Telegram, and the ways on to the client, the sale's edit and its calculator sheet. The point of
// sale opens it in a dialog right after a sale; the receipt route shows the same page on its own.
#include "core/network/api_result.h"
#include "core/printer/receipt_models.h"
#include "core/state/provider.h"
#include "core/state/subscription.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class ErrorView;
class ProviderContainer;
class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class RemoteImages;
class Spinner;

namespace sales {

class ReceiptCard;
class TelegramDeliverySection;

// Where to save the service's document: parent's window is blocked meanwhile; the chosen path,
// or none when cancelled. Tests bind their own.
using NakladnoySavePicker =
    std::function<QCoro::Task<std::optional<QString>>(QWidget* parent, QString title, QString name, QString extension)>;
extern const Provider<NakladnoySavePicker> nakladnoySavePickerProvider;

// What the service's document is, by its first bytes: "pdf", "png", or none for anything else
// (an error page sent as 200 is no document).
std::optional<QString> nakladnoyExtension(const QByteArray& bytes);

class SalesReceiptPage : public DialogContent {
    Q_OBJECT
public:
    SalesReceiptPage(ProviderContainer& container, qint64 debtId, bool inDialog, QWidget* parent = nullptr);
    ~SalesReceiptPage() override;

    qint64 debtId() const { return debtId_; }
    bool inDialog() const { return inDialog_; }
    const std::optional<ReceiptData>& receipt() const { return receipt_; }
    bool isLoading() const { return loading_; }
    bool isSaving() const { return saving_; }
    ErrorView* errorView() const { return error_; }
    Spinner* loadingSpinner() const { return loadingSpinner_; }
    ReceiptCard* card() const { return card_; }
    TelegramDeliverySection* telegramSection() const { return telegram_; }
    AppButton* printButton() const { return print_; }
    AppButton* printA4Button() const { return printA4_; }
    QToolButton* menuButton() const { return menuButton_; }
    Spinner* saveSpinner() const { return saveSpinner_; }
    QMenu* menu() const { return menu_; }
    QAction* savePdfAction() const { return savePdf_; }
    QAction* savePngAction() const { return savePng_; }
    QAction* printerSettingsAction() const { return printerSettings_; }
    AppButton* clientButton() const { return client_; }
    AppButton* editButton() const { return edit_; }
    AppButton* calculatorButton() const { return calculator_; }
    AppButton* doneButton() const { return done_; }
    QToolButton* closeButton() const { return close_; }
    QToolButton* backButton() const { return back_; }

    // Reads the receipt (again); a failure keeps the former receipt behind the error.
    QCoro::Task<> load();
    // Prints on the configured printer, or on A4 by the settings or when a4; the printing shows
    // its toasts.
    QCoro::Task<bool> print(bool a4 = false);
    // Downloads the service's document ("pdf" or "png") and saves it where the user says; one
    // save at a time.
    QCoro::Task<> save(QString format);
    // Opens the sale's edit and reads the receipt again after a save.
    QCoro::Task<> edit();
    // Closes the dialog, or leaves the page (back, else to the point of sale).
    void close();
    // Opens the client's page; over a dialog, the dialog closes first.
    void openClient();
    // Opens the sales calculator on the sheet this sale was made from.
    void openCalculator();
    // The dialog holding the page has closed: nothing after an await changes or shows anything
    // any more, and the delivery is no longer followed.
    void markClosed();

protected:
    void retranslate() override;
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void refreshActions();
    void refreshSaving();
    void placeTelegram();
    QCoro::Task<ApiResult<std::optional<TelegramDelivery>>> reloadDelivery();

    ProviderContainer& container_;
    qint64 debtId_;
    bool inDialog_;
    std::optional<ReceiptData> receipt_;
    bool loading_ = true;
    std::optional<QString> errorText_;
    bool saving_ = false;
    bool focusTaken_ = false;
    bool closed_ = false;
    int loadSeq_ = 0;

    QToolButton* back_ = nullptr;
    QLabel* title_ = nullptr;
    AppButton* print_ = nullptr;
    AppButton* printA4_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    Spinner* saveSpinner_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* savePdf_ = nullptr;
    QAction* savePng_ = nullptr;
    QAction* printerSettings_ = nullptr;
    QToolButton* close_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    Spinner* loadingSpinner_ = nullptr;
    ErrorView* error_ = nullptr;
    QVBoxLayout* cardSlot_ = nullptr;
    RemoteImages* images_ = nullptr;
    ReceiptCard* card_ = nullptr;
    QVBoxLayout* telegramSlot_ = nullptr;
    TelegramDeliverySection* telegram_ = nullptr;
    AppButton* client_ = nullptr;
    AppButton* edit_ = nullptr;
    AppButton* calculator_ = nullptr;
    AppButton* done_ = nullptr;
    Subscriptions subscriptions_;
};

// The height of the receipt dialog in a window of that height.
int saleReceiptDialogHeight(int windowHeight);

// Shows the debt's receipt over context, 760 wide, and completes when it closes.
QCoro::Task<> showSaleReceiptDialog(ProviderContainer& container, QWidget* context, qint64 debtId);

}  // namespace sales
