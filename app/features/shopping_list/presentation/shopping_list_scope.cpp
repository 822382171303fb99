/*
 * Keeps one page in step with the selected shop's set of holders. The constructor listens to the
 * provider and then reads it once; both ways lead to rebuild, which swaps the page and the notice.
 * The scope shares ownership of the set, and the page goes before that share is released.
 */
#include "features/shopping_list/presentation/shopping_list_scope.h"

#include "core/state/container.h"
#include "features/shopping_list/shopping_list_controller.h"
#include "features/shopping_list/shopping_list_strings.h"
#include "shared/widgets/labels.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shoppinglist {

ShoppingListScope::ShoppingListScope(ProviderContainer& container, Builder builder, QWidget* parent)
    : QWidget(parent), container_(container), builder_(std::move(builder)) {
    setObjectName(u"shoppingListScope"_s);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    noShop_ = plainLabel(u"body"_s, this);
    noShop_->setObjectName(u"noShopLabel"_s);
    noShop_->setAlignment(Qt::AlignCenter);
    noShop_->setText(SlText().noShopSelected());
    layout_->addWidget(noShop_);
    subscription_ = container_.listen(shoppingListBlocsProvider,
                                      [this](const std::shared_ptr<ShoppingListBlocs>& next) { rebuild(next); });
    rebuild(container_.read(shoppingListBlocsProvider));
}

ShoppingListScope::~ShoppingListScope() {
    // The page goes before the set it was built on.
    subscription_ = {};
    delete content_;
}

// The page must not have a layout yet; it becomes the scope's parent and so its owner.
ShoppingListScope* ShoppingListScope::fill(QWidget* page, ProviderContainer& container, Builder builder) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scope = new ShoppingListScope(container, std::move(builder), page);
    layout->addWidget(scope);
    return scope;
}

ShoppingListScope* ShoppingListScope::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* scope = qobject_cast<ShoppingListScope*>(const_cast<QWidget*>(w))) return scope;
    return nullptr;
}

ShoppingListRepository& ShoppingListScope::repository() const {
    return container_.read(shoppingListRepositoryProvider);
}

void ShoppingListScope::rebuild(std::shared_ptr<ShoppingListBlocs> next) {
    // The same set again changes nothing once its page stands, nor does a second absence of a
    // shop.
    if (next == blocs_ && (content_ || !next)) return;
    // Deleted before blocs_ is replaced, since that assignment may release the last share of the
    // set the page refers to.
    delete content_;
    content_ = nullptr;
    blocs_ = std::move(next);
    noShop_->setVisible(!blocs_);
    if (!blocs_) return;
    // blocs_ is already the new set here, so a view may ask for it while being built; content() is
    // still null until the builder returns.
    content_ = builder_(this, *blocs_);
    if (content_) layout_->addWidget(content_, 1);
}

void ShoppingListScope::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) noShop_->setText(SlText().noShopSelected());
    QWidget::changeEvent(event);
}

}  // namespace shoppinglist
