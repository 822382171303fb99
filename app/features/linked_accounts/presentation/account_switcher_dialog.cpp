// The switcher: the saved accounts, adding one and managing them.
#include "features/linked_accounts/presentation/account_dialogs.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/linked_accounts/account_switcher.h"
#include "features/linked_accounts/presentation/account_tile.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t switcherManageGlyph = 0xf02e;

// A row with an icon and a text in the primary colour that reacts to a click.
class SwitcherActionRow final : public QWidget {
public:
    SwitcherActionRow(char16_t glyph, const QString& name, std::function<void()> onClick, QWidget* parent)
        : QWidget(parent), onClick_(std::move(onClick)) {
        setObjectName(name);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        row->addWidget(new IconWidget(
            glyph, 22, [] { return AppColors::primaryColor(); }, this));
        label = plainLabel(u"action"_s, this);
        label->setObjectName(name + u"Text"_s);
        row->addWidget(label, 1);
    }
    QLabel* label = nullptr;

protected:
    // Counts as a click only when the left button is let go inside the row, so dragging off it
    // before release cancels.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick_) {
            // Calls a copy, so the callable stays alive for the whole call whatever closing the
            // dialog does to this row.
            const auto click = onClick_;
            click();
        }
    }

private:
    std::function<void()> onClick_;
};

// Two listeners feed the dialog: the saved accounts rebuild the rows, and the linked summary
// drives the spinner and the entry for adding. Each way out takes the anchor widget, closes this
// dialog and goes on over the anchor, so the follow-up work never needs this content as its
// parent.
class SwitcherContent final : public DialogContent {
public:
    SwitcherContent(ProviderContainer& container, GoHome goHome) : container_(container), goHome_(std::move(goHome)) {
        setObjectName(u"accountSwitcher"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* header = new QHBoxLayout();
        title_ = plainLabel(u"boldTitle"_s, this);
        title_->setObjectName(u"switcherTitle"_s);
        header->addWidget(title_);
        loading_ = new Spinner(16, 2, {}, this);
        loading_->setObjectName(u"summaryLoading"_s);
        header->addWidget(loading_);
        header->addStretch(1);
        auto* close = iconButton(icons::close, u"closeButton"_s, this);
        header->addWidget(close);
        column->addLayout(header);

        auto* scroll = new QScrollArea(this);
        // The list follows the viewport's width, so rows stretch with the dialog; above 420 pixels
        // of height it scrolls instead of growing.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setMaximumHeight(420);
        list_ = new QWidget(scroll);
        listLayout_ = new QVBoxLayout(list_);
        listLayout_->setContentsMargins(0, 0, 0, 0);
        listLayout_->setSpacing(2);
        scroll->setWidget(list_);
        // Both fills are switched off so the dialog's own background shows through. The one on
        // list_ has to come after setWidget(), which turns automatic filling on for the widget it
        // is given.
        scroll->viewport()->setAutoFillBackground(false);
        list_->setAutoFillBackground(false);
        column->addWidget(scroll);
        column->addWidget(dividerLine(this));

        add_ = new SwitcherActionRow(
            icons::personAdd, u"addAccountEntry"_s, [this] { openAdd(); }, this);
        column->addWidget(add_);
        manage_ = new SwitcherActionRow(
            switcherManageGlyph, u"manageAccountsEntry"_s, [this] { openManage(); }, this);
        column->addWidget(manage_);

        connect(close, &QToolButton::clicked, this, [this] { closeDialog(); });
        retranslate();
        // Listening starts last because both listeners fire at once: showList() needs listLayout_
        // and manage_, and showSummary() needs loading_ and add_, so all four must exist by now.
        subs_ += container_.listen(savedAccountsProvider, [this](const QList<SavedAccount>& list) { showList(list); },
                                   {.fireImmediately = true});
        subs_ += container_.listen(linkedSummaryProvider,
                                   [this](const AsyncValue<std::optional<LinkedResult<Unit>>>& v) { showSummary(v); },
                                   {.fireImmediately = true});
    }

private:
    void retranslate() override {
        title_->setText(l10n::tr(u"Аккаунты", u"Hisoblar"));
        add_->label->setText(l10n::tr(u"Добавить аккаунт", u"Hisob qo'shish"));
        manage_->label->setText(l10n::tr(u"Управление аккаунтами", u"Hisoblarni boshqarish"));
    }

    // Rebuilds every row from scratch instead of comparing with the old ones; the active id is
    // read again each time, so the check mark matches the switcher at that moment.
    void showList(const QList<SavedAccount>& list) {
        clearLayout(listLayout_);
        const qint64 active = container_.read(accountSwitcherProvider).activeId();
        for (const SavedAccount& a : list) {
            // Copied out because the click handler outlives the loop, while a refers to an element
            // of the delivered list.
            const qint64 id = a.userId;
            auto* tile = new AccountTile(
                a, id == active, [this, id] { open(id); }, nullptr, list_);
            listLayout_->addWidget(tile);
            loadAvatarImage(container_, tile->avatar());
        }
        // Managing is offered from two accounts up: with one, 1 > 1 is false and the entry hides.
        manage_->setVisible(list.size() > 1);
    }

    // The entry for adding is hidden only by a finished answer that says unsupported. While
    // loading, after an error or with no result yet it stays, so a slow or failed summary does not
    // take the feature away.
    void showSummary(const AsyncValue<std::optional<LinkedResult<Unit>>>& v) {
        loading_->setVisible(v.isLoading());
        const auto* value = v.valueIf();
        // The order of the checks matters: value may be null and the optional it points to may be
        // empty, so both are tested before status is read.
        const bool unsupported = !v.isLoading() && value && *value && (*value)->status == LinkedApiStatus::unsupported;
        add_->setVisible(!unsupported);
    }

    // A click on a saved account: the dialog closes in any case, and only an account other than
    // the active one starts a switch.
    void open(qint64 userId) {
        AccountSwitcher& switcher = container_.read(accountSwitcherProvider);
        // The anchor is fetched while the dialog is still open, as it is the widget that the
        // switch and its error message will use afterwards.
        QWidget* where = anchor();
        closeDialog();
        if (userId == switcher.activeId()) return;
        // The completion captures these two and not this, because the switch may finish long after
        // the dialog has gone. The QPointer turns null if the anchor is destroyed, and then the
        // error is simply not shown.
        QPointer<QWidget> context(where);
        GoHome goHome = goHome_;
        spawn(switcher.switchTo(userId), where, [context, goHome](SwitchOutcome outcome) {
            if (outcome == SwitchOutcome::switched) {
                if (goHome) goHome();
            } else if ((outcome == SwitchOutcome::failed || outcome == SwitchOutcome::notSaved) && context) {
                showError(context, l10n::tr(u"Не удалось переключиться на аккаунт. Войдите в него заново.",
                                            u"Hisobga o'tib bo'lmadi. Unga qaytadan kiring."));
            }
        });
    }
    // Closes this dialog before opening the next, so the two are not stacked. The container and
    // goHome_ are read after closeDialog(), so that call must leave this object alive until the
    // handler returns.
    void openAdd() {
        QWidget* where = anchor();
        closeDialog();
        if (where) showAddAccountDialog(where, container_, goHome_);
    }
    void openManage() {
        QWidget* where = anchor();
        closeDialog();
        if (where) showManageAccounts(where, container_, goHome_);
    }

    ProviderContainer& container_;
    GoHome goHome_;
    // The listeners capture this, so their subscriptions are kept in the content itself and must
    // not outlive it.
    Subscriptions subs_;
    QLabel* title_ = nullptr;
    Spinner* loading_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    SwitcherActionRow* add_ = nullptr;
    SwitcherActionRow* manage_ = nullptr;
};

}  // namespace

// Does nothing when the context has no overlay host. The content is created only after that check,
// so no ownerless widget is left behind.
void showAccountSwitcher(QWidget* context, ProviderContainer& container, GoHome goHome) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return;
    DialogOptions o;
    o.dismissible = true;
    o.width = 460;
    o.maxWidth = 460;
    host->open(new SwitcherContent(container, std::move(goHome)), o);
}
