#pragma once
// The SMS mailings of the selected shop: the totals, then three tabs — the mailings sent (a row
// opens one), every single SMS with its fate, and the templates to send, edit or copy. A tab is
// built afresh each time it is chosen, so it keeps its page and filter only while shown.
#include "core/state/subscription.h"
#include "features/mailings_common/presentation/mailing_pages.h"
#include "features/mailings_common/presentation/mailing_rows.h"
#include "features/sms_mailings/data/sms_models.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class AppButton;
class ErrorView;
class ProgressLine;
class ProviderContainer;
class QLabel;
class QListView;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;
class Spinner;
class UnsettledWritesBand;

namespace mailings {

class EmptyText;
class MailingPager;
class SmsHistoryListModel;
class SmsHistoryRowDelegate;
class SmsMailingsListModel;
class StatsRow;
class StatusPill;
class TableHeaderRow;

// What one SMS came to, and its colour (of the status alone).
QString smsJobStatusLabel(const SmsMailingJob& job);
QColor smsJobStatusColor(const std::optional<QString>& status);
// Where a template stands in moderation.
QString smsTemplateStatusLabel(const std::optional<QString>& status);
QColor smsTemplateStatusColor(const std::optional<QString>& status);

using SmsPagedTable = MailingPagedTable;

class SmsMailingsTab : public MailingPagedTab {
    Q_OBJECT
public:
    SmsMailingsTab(ProviderContainer& container, qint64 shopId, QWidget* parent = nullptr);
    ~SmsMailingsTab() override;
    SmsMailingsListModel* model() const { return model_; }
    // Opens the mailing of the row.
    void openRow(int row) { activateRow(row); }

protected:
    void listen() override;
    void activateRow(int row) override;

private:
    void render();
    SmsMailingsListModel* model_ = nullptr;
};

// Another shop starts again at page 1 with the same filter.
class SmsHistoryTab : public MailingPagedTab {
    Q_OBJECT
public:
    SmsHistoryTab(ProviderContainer& container, qint64 shopId, QWidget* parent = nullptr);
    ~SmsHistoryTab() override;
    // A chip: the filter (none is all) and page 1, also for the chip already chosen.
    void chooseStatus(std::optional<QString> status);
    const std::optional<QString>& status() const { return status_; }
    const QList<AppButton*>& chips() const;
    SmsHistoryListModel* model() const { return model_; }
    SmsHistoryRowDelegate* delegate() const { return delegate_; }
    void toggleRow(int row) { activateRow(row); }

protected:
    void listen() override;
    void activateRow(int row) override;

private:
    void render();
    std::optional<QString> status_;
    MailingStatusChips* chips_ = nullptr;
    SmsHistoryListModel* model_ = nullptr;
    SmsHistoryRowDelegate* delegate_ = nullptr;
};

// One template: title, own-template mark and moderation pill, the text with its placeholders
// in bold, and the actions it was given. A tap on the card copies when copying is offered.
class SmsTemplateTile : public QFrame {
    Q_OBJECT
public:
    using Actions = MailingTileActions;
    SmsTemplateTile(const SmsTemplate& t, const QString& language, Actions actions, QWidget* parent = nullptr);
    const SmsTemplate& smsTemplate() const { return template_; }
    AppButton* sendButton() const { return send_; }
    QToolButton* editButton() const { return edit_; }
    QToolButton* deleteButton() const { return delete_; }
    AppButton* copyButton() const { return copy_; }
    StatusPill* pill() const { return pill_; }
    QLabel* textLabel() const { return text_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SmsTemplate template_;
    Actions actions_;
    AppButton* send_ = nullptr;
    QToolButton* edit_ = nullptr;
    QToolButton* delete_ = nullptr;
    AppButton* copy_ = nullptr;
    StatusPill* pill_ = nullptr;
    QLabel* text_ = nullptr;
};

class SmsTemplatesTab : public QWidget {
    Q_OBJECT
public:
    SmsTemplatesTab(ProviderContainer& container, qint64 shopId, QWidget* parent = nullptr);
    ~SmsTemplatesTab() override;
    void setShopId(qint64 shopId);
    AppButton* newButton() const { return new_; }
    QList<SmsTemplateTile*> cards() const { return cards_; }
    ErrorView* errorView() const;
    EmptyText* emptyText() const;
    bool isLoading() const;
    // Asks, deletes under the loader, then tells and reloads.
    void deleteTemplate(const SmsTemplate& t);
    void openEditor(std::optional<SmsTemplate> copyFrom, std::optional<SmsTemplate> existing);

protected:
    void changeEvent(QEvent* event) override;

private:
    void listen();
    void render();
    bool mayManage() const;

    ProviderContainer& container_;
    qint64 shopId_;
    AppButton* new_ = nullptr;
    MailingCardsStack* stack_ = nullptr;
    QList<SmsTemplateTile*> cards_;
    QList<SmsTemplate> shown_;
    bool manage_ = false;
    Subscriptions watch_;
};

class SmsMailingsPage : public MailingsPageFrame {
    Q_OBJECT
public:
    explicit SmsMailingsPage(ProviderContainer& container, QWidget* parent = nullptr);
    // The tiles, both paged tabs and every shop's templates.
    void refresh() override;
    // The mailings sent whose answer was lost and could not be checked.
    UnsettledWritesBand* unsettledBand() const { return band_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void retranslate() override;
    QWidget* buildTab(int index, qint64 shopId) override;
    void moveTab(QWidget* tab, qint64 shopId) override;
    void openNewMailing() override;

private:
    void renderStats();

    UnsettledWritesBand* band_ = nullptr;
};

}  // namespace mailings
