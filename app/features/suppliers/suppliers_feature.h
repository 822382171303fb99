#pragma once
// Suppliers: their routes, the list page the home tabs show, the avatar, labels and picker rows
// the goods-receipt dialogs share with the supplier screens, and the status badge, dialog and
// fulfilment dialog of an order between shops, and the income and expense forms of one supplier
// (the shop chat records them from a conversation), and the detail of one record (the
// transactions feed opens it).
#include "features/suppliers/presentation/order_fulfil_dialog.h"
#include "features/suppliers/presentation/supplier_pick_list_model.h"
#include "features/suppliers/presentation/supplier_pick_row_delegate.h"
#include "features/suppliers/presentation/supplier_sale_card.h"
#include "features/suppliers/presentation/supplier_transaction_detail_dialog.h"
#include "features/suppliers/presentation/supplier_transaction_dialogs.h"
#include "features/suppliers/presentation/supplier_widgets.h"
#include "features/suppliers/presentation/suppliers_page.h"
#include "features/suppliers/presentation/user_order_widgets.h"
#include "features/suppliers/suppliers_routes.h"
#include "router/feature.h"

Feature suppliersFeature();
