#pragma once
// Sharing a list: by a public link (copied as a price-request message, or opened in the
// browser), or straight to another shop of the service, found among the suppliers or by phone.
#include "features/shopping_list/data/shopping_list_models.h"

#include <QtCore/QList>

#include <qcoro/qcorotask.h>

class QWidget;

namespace shoppinglist {

class ShoppingListShareBloc;

// Completes when the dialog closes. The dialog has a share holder of its own for the shop.
QCoro::Task<void> showShareShoppingListDialog(QWidget* context, QList<ShoppingListItem> items, qint64 listId,
                                              qint64 shopId);
// True when the list went to a shop; false when cancelled.
QCoro::Task<bool> showBexloraShareDialog(QWidget* context, ShoppingListShareBloc& share, qint64 listId,
                                         QList<qint64> itemIds);

// The price-request message: the share's own text, else the template with the link in place.
QString shareMessage(const Share& share);

}  // namespace shoppinglist
