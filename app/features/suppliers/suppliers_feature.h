#pragma once
// Suppliers as other features reach them: their routes, the list page the home tabs show, the
// picker list the goods-receipt dialogs share with the supplier screens, the card of a sale from
// a supplier on the service, the status look, dialog and fulfilment of an order between shops,
// the income and expense forms of one supplier (the shop chat records them from a
// conversation), and the detail of one record (the transactions feed opens it). The avatar and
// the labels several features draw are in shared/widgets/supplier_widgets.h; the value types in
// suppliers_controller.h.
#include "features/suppliers/suppliers_routes.h"
#include "router/feature.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class Clock;
class OverlayDialog;
class ProviderContainer;
class QLineEdit;
class QListView;
class QObject;
class QWidget;
class RemoteImages;
class SupplierPickListModel;
struct SupplierListItem;
struct SupplierSaleSummary;
struct UserOrder;

Feature suppliersFeature();

// The suppliers list page; title: shown at the head of its header row (none: the page's own).
QWidget* makeSuppliersPage(ProviderContainer& container, QWidget* title = nullptr, QWidget* parent = nullptr);

// The list of a supplier picker: a plain view over a SupplierPickListModel painted by the
// picker rows' delegate, with the avatars' pictures fetched on clock (the images belong to owner).
struct SupplierPickList {
    QListView* view;
    SupplierPickListModel* model;
    RemoteImages* images;
};
SupplierPickList makeSupplierPickList(Clock& clock, QWidget* parent, QObject* owner);
void setSupplierPickRows(SupplierPickListModel* model, QList<SupplierListItem> rows);

// The keyboard of a picker's search field: Up and Down move the marked row, Enter chooses it
// (the first row when none is marked), while the list shows rows that answer the field's text
// (answersField; a list of an older text is never chosen from).
void bindSupplierPickKeys(QLineEdit* search, QListView* list, std::function<bool()> answersField,
                          std::function<void(int row)> choose);

// The card of a whole sale a supplier on the service made to this shop; description: shown when
// the sale lists no goods; expanded: its goods and records open at first.
QWidget* makeSupplierSaleCard(const SupplierSaleSummary& summary, std::optional<QString> description, bool expanded,
                              QWidget* parent);
// The accept button's text of a sale waiting for this shop: the debt it leaves, or the sale.
QString saleAcceptLabel(const SupplierSaleSummary& summary);

struct OrderFulfilChoice {
    QString paymentType;             // "cash", "card", "terminal", "bank_account" or "nasiya"
    std::optional<QString> comment;  // trimmed; none when blank
    bool operator==(const OrderFulfilChoice&) const = default;
};

inline constexpr int orderFulfilCommentLimit = 1000;

// The fulfilment dialog of an order; nothing when cancelled or dismissed.
QCoro::Task<std::optional<OrderFulfilChoice>> showOrderFulfilDialog(QWidget* context);

// The orange of waiting orders and of guests' marks, and the blue of accepted orders.
QColor userOrderWaitingColor();
QColor userOrderAcceptedColor();

struct UserOrderStatusLook {
    QString label;
    QColor color;
};
// "accepted" blue, "fulfilled" green, "rejected" and "cancelled" in the error colour, any other
// status waiting (orange).
UserOrderStatusLook userOrderStatusLook(const QString& status);

// The buttons a dialog shows before its own close button, made with the dialog's content as
// their parent (and the context a button closes first).
using UserOrderActions = std::function<QList<QWidget*>(QWidget* dialogContent)>;
// Makes the header shown under the title, or none.
using UserOrderHeader = std::function<QWidget*(QWidget* parent)>;

// The order's dialog, 560 wide: the title with the status badge, then scrolling the header, the
// order's number, date, delivery time, note and receipt into the warehouse (each when set) and
// the items, then the actions and "Close". Null without an in-window layer.
OverlayDialog* openUserOrderDialog(QWidget* context, const UserOrderActions& actions, const UserOrder& order,
                                   const QString& title, const UserOrderHeader& header = {});
// The same, awaited until it closes.
QCoro::Task<void> showUserOrderDialog(QWidget* context, UserOrderActions actions, UserOrder order, QString title,
                                      UserOrderHeader header = {});

// The income and expense forms of one supplier: true only when a record was saved (the
// supplier's data already reload then); a cancel or a dismissal gives false.
QCoro::Task<bool> showSupplierIncomeDialog(QWidget* context, ProviderContainer& container, qint64 supplierId);
QCoro::Task<bool> showSupplierExpenseDialog(QWidget* context, ProviderContainer& container, qint64 supplierId);

// The detail of one record. The close button's answer: true when the record was changed,
// cancelled or deleted here; false when the dialog was dismissed (what was changed has still
// been reloaded).
QCoro::Task<bool> showSupplierTransactionDetailDialog(QWidget* context, ProviderContainer& container, qint64 supplierId,
                                                      qint64 transactionId);
