#pragma once
// One posted return document with its refunds and cancellation. Money goes back per currency
// (possibly paid in another one at an agreed rate), a refund is taken back, or the whole
// document is cancelled; every change goes through the shop's ReturnsService. A change whose
// outcome cannot be known locks the page until it is left: the returns page settles it.
#include "core/state/subscription.h"
#include "router/back_request.h"
#include "shared/models/json.h"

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
struct RouteMatch;

QWidget* buildReturnDetailPage(ProviderContainer& container, const RouteMatch& match);

class ReturnDetailPage : public QWidget, public BackRequestHandler {
    Q_OBJECT
public:
    // No id: the route's id was no decimal integer; the page shows that nothing was found.
    ReturnDetailPage(ProviderContainer& container, std::optional<qint64> documentId, QWidget* parent = nullptr);
    ~ReturnDetailPage() override;

    std::optional<qint64> documentId() const { return id_; }
    bool isBusy() const { return loading_ || acting_; }
    bool isLocked() const { return locked_; }
    const std::optional<QString>& errorText() const { return error_; }
    // The document as last loaded; null before the first load succeeded.
    std::shared_ptr<const Json> document() const { return document_; }

    // The three changes: money back in a totals row's currency, a refund row taken back, the
    // document cancelled. Each asks in its dialog first; nothing happens while busy or locked.
    void refund(const Json& totalsRow);
    void cancelRefund(const Json& refundRow);
    void cancelDocument();
    void reload();

    // Leaves unless busy (the shell's back arrow asks here first).
    void handleBackRequest() override;

    ReturnPageHeader* header() const { return header_; }
    ProgressLine* progressLine() const { return progress_; }
    ReturnErrorBox* errorBox() const { return errorBox_; }
    QWidget* lockBox() const { return lockBox_; }
    AppButton* historyButton() const { return historyButton_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // The body below the strips: the empty or no-permission text, or the cards and actions.
    QWidget* body() const { return content_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void leave();
    void render();
    void renderDocument(QVBoxLayout* column, const Json& doc);
    void centredText(QVBoxLayout* column, const QString& text, const QString& name);
    void openLinked(qint64 requestId);
    QCoro::Task<void> act(Json currency, Json refundRow);

    ProviderContainer& container_;
    std::optional<qint64> id_;
    std::shared_ptr<const Json> document_;
    bool loading_ = false;
    bool acting_ = false;
    bool locked_ = false;
    bool noService_ = false;
    quint64 loadSeq_ = 0;
    std::optional<QString> error_;

    ReturnPageHeader* header_ = nullptr;
    ProgressLine* progress_ = nullptr;
    ReturnErrorBox* errorBox_ = nullptr;
    QWidget* lockBox_ = nullptr;
    QLabel* lockText_ = nullptr;
    AppButton* historyButton_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* bodyColumn_ = nullptr;
    Subscriptions subscriptions_;
};
