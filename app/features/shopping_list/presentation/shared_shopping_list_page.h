#pragma once
// A list opened by its public link: its items with a price field each, a note and the total;
// only priced items are sent. After sending, a thank-you panel; a list that cannot be loaded
// shows the not-found texts.
#include <QtWidgets/QWidget>

class ProviderContainer;

namespace shoppinglist {

class SharedShoppingListPage : public QWidget {
    Q_OBJECT
public:
    SharedShoppingListPage(ProviderContainer& container, QString uuid, QWidget* parent = nullptr);
};

}  // namespace shoppinglist
