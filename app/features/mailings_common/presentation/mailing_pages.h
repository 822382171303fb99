#pragma once
// The frame every mailings page of a channel shares: a title with refresh, the channel's own
// buttons and "new mailing" (on the first tab only), four statistic tiles and three tabs, each
// tab built afresh when it is chosen and moved to another shop when the selection changes; and the
// frame of a mailing's detail page; the template step and cards of the send dialogs. Also the
// status chips over a history and the grid the template cards are laid in.
#include "core/network/settled_write.h"
#include "core/state/async_value.h"
#include "core/state/container.h"
#include "core/state/subscription.h"
#include "features/mailings_common/data/mailing_common.h"
#include "features/mailings_common/presentation/mailing_rows.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class DialogContent;
class ErrorView;
class ProviderContainer;
class QStackedWidget;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class TextField;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace mailings {

class EmptyText;
class MailingBanner;
class ProgressLine;
class StatsRow;

// "Все" and the five statuses of a single message or call; a click chooses it (none is all).
class MailingStatusChips : public QWidget {
    Q_OBJECT
public:
    // The chips are named prefix + the status ("all" for none).
    MailingStatusChips(const QString& prefix, std::function<void(std::optional<QString>)> onChoose,
                       QWidget* parent = nullptr);
    // Checks the chip of status alone.
    void setChosen(const std::optional<QString>& status);
    const QList<AppButton*>& chips() const { return chips_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QList<AppButton*> chips_;
};

// What a template card offers; a card shows a button only for what it is given.
struct MailingTileActions {
    std::function<void()> send;
    std::function<void()> edit;
    std::function<void()> remove;
    std::function<void()> copy;
};
struct MailingTileButtons {
    AppButton* send = nullptr;
    QToolButton* edit = nullptr;
    QToolButton* remove = nullptr;
    AppButton* copy = nullptr;
};
// The card's row of actions under its text: edit and delete icons (glyphSize large; edit in the
// primary tone when asked), copy, and send at the right; named prefix + "TemplateEdit",
// "TemplateDelete", "TemplateCopy", "TemplateSend".
MailingTileButtons addMailingTileActions(QWidget* tile, QVBoxLayout* column, const MailingTileActions& actions,
                                         const QString& prefix, int glyphSize, bool primaryEdit);

// The cards in as many columns of at most 520 px as fit the width, 12 px apart, each cardHeight
// high; the grid is made tall enough to scroll to the last row.
void layMailingCards(const QList<QWidget*>& cards, QWidget* grid, int width, int cardHeight);

// A tab of one shop's paged table: another shop starts again at page 1, another page listens
// again. With activates, a click or Enter, Return or Space on the current row activates it.
class MailingPagedTab : public QWidget {
    Q_OBJECT
public:
    void setShopId(qint64 shopId);
    void setPage(int page);
    int page() const { return page_; }
    MailingPagedTable* table() const { return table_; }

protected:
    MailingPagedTab(ProviderContainer& container, qint64 shopId, QWidget* parent);
    void setTable(MailingPagedTable* table, bool activates);
    // Listens to the page of the shop (and filter) now; the derived tab renders what it shows.
    virtual void listen() = 0;
    virtual void activateRow(int) {}
    // The spinner, the error or the rows of the page; the rows are the derived tab's to set.
    template <class T>
    void showPage(const AsyncValue<MailingPage<T>>& v) {
        using Body = MailingPagedTable::Body;
        const MailingPage<T>* shown = v.valueIf();
        if (!shown && !v.hasError())
            table_->show(Body::loading, false, page_, 1);
        else if (!shown)
            table_->show(Body::error, false, page_, 1, v.error().message);
        else
            table_->show(shown->items.isEmpty() ? Body::empty : Body::rows, v.isLoading(), page_, int(shown->lastPage));
    }
    bool eventFilter(QObject* watched, QEvent* event) override;

    ProviderContainer& container_;
    qint64 shopId_;
    int page_ = 1;
    Subscriptions watch_;

private:
    MailingPagedTable* table_ = nullptr;
    bool activates_ = false;
};

// The body of a templates tab: a spinner, the error with its retry, the empty text, or the cards
// laid in a scrolling grid, laid again whenever the width they share changes.
class MailingCardsStack : public QWidget {
    Q_OBJECT
public:
    MailingCardsStack(const QString& name, std::function<void()> onRetry, const QString& emptyText, char16_t emptyIcon,
                      int cardHeight, QWidget* parent = nullptr);
    ErrorView* errorView() const { return error_; }
    EmptyText* emptyText() const { return empty_; }
    // Where the cards go (their parent).
    QWidget* grid() const { return grid_; }
    bool isLoading() const;
    void showLoading();
    void showError(const QString& message);
    void showEmpty();
    void showCards();
    // The part the templates' state calls for; the templates when they are there.
    template <class T>
    const QList<T>* show(const AsyncValue<QList<T>>& v) {
        const QList<T>* list = v.valueIf();
        if (!list && !v.hasError())
            showLoading();
        else if (!list)
            showError(v.error().message);
        else if (list->isEmpty())
            showEmpty();
        else
            showCards();
        return list;
    }
    void layCards(const QList<QWidget*>& cards);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int cardHeight_;
    QList<QPointer<QWidget>> cards_;
    QStackedWidget* stack_ = nullptr;
    ErrorView* error_ = nullptr;
    EmptyText* empty_ = nullptr;
    QWidget* scroll_ = nullptr;
    QWidget* viewport_ = nullptr;
    QWidget* grid_ = nullptr;
};

class MailingsPageFrame : public QWidget {
    Q_OBJECT
public:
    ~MailingsPageFrame() override;

    QTabBar* tabBar() const { return tabs_; }
    AppButton* newMailingButton() const { return newMailing_; }
    QToolButton* refreshButton() const { return refresh_; }
    StatsRow* statsRow() const { return stats_; }
    // The tab on screen; null while no shop is selected.
    QWidget* currentTab() const { return tab_; }
    void selectTab(int index);
    virtual void refresh() = 0;

protected:
    struct Tile {
        QColor color;
        char16_t icon;
    };
    // Names its parts prefix + "Refresh", "NewMailing", "Tabs"; call start() once built.
    MailingsPageFrame(ProviderContainer& container, const QString& prefix, const QList<Tile>& tiles,
                      QWidget* parent = nullptr);
    // Listens to the selected shop, sets the texts and shows the first tab.
    void start();
    // A button of the channel's own, before "new mailing".
    void addHeaderButton(QWidget* button);
    // A band of the channel's own above the tabs.
    void addBand(QWidget* band);
    // The frame's texts: the title, the tiles' labels; the tabs and buttons are the same for all.
    void setFrameTexts(const QString& title, const QStringList& tileLabels);
    void setTileValues(const QList<qint64>& values);
    virtual void retranslate() = 0;
    virtual QWidget* buildTab(int index, qint64 shopId) = 0;
    // The same tab for another shop.
    virtual void moveTab(QWidget* tab, qint64 shopId) = 0;
    virtual void openNewMailing() = 0;
    void changeEvent(QEvent* event) override;

    ProviderContainer& container_;
    Subscriptions subscriptions_;

private:
    void renderTab();

    QLabel* title_ = nullptr;
    QHBoxLayout* header_ = nullptr;
    QToolButton* refresh_ = nullptr;
    AppButton* newMailing_ = nullptr;
    StatsRow* stats_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QVBoxLayout* tabSlot_ = nullptr;
    QWidget* tab_ = nullptr;
    int tabIndex_ = -1;
    std::optional<qint64> tabShop_;
};

// Opens content in context's window as a dialog only its own buttons close, width wide, focus in
// initialFocus (none: the dialog's own); false, and content deleted, without a window.
bool openMailingDialog(QWidget* context, DialogContent* content, int width, int padding,
                       QWidget* initialFocus = nullptr);
// What the dialog of content closed with; invalid when there is none.
QCoro::Task<QVariant> mailingDialogResult(DialogContent* content);

// One template of a send dialog's first step: its title and up to two lines of its text, a thick
// outline and a tick when chosen; faded and deaf when it cannot be sent.
class MailingTemplateCard : public QAbstractButton {
    Q_OBJECT
public:
    MailingTemplateCard(const QString& name, QString title, QString text, bool sendable, bool chosen,
                        QWidget* parent = nullptr);
    bool isChosen() const { return chosen_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    bool chosen_ = false;
};

// A send dialog's first step: a spinner while the templates load, then their cards in a scrolling
// column, the failure or "none". The channel's step fills it from its templates.
class MailingTemplateStep : public QWidget {
    Q_OBJECT
public:
    // The text shown instead of cards; empty while cards or the spinner show.
    QString emptyText() const;

protected:
    // noneText: what shows when there are no templates at all (the text is the channel's).
    MailingTemplateStep(const QString& name, const QString& listName, std::function<QString()> noneText,
                        QWidget* parent);
    // What the templates' state calls for; true when the cards are to be added.
    template <class T>
    bool start(const AsyncValue<QList<T>>& value) {
        clear();
        if (value.hasError() && !value.isLoading()) {
            showEmpty(value.error().message);
            return false;
        }
        if (!value.hasValue()) {
            showLoading();
            return false;
        }
        if (value.value().isEmpty()) {
            showEmpty(noneText_());
            return false;
        }
        return true;
    }
    // A card below the others; its click is onClick.
    void addCard(MailingTemplateCard* card, std::function<void()> onClick);
    // After the last card.
    void finish();
    QWidget* listBox() const;
    void changeEvent(QEvent* event) override;
    virtual void rebuild() = 0;

private:
    void clear();
    void showLoading();
    void showEmpty(const QString& text);
    std::function<QString()> noneText_;
    QVBoxLayout* list_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* empty_ = nullptr;
};

// The frame of a send dialog, built into its column: back, the title and close over the banners of
// an unconfirmed phone and of a service that is down, then the steps; the second step is the
// recipients page: a narrow scrolling column beside the room for the picker; under the steps the
// footer: the error, then the count of the chosen, cancel (it closes) and send. The parts are
// named prefix + "DialogBack", "DialogClose", "PhoneBanner", "ServiceBanner", "DialogLeft",
// "DialogFooter", "DialogError", "SelectedCount", "DialogCancel", "DialogSend"; the channel adds
// what it has of its own into the layouts handed back.
struct MailingSendFrame {
    AppButton* back = nullptr;
    QLabel* title = nullptr;
    AppButton* close = nullptr;
    MailingBanner* phoneBanner = nullptr;
    MailingBanner* serviceBanner = nullptr;
    QStackedWidget* steps = nullptr;
    QWidget* recipients = nullptr;
    QHBoxLayout* recipientsRow = nullptr;
    QScrollArea* leftScroll = nullptr;
    QWidget* left = nullptr;
    QVBoxLayout* leftColumn = nullptr;
    QWidget* footer = nullptr;
    QVBoxLayout* footerColumn = nullptr;
    QLabel* error = nullptr;
    QHBoxLayout* buttons = nullptr;
    QLabel* selected = nullptr;
    AppButton* cancel = nullptr;
    AppButton* send = nullptr;
};
// The header, banners and steps (the template step is the caller's to add first).
MailingSendFrame buildMailingSendFrame(DialogContent* content, QVBoxLayout* column, const QString& prefix,
                                       std::function<void()> onBack);
// The recipients page (added to the steps) with its left column of leftWidth.
void buildMailingRecipients(MailingSendFrame& frame, const QString& prefix, int leftWidth);
// The footer under the steps; send calls onSend.
void buildMailingSendFooter(DialogContent* content, QVBoxLayout* column, MailingSendFrame& frame, const QString& prefix,
                            std::function<void()> onSend);
// A create dialog's send, settled. A mailing made (or found made) closes the dialog with made
// and created (or the found text) as a toast; one not settled closes it too, since sending again
// could pay for it twice: it waits on the page's band for a check. Otherwise (refused, or shown
// not to be made) the dialog stays and may send again: the text for under its fields.
std::optional<QString> finishMailingSend(DialogContent* dialog, WriteState state,
                                         const std::optional<ApiFailure>& failure, const QString& created,
                                         const QVariant& made);

// The frame of a template editor, built into its column: the title over a scrolling column of
// fields with the name first (named prefix + "EditorBody", prefix + "TemplateName").
struct MailingEditorFrame {
    QLabel* title = nullptr;
    QScrollArea* scroll = nullptr;
    QWidget* body = nullptr;
    QVBoxLayout* fields = nullptr;
    TextField* name = nullptr;
};
MailingEditorFrame buildMailingEditorFrame(QWidget* content, QVBoxLayout* column, const QString& prefix);
// The editor's error on a faint error tone, named name.
QLabel* mailingEditorErrorBox(const QString& name, QWidget* parent);
// Cancel (it closes with false, though not while saving) and save, at the right of the foot.
struct MailingEditorButtons {
    AppButton* cancel = nullptr;
    AppButton* save = nullptr;
};
MailingEditorButtons addMailingEditorButtons(DialogContent* content, QVBoxLayout* column, const QString& prefix,
                                             std::function<bool()> saving, std::function<void()> onSave);

// The step over one channel's templates (T) with its cards (Card(T, chosen, parent)).
template <class T, class Card>
class MailingTemplateStepOf : public MailingTemplateStep {
public:
    using Templates = FutureProviderFamily<QList<T>, qint64>;
    void setChosen(std::optional<T> chosen) {
        chosen_ = std::move(chosen);
        rebuild();
    }
    QList<Card*> cards() const { return cards_; }

protected:
    MailingTemplateStepOf(ProviderContainer& container, const Templates& templates, qint64 shopId,
                          std::optional<T> chosen, std::function<void(const T&)> onSelect, const QString& name,
                          const QString& listName, std::function<QString()> noneText, QWidget* parent)
        : MailingTemplateStep(name, listName, std::move(noneText), parent),
          container_(container),
          templates_(templates),
          shopId_(shopId),
          chosen_(std::move(chosen)),
          onSelect_(std::move(onSelect)) {
        subscriptions_ += container_.listen(templates_(shopId_), [this] { rebuild(); });
        rebuild();
    }
    void rebuild() override {
        const AsyncValue<QList<T>> value = container_.read(templates_(shopId_));
        cards_.clear();
        if (!start(value)) return;
        for (const T& t : value.value()) {
            auto* card = new Card(t, chosen_ && chosen_->id == t.id, listBox());
            addCard(card, [this, t] {
                if (onSelect_) onSelect_(t);
            });
            cards_ << card;
        }
        finish();
    }

private:
    ProviderContainer& container_;
    const Templates& templates_;
    qint64 shopId_;
    std::optional<T> chosen_;
    std::function<void(const T&)> onSelect_;
    QList<Card*> cards_;
    Subscriptions subscriptions_;
};

// A mailing's progress on its detail page: (completed + failed) of total, in the error colour only
// when it ended with failures; null without a total.
ProgressLine* mailingDetailProgress(qint64 total, qint64 completed, qint64 failed, QWidget* parent);

// A mailing's detail: back, the title, refresh and the cancel of the whole mailing over a spinner,
// the error with its retry, or the body the page builds into bodySlot().
class MailingDetailFrame : public QWidget {
    Q_OBJECT
public:
    // Names its parts prefix + "DetailBack", "DetailRefresh", "DetailCancel".
    MailingDetailFrame(const QString& prefix, const QString& title, std::function<void()> onBack,
                       std::function<void()> onReload, std::function<void()> onCancel, QWidget* parent = nullptr);
    AppButton* cancelButton() const { return cancel_; }
    QToolButton* backButton() const { return back_; }
    QToolButton* refreshButton() const { return refresh_; }
    ErrorView* errorView() const { return error_; }
    QWidget* bodySlot() const { return bodySlot_; }
    void showLoading();
    void showError(const QString& message);
    void showBody();

private:
    QToolButton* back_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* refresh_ = nullptr;
    AppButton* cancel_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    ErrorView* error_ = nullptr;
    QWidget* bodySlot_ = nullptr;
};

}  // namespace mailings
