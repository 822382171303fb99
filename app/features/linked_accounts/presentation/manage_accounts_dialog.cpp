// Managing the saved accounts: removing a waiting one, signing out of all.
#include "features/linked_accounts/presentation/account_dialogs.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/linked_accounts/account_switcher.h"
#include "features/linked_accounts/presentation/account_tile.h"
#include "shared/format/display_text.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/overlay_host.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Lists the saved accounts with a remove button on each waiting one. A removal keeps the dialog
// open: it asks, removes through the switcher and refreshes the saved accounts, whose listener
// redraws the rows. Signing out of all closes the dialog first and goes on over the anchor.
class ManageContent final : public DialogContent {
public:
    ManageContent(ProviderContainer& container, GoHome goHome) : container_(container), goHome_(std::move(goHome)) {
        setObjectName(u"manageAccounts"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        title_ = plainLabel(u"dialogTitle"_s, this);
        title_->setObjectName(u"manageTitle"_s);
        column->addWidget(title_);
        list_ = new QWidget(this);
        listLayout_ = new QVBoxLayout(list_);
        listLayout_->setContentsMargins(0, 0, 0, 0);
        listLayout_->setSpacing(2);
        column->addWidget(list_);
        auto* actions = new QHBoxLayout();
        logoutAll_ = new AppButton(AppButton::Variant::Text, this);
        logoutAll_->setObjectName(u"logoutAllButton"_s);
        logoutAll_->setProperty("tone", u"destructive"_s);
        close_ = new AppButton(AppButton::Variant::Filled, this);
        close_->setObjectName(u"closeButton"_s);
        actions->addWidget(logoutAll_);
        actions->addStretch(1);
        actions->addWidget(close_);
        column->addLayout(actions);
        connect(close_, &QPushButton::clicked, this, [this] { closeDialog(); });
        // The anchor is taken before closing and serves as context for logoutAllAccounts(), which
        // asks its question and shows its progress there. Without an anchor the dialog just closes
        // and nobody is signed out.
        connect(logoutAll_, &QPushButton::clicked, this, [this] {
            QWidget* where = anchor();
            closeDialog();
            if (where) spawn(logoutAllAccounts(where, container_), where);
        });
        retranslate();
        // Fires at once, so showList() runs inside the constructor and needs listLayout_ and
        // logoutAll_ to exist already.
        subs_ += container_.listen(savedAccountsProvider, [this](const QList<SavedAccount>& list) { showList(list); },
                                   {.fireImmediately = true});
    }

private:
    void retranslate() override {
        title_->setText(l10n::tr(u"Управление аккаунтами", u"Hisoblarni boshqarish"));
        logoutAll_->setText(l10n::tr(u"Выйти из всех аккаунтов", u"Barcha hisoblardan chiqish"));
        close_->setText(l10n::tr(u"Закрыть", u"Yopish"));
    }

    // Throws the old rows away and builds new ones, with the active id read afresh, so the remove
    // buttons match the account that is open now.
    void showList(const QList<SavedAccount>& list) {
        clearLayout(listLayout_);
        const qint64 active = container_.read(accountSwitcherProvider).activeId();
        for (const SavedAccount& a : list) {
            QToolButton* remove = nullptr;
            // The active account gets no remove button, since removeAccount() goes through
            // removeInactive(). With remove left null, its tile shows the check mark instead.
            if (a.userId != active) {
                // Created without a parent because the tile adopts it as its trailing widget.
                remove = iconButton(icons::removeCircle, u"removeButton"_s, nullptr, IconButtonTone::destructive);
                remove->setToolTip(l10n::tr(u"Удалить", u"Olib tashlash"));
                // The account is captured by value: the handler runs long after the loop variable
                // is gone.
                connect(remove, &QToolButton::clicked, this, [this, a] { removeAccount(a); });
            }
            // The empty tap handler makes the row itself inert, so only its button reacts.
            auto* tile = new AccountTile(a, a.userId == active, {}, remove, list_);
            listLayout_->addWidget(tile);
            loadAvatarImage(container_, tile->avatar());
        }
        // Shown from two accounts up; with a single one there are no others to sign out along with
        // it.
        logoutAll_->setVisible(list.size() > 1);
    }

    // Works in two steps, each with its own completion: the question, then the removal behind a
    // loading indicator. A refusal stops after the first.
    void removeAccount(SavedAccount account) {
        QPointer<ManageContent> self(this);
        ProviderContainer* container = &container_;
        const QString name = format::displayText(account.name);
        auto asked =
            confirm(this, l10n::tr(u"Удалить аккаунт "_s + name + u"?"_s, name + u" hisobini olib tashlaysizmi?"_s),
                    l10n::tr(u"Аккаунт будет удалён с этого устройства. Его данные останутся на сервере.",
                             u"Hisob bu qurilmadan chiqariladi. Uning ma'lumotlari serverda saqlanib qoladi."),
                    l10n::tr(u"Удалить", u"Olib tashlash"), true);
        // The second step needs only the id, so the completion carries that and not the whole
        // account.
        const qint64 id = account.userId;
        spawn(std::move(asked), this, [self, container, id](bool confirmed) {
            // The dialog may have gone while the question was open; then even a confirmed removal
            // is not started, as its indicator needs this widget.
            if (!confirmed || !self) return;
            AccountSwitcher& switcher = container->read(accountSwitcherProvider);
            auto removal = withLoading(self, switcher.removeInactive(id));
            // Captures the container and not this, so the refresh does not depend on the dialog's
            // members. A removal that reports false skips it and the rows stay as they were.
            spawn(std::move(removal), self, [container](bool removed) {
                if (removed) refreshSavedAccounts(*container);
            });
        });
    }

    ProviderContainer& container_;
    GoHome goHome_;
    Subscriptions subs_;
    QLabel* title_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    AppButton* logoutAll_ = nullptr;
    AppButton* close_ = nullptr;
};

}  // namespace

// Without an overlay host nothing is created or shown.
void showManageAccounts(QWidget* context, ProviderContainer& container, GoHome goHome) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return;
    DialogOptions o;
    o.dismissible = true;
    o.width = 460 + 48;
    o.maxWidth = 460 + 48;
    host->open(new ManageContent(container, std::move(goHome)), o);
}
