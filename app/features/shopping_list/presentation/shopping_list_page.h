#pragma once
// The shop's lists in two panes: the lists on the left, the chosen one on the right; above them
// the lists shared to this shop with their badge, opening a list by its public link, and a new
// list.
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>

class ProviderContainer;

namespace shoppinglist {

// The identifier in what was pasted: a bare id, or the segment after "s" in a link, else the
// link's last segment; the whole text when it is no link of two or more segments.
std::optional<QString> extractUuid(const QString& text);

class ShoppingListPage : public QWidget {
    Q_OBJECT
public:
    ShoppingListPage(ProviderContainer& container, std::optional<qint64> initialListId, QWidget* parent = nullptr);
};

}  // namespace shoppinglist
