/*
 * Turns a supplier's sale into a card in two steps: one function works out the lines as plain
 * values in the current language, and the widget lays them out. The widget keeps its inputs and
 * rebuilds its whole content on a language change, because the texts are already translated when
 * they reach the labels. The expanded flag lives outside that content, so an open section stays
 * open through a rebuild. A line leads to a ledger record only when it carries a record id and the
 * inputs carry an open action.
 */
#include "features/suppliers/presentation/supplier_sale_card.h"

#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/supplier_widgets.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString saleMoney(double value, const QString& code) { return format::formatMoney(value, code); }

// A line: the label (three fifths) and the value (two fifths, right-aligned); one that opens a
// record takes clicks and Enter and ends in a chevron.
class SaleLineRow : public QWidget {
public:
    // An empty open function gives a plain row: no hand cursor, no focus and no chevron. The focus
    // policy matters beyond looks, since without it the row would get no key presses from Tab or a
    // click.
    SaleLineRow(const SaleCardLine& line, std::function<void()> open, QWidget* parent)
        : QWidget(parent), open_(std::move(open)) {
        setObjectName(u"saleLine"_s);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 2, 0, 2);
        row->setSpacing(8);
        auto* left = new QVBoxLayout();
        left->setSpacing(0);
        QLabel* label = wrappedTextLabel(line.strong ? u"strong"_s : u"body"_s, this);
        label->setObjectName(u"saleLineLabel"_s);
        label->setText(line.label);
        left->addWidget(label);
        if (!line.detail.isEmpty()) {
            QLabel* detail = wrappedTextLabel(u"hint"_s, this);
            detail->setObjectName(u"saleLineDetail"_s);
            detail->setText(line.detail);
            left->addWidget(detail);
        }
        row->addLayout(left, 3);
        QLabel* value = wrappedTextLabel(line.strong ? u"emphasis"_s : u"medium"_s, this);
        value->setObjectName(u"saleLineValue"_s);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setText(line.value);
        if (line.alarming) setTone(value, u"danger"_s);
        row->addWidget(value, 2);
        if (open_) {
            setCursor(Qt::PointingHandCursor);
            setFocusPolicy(Qt::StrongFocus);
            row->addWidget(new IconWidget(icons::chevronRight, 18, this));
        }
    }

    bool opens() const { return bool(open_); }

protected:
    // The action runs on release and only inside the row, so pressing and then dragging off the
    // row cancels it. Returning without the base call leaves the event accepted, which keeps the
    // click from also reaching the parent.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (open_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            open_();
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }
    // Keys the row does not use go to the base class, which passes them on to the parent, so a
    // surrounding dialog still gets them.
    void keyPressEvent(QKeyEvent* event) override {
        if (open_ &&
            (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
            open_();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> open_;
};

QFrame* saleDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setProperty("role", u"divider"_s);
    line->setFrameShape(QFrame::HLine);
    return line;
}

}  // namespace

// Depends only on the inputs and the current language, so it can be checked without a widget. The
// sale's own amounts are formatted in the sale's currency, and each payment in the currency it was
// made in.
SaleCardContent saleCardContent(const SupplierSaleCardInputs& inputs) {
    const SupplierSaleSummary& s = inputs.summary;
    const QString& code = s.currencyCode;
    SaleCardContent c;
    c.title = l10n::tr(u"Продажа", u"Sotuv") + u' ' + s.reference;
    if (s.createdAt) c.date = formatDateText(s.createdAt);
    c.top << SaleCardLine{.label = l10n::tr(u"Стоимость товаров", u"Tovar summasi"),
                          .value = saleMoney(s.goodsAmount, code)};
    // A single total adds no line. Two totals, 150 000 UZS and 5 USD, are joined into "150 000 UZS
    // · 5 USD".
    if (s.saleTotals.size() >= 2) {
        QStringList totals;
        for (const SupplierSaleTotal& t : s.saleTotals) totals << saleMoney(t.amount, t.currencyCode);
        c.top << SaleCardLine{
            .label = l10n::tr(u"Вся продажа", u"Butun sotuv"),
            .detail = l10n::tr(u"Каждая валюта подтверждается отдельно", u"Har bir valyuta alohida tasdiqlanadi"),
            .value = totals.join(u" · "_s)};
    }
    c.top << SaleCardLine{.label = l10n::tr(u"Оплачено", u"To'langan"), .value = saleMoney(s.paidAmount, code)};
    // Payments in the sale's own currency are skipped here and appear only among the records
    // below.
    for (const SupplierSalePayment& p : s.payments)
        if (p.currencyCode != code)
            c.top << SaleCardLine{.label = l10n::tr(u"Оплата этой продажи", u"Shu sotuv uchun to'lov"),
                                  .value = saleMoney(p.amount, p.currencyCode)};
    // The sign picks the label and the amount is shown without it: 50 000 is a debt in the error
    // colour, -20 is an overpayment of 20. Zero keeps the debt label but is not alarming.
    const bool overpaid = s.remainingAmount < 0;
    c.remaining = SaleCardLine{.label = overpaid ? l10n::tr(u"Переплата", u"Ortiqcha to'lov")
                                                 : l10n::tr(u"Долг по этой продаже", u"Shu sotuvdan qarz"),
                               .value = saleMoney(std::abs(s.remainingAmount), code),
                               .strong = true,
                               .alarming = s.remainingAmount > 0};
    // Needs both the caller's wish and a confirmation; the confirmation date among the records
    // depends on the confirmation alone.
    c.accepted = inputs.showAccepted && s.confirmedAt.has_value();

    c.detailsTitle = l10n::tr(u"Товары и платежи", u"Tovarlar va to'lov tafsilotlari");
    for (qsizetype i = 0; i < s.items.size(); ++i) {
        const SupplierSaleItem& item = s.items.at(i);
        SaleCardLine line{.label = QString::number(i + 1) + u". "_s + item.label,
                          .value = saleMoney(item.amount, code)};
        // Both numbers are optional and are read only when both are there: 10 and 10000 give "10 ×
        // 10 000 UZS". With either one missing the line keeps just its label and amount.
        if (item.quantity && item.unitPrice)
            line.detail = format::formatMoney(*item.quantity) + u" × "_s + saleMoney(*item.unitPrice, code);
        c.goods << line;
    }
    // The description is used only when no goods are listed. If it is missing or empty the note
    // stays empty, and the widget then adds no label for it.
    if (s.items.isEmpty() && inputs.description && !inputs.description->isEmpty()) c.goodsNote = *inputs.description;
    if (s.senderName) c.seller = SaleCardLine{.label = l10n::tr(u"Продавец", u"Sotuvchi"), .value = *s.senderName};
    c.recordsTitle = l10n::tr(u"Учётные записи", u"Hisob yozuvlari");
    // Without an action the record ids are dropped from the lines here, so the content itself
    // already says that nothing opens.
    const bool canOpen = bool(inputs.onOpenTransaction);
    c.records << SaleCardLine{.label = l10n::tr(u"Приход", u"Kirim"),
                              .value = saleMoney(s.goodsAmount, code),
                              .opens = canOpen ? inputs.incomeTransactionId : std::nullopt};
    for (const SupplierSalePayment& p : s.payments)
        c.records << SaleCardLine{.label = l10n::tr(u"Расход", u"Chiqim") + u" · "_s +
                                           l10n::tr(u"Оплата этой продажи", u"Shu sotuv uchun to'lov"),
                                  .detail = paymentMethodLabel(p.paymentType),
                                  .value = saleMoney(p.amount, p.currencyCode),
                                  .opens = canOpen ? p.ledgerTransactionId : std::nullopt};
    if (s.confirmedAt)
        c.records << SaleCardLine{.label = l10n::tr(u"Дата подтверждения", u"Tasdiqlangan sana"),
                                  .value = formatDateText(s.confirmedAt)};
    return c;
}

// The two languages place the amount differently, so the label cannot be one translated word plus
// a number: "Принять долг 150 000 UZS" but "150 000 UZS qarzni qabul qilish". With nothing owed,
// or an overpayment, the label names no amount.
QString saleAcceptLabel(const SupplierSaleSummary& summary) {
    if (summary.remainingAmount > 0) {
        const QString debt = format::formatMoney(summary.remainingAmount, summary.currencyCode);
        return l10n::isRussian() ? u"Принять долг "_s + debt : debt + u" qarzni qabul qilish"_s;
    }
    return l10n::tr(u"Принять продажу", u"Sotuvni qabul qilish");
}

// The flag is read from the member, not from the parameter, which has been moved from by then.
// This relies on inputs_ being declared before expanded_.
SupplierSaleCard::SupplierSaleCard(SupplierSaleCardInputs inputs, QWidget* parent)
    : CardFrame(parent), inputs_(std::move(inputs)), expanded_(inputs_.initiallyExpanded) {
    setObjectName(u"supplierSaleCard"_s);
    rebuild();
}

// Changes only visibility and the arrow, without a rebuild. rebuild() calls it last to carry the
// stored flag over to the new widgets.
void SupplierSaleCard::setExpanded(bool expanded) {
    expanded_ = expanded;
    if (details_) details_->setVisible(expanded_);
    if (toggle_) toggle_->setArrowType(expanded_ ? Qt::UpArrow : Qt::DownArrow);
}

void SupplierSaleCard::rebuild() {
    // Has to be asked before the delete, which takes the focused child away with the rest.
    const bool hadFocus = content_ && content_->isAncestorOf(focusWidget());
    // Deletes the labels, rows, toggle and details section together. toggle_ and details_ point to
    // deleted widgets until they are assigned again below, so nothing in between may call
    // setExpanded.
    delete content_;
    content_ = new QWidget(this);
    body()->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const SaleCardContent c = saleCardContent(inputs_);
    // The row's callback holds its own copies of the id and the action, because the line belongs
    // to a local content value that is gone when rebuild() returns.
    const auto addLine = [this](QVBoxLayout* into, QWidget* parent, const SaleCardLine& line) {
        std::function<void()> open;
        if (line.opens && inputs_.onOpenTransaction) {
            const qint64 id = *line.opens;
            auto action = inputs_.onOpenTransaction;
            open = [action, id] { action(id); };
        }
        into->addWidget(new SaleLineRow(line, std::move(open), parent));
    };

    auto* head = new QHBoxLayout();
    head->setSpacing(8);
    head->addWidget(new IconWidget(icons::receipt, 20, content_));
    QLabel* title = wrappedTextLabel(u"strong"_s, content_);
    title->setObjectName(u"saleTitle"_s);
    title->setText(c.title);
    head->addWidget(title, 1);
    if (!c.date.isEmpty()) {
        QLabel* date = plainLabel(u"hint"_s, content_);
        date->setObjectName(u"saleDate"_s);
        date->setText(c.date);
        head->addWidget(date);
    }
    column->addLayout(head);
    for (const SaleCardLine& line : c.top) addLine(column, content_, line);
    column->addWidget(saleDivider(content_));
    addLine(column, content_, c.remaining);
    if (c.accepted) {
        QLabel* accepted = plainLabel(u"hint"_s, content_);
        accepted->setObjectName(u"saleAccepted"_s);
        setTone(accepted, u"positive"_s);
        accepted->setText(u"✓ "_s + l10n::tr(u"Принято", u"Qabul qilingan"));
        column->addWidget(accepted);
    }

    toggle_ = new QToolButton(content_);
    toggle_->setObjectName(u"saleDetailsToggle"_s);
    toggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle_->setAutoRaise(true);
    toggle_->setText(c.detailsTitle);
    connect(toggle_, &QToolButton::clicked, this, [this] { setExpanded(!expanded_); });
    column->addWidget(toggle_, 0, Qt::AlignLeft);

    details_ = new QWidget(content_);
    auto* details = new QVBoxLayout(details_);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(6);
    for (const SaleCardLine& line : c.goods) addLine(details, details_, line);
    if (!c.goodsNote.isEmpty()) {
        QLabel* note = wrappedTextLabel(u"hint"_s, details_);
        note->setObjectName(u"saleGoodsNote"_s);
        note->setText(c.goodsNote);
        details->addWidget(note);
    }
    if (c.seller) addLine(details, details_, *c.seller);
    details->addWidget(saleDivider(details_));
    QLabel* recordsTitle = plainLabel(u"strong"_s, details_);
    recordsTitle->setText(c.recordsTitle);
    details->addWidget(recordsTitle);
    for (const SaleCardLine& line : c.records) addLine(details, details_, line);
    column->addWidget(details_);
    // Height beyond the lines (a dialog's scroll area) stays below them.
    column->addStretch(1);
    setExpanded(expanded_);
    // Focus returns to the toggle whichever child had it, since the toggle is created in every
    // rebuild while the rows depend on the sale.
    if (hadFocus) toggle_->setFocus();
}

// The rebuild happens inside the event, so child pointers taken earlier, such as the one from
// detailsToggle(), are no longer valid afterwards.
void SupplierSaleCard::changeEvent(QEvent* event) {
    CardFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) rebuild();
}

// The card made here gets no open action and no accepted mark, so its lines are plain text.
QWidget* makeSupplierSaleCard(const SupplierSaleSummary& summary, std::optional<QString> description, bool expanded,
                              QWidget* parent) {
    return new SupplierSaleCard(
        {.summary = summary, .description = std::move(description), .initiallyExpanded = expanded}, parent);
}
