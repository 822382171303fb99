/*
 * Builds the three account dialogs (switching, managing, adding) and runs the two sign-out flows
 * that need a confirmation or a loading state. The switcher and the manager listen to the saved
 * accounts and rebuild their tiles whenever the list changes; the actions themselves are left to
 * AccountSwitcher. A dialog that starts something longer first notes its parent widget, closes,
 * and goes on with that parent as the anchor for messages or the next dialog. Callbacks that run
 * after a wait hold QPointers and copies, because the dialog may be gone by then.
 */
#include "features/linked_accounts/presentation/account_dialogs.h"

#include "core/session/session.h"
#include "shared/widgets/labels.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/linked_accounts/account_switcher.h"
#include "features/linked_accounts/presentation/account_tile.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Code points of the icon font, so they show as icons only in theme::iconFont. Each fits in one
// UTF-16 unit, which is why a single QChar is enough to draw it.
constexpr char16_t personAddGlyph = 0xe7fe;
constexpr char16_t manageGlyph = 0xf02e;
constexpr char16_t removeGlyph = 0xe15d;
constexpr char16_t visibilityGlyph = 0xe8f4;
constexpr char16_t visibilityOffGlyph = 0xe8f5;

// A label with an object name, by which style sheets and lookups can find it. The role may be left
// out.
QLabel* plain(QWidget* parent, const QString& name, const QString& role = {}) {
    QLabel* l = plainLabel(role, parent);
    l->setObjectName(name);
    return l;
}

// A round button of 32 by 32 that shows a glyph as its text; the corner radius of 16 is half the
// side, which makes the hover background a circle.
QToolButton* iconButton(char16_t glyph, const QString& name, QWidget* parent, QColor color = {}) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(32, 32);
    b->setFont(theme::iconFont(22));
    b->setText(QString(QChar(glyph)));
    // The default colour is invalid and adds no colour rule, so the glyph then keeps the colour it
    // would have without this style sheet.
    const QString tint = color.isValid() ? u"color: %1;"_s.arg(color.name()) : QString();
    b->setStyleSheet(u"QToolButton { border: none; border-radius: 16px; background: transparent; %1 }"
                     u"QToolButton:hover { background: rgba(127,127,127,0.12); }"_s.arg(tint));
    return b;
}

// A row with an icon and a text in the primary colour that reacts to a click.
class ActionRow final : public QWidget {
public:
    // The text is not passed in: the owner sets it through label, and can set it again when the
    // language changes. The label's object name is the row's name plus "Text".
    ActionRow(char16_t glyph, const QString& name, std::function<void()> onClick, QWidget* parent)
        : QWidget(parent), onClick_(std::move(onClick)) {
        setObjectName(name);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        row->addWidget(new IconWidget(glyph, 22, [] { return AppColors::primaryColor(); }, this));
        label = plain(this, name + u"Text"_s);
        label->setStyleSheet(u"font-weight: 500; color: %1;"_s.arg(AppColors::primaryColor().name()));
        row->addWidget(label, 1);
    }
    QLabel* label = nullptr;

protected:
    // The click counts on release and only inside the row, so dragging out before letting go
    // cancels it.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick_) {
            // Runs a copy, because the callback closes the dialog this row sits in. If the row
            // were destroyed on the way, onClick_ would go with it while still running.
            const auto click = onClick_;
            click();
        }
    }

private:
    std::function<void()> onClick_;
};

// Carries no look of its own; the "role" property is there for a style sheet to select it by.
QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setProperty("role", u"divider"_s);
    return line;
}

// Loads the picture for one avatar in the background. The tiles are rebuilt with each change of
// the list, so the avatar may be gone when the answer comes; the QPointer then turns null and the
// picture is dropped.
void fetchAvatar(ProviderContainer& container, AccountAvatar* avatar) {
    // Must stay first: avatarUrl is an optional and is dereferenced below without another check.
    if (!avatar->wantsImage()) return;
    LinkedAccountsRepository& repository = container.read(linkedAccountsRepositoryProvider);
    QPointer<AccountAvatar> target(avatar);
    spawn(repository.avatar(*avatar->account().avatarUrl), avatar, [target](ApiResult<QImage> r) {
        // An answer that is no picture arrives as a success with a null image, so both are
        // checked. In either case the avatar keeps what it already shows.
        if (target && r.isSuccess() && !r.data().isNull()) target->setImage(r.data());
    });
}

// ---- the switcher ----

class SwitcherContent final : public QWidget {
public:
    // The widgets are all created before the subscriptions at the end, because those call back at
    // once.
    SwitcherContent(ProviderContainer& container, GoHome goHome) : container_(container), goHome_(std::move(goHome)) {
        setObjectName(u"accountSwitcher"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* header = new QHBoxLayout();
        title_ = plain(this, u"switcherTitle"_s);
        title_->setStyleSheet(u"font-size: 18px; font-weight: 700;"_s);
        header->addWidget(title_);
        loading_ = new Spinner(16, 2, {}, this);
        loading_->setObjectName(u"summaryLoading"_s);
        header->addWidget(loading_);
        header->addStretch(1);
        auto* close = iconButton(icons::close, u"closeButton"_s, this);
        header->addWidget(close);
        column->addLayout(header);

        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // A longer list scrolls inside this height instead of making the dialog taller.
        scroll->setMaximumHeight(420);
        list_ = new QWidget(scroll);
        listLayout_ = new QVBoxLayout(list_);
        listLayout_->setContentsMargins(0, 0, 0, 0);
        listLayout_->setSpacing(2);
        scroll->setWidget(list_);
        // Has to come after setWidget(), which switches the automatic background of its widget on.
        // With both off, the dialog's own background shows through.
        scroll->viewport()->setAutoFillBackground(false);
        list_->setAutoFillBackground(false);
        column->addWidget(scroll);
        column->addWidget(divider(this));

        add_ = new ActionRow(personAddGlyph, u"addAccountEntry"_s, [this] { openAdd(); }, this);
        column->addWidget(add_);
        manage_ = new ActionRow(manageGlyph, u"manageAccountsEntry"_s, [this] { openManage(); }, this);
        column->addWidget(manage_);

        connect(close, &QToolButton::clicked, this, [this] { closeDialog(); });
        // Sets the texts for the first time; the widgets above were created without them.
        retranslate();
        // fireImmediately runs showList() before listen() returns, so listLayout_ and manage_ must
        // already exist. The subscription also draws the first list, and no separate call is
        // needed.
        subs_ += container_.listen(savedAccountsProvider, [this](const QList<SavedAccount>& list) { showList(list); },
                                   {.fireImmediately = true});
        // Runs showSummary() at once too, which uses loading_ and add_.
        subs_ += container_.listen(linkedSummaryProvider, [this](const AsyncValue<std::optional<LinkedResult<Unit>>>& v) {
            showSummary(v);
        }, {.fireImmediately = true});
    }

private:
    // Holds the dialog's fixed texts in one place, so that the constructor and a language change
    // set the same ones. A new text belongs here and not in the constructor.
    void retranslate() {
        title_->setText(l10n::tr(u"Аккаунты", u"Hisoblar"));
        add_->label->setText(l10n::tr(u"Добавить аккаунт", u"Hisob qo'shish"));
        manage_->label->setText(l10n::tr(u"Управление аккаунтами", u"Hisoblarni boshqarish"));
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::LanguageChange) retranslate();
        QWidget::changeEvent(e);
    }

    // Rebuilds the tiles from scratch instead of comparing the old list with the new one.
    void showList(const QList<SavedAccount>& list) {
        // takeAt() hands over the layout item but not its widget, so the two are freed separately.
        // The widget goes by deleteLater(), since the change may come while one of its own events
        // is still being handled.
        while (QLayoutItem* item = listLayout_->takeAt(0)) {
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        // Read again at each rebuild, so the mark of the active account follows the list and not
        // the moment the dialog opened.
        const qint64 active = container_.read(accountSwitcherProvider).activeId();
        for (const SavedAccount& a : list) {
            // The click handler outlives this loop, so it captures the id and not the list entry.
            const qint64 id = a.userId;
            auto* tile = new AccountTile(a, id == active, [this, id] { open(id); }, nullptr, list_);
            listLayout_->addWidget(tile);
            fetchAvatar(container_, tile->avatar());
        }
        // Shown from two accounts on; the manager offers no removal for the active one, so a
        // single account leaves nothing to do there.
        manage_->setVisible(list.size() > 1);
    }

    // Hides the "add" row only when a finished answer says the service does not know linked
    // accounts. While loading, offline or after another failure the row stays, and adding can
    // still be tried.
    void showSummary(const AsyncValue<std::optional<LinkedResult<Unit>>>& v) {
        loading_->setVisible(v.isLoading());
        const auto* value = v.valueIf();
        // Two layers may be empty, the async value and the optional inside it, so both are checked
        // before the status is read.
        const bool unsupported = !v.isLoading() && value && *value && (*value)->status == LinkedApiStatus::unsupported;
        add_->setVisible(!unsupported);
    }

    void closeDialog() {
        if (auto* d = dialog()) d->done(QVariant());
    }
    // The content does not know its dialog; it finds it by walking up its parents. Null means it
    // is not inside one, and closeDialog() then does nothing.
    OverlayDialog* dialog() const {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* d = qobject_cast<OverlayDialog*>(w)) return d;
        return nullptr;
    }

    // Switches to the chosen account after closing the dialog, so the result is reported on the
    // widget behind it.
    void open(qint64 userId) {
        AccountSwitcher& switcher = container_.read(accountSwitcherProvider);
        // Taken before closing, while the dialog can still be found through the parents.
        QWidget* anchor = dialog() ? dialog()->parentWidget() : nullptr;
        closeDialog();
        // A click on the active account just closes the dialog.
        if (userId == switcher.activeId()) return;
        // The callback below captures this guard and a copy of goHome instead of this, because the
        // dialog's content may be destroyed before the switch ends.
        QPointer<QWidget> context(anchor);
        GoHome goHome = goHome_;
        spawn(switcher.switchTo(userId), anchor, [context, goHome](SwitchOutcome outcome) {
            if (outcome == SwitchOutcome::switched) {
                if (goHome) goHome();
            } else if ((outcome == SwitchOutcome::failed || outcome == SwitchOutcome::notSaved) && context) {
                showError(context, l10n::tr(u"Не удалось переключиться на аккаунт. Войдите в него заново.",
                                            u"Hisobga o'tib bo'lmadi. Unga qaytadan kiring."));
            }
        });
    }
    // Replaces this dialog by another on the same anchor. The anchor is read before closing, and
    // container_ and goHome_ after it, so this object must last until the method returns.
    void openAdd() {
        QWidget* anchor = dialog() ? dialog()->parentWidget() : nullptr;
        closeDialog();
        if (anchor) showAddAccountDialog(anchor, container_, goHome_);
    }
    void openManage() {
        QWidget* anchor = dialog() ? dialog()->parentWidget() : nullptr;
        closeDialog();
        if (anchor) showManageAccounts(anchor, container_, goHome_);
    }

    // A reference, so the container has to outlive the dialog.
    ProviderContainer& container_;
    GoHome goHome_;
    // The listeners capture this, so their subscriptions are kept as a member and end together
    // with the content.
    Subscriptions subs_;
    QLabel* title_ = nullptr;
    Spinner* loading_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    ActionRow* add_ = nullptr;
    ActionRow* manage_ = nullptr;
};

// ---- managing ----

class ManageContent final : public QWidget {
public:
    // Lists the accounts with a remove button on the inactive ones. As in the switcher, the
    // subscription comes last because it calls showList() at once.
    ManageContent(ProviderContainer& container, GoHome goHome) : container_(container), goHome_(std::move(goHome)) {
        setObjectName(u"manageAccounts"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        title_ = plain(this, u"manageTitle"_s, u"dialogTitle"_s);
        column->addWidget(title_);
        list_ = new QWidget(this);
        listLayout_ = new QVBoxLayout(list_);
        listLayout_->setContentsMargins(0, 0, 0, 0);
        listLayout_->setSpacing(2);
        column->addWidget(list_);
        auto* actions = new QHBoxLayout();
        logoutAll_ = new AppButton(AppButton::Variant::Text, this);
        logoutAll_->setObjectName(u"logoutAllButton"_s);
        logoutAll_->setStyleSheet(u"color: %1;"_s.arg(AppColors::errorColor().name()));
        close_ = new AppButton(AppButton::Variant::Filled, this);
        close_->setObjectName(u"closeButton"_s);
        actions->addWidget(logoutAll_);
        actions->addStretch(1);
        actions->addWidget(close_);
        column->addLayout(actions);
        connect(close_, &QPushButton::clicked, this, [this] { closeDialog(); });
        // The sign-out runs on the widget behind the dialog: its confirmation opens after this
        // dialog has closed, so this content could not serve as its parent.
        connect(logoutAll_, &QPushButton::clicked, this, [this] {
            QWidget* anchor = dialog() ? dialog()->parentWidget() : nullptr;
            closeDialog();
            if (anchor) spawn(logoutAllAccounts(anchor, container_), anchor);
        });
        retranslate();
        subs_ += container_.listen(savedAccountsProvider, [this](const QList<SavedAccount>& list) { showList(list); },
                                   {.fireImmediately = true});
    }

private:
    void retranslate() {
        title_->setText(l10n::tr(u"Управление аккаунтами", u"Hisoblarni boshqarish"));
        logoutAll_->setText(l10n::tr(u"Выйти из всех аккаунтов", u"Barcha hisoblardan chiqish"));
        close_->setText(l10n::tr(u"Закрыть", u"Yopish"));
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::LanguageChange) retranslate();
        QWidget::changeEvent(e);
    }
    OverlayDialog* dialog() const {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* d = qobject_cast<OverlayDialog*>(w)) return d;
        return nullptr;
    }
    void closeDialog() {
        if (auto* d = dialog()) d->done(QVariant());
    }

    // The tiles get no click handler here, so an account can be removed but not switched to.
    void showList(const QList<SavedAccount>& list) {
        while (QLayoutItem* item = listLayout_->takeAt(0)) {
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        const qint64 active = container_.read(accountSwitcherProvider).activeId();
        for (const SavedAccount& a : list) {
            QToolButton* remove = nullptr;
            // removeAccount() goes through removeInactive(), which is not meant for the active
            // account, so that one gets no button. The tile then receives a null pointer in its
            // place.
            if (a.userId != active) {
                // Created without a parent and handed to the tile below.
                remove = iconButton(removeGlyph, u"removeButton"_s, nullptr, AppColors::errorColor());
                remove->setToolTip(l10n::tr(u"Удалить", u"Olib tashlash"));
                // Captures a copy of the account, because the list it comes from is gone by the
                // time of a click.
                connect(remove, &QToolButton::clicked, this, [this, a] { removeAccount(a); });
            }
            auto* tile = new AccountTile(a, a.userId == active, {}, remove, list_);
            listLayout_->addWidget(tile);
            fetchAvatar(container_, tile->avatar());
        }
        logoutAll_->setVisible(list.size() > 1);
    }

    // Asks, removes, then refreshes, each step starting in the callback of the one before. The
    // account is taken by value, since a rebuild of the list can destroy the button whose handler
    // holds the original.
    void removeAccount(SavedAccount account) {
        QPointer<ManageContent> self(this);
        // A plain pointer for the callbacks, so that the last one can refresh the accounts without
        // touching this content.
        ProviderContainer* container = &container_;
        const QString name = account.name;
        auto asked = confirm(this, l10n::tr(u"Удалить аккаунт "_s + name + u"?"_s, name + u" hisobini olib tashlaysizmi?"_s),
                             l10n::tr(u"Аккаунт будет удалён с этого устройства. Его данные останутся на сервере.",
                                      u"Hisob bu qurilmadan chiqariladi. Uning ma'lumotlari serverda saqlanib qoladi."),
                             l10n::tr(u"Удалить", u"Olib tashlash"), true);
        const qint64 id = account.userId;
        spawn(std::move(asked), this, [self, container, id](bool confirmed) {
            // The content may have gone while the question was open; nothing is removed then, even
            // after a yes.
            if (!confirmed || !self) return;
            AccountSwitcher& switcher = container->read(accountSwitcherProvider);
            auto removal = withLoading(self, switcher.removeInactive(id));
            spawn(std::move(removal), self, [container](bool removed) {
                // The tiles are not touched here: the refresh changes the saved accounts, and the
                // subscription redraws the list. After a failed removal the list stays as it is.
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

// ---- adding ----

class AddContent final : public QWidget {
public:
    // Builds the sign-in form for a second account. The texts are left to retranslate() at the
    // end.
    AddContent(ProviderContainer& container, GoHome goHome) : container_(container), goHome_(std::move(goHome)) {
        setObjectName(u"addAccount"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        title_ = plain(this, u"addTitle"_s, u"dialogTitle"_s);
        column->addWidget(title_);
        explanation_ = plain(this, u"addExplanation"_s, u"secondary"_s);
        explanation_->setWordWrap(true);
        column->addWidget(explanation_);

        phoneLabel_ = plain(this, u"phoneLabel"_s, u"inputLabel"_s);
        column->addWidget(phoneLabel_);
        phone_ = new QLineEdit(this);
        phone_->setObjectName(u"phoneField"_s);
        // Allows up to nine digits, the part of the number after +998. Fewer are let through while
        // typing, so submit() checks the length again.
        phone_->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,9}"_s), phone_));
        phone_->setMaxLength(9);
        phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        // The prefix is a label lying on the field and not part of its text, so phone_->text()
        // never contains it and the user cannot delete it.
        prefix_ = new QLabel(u"+998 "_s, phone_);
        prefix_->setObjectName(u"phonePrefix"_s);
        prefix_->setTextFormat(Qt::PlainText);
        // Moves the typed text to the right by about the width of the prefix, so the two do not
        // overlap.
        phone_->setTextMargins(prefix_->sizeHint().width() - 3, 0, 0, 0);
        column->addWidget(phone_);

        passwordLabel_ = plain(this, u"passwordLabel"_s, u"inputLabel"_s);
        column->addWidget(passwordLabel_);
        password_ = new QLineEdit(this);
        password_->setObjectName(u"passwordField"_s);
        password_->setEchoMode(QLineEdit::Password);
        eye_ = password_->addAction(glyphIcon(visibilityGlyph), QLineEdit::TrailingPosition);
        eye_->setObjectName(u"showPassword"_s);
        column->addWidget(password_);

        error_ = plain(this, u"addError"_s, u"error"_s);
        error_->setWordWrap(true);
        // Hidden until setError() gets a text, so it takes no room in the layout before that.
        error_->hide();
        column->addWidget(error_);

        auto* actions = new QHBoxLayout();
        actions->addStretch(1);
        cancel_ = new AppButton(AppButton::Variant::Text, this);
        cancel_->setObjectName(u"cancelButton"_s);
        submit_ = new AppButton(AppButton::Variant::Filled, this);
        submit_->setObjectName(u"submitButton"_s);
        submit_->setMinimumWidth(112);
        actions->addWidget(cancel_);
        actions->addWidget(submit_);
        column->addLayout(actions);

        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
        // Enter submits from either field, so the checks in submit() have to cover a form that is
        // only half filled in.
        connect(phone_, &QLineEdit::returnPressed, this, [this] { submit(); });
        connect(password_, &QLineEdit::returnPressed, this, [this] { submit(); });
        connect(eye_, &QAction::triggered, this, [this] {
            // The flag, the echo mode and the icon change together; the flag starts as true to
            // match the password mode set above.
            obscure_ = !obscure_;
            password_->setEchoMode(obscure_ ? QLineEdit::Password : QLineEdit::Normal);
            eye_->setIcon(glyphIcon(obscure_ ? visibilityGlyph : visibilityOffGlyph));
        });
        retranslate();
    }

    // Lets the opener give the phone field the initial focus.
    QLineEdit* phoneField() const { return phone_; }

private:
    // Draws a glyph of the icon font into a picture, because a QAction takes an icon and not a
    // font. The colour is the theme's at the moment of drawing.
    static QIcon glyphIcon(char16_t glyph) {
        QPixmap pm(40, 40);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setFont(theme::iconFont(36));
        p.setPen(AppTheme::colors().secondaryText);
        p.drawText(pm.rect(), Qt::AlignCenter, QString(QChar(glyph)));
        return QIcon(pm);
    }
    // The prefix is in no layout, so it is placed by hand at each resize. It is centred in height:
    // a field 48 high with a label 20 high puts it at (48 - 20) / 2 = 14.
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        prefix_->move(15, (phone_->height() - prefix_->sizeHint().height()) / 2);
        prefix_->resize(prefix_->sizeHint());
    }
    void retranslate() {
        title_->setText(l10n::tr(u"Добавить аккаунт", u"Hisob qo'shish"));
        explanation_->setText(l10n::tr(
            u"Войдите в другой аккаунт Bexlora. Текущий аккаунт останется на устройстве, между ними можно быстро переключаться.",
            u"Boshqa Bexlora hisobiga kiring. Joriy hisob ham qurilmada qoladi va ular orasida tez almashish mumkin."));
        phoneLabel_->setText(l10n::tr(u"Номер телефона", u"Telefon raqam"));
        passwordLabel_->setText(l10n::tr(u"Пароль", u"Parol"));
        cancel_->setText(l10n::tr(u"Отмена", u"Bekor qilish"));
        submit_->setText(l10n::tr(u"Войти", u"Kirish"));
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::LanguageChange) retranslate();
        QWidget::changeEvent(e);
    }
    OverlayDialog* dialog() const {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* d = qobject_cast<OverlayDialog*>(w)) return d;
        return nullptr;
    }
    void closeDialog() {
        if (auto* d = dialog()) d->done(QVariant());
    }
    // Shows the text, or hides the line when the text is empty, so setError({}) clears an earlier
    // error.
    void setError(const QString& text) {
        error_->setText(text);
        error_->setVisible(!text.isEmpty());
    }
    // Locks the form while a sign-in runs. Cancel is locked too, so the user cannot leave through
    // it with the answer still to come.
    void setBusy(bool busy) {
        busy_ = busy;
        phone_->setEnabled(!busy);
        password_->setEnabled(!busy);
        cancel_->setEnabled(!busy);
        submit_->setBusy(busy);
    }

    // Checks the input, locks the form and starts the sign-in. The answer either closes the dialog
    // or unlocks the form with an error under the fields.
    void submit() {
        // Keeps a second sign-in from starting while the first is still running.
        if (busy_) return;
        QString digits;
        for (QChar c : phone_->text())
            if (c.isDigit()) digits += c;
        const QString password = password_->text();
        // Exactly nine digits are needed: with eight, or with no password, the request is not sent
        // and the form stays unlocked.
        if (digits.size() != 9 || password.isEmpty()) {
            setError(l10n::tr(u"Введите номер телефона и пароль", u"Telefon raqam va parolni kiriting"));
            return;
        }
        setBusy(true);
        setError({});
        QPointer<AddContent> self(this);
        // Found now and not in the callback, where the dialog is closed before the success message
        // needs its parent.
        QPointer<QWidget> anchor(dialog() ? dialog()->parentWidget() : nullptr);
        GoHome goHome = goHome_;
        // The call starts here, before spawn(), so the form is already locked by this point.
        auto adding = container_.read(accountSwitcherProvider).addAccount(password, digits);
        spawn(std::move(adding), this, [self, anchor, goHome](AddResult r) {
            // An answer that comes after the dialog has finished is dropped whole: no message and
            // no way home.
            if (!self || !self->dialog() || self->dialog()->isFinished()) return;
            // Unlocks before looking at the outcome, so the outcomes that keep the dialog open
            // leave a form that can be sent again.
            self->setBusy(false);
            switch (r.outcome) {
            case AddOutcome::added: {
                const QString name = r.name.value_or(QString());
                self->closeDialog();
                // Shown on the widget behind, as this dialog is already closing.
                if (anchor)
                    showSuccess(anchor, l10n::tr(u"Аккаунт "_s + name + u" добавлен"_s, name + u" hisobi qo'shildi"_s));
                if (goHome) goHome();
                break;
            }
            // The account was already saved, so nothing is announced as added; the user just goes
            // home.
            case AddOutcome::switchedToSaved:
                self->closeDialog();
                if (goHome) goHome();
                break;
            // This outcome and the ones after it keep the dialog open, with what was typed still
            // in the fields.
            case AddOutcome::alreadyActive:
                self->setError(l10n::tr(u"Этот аккаунт уже открыт", u"Bu hisob allaqachon ochiq"));
                break;
            case AddOutcome::linkExpired:
                self->setError(l10n::tr(u"Время истекло. Начните добавление аккаунта заново.",
                                        u"Vaqt tugadi. Hisob qo'shishni qaytadan boshlang."));
                break;
            case AddOutcome::unsupported:
                self->setError(l10n::tr(u"Сервер не поддерживает несколько аккаунтов",
                                        u"Server bir nechta hisobni qo'llab-quvvatlamaydi"));
                break;
            case AddOutcome::failed:
                // The service's own message is preferred; a missing or empty one gives the general
                // text, so the error line is never blank after a failure.
                self->setError(r.message && !r.message->isEmpty()
                                   ? *r.message
                                   : l10n::tr(u"Не удалось добавить аккаунт. Попробуйте ещё раз.",
                                              u"Hisobni qo'shib bo'lmadi. Qaytadan urinib ko'ring."));
                break;
            }
        });
    }

    ProviderContainer& container_;
    GoHome goHome_;
    bool busy_ = false;
    // Must agree with the echo mode and the eye icon, which the toggle changes along with it.
    bool obscure_ = true;
    QLabel* title_ = nullptr;
    QLabel* explanation_ = nullptr;
    QLabel* phoneLabel_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLabel* prefix_ = nullptr;
    QLabel* passwordLabel_ = nullptr;
    QLineEdit* password_ = nullptr;
    QAction* eye_ = nullptr;
    QLabel* error_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* submit_ = nullptr;
};

}  // namespace

// Does nothing when the context has no overlay host. The content is created after that check, so
// none is left without an owner.
void showAccountSwitcher(QWidget* context, ProviderContainer& container, GoHome goHome) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return;
    DialogOptions o;
    o.dismissible = true;
    o.width = 460;
    o.maxWidth = 460;
    host->open(new SwitcherContent(container, std::move(goHome)), o);
}

// The options differ from the switcher's in the width alone: 460 + 48 = 508.
void showManageAccounts(QWidget* context, ProviderContainer& container, GoHome goHome) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return;
    DialogOptions o;
    o.dismissible = true;
    o.width = 460 + 48;
    o.maxWidth = 460 + 48;
    host->open(new ManageContent(container, std::move(goHome)), o);
}

void showAddAccountDialog(QWidget* context, ProviderContainer& container, GoHome goHome) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return;
    // Created before the options, because the initial focus points at one of its fields.
    auto* content = new AddContent(container, std::move(goHome));
    DialogOptions o;
    // The form holds typed input and may have a sign-in running, so it closes through its own
    // buttons or a finished outcome.
    o.dismissible = false;
    o.width = 420 + 48;
    o.maxWidth = 420 + 48;
    o.initialFocus = content->phoneField();
    host->open(content, o);
}

// Asks once, then signs out the inactive accounts and after them the active one. Closing the
// question without a yes changes nothing.
QCoro::Task<void> logoutAllAccounts(QWidget* context, ProviderContainer& container) {
    // Guards the widget across the waits. The container has no such guard and must outlive the
    // whole coroutine.
    QPointer<QWidget> ctx(context);
    ProviderContainer* c = &container;
    const bool confirmed = co_await confirm(context, l10n::tr(u"Выйти из всех аккаунтов", u"Barcha hisoblardan chiqish"),
                                            l10n::tr(u"Вы выйдете из всех аккаунтов на этом устройстве.",
                                                     u"Bu qurilmadagi barcha hisoblardan chiqasiz."),
                                            {}, true);
    // Also stops when the context went away during the question, since the loading state below
    // needs it.
    if (!confirmed || !ctx) co_return;
    AccountSwitcher& switcher = c->read(accountSwitcherProvider);
    QCoro::Task<void> removing = switcher.logoutAllInactive();
    co_await withLoading(ctx, std::move(removing));
    // Last, so the active session is still there while the other accounts are being signed out.
    co_await c->notifier(sessionProvider).logout();
}

// Signs out the active account and lets another saved one take over. False means that no takeover
// happened, either because there is no other account or because it did not succeed.
QCoro::Task<bool> signOutActiveAccount(QWidget* context, ProviderContainer& container, GoHome goHome) {
    QPointer<QWidget> ctx(context);
    AccountSwitcher& switcher = container.read(accountSwitcherProvider);
    if (!switcher.hasOtherAccounts()) co_return false;
    // Read before logoutActive() starts, because afterwards the active account is a different one
    // and the message would name the wrong user.
    const QString name = switcher.activeSnapshot().name;
    QCoro::Task<bool> leaving = switcher.logoutActive();
    const bool handedOver = co_await withLoading(context, std::move(leaving));
    if (!handedOver) co_return false;
    // The context is checked again after the wait. Without it the message is skipped, but goHome
    // still runs and the result is still true.
    if (ctx) showSuccess(ctx, l10n::tr(u"Вы вышли из аккаунта "_s + name, name + u" hisobidan chiqildi"_s));
    if (goHome) goHome();
    co_return true;
}
