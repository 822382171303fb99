#include "features/sms_mailings/presentation/create_sms_mailing_dialog.h"

#include "core/state/container.h"
#include "features/sms_mailings/presentation/mailing_widgets.h"
#include "features/sms_mailings/sms_mailings_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/icon_widget.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mailings {

QString folderChipCaption(const MailingFolder& folder) {
    QStringList parts;
    if (folder.icon && !folder.icon->isEmpty()) parts << *folder.icon;
    parts << folder.name.value_or(QString());
    if (folder.clientsCount) parts << QString::number(*folder.clientsCount);
    return parts.join(u' ');
}

// ---- FolderChips

FolderChips::FolderChips(ProviderContainer& container, qint64 shopId, std::optional<qint64> selectedFolderId,
                         std::function<void(std::optional<qint64>)> onSelect, QWidget* parent)
    : QWidget(parent),
      container_(container),
      shopId_(shopId),
      selected_(selectedFolderId),
      onSelect_(std::move(onSelect)) {
    setObjectName(u"folderChips"_s);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"folderChipsScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setProperty("role", u"clearScroll"_s);
    row_ = new QWidget(scroll);
    rowLayout_ = new QHBoxLayout(row_);
    rowLayout_->setContentsMargins(0, 2, 0, 2);
    rowLayout_->setSpacing(8);
    scroll->setWidget(row_);
    outer->addWidget(scroll);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    subscriptions_ += container_.listen(mailingFoldersProvider(shopId_), [this] { rebuild(); });
    rebuild();
}

FolderChips::~FolderChips() = default;

void FolderChips::setSelectedFolderId(std::optional<qint64> folderId) {
    selected_ = folderId;
    syncChecks();
}

void FolderChips::rebuild() {
    const AsyncValue<QList<MailingFolder>> value = container_.read(mailingFoldersProvider(shopId_));
    // While they load, or when the shop has none (a failure reads as none): no row at all.
    folders_ = value.isLoading() && !value.hasValue() ? QList<MailingFolder>() : value.valueOr({});
    while (QLayoutItem* item = rowLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    chips_.clear();
    setVisible(!folders_.isEmpty());
    if (folders_.isEmpty()) return;
    rowLayout_->addWidget(new IconWidget(
        icons::list, 20, [] { return mutedColor(); }, row_));
    const auto addChip = [this](const QString& caption, std::optional<qint64> id) {
        auto* chip = new AppButton(caption, AppButton::Variant::Chip, row_);
        chip->setObjectName(id ? u"folderChip%1"_s.arg(*id) : u"folderChipAll"_s);
        chip->setProperty("folderId", id ? QVariant(*id) : QVariant());
        connect(chip, &QAbstractButton::clicked, this, [this, id] {
            // The chip's own toggle is undone: only the dialog's choice decides what is ticked.
            syncChecks();
            if (onSelect_) onSelect_(id);
        });
        rowLayout_->addWidget(chip);
        chips_ << chip;
    };
    addChip(l10n::tr(u"Все", u"Barchasi"), std::nullopt);
    for (const MailingFolder& folder : folders_) addChip(folderChipCaption(folder), folder.id);
    rowLayout_->addStretch(1);
    syncChecks();
    // Tall enough for the chips and, when they overflow, the scroll bar under them.
    if (auto* scroll = findChild<QScrollArea*>()) {
        int chipHeight = 0;
        for (AppButton* chip : chips_) chipHeight = std::max(chipHeight, chip->sizeHint().height());
        const QMargins m = rowLayout_->contentsMargins();
        setFixedHeight(chipHeight + m.top() + m.bottom() + scroll->horizontalScrollBar()->sizeHint().height());
    }
}

void FolderChips::syncChecks() {
    for (AppButton* chip : chips_) {
        const QVariant id = chip->property("folderId");
        chip->setChecked(id.isValid() ? selected_ == id.toLongLong() : !selected_.has_value());
    }
}

void FolderChips::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && !chips_.isEmpty())
        chips_.first()->setText(l10n::tr(u"Все", u"Barchasi"));
    QWidget::changeEvent(event);
}

}  // namespace mailings
