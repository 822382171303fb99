#pragma once
// The client's personal history link as a QR code: copy it, or print it as a card or key-ring
// label through the system print dialog.
#include "core/printer/client_qr_pdf_builder.h"
#include "core/state/provider.h"
#include "shared/widgets/dialog_plumbing.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class ProviderContainer;
class QLabel;
class QrImage;

// Builds the sheet and hands it to the printer; false when the sheet could not be made. A test
// puts its own in the container.
using ClientQrPrinter = std::function<QCoro::Task<bool>(ClientQrPrintFormat format, QString title,
                                                        std::optional<QString> caption, QString shareUrl)>;
extern const Provider<ClientQrPrinter> clientQrPrinterProvider;

class ClientQrDialog : public DialogContent {
    Q_OBJECT
public:
    ClientQrDialog(ProviderContainer& container, std::optional<QString> name, QString shareUrl,
                   QWidget* parent = nullptr);

    QrImage* image() const { return image_; }
    QLabel* nameLine() const { return name_; }
    QLabel* urlLine() const { return url_; }
    AppButton* printButton() const { return print_; }
    AppButton* shareButton() const { return share_; }
    // What the print menu's entries do.
    void print(ClientQrPrintFormat format);

protected:
    void retranslate() override;

private:
    ProviderContainer& container_;
    std::optional<QString> clientName_;
    QString shareUrl_;
    QLabel* title_ = nullptr;
    QLabel* name_ = nullptr;
    QrImage* image_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* url_ = nullptr;
    AppButton* print_ = nullptr;
    QAction* card_ = nullptr;
    QAction* keychain_ = nullptr;
    AppButton* share_ = nullptr;
    AppButton* close_ = nullptr;
};

ClientQrDialog* openClientQrDialog(QWidget* context, ProviderContainer& container, std::optional<QString> name,
                                   QString shareUrl);
QCoro::Task<void> showClientQrDialog(QWidget* context, ProviderContainer& container, std::optional<QString> name,
                                     QString shareUrl);
