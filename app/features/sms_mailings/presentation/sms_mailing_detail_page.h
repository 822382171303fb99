#pragma once
// One SMS mailing of the selected shop: its summary with progress and counts, its timeline and
// error, and every SMS it sent with the reason a failed one gives; cancelled from here while it
// is still waiting or running.
#include "core/state/subscription.h"
#include "features/sms_mailings/data/sms_models.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class ErrorView;
class ProviderContainer;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
struct RouteMatch;

namespace mailings {

class MetricChip;
class ProgressLine;
class SmsErrorBox;
class StatusPill;
class TimelineCard;
class MailingBanner;
class MailingDetailFrame;
class EmptyText;

// The job table's client line: the trimmed name, else the client's phone, else the job's,
// else "—"; and the small line under it: the job's phone, else the client's (empty: none).
QString smsJobClientText(const SmsMailingJob& job);
QString smsJobPhoneText(const SmsMailingJob& job);
// Delivered, else sent, else failed; empty without any.
QString smsJobDateText(const SmsMailingJob& job);
// How many of the jobs were "sent" exactly.
int smsSentJobCount(const QList<SmsMailingJob>& jobs);

// One SMS of the mailing; no tap action, its text selectable.
class SmsJobRow : public QWidget {
    Q_OBJECT
public:
    explicit SmsJobRow(const SmsMailingJob& job, QWidget* parent = nullptr);
    QLabel* clientLabel() const { return client_; }
    QLabel* phoneLabel() const { return phone_; }
    QLabel* textLabel() const { return text_; }
    SmsErrorBox* errorBox() const { return error_; }
    StatusPill* pill() const { return pill_; }
    QLabel* dateLabel() const { return date_; }

private:
    QLabel* client_ = nullptr;
    QLabel* phone_ = nullptr;
    QLabel* text_ = nullptr;
    SmsErrorBox* error_ = nullptr;
    StatusPill* pill_ = nullptr;
    QLabel* date_ = nullptr;
};

class SmsMailingDetailPage : public QWidget {
    Q_OBJECT
public:
    SmsMailingDetailPage(ProviderContainer& container, qint64 mailingId, QWidget* parent = nullptr);
    ~SmsMailingDetailPage() override;

    qint64 mailingId() const { return mailingId_; }
    // Asks, then cancels; nothing while a cancel runs.
    void cancelMailing();
    void reload();
    bool isCancelling() const { return cancelling_; }

    QWidget* content() const;
    AppButton* cancelButton() const;
    QToolButton* backButton() const;
    QToolButton* refreshButton() const;
    ErrorView* errorView() const;
    // The summary and the job table of the detail shown; null before one arrived.
    QWidget* detailBody() const { return body_; }
    ProgressLine* progressLine() const { return progress_; }
    QList<MetricChip*> chips() const { return chips_; }
    TimelineCard* timeline() const { return timeline_; }
    MailingBanner* banner() const { return banner_; }
    EmptyText* emptyJobs() const { return emptyJobs_; }
    QList<SmsJobRow*> jobRows() const { return rows_; }
    StatusPill* statusPill() const { return pill_; }
    QLabel* titleLabel() const { return mailingTitle_; }

private:
    void listen();
    void render();
    void buildBody(const SmsMailingDetail& detail);
    void setCancelling(bool cancelling);
    static QCoro::Task<void> runCancel(QPointer<SmsMailingDetailPage> self, ProviderContainer* container,
                                       qint64 mailingId, qint64 shopId);

    ProviderContainer& container_;
    qint64 mailingId_;
    std::optional<qint64> shopId_;
    bool cancelling_ = false;
    MailingDetailFrame* frame_ = nullptr;
    QWidget* body_ = nullptr;
    std::optional<SmsMailingDetail> shown_;
    ProgressLine* progress_ = nullptr;
    QList<MetricChip*> chips_;
    TimelineCard* timeline_ = nullptr;
    MailingBanner* banner_ = nullptr;
    EmptyText* emptyJobs_ = nullptr;
    QList<SmsJobRow*> rows_;
    StatusPill* pill_ = nullptr;
    QLabel* mailingTitle_ = nullptr;
    Subscriptions shopWatch_;
    Subscriptions detailWatch_;
};

}  // namespace mailings
