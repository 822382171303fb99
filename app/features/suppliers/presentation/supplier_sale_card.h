#pragma once
// A whole sale that a supplier on the service made to this shop: its reference and date, the
// goods' value, the totals per currency, what was paid and what the sale leaves owed or
// overpaid, and, in a section that opens, the goods lines and the records the sale produced.
// The supplier history's sale dialog and the confirmations show it.
#include "features/suppliers/data/supplier_models.h"
#include "features/suppliers/suppliers_feature.h"
#include "shared/widgets/card_frame.h"

#include <functional>
#include <optional>

class QVBoxLayout;
class QToolButton;

struct SupplierSaleCardInputs {
    SupplierSaleSummary summary;
    std::optional<QString> description;  // shown when the sale lists no goods
    // Opens a record of the ledger; without it no line opens anything.
    std::function<void(qint64 transactionId)> onOpenTransaction;
    bool showAccepted = false;
    std::optional<qint64> incomeTransactionId;  // the sale's goods record
    bool initiallyExpanded = false;
};

// One label and value line of the card.
struct SaleCardLine {
    QString label;
    QString detail;  // a second, smaller line under the label
    QString value;
    bool strong = false;
    bool alarming = false;        // the value in the error colour
    std::optional<qint64> opens;  // the record it opens

    bool operator==(const SaleCardLine&) const = default;
};

// What the card shows, in the current language.
struct SaleCardContent {
    QString title;
    QString date;  // empty without one
    QList<SaleCardLine> top;
    SaleCardLine remaining;
    bool accepted = false;
    QString detailsTitle;
    QList<SaleCardLine> goods;
    QString goodsNote;
    QList<SaleCardLine> records;  // after the seller line and the records' title
    std::optional<SaleCardLine> seller;
    QString recordsTitle;
};
SaleCardContent saleCardContent(const SupplierSaleCardInputs& inputs);

class SupplierSaleCard : public CardFrame {
    Q_OBJECT
public:
    explicit SupplierSaleCard(SupplierSaleCardInputs inputs, QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    QToolButton* detailsToggle() const { return toggle_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    SupplierSaleCardInputs inputs_;
    bool expanded_;
    QWidget* content_ = nullptr;
    QWidget* details_ = nullptr;
    QToolButton* toggle_ = nullptr;
};
