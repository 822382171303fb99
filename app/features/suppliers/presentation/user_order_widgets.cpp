/*
 * Opening an order finds the overlay host for the context widget, builds the content from the
 * order and hands it to the host as a dialog; the coroutine variant also waits for the dialog's
 * result. The content keeps title, status badge and buttons fixed and puts the details and the
 * items table in a scrolling body between them. Texts are read from the order once, while
 * building, so a changed order needs a new dialog. The badge alone handles a language change here,
 * by looking its label up again.
 */
#include "features/suppliers/presentation/user_order_widgets.h"

#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/supplier_widgets.h"
#include "theme/app_colors.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

QColor userOrderWaitingColor() { return QColor(0xFE813A); }
QColor userOrderAcceptedColor() { return AppColors::info(); }

// Matches the status exactly, case included. Anything else, an empty string too, is shown as
// waiting, so a status added to the service needs its own line here.
UserOrderStatusLook userOrderStatusLook(const QString& status) {
    if (status == u"accepted") return {l10n::tr(u"Принят", u"Qabul qilingan"), userOrderAcceptedColor()};
    if (status == u"fulfilled") return {l10n::tr(u"Выполнен", u"Bajarilgan"), AppColors::positive()};
    if (status == u"rejected") return {l10n::tr(u"Отклонён", u"Rad etilgan"), AppColors::errorColor()};
    if (status == u"cancelled") return {l10n::tr(u"Отменён", u"Bekor qilingan"), AppColors::errorColor()};
    return {l10n::tr(u"В ожидании", u"Kutilmoqda"), userOrderWaitingColor()};
}

// The look is computed from the parameter because the base class is built before status_ is set.
// status_ keeps the raw value, since a translated label could not be turned back into a status.
UserOrderStatusBadge::UserOrderStatusBadge(const QString& status, QWidget* parent)
    : StatusChip(userOrderStatusLook(status).label, userOrderStatusLook(status).color, std::nullopt, parent),
      status_(status) {
    setObjectName(u"userOrderStatusBadge"_s);
}

void UserOrderStatusBadge::changeEvent(QEvent* event) {
    // Only the label is refreshed, as the status, and so the choice of colour, stays the same.
    if (event->type() == QEvent::LanguageChange) setLabel(userOrderStatusLook(status_).label);
    StatusChip::changeEvent(event);
}

// Builds one grid for heads, lines and total, so that the columns line up. Lines start at grid row
// 2: with three items they take rows 2 to 4, the second divider row 5 and the total row 6.
UserOrderItemsTable::UserOrderItemsTable(const UserOrder& order, QWidget* parent) : QWidget(parent) {
    setObjectName(u"userOrderItems"_s);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    // The name column takes 5 of 13 parts of the spare width; the three number columns share the
    // rest.
    const int flex[] = {5, 2, 3, 3};
    for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, flex[c]);
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    const QStringList heads{l10n::tr(u"Товар", u"Mahsulot"), l10n::tr(u"Кол-во", u"Miqdor"), l10n::tr(u"Цена", u"Narx"),
                            l10n::tr(u"Сумма", u"Summa")};
    for (int c = 0; c < 4; ++c) {
        QLabel* head = plainLabel(u"columnHead"_s, this);
        head->setText(heads[c]);
        grid->addWidget(head, 0, c, c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : right);
    }
    grid->addWidget(dividerLine(this), 1, 0, 1, 4);

    // One currency needs no code on every line: the total says it.
    const bool codes = order.currencyTotals().size() >= 2;
    int row = 2;
    for (qsizetype i = 0; i < order.items.size(); ++i, ++row) {
        const UserOrderItem& it = order.items[i];
        // In a mixed order a line shows its own currency, or the order's when it has none, or no
        // code when both are missing. With a single currency the code stays empty.
        const QString code = codes ? it.currencyCode.value_or(order.currencyCode.value_or(QString())) : QString();
        auto* nameBox = new QWidget(this);
        auto* nameColumn = new QVBoxLayout(nameBox);
        nameColumn->setContentsMargins(0, 0, 0, 0);
        nameColumn->setSpacing(2);
        QLabel* name = wrappedTextLabel({}, nameBox);
        // Printed numbers start at 1, and a missing name becomes a dash, so the line keeps its
        // place.
        name->setText(QString::number(i + 1) + u". "_s + it.name.value_or(u"—"_s));
        nameColumn->addWidget(name);
        if (it.isWholesale) {
            QLabel* wholesale = plainLabel({}, nameBox);
            wholesale->setObjectName(u"wholesaleNote"_s);
            wholesale->setText(l10n::tr(u"По оптовой цене", u"Ulgurji narxda"));
            QFont small = wholesale->font();
            small.setPixelSize(12);
            wholesale->setFont(small);
            // QLabel draws plain text in the WindowText role; changing a copy of the palette
            // leaves its other colours alone.
            QPalette blue = wholesale->palette();
            blue.setColor(QPalette::WindowText, userOrderAcceptedColor());
            wholesale->setPalette(blue);
            nameColumn->addWidget(wholesale);
        }
        grid->addWidget(nameBox, row, 0);
        QLabel* quantity = plainLabel({}, this);
        // The money format is used without a currency code for the quantity. trimmed() removes the
        // space left over when the unit is missing.
        quantity->setText((format::formatMoney(it.quantity) + u' ' + it.unitName.value_or(QString())).trimmed());
        QLabel* price = plainLabel(u"secondary"_s, this);
        // A missing price or line total is shown as zero. The sum is the order's own figure and is
        // not worked out from quantity and price.
        price->setText(format::formatMoney(it.price.value_or(0), code));
        QLabel* sum = plainLabel(u"strong"_s, this);
        sum->setText(format::formatMoney(it.lineTotal.value_or(0), code));
        grid->addWidget(quantity, row, 1, right);
        grid->addWidget(price, row, 2, right);
        grid->addWidget(sum, row, 3, right);
        // lineTexts() returns the texts in this order: name, quantity, price, sum. The wholesale
        // note is not among them.
        lines_ << QList<QLabel*>{name, quantity, price, sum};
    }
    // The divider takes the row after the last item, and the increment moves the total to the one
    // below.
    grid->addWidget(dividerLine(this), row++, 0, 1, 4);
    QLabel* totalTitle = plainLabel(u"heavy"_s, this);
    totalTitle->setText(l10n::tr(u"Итого", u"Jami"));
    grid->addWidget(totalTitle, row, 0);
    total_ = plainLabel(u"heavy"_s, this);
    total_->setObjectName(u"userOrderTotal"_s);
    total_->setText(order.totalText());
    // Spans the three number columns, which gives a total in several currencies more room while
    // its right edge still meets the sums.
    grid->addWidget(total_, row, 1, 1, 3, right);
}

// Lines count from 0 here, though the printed numbers start at 1. An index out of range, negative
// included, gives an empty list.
QStringList UserOrderItemsTable::lineTexts(int line) const {
    QStringList out;
    if (line < 0 || line >= lines_.size()) return out;
    for (const QLabel* l : lines_.at(line)) out << l->text();
    return out;
}

QString UserOrderItemsTable::totalText() const { return total_->text(); }

namespace {

// Asks for the whole height of what it holds: the window's height caps the dialog, and only then
// does the body scroll.
class UserOrderScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // The base class limits its hint to a modest size whatever it holds, which would make a long
    // order scroll even in a tall window.
    QSize sizeHint() const override {
        const QSize base = QScrollArea::sizeHint();
        // Until setWidget() is called there is nothing to measure.
        if (!widget()) return base;
        // The dialog is 560 wide: 512 inside its padding, less the bar.
        const int w = 512 - verticalScrollBar()->sizeHint().width();
        // Wrapped labels grow taller as they get narrower, so the height is asked for at the real
        // width: with a bar 14 wide that is 512 - 14 = 498. heightForWidth() returns -1 when
        // height does not depend on width, and then the plain size hint is used. The 2 extra
        // pixels leave a little slack.
        const int forWidth = widget()->heightForWidth(w);
        return {base.width(), (forWidth > 0 ? forWidth : widget()->sizeHint().height()) + 2};
    }
};

class UserOrderContent : public DialogContent {
public:
    UserOrderContent(const UserOrderActions& actions, const UserOrder& order, const QString& title,
                     const UserOrderHeader& header) {
        setObjectName(u"userOrderDialog"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        auto* head = new QHBoxLayout;
        QLabel* titleLabel = plainLabel(u"dialogTitle"_s, this, true);
        titleLabel->setText(title);
        head->addWidget(titleLabel, 1);
        head->addWidget(new UserOrderStatusBadge(order.status, this), 0, Qt::AlignVCenter);
        column->addLayout(head);

        scroll_ = new UserOrderScroll(this);
        scroll_->setObjectName(u"userOrderScroll"_s);
        scroll_->setProperty("role", u"clearScroll"_s);
        scroll_->setFrameShape(QFrame::NoFrame);
        // Makes the body follow the viewport's width, so long texts wrap. This matters because the
        // horizontal bar is switched off.
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        body_ = new QWidget(scroll_);
        body_->setObjectName(u"userOrderBody"_s);
        auto* rows = new QVBoxLayout(body_);
        rows->setContentsMargins(0, 0, 4, 0);
        rows->setSpacing(10);
        // The header is optional twice over: the function may be empty, or it may return null, and
        // in both cases no row is added.
        if (header)
            if (QWidget* h = header(body_)) rows->addWidget(h);
        // Without a colour the row passes nullopt on and leaves the choice to InfoRow.
        const auto row = [&](const QString& label, const QString& value, std::optional<QColor> color = std::nullopt) {
            rows->addWidget(new InfoRow(label, value, color, body_));
        };
        row(l10n::tr(u"Заказ", u"Buyurtma"), order.id ? u"#"_s + QString::number(*order.id) : u"—"_s);
        row(l10n::tr(u"Дата", u"Sana"), format::formatDateTime(order.createdAt));
        // An empty delivery time or note is treated like a missing one, so no label appears
        // without a value.
        if (order.deliveryAt && !order.deliveryAt->isEmpty())
            row(l10n::tr(u"Время доставки", u"Yetkazib berish vaqti"), formatDateText(order.deliveryAt));
        if (order.note && !order.note->isEmpty()) row(l10n::tr(u"Комментарий", u"Izoh"), *order.note);
        if (order.receivedAt)
            row(l10n::tr(u"Оприходовано на склад", u"Omborga kirim qilingan"), format::formatDateTime(order.receivedAt),
                AppColors::positive());
        rows->addSpacing(6);
        rows->addWidget(new UserOrderItemsTable(order, body_));
        rows->addStretch(1);
        // Called once the body's layout is filled, because a scroll area needs the layout in place
        // for the content to be shown. The scroll area takes ownership of the body.
        scroll_->setWidget(body_);
        // The only stretching item in the column, so spare or missing height goes to the body
        // while title and buttons stay in view.
        column->addWidget(scroll_, 1);

        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        // The callback receives this content widget and its buttons are placed in the order
        // returned, left of the close button. An empty callback leaves just the close button.
        if (actions)
            for (QWidget* w : actions(this)) buttons->addWidget(w);
        auto* close = new AppButton(l10n::tr(u"Закрыть", u"Yopish"), AppButton::Variant::Text, this);
        close->setObjectName(u"userOrderClose"_s);
        connect(close, &QPushButton::clicked, this, [this] { closeDialog(); });
        buttons->addWidget(close);
        column->addLayout(buttons);
    }

private:
    UserOrderScroll* scroll_;
    QWidget* body_;
};

}  // namespace

// Returns null when the context has no overlay host. The content is built only after that check,
// so neither callback runs in that case.
OverlayDialog* openUserOrderDialog(QWidget* context, const UserOrderActions& actions, const UserOrder& order,
                                   const QString& title, const UserOrderHeader& header) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    // The width is tied to the 512 in UserOrderScroll::sizeHint(); changing one without the other
    // makes the body measure its height at the wrong width.
    return host->open(new UserOrderContent(actions, order, title, header), {.width = 560, .maxWidth = 560});
}

// The arguments are taken by value because a coroutine may outlive the caller's variables. The
// context is used only before the first suspension, so it may go away while the dialog is open.
QCoro::Task<void> showUserOrderDialog(QWidget* context, UserOrderActions actions, UserOrder order, QString title,
                                      UserOrderHeader header) {
    QPointer<OverlayDialog> dialog = openUserOrderDialog(context, actions, order, title, header);
    // With no host there is no dialog to wait for, and the task finishes at once.
    if (!dialog) co_return;
    (void)co_await dialog->result();
}
