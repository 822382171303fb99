#pragma once
// Two small in-window dialogs that settle how one product is sold: the trade picker (unit,
// currency, quantity and price of a product with its own units and prices) and the price edit
// of one plain line. Both only collect and check input; the caller writes.
#include "features/sales/data/pos_product.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QMetaType>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace sales {

struct TradePickerInput {
    QString title;
    ProductTradeCatalog catalog;
    std::optional<qint64> initialUnitOptionId;
    std::optional<qint64> initialCurrencyId;
    QString initialQuantity = QStringLiteral("1");
    std::optional<QString> initialUnitPrice;
    QString priceType = QStringLiteral("sale");  // "sale" or "wholesale"
    bool allowPriceEdit = true;
};

struct PriceEditResult {
    double price = 0;
    bool updateCatalog = false;
    bool operator==(const PriceEditResult&) const = default;
};

// "12.500" -> "12.5", "7.000" -> "7"; a text without a point stays as it is.
QString trimTradeZeros(const QString& text);
// The unit's label, cut for display, followed by " (12/1)" when its two base-unit texts differ.
QString tradeUnitEntry(const ProductUnitOption& unit);

class TradePickerDialog : public DialogContent {
    Q_OBJECT
public:
    explicit TradePickerDialog(TradePickerInput input, QWidget* parent = nullptr);

    QComboBox* unitBox() const { return unitBox_; }
    QComboBox* currencyBox() const { return currencyBox_; }
    QLineEdit* quantityEdit() const { return qty_; }
    QLineEdit* priceEdit() const { return price_; }
    QLabel* errorLabel() const { return error_; }
    AppButton* saveButton() const { return save_; }
    std::optional<ProductUnitOption> unit() const { return unit_; }
    std::optional<qint64> currency() const { return currency_; }

    void submit();

protected:
    void retranslate() override;

private:
    void requote();
    void refreshSuffixes();
    std::optional<QString> cataloguePrice() const;

    TradePickerInput input_;
    QList<ProductUnitOption> units_;
    std::optional<ProductUnitOption> unit_;
    std::optional<qint64> currency_;

    QLabel* titleLabel_ = nullptr;
    QLabel* unitLabel_ = nullptr;
    QLabel* currencyLabel_ = nullptr;
    QLabel* qtyLabel_ = nullptr;
    QLabel* priceLabel_ = nullptr;
    QComboBox* unitBox_ = nullptr;
    QComboBox* currencyBox_ = nullptr;
    QLineEdit* qty_ = nullptr;
    QLabel* qtySuffix_ = nullptr;
    QLineEdit* price_ = nullptr;
    QLabel* priceSuffix_ = nullptr;
    QLabel* error_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* save_ = nullptr;
    bool hasError_ = false;
    bool quantityError_ = false;
};

class PriceEditDialog : public DialogContent {
    Q_OBJECT
public:
    PriceEditDialog(QString initialText, QString currencyCode, QWidget* parent = nullptr);

    QLineEdit* priceEdit() const { return price_; }
    QCheckBox* catalogBox() const { return updateCatalog_; }
    QLabel* errorLabel() const { return error_; }
    AppButton* saveButton() const { return save_; }

    void submit();

protected:
    void retranslate() override;

private:
    // "Too large" for a price the catalog cannot hold, else the plain "enter a price".
    QString priceErrorText() const;

    QLabel* titleLabel_ = nullptr;
    QLineEdit* price_ = nullptr;
    QLabel* suffix_ = nullptr;
    QLabel* error_ = nullptr;
    QCheckBox* updateCatalog_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* save_ = nullptr;
    bool hasError_ = false;
};

// None when cancelled or dismissed (Esc, a click outside).
QCoro::Task<std::optional<ProductTradeSelection>> showTradePickerDialog(QWidget* context, TradePickerInput input);
// The price edit with its option to change the product's own price too; none when cancelled.
QCoro::Task<std::optional<PriceEditResult>> showPriceEditDialog(QWidget* context, QString currencyCode,
                                                                QString initialText);

}  // namespace sales

Q_DECLARE_METATYPE(sales::ProductTradeSelection)
Q_DECLARE_METATYPE(sales::PriceEditResult)
