/*
 * Finds the one business of a client that a record should go to, asking the user only when the
 * data leaves a choice. The resolver tries the preferred business, then the chooser when there are
 * two or more, then the single entry. The chooser builds a row per business, and a click closes
 * the dialog with that id as its result. An empty answer stands for both "nothing to choose" and
 * "dismissed".
 */
#include "features/client_profile/presentation/client_extras_dialogs.h"

#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

QCoro::Task<std::optional<qint64>> resolveClientShopId(QWidget* context, std::optional<ClientInfo> info) {
    if (!info || !info->isBexloraUser || info->bexloraUserShops.isEmpty()) co_return std::nullopt;
    // A reference into info is good across the co_await below, because info is a by-value
    // parameter and lives in the coroutine frame.
    const QList<BexloraUserShop>& shops = info->bexloraUserShops;
    // Without this check an unset preference would equal a business with no id. A preferred id
    // that is not in the list falls through to the choice below.
    if (info->preferredTransactionShopId)
        for (const BexloraUserShop& s : shops)
            if (s.id == info->preferredTransactionShopId) co_return s.id;
    if (shops.size() >= 2) co_return co_await pickClientBusiness(context, shops);
    co_return shops.first().id;
}

QCoro::Task<std::optional<qint64>> pickClientBusiness(QWidget* context, QList<BexloraUserShop> shops,
                                                      std::optional<qint64> selectedId) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    auto* content = new QWidget;
    content->setObjectName(u"businessChooser"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel* title = plainLabel(u"dialogTitle"_s, content);
    title->setText(l10n::tr(u"На какой бизнес записать?", u"Qaysi biznesga yozilsin?"));
    QLabel* line = plainLabel(u"secondary"_s, content, true);
    line->setText(l10n::tr(u"У этого клиента несколько бизнесов. Выберите, на какой из них записать транзакцию.",
                           u"Bu mijoz bir nechta biznesga ega. Tranzaksiya qaysi biznesiga yozilishini tanlang."));
    column->addWidget(title);
    column->addWidget(line);
    OverlayDialog* dialog = host->open(content, {.width = 420});
    for (const BexloraUserShop& shop : shops) {
        if (!shop.id) continue;
        QString text = QString(QChar(0x2302)) + u"  "_s + shop.name.value_or(u"—"_s);
        // The row has an id here, so an unset selectedId marks nothing.
        if (shop.id == selectedId) text += u"  ✓"_s;
        auto* row = new AppButton(text, AppButton::Variant::Outlined, content);
        row->setObjectName(u"business_"_s + QString::number(*shop.id));
        const qint64 id = *shop.id;
        QObject::connect(row, &QPushButton::clicked, dialog, [dialog, id] { dialog->done(QVariant::fromValue(id)); });
        column->addWidget(row);
    }
    const QVariant result = co_await dialog->result();
    // A click stores an id in the result, so an invalid variant means that no business was picked.
    if (!result.isValid()) co_return std::nullopt;
    co_return result.toLongLong();
}
