#include "features/suppliers/presentation/user_order_widgets.h"

#include "features/suppliers/presentation/supplier_widgets.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "theme/app_colors.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

QColor userOrderWaitingColor() { return QColor(0xFE813A); }
QColor userOrderAcceptedColor() { return AppColors::info(); }

UserOrderStatusLook userOrderStatusLook(const QString& status) {
    if (status == u"accepted") return {l10n::tr(u"Принят", u"Qabul qilingan"), userOrderAcceptedColor()};
    if (status == u"fulfilled") return {l10n::tr(u"Выполнен", u"Bajarilgan"), AppColors::positive()};
    if (status == u"rejected") return {l10n::tr(u"Отклонён", u"Rad etilgan"), AppColors::errorColor()};
    if (status == u"cancelled") return {l10n::tr(u"Отменён", u"Bekor qilingan"), AppColors::errorColor()};
    return {l10n::tr(u"В ожидании", u"Kutilmoqda"), userOrderWaitingColor()};
}

UserOrderStatusBadge::UserOrderStatusBadge(const QString& status, QWidget* parent)
    : StatusChip(userOrderStatusLook(status).label, userOrderStatusLook(status).color, std::nullopt, parent),
      status_(status) {
    setObjectName(u"userOrderStatusBadge"_s);
}

void UserOrderStatusBadge::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) setLabel(userOrderStatusLook(status_).label);
    StatusChip::changeEvent(event);
}

namespace {

QString userOrderQuantity(double q) { return format::formatMoney(q); }

class UserOrderContent : public DialogContent {
public:
    UserOrderContent(const UserOrderActions& actions, const UserOrder& order, const QString& title,
                     const UserOrderHeader& header) {
        setObjectName(u"userOrderDialog"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        auto* head = new QHBoxLayout;
        QLabel* titleLabel = plainLabel(u"dialogTitle"_s, this, true);
        titleLabel->setText(title);
        head->addWidget(titleLabel, 1);
        head->addWidget(new UserOrderStatusBadge(order.status, this), 0, Qt::AlignVCenter);
        column->addLayout(head);
        if (header)
            if (QWidget* h = header(this)) column->addWidget(h);

        const auto row = [&](const QString& label, const QString& value, std::optional<QColor> color = std::nullopt) {
            column->addWidget(new InfoRow(label, value, color, this));
        };
        row(l10n::tr(u"Заказ", u"Buyurtma"), order.id ? u"#"_s + QString::number(*order.id) : u"—"_s);
        row(l10n::tr(u"Дата", u"Sana"), format::formatDateTime(order.createdAt));
        if (order.deliveryAt && !order.deliveryAt->isEmpty())
            row(l10n::tr(u"Время доставки", u"Yetkazib berish vaqti"), formatDateText(order.deliveryAt));
        if (order.note && !order.note->isEmpty()) row(l10n::tr(u"Комментарий", u"Izoh"), *order.note);
        if (order.receivedAt)
            row(l10n::tr(u"Оприходовано на склад", u"Omborga kirim qilingan"), format::formatDateTime(order.receivedAt),
                AppColors::positive());

        auto* items = new QTableWidget(int(order.items.size()), 4, this);
        items->setObjectName(u"userOrderItems"_s);
        items->setHorizontalHeaderLabels({l10n::tr(u"Товар", u"Mahsulot"), l10n::tr(u"Кол-во", u"Soni"),
                                          l10n::tr(u"Цена", u"Narx"), l10n::tr(u"Сумма", u"Summa")});
        items->verticalHeader()->hide();
        items->setEditTriggers(QAbstractItemView::NoEditTriggers);
        items->setSelectionMode(QAbstractItemView::NoSelection);
        items->setFocusPolicy(Qt::NoFocus);
        items->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < 4; ++c) items->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
        for (int r = 0; r < order.items.size(); ++r) {
            const UserOrderItem& it = order.items[r];
            const QString code = it.currencyCode.value_or(order.currencyCode.value_or(QString()));
            const QString quantity = userOrderQuantity(it.quantity) +
                                     (it.unitName && !it.unitName->isEmpty() ? u' ' + *it.unitName : QString());
            const QStringList cells{it.name.value_or(u"—"_s), quantity,
                                    it.price ? format::formatMoney(*it.price, code) : u"—"_s,
                                    it.lineTotal ? format::formatMoney(*it.lineTotal, code) : u"—"_s};
            for (int c = 0; c < 4; ++c) {
                auto* cell = new QTableWidgetItem(cells[c]);
                if (c > 0) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                items->setItem(r, c, cell);
            }
        }
        const int rowHeight = items->verticalHeader()->defaultSectionSize();
        items->setFixedHeight(items->horizontalHeader()->sizeHint().height() + 4 +
                              rowHeight * int(std::min<qsizetype>(order.items.size(), 8)));
        column->addWidget(items);

        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        if (actions)
            for (QWidget* w : actions(this)) buttons->addWidget(w);
        auto* close = new AppButton(l10n::tr(u"Закрыть", u"Yopish"), AppButton::Variant::Text, this);
        close->setObjectName(u"userOrderClose"_s);
        connect(close, &QPushButton::clicked, this, [this] { closeDialog(); });
        buttons->addWidget(close);
        column->addLayout(buttons);
    }
};

}  // namespace

OverlayDialog* openUserOrderDialog(QWidget* context, const UserOrderActions& actions, const UserOrder& order,
                                   const QString& title, const UserOrderHeader& header) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    return host->open(new UserOrderContent(actions, order, title, header), {.width = 560, .maxWidth = 560});
}

QCoro::Task<void> showUserOrderDialog(QWidget* context, UserOrderActions actions, UserOrder order, QString title,
                                      UserOrderHeader header) {
    QPointer<OverlayDialog> dialog = openUserOrderDialog(context, actions, order, title, header);
    if (!dialog) co_return;
    (void)co_await dialog->result();
}
