#pragma once
// A page's band of its writes whose answer was lost and whose check failed (see
// core/storage/unsettled_writes.h): each names what was sent and when, and can be checked against
// the service again or dropped. A check that settles it (found, or shown not to be there) takes
// it off the band and says which. Hidden while there is none. It follows the family's kept
// entries (keptWritesProvider), so an entry kept by any form shows at once.
#include "core/network/settled_write.h"
#include "core/state/subscription.h"
#include "core/storage/unsettled_writes.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include "shared/widgets/warning_band.h"

#include <qcoro/qcorotask.h>

#include <functional>

class AppButton;
class ProviderContainer;
class QLabel;
class QVBoxLayout;

class UnsettledWritesBand : public WarningBand {
    Q_OBJECT
public:
    // check asks the service whether the entry's record is there.
    using Check = std::function<QCoro::Task<WriteState>(UnsettledWrite)>;
    UnsettledWritesBand(ProviderContainer& container, QString family, Check check, QWidget* parent = nullptr);

    QLabel* title() const { return title_; }
    QList<QLabel*> rowLabels() const { return labels_; }
    QList<AppButton*> checkButtons() const { return checks_; }
    QList<AppButton*> dropButtons() const { return drops_; }

signals:
    // An entry was settled: the page's list may hold a record it did not show.
    void settled(WriteState state);

protected:
    void changeEvent(QEvent* event) override;

private:
    void reload();
    void rebuild();
    QCoro::Task<> checkEntry(UnsettledWrite write);
    QCoro::Task<> dropEntry(UnsettledWrite write);

    ProviderContainer& container_;
    QString family_;
    Check check_;
    QList<UnsettledWrite> writes_;
    Subscription kept_;
    QSet<QString> busy_;
    QLabel* title_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QList<QWidget*> rowWidgets_;
    QList<QLabel*> labels_;
    QList<AppButton*> checks_;
    QList<AppButton*> drops_;
};
