#pragma once
// The shop's Telegram group for sellers' actions: its status, connecting it through a link the
// bot gives (opened in Telegram), and unlinking it. Used by the seller-activity page and the
// account settings. It loads on creation and again, silently, whenever the program becomes
// active (the user comes back from Telegram); a failed reload keeps what it showed.
#include "features/seller_activity/data/seller_activity_models.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class CardFrame;
class IconWidget;
class ProviderContainer;
class QFrame;
class QLabel;
class QToolButton;
class Spinner;

namespace seller_activity {

class SellerActivityGroupSection : public QWidget {
    Q_OBJECT
public:
    SellerActivityGroupSection(ProviderContainer& container, qint64 shopId, QWidget* parent = nullptr);

    qint64 shopId() const { return shopId_; }
    bool isBusy() const { return busy_; }
    bool isLoading() const { return loading_; }
    const std::optional<SellerActivityGroupStatus>& status() const { return status_; }

    void reload(bool silent = false);

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> load(bool silent);
    QCoro::Task<void> connectGroup();
    QCoro::Task<void> unlinkGroup();
    // Opens a Telegram link: the app link only with the scheme tg, the web link only over https.
    bool launch(const QString& link, QStringView scheme);
    void setBusy(bool busy);
    void render();
    void retranslate();
    void restyle();

    ProviderContainer& container_;
    const qint64 shopId_;
    std::optional<SellerActivityGroupStatus> status_;
    bool loading_ = true;
    bool busy_ = false;
    bool connecting_ = false;
    bool error_ = false;
    bool comingSoon_ = false;
    quint64 loadGeneration_ = 0;  // only the latest load's answer is shown

    Spinner* spinner_ = nullptr;
    CardFrame* soonCard_ = nullptr;
    QLabel* soonText_ = nullptr;
    CardFrame* errorCard_ = nullptr;
    QLabel* errorText_ = nullptr;
    AppButton* retry_ = nullptr;
    CardFrame* card_ = nullptr;
    IconWidget* headerIcon_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QLabel* description_ = nullptr;
    IconWidget* statusIcon_ = nullptr;
    QLabel* statusTitle_ = nullptr;
    QLabel* chatTitle_ = nullptr;
    QLabel* linkedAt_ = nullptr;
    QFrame* botNote_ = nullptr;
    QLabel* botNoteText_ = nullptr;
    AppButton* connect_ = nullptr;
    AppButton* connectOther_ = nullptr;
    AppButton* unlink_ = nullptr;
    QLabel* hint_ = nullptr;
};

}  // namespace seller_activity
