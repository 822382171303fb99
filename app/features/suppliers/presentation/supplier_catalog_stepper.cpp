/*
 * Clicks and typing become requests here, not changes: they go out through valueEdited, and the
 * stored value and maximum change only when the owner calls setValue. The buttons keep their
 * requests within the limits, while typed numbers go out as they are, so the owner has to cap
 * them. setValue then corrects the field if its text reads as a different number.
 */
#include "features/suppliers/presentation/supplier_catalog_stepper.h"

#include "features/suppliers/presentation/supplier_catalog_cart.h"
#include "features/suppliers/suppliers_texts.h"
#include "shared/format/amount_input.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

namespace {
QToolButton* stepperButton(char16_t glyph, const QString& name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setFont(theme::iconFont(20));
    b->setText(QString(QChar(glyph)));
    b->setFixedSize(34, 34);
    // Strong focus also takes focus on a click, so pressing a button makes the field lose focus
    // and commit its text before the click is reported.
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

// A quantity as typed: the catalog's decimals, "," as the point. Anything else is no number,
// never what stripping it would leave ("1e3" is not 13).
std::optional<double> stepperNumber(const QString& text) {
    return format::readTypedAmount(text, format::tradeAmount).value;
}
}  // namespace

SupplierCatalogStepper::SupplierCatalogStepper(QWidget* parent) : QWidget(parent) {
    setObjectName(u"catalogStepper"_s);
    setAutoFillBackground(false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    minus_ = stepperButton(icons::remove, u"stepperMinus"_s, this);
    field_ = new QLineEdit(this);
    field_->setObjectName(u"stepperField"_s);
    field_->setAlignment(Qt::AlignCenter);
    field_->setProperty("role", u"compact"_s);
    field_->setMinimumWidth(48);
    plus_ = stepperButton(icons::add, u"stepperPlus"_s, this);
    row->addWidget(minus_);
    row->addWidget(field_, 1);
    row->addWidget(plus_);
    // Focus given to the stepper as a whole lands in the number field.
    setFocusProxy(field_);
    // Fractions stop at the limits instead of being refused: minus at 0.5 asks for 0, and plus at
    // 2 with a maximum of 2.5 asks for 2.5.
    connect(minus_, &QToolButton::clicked, this, [this] { emit valueEdited(std::max(0.0, value_ - 1)); });
    connect(plus_, &QToolButton::clicked, this,
            [this] { emit valueEdited(maximum_ ? std::min(value_ + 1, *maximum_) : value_ + 1); });
    // textEdited fires for the user's edits only, so the setText calls in this class do not come
    // back as new requests.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { typed(text); });
    connect(field_, &QLineEdit::editingFinished, this, [this] { committed(); });
    retranslate();
}

void SupplierCatalogStepper::typed(const QString& text) {
    if (text.contains(u',')) {
        // setText moves the cursor to the end. One character replaces another, so the old position
        // still fits: with "1,5" and the cursor after the comma, typing goes on before the 5.
        const int cursor = field_->cursorPosition();
        field_->setText(QString(text).replace(u',', u'.'));
        field_->setCursorPosition(cursor);
    }
    // A 0 being typed may be the start of "0.5": it removes the product only once committed.
    if (const std::optional<double> number = stepperNumber(field_->text()); number && *number > 0)
        emit valueEdited(*number);
}

// Numbers above 0 were already reported while being typed, so only a zero and unreadable text are
// left to handle.
void SupplierCatalogStepper::committed() {
    const std::optional<double> number = stepperNumber(field_->text());
    if (number && *number <= 0) {
        emit valueEdited(0);
        return;
    }
    // Left empty or unreadable: back to what the cart holds.
    if (!number) field_->setText(suppliercatalog::quantityText(value_));
}

void SupplierCatalogStepper::setValue(double value, std::optional<double> maximum) {
    value_ = value;
    maximum_ = maximum;
    // Numbers are compared, not texts. If 7 is typed and the owner answers with 5, the field
    // changes to "5"; unreadable text equals no value and is replaced as well.
    if (stepperNumber(field_->text()) != value) field_->setText(suppliercatalog::quantityText(value));
    // The button's state must be set before retranslate, which picks the tooltip from it.
    plus_->setEnabled(!maximum || value < *maximum);
    retranslate();
}

void SupplierCatalogStepper::retranslate() {
    plus_->setToolTip(plus_->isEnabled() ? QString() : suppliers_texts::catalogNoMoreInStock());
}

void SupplierCatalogStepper::keyPressEvent(QKeyEvent* event) {
    // The field commits on Enter and passes the key on; the grid would take it for "Add".
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SupplierCatalogStepper::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}
