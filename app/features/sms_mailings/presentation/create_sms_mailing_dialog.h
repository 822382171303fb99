#pragma once
// The dialog that sends one SMS template to chosen clients, now or at a planned time, and the
// row of the shop's client folders above its recipients.
#include "core/state/subscription.h"
#include "features/sms_mailings/data/mailing_common.h"
#include "features/sms_mailings/data/sms_models.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class ProviderContainer;
class QHBoxLayout;

namespace mailings {

// Completes with the id of the mailing created, or nothing when the dialog was closed without
// sending.
QCoro::Task<std::optional<qint64>> showCreateSmsMailingDialog(QWidget* context, ProviderContainer& container,
                                                              std::optional<SmsTemplate> initialTemplate);

// One scrolling row of choice chips: "Barchasi" (no folder), then each folder of the shop as
// "<icon> <name> <count>". It keeps no choice of its own: the dialog stores what onSelect gives
// (a tap on the chosen chip gives it again) and passes it back with setSelectedFolderId. Takes
// no space while the folders load, or when the shop has none.
class FolderChips : public QWidget {
    Q_OBJECT
public:
    FolderChips(ProviderContainer& container, qint64 shopId, std::optional<qint64> selectedFolderId,
                std::function<void(std::optional<qint64>)> onSelect, QWidget* parent = nullptr);
    ~FolderChips() override;

    void setSelectedFolderId(std::optional<qint64> folderId);
    std::optional<qint64> selectedFolderId() const { return selected_; }
    // The chips in order, "Barchasi" first; empty while nothing shows.
    QList<AppButton*> chips() const { return chips_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void syncChecks();

    ProviderContainer& container_;
    qint64 shopId_;
    std::optional<qint64> selected_;
    std::function<void(std::optional<qint64>)> onSelect_;
    QList<MailingFolder> folders_;
    QList<AppButton*> chips_;
    QWidget* row_ = nullptr;
    QHBoxLayout* rowLayout_ = nullptr;
    Subscriptions subscriptions_;
};

// A folder chip's caption: its icon text when it has one, its name, its client count when known.
QString folderChipCaption(const MailingFolder& folder);

}  // namespace mailings
