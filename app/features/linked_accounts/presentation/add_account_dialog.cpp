// Adding an account by phone and password; the current one stays signed in.
#include "features/linked_accounts/presentation/account_dialogs.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/linked_accounts/account_switcher.h"
#include "shared/format/display_text.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/text_field.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A form that stays open until the attempt succeeds or the user cancels. submit() checks the
// fields, locks the form and hands the data to the switcher; the outcome then either closes the
// dialog and calls goHome_, or unlocks the form with an error under the fields and the typed
// values kept.
class AddContent final : public DialogContent {
public:
    AddContent(ProviderContainer& container, GoHome goHome) : container_(container), goHome_(std::move(goHome)) {
        setObjectName(u"addAccount"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        title_ = plainLabel(u"dialogTitle"_s, this);
        title_->setObjectName(u"addTitle"_s);
        column->addWidget(title_);
        explanation_ = plainLabel(u"secondary"_s, this, true);
        explanation_->setObjectName(u"addExplanation"_s);
        column->addWidget(explanation_);

        // Nine digits as typed, no grouping: what the service takes after +998.
        phone_ = new TextField(this);
        PrefixLineEdit* phoneEdit = phone_->prefixEdit();
        phoneEdit->setObjectName(u"phoneField"_s);
        phoneEdit->setPrefix(u"+998 "_s);
        // The pattern accepts every shorter number too, even an empty one, because a validator has
        // to allow a number that is still being typed. That all nine digits are there is checked
        // in submit().
        phoneEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,9}"_s), phoneEdit));
        phoneEdit->setMaxLength(9);
        phoneEdit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        column->addWidget(phone_);

        password_ = new TextField(this);
        password_->edit()->setObjectName(u"passwordField"_s);
        password_->makePassword();
        column->addWidget(password_);

        error_ = plainLabel(u"error"_s, this, true);
        error_->setObjectName(u"addError"_s);
        // Hidden until setError() has something to say, so the empty label takes no room in the
        // column.
        error_->hide();
        column->addWidget(error_);

        const DialogActionRow actions = dialogActionRow(this, u"submitButton"_s);
        cancel_ = actions.cancel;
        submit_ = actions.primary;
        column->addLayout(actions.row);

        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
        // Return in either field does the same as the button, so submit() can be reached without
        // it and has to guard itself against a second start.
        connect(phone_->edit(), &QLineEdit::returnPressed, this, [this] { submit(); });
        connect(password_->edit(), &QLineEdit::returnPressed, this, [this] { submit(); });
        retranslate();
    }

    // Lets showAddAccountDialog() put the initial focus on the phone without knowing the form's
    // layout.
    QLineEdit* phoneField() const { return phone_->edit(); }

private:
    void retranslate() override {
        title_->setText(l10n::tr(u"Добавить аккаунт", u"Hisob qo'shish"));
        explanation_->setText(l10n::tr(
            u"Войдите в другой аккаунт Bexlora. Текущий аккаунт останется на устройстве, между ними можно быстро "
            u"переключаться.",
            u"Boshqa Bexlora hisobiga kiring. Joriy hisob ham qurilmada qoladi va ular orasida tez almashish mumkin."));
        phone_->setLabel(l10n::tr(u"Номер телефона", u"Telefon raqam"));
        password_->setLabel(l10n::tr(u"Пароль", u"Parol"));
        cancel_->setText(l10n::tr(u"Отмена", u"Bekor qilish"));
        submit_->setText(l10n::tr(u"Войти", u"Kirish"));
    }
    // An empty text clears the message and hides the label, which is how submit() removes an old
    // error.
    void setError(const QString& text) {
        error_->setText(text);
        error_->setVisible(!text.isEmpty());
    }
    // Locks or unlocks the whole form. Cancel is locked too, so the user cannot leave by it while
    // an account is being added.
    void setBusy(bool busy) {
        busy_ = busy;
        phone_->edit()->setEnabled(!busy);
        password_->edit()->setEnabled(!busy);
        cancel_->setEnabled(!busy);
        submit_->setBusy(busy);
    }

    // Starts one attempt at a time: while busy_ is set, further clicks and Return presses are
    // ignored.
    void submit() {
        if (busy_) return;
        // Only digits are kept and exactly nine are required, so the "+998 " prefix must not be
        // part of text(): its three digits would make twelve and the number would be refused.
        QString digits;
        for (QChar c : phone_->text())
            if (c.isDigit()) digits += c;
        const QString password = password_->text();
        // Both faults share one message and are caught before anything is sent: eight digits with
        // a password, or nine without one, end here with the form still unlocked.
        if (digits.size() != 9 || password.isEmpty()) {
            setError(l10n::tr(u"Введите номер телефона и пароль", u"Telefon raqam va parolni kiriting"));
            return;
        }
        // The form is locked before the request starts, so a quick second Return already meets
        // busy_.
        setBusy(true);
        setError({});
        // The completion works on these copies because the dialog, and with it goHome_, may be
        // gone when the answer comes.
        QPointer<AddContent> self(this);
        QPointer<QWidget> where(anchor());
        GoHome goHome = goHome_;
        auto adding = container_.read(accountSwitcherProvider).addAccount(password, digits);
        spawn(std::move(adding), this, [self, where, goHome](AddResult r) {
            // An answer that arrives after the dialog was destroyed or finished is ignored
            // entirely: no message, no goHome.
            if (!self || !self->dialog() || self->dialog()->isFinished()) return;
            // Unlocks before the outcomes are told apart, so each error case below leaves a form
            // that can be sent again.
            self->setBusy(false);
            switch (r.outcome) {
            case AddOutcome::added: {
                // A missing name becomes an empty string, so the message can still be put
                // together.
                const QString name = format::displayText(r.name.value_or(QString()));
                self->closeDialog();
                // Shown over the anchor and not over this dialog, which has just been closed.
                if (where)
                    showSuccess(where, l10n::tr(u"Аккаунт "_s + name + u" добавлен"_s, name + u" hisobi qo'shildi"_s));
                if (goHome) goHome();
                break;
            }
            // The account was already saved on the device, so nothing is announced as added; the
            // dialog just closes and the app goes home.
            case AddOutcome::switchedToSaved:
                self->closeDialog();
                if (goHome) goHome();
                break;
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
            // The message that came with the result is preferred; the general text steps in when
            // it is absent or empty.
            case AddOutcome::failed:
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
    // True from a valid submit until its answer; changed only through setBusy(), which keeps the
    // fields and buttons in step with it.
    bool busy_ = false;
    QLabel* title_ = nullptr;
    QLabel* explanation_ = nullptr;
    TextField* phone_ = nullptr;
    TextField* password_ = nullptr;
    QLabel* error_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* submit_ = nullptr;
};

}  // namespace

// Opens nothing when the context has no overlay host.
void showAddAccountDialog(QWidget* context, ProviderContainer& container, GoHome goHome) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return;
    auto* content = new AddContent(container, std::move(goHome));
    DialogOptions o;
    // Unlike the switcher, this dialog is not dismissible, so its own ways out are Cancel and a
    // successful attempt.
    o.dismissible = false;
    o.width = 420 + 48;
    o.maxWidth = 420 + 48;
    o.initialFocus = content->phoneField();
    host->open(content, o);
}
