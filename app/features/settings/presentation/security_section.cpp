/*
 * Builds the password form inside a card, checks it on submit and sends the change through the
 * profile repository. The session decides the form: a seller gets one field, anyone else three,
 * and when that answer flips the form is rebuilt. submit() validates and stops on a problem;
 * otherwise send() runs as a coroutine and reports the outcome as a toast. A generation counter
 * ties each request to the form it came from, so a late answer leaves a newer form alone.
 */
#include "features/settings/presentation/security_section.h"

#include "core/session/session.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/app_lock/app_lock_feature.h"
#include "features/settings/presentation/section_scaffold.h"
#include "features/settings/settings_controller.h"
#include "features/settings/settings_texts.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/text_field.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace settings {

SecuritySection::SecuritySection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"section_security"_s);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    card_ = new CardFrame(body);
    card_->setObjectName(u"passwordCard"_s);
    card_->setPadding(20);
    column->addWidget(card_);
    column->addWidget(makeAppLockSettingsSection(container_, body));
    column->addStretch(1);
    scaffold_ = new SectionScaffold(QString(), body, {}, true, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold_);

    // Read before buildForm(), which picks the fields by it.
    seller_ = container_.read(sessionProvider).isSeller();
    buildForm();
    // Only a change of role rebuilds the form; any other session change returns early and keeps
    // the typed text.
    subscriptions_ += container_.listen(sessionProvider, [this](const Session& s) {
        if (s.isSeller() == seller_) return;
        seller_ = s.isSeller();
        buildForm();
    });
    retranslate();
}

// Ends the session listener while the members and child widgets still exist, since its callback
// rebuilds the form with them.
SecuritySection::~SecuritySection() { subscriptions_.clear(); }

void SecuritySection::buildForm() {
    // Raised on each rebuild, so a send() still waiting finds a different number and drops its
    // answer.
    ++formGeneration_;
    if (form_) {
        card_->body()->removeWidget(form_);
        form_->hide();
        // Deletion waits for the event loop; the form is hidden above so that it does not show
        // beside the new one until then.
        form_->deleteLater();
    }
    // A seller's form creates neither field, and the other methods test these pointers for null,
    // so they must not keep pointing into the old form.
    old_ = confirm_ = nullptr;
    oldError_ = newError_ = confirmError_ = std::nullopt;
    obscured_ = true;
    // The old form's send() returns without lowering this flag, so it has to be reset here or the
    // new form could never submit.
    saving_ = false;
    form_ = new QWidget(card_);
    auto* column = new QVBoxLayout(form_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto field = [this, column](const QString& name) {
        auto* f = new TextField(form_);
        f->setObjectName(name);
        f->setObscured(true);
        column->addWidget(f);
        return f;
    };
    if (!seller_) old_ = field(u"oldPasswordField"_s);
    new_ = field(u"newPasswordField"_s);
    if (!seller_) confirm_ = field(u"confirmPasswordField"_s);
    // One eye for the whole form: on the first field, it hides or shows all of them.
    TextField* first = old_ ? old_ : new_;
    first->makePassword();
    // Copies the first field's state to every field present, so it counts on that field having
    // switched itself before this slot runs.
    connect(first->eyeButton(), &QToolButton::clicked, this, [this, first] {
        obscured_ = first->isObscured();
        for (TextField* f : {old_, new_, confirm_})
            if (f) f->setObscured(obscured_);
    });
    // Return submits from the last field only: the confirmation, or a seller's single field.
    QLineEdit* submitter = confirm_ ? confirm_->edit() : new_->edit();
    connect(submitter, &QLineEdit::returnPressed, this, [this] { submit(); });

    column->addSpacing(4);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    save_ = new AppButton(AppButton::Variant::Filled, form_);
    save_->setObjectName(u"passwordSave"_s);
    save_->setMinimumWidth(140);
    connect(save_, &QAbstractButton::clicked, this, [this] { submit(); });
    row->addWidget(save_);
    column->addLayout(row);
    card_->body()->addWidget(form_);
    retranslate();
}

void SecuritySection::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void SecuritySection::retranslate() {
    scaffold_->setTitle(l10n::tr(u"Изменить пароль", u"Parolni o'zgartirish"));
    if (old_) old_->setLabel(l10n::tr(u"Старый пароль", u"Eski parol"));
    new_->setLabel(l10n::tr(u"Новый пароль", u"Yangi parol"));
    new_->setPlaceholder(l10n::tr(u"Введите новый пароль", u"Yangi parolni kiriting"));
    if (confirm_) confirm_->setLabel(l10n::tr(u"Подтверждение нового пароля", u"Yangi parolni tasdiqlash"));
    save_->setText(l10n::tr(u"Сохранить", u"Saqlash"));
    // The problems are stored as codes, not text, so the errors on show change language too.
    showErrors();
}

void SecuritySection::showErrors() {
    auto text = [](const std::optional<Problem>& p) {
        if (!p) return QString();
        return *p == Problem::required ? l10n::tr(u"Обязательное поле", u"To'ldirilishi shart")
                                       : l10n::tr(u"Пароли не совпадают", u"Parollar mos emas");
    };
    if (old_) old_->setError(text(oldError_));
    new_->setError(text(newError_));
    if (confirm_) confirm_->setError(text(confirmError_));
}

void SecuritySection::submit() {
    // Return reaches submit() without the button, so this flag is what stops a second request.
    if (saving_) return;
    // Compared as typed: the service judges the password itself.
    const QString password = new_->text();
    newError_ = password.isEmpty() ? std::optional(Problem::required) : std::nullopt;
    oldError_ = old_ && old_->text().isEmpty() ? std::optional(Problem::required) : std::nullopt;
    confirmError_ = std::nullopt;
    // An empty confirmation counts as required, never as a mismatch, even when the new password is
    // empty too.
    if (confirm_) {
        if (confirm_->text().isEmpty())
            confirmError_ = Problem::required;
        else if (confirm_->text() != password)
            confirmError_ = Problem::mismatch;
    }
    showErrors();
    if (oldError_ || newError_ || confirmError_) return;
    // A QCoro task starts at once, so saving_ is already set when submit() returns.
    spawn(send(), this);
}

QCoro::Task<void> SecuritySection::send() {
    QPointer<SecuritySection> self(this);
    const int generation = formGeneration_;
    saving_ = true;
    save_->setBusy(true);
    const qint64 userId = container_.read(sessionProvider).id;
    ProfileRepository& repository = container_.read(profileRepositoryProvider);
    const QString password = new_->text();
    QCoro::Task<ApiResult<Unit>> request =
        seller_ ? repository.changePasswordSeller(password, userId)
                : repository.changePassword(old_->text(), password, confirm_->text(), userId);
    ApiResult<Unit> result = co_await std::move(request);
    // The pointer is tested first because formGeneration_ is a member and cannot be read once the
    // widget is gone.
    if (!self || generation != formGeneration_) co_return;
    saving_ = false;
    save_->setBusy(false);
    // A failure leaves the fields filled for another try; only success clears them.
    if (result.isFailure()) {
        const QString message = result.failure().message;
        showError(this, message.isEmpty() ? settings_texts::somethingWentWrong() : message);
        co_return;
    }
    for (TextField* f : {old_, new_, confirm_})
        if (f) f->edit()->clear();
    showSuccess(this, l10n::tr(u"Запрос выполнен успешно.", u"So'rov muvofaqqiyatli bajarildi."));
}

}  // namespace settings
