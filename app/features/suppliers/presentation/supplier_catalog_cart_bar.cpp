/*
 * Builds a one-row card and fills it along two paths: setCart brings the numbers and the busy
 * state, retranslate the fixed words. It decides nothing about the cart itself; clicks on the two
 * buttons leave as clearPressed and orderPressed for the owner to act on. The product count is
 * kept as a member because its text depends on both the number and the language, so both paths
 * write it.
 */
#include "features/suppliers/presentation/supplier_catalog_cart_bar.h"

#include "features/suppliers/suppliers_texts.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

SupplierCatalogCartBar::SupplierCatalogCartBar(QWidget* parent) : CardFrame(parent) {
    setObjectName(u"catalogCartBar"_s);
    setPadding(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    icon_ = plainLabel({}, this);
    icon_->setFont(theme::iconFont(24));
    icon_->setText(QString(QChar(icons::basket)));
    setTone(icon_, u"primary"_s);
    row->addWidget(icon_);
    count_ = plainLabel(u"emphasis"_s, this);
    count_->setObjectName(u"cartCount"_s);
    row->addWidget(count_);
    row->addSpacing(12);
    totalLabel_ = plainLabel(u"hint"_s, this);
    row->addWidget(totalLabel_);
    totals_ = plainLabel(u"emphasis"_s, this);
    totals_->setObjectName(u"cartTotals"_s);
    QFont bold = totals_->font();
    bold.setBold(true);
    totals_->setFont(bold);
    // With the width ignored, a long totals text cannot widen the bar: the label takes the space
    // the stretch of 1 leaves it, down to 80 pixels.
    totals_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    totals_->setMinimumWidth(80);
    row->addWidget(totals_, 1);
    clear_ = new AppButton(QString(), AppButton::Variant::Text, this);
    clear_->setObjectName(u"cartClear"_s);
    row->addWidget(clear_);
    order_ = new AppButton(QString(), AppButton::Variant::Filled, this);
    order_->setObjectName(u"cartOrder"_s);
    order_->setIcon(glyphIcon(icons::send, QColor(Qt::white)));
    order_->setBusyMark(buttonSpinner());
    row->addWidget(order_);
    body()->addLayout(row);
    connect(clear_, &QPushButton::clicked, this, &SupplierCatalogCartBar::clearPressed);
    connect(order_, &QPushButton::clicked, this, &SupplierCatalogCartBar::orderPressed);
    retranslate();
}

// The totals arrive formatted, and the tooltip repeats them for when the label is too narrow to
// show them whole.
void SupplierCatalogCartBar::setCart(int products, const QString& totals, bool submitting) {
    products_ = products;
    count_->setText(suppliers_texts::catalogProductsCount(products));
    totals_->setText(totals);
    totals_->setToolTip(totals);
    order_->setBusy(submitting);
}

void SupplierCatalogCartBar::retranslate() {
    // Built from the remembered number, which is 0 until the first setCart, since the constructor
    // already runs this.
    count_->setText(suppliers_texts::catalogProductsCount(products_));
    totalLabel_->setText(suppliers_texts::catalogTotal() + u": "_s);
    clear_->setText(suppliers_texts::catalogClear());
    order_->setText(suppliers_texts::catalogPlaceOrder());
}

void SupplierCatalogCartBar::changeEvent(QEvent* event) {
    CardFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}
