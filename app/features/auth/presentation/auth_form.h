#pragma once
// What the four auth pages share: their texts. Their fields are the shared TextField and
// phone fields.
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace authform {
// The page title (28 px, semi-bold).
QLabel* title(QWidget* parent);
// The red error text above a page's button (hidden while empty).
QLabel* errorLine(QWidget* parent);
void setError(QLabel* label, const std::optional<QString>& text);
}  // namespace authform
