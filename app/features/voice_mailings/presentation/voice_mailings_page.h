#pragma once
// The voice mailings of the selected shop: the totals, then three tabs — the mailings sent (a row
// opens one), every single call with its recording and fate, and the templates to send, edit or
// copy. A tab is built afresh each time it is chosen, so it keeps its page and filter only while
// shown.
#include "core/state/subscription.h"
#include "features/mailings_common/presentation/mailing_pages.h"
#include "features/voice_mailings/data/voice_models.h"
#include "features/voice_mailings/presentation/voice_rows.h"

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
class UnsettledWritesBand;
class Spinner;

namespace mailings {

class EmptyText;
class MailingPager;
class StatsRow;
class StatusPill;
class TableHeaderRow;
class VoiceTemplateAudioPreview;

class VoiceMailingsTab : public MailingPagedTab {
    Q_OBJECT
public:
    VoiceMailingsTab(ProviderContainer& container, qint64 shopId, QWidget* parent = nullptr);
    ~VoiceMailingsTab() override;
    VoiceMailingsListModel* model() const { return model_; }
    // Opens the mailing of the row.
    void openRow(int row) { activateRow(row); }

protected:
    void listen() override;
    void activateRow(int row) override;

private:
    void render();
    VoiceMailingsListModel* model_ = nullptr;
    std::optional<MailingPage<VoiceMailing>> shown_;
};

// Another shop starts again at page 1 with the same filter.
class VoiceHistoryTab : public MailingPagedTab {
    Q_OBJECT
public:
    VoiceHistoryTab(ProviderContainer& container, qint64 shopId, QWidget* parent = nullptr);
    ~VoiceHistoryTab() override;
    // A chip: the filter (none is all) and page 1, also for the chip already chosen.
    void chooseStatus(std::optional<QString> status);
    const std::optional<QString>& status() const { return status_; }
    const QList<AppButton*>& chips() const;
    VoiceCallList* list() const { return list_; }
    VoiceCallsListModel* model() const { return list_->callModel(); }

protected:
    void listen() override;

private:
    void render();
    std::optional<QString> status_;
    MailingStatusChips* chips_ = nullptr;
    VoiceCallList* list_ = nullptr;
    std::optional<MailingPage<VoiceCall>> shown_;
};

// One template: title and active pill, its text, the audio preview when active, and its actions.
// A tap on a system template's card copies it.
class VoiceTemplateTile : public QFrame {
    Q_OBJECT
public:
    using Actions = MailingTileActions;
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
    ErrorView* errorView() const;
    EmptyText* emptyText() const;
    // Asks, deletes under the loader, then tells and reloads.
    void deleteTemplate(const VoiceTemplate& t);
    void openEditor(std::optional<VoiceTemplate> copyFrom, std::optional<VoiceTemplate> existing);

protected:
    void changeEvent(QEvent* event) override;

private:
    void listen();
    void render();
    ProviderContainer& container_;
    qint64 shopId_;
    AppButton* new_ = nullptr;
    MailingCardsStack* stack_ = nullptr;
    QList<VoiceTemplateTile*> cards_;
    std::optional<QList<VoiceTemplate>> shown_;
    Subscriptions watch_;
};

class VoiceMailingsPage : public MailingsPageFrame {
    Q_OBJECT
public:
    explicit VoiceMailingsPage(ProviderContainer& container, QWidget* parent = nullptr);
    AppButton* settingsButton() const { return settings_; }
    // The mailings sent whose answer was lost and could not be checked.
    UnsettledWritesBand* unsettledBand() const { return band_; }
    void refresh() override;

protected:
    void retranslate() override;
    QWidget* buildTab(int index, qint64 shopId) override;
    void moveTab(QWidget* tab, qint64 shopId) override;
    void openNewMailing() override;

private:
    void renderStats();
    AppButton* settings_ = nullptr;
    UnsettledWritesBand* band_ = nullptr;
};

}  // namespace mailings
