#pragma once
// The voice mailings of the selected shop: the totals, then three tabs — the mailings sent (a row
// opens one), every single call with its recording and fate, and the templates to send, edit or
// copy. A tab is built afresh each time it is chosen, so it keeps its page and filter only while
// shown. The call row and the cancel of one call serve the detail page too.
#include "core/state/subscription.h"
#include "features/voice_mailings/data/voice_models.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class ErrorView;
class ProgressLine;
class ProviderContainer;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;
class Spinner;

namespace mailings {

class EmptyText;
class MailingPager;
class StatsRow;
class StatusPill;
class TableHeaderRow;
class VoiceTemplateAudioPreview;

QString voiceCallStatusLabel(const std::optional<QString>& status);
QColor voiceCallStatusColor(const std::optional<QString>& status);

// Asks, cancels the call under the loader, tells and reloads the voice lists. True only when the
// call was cancelled and context is still on screen.
QCoro::Task<bool> cancelVoiceCall(QWidget* context, ProviderContainer& container, qint64 callId, qint64 shopId);

// One call: client, text (two lines, all of it when expanded), status, date, and the recording
// and cancel buttons it may have; under them the service's error, when expanded or when the row
// reports its cancels (the detail page).
class VoiceCallRow : public QWidget {
    Q_OBJECT
public:
    VoiceCallRow(ProviderContainer& container, qint64 shopId, VoiceCall call, std::function<void()> afterCancel = {},
                 QWidget* parent = nullptr);
    const VoiceCall& call() const { return call_; }
    bool isExpanded() const { return expanded_; }
    void toggle();
    QLabel* clientLabel() const { return client_; }
    QLabel* textLabel() const { return text_; }
    QLabel* dateLabel() const { return date_; }
    StatusPill* pill() const { return pill_; }
    QToolButton* audioButton() const { return audio_; }
    QToolButton* cancelButton() const { return cancel_; }
    QLabel* errorBox() const { return errorBox_; }
    void cancelCall();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    ProviderContainer& container_;
    qint64 shopId_;
    VoiceCall call_;
    std::function<void()> afterCancel_;
    bool expanded_ = false;
    QLabel* client_ = nullptr;
    QLabel* phone_ = nullptr;
    QLabel* text_ = nullptr;
    StatusPill* pill_ = nullptr;
    QLabel* date_ = nullptr;
    QToolButton* audio_ = nullptr;
    QToolButton* cancel_ = nullptr;
    QLabel* errorBox_ = nullptr;
};

// The rows of a table, each under a thin divider, in a scrolling column.
class VoiceRowsList : public QWidget {
    Q_OBJECT
public:
    explicit VoiceRowsList(QWidget* parent = nullptr);
    void setRows(const QList<QWidget*>& rows);
    QList<QWidget*> rows() const { return rows_; }

private:
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QList<QWidget*> rows_;
};

// The head, the body of a paged table (spinner, error, empty text or the rows) and the pager.
class VoicePagedTable : public QWidget {
    Q_OBJECT
public:
    VoicePagedTable(TableHeaderRow* head, QString emptyText, std::function<void()> onRetry,
                    std::function<void(int)> onPage, QWidget* parent = nullptr);
    enum class Body { loading, error, empty, rows };
    void show(Body body, bool reloading, int page, int lastPage, const QString& error = {});
    Body body() const { return body_; }
    ::ProgressLine* reloadStrip() const { return strip_; }
    ErrorView* errorView() const { return error_; }
    MailingPager* pager() const { return pager_; }
    EmptyText* emptyText() const { return empty_; }
    VoiceRowsList* list() const { return list_; }

private:
    Body body_ = Body::loading;
    VoiceRowsList* list_ = nullptr;
    ::ProgressLine* strip_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    ErrorView* error_ = nullptr;
    EmptyText* empty_ = nullptr;
    QWidget* pagerDivider_ = nullptr;
    MailingPager* pager_ = nullptr;
};

// One mailing in the mailings tab; a click opens its detail page.
class VoiceMailingRow : public QWidget {
    Q_OBJECT
public:
    VoiceMailingRow(VoiceMailing mailing, std::function<void()> onOpen, QWidget* parent = nullptr);
    const VoiceMailing& mailing() const { return mailing_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* countsLabel() const { return counts_; }
    StatusPill* pill() const { return pill_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    VoiceMailing mailing_;
    std::function<void()> onOpen_;
    QLabel* title_ = nullptr;
    QLabel* counts_ = nullptr;
    StatusPill* pill_ = nullptr;
};

class VoiceMailingsTab : public QWidget {
    Q_OBJECT
public:
    VoiceMailingsTab(ProviderContainer& container, qint64 shopId, QWidget* parent = nullptr);
    ~VoiceMailingsTab() override;
    void setShopId(qint64 shopId);
    void setPage(int page);
    int page() const { return page_; }
    VoicePagedTable* table() const { return table_; }

private:
    void listen();
    void render();
    ProviderContainer& container_;
    qint64 shopId_;
    int page_ = 1;
    VoicePagedTable* table_ = nullptr;
    std::optional<MailingPage<VoiceMailing>> shown_;
    Subscriptions watch_;
};

class VoiceHistoryTab : public QWidget {
    Q_OBJECT
public:
    VoiceHistoryTab(ProviderContainer& container, qint64 shopId, QWidget* parent = nullptr);
    ~VoiceHistoryTab() override;
    // Another shop starts again at page 1 with the same filter.
    void setShopId(qint64 shopId);
    void setPage(int page);
    // A chip: the filter (none is all) and page 1, also for the chip already chosen.
    void chooseStatus(std::optional<QString> status);
    int page() const { return page_; }
    const std::optional<QString>& status() const { return status_; }
    const QList<AppButton*>& chips() const { return chips_; }
    VoicePagedTable* table() const { return table_; }
    QList<VoiceCallRow*> rows() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void listen();
    void render();
    void retranslate();
    ProviderContainer& container_;
    qint64 shopId_;
    int page_ = 1;
    std::optional<QString> status_;
    QList<AppButton*> chips_;
    VoicePagedTable* table_ = nullptr;
    std::optional<MailingPage<VoiceCall>> shown_;
    Subscriptions watch_;
};

// One template: title and active pill, its text, the audio preview when active, and its actions.
// A tap on a system template's card copies it.
class VoiceTemplateTile : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> send;
        std::function<void()> edit;
        std::function<void()> remove;
        std::function<void()> copy;
    };
    static constexpr int cardHeight = 230;
    VoiceTemplateTile(ProviderContainer& container, qint64 shopId, const VoiceTemplate& t, const QString& language,
                      Actions actions, QWidget* parent = nullptr);
    const VoiceTemplate& voiceTemplate() const { return template_; }
    AppButton* sendButton() const { return send_; }
    QToolButton* editButton() const { return edit_; }
    QToolButton* deleteButton() const { return delete_; }
    AppButton* copyButton() const { return copy_; }
    StatusPill* pill() const { return pill_; }
    QLabel* textLabel() const { return text_; }
    VoiceTemplateAudioPreview* audioPreview() const { return preview_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    VoiceTemplate template_;
    Actions actions_;
    AppButton* send_ = nullptr;
    QToolButton* edit_ = nullptr;
    QToolButton* delete_ = nullptr;
    AppButton* copy_ = nullptr;
    StatusPill* pill_ = nullptr;
    QLabel* text_ = nullptr;
    VoiceTemplateAudioPreview* preview_ = nullptr;
};

class VoiceTemplatesTab : public QWidget {
    Q_OBJECT
public:
    VoiceTemplatesTab(ProviderContainer& container, qint64 shopId, QWidget* parent = nullptr);
    ~VoiceTemplatesTab() override;
    void setShopId(qint64 shopId);
    AppButton* newButton() const { return new_; }
    QList<VoiceTemplateTile*> cards() const { return cards_; }
    ErrorView* errorView() const { return error_; }
    EmptyText* emptyText() const { return empty_; }
    // Asks, deletes under the loader, then tells and reloads.
    void deleteTemplate(const VoiceTemplate& t);
    void openEditor(std::optional<VoiceTemplate> copyFrom, std::optional<VoiceTemplate> existing);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void listen();
    void render();
    void layCards();
    ProviderContainer& container_;
    qint64 shopId_;
    AppButton* new_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    ErrorView* error_ = nullptr;
    EmptyText* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* grid_ = nullptr;
    QList<VoiceTemplateTile*> cards_;
    std::optional<QList<VoiceTemplate>> shown_;
    Subscriptions watch_;
};

class VoiceMailingsPage : public QWidget {
    Q_OBJECT
public:
    explicit VoiceMailingsPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~VoiceMailingsPage() override;

    QTabBar* tabBar() const { return tabs_; }
    AppButton* newMailingButton() const { return newMailing_; }
    AppButton* settingsButton() const { return settings_; }
    QToolButton* refreshButton() const { return refresh_; }
    StatsRow* statsRow() const { return stats_; }
    // The tab on screen; null while no shop is selected.
    QWidget* currentTab() const { return tab_; }
    void selectTab(int index);
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void renderStats();
    void renderTab();
    std::optional<qint64> shopId() const;

    ProviderContainer& container_;
    QLabel* title_ = nullptr;
    QToolButton* refresh_ = nullptr;
    AppButton* settings_ = nullptr;
    AppButton* newMailing_ = nullptr;
    StatsRow* stats_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QVBoxLayout* tabSlot_ = nullptr;
    QWidget* tab_ = nullptr;
    int tabIndex_ = -1;
    std::optional<qint64> tabShop_;
    Subscriptions subscriptions_;
};

}  // namespace mailings
