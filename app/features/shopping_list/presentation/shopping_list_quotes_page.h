#pragma once
// The quotes received for one list: a table of supplier, items, total, date and status; a row
// opens the quote, and the table reloads when that page closes.
#include <QtWidgets/QWidget>

class ProviderContainer;

namespace shoppinglist {

class ShoppingListQuotesPage : public QWidget {
    Q_OBJECT
public:
    ShoppingListQuotesPage(ProviderContainer& container, qint64 listId, QWidget* parent = nullptr);
};

}  // namespace shoppinglist
