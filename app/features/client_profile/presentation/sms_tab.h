#pragma once
// The notifications tab of the client page: SMS or Telegram, each with its actions row and its
// history; an SMS notice opens its details with the delivery timeline, cancel and resend.
#include "core/state/subscription.h"
#include "features/client_profile/client_profile_controller.h"
#include "features/client_profile/presentation/column_list.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class AppButton;
class ProviderContainer;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class TelegramActions;
class TelegramHistoryView;

// One step of an SMS delivery job, as the timeline draws it.
struct SmsTimelineStep {
    QString label;
    QDateTime at;
    char16_t icon = 0;
    QColor color;
};
// Created, scheduled, sent, then one outcome (delivered, else cancelled, else failed); only the
// steps whose time is known.
QList<SmsTimelineStep> smsTimelineSteps(const SmsJob& job);

// The list row of a notice: time, type, text and the status chip; only a notice with an id opens.
ColumnRow smsHistoryRow(const SmsAction& action);

// Refresh, and the button that opens the send dialog.
class SmsActionsRow : public QWidget {
    Q_OBJECT
public:
    SmsActionsRow(ProviderContainer& container, qint64 clientId, QWidget* parent = nullptr);
    QToolButton* refreshButton() const { return refresh_; }
    AppButton* sendButton() const { return send_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    ProviderContainer& container_;
    qint64 clientId_;
    QToolButton* refresh_ = nullptr;
    AppButton* send_ = nullptr;
};

class SmsHistoryView : public QWidget {
    Q_OBJECT
public:
    SmsHistoryView(ProviderContainer& container, qint64 clientId, QWidget* parent = nullptr);
    ~SmsHistoryView() override;
    ColumnListCard* card() const { return card_; }
    const QList<SmsAction>& actions() const { return actions_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    void open(int row);

    ProviderContainer& container_;
    qint64 clientId_;
    ColumnListCard* card_ = nullptr;
    QList<SmsAction> actions_;
    Subscriptions subscriptions_;
};

class SmsDetailsDialog : public DialogContent {
    Q_OBJECT
public:
    SmsDetailsDialog(ProviderContainer& container, qint64 clientId, qint64 actionId, SmsAction action,
                     QWidget* parent = nullptr);
    ~SmsDetailsDialog() override;

    // The action buttons shown, by object name: "smsResend", "smsCancel", "smsClose".
    QStringList visibleButtons() const;
    AppButton* button(const QString& name) const;
    // Every text shown in the body, top to bottom.
    QStringList texts() const;
    QList<SmsTimelineStep> timeline() const { return timeline_; }

    void cancelAction();
    void resendAction();

protected:
    void retranslate() override;

private:
    void render();
    SmsActionKey key() const { return {actionId_, clientId_}; }

    ProviderContainer& container_;
    qint64 clientId_;
    qint64 actionId_;
    SmsAction listed_;
    QLabel* title_ = nullptr;
    QWidget* spinner_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QWidget* bodyContent_ = nullptr;
    QHash<QString, AppButton*> buttons_;
    QList<SmsTimelineStep> timeline_;
    Subscriptions subscriptions_;
};

SmsDetailsDialog* openSmsDetails(QWidget* context, ProviderContainer& container, qint64 clientId,
                                 const SmsAction& action);

class SmsTab : public QWidget {
    Q_OBJECT
public:
    SmsTab(ProviderContainer& container, qint64 clientId, QWidget* parent = nullptr);

    int segment() const { return segment_; }
    void setSegment(int segment);
    QList<AppButton*> segmentButtons() const { return segments_; }
    SmsActionsRow* smsActions() const { return smsActions_; }
    SmsHistoryView* smsHistory() const { return smsHistory_; }
    TelegramActions* telegramActions() const { return telegramActions_; }
    TelegramHistoryView* telegramHistory() const { return telegramHistory_; }

private:
    ProviderContainer& container_;
    qint64 clientId_;
    int segment_ = 0;
    QList<AppButton*> segments_;
    QStackedWidget* actions_ = nullptr;
    QStackedWidget* views_ = nullptr;
    SmsActionsRow* smsActions_ = nullptr;
    SmsHistoryView* smsHistory_ = nullptr;
    TelegramActions* telegramActions_ = nullptr;
    TelegramHistoryView* telegramHistory_ = nullptr;
};
