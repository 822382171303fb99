/*
 * Fills the shared no-access view with the cash register's title and text on construction and
 * again on a LanguageChange, since texts already set do not translate themselves.
 */
#include "features/cash_register/presentation/widgets/kassa_no_access.h"

#include "features/cash_register/cash_register_texts.h"

#include <QtCore/QEvent>

using namespace Qt::StringLiterals;

KassaNoAccess::KassaNoAccess(QWidget* parent) : NoAccessView(parent) {
    setObjectName(u"kassaNoAccess"_s);
    retranslate();
}

void KassaNoAccess::retranslate() {
    setTexts(cash_register_texts::noAccessTitle(), cash_register_texts::noAccessText());
}

void KassaNoAccess::changeEvent(QEvent* event) {
    NoAccessView::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}
