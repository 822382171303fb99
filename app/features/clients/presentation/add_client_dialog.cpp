/*
 * Shows a form for one client and hands the outcome back through a coroutine.
 * showAddClientDialog() opens the form in the overlay host and waits for its result; the form
 * closes itself with an AddClientResult or with no value, which becomes nullopt. submit()
 * validates and locks the form, then save() looks the phone up first and creates a client only
 * when that gives none. The dialog can go away during either request, so save() checks after each
 * wait that it is still open before it touches the form again.
 */
#include "features/clients/presentation/add_client_dialog.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/clients/clients_controller.h"
#include "features/clients/data/clients_repository.h"
#include "shared/format/phone_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/phone_field.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/text_field.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int aboutMaxChars = 2000;

// Looks the text up on each call, which lets retranslate() put a shown error into the new
// language. A phone that is too short gets this text as well as an empty one.
QString requiredText() { return l10n::tr(u"Это поле является обязательным.", u"Bu maydon to'ldirilishi shart."); }

class AddClientContent final : public DialogContent {
public:
    explicit AddClientContent(ProviderContainer& container) : container_(container) {
        setObjectName(u"addClientDialog"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        title_ = plainLabel(u"dialogTitle"_s, this);
        column->addWidget(title_);

        name_ = new TextField(this);
        name_->edit()->setObjectName(u"clientName"_s);
        column->addWidget(name_);
        phone_ = new PhoneField(this);
        phone_->edit()->setObjectName(u"clientPhone"_s);
        column->addWidget(phone_);

        aboutLabel_ = plainLabel(u"inputLabel"_s, this);
        column->addWidget(aboutLabel_);
        about_ = new QPlainTextEdit(this);
        about_->setObjectName(u"clientAbout"_s);
        about_->setTabChangesFocus(true);
        // The box grows with the font: at a line spacing of 17 its height stays between 50 and 84
        // pixels.
        const int line = about_->fontMetrics().lineSpacing();
        about_->setMinimumHeight(2 * line + 16);
        about_->setMaximumHeight(4 * line + 16);
        column->addWidget(about_);
        counter_ = plainLabel(u"caption"_s, this);
        counter_->setObjectName(u"aboutCounter"_s);
        counter_->setAlignment(Qt::AlignRight);
        column->addWidget(counter_);

        formError_ = plainLabel(u"error"_s, this, true);
        formError_->setObjectName(u"formError"_s);
        formError_->hide();
        column->addWidget(formError_);

        const DialogActionRow actions = dialogActionRow(this, u"submitButton"_s);
        cancel_ = actions.cancel;
        submit_ = actions.primary;
        column->addLayout(actions.row);

        connect(name_->edit(), &QLineEdit::returnPressed, this, [this] { phone_->edit()->setFocus(); });
        phone_->setOnSubmitted([this](const QString&) { submit(); });
        connect(about_, &QPlainTextEdit::textChanged, this, [this] { keepAboutShort(); });
        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
        // Has to come after all widgets are made, as it sets their texts and reads both fields'
        // errors.
        retranslate();
        // Writes the first count, 0/2000, since no textChanged has fired yet.
        keepAboutShort();
    }

    QWidget* firstField() const { return name_->edit(); }

private:
    void retranslate() override {
        title_->setText(l10n::tr(u"Добавить клиента", u"Mijoz qo'shish"));
        name_->setLabel(l10n::tr(u"Имя", u"Ism"));
        name_->setPlaceholder(l10n::tr(u"Введите имя должника", u"Qardorzni ismini kiriting"));
        aboutLabel_->setText(l10n::tr(u"О клиенте", u"Mijoz haqida"));
        about_->setPlaceholderText(
            l10n::tr(u"Дополнительная информация (необязательно)", u"Qo‘shimcha ma’lumot (ixtiyoriy)"));
        cancel_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
        submit_->setText(l10n::tr(u"Добавить", u"Qo'shish"));
        // Only a field already showing an error gets the text again, so a language change never
        // marks a field the user has not submitted.
        if (!name_->error().isEmpty()) name_->setError(requiredText());
        if (!phone_->error().isEmpty()) phone_->setError(requiredText());
    }

    // Cuts the text after the edit instead of refusing it: a paste that makes 2100 characters
    // leaves the first 2000 and the counter at 2000/2000.
    void keepAboutShort() {
        const QString text = about_->toPlainText();
        if (text.size() > aboutMaxChars) {
            // setPlainText() emits textChanged, which would call this method again from inside
            // itself.
            const QSignalBlocker block(about_);
            about_->setPlainText(text.left(aboutMaxChars));
            // Replacing the text puts the cursor at the start; without this, typing on would
            // insert there.
            about_->moveCursor(QTextCursor::End);
        }
        counter_->setText(u"%1/%2"_s.arg(about_->toPlainText().size()).arg(aboutMaxChars));
    }

    void setFormError(const QString& text) {
        formError_->setText(text);
        formError_->setVisible(!text.isEmpty());
    }

    // Locks the inputs and Cancel while requests run. A path in save() that keeps the dialog open
    // has to call this with false, or the form stays locked.
    void setBusy(bool busy) {
        busy_ = busy;
        name_->edit()->setEnabled(!busy);
        phone_->edit()->setEnabled(!busy);
        about_->setEnabled(!busy);
        cancel_->setEnabled(!busy);
        submit_->setBusy(busy);
    }

    void submit() {
        // Enter in the phone field and the button both end here; a second submit during a request
        // would start a second save().
        if (busy_) return;
        const QString name = name_->text().trimmed();
        QString digits = phone_->text();
        // The field's text has spaces between digit groups. Counted with them, "90 123 45" would
        // pass as nine characters with only seven digits.
        digits.remove(u' ');
        // Both errors are set on each attempt, so a corrected field loses its mark and two bad
        // fields are marked together.
        name_->setError(name.isEmpty() ? requiredText() : QString());
        phone_->setError(digits.size() < 9 ? requiredText() : QString());
        setFormError({});
        if (name.isEmpty() || digits.size() < 9) return;
        const std::optional<qint64> shopId = selectedShopId(container_.read(selectedShopProvider));
        if (!shopId) return;
        setBusy(true);
        spawn(save(name, clientphone::reFormatPhone(phone_->text()), *shopId, about_->toPlainText()), this);
    }

    // Each answer counts only while the dialog is still open.
    QCoro::Task<void> save(QString name, QString phone, qint64 shopId, QString about) {
        // Becomes null when the widget is destroyed, which a plain this would not show after a
        // co_await.
        QPointer<AddClientContent> self(this);
        ClientsRepository& repository = container_.read(clientsRepositoryProvider);
        ProviderContainer& container = container_;
        const ApiResult<std::optional<ClientCheckData>> check = co_await repository.checkClient(phone, shopId);
        if (!self || !self->isOpen()) co_return;
        // A failed lookup is not reported: like an answer without a client, it goes on to the
        // create, whose own failure is shown.
        if (check.isSuccess() && check.data()) {
            self->setBusy(false);
            self->closeDialog(QVariant::fromValue(AddClientResult{*check.data(), true}));
            co_return;
        }
        const ApiResult<std::optional<ClientCheckData>> added =
            co_await repository.addClient(name, phone, shopId, about);
        if (!self || !self->isOpen()) co_return;
        self->setBusy(false);
        // The form is unlocked by now and keeps what was typed, so the user can submit again.
        if (added.isFailure()) {
            self->setFormError(localizedMessage(added.failure()));
            co_return;
        }
        // Runs for each successful create, even when the answer describes no client, since the
        // lists are out of date either way.
        invalidateClientLists(container);
        if (added.data())
            self->closeDialog(QVariant::fromValue(AddClientResult{*added.data(), false}));
        else
            self->closeDialog();
    }

    // The widget can outlive its dialog's end, so a live pointer alone does not prove that the
    // form is open.
    bool isOpen() const { return dialog() && !dialog()->isFinished(); }

    ProviderContainer& container_;
    bool busy_ = false;
    QLabel* title_ = nullptr;
    TextField* name_ = nullptr;
    PhoneField* phone_ = nullptr;
    QLabel* aboutLabel_ = nullptr;
    QPlainTextEdit* about_ = nullptr;
    QLabel* counter_ = nullptr;
    QLabel* formError_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* submit_ = nullptr;
};

}  // namespace

QCoro::Task<std::optional<AddClientResult>> showAddClientDialog(QWidget* context, ProviderContainer& container) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    auto* content = new AddClientContent(container);
    DialogOptions o;
    o.dismissible = true;
    o.width = 440 + 48;
    o.maxWidth = 440 + 48;
    o.initialFocus = content->firstField();
    OverlayDialog* dialog = host->open(content, o);
    const QVariant result = co_await dialog->result();
    // Closing without a value leaves a variant that holds no AddClientResult, and the caller gets
    // nullopt.
    if (!result.canConvert<AddClientResult>()) co_return std::nullopt;
    co_return result.value<AddClientResult>();
}
