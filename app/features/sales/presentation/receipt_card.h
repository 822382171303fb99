#pragma once
// A sale's receipt drawn on screen: shop, number and date, client, the item tables per currency
// fitted to the width, payments and balances, seller, the receipt's QR code and the service's
// address. It holds no state of its own: a new receipt rebuilds it.
#include "core/printer/receipt_models.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <optional>

class QrImage;
class QVBoxLayout;
class RemoteImages;

namespace sales {

namespace receiptcard {
class Logo;
class ItemsTable;
class DashedRule;
}  // namespace receiptcard

// The shop's initials: the first letters of the first two words, upper case; "?" without any.
QString receiptLogoInitials(const QString& shopName);
// A client balance as the receipt shows it: the sign turned round (a debt, stored above 0, shows
// "-"), the amount and the code; empty without a value.
QString receiptSignedBalance(std::optional<double> value, const OptText& currencyCode);

class ReceiptCard : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptCard(ReceiptData receipt, QWidget* parent = nullptr);
    ~ReceiptCard() override;

    void setReceipt(ReceiptData receipt);
    const ReceiptData& receipt() const { return receipt_; }
    // Where the shop's picture comes from. Without one the logo keeps the initials and nothing
    // is fetched.
    void setImageSource(RemoteImages* images);

    // Every text shown, top to bottom; the cells of a row of the item tables, or a label and its
    // value, joined by " | ".
    QStringList texts() const;
    // The item tables' fit: the scale of the fitted columns, the cell padding and the base text
    // size in pixels (both follow the window's width).
    double tableScale() const;
    int cellPadding() const;
    double baseTextSize() const;
    // The number, name, quantity, price and sum column widths the tables share.
    QList<double> columnWidths() const;
    int tableCount() const;
    // Cells of the item tables whose text runs past the cell or the table, or a number, price
    // or sum broken over lines (a quantity may break only where the columns could not fit).
    QStringList tableFitProblems() const;
    int balanceGroupCount() const { return groups_; }
    int dashedRuleCount() const;
    QString logoInitials() const;
    bool logoShowsPicture() const;
    QrImage* qrImage() const { return qr_; }

private:
    void build();
    void addRow(QVBoxLayout* column, const QString& label, const QString& value, bool strong);

    ReceiptData receipt_;
    QPointer<RemoteImages> images_;
    QWidget* body_ = nullptr;
    receiptcard::Logo* logo_ = nullptr;
    receiptcard::ItemsTable* table_ = nullptr;
    QrImage* qr_ = nullptr;
    QStringList headTexts_;
    QStringList tailTexts_;
    int groups_ = 0;
};

}  // namespace sales
