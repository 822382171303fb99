/*
 * Builds the two cards of the return form out of plain values, with no link to the service or the
 * form's state. The direction card derives its icon, tone and texts from the kind and paints its
 * own background. The line card is laid out once from a source line and the input held for it,
 * then reports edits through signals that carry the line's id. Apart from setError() nothing
 * changes a line card from outside by a method of its own, so new line data or options call for a
 * new card.
 */
#include "features/returns/presentation/return_form_widgets.h"

#include "features/returns/data/returns_wire.h"
#include "features/returns/presentation/return_widgets.h"
#include "features/returns/returns_texts.h"
#include "shared/format/trade_decimal.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/text_field.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// The cards know two directions only: whatever is not a customer return gets the supplier's icon,
// tone and texts.
bool returnFormCustomer(QStringView kind) { return kind == u"customer_return"; }

// The tone's text: the theme's primary, which is also what the feature's scheme calls secondary.
QLabel* returnFormChip(QWidget* parent) {
    QLabel* chip = plainLabel(u"primaryStrong"_s, parent);
    // These margins are the padding of the pill, which the card's paintEvent() draws behind the
    // label's whole geometry.
    chip->setContentsMargins(10, 4, 10, 4);
    return chip;
}
}  // namespace

ReturnFormDirectionCard::ReturnFormDirectionCard(QString kind, QWidget* parent)
    : QFrame(parent), kind_(std::move(kind)) {
    setObjectName(u"returnDirection"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    // The icons get a function instead of a fixed colour, so the tone can be asked for again
    // rather than frozen at construction.
    const auto tone = [this] { return color(); };
    auto* icon = new IconWidget(returnFormCustomer(kind_) ? icons::undo : icons::openInNew, 28, tone, this);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout();
    text->setSpacing(4);
    title_ = plainLabel(u"primaryStrong"_s, this);
    description_ = wrappedTextLabel(u"secondaryBody"_s, this);
    text->addWidget(title_);
    text->addWidget(description_);
    auto* route = new QHBoxLayout();
    route->setSpacing(6);
    from_ = returnFormChip(this);
    to_ = returnFormChip(this);
    route->addWidget(from_);
    route->addWidget(new IconWidget(icons::chevronRight, 20, tone, this));
    route->addWidget(to_);
    route->addStretch(1);
    text->addSpacing(4);
    text->addLayout(route);
    row->addLayout(text, 1);
    // Comes last because it writes to all four labels, which are created empty above.
    retranslate();
}

QColor ReturnFormDirectionCard::color() const {
    return returnFormCustomer(kind_) ? AppTheme::colors().primary : ReturnColorScheme::current().secondary;
}

void ReturnFormDirectionCard::retranslate() {
    const bool customer = returnFormCustomer(kind_);
    title_->setText(customer ? RS::customerDirTitle() : RS::supplierDirTitle());
    description_->setText(customer ? RS::customerDirDesc() : RS::supplierDirDesc());
    // Both directions share one place: where a customer's goods arrive is where a supplier's goods
    // leave from, so customerDirTo serves as the supplier's starting point.
    from_->setText(customer ? RS::customerDirFrom() : RS::customerDirTo());
    to_->setText(customer ? RS::customerDirTo() : RS::supplierDirTo());
}

void ReturnFormDirectionCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = color();
    p.setPen(QPen(withAlpha(c, 0.24), 1));
    p.setBrush(withAlpha(c, 0.10));
    // The half-pixel inset centres the one-pixel border on whole pixels and keeps it inside the
    // card: a width of 200 is outlined from 0.5 to 199.5.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // The chips: a light pill of the tone behind each place.
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(c, 0.14));
    // A parent paints before its children, so the pills end up under the texts. The labels are
    // direct children of the card, which makes their geometry valid in the painter's coordinates.
    for (QLabel* chip : {from_, to_}) p.drawRoundedRect(QRectF(chip->geometry()), 12, 12);
}

void ReturnFormDirectionCard::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // The labels hold finished strings, so a new language shows only after they are looked up and
    // set again.
    if (event->type() == QEvent::LanguageChange || isThemeChange(event)) retranslate();
}

QString returnFormQuantityLabel(const QString& unit) {
    // Trimming serves the test only: "kg" gives the label with " (kg)", a unit of blanks gives the
    // bare label, and any other unit is added as passed.
    return unit.trimmed().isEmpty() ? RS::quantity() : RS::quantity() + u" ("_s + unit + u')';
}

ReturnFormLineCard::ReturnFormLineCard(const Json& line, const ReturnFormLineInput& input,
                                       ReturnFormLineOptions options, QWidget* parent)
    : CardFrame(parent), id_(input.id) {
    setObjectName(u"returnLine_%1"_s.arg(id_));
    QVBoxLayout* body = this->body();
    body->setSpacing(6);
    name_ = wrappedTextLabel(QString(), this);
    const ReturnTextStyle style = returnProductNameStyle(this);
    name_->setFont(style.font);
    name_->setText(returnText(returnField(line, "product_name")));
    body->addWidget(name_);
    const QString currency = returnText(returnField(line, "currency_code"));
    // Two forms of the currency are kept: the raw code, empty when the field is not a string,
    // tells the money formatter which currency it has, while the text above is what the user
    // reads.
    const Json& code = returnField(line, "currency_code");
    const QString codeText = code.is_string() ? QString::fromStdString(code.get<std::string>()) : QString();
    body->addWidget(returnDetail(
        RS::remaining() + u": "_s +
            format::formatTradeQuantity(format::TradeValue::fromJson(returnField(line, "remaining_base_quantity"))) +
            u' ' + returnText(returnField(line, "base_unit_name")),
        this));
    // What follows the slash is the line's discount in percent, not a unit.
    body->addWidget(returnDetail(
        RS::price() + u": "_s +
            format::formatTradeMoney(format::TradeValue::fromJson(returnField(line, "unit_price")), codeText) + u' ' +
            currency + u" / "_s +
            format::formatTradeQuantity(format::TradeValue::fromJson(returnField(line, "discount_percent"))) + u'%',
        this));

    auto* inputs = new QWidget(this);
    // One row: the three inputs fit the form's narrowest width side by side.
    auto* flow = new QHBoxLayout(inputs);
    flow->setSpacing(12);
    flow->setContentsMargins(0, 4, 0, 0);
    auto* unitColumn = new QWidget(inputs);
    auto* unitLayout = new QVBoxLayout(unitColumn);
    unitLayout->setContentsMargins(0, 0, 0, 0);
    unitLayout->setSpacing(6);
    QLabel* unitLabel = plainLabel(u"inputLabel"_s, unitColumn);
    unitLabel->setText(RS::quantity());
    unitLayout->addWidget(unitLabel);
    unit_ = new QComboBox(unitColumn);
    unit_->setObjectName(u"unitMode"_s);
    // Each entry carries the wire value as its data and the translated text as its label.
    // Selection and signals go by the data, so the wording can change freely.
    unit_->addItem(RS::original() + u": "_s + returnText(returnField(line, "unit_name")),
                   QStringView(returnUnitOriginal).toString());
    unit_->addItem(RS::base() + u": "_s + returnText(returnField(line, "base_unit_name")),
                   QStringView(returnUnitBase).toString());
    // An unknown mode makes findData() return -1, which max() turns into 0, the original unit.
    unit_->setCurrentIndex(std::max(0, unit_->findData(input.unitMode)));
    unit_->setMinimumWidth(180);
    unitLayout->addWidget(unit_);
    unitLayout->addStretch(1);
    flow->addWidget(unitColumn);

    quantity_ = new TextField(inputs);
    quantity_->setObjectName(u"quantity"_s);
    // No unit stands in this label, because the box beside it is where the unit is chosen.
    quantity_->setLabel(returnFormQuantityLabel());
    quantity_->edit()->setText(input.quantity);
    quantity_->setFixedWidth(180);
    flow->addWidget(quantity_);

    // Without this option the condition box and the damaged note stay null, and so do
    // conditionBox() and damagedNote(); callers have to check.
    if (options.condition) {
        // Unlabelled, but on the line of the other two inputs.
        auto* conditionColumn = new QWidget(inputs);
        auto* conditionLayout = new QVBoxLayout(conditionColumn);
        conditionLayout->setContentsMargins(0, 0, 0, 0);
        conditionLayout->setSpacing(6);
        QLabel* blank = plainLabel(u"inputLabel"_s, conditionColumn);
        blank->setText(u" "_s);
        conditionLayout->addWidget(blank);
        condition_ = new QComboBox(conditionColumn);
        condition_->setObjectName(u"condition"_s);
        condition_->addItem(RS::sellable(), QStringView(returnConditionSellable).toString());
        condition_->addItem(RS::damaged(), QStringView(returnConditionDamaged).toString());
        // As with the unit, a value not in the list falls back to the first entry, here sellable.
        condition_->setCurrentIndex(std::max(0, condition_->findData(input.condition)));
        condition_->setMinimumWidth(140);
        conditionLayout->addWidget(condition_);
        conditionLayout->addStretch(1);
        flow->addWidget(conditionColumn);
    }
    flow->addStretch(1);
    body->addWidget(inputs);
    // Under the row rather than inside the field: the inputs stay aligned when it shows.
    error_ = plainLabel(u"error"_s, this);
    error_->setObjectName(u"quantityError"_s);
    // Hidden until setError() brings a message, so a valid line keeps no empty row.
    error_->hide();
    body->addWidget(error_);

    if (options.condition) {
        damaged_ = returnDetail(options.customer ? RS::damageStock() : RS::linkedDamagedStock(), this);
        // The note has to match the condition at the start too, since the handler below runs only
        // when the choice changes.
        damaged_->setVisible(input.condition == returnConditionDamaged);
        body->addWidget(damaged_);
    }
    if (options.stockOut) body->addWidget(returnDetail(RS::stockOut(), this));

    // The signals are connected after the fields are filled. Connected earlier, setting the stored
    // text and indexes would be reported as edits by the user.
    connect(quantity_->edit(), &QLineEdit::textChanged, this,
            [this](const QString& text) { emit quantityEdited(id_, text); });
    connect(quantity_->edit(), &QLineEdit::returnPressed, this, &ReturnFormLineCard::submitted);
    // The handler ignores the index and sends the wire value of the current entry.
    connect(unit_, &QComboBox::currentIndexChanged, this,
            [this] { emit unitModeChosen(id_, unit_->currentData().toString()); });
    if (condition_)
        connect(condition_, &QComboBox::currentIndexChanged, this, [this] {
            const QString chosen = condition_->currentData().toString();
            // The note is created under the same option as the box, so it exists whenever this
            // handler does.
            damaged_->setVisible(chosen == returnConditionDamaged);
            emit conditionChosen(id_, chosen);
        });
}

// An empty message clears the error: the text row hides and the mark on the input goes with it.
void ReturnFormLineCard::setError(const QString& message) {
    error_->setText(message);
    error_->setVisible(!message.isEmpty());
    setInputError(quantity_->edit(), !message.isEmpty());
}

// Asks isHidden(), the label's own flag, and not isVisible(), which is also false while the card
// or its window is not shown. An error set before the first show can thus be read.
QString ReturnFormLineCard::error() const { return error_->isHidden() ? QString() : error_->text(); }
