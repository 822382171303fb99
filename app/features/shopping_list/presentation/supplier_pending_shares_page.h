#pragma once
// The lists other shops shared to the selected one: reject one (asked first), answer one with a
// quote, or open the quote already sent. Reloads on opening, on refresh and whenever a page it
// opened closes; the inbox holder is the shop's, so the lists page's badge follows.
#include <QtWidgets/QWidget>

class ProviderContainer;

namespace shoppinglist {

class SupplierPendingSharesPage : public QWidget {
    Q_OBJECT
public:
    explicit SupplierPendingSharesPage(ProviderContainer& container, QWidget* parent = nullptr);
};

}  // namespace shoppinglist
