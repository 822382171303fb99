#pragma once
// Creating and editing a list, adding and editing an item, a new unit while editing an item,
// and the short explanation of what a list is for. None talks to the service: each checks its
// fields and hands an event to the holder that does the request.
#include "features/shopping_list/data/shopping_list_models.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class OverlayDialog;
class QVBoxLayout;
class QWidget;

namespace shoppinglist {

class ShoppingListBloc;
class ShoppingListDetailBloc;
class UnitBloc;

// Opens content in the window's dialog layer, width wide inside the frame, with the focus on
// focus (the first field when null); null, and content deleted, where there is no layer.
OverlayDialog* openSlDialog(QWidget* context, QWidget* content, int width, QWidget* focus = nullptr,
                            bool dismissible = true);
// The column a dialog's content is laid out in: no margins, spacing between rows.
QVBoxLayout* slDialogColumn(QWidget* content, int spacing = 8);

// A whole quantity as its digits (2.0 gives "2"), any other in its shortest text ("0.75").
QString formatQty(double quantity);

// The saved list; none when cancelled. Closes once the holder finished without an error.
QCoro::Task<std::optional<ShoppingList>> showShoppingListFormDialog(QWidget* context, ShoppingListBloc& lists,
                                                                    std::optional<ShoppingList> list = std::nullopt);
// Sends the item to the details holder and closes at once.
void showShoppingItemDialog(QWidget* context, ShoppingListDetailBloc& details, UnitBloc& units, qint64 listId,
                            std::optional<ShoppingListItem> item = std::nullopt);
// The created unit; none when cancelled.
QCoro::Task<std::optional<Unit>> showUnitDialog(QWidget* context, UnitBloc& units);
void showShoppingListInfoDialog(QWidget* context);

}  // namespace shoppinglist

Q_DECLARE_METATYPE(shoppinglist::ShoppingList)
Q_DECLARE_METATYPE(shoppinglist::Unit)
