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

class MailingDetailFrame;
class VoiceCallList;

// The loaded mailing: the summary column and the calls, the list told to reload the detail after
// it cancels a call.
class VoiceMailingDetailBody : public QWidget {
    Q_OBJECT
public:
    VoiceMailingDetailBody(ProviderContainer& container, qint64 shopId, const VoiceMailingDetail& detail,
                           std::function<void()> afterCancel, QWidget* parent = nullptr);
    // Null without calls.
    VoiceCallList* calls() const { return calls_; }
    QWidget* progressLine() const { return progress_; }
    QList<QWidget*> chips() const { return chips_; }
    // A lower heading over the calls, for a short window.
    void setCompact(bool compact);

private:
    QLabel* heading_ = nullptr;
    VoiceCallList* calls_ = nullptr;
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
    QWidget* content() const;
    AppButton* cancelButton() const;
    QToolButton* refreshButton() const;
    ErrorView* errorView() const;
    VoiceMailingDetailBody* body() const { return body_; }

    void reload();
    void cancelMailing();
    // Below this height (a short window) the page folds so that its calls keep their rows:
    // thinner margins and gaps, a lower heading and cancel button.
    static constexpr int compactBelowHeight = 600;
    bool isCompact() const { return compact_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setCompact(bool compact);
    QCoro::Task<void> runCancel();
    void listen();
    void render();

    ProviderContainer& container_;
    qint64 mailingId_;
    std::optional<qint64> shopId_;
    bool cancelling_ = false;
    bool compact_ = false;
    std::optional<VoiceMailingDetail> shown_;
    MailingDetailFrame* frame_ = nullptr;
    VoiceMailingDetailBody* body_ = nullptr;
    Subscriptions shopWatch_;
    Subscriptions watch_;
};

}  // namespace mailings
