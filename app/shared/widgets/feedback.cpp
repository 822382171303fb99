/*
 * Looks up the OverlayHost of a context widget and puts toasts, confirmation dialogs or a loader
 * on it. Callers may pass a context without a host: nothing is shown, and the result is nothing,
 * false or null. openConfirm connects the buttons to the dialog's result, which confirm awaits and
 * reduces to a bool. LoaderGuard ties an undismissible dialog to its own lifetime, so leaving a
 * scope closes the loader.
 */
#include "shared/widgets/feedback.h"

#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/toast.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

void toast(QWidget* context, ToastKind kind, const QString& text) {
    if (auto* host = OverlayHost::of(context)) host->showToast(kind, text);
}

// The body of the confirmation dialog. It closes nothing itself: openConfirm reaches its two
// buttons directly to connect them and to choose the first focus.
class ConfirmContent final : public QWidget {
public:
    ConfirmContent(const QString& title, const QString& message, const QString& confirmLabel, bool destructive)
        : confirmLabel_(confirmLabel) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        auto* heading = new QLabel(this);
        heading->setObjectName(u"confirmTitle"_s);
        heading->setProperty("role", u"dialogTitle"_s);
        heading->setTextFormat(Qt::PlainText);
        heading->setWordWrap(true);
        heading->setText(title);
        column->addWidget(heading);

        // An empty message creates neither the label nor the 10 pixel gap above it.
        if (!message.isEmpty()) {
            column->addSpacing(10);
            auto* body = new QLabel(this);
            body->setObjectName(u"confirmMessage"_s);
            body->setProperty("role", u"secondary"_s);
            body->setTextFormat(Qt::PlainText);
            body->setWordWrap(true);
            body->setText(message);
            column->addWidget(body);
        }
        column->addSpacing(24);

        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        row->addStretch(1);
        cancel_ = new AppButton(AppButton::Variant::Text, this);
        cancel_->setObjectName(u"cancelButton"_s);
        confirm_ = new AppButton(destructive ? AppButton::Variant::Danger : AppButton::Variant::Filled, this);
        confirm_->setObjectName(u"confirmButton"_s);
        confirm_->setMinimumWidth(112);
        row->addWidget(cancel_);
        row->addWidget(confirm_);
        column->addLayout(row);
        retranslate();
    }

    AppButton* cancel_;
    AppButton* confirm_;

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) retranslate();
        QWidget::changeEvent(event);
    }

private:
    void retranslate() {
        // With "Отмена" as the confirm label in Russian, the two texts are equal and the cancel
        // button reads "Нет". With "Удалить" they differ and it stays "Отмена".
        const QString cancelText = l10n::tr(u"Отмена", u"Bekor qilish");
        // A question whose answer is itself a cancellation would show two buttons of one name.
        cancel_->setText(confirmLabel_ == cancelText ? l10n::tr(u"Нет", u"Yo'q") : cancelText);
        // A label given by the caller is shown unchanged in any language; only the default is
        // translated.
        confirm_->setText(confirmLabel_.isEmpty() ? l10n::tr(u"Подтвердить", u"Tasdiqlash") : confirmLabel_);
    }

    // Kept as given, even when empty, so that retranslate can choose the default again after a
    // language switch.
    QString confirmLabel_;
};

class LoaderContent final : public QWidget {
public:
    LoaderContent() {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new Spinner(36, 4, {}, this), 0, Qt::AlignCenter);
    }
};

}  // namespace

void showSuccess(QWidget* context, const QString& text) { toast(context, ToastKind::Success, text); }
void showError(QWidget* context, const QString& text) { toast(context, ToastKind::Error, text); }

bool showActionToast(QWidget* context, const QString& text, const QString& actionLabel, std::function<void()> action,
                     qint64 durationMs) {
    auto* host = OverlayHost::of(context);
    if (!host) return false;
    Toast* shown = host->showToast(ToastKind::Success, text, durationMs);
    if (!shown) return false;
    shown->addAction(actionLabel, std::move(action));
    // Runs after addAction so that the size takes the new button into account.
    shown->adjustSize();
    return true;
}

OverlayDialog* openConfirm(QWidget* context, const QString& title, const QString& message, const QString& confirmLabel,
                           bool destructive) {
    auto* host = OverlayHost::of(context);
    if (!host) return nullptr;
    // Created only once a host is known, because it has no parent until it is handed over and an
    // earlier return would leave it without an owner.
    auto* content = new ConfirmContent(title, message, confirmLabel, destructive);
    DialogOptions options;
    options.dismissible = true;
    options.width = 420;
    // Enter on a fresh dialog confirms, unless confirming destroys something.
    options.initialFocus = destructive ? static_cast<QWidget*>(content->cancel_) : content->confirm_;
    OverlayDialog* dialog = host->open(content, options);
    // The pointer turns null when the dialog is destroyed, so a late click finds nothing to close.
    // The dialog is also the connection's context, which drops the connection with it.
    QPointer<OverlayDialog> guard(dialog);
    QObject::connect(content->cancel_, &QPushButton::clicked, dialog, [guard] {
        if (guard) guard->done(false);
    });
    QObject::connect(content->confirm_, &QPushButton::clicked, dialog, [guard] {
        if (guard) guard->done(true);
    });
    return dialog;
}

// The strings are taken by value, so they live in the coroutine's frame and do not refer to a
// caller's temporaries.
QCoro::Task<bool> confirm(QWidget* context, QString title, QString message, QString confirmLabel, bool destructive) {
    OverlayDialog* dialog = openConfirm(context, title, message, confirmLabel, destructive);
    if (!dialog) co_return false;
    // A QCoro task starts running when it is called, so the dialog is already open when this line
    // suspends.
    const QVariant result = co_await dialog->result();
    // Dismissal gives an invalid variant and the cancel button a valid false; both end as false
    // here.
    co_return result.isValid() && result.toBool();
}

LoaderGuard::LoaderGuard(QWidget* context) {
    auto* host = OverlayHost::of(context);
    if (!host) return;
    DialogOptions options;
    options.dismissible = false;
    // The 36 pixel spinner plus 26 of padding on both sides gives 36 + 2 * 26 = 88, a square
    // around it.
    options.width = 88;
    options.minWidth = 88;
    options.padding = 26;
    dialog_ = host->open(new LoaderContent(), options);
    if (dialog_) dialog_->setObjectName(u"loader"_s);
}

LoaderGuard::~LoaderGuard() { close(); }

// May be called repeatedly: the destructor calls it again after an explicit close and then finds
// null. The QPointer is also null if the dialog was destroyed earlier, for instance together with
// its window.
void LoaderGuard::close() {
    if (dialog_) dialog_->done(QVariant());
    dialog_ = nullptr;
}

OverlayDialog* LoaderGuard::dialog() const { return dialog_; }
