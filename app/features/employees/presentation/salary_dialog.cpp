/*
 * Turns an employee's salary schedule in one currency into a line of text, and runs the modal
 * dialog that edits and saves it. The dialog keeps the user's choices in plain fields; each click
 * handler changes a field and then calls render(), which pushes the fields back into the widgets.
 * Saving checks the amount, locks the form, hands the fields to the controller and waits in a
 * coroutine that must cope with the dialog being gone when the answer comes. A refusal unlocks the
 * form with its values kept, while success closes it with true. The opener awaits that result and
 * passes it to its caller as a bool.
 */
#include "features/employees/presentation/salary_dialog.h"

#include "core/state/spawn.h"
#include "features/employees/employees_controller.h"
#include "features/employees/employees_texts.h"
#include "features/employees/presentation/employee_transaction_dialogs.h"
#include "shared/format/money_format.h"
#include "shared/format/number_text.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/text_field.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <array>

using namespace Qt::StringLiterals;

namespace employees {

// Only the daily period is tested for, so any other value reads as monthly. The day goes into the
// monthly text as stored: a day of 30 gives "30-kuni" although the dialog has no box for it.
QString employeeSalarySummary(const EmployeeSalary& salary, const QString& currencyCode) {
    const QString code = !currencyCode.isEmpty() ? currencyCode : salary.currencyCode.value_or(QString());
    // With neither code given the amount stands alone, and the trim keeps a blank at its end from
    // widening the gap before the next part.
    const QString amount = format::formatMoney(salary.amount, code).trimmed();
    const EmpText t;
    QString line = salary.period == salaryPeriodDaily ? t.salaryDailySummary(amount)
                                                      : t.salaryMonthlySummary(amount, salary.dayOfMonth);
    if (!salary.isActive) line += u" · "_s + t.salaryAutoDisabled();
    return line;
}

namespace {

constexpr int salaryContentWidth = 520;
constexpr int dayBoxSize = 40;
// The first entry, nullopt, means no reminder. The chips are built in this order, and
// retranslate() and render() look a chip's choice up by its index, so reminders_ and this array
// must stay in step.
constexpr std::array<std::optional<int>, 7> reminderChoices{std::nullopt, 1, 3, 5, 7, 10, 15};

class SalaryContent final : public DialogContent {
public:
    SalaryContent(ProviderContainer& container, QString currencyCode, qint64 currencyId, qint64 employeeId,
                  std::optional<EmployeeSalary> salary)
        : container_(container),
          currencyCode_(std::move(currencyCode)),
          currencyId_(currencyId),
          employeeId_(employeeId),
          salary_(std::move(salary)) {
        setObjectName(u"employeeSalaryDialog"_s);
        if (salary_) {
            // Any stored period but daily becomes monthly, so period_ holds one of the two
            // constants from here on and monthly() can be a plain comparison.
            period_ = salary_->period == salaryPeriodDaily ? salaryPeriodDaily : salaryPeriodMonthly;
            // The day is taken over unclamped. A stored 30 checks no box and goes back as 30
            // unless the user picks another day; the same holds for a reminder of 2, which has no
            // chip.
            day_ = salary_->dayOfMonth;
            active_ = salary_->isActive;
            reminder_ = salary_->reminderEveryDays;
        }
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(16);
        title_ = plainLabel(u"dialogTitle"_s, this);
        title_->setObjectName(u"dialogTitle"_s);
        outer->addWidget(title_);

        // The form scrolls on a short window; the actions stay in sight.
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(u"salaryScroll"_s);
        scroll->setProperty("role", u"clearScroll"_s);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* form = new QWidget(scroll);
        form->setObjectName(u"salaryForm"_s);
        auto* column = new QVBoxLayout(form);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);

        auto* periods = new QHBoxLayout;
        periods->setSpacing(8);
        monthly_ = chip(u"periodMonthly"_s, form);
        daily_ = chip(u"periodDaily"_s, form);
        connect(monthly_, &QPushButton::clicked, this, [this] { selectPeriod(salaryPeriodMonthly); });
        connect(daily_, &QPushButton::clicked, this, [this] { selectPeriod(salaryPeriodDaily); });
        periods->addWidget(monthly_);
        periods->addWidget(daily_);
        periods->addStretch(1);
        column->addLayout(periods);

        if (salary_) {
            summary_ = plainLabel(u"body"_s, form, true);
            summary_->setObjectName(u"salarySummary"_s);
            setTone(summary_, u"muted"_s);
            column->addWidget(summary_);
        }

        amount_ = new TextField(form);
        amount_->edit()->setObjectName(u"salaryAmountField"_s);
        attachAmountFormatter(amount_->edit());
        // A stored amount shows as plain digits; the grouping comes with the first edit.
        if (salary_ && salary_->amount > 0) {
            // setText() does not emit textEdited, so filling the field runs no error check here;
            // retranslate() makes the first one.
            amount_->edit()->setText(format::plainNumberText(salary_->amount));
            amount_->edit()->selectAll();  // typed over, the stored amount is replaced
        }
        connect(amount_->edit(), &QLineEdit::returnPressed, this, [this] { save(); });
        connect(amount_->edit(), &QLineEdit::textEdited, this,
                [this](const QString& text) { amount_->setError(amountError(text)); });
        column->addWidget(amount_);

        dayBlock_ = new QWidget(form);
        dayBlock_->setObjectName(u"dayPicker"_s);
        auto* dayColumn = new QVBoxLayout(dayBlock_);
        dayColumn->setContentsMargins(0, 0, 0, 0);
        dayColumn->setSpacing(8);
        dayCaption_ = plainLabel(u"inputLabel"_s, dayBlock_);
        dayColumn->addWidget(dayCaption_);
        auto* boxes = new QWidget(dayBlock_);
        auto* flow = new FlowLayout(boxes, 6, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        // Days 1 to 28 exist in every month, February included, so whichever box is picked has a
        // date in each month.
        for (int d = 1; d <= 28; ++d) {
            AppButton* box = chip(u"day_"_s + QString::number(d), boxes);
            box->setText(QString::number(d));
            box->setFixedSize(dayBoxSize, dayBoxSize - 4);
            QFont semi = box->font();
            semi.setWeight(QFont::DemiBold);
            box->setFont(semi);
            // d is captured by value, because the loop variable is gone by the time the box is
            // clicked.
            connect(box, &QPushButton::clicked, this, [this, d] {
                day_ = d;
                render();
            });
            flow->addWidget(box);
            days_ << box;
        }
        dayColumn->addWidget(boxes);
        column->addWidget(dayBlock_);

        // Both texts start empty: the title depends on the period, so render() fills it. The
        // callback stores the new value before rendering, since the hints and the reminder chips
        // depend on active_.
        auto_ = new SwitchRow(QString(), QString(), active_, [this](bool on) {
            active_ = on;
            render();
        });
        auto_->setObjectName(u"salaryAutoSwitch"_s);
        column->addWidget(auto_);

        reminderBlock_ = new QWidget(form);
        reminderBlock_->setObjectName(u"reminderPicker"_s);
        auto* reminderColumn = new QVBoxLayout(reminderBlock_);
        reminderColumn->setContentsMargins(0, 0, 0, 0);
        reminderColumn->setSpacing(8);
        reminderCaption_ = plainLabel(u"inputLabel"_s, reminderBlock_);
        reminderColumn->addWidget(reminderCaption_);
        auto* chipsLine = new QWidget(reminderBlock_);
        auto* chipsFlow = new FlowLayout(chipsLine, 8, 8);
        chipsFlow->setContentsMargins(0, 0, 0, 0);
        for (const std::optional<int>& choice : reminderChoices) {
            AppButton* c = chip(u"reminder_"_s + (choice ? QString::number(*choice) : u"off"_s), chipsLine);
            // choice is a reference to an array element, but the capture copies the optional, so
            // each chip carries its own value, with nullopt for "off".
            connect(c, &QPushButton::clicked, this, [this, choice] {
                reminder_ = choice;
                render();
            });
            chipsFlow->addWidget(c);
            reminders_ << c;
        }
        reminderColumn->addWidget(chipsLine);
        reminderHint_ = plainLabel(u"caption"_s, reminderBlock_, true);
        reminderHint_->setObjectName(u"reminderHint"_s);
        setTone(reminderHint_, u"muted"_s);
        reminderColumn->addWidget(reminderHint_);
        column->addWidget(reminderBlock_);

        hint_ = plainLabel(u"caption"_s, form, true);
        hint_->setObjectName(u"scheduleHint"_s);
        setTone(hint_, u"muted"_s);
        column->addWidget(hint_);
        column->addStretch(1);

        scroll->setWidget(form);
        outer->addWidget(scroll, 1);

        const DialogActionRow actions = dialogActionRow(this, u"saveButton"_s);
        cancel_ = actions.cancel;
        save_ = actions.primary;
        connect(cancel_, &QPushButton::clicked, this, [this] {
            if (!saving_) closeDialog(false);
        });
        connect(save_, &QPushButton::clicked, this, [this] { save(); });
        outer->addLayout(actions.row);
        // The widgets have no texts until this runs. It comes last because it touches every label,
        // chip and button made above, and summary_ only if there is one.
        retranslate();
        render();
    }

    QWidget* amountField() const { return amount_->edit(); }

    // The form is looked up by its object name, so the name here must match the one set in the
    // constructor. The title and the save button are measured apart because they sit outside the
    // scroll area.
    QSize sizeHint() const override {
        // The scroll area asks for its whole form (the dialog keeps within the window); the form
        // wraps its day boxes and chips at the dialog's width.
        const QWidget* form = findChild<QWidget*>(u"salaryForm"_s);
        const int formHeight =
            form->hasHeightForWidth() ? form->heightForWidth(salaryContentWidth) : form->sizeHint().height();
        const int rest = title_->sizeHint().height() + save_->sizeHint().height() + 40;
        return {salaryContentWidth, formHeight + rest};
    }

private:
    // A checkable button flips its own state when clicked, so a click handler has to end in
    // render(), which sets the checked state of the whole group from the field. That makes the
    // chips exclusive without a button group.
    static AppButton* chip(const QString& name, QWidget* parent) {
        auto* c = new AppButton(AppButton::Variant::Chip, parent);
        c->setObjectName(name);
        c->setCheckable(true);
        return c;
    }

    // Sets the texts that depend on the language alone and leaves those that also depend on the
    // choices to render(), which it calls at the end.
    void retranslate() override {
        const EmpText t;
        title_->setText(t.salarySet());
        monthly_->setText(t.periodMonthly());
        daily_->setText(t.periodDaily());
        // summary_ exists only when salary_ holds a value, so this test also guards the
        // dereference.
        if (summary_) summary_->setText(employeeSalarySummary(*salary_, currencyCode_));
        // The label names the currency passed in, or else the stored one: no code and a salary in
        // USD gives "Summa (USD)". With neither, the brackets are left out.
        QString code = currencyCode_.trimmed();
        if (code.isEmpty() && salary_) code = salary_->currencyCode.value_or(QString()).trimmed();
        amount_->setLabel(code.isEmpty() ? t.salaryAmount() : t.salaryAmount() + u" ("_s + code + u')');
        // Checked again so that an error already on show changes language too. An empty field
        // yields no error text, so a new dialog does not open with one.
        amount_->setError(amountError(amount_->edit()->text()));
        dayCaption_->setText(t.salaryDayOfMonth());
        reminderCaption_->setText(t.salaryReminder());
        for (qsizetype i = 0; i < reminders_.size(); ++i) {
            const std::optional<int> choice = reminderChoices.at(size_t(i));
            reminders_[i]->setText(!choice        ? t.salaryReminderOff()
                                   : *choice == 1 ? t.salaryReminderDaily()
                                                  : t.salaryReminderEveryN(*choice));
        }
        cancel_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
        save_->setText(l10n::tr(u"Сохранить", u"Saqlash"));
        render();
    }

    bool monthly() const { return period_ == salaryPeriodMonthly; }

    // Changing the period resets active_, dropping an unsaved turn of the switch, but leaves day_
    // and reminder_ alone, so they reappear on the way back to monthly.
    void selectPeriod(const QString& period) {
        if (period == period_) {
            render();  // a chip clicked twice stays chosen
            return;
        }
        period_ = period;
        // Daily always starts with automatic writing off, even on returning to a stored daily
        // schedule that had it on. Monthly takes the stored flag only from a stored monthly
        // schedule: stored monthly and off stays off, while stored daily, or nothing stored, gives
        // on.
        if (period == salaryPeriodDaily)
            active_ = false;
        else
            active_ = salary_ && salary_->period == salaryPeriodMonthly ? salary_->isActive : true;
        render();
    }

    QString scheduleHint() const {
        const EmpText t;
        if (!active_) return t.salaryAutoDisabledHint();
        // Fresh means that no automatic schedule of this period is running yet: none stored,
        // another period stored, or the stored one switched off. A stored inactive monthly
        // schedule that is switched on therefore gets the hint for a first entry next month, not
        // the one for an edit.
        const bool fresh = !salary_ || salary_->period != period_ || !salary_->isActive;
        if (!monthly()) return fresh ? t.salaryDailyStartsTomorrow() : t.salaryDailyEditHint();
        return fresh ? t.salaryStartsNextMonth() : t.salaryEditScheduleHint();
    }

    // Brings every widget in line with the fields and changes no field itself, so it can be called
    // after any change and more than once. It is also the one place that locks the form while
    // saving_ is set.
    void render() {
        const EmpText t;
        monthly_->setChecked(monthly());
        daily_->setChecked(!monthly());
        monthly_->setEnabled(!saving_);
        daily_->setEnabled(!saving_);
        dayBlock_->setVisible(monthly());
        for (qsizetype i = 0; i < days_.size(); ++i) {
            // The boxes were added from day 1 up, so index 0 is day 1 and index 27 is day 28.
            days_[i]->setChecked(day_ == i + 1);
            days_[i]->setEnabled(!saving_);
        }
        auto_->setTitle(monthly() ? t.salaryAuto() : t.salaryDailyAuto());
        auto_->setValue(active_);
        auto_->setEnabled(!saving_);
        reminderBlock_->setVisible(monthly());
        // Reminders can be chosen only while automatic writing is on. Switching it off disables
        // the chips but keeps reminder_, which is still passed on when saving.
        const bool remindable = active_ && !saving_;
        for (qsizetype i = 0; i < reminders_.size(); ++i) {
            reminders_[i]->setChecked(reminder_ == reminderChoices.at(size_t(i)));
            reminders_[i]->setEnabled(remindable);
        }
        reminderHint_->setText(remindable ? t.salaryReminderHint() : t.salaryReminderNeedsAuto());
        hint_->setText(scheduleHint());
        // Read-only rather than disabled, because a disabled widget loses the keyboard focus in
        // Qt.
        amount_->edit()->setReadOnly(saving_);
        cancel_->setEnabled(!saving_);
        save_->setBusy(saving_);
        // Dismissing now would lose the answer the user waits for.
        if (OverlayDialog* d = dialog()) d->setDismissible(!saving_);
    }

    void save() {
        // Return in the amount field leads here without the save button, so disabling the button
        // alone would not stop a second request.
        if (saving_) return;
        if (const QString why = amountError(amount_->edit()->text()); !why.isEmpty()) {
            amount_->setError(why);
            return;
        }
        const double amount = parseInput(amount_->edit()->text());
        // Text can pass the check above and still hold no amount: an empty field, "0" and "," all
        // end here with a toast. The negated comparison turns away NaN as well, which "amount <=
        // 0" would let through.
        if (!(amount > 0)) {
            showError(this, EmpText().salaryAmountRequired());
            return;
        }
        // Set and rendered before the request starts, so the form is already locked when control
        // returns to the event loop.
        saving_ = true;
        render();
        spawn(send(amount), this);
    }

    QCoro::Task<void> send(double amount) {
        // The dialog can be destroyed while the request is under way. The QPointer becomes null
        // then, so after the co_await members may be reached only through self, and only once it
        // has been checked.
        QPointer<SalaryContent> self(this);
        QCoro::Task<ApiResult<EmployeeSalary>> sending =
            saveEmployeeSalary(container_, employeeId_, currencyId_, period_, amount, day_, active_, reminder_);
        const ApiResult<EmployeeSalary> result = co_await std::move(sending);
        // The controller has reloaded what changed; only the toast and the closing need us.
        if (!self || self->hasClosed()) co_return;
        // Unlocked before the result is looked at, so after a refusal the user can correct the
        // values and save again.
        self->saving_ = false;
        self->render();
        if (result.isFailure()) {
            showError(self, localizedMessage(result.failure()));
            co_return;
        }
        // Fetched before closing, while the content still belongs to an open dialog. The toast has
        // to appear on something that stays; the content itself is only the fallback.
        QWidget* anchor = self->anchor();
        self->closeDialog(true);
        showSuccess(anchor ? anchor : self.data(), EmpText().salarySaved());
    }

    ProviderContainer& container_;
    QString currencyCode_;
    qint64 currencyId_;
    qint64 employeeId_;
    // The schedule as it was when the dialog opened, empty if none was stored. It is not updated
    // by the user's choices, since selectPeriod() and scheduleHint() compare against it.
    std::optional<EmployeeSalary> salary_;
    QString period_ = salaryPeriodMonthly;
    int day_ = 1;
    bool active_ = true;
    std::optional<int> reminder_;
    bool saving_ = false;

    QLabel* title_ = nullptr;
    AppButton* monthly_ = nullptr;
    AppButton* daily_ = nullptr;
    QLabel* summary_ = nullptr;
    TextField* amount_ = nullptr;
    QWidget* dayBlock_ = nullptr;
    QLabel* dayCaption_ = nullptr;
    QList<AppButton*> days_;
    SwitchRow* auto_ = nullptr;
    QWidget* reminderBlock_ = nullptr;
    QLabel* reminderCaption_ = nullptr;
    QList<AppButton*> reminders_;
    QLabel* reminderHint_ = nullptr;
    QLabel* hint_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* save_ = nullptr;
};

}  // namespace

// context is used only before the co_await, so the page that opened the dialog may go away while
// it is up. The host is checked before the content is created, so nothing is left unowned when
// there is none.
QCoro::Task<bool> showEmployeeSalaryDialog(QWidget* context, ProviderContainer& container, QString currencyCode,
                                           qint64 currencyId, qint64 employeeId, std::optional<EmployeeSalary> salary) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return false;
    auto* content = new SalaryContent(container, std::move(currencyCode), currencyId, employeeId, std::move(salary));
    DialogOptions o;
    o.dismissible = true;
    // Derived from the same constant sizeHint() measures the form at: 520 + 48 = 568. Changing one
    // without the other would give a height for the wrong number of wrapped rows.
    o.width = salaryContentWidth + 48;
    o.maxWidth = salaryContentWidth + 48;
    o.initialFocus = content->amountField();
    OverlayDialog* dialog = host->open(content, o);
    const QVariant result = co_await dialog->result();
    // A dialog that ends without a value, for instance because its window was destroyed, counts as
    // not saved, just like closeDialog(false).
    co_return result.isValid() && result.toBool();
}

}  // namespace employees
