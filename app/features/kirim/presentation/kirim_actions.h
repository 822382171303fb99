#pragma once
// The short roads into the goods-receipt form with something already filled in: another shop's
// waybill by its QR token, a scanned paper invoice, and a draft kept on the service.
//
// Each action is a coroutine over the caller's screen (context): it asks, loads behind the modal
// spinner and pushes the form; after every dialog, file picker and request it stops quietly when
// that screen is gone.
#include "core/state/provider.h"
#include "features/kirim/data/kirim_models.h"
#include "features/kirim/kirim_feature.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class ProviderContainer;
class QLabel;
class QLineEdit;
class QWidget;

namespace kirim {

// The waybill token of a receipt's QR link ("…/n/AbC123?…") or of a bare code of at least six
// ASCII letters and digits; none for anything else.
std::optional<QString> parseNakladnoyToken(QStringView text);

// The system's file dialog the invoice to scan is picked with; a test puts its own here.
struct KirimInvoicePicker {
    std::function<QCoro::Task<std::optional<QString>>(QWidget* parent, QStringList extensions)> pick;
};
extern const Provider<KirimInvoicePicker> kirimInvoicePickerProvider;

// The code dialog: a field a USB scanner types the receipt's QR link into (Enter submits), and
// the refusal of a text that holds no token under it until a later submit succeeds.
class NakladnoyCodeDialog : public DialogContent {
    Q_OBJECT
public:
    static constexpr int contentWidth = 460;

    explicit NakladnoyCodeDialog(QWidget* parent = nullptr);
    ~NakladnoyCodeDialog() override;

    QLineEdit* codeEdit() const { return edit_; }
    QLabel* errorLabel() const { return errorLabel_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* importButton() const { return import_; }
    bool hasError() const { return hasError_; }

    // Closes the dialog with the field's token, or shows why it cannot.
    void submit();

protected:
    void retranslate() override;

private:
    void setError(bool error);

    bool hasError_ = false;
    QLabel* title_;
    QLabel* explanation_;
    QLineEdit* edit_;
    QLabel* errorLabel_;
    AppButton* cancel_;
    AppButton* import_;
};

// Opens the code dialog over context; null without an in-window layer.
NakladnoyCodeDialog* openNakladnoyCodeDialog(QWidget* context);

// Asks for the code (a USB scanner types it); none when cancelled.
QCoro::Task<std::optional<QString>> showNakladnoyCodeDialog(QWidget* context);
// The code dialog, then the import.
QCoro::Task<void> startNakladnoyImport(ProviderContainer& container, QWidget* context);
// A photo or PDF of a supplier's invoice, recognised by the service, into the form.
QCoro::Task<void> startAiInvoiceScan(ProviderContainer& container, QWidget* context);
// A row of the drafts list into the form.
QCoro::Task<void> resumeKirimDraft(ProviderContainer& container, QWidget* context, KirimDraftSummary row);
// A draft by its id (links and notifications) into the form.
QCoro::Task<void> openKirimDraftById(ProviderContainer& container, QWidget* context, qint64 draftId);

}  // namespace kirim
