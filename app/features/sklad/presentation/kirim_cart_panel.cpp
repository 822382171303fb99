/*
 * Shows the cart of goods being received: one row per product with quantity and cost, the totals
 * by currency, and the button that goes on to the next step. Control runs in a circle. A stepper
 * or row only emits the value the user wants, the panel passes it to callbacks_ with the current
 * item, and the new state comes back through setItems, which refreshes the rows and totals. Costs
 * stay as the typed text and are parsed again wherever a number is needed.
 */
#include "features/sklad/presentation/kirim_cart_panel.h"

#include "shared/format/amount_input.h"
#include "shared/format/display_text.h"
#include "shared/format/number_text.h"
#include "shared/format/trade_decimal.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/qty_input.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QRegularExpression>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
constexpr char16_t cartInboxGlyph = 0xe168;
constexpr char16_t cartAddGlyph = 0xe854;

QString cartMoney(double amount, const QString& code) {
    // trimmed drops the space left at the end when the code is empty.
    return (format::formatTradeMoney(format::TradeValue(amount), code) + u' ' + code).trimmed();
}
}  // namespace

// Empty when the text is no readable amount. The totals and a row's sum both use it, so they agree
// on which costs count.
std::optional<double> parseKirimCost(QStringView cost) {
    return format::readTypedAmount(cost, format::tradeAmount).value;
}

// Adds cost times quantity per currency, in the order the currencies first appear, and never
// across them. Two items in one currency, 3 at 12000 and 2 at 5000, give a single entry of 46000.
KirimTotals kirimTotals(const QList<SkladKirimItem>& items) {
    KirimTotals t;
    for (const SkladKirimItem& item : items) {
        const std::optional<double> cost = parseKirimCost(item.cost);
        // A missing, unreadable or zero cost leaves the item out of the sums and counts it once in
        // withoutCost, whatever its quantity.
        if (!cost || *cost <= 0) {
            ++t.withoutCost;
            continue;
        }
        // Products without a currency share an entry of their own under the empty code.
        const QString code = item.product.currencyCode.value_or(QString());
        auto it =
            std::find_if(t.byCurrency.begin(), t.byCurrency.end(), [&](const auto& e) { return e.first == code; });
        if (it == t.byCurrency.end())
            t.byCurrency.append({code, *cost * item.quantity});
        else
            it->second += *cost * item.quantity;
    }
    return t;
}

QStringList KirimTotals::lines() const {
    // No item with a usable cost: a plain 0 without a currency, so the total is not blank.
    if (byCurrency.isEmpty()) return {u"0"_s};
    QStringList out;
    for (const auto& [code, total] : byCurrency) out << cartMoney(total, code);
    return out;
}

// Buttons and field only ask for a quantity by emitting it. quantity_ changes in setQuantity
// alone, so if the owner does not answer, the next click starts from the same number.
KirimQtyStepper::KirimQtyStepper(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    minus_ = new QtyRoundButton(QtyRoundButton::Sign::minus, this);
    input_ = new QtyInput(0, this);
    plus_ = new QtyRoundButton(QtyRoundButton::Sign::plus, this);
    row->addWidget(minus_);
    row->addWidget(input_);
    row->addWidget(plus_);
    row->addStretch(1);
    connect(minus_, &QAbstractButton::clicked, this, [this] { emit quantityChanged(quantity_ - 1); });
    // From nothing, plus goes to 1; otherwise it adds one and keeps the fraction, so 2.5 becomes
    // 3.5. Minus at 1 emits 0.
    connect(plus_, &QAbstractButton::clicked, this,
            [this] { emit quantityChanged(quantity_ > 0 ? quantity_ + 1 : 1); });
    connect(input_, &QtyInput::valueEdited, this, [this](double v) { emit quantityChanged(v); });
    setQuantity(0);
}

// At zero only the plus button remains; minus and the field come back with the first quantity
// above it.
void KirimQtyStepper::setQuantity(double quantity) {
    quantity_ = quantity;
    input_->setValue(quantity);
    minus_->setVisible(quantity > 0);
    input_->setVisible(quantity > 0);
}

KirimCartRow::KirimCartRow(const SkladKirimItem& item, QWidget* parent) : QWidget(parent), productId_(item.product.id) {
    setObjectName(u"kirimCartRow"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto* top = new QHBoxLayout();
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    name_ = plainLabel(u"bannerTitle"_s, this, true);
    stock_ = plainLabel(u"caption"_s, this);
    texts->addWidget(name_);
    texts->addWidget(stock_);
    top->addLayout(texts, 1);
    remove_ = iconButton(u'\ue5cd', u"kirimRowRemove"_s, this, IconButtonTone::destructive, 18);
    remove_->setToolTip(l10n::tr(u"Удалить", u"O'chirish"));
    top->addWidget(remove_, 0, Qt::AlignTop);
    column->addLayout(top);
    auto* second = new QHBoxLayout();
    second->setSpacing(10);
    stepper_ = new KirimQtyStepper(this);
    auto* cost = new PrefixLineEdit(this);
    cost->setPrefix(l10n::tr(u"Себестоимость", u"Tannarx"));
    cost->setSuffix(item.product.currencyCode.value_or(QString()));
    cost_ = cost;
    cost_->setObjectName(u"kirimCost"_s);
    cost_->setProperty("role", u"compact"_s);
    cost_->setAlignment(Qt::AlignRight);
    // Spaces and no-break spaces are let through as well as digits, dot and comma, so an amount
    // with grouped digits can be typed or pasted. The pattern does not check that the text is a
    // number; parseKirimCost does.
    cost_->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9., \\x{00a0}]*"_s), cost_));
    cost_->setText(item.cost);
    second->addWidget(stepper_);
    second->addWidget(cost_, 1);
    column->addLayout(second);
    sum_ = plainLabel(u"heading"_s, this);
    sum_->setAlignment(Qt::AlignRight);
    column->addWidget(sum_);
    // Removing is the same signal with quantity 0, so the owner has one path for the cross and for
    // stepping down to nothing.
    connect(remove_, &QToolButton::clicked, this, [this] { emit quantityChanged(0); });
    connect(stepper_, &KirimQtyStepper::quantityChanged, this, &KirimCartRow::quantityChanged);
    // textEdited fires for the user's typing and not for setText, so the refresh in update() is
    // not reported back as an edit.
    connect(cost_, &QLineEdit::textEdited, this, &KirimCartRow::costChanged);
    update(item);
}

// Brings the row in line with the cart's item. The name hides QWidget::update, so a call with an
// item refreshes the contents here and is not a repaint request.
void KirimCartRow::update(const SkladKirimItem& item) {
    const SkladProduct& p = item.product;
    name_->setText(format::displayText(p.displayName()));
    stock_->setText((l10n::tr(u"Остаток", u"Qoldiq") + u": "_s +
                     format::formatTradeQuantity(format::TradeValue(p.quantity)) + u' ' +
                     format::displayText(p.unitLabel()))
                        .trimmed());
    stepper_->setQuantity(item.quantity);
    // The field keeps what the user is typing; the cart holds the same text.
    if (!cost_->hasFocus() && cost_->text() != item.cost) cost_->setText(item.cost);
    const std::optional<double> cost = parseKirimCost(item.cost);
    // The sum is hidden under the same condition that makes kirimTotals skip the item, so each
    // visible sum is part of the total. A cost of 1500 and quantity 4 show 6000.
    sum_->setVisible(cost && *cost > 0);
    if (cost && *cost > 0) sum_->setText(u"= "_s + skladMoney(*cost * item.quantity, p.currencyCode));
}

// Builds header, scrolling list, empty-cart notice and footer. clear, submit, quantity and cost
// are called without a test, so the owner has to supply them; only history may be left out.
KirimCartPanel::KirimCartPanel(Callbacks callbacks, QWidget* parent)
    : QFrame(parent), callbacks_(std::move(callbacks)) {
    setObjectName(u"kirimCartPanel"_s);
    setProperty("role", u"card"_s);
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 12, 12);
    headerRow->addWidget(new IconWidget(cartInboxGlyph, 22, header));
    title_ = plainLabel(u"heading"_s, header);
    headerRow->addWidget(title_, 1);
    // Without a history callback the button is not built, which is why retranslate() tests
    // history_ first.
    if (callbacks_.history) {
        history_ = new AppButton(AppButton::Variant::Text, header);
        history_->setIcon(QIcon());
        headerRow->addWidget(history_);
        connect(history_, &QPushButton::clicked, this, [this] { callbacks_.history(); });
    }
    clear_ = iconButton(icons::deleteOutline, u"kirimClear"_s, header, IconButtonTone::destructive, 20);
    headerRow->addWidget(clear_);
    connect(clear_, &QToolButton::clicked, this, [this] { callbacks_.clear(); });
    column->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    list_ = new QWidget(scroll);
    rows_ = new QVBoxLayout(list_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    // The stretch keeps a few rows at the top. setItems inserts rows by index from 0, so it stays
    // behind them.
    rows_->addStretch(1);
    scroll->setWidget(list_);
    column->addWidget(scroll, 1);

    // Shares the column with the scroll area at the same stretch; setItems shows one of the two,
    // so the footer keeps its place.
    empty_ = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(new IconWidget(cartAddGlyph, 48, empty_), 0, Qt::AlignHCenter);
    emptyText_ = plainLabel(u"secondaryBody"_s, empty_, true);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyText_);
    emptyColumn->addStretch(1);
    column->addWidget(empty_, 1);

    auto* footer = new QWidget(this);
    auto* footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(16, 12, 16, 16);
    auto* totalRow = new QHBoxLayout();
    totalTitle_ = plainLabel(u"heading"_s, footer);
    totals_ = plainLabel(u"boldTitle"_s, footer);
    totals_->setAlignment(Qt::AlignRight);
    totalRow->addWidget(totalTitle_, 0, Qt::AlignTop);
    totalRow->addWidget(totals_, 1);
    footerColumn->addLayout(totalRow);
    warning_ = plainLabel(u"caption"_s, footer, true);
    setTone(warning_, u"warning"_s);
    footerColumn->addWidget(warning_);
    submit_ = new AppButton(AppButton::Variant::Filled, footer);
    submit_->setObjectName(u"kirimSubmit"_s);
    submit_->setMinimumHeight(50);
    footerColumn->addWidget(submit_);
    caption_ = plainLabel(u"caption"_s, footer, true);
    caption_->setAlignment(Qt::AlignCenter);
    footerColumn->addWidget(caption_);
    connect(submit_, &QPushButton::clicked, this, [this] { callbacks_.submit(); });
    column->addWidget(footer);
    retranslate();
    setItems({});
}

// Null when the product has no row in the cart.
KirimCartRow* KirimCartPanel::row(qint64 productId) const { return rowOf_.value(productId); }

// Matches rows to items by product id: known rows are reused, new ones made, the others dropped.
// Reuse keeps the cursor and the half-typed cost in a field while its own edits come back through
// here. The list should name each product once, since two items with one id would share a row.
void KirimCartPanel::setItems(const QList<SkladKirimItem>& items) {
    items_ = items;
    QSet<qint64> kept;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const SkladKirimItem& item = items[i];
        kept.insert(item.product.id);
        KirimCartRow* row = rowOf_.value(item.product.id);
        // Signals are connected only when a row is made; doing it on each call would report one
        // edit several times.
        if (!row) {
            row = new KirimCartRow(item, list_);
            const qint64 id = item.product.id;
            // The row outlives the item it was made from, so the handler keeps the id and looks up
            // the item as it is now. If the product has left the cart, nothing is called.
            connect(row, &KirimCartRow::quantityChanged, this, [this, id](double q) {
                for (const SkladKirimItem& it : items_)
                    if (it.product.id == id) return callbacks_.quantity(it, q);
            });
            connect(row, &KirimCartRow::costChanged, this, [this, id](const QString& text) {
                for (const SkladKirimItem& it : items_)
                    if (it.product.id == id) return callbacks_.cost(it, text);
            });
            rowOf_.insert(id, row);
        }
        // Taken out and put back at its index, so the rows follow the order of the items even when
        // that has changed.
        rows_->removeWidget(row);
        rows_->insertWidget(int(i), row);
        row->update(item);
    }
    for (auto it = rowOf_.begin(); it != rowOf_.end();) {
        if (kept.contains(it.key())) {
            ++it;
            continue;
        }
        // This can run inside a signal of the very row being dropped, as when its cross is
        // clicked, so deletion waits for the event loop.
        if (it.value()) it.value()->deleteLater();
        it = rowOf_.erase(it);
    }
    // setWidget put list_ into the scroll area's viewport, so two parents up is the scroll area
    // itself. Another layer in between would hide the wrong widget.
    list_->parentWidget()->parentWidget()->setVisible(!items.isEmpty());
    empty_->setVisible(items.isEmpty());
    clear_->setVisible(!items.isEmpty());
    // Only an empty cart blocks the button; items without a cost raise the warning below but can
    // still be submitted.
    submit_->setEnabled(!items.isEmpty());
    const KirimTotals totals = kirimTotals(items);
    totals_->setText(totals.lines().join(u'\n'));
    warning_->setVisible(totals.withoutCost > 0);
    warning_->setText(l10n::tr(u"У "_s + QString::number(totals.withoutCost) + u" товаров не указана себестоимость"_s,
                               QString::number(totals.withoutCost) + u" ta mahsulotda tannarx kiritilmagan"_s));
    title_->setText(l10n::tr(u"Приход", u"Kirim") + u" ("_s + QString::number(items.size()) + u')');
}

void KirimCartPanel::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// tr takes the Russian text first and the Uzbek second.
void KirimCartPanel::retranslate() {
    if (history_) history_->setText(l10n::tr(u"История приходов", u"Kirim tarixi"));
    clear_->setToolTip(l10n::tr(u"Очистить", u"Tozalash"));
    emptyText_->setText(l10n::tr(u"Нажмите + в строке товара или отсканируйте штрих-код",
                                 u"Mahsulot qatoridagi + tugmasini bosing yoki shtrix-kodni skanerlang"));
    totalTitle_->setText(l10n::tr(u"Итого себестоимость", u"Jami tannarx"));
    submit_->setText(l10n::tr(u"Оформить приход", u"Kirimni rasmiylashtirish"));
    caption_->setText(
        l10n::tr(u"На следующем шаге — поставщик и оплата", u"Keyingi qadamda yetkazib beruvchi va to'lov tanlanadi"));
    // The title with its count, the warning and the rows' stock lines are put together in
    // setItems, so it runs again with the same items to get them in the new language.
    setItems(items_);
}
