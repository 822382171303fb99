/*
 * Builds the dialog's content from its own copies of the lines and the cart, and returns the
 * answer through the dialog's result. The confirm button closes it with a map holding "note" and,
 * when a time was picked, "deliveryAt"; showSupplierCatalogConfirmDialog awaits that map and reads
 * the same two keys back into a SupplierCatalogOrderChoice. The delivery time changes through
 * setDeliveryAt alone, which keeps the value, its text and the clear button in step. The pickers
 * run in a coroutine that must check after each wait that the content is still there.
 */
#include "features/suppliers/presentation/supplier_catalog_confirm_dialog.h"

#include "core/state/spawn.h"
#include "core/time/clock.h"
#include "features/suppliers/suppliers_texts.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLabel* confirmCell(const QString& role, QWidget* parent, Qt::Alignment align) {
    QLabel* l = plainLabel(role, parent);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

}  // namespace

// The parameters are moved from before the body runs, so the rows read lines_ and cart_. Row texts
// and totals are written once here and do not follow a later language change.
SupplierCatalogConfirmContent::SupplierCatalogConfirmContent(QList<CatalogProduct> lines, SupplierCatalogCart cart,
                                                             QString totals)
    : lines_(std::move(lines)), cart_(std::move(cart)) {
    setObjectName(u"catalogConfirmDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    title_ = plainLabel(u"dialogTitle"_s, this);
    column->addWidget(title_);
    subtitle_ = plainLabel(u"hint"_s, this, true);
    column->addWidget(subtitle_);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"confirmScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // The inner widget takes the width of the viewport. With the horizontal bar switched off, the
    // rows have to fit that width, so the name column is the one that gives way.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget(scroll);
    inner->setAutoFillBackground(false);
    auto* body = new QVBoxLayout(inner);
    body->setContentsMargins(0, 0, 4, 0);
    body->setSpacing(12);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, 1);
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const CatalogProduct& p = lines_[i];
        const double quantity = cart_.value(p.id);
        auto* name = new ElidedLabel(inner);
        // Characters such as angle brackets in a product name are shown as they are, not read as
        // rich text.
        name->setTextFormat(Qt::PlainText);
        name->setText(p.displayName());
        // The name may shrink below its text and elide; otherwise a long one would push amount and
        // price out of view.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QLabel* amount = confirmCell(u"body"_s, inner, Qt::AlignRight);
        amount->setText(format::formatMoney(quantity) + u' ' + p.unit.value_or(QString()) + u"  ×  "_s);
        QLabel* price = confirmCell(u"emphasis"_s, inner, Qt::AlignRight);
        QFont semi = price->font();
        semi.setWeight(QFont::DemiBold);
        price->setFont(semi);
        // The price of one unit, not the sum of the line. It is looked up for the quantity because
        // it can change with the amount ordered.
        price->setText(format::formatMoney(p.unitPriceFor(quantity).second, p.currency.value_or(QString())));
        grid->addWidget(name, int(i), 0);
        grid->addWidget(amount, int(i), 1);
        grid->addWidget(price, int(i), 2);
        // Kept in the order name, amount, price, which lineTexts relies on by index.
        rows_ << QList<QLabel*>{name, amount, price};
    }
    body->addLayout(grid);
    body->addWidget(dividerLine(inner));
    auto* totalRow = new QHBoxLayout;
    totalLabel_ = plainLabel(u"emphasis"_s, inner);
    totals_ = plainLabel(u"emphasis"_s, inner, true);
    totals_->setObjectName(u"confirmTotals"_s);
    totals_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* l : {totalLabel_, totals_}) {
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
    }
    totals_->setText(totals);
    totalRow->addWidget(totalLabel_);
    totalRow->addWidget(totals_, 1);
    body->addLayout(totalRow);

    noteLabel_ = plainLabel(u"inputLabel"_s, inner, true);
    body->addWidget(noteLabel_);
    note_ = new QPlainTextEdit(inner);
    note_->setObjectName(u"confirmNote"_s);
    // Tab moves on to the delivery field instead of typing a tab into the note.
    note_->setTabChangesFocus(true);
    const int lineH = note_->fontMetrics().lineSpacing();
    // Two lines of text plus 18 pixels: a line spacing of 17 gives 52. The height is fixed, so a
    // longer note scrolls inside the field.
    note_->setFixedHeight(lineH * 2 + 18);
    body->addWidget(note_);

    delivery_ = new QPushButton(inner);
    delivery_->setObjectName(u"confirmDelivery"_s);
    delivery_->setProperty("role", u"selectField"_s);
    delivery_->setMinimumHeight(56);
    // The layout sits on the button itself, so the whole field is one click target with icon,
    // texts and clear button as its children.
    auto* fieldRow = new QHBoxLayout(delivery_);
    fieldRow->setContentsMargins(12, 6, 6, 6);
    fieldRow->setSpacing(10);
    QLabel* clock = plainLabel({}, delivery_);
    clock->setFont(theme::iconFont(22));
    clock->setText(QString(QChar(icons::schedule)));
    // Without this the label would take the mouse events, and the pointer over it would not act on
    // the button as a whole.
    clock->setAttribute(Qt::WA_TransparentForMouseEvents);
    fieldRow->addWidget(clock);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    deliveryTitle_ = plainLabel(u"body"_s, delivery_);
    deliveryHint_ = plainLabel(u"hint"_s, delivery_);
    QFont small = deliveryHint_->font();
    small.setPixelSize(12);
    deliveryHint_->setFont(small);
    texts->addWidget(deliveryTitle_);
    texts->addWidget(deliveryHint_);
    fieldRow->addLayout(texts, 1);
    deliveryValue_ = plainLabel(u"emphasis"_s, delivery_);
    deliveryValue_->setObjectName(u"deliveryValue"_s);
    fieldRow->addWidget(deliveryValue_);
    // The same for the texts. The clear button made below keeps its own mouse events, so clicking
    // it clears the time and does not open the picker.
    for (QLabel* l : {deliveryTitle_, deliveryHint_, deliveryValue_}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    clearDelivery_ = new QToolButton(delivery_);
    clearDelivery_->setObjectName(u"deliveryClear"_s);
    clearDelivery_->setFont(theme::iconFont(18));
    clearDelivery_->setText(QString(QChar(icons::close)));
    clearDelivery_->setAutoRaise(true);
    fieldRow->addWidget(clearDelivery_);
    body->addWidget(delivery_);
    body->addStretch(1);
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);

    const DialogActionRow actions = dialogActionRow(this, u"confirmOrder"_s);
    cancel_ = actions.cancel;
    confirm_ = actions.primary;
    column->addLayout(actions.row);
    connect(delivery_, &QPushButton::clicked, this, [this] { chooseDelivery(); });
    connect(clearDelivery_, &QToolButton::clicked, this, [this] { setDeliveryAt(std::nullopt); });
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    // The result is a valid map even with an empty note, which tells confirming apart from closing
    // without a result. "deliveryAt" is put in only when a time is set; its absence means none was
    // asked for.
    connect(confirm_, &QPushButton::clicked, this, [this] {
        QVariantMap result{{u"note"_s, note_->toPlainText()}};
        if (deliveryAt_) result.insert(u"deliveryAt"_s, *deliveryAt_);
        closeDialog(result);
    });
    retranslate();
    setDeliveryAt(std::nullopt);
}

void SupplierCatalogConfirmContent::retranslate() {
    title_->setText(suppliers_texts::catalogConfirmTitle());
    subtitle_->setText(suppliers_texts::catalogConfirmSubtitle());
    totalLabel_->setText(suppliers_texts::catalogTotal());
    noteLabel_->setText(suppliers_texts::catalogNoteLabel());
    deliveryTitle_->setText(suppliers_texts::catalogDeliveryLabel());
    deliveryHint_->setText(suppliers_texts::catalogDeliveryOptional());
    clearDelivery_->setToolTip(suppliers_texts::catalogDeliveryClear());
    cancel_->setText(suppliers_texts::catalogCancel());
    confirm_->setText(suppliers_texts::catalogConfirm());
    // Runs last to rewrite the value text, which is a translated prompt while no time is set. The
    // argument is passed by value, so storing it back keeps the time.
    setDeliveryAt(deliveryAt_);
}

// The one place that writes deliveryAt_. Nullopt brings back the prompt and hides the clear
// button, as there is nothing to clear.
void SupplierCatalogConfirmContent::setDeliveryAt(std::optional<QDateTime> at) {
    deliveryAt_ = std::move(at);
    deliveryValue_->setText(deliveryAt_ ? format::formatDateTime(*deliveryAt_)
                                        : suppliers_texts::catalogDeliveryPick());
    clearDelivery_->setVisible(deliveryAt_.has_value());
}

// Reads the labels rather than lines_, so it gives what was put on screen, formatting included.
QList<QStringList> SupplierCatalogConfirmContent::lineTexts() const {
    QList<QStringList> out;
    for (const QList<QLabel*>& row : rows_) out << QStringList{row[0]->text(), row[1]->text(), row[2]->text()};
    return out;
}

QString SupplierCatalogConfirmContent::totalsText() const { return totals_->text(); }

// A second click while a picker is open does nothing; runChoice frees the flag when the day is
// dismissed or the time question ends.
void SupplierCatalogConfirmContent::chooseDelivery() {
    if (choosing_) return;
    spawn(runChoice(this), this);
}

// Static, with a guarded pointer held in the coroutine's own frame: the content may be destroyed
// during a wait, and the pointer then turns null instead of dangling. After every co_await, self
// has to be checked before any member is touched.
QCoro::Task<void> SupplierCatalogConfirmContent::runChoice(QPointer<SupplierCatalogConfirmContent> self) {
    self->choosing_ = true;
    const QDateTime now = OverlayHost::clockFor(self).now().toLocalTime();
    const QDate today = now.date();
    QWidget* anchor = self->anchor() ? self->anchor() : self.data();
    auto pickingDay = pickDate(anchor, today, today, QDate(today.year() + 1, 1, 1));
    const std::optional<QDate> day = co_await std::move(pickingDay);
    // A content that is gone or already closed needs no further question, and its flag no longer
    // matters.
    if (!self || self->hasClosed()) co_return;
    // Dismissing the day leaves an earlier delivery time as it was and allows a new attempt.
    if (!day) {
        self->choosing_ = false;
        co_return;
    }
    // Asked again: what the dialog was opened over may have gone while the day was picked.
    anchor = self->anchor() ? self->anchor() : self.data();
    // Proposes one hour after the moment the field was clicked. Only the time of day is passed, so
    // 23:30 proposes 00:30, and the day picked before is not moved.
    auto pickingTime = pickTime(anchor, now.addSecs(3600).time(), suppliers_texts::catalogTimeTitle(),
                                suppliers_texts::catalogCancel());
    const std::optional<QTime> time = co_await std::move(pickingTime);
    if (!self || self->hasClosed()) co_return;
    self->choosing_ = false;
    // Hour and minute are kept and seconds dropped: 14:35:20 becomes 14:35:00. Dismissing the time
    // picker does not discard the day.
    self->setDeliveryAt(QDateTime(*day, time ? QTime(time->hour(), time->minute()) : QTime(12, 0)));
}

// The host is looked up before the content is created, so a null return leaves no widget without
// an owner.
OverlayDialog* openSupplierCatalogConfirmDialog(QWidget* context, QList<CatalogProduct> lines, SupplierCatalogCart cart,
                                                QString totals) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* content = new SupplierCatalogConfirmContent(std::move(lines), std::move(cart), std::move(totals));
    return host->open(content, {.width = 560, .maxWidth = 560});
}

QCoro::Task<std::optional<SupplierCatalogOrderChoice>> showSupplierCatalogConfirmDialog(QWidget* context,
                                                                                        QList<CatalogProduct> lines,
                                                                                        SupplierCatalogCart cart,
                                                                                        QString totals) {
    QPointer<OverlayDialog> dialog =
        openSupplierCatalogConfirmDialog(context, std::move(lines), std::move(cart), std::move(totals));
    if (!dialog) co_return std::nullopt;
    const QVariant result = co_await dialog->result();
    // An invalid value means the dialog closed without confirming. This has to be tested before
    // toMap, which would turn it into an empty map and so into an order without a note.
    if (!result.isValid()) co_return std::nullopt;
    const QVariantMap map = result.toMap();
    SupplierCatalogOrderChoice choice{.note = map.value(u"note"_s).toString()};
    // A missing key leaves deliveryAt empty; reading it regardless would store an invalid time
    // that looks like a chosen one.
    if (map.contains(u"deliveryAt"_s)) choice.deliveryAt = map.value(u"deliveryAt"_s).toDateTime();
    co_return choice;
}
