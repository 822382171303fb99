#pragma once
// A recorded sale corrected after the fact: each line's quantity and unit price (or its amount)
// typed anew and sent back, optionally with the client's debt and balance. Lines are neither
// added, removed nor renamed here.
#include "core/network/api_result.h"
#include "core/printer/receipt_models.h"
#include "features/sales/data/sale_edit_draft.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

class AppButton;
class ProviderContainer;
class PrefixLineEdit;
class QCheckBox;
class QLabel;
class QScrollArea;
class TextField;

namespace sales {

// Whether the line is edited as a quantity times a unit price rather than as one amount.
bool saleEditByQuantity(const ReceiptItem& item);
// The texts the line's fields open with: its quantity (empty without one) and its unit price,
// or its amount.
std::pair<QString, QString> saleEditStartTexts(const ReceiptItem& item);
// The line as typed, at that place of the receipt; none when a field does not read as a number
// of at most 6 decimals, or the quantity is not above 0.
std::optional<SaleEditLine> saleEditLine(const ReceiptItem& item, int position, QStringView quantityText,
                                         QStringView priceText);

// What a refused save shows: the failure's message, or the dialog's own when it has none.
QString saleEditFailureText(const ApiFailure& failure);

class SaleEditDialog : public DialogContent {
    Q_OBJECT
public:
    SaleEditDialog(ProviderContainer& container, ReceiptData receipt, QWidget* parent = nullptr);
    ~SaleEditDialog() override;

    int lineCount() const { return int(rows_.size()); }
    QLabel* nameLabel(int line) const { return rows_.at(line).name; }
    // Null for a line edited as one amount.
    PrefixLineEdit* quantityField(int line) const;
    // The unit price, or the amount.
    PrefixLineEdit* priceField(int line) const;
    TextField* priceTextField(int line) const { return rows_.at(line).price; }
    QCheckBox* syncBox() const { return sync_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* saveButton() const { return save_; }
    QScrollArea* bodyArea() const { return scroll_; }
    bool isSaving() const { return saving_; }

    // Checks every line and sends them; an unreadable line stops it with a toast.
    void save();

    // The dialog asks for the height its lines need, not the few lines a scroll area offers;
    // the window's height bounds it.
    QSize sizeHint() const override;

protected:
    void retranslate() override;

private:
    struct Row {
        QLabel* name = nullptr;
        TextField* quantity = nullptr;  // null: edited as one amount
        TextField* price = nullptr;
    };
    QCoro::Task<void> send(SaleEditDraft draft);
    void setSaving(bool saving);

    ProviderContainer& container_;
    ReceiptData receipt_;
    bool saving_ = false;

    QLabel* title_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* lines_ = nullptr;
    QList<Row> rows_;
    QCheckBox* sync_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* save_ = nullptr;
};

// Opens the dialog over context and hands back its content; null without an in-window layer.
SaleEditDialog* openSaleEditDialog(ProviderContainer& container, QWidget* context, ReceiptData receipt);
// The same, awaited: true once the sale was saved; none when cancelled or dismissed.
QCoro::Task<std::optional<bool>> showSaleEditDialog(ProviderContainer& container, QWidget* context,
                                                    ReceiptData receipt);

}  // namespace sales
