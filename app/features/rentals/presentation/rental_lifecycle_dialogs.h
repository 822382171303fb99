#pragma once
// The changes of a running agreement: the day the item came back (return mode) or a new document
// id, in one dialog that closes with true once saved and shows a failure inside itself; and the
// cancellation, asked for with an optional reason and sent under the modal loader.
//
//   if (co_await showRentalLifecycleDialog(page, container, true, rental)) reload();
//   if (co_await confirmCancelRental(page, container, rental)) reload();
#include "features/rentals/data/rentals_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QDate>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class ProviderContainer;
class QLabel;
class QPlainTextEdit;
class RentalDateField;
class TextField;

class RentalLifecycleDialog : public DialogContent {
    Q_OBJECT
public:
    static constexpr int dialogWidth = 420;

    // returnMode: the return day; otherwise the document id.
    RentalLifecycleDialog(ProviderContainer& container, bool returnMode, RentalDetails rental,
                          QWidget* parent = nullptr);
    ~RentalLifecycleDialog() override;

    bool isReturnMode() const { return returnMode_; }
    QLabel* titleLabel() const { return title_; }
    // Return mode only (null otherwise).
    QLabel* noteLabel() const { return note_; }
    RentalDateField* dateField() const { return date_; }
    // Document-id mode only (null otherwise).
    TextField* documentField() const { return number_; }
    QLabel* errorLabel() const { return error_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* saveButton() const { return save_; }

    QDate returnDate() const { return returnDate_; }
    bool isSaving() const { return saving_; }
    // The failure shown under the content; empty while none is.
    QString errorText() const { return errorText_; }

    void save();
    void pickDate();

protected:
    void retranslate() override;

private:
    QCoro::Task<void> send();
    void render();

    ProviderContainer& container_;
    bool returnMode_;
    RentalDetails rental_;
    QDate returnDate_;
    bool saving_ = false;
    QString errorText_;

    QLabel* title_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* dateLabel_ = nullptr;
    RentalDateField* date_ = nullptr;
    TextField* number_ = nullptr;
    QLabel* counter_ = nullptr;
    QLabel* error_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* save_ = nullptr;
};

// Opens the dialog over context and hands back its content; null without an in-window layer.
RentalLifecycleDialog* openRentalLifecycleDialog(QWidget* context, ProviderContainer& container, bool returnMode,
                                                 RentalDetails rental);
// The same, awaited: true once saved; none when it was closed otherwise.
QCoro::Task<std::optional<bool>> showRentalLifecycleDialog(QWidget* context, ProviderContainer& container,
                                                           bool returnMode, RentalDetails rental);

// Asks (the reason field is named "cancelReason", the confirm button "cancelProceed") and, on
// yes, cancels under the loader: true once the agreement was cancelled; false when the user said
// no, the agreement lacks an id, the request failed (toasted) or context closed meanwhile.
QCoro::Task<bool> confirmCancelRental(QWidget* context, ProviderContainer& container, RentalDetails rental);
