#pragma once
// One quote: the supplier with the status, note and total, and its lines. The owner accepts or
// rejects a pending quote here and the page closes on success; the recipient sees his own quote,
// read through the share's path, without those buttons.
#include <QtWidgets/QWidget>

#include <optional>

class ProviderContainer;

namespace shoppinglist {

class ShoppingListQuoteDetailPage : public QWidget {
    Q_OBJECT
public:
    ShoppingListQuoteDetailPage(ProviderContainer& container, qint64 listId, qint64 quoteId,
                                std::optional<qint64> shareId, bool isSupplier, QWidget* parent = nullptr);
};

}  // namespace shoppinglist
