#pragma once
// One voice mailing of the selected shop: its summary, timeline and error beside the table of its
// calls, with a cancel of the whole mailing while it waits or runs.
#include "core/state/subscription.h"
#include "features/voice_mailings/data/voice_models.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class ErrorView;
class ProviderContainer;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace mailings {

class VoiceCallRow;

// The loaded mailing: the summary column and the calls, each call row told to reload the detail
// after it cancels its call.
class VoiceMailingDetailBody : public QWidget {
    Q_OBJECT
public:
    VoiceMailingDetailBody(ProviderContainer& container, qint64 shopId, const VoiceMailingDetail& detail,
                           std::function<void()> afterCancel, QWidget* parent = nullptr);
    QList<VoiceCallRow*> rows() const { return rows_; }
    QWidget* progressLine() const { return progress_; }
    QList<QWidget*> chips() const { return chips_; }

private:
    QList<VoiceCallRow*> rows_;
    QWidget* progress_ = nullptr;
    QList<QWidget*> chips_;
};

class VoiceMailingDetailPage : public QWidget {
    Q_OBJECT
public:
    VoiceMailingDetailPage(ProviderContainer& container, qint64 mailingId, QWidget* parent = nullptr);
    ~VoiceMailingDetailPage() override;

    qint64 mailingId() const { return mailingId_; }
    std::optional<qint64> shopId() const { return shopId_; }
    bool isCancelling() const { return cancelling_; }
    QWidget* content() const { return content_; }
    AppButton* cancelButton() const { return cancel_; }
    QToolButton* refreshButton() const { return refresh_; }
    ErrorView* errorView() const { return error_; }
    VoiceMailingDetailBody* body() const { return body_; }

    void reload();
    void cancelMailing();

private:
    QCoro::Task<void> runCancel();
    void listen();
    void render();

    ProviderContainer& container_;
    qint64 mailingId_;
    std::optional<qint64> shopId_;
    bool cancelling_ = false;
    std::optional<VoiceMailingDetail> shown_;
    QWidget* content_ = nullptr;
    QToolButton* back_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* refresh_ = nullptr;
    AppButton* cancel_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    ErrorView* error_ = nullptr;
    QWidget* bodySlot_ = nullptr;
    VoiceMailingDetailBody* body_ = nullptr;
    Subscriptions shopWatch_;
    Subscriptions watch_;
};

}  // namespace mailings
