#pragma once
// The texts of shop management, in the current language.
#include <QtCore/QString>

#include <optional>

namespace shop_texts {
QString title();
QString addShop();
QString refresh();
QString noShops();
QString noShopsHint();
QString retry();
QString owner();
QString seller();
// The role as the list gives it: the owner, a seller, else the role's own text.
QString role(const std::optional<QString>& userType);
QString selected();
QString chooseHint();
// The shop's name, or "#" and its id when it has none.
QString shopName(const std::optional<QString>& name, qint64 id);
QString noAddress();

// The form.
QString formTitle();
QString nameLabel();
QString namePlaceholder();
QString addressLabel();
QString addressPlaceholder();
QString currencyLabel();
QString currenciesLoading();
QString currenciesFailed();
QString required();
QString cancel();
QString create();
QString created();
}  // namespace shop_texts
