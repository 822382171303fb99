#pragma once
// One request of a return between two businesses: what was proposed, by whom, in which state,
// and the answers and follow-ups the service lets this shop give. Every write goes through the
// shop's ReturnsService; a write whose outcome stayed unknown locks the page until it is left.
#include "core/state/subscription.h"
#include "router/back_request.h"
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppButton;
class ProgressLine;
class ProviderContainer;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class ReturnErrorBox;
class ReturnPageHeader;
class ReturnsService;
struct RouteMatch;

QWidget* buildLinkedReturnPage(ProviderContainer& container, const RouteMatch& match);

class LinkedReturnPage : public QWidget, public BackRequestHandler {
    Q_OBJECT
public:
    // id: the request; none when the route's id was no decimal integer (nothing is asked then).
    LinkedReturnPage(ProviderContainer& container, std::optional<qint64> id, QWidget* parent = nullptr);
    ~LinkedReturnPage() override;

    std::optional<qint64> requestId() const { return id_; }
    bool isBusy() const { return busy_; }
    bool isLocked() const { return locked_; }
    QString errorText() const { return error_.value_or(QString()); }
    // The loaded request; null before the first load succeeded.
    std::shared_ptr<const Json> request() const { return request_; }

    // The kind of return the request is for this shop, and the right its answers need.
    QString ownKind() const;
    QString requiredRight() const;
    bool actionAvailable(const QString& action) const;

    ReturnPageHeader* header() const { return header_; }
    ProgressLine* progress() const { return progress_; }
    // The action buttons shown, in order.
    QList<AppButton*> actionButtons() const;

    void handleBackRequest() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> decide(QString action);
    QCoro::Task<void> propose(QString operation, Json currency);
    QCoro::Task<void> map();
    // Whether it was sent and succeeded.
    QCoro::Task<bool> write(QString suffix, Json body, std::optional<QString> right);
    void reload();
    void leave();
    void render();
    void buildActions(QVBoxLayout* column);

    ProviderContainer& container_;
    std::optional<qint64> id_;
    std::shared_ptr<ReturnsService> service_;
    std::shared_ptr<const Json> request_;
    bool busy_ = true;
    bool locked_ = false;
    bool started_ = false;
    std::optional<QString> error_;

    ReturnPageHeader* header_ = nullptr;
    ProgressLine* progress_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* body_ = nullptr;
    QList<AppButton*> actions_;
    Subscriptions subscriptions_;
};
