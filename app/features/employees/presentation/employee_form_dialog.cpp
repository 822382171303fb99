/*
 * Runs one dialog for both adding and editing an employee; whether an Employee is passed in picks
 * the title, the request and the toast. Submitting checks the name, then the phone, locks the form
 * and starts a coroutine that sends the request and reports the outcome if the form is still open.
 * Success closes the dialog with true, while a failure leaves it open with the typed text.
 */
#include "features/employees/presentation/employee_form_dialog.h"

#include "core/state/spawn.h"
#include "features/employees/employees_controller.h"
#include "features/employees/employees_texts.h"
#include "features/employees/presentation/employee_glyphs.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/text_field.h"
#include "theme/app_theme.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace employees {

namespace {
// Compares with the ASCII range because QChar::isDigit also accepts the digits of other scripts.
// An empty view gives false, so a lone "+" is refused.
bool isAsciiDigits(QStringView s) {
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return !s.isEmpty();
}
}  // namespace

std::optional<QString> normalizeEmployeePhone(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    for (QChar c : text)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return std::nullopt;
    QString s;
    // Separators are dropped wherever they stand. Any other character stays in s and fails the
    // digit checks below, as the inner plus of "90+1234567" does.
    for (QChar c : text)
        if (!c.isSpace() && c != u'(' && c != u')' && c != u'-' && c != u'.') s.append(c);
    // Rewriting the prefix first sends "00998901234567" through the same length rules as
    // "+998901234567".
    if (s.startsWith(u"00")) s = u'+' + s.mid(2);
    if (s.startsWith(u'+')) {
        const QString rest = s.mid(1);
        if (!isAsciiDigits(rest) || rest.size() < 8 || rest.size() > 15) return std::nullopt;
        // After 998 the length must be exact: "+99890123456" has 11 digits and is refused, though
        // 11 lies within the general 8 to 15.
        if (rest.startsWith(u"998") && rest.size() != 12) return std::nullopt;
        return u'+' + rest;
    }
    if (!isAsciiDigits(s)) return std::nullopt;
    // Without a plus only two shapes are taken: 901234567 gets "+998" in front, 998901234567 just
    // the plus. Eleven digits such as 89012345678 match neither and give none.
    if (s.size() == 9) return u"+998"_s + s;
    if (s.size() == 12 && s.startsWith(u"998")) return u'+' + s;
    return std::nullopt;
}

namespace {

constexpr int contentWidth = 440;
constexpr int nameMaxLength = 255;

// What the phone field lets in: digits, "+", white space, brackets and dashes.
bool phoneCharAllowed(QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'+' || c.isSpace() || c == u'(' || c == u')' || c == u'-';
}

// The container is held by reference and must outlive the form. employee_ is empty when adding;
// when editing it keeps the values the form opened with, and submit compares the phone against
// them.
class EmployeeFormContent final : public DialogContent {
public:
    EmployeeFormContent(ProviderContainer& container, std::optional<Employee> employee)
        : container_(container), employee_(std::move(employee)) {
        setObjectName(u"employeeFormDialog"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        title_ = plainLabel(u"dialogTitle"_s, this);
        title_->setObjectName(u"dialogTitle"_s);
        column->addWidget(title_);

        name_ = new TextField(this);
        name_->edit()->setObjectName(u"employeeName"_s);
        name_->edit()->setMaxLength(nameMaxLength);
        column->addWidget(name_);
        phone_ = new TextField(this);
        phone_->edit()->setObjectName(u"employeePhone"_s);
        phone_->edit()->addAction(glyphIcon(glyphs::phone, AppTheme::colors().hint, 18), QLineEdit::LeadingPosition);
        column->addWidget(phone_);
        if (employee_) {
            name_->edit()->setText(employee_->name);
            phone_->edit()->setText(employee_->phoneNumber.value_or(QString()));
        }

        const DialogActionRow actions = dialogActionRow(this, u"saveButton"_s);
        cancel_ = actions.cancel;
        save_ = actions.primary;
        column->addLayout(actions.row);

        connect(name_->edit(), &QLineEdit::returnPressed, this, [this] { phone_->edit()->setFocus(); });
        // textEdited is emitted for the user's edits, not for setText. So a stored phone keeps
        // unusual characters until the first edit, and the setText in keepPhoneCharacters does not
        // call this slot again.
        connect(phone_->edit(), &QLineEdit::textEdited, this, [this] { keepPhoneCharacters(); });
        connect(phone_->edit(), &QLineEdit::returnPressed, this, [this] { submit(); });
        connect(cancel_, &QPushButton::clicked, this, [this] {
            if (!saving_) closeDialog(false);
        });
        connect(save_, &QPushButton::clicked, this, [this] { submit(); });
        // Has to come last, as it writes to the labels, fields and buttons made above.
        retranslate();
    }

    QWidget* firstField() const { return name_->edit(); }

private:
    void retranslate() override {
        const EmpText t;
        title_->setText(employee_ ? t.editEmployee() : t.addEmployee());
        name_->setLabel(t.employeeName());
        name_->setPlaceholder(t.enterEmployeeName());
        phone_->setLabel(l10n::tr(u"Телефон номер", u"Telefon"));
        phone_->setPlaceholder(u"+998 90 123 45 67"_s);
        cancel_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
        save_->setText(l10n::tr(u"Сохранить", u"Saqlash"));
        // A shown error is set again so that it follows the language. Each field has just one
        // possible message, so a non-empty error is enough to know which one to write.
        if (!name_->error().isEmpty()) name_->setError(t.enterEmployeeName());
        if (!phone_->error().isEmpty()) phone_->setError(t.phoneInvalid());
    }

    // Other characters are dropped from what was typed or pasted; the cursor keeps its place.
    void keepPhoneCharacters() {
        QLineEdit* edit = phone_->edit();
        const QString text = edit->text();
        QString kept;
        // Loses one for each dropped character before the cursor. With "x45y" pasted after the 12
        // characters of "+998 (90)-12" it goes from 16 to 14, the end of the kept text.
        int cursor = edit->cursorPosition();
        for (int i = 0; i < text.size(); ++i) {
            if (phoneCharAllowed(text[i]))
                kept.append(text[i]);
            else if (i < edit->cursorPosition())
                --cursor;
        }
        // setText clears the undo history and moves the cursor to the end, so an edit that dropped
        // nothing leaves the field alone.
        if (kept == text) return;
        edit->setText(kept);
        edit->setCursorPosition(std::max(0, cursor));
    }

    void setSaving(bool saving) {
        saving_ = saving;
        cancel_->setEnabled(!saving);
        save_->setBusy(saving);
        // Dismissing now would lose the answer the user waits for.
        if (OverlayDialog* d = dialog()) d->setDismissible(!saving);
    }

    void submit() {
        // Enter in the phone field also leads here, not just the save button, so the flag itself
        // has to stop a second request.
        if (saving_) return;
        const EmpText t;
        const QString name = name_->text().trimmed();
        if (name.isEmpty()) {
            name_->setError(t.enterEmployeeName());
            return;
        }
        const QString field = phone_->edit()->text();
        // Stays empty when a new employee has no phone. For an existing one, an untouched field
        // passes on the stored value, a blanked one gives an empty string, and any other text must
        // normalise.
        std::optional<QString> phone;
        const QString stored = employee_ ? employee_->phoneNumber.value_or(QString()) : QString();
        // The raw text is compared, so a stored number that normalizeEmployeePhone would refuse
        // does not block a change of the name alone.
        if (!employee_ || field != stored) {
            if (!field.trimmed().isEmpty()) {
                phone = normalizeEmployeePhone(field);
                if (!phone) {
                    name_->setError({});
                    phone_->setError(t.phoneInvalid());
                    return;
                }
            } else if (employee_) {
                phone = QString();  // clears the stored number
            }
        } else {
            phone = employee_->phoneNumber;  // as stored, not normalised again
        }
        name_->setError({});
        phone_->setError({});
        // Locks before save is called, because a QCoro task starts running at once. An answer that
        // was ready immediately would otherwise unlock the form first and leave it locked for
        // good.
        setSaving(true);
        spawn(save(name, phone), this);
    }

    // The name and phone are taken by value so that they live in the coroutine's frame across the
    // wait.
    QCoro::Task<void> save(QString name, std::optional<QString> phone) {
        // The form can be destroyed during the wait, and then no member may be touched. The
        // pointer turns null in that case; hasClosed covers a form that still exists after its
        // dialog has closed.
        QPointer<EmployeeFormContent> self(this);
        ProviderContainer& container = container_;
        const bool editing = employee_.has_value();
        QCoro::Task<ApiResult<Employee>> sending =
            editing ? updateEmployee(container, employee_->id, name, phone) : createEmployee(container, name, phone);
        const ApiResult<Employee> result = co_await std::move(sending);
        // The controller has reloaded what changed; only the toast and the closing need us.
        if (!self || self->hasClosed()) co_return;
        // Done before the outcome is looked at, so that after a failure the user can correct the
        // fields and save again.
        self->setSaving(false);
        const EmpText t;
        if (result.isFailure()) {
            showError(self, localizedMessage(result.failure()));
            co_return;
        }
        showSuccess(self, editing ? t.employeeUpdated() : t.employeeCreated());
        self->closeDialog(true);
    }

    ProviderContainer& container_;
    std::optional<Employee> employee_;
    bool saving_ = false;
    QLabel* title_ = nullptr;
    TextField* name_ = nullptr;
    TextField* phone_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* save_ = nullptr;
};

QCoro::Task<bool> showForm(QWidget* context, ProviderContainer& container, std::optional<Employee> employee) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return false;
    // Made only once a host is known, since the content has no parent until it is handed to open.
    auto* content = new EmployeeFormContent(container, std::move(employee));
    DialogOptions o;
    o.dismissible = true;
    o.width = contentWidth + 48;
    o.maxWidth = contentWidth + 48;
    o.initialFocus = content->firstField();
    OverlayDialog* dialog = host->open(content, o);
    const QVariant result = co_await dialog->result();
    // An invalid result and an explicit false, as the cancel button gives, both come out as false.
    co_return result.isValid() && result.toBool();
}

}  // namespace

QCoro::Task<bool> showAddEmployeeDialog(QWidget* context, ProviderContainer& container) {
    return showForm(context, container, std::nullopt);
}

QCoro::Task<bool> showEditEmployeeDialog(QWidget* context, ProviderContainer& container, Employee employee) {
    return showForm(context, container, std::move(employee));
}

}  // namespace employees
