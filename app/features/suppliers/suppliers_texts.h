#pragma once
// The supplier screens' texts, in the language of the interface.
#include <QtCore/QString>

namespace suppliers_texts {

// ---- Shared ----
QString title();
QString required();
QString searchHint();
QString nameLabel();  // "Ism *"
QString phoneLabel();
QString addressLabel();
QString cancel();
QString noRights();

// ---- List page ----

// ---- Add and edit dialogs ----

// ---- Quick transaction ----

}  // namespace suppliers_texts
