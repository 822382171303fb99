/*
 * Builds the title and error labels of the auth pages, marks them with a "role" property and shows
 * an error only while it has text.
 */
#include "features/auth/presentation/auth_form.h"

#include <QtWidgets/QLabel>

#include <optional>

using namespace Qt::StringLiterals;

namespace authform {

QLabel* title(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setObjectName(u"pageTitle"_s);
    l->setProperty("role", u"pageTitle"_s);
    return l;
}

QLabel* errorLine(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(u"errorText"_s);
    // Plain text, so markup inside a message is shown as it stands.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setProperty("role", u"error"_s);
    l->hide();
    return l;
}

// No text and an empty text both clear and hide the label.
void setError(QLabel* label, const std::optional<QString>& text) {
    label->setText(text.value_or(QString()));
    label->setVisible(text && !text->isEmpty());
}

}  // namespace authform
