/*
 * Holds the recipients, template and send time chosen for one mailing, next to the widgets that
 * show them. The selection lives apart from the listed clients, so it outlasts a new search, while
 * a change of shop drops it together with the template and the query. submit() posts the choice.
 * If the answer is lost, the dialog goes into its settling state, where neither the selection nor
 * the submit button reacts until the outcome is known.
 */
#pragma once
// The dialog that composes one Telegram mailing for the selected shop: clients connected to the
// bot (searchable, chosen one by one or all listed at once), a template, an own text or both,
// and an optional send time.
#include "core/state/subscription.h"
#include "features/telegram_mailings/data/telegram_models.h"
#include "shared/widgets/debouncer.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppButton;
class FlowLayout;
class ProviderContainer;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;

namespace mailings {

class EmptyText;
class MailingBanner;
class ScheduleField;
class TelegramClientsModel;

// Applies to pasted or assigned text as well as typed text: setting 4100 characters leaves the
// first 4000 in the field.
inline constexpr int telegramMessageMaxLength = 4000;
// Counted from the last key, so each further key starts the wait again.
inline constexpr qint64 telegramSearchDebounceMs = 400;

class ComposeTelegramMailingDialog : public DialogContent {
    Q_OBJECT
public:
    ComposeTelegramMailingDialog(ProviderContainer& container, QWidget* parent = nullptr);
    ~ComposeTelegramMailingDialog() override;

    std::optional<qint64> shopId() const { return shopId_; }
    // Ids in the order they were chosen, which is also the order they are posted in. It may hold
    // clients that the current search does not list.
    const QList<qint64>& selectedIds() const { return selected_; }
    std::optional<qint64> templateId() const { return templateId_; }
    std::optional<QDateTime> scheduledAt() const { return scheduledAt_; }
    // The trimmed text of the last search that took effect, so it lags behind the field while the
    // debounce runs.
    QString searchQuery() const { return query_; }
    bool isSubmitting() const { return submitting_; }
    // A lost answer is being checked against the list.
    bool isSettling() const { return settling_; }
    // Checking, or shown not to be made: said under the fields.
    QLabel* writeNote() const { return note_; }
    QList<EligibleClient> listedClients() const;
    // Decides what toggleAll() does: true means the next call clears, false means it adds.
    bool allListedSelected() const;
    // True for an empty list without a search. A search that finds nobody does not count, and the
    // search field stays visible then.
    bool nobodyConnected() const;
    // Needs at least one client, plus a template or a text that is more than blanks.
    bool canSubmit() const;

    QLabel* titleLabel() const { return title_; }
    QToolButton* closeButton() const { return close_; }
    MailingBanner* nobodyBanner() const { return banner_; }
    QWidget* clientsColumn() const { return clientsColumn_; }
    QLabel* countLabel() const { return count_; }
    QToolButton* toggleAllButton() const { return toggleAll_; }
    QLineEdit* searchField() const { return search_; }
    QListView* clientList() const { return list_; }
    EmptyText* clientsEmpty() const { return empty_; }
    QList<AppButton*> templateChips() const { return chips_; }
    QPlainTextEdit* messageField() const { return message_; }
    ScheduleField* scheduleField() const { return schedule_; }
    QLabel* footerLabel() const { return footer_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* submitButton() const { return submit_; }

    void toggleClient(qint64 clientId);
    // Adds the listed clients that are not chosen yet and keeps the earlier ones. When all listed
    // are chosen already, it clears the whole selection, clients outside the current search
    // included.
    void toggleAll();
    void chooseTemplate(qint64 templateId);
    void pickScheduleTime();
    void clearScheduleTime();
    void submit();

    QSize sizeHint() const override { return {900, 620}; }

protected:
    void retranslate() override;
    void dialogClosed() override;

private:
    void followShop();
    void listenClients();
    void onSearch();
    void render();
    void renderClients();
    void renderTemplates();
    // A coroutine outlives the call that starts it, so the arguments come by value: a later edit
    // or shop change cannot alter what this send works with.
    QCoro::Task<void> send(qint64 shopId, QList<qint64> ids, std::optional<qint64> templateId,
                           std::optional<QString> text, std::optional<QDateTime> at);

    ProviderContainer& container_;
    std::optional<qint64> shopId_;
    QString query_;
    QList<qint64> selected_;
    std::optional<qint64> templateId_;
    std::optional<QDateTime> scheduledAt_;
    bool submitting_ = false;
    bool settling_ = false;
    bool notMade_ = false;
    bool followed_ = false;
    std::unique_ptr<Debouncer> debounce_;

    QWidget* content_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* close_ = nullptr;
    QStackedWidget* left_ = nullptr;
    MailingBanner* banner_ = nullptr;
    QWidget* clientsColumn_ = nullptr;
    QLabel* clientsHeading_ = nullptr;
    QLabel* count_ = nullptr;
    QToolButton* toggleAll_ = nullptr;
    QLineEdit* search_ = nullptr;
    QStackedWidget* box_ = nullptr;
    EmptyText* empty_ = nullptr;
    QListView* list_ = nullptr;
    TelegramClientsModel* model_ = nullptr;
    QLabel* templatesHeading_ = nullptr;
    QWidget* chipsBox_ = nullptr;
    FlowLayout* chipsFlow_ = nullptr;
    QList<AppButton*> chips_;
    QLabel* textHeading_ = nullptr;
    QPlainTextEdit* message_ = nullptr;
    ScheduleField* schedule_ = nullptr;
    QLabel* footer_ = nullptr;
    QLabel* note_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* submit_ = nullptr;
    Subscriptions subscriptions_;
    Subscriptions shopWatch_;
};

// Opens the dialog over context and hands back its content; null without an in-window layer.
ComposeTelegramMailingDialog* openComposeTelegramMailingDialog(QWidget* context, ProviderContainer& container);
// The same, awaited: true when a mailing was made.
QCoro::Task<bool> showComposeTelegramMailingDialog(QWidget* context, ProviderContainer& container);

}  // namespace mailings
