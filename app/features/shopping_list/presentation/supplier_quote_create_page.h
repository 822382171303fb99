#pragma once
// The recipient's quote for one shared list: a price per item (earlier prices filled in when a
// quote was sent before), a note, the total, and sending under the signed-in user's name and
// phone. Every item is sent, unpriced ones at 0; the page closes with true once sent.
#include <QtWidgets/QWidget>

class ProviderContainer;

namespace shoppinglist {

class SupplierQuoteCreatePage : public QWidget {
    Q_OBJECT
public:
    SupplierQuoteCreatePage(ProviderContainer& container, qint64 shareId, QWidget* parent = nullptr);
};

// A price as its field first shows it: empty for 0 or less, the digits of a whole number, else
// two decimals (12.5 gives "12.50").
QString priceFieldText(double price);

}  // namespace shoppinglist
