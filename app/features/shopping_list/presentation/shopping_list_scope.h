#pragma once
// What every shopping-list page puts around itself: without a selected shop only a notice,
// otherwise the page built over the shop's holders, built again from scratch for a new shop.
// Views under it find the set and the repository with ShoppingListScope::of.
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class ProviderContainer;
class QLabel;
class QVBoxLayout;

namespace shoppinglist {

class ShoppingListBlocs;
class ShoppingListRepository;

class ShoppingListScope : public QWidget {
    Q_OBJECT
public:
    // Builds the page for one shop's set; the scope owns what it returns.
    using Builder = std::function<QWidget*(QWidget* parent, ShoppingListBlocs& blocs)>;

    ShoppingListScope(ProviderContainer& container, Builder builder, QWidget* parent = nullptr);
    ~ShoppingListScope() override;

    // Fills page with a scope over builder: what every shopping-list page is made of.
    static ShoppingListScope* fill(QWidget* page, ProviderContainer& container, Builder builder);

    // The nearest scope above the widget (or the widget itself), or none.
    static ShoppingListScope* of(const QWidget* widget);

    ProviderContainer& container() const { return container_; }
    // None while no shop is selected.
    ShoppingListBlocs* blocs() const { return blocs_.get(); }
    ShoppingListRepository& repository() const;
    QWidget* content() const { return content_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild(std::shared_ptr<ShoppingListBlocs> blocs);

    ProviderContainer& container_;
    Builder builder_;
    std::shared_ptr<ShoppingListBlocs> blocs_;
    Subscription subscription_;
    QVBoxLayout* layout_ = nullptr;
    QLabel* noShop_ = nullptr;
    QWidget* content_ = nullptr;
};

}  // namespace shoppinglist
