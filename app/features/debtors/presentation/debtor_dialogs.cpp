/*
 * Holds the filter dialog and the exports dialog of the debtors home, and applies a folder's saved
 * filter. The filter dialog edits private copies and writes them to the query and view providers
 * when it is applied, and saving ends in applying too. The exports dialog shows the provider's
 * list and shares one polling and download path between new and listed exports. Work that waits
 * holds its dialog through a guarded pointer and checks it again after the wait, because the user
 * can close the dialog meanwhile.
 */
#include "features/debtors/presentation/debtor_dialogs.h"
#include "features/debtors/debtors_texts.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/time/clock.h"
#include "core/uploads/file_pickers.h"
#include "features/debtors/debtors_controller.h"
#include "features/debtors/presentation/export_row_delegate.h"
#include "features/debtors/presentation/exports_list_model.h"
#include "shared/format/date_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/text_field.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

// Reached through a provider so that the save dialog can be overridden like any other dependency;
// by default it opens the file picker for xlsx.
const Provider<ExportSavePathChooser> exportSavePathProvider([](Ref) {
    return ExportSavePathChooser([](QWidget* parent, QString suggestedName) {
        return uploads::pickSavePath(parent, std::move(suggestedName), u"xlsx"_s);
    });
});

namespace {

constexpr char16_t filterBookmarkGlyph = 0xe866;

// This label and the next are stored data as well as chip texts: save() sends them as the sort
// value, and applySavedDebtorFilter() compares the stored text with them. A changed wording no
// longer matches filters saved before.
QString filterNewDebtorsLabel() { return l10n::tr(u"Последние должники", u"Oxirgi qarzdorlar"); }
QString filterOldDebtorsLabel() { return l10n::tr(u"Старые должники", u"Eski qarzdorlar"); }
QString exportWentWrongText() { return l10n::tr(u"Что-то пошло не так", u"Nimadir xato ketdi"); }

// A digits-only field's value; none when empty or not a whole number.
std::optional<qint64> filterAmountOf(const QString& text) {
    // The conversion fails on an empty text and on a number too big for 64 bits, such as twenty
    // nines, so both mean "no limit". "007" gives 7.
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// The test to repeat after each wait. It is false when the content was destroyed, which clears a
// guarded pointer to null, when it sits in no dialog, and when its dialog has already been
// answered.
bool debtorDialogOpen(const DialogContent* content) {
    return content && content->dialog() && !content->dialog()->isFinished();
}

// ---- the date picker of the filter ----

class FilterDatePicker final : public DialogContent {
public:
    FilterDatePicker(std::optional<QDate> initial, const QDateTime& now) {
        setObjectName(u"filterDatePicker"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        calendar_ = new QCalendarWidget(this);
        calendar_->setObjectName(u"filterCalendar"_s);
        calendar_->setMinimumDate(QDate(2015, 1, 1));
        // The last day offered is the one 24 hours from now: at 15:00 on 10 March it is 11 March.
        calendar_->setMaximumDate(now.addSecs(24 * 3600).date());
        // Opens on the date already chosen, or on today when the filter has none.
        calendar_->setSelectedDate(initial.value_or(now.date()));
        calendar_->setGridVisible(false);
        calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        column->addWidget(calendar_);
        // Choosing a day is the whole answer, so there is no confirm button. The activated signal
        // below brings in the Enter key for those who move by keyboard.
        connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate d) { closeDialog(d); });
        connect(calendar_, &QCalendarWidget::activated, this, [this](QDate d) { closeDialog(d); });
    }
    QCalendarWidget* calendar() const { return calendar_; }

private:
    QCalendarWidget* calendar_;
};

// Gives none when there is no host, when no dialog opened and when it was closed without a day.
// The caller cannot tell these apart and leaves its date as it was.
QCoro::Task<std::optional<QDate>> pickFilterDate(QWidget* context, std::optional<QDate> initial, QDateTime now) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    auto* picker = new FilterDatePicker(initial, now);
    DialogOptions o;
    o.width = 360;
    o.initialFocus = picker->calendar();
    QPointer<OverlayDialog> dialog = host->open(picker, o);
    if (!dialog) co_return std::nullopt;
    const QVariant picked = co_await dialog->result();
    if (!picked.isValid()) co_return std::nullopt;
    co_return picked.toDate();
}

// ---- the filter dialog ----

class FilterContent final : public DialogContent {
public:
    explicit FilterContent(ProviderContainer& container)
        : container_(container),
          query_(container.read(debtorsQueryProvider)),
          view_(container.read(debtorsViewProvider)) {
        setObjectName(u"debtorsFilterDialog"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        title_ = plainLabel(u"dialogTitle"_s, this);
        column->addWidget(title_);

        auto* chipsTop = new QHBoxLayout();
        auto* chipsBottom = new QHBoxLayout();
        chipsTop->setSpacing(8);
        chipsBottom->setSpacing(8);
        newChip_ = addChip(u"newDebtorsChip"_s, chipsTop);
        oldChip_ = addChip(u"oldDebtorsChip"_s, chipsTop);
        dueChip_ = addChip(u"dueDebtsChip"_s, chipsBottom);
        overpaidChip_ = addChip(u"overpaymentChip"_s, chipsBottom);
        chipsTop->addStretch(1);
        chipsBottom->addStretch(1);
        column->addLayout(chipsTop);
        column->addLayout(chipsBottom);
        connect(newChip_, &QAbstractButton::clicked, this, [this] {
            // Both sort chips write the one sort value, so choosing one releases the other, and a
            // click on the chosen one returns to no sorting. The due and overpaid chips below are
            // separate flags and combine freely.
            query_.sort = query_.sort == DebtorSort::newDebtors ? DebtorSort::none : DebtorSort::newDebtors;
            refresh();
        });
        connect(oldChip_, &QAbstractButton::clicked, this, [this] {
            query_.sort = query_.sort == DebtorSort::oldDebtors ? DebtorSort::none : DebtorSort::oldDebtors;
            refresh();
        });
        connect(dueChip_, &QAbstractButton::clicked, this, [this] {
            query_.dueDebts = !query_.dueDebts;
            refresh();
        });
        connect(overpaidChip_, &QAbstractButton::clicked, this, [this] {
            query_.overpayment = !query_.overpayment;
            refresh();
        });

        amountHeading_ = plainLabel(u"heading"_s, this);
        column->addWidget(amountHeading_);
        auto* amounts = new QHBoxLayout();
        amounts->setSpacing(12);
        from_ = amountField(u"fromAmount"_s, query_.fromAmount);
        to_ = amountField(u"toAmount"_s, query_.toAmount);
        amounts->addWidget(from_);
        amounts->addWidget(to_);
        column->addLayout(amounts);

        dateHeading_ = plainLabel(u"heading"_s, this);
        column->addWidget(dateHeading_);
        auto* dates = new QHBoxLayout();
        dates->setSpacing(8);
        fromDate_ = dateButton(u"fromDateButton"_s);
        toDate_ = dateButton(u"toDateButton"_s);
        clearDates_ = iconButton(icons::close, u"clearDatesButton"_s, this);
        dates->addWidget(fromDate_, 1);
        dates->addWidget(toDate_, 1);
        dates->addWidget(clearDates_);
        column->addLayout(dates);
        connect(fromDate_, &QPushButton::clicked, this, [this] { pickDate(true); });
        connect(toDate_, &QPushButton::clicked, this, [this] { pickDate(false); });
        connect(clearDates_, &QToolButton::clicked, this, [this] {
            // Clears only the dialog's copies; the list keeps its dates until the filter is
            // applied.
            view_.dateFrom.reset();
            view_.dateTo.reset();
            refresh();
        });

        column->addSpacing(4);
        auto* actions = new QHBoxLayout();
        save_ = new AppButton(AppButton::Variant::Outlined, this);
        save_->setObjectName(u"saveFilterButton"_s);
        save_->setProperty("role", u"leadingIcon"_s);
        // A layout inside the button holds the icon at its left edge, and the stretch added after
        // it keeps it there at any width.
        auto* inner = new QHBoxLayout(save_);
        inner->setContentsMargins(10, 0, 0, 0);
        inner->addWidget(new IconWidget(
                             filterBookmarkGlyph, 18, [] { return AppColors::primaryColor(); }, save_),
                         0, Qt::AlignVCenter);
        inner->addStretch(1);
        clear_ = new AppButton(AppButton::Variant::Text, this);
        clear_->setObjectName(u"clearFilterButton"_s);
        apply_ = new AppButton(AppButton::Variant::Filled, this);
        apply_->setObjectName(u"applyFilterButton"_s);
        apply_->setMinimumWidth(112);
        actions->addWidget(save_);
        actions->addStretch(1);
        actions->addWidget(clear_);
        actions->addWidget(apply_);
        column->addLayout(actions);
        connect(save_, &QPushButton::clicked, this, [this] { save(); });
        connect(clear_, &QPushButton::clicked, this, [this] { clearAll(); });
        connect(apply_, &QPushButton::clicked, this, [this] { apply(); });
        // Needs all the widgets above: it sets their texts and ends in refresh(), which gives the
        // chips and dates their first state.
        retranslate();
    }

private:
    AppButton* addChip(const QString& name, QHBoxLayout* row) {
        auto* chip = new AppButton(AppButton::Variant::Chip, this);
        chip->setObjectName(name);
        row->addWidget(chip);
        return chip;
    }

    TextField* amountField(const QString& name, std::optional<qint64> value) {
        auto* field = new TextField(this);
        field->edit()->setObjectName(name);
        // Digits only, so there is no sign or separator to parse later. An empty text is valid too
        // and means no limit.
        field->edit()->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), field->edit()));
        field->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
        if (value) field->edit()->setText(QString::number(*value));
        return field;
    }

    AppButton* dateButton(const QString& name) {
        auto* button = new AppButton(AppButton::Variant::Outlined, this);
        button->setObjectName(name);
        button->setProperty("role", u"leadingIcon"_s);
        auto* inner = new QHBoxLayout(button);
        inner->setContentsMargins(10, 0, 0, 0);
        inner->addWidget(new IconWidget(
                             icons::calendar, 18, [] { return AppColors::primaryColor(); }, button),
                         0, Qt::AlignVCenter);
        inner->addStretch(1);
        return button;
    }

    void retranslate() override {
        title_->setText(debtors_texts::sortFilter());
        newChip_->setText(filterNewDebtorsLabel());
        oldChip_->setText(filterOldDebtorsLabel());
        dueChip_->setText(l10n::tr(u"Просроченные должники", u"Muddati o'tgan qarzdorlar"));
        overpaidChip_->setText(l10n::tr(u"Имеется переплата", u"Oldindan to'lovlari mavjud"));
        amountHeading_->setText(l10n::tr(u"Фильтровать по сумме", u"Summa bo'yicha tartiblash"));
        from_->setLabel(l10n::tr(u"От", u"Dan"));
        to_->setLabel(l10n::tr(u"До", u"Gacha"));
        dateHeading_->setText(l10n::tr(u"По дате записи долга", u"Qarz yozilgan sanasi bo'yicha"));
        save_->setText(l10n::tr(u"Сохранить", u"Saqlash"));
        clear_->setText(l10n::tr(u"Очистить", u"Tozalash"));
        apply_->setText(l10n::tr(u"Применить", u"Qo'llash"));
        // The date buttons show a translated word while no date is set, so their texts must be
        // renewed along with the language.
        refresh();
    }

    // Redraws the controls from the working copies, which are the truth here: whatever a chip did
    // to its own checked state on a click is overwritten. The handlers listen to clicked, which
    // setChecked() does not emit, so this cannot call itself.
    void refresh() {
        newChip_->setChecked(query_.sort == DebtorSort::newDebtors);
        oldChip_->setChecked(query_.sort == DebtorSort::oldDebtors);
        dueChip_->setChecked(query_.dueDebts);
        overpaidChip_->setChecked(query_.overpayment);
        const auto shown = [](const std::optional<QDate>& d, const QString& unset) {
            return d ? d->toString(u"dd.MM.yyyy"_s) : unset;
        };
        fromDate_->setText(shown(view_.dateFrom, l10n::tr(u"От", u"Dan")));
        toDate_->setText(shown(view_.dateTo, l10n::tr(u"До", u"Gacha")));
        clearDates_->setVisible(view_.dateFrom || view_.dateTo);
        save_->setEnabled(!saving_);
    }

    void pickDate(bool fromEnd) {
        // The lambda captures nothing and gets all it needs as parameters. Those are copied into
        // the coroutine's frame, whereas the lambda object itself is gone as soon as pickDate()
        // returns.
        auto run = [](QPointer<FilterContent> self, bool fromEnd, std::optional<QDate> initial,
                      QDateTime now) -> QCoro::Task<void> {
            const std::optional<QDate> picked = co_await pickFilterDate(self, initial, now);
            // Closing the calendar without a day keeps the earlier date; only the clear button
            // removes one.
            if (!picked || !debtorDialogOpen(self)) co_return;
            (fromEnd ? self->view_.dateFrom : self->view_.dateTo) = picked;
            self->refresh();
        };
        spawn(run(QPointer<FilterContent>(this), fromEnd, fromEnd ? view_.dateFrom : view_.dateTo,
                  container_.clock().now()),
              this);
    }

    // Commits the working copies and closes. This is also the last step of a successful save().
    void apply() {
        const std::optional<qint64> from = filterAmountOf(from_->text());
        const std::optional<qint64> to = filterAmountOf(to_->text());
        const DebtorsQuery working = query_;
        // Sets only the five fields this dialog edits on the query as it is now. Writing the whole
        // copy back would undo changes made to its other fields, such as the folder, since the
        // dialog opened.
        container_.notifier(debtorsQueryProvider).update([working, from, to](DebtorsQuery q) {
            q.sort = working.sort;
            q.dueDebts = working.dueDebts;
            q.overpayment = working.overpayment;
            q.fromAmount = from;
            q.toAmount = to;
            return q;
        });
        // Only the dates are handed over, as they are the only part of the view that can be edited
        // here.
        container_.notifier(debtorsViewProvider).setDates(view_.dateFrom, view_.dateTo);
        closeDialog();
    }

    // Resets the providers directly and closes, so the working copies need no clearing.
    void clearAll() {
        container_.notifier(debtorsQueryProvider).clearFilters();
        container_.notifier(debtorsViewProvider).setDates(std::nullopt, std::nullopt);
        closeDialog();
    }

    // Stores the filter for the folder and applies it once the service has accepted it. A failure
    // leaves the dialog open with everything typed still in place.
    void save() {
        if (saving_) return;
        const qint64 shopId = selectedShopId(container_.read(selectedShopProvider)).value_or(0);
        // Set before refresh(), which turns the save button off while the request runs; the check
        // at the top stops a second save as well.
        saving_ = true;
        refresh();
        // Sort key, direction and list mode have no control in this dialog, so they are read from
        // the view in force. The chips and amounts below come from the dialog, applied or not.
        const DebtorsView committed = container_.read(debtorsViewProvider);
        DebtorFolderFilterSave filter;
        filter.folderId = query_.folderId;
        // With no sort chip chosen the value is an empty text, which matches neither label when
        // the filter is read back.
        filter.sortValue = query_.sort == DebtorSort::newDebtors   ? filterNewDebtorsLabel()
                           : query_.sort == DebtorSort::oldDebtors ? filterOldDebtorsLabel()
                                                                   : QString();
        filter.sortKey = committed.sortKey;
        filter.sortAsc = committed.asc;
        filter.contactsMode = committed.directoryMode;
        // Sent as typed, not as a number; an empty field goes out as an empty text.
        filter.fromAmount = from_->text();
        filter.toAmount = to_->text();
        QPointer<FilterContent> self(this);
        spawn(saveDebtorFolderFilter(container_, std::move(filter), shopId), this, [self](DebtorsWriteOutcome<> r) {
            // If the dialog was closed during the request, the saved filter is not applied to the
            // list behind the user's back.
            if (!debtorDialogOpen(self)) return;
            self->saving_ = false;
            self->refresh();
            if (r.failure) {
                showError(self, r.failure->message);
                return;
            }
            // The toast comes before apply(), because apply() closes the dialog that self belongs
            // to.
            showSuccess(self, l10n::tr(u"Запрос выполнен успешно.", u"So'rov muvofaqqiyatli bajarildi."));
            self->apply();
        });
    }

    ProviderContainer& container_;
    // Taken once at construction. The dialog does not listen to the providers, so a change made
    // elsewhere while it is open does not show up here.
    DebtorsQuery query_;
    DebtorsView view_;
    bool saving_ = false;
    QLabel* title_ = nullptr;
    AppButton* newChip_ = nullptr;
    AppButton* oldChip_ = nullptr;
    AppButton* dueChip_ = nullptr;
    AppButton* overpaidChip_ = nullptr;
    QLabel* amountHeading_ = nullptr;
    TextField* from_ = nullptr;
    TextField* to_ = nullptr;
    QLabel* dateHeading_ = nullptr;
    AppButton* fromDate_ = nullptr;
    AppButton* toDate_ = nullptr;
    QToolButton* clearDates_ = nullptr;
    AppButton* save_ = nullptr;
    AppButton* clear_ = nullptr;
    AppButton* apply_ = nullptr;
};

// ---- the exports dialog ----

// The chosen path always ends in the extension the export is, whatever was typed.
QString exportPathWithExtension(QString path) {
    // The case does not matter: "a.XLSX" stays as it is, "report" becomes "report.xlsx" and
    // "a.xls" becomes "a.xls.xlsx".
    if (!path.endsWith(u".xlsx"_s, Qt::CaseInsensitive)) path += u".xlsx"_s;
    return path;
}

// Lists the shop's exports, creates new ones and downloads them. A single busy flag covers
// creating, waiting and saving, so one such job runs at a time in this dialog.
class ExportsContent final : public DialogContent {
public:
    explicit ExportsContent(ProviderContainer& container) : container_(container) {
        setObjectName(u"exportsDialog"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        auto* head = new QHBoxLayout();
        title_ = plainLabel(u"dialogTitle"_s, this);
        head->addWidget(title_);
        busyMark_ = new Spinner(18, 2, {}, this);
        busyMark_->setObjectName(u"exportsBusy"_s);
        busyMark_->hide();
        head->addWidget(busyMark_);
        head->addStretch(1);
        column->addLayout(head);
        heading_ = plainLabel(u"heading"_s, this);
        column->addWidget(heading_);

        stack_ = new QStackedWidget(this);
        auto* loading = new QWidget(stack_);
        auto* loadingLayout = new QVBoxLayout(loading);
        loadingLayout->addWidget(new Spinner(32, 3, {}, loading), 0, Qt::AlignCenter);
        message_ = plainLabel(u"secondary"_s, stack_, true);
        message_->setObjectName(u"exportsMessage"_s);
        message_->setAlignment(Qt::AlignCenter);
        model_ = new ExportsListModel(this);
        list_ = new QListView(stack_);
        list_->setObjectName(u"exportsList"_s);
        list_->setFrameShape(QFrame::NoFrame);
        list_->setModel(model_);
        // The delegate paints the rows and reports the export whose download was asked for;
        // download() does the rest.
        auto* rows = new ExportRowDelegate(
            model_, [this](qint64 id) { download(id); }, list_);
        list_->setItemDelegate(rows);
        addPaintedActionKeys(list_, rows);
        list_->setSelectionMode(QAbstractItemView::NoSelection);
        list_->setMouseTracking(true);
        // The order is fixed: showList() switches by index, 0 for loading, 1 for the message and 2
        // for the list.
        stack_->addWidget(loading);
        stack_->addWidget(message_);
        stack_->addWidget(list_);
        stack_->setMinimumHeight(260);
        column->addWidget(stack_, 1);

        auto* actions = new QHBoxLayout();
        actions->addStretch(1);
        close_ = new AppButton(AppButton::Variant::Text, this);
        close_->setObjectName(u"closeButton"_s);
        create_ = new AppButton(AppButton::Variant::Filled, this);
        create_->setObjectName(u"createExportButton"_s);
        create_->setProperty("role", u"leadingIcon"_s);
        auto* inner = new QHBoxLayout(create_);
        inner->setContentsMargins(10, 0, 0, 0);
        inner->addWidget(new IconWidget(
                             exportDownloadGlyph, 18, [] { return QColor(Qt::white); }, create_),
                         0, Qt::AlignVCenter);
        inner->addStretch(1);
        actions->addWidget(close_);
        actions->addWidget(create_);
        column->addLayout(actions);
        connect(close_, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(create_, &QPushButton::clicked, this, [this] { create(); });
        // Shows the list anew when the provider changes, such as after the invalidation in
        // create(). The first state is drawn by the retranslate() call below.
        subscriptions_ += container_.listen(shopExportsProvider, [this] { showList(); });
        retranslate();
    }

private:
    void retranslate() override {
        title_->setText(debtors_texts::exportClients());
        heading_->setText(l10n::tr(u"Все экспорты", u"Barcha eksportlar"));
        close_->setText(l10n::tr(u"Закрыть", u"Yopish"));
        create_->setText(l10n::tr(u"Создать новый экспорт", u"Yangi eksport yaratish"));
        showList();
    }

    void showList() {
        const AsyncValue<QList<ShopExport>> state = container_.read(shopExportsProvider);
        // A loaded list wins over an error: the error page appears only when there is no value to
        // show.
        if (!state.hasValue()) {
            if (state.hasError()) {
                message_->setProperty("role", u"error"_s);
                message_->setText(state.error().message);
                // One label serves both the error and the empty list. Qt does not restyle a widget
                // when a dynamic property changes, so it has to be polished again after each
                // change of role.
                repolish(message_);
                stack_->setCurrentIndex(1);
            } else {
                stack_->setCurrentIndex(0);
            }
            return;
        }
        // Set for an empty list too, so that rows from an earlier answer do not stay in the model.
        model_->setExports(state.value());
        if (state.value().isEmpty()) {
            message_->setProperty("role", u"secondary"_s);
            message_->setText(l10n::tr(u"Экспорты еще не созданы.", u"Hali eksportlar yaratilmagan."));
            repolish(message_);
            stack_->setCurrentIndex(1);
        } else {
            stack_->setCurrentIndex(2);
        }
    }

    // Keeps the flag, the spinner, the create button and the rows in step; change the state only
    // through here.
    void setBusy(bool busy) {
        busy_ = busy;
        busyMark_->setVisible(busy);
        create_->setEnabled(!busy);
        model_->setBusy(busy);
    }

    // Polls the export until its file is ready, then asks where to save it and fetches it.
    static QCoro::Task<void> waitAndDownload(QPointer<ExportsContent> self, ProviderContainer* container,
                                             qint64 exportId) {
        Clock& clock = container->clock();
        std::optional<QString> url;
        // The first question goes out at once and a pause follows each one without a final answer.
        // With a limit of 3 it would ask, pause, ask, pause, ask, pause and then give up.
        for (int attempt = 0; attempt < exportMaxPolls && debtorDialogOpen(self); ++attempt) {
            QCoro::Task<ApiResult<ExportStatus>> asking = fetchExportStatus(*container, exportId);
            const ApiResult<ExportStatus> status = co_await std::move(asking);
            if (!debtorDialogOpen(self)) co_return;
            if (const ExportStatus* s = status.dataIf()) {
                // "completed" without an address is not enough to download anything, so it counts
                // as not ready and the polling goes on.
                if (s->status == u"completed"_s && s->downloadUrl && !s->downloadUrl->isEmpty()) {
                    url = s->downloadUrl;
                    break;
                }
                if (s->status == u"failed"_s) {
                    showError(self, exportWentWrongText());
                    co_return;
                }
            } else if (status.failure().statusCode == 404) {
                // A 404 ends the wait, as asking again for an export the service does not know is
                // pointless. Other failures, a 500 for instance, fall through to the pause and get
                // another attempt.
                showError(self, status.failure().message);
                co_return;
            }
            co_await clock.sleep(exportPollMs);
        }
        if (!debtorDialogOpen(self)) co_return;
        // The loop ended without an address, so the attempts ran out. The export itself may still
        // finish, which is why the text points to the list.
        if (!url) {
            showError(self, l10n::tr(u"Время подготовки экспорта истекло. Скачайте позже из списка.",
                                     u"Eksport tayyorlash vaqti tugadi. Keyinroq ro'yxatdan yuklab oling."));
            co_return;
        }
        // The milliseconds of the clock keep suggested names apart: at 1700000000000 it is
        // "clients_export_1700000000000.xlsx".
        const QString suggested = u"clients_export_"_s + QString::number(clock.nowMs()) + u".xlsx"_s;
        const ExportSavePathChooser choose = container->read(exportSavePathProvider);
        QCoro::Task<std::optional<QString>> choosing = choose(self, suggested);
        const std::optional<QString> chosen = co_await std::move(choosing);
        // Leaving the save dialog without a path is the user's choice, so it ends without a
        // message.
        if (!chosen || chosen->isEmpty() || !debtorDialogOpen(self)) co_return;
        const QString path = exportPathWithExtension(*chosen);
        QCoro::Task<ApiResult<QString>> fetching = downloadClientExport(*container, path, *url);
        const ApiResult<QString> saved = co_await std::move(fetching);
        // Only the content's existence is checked here, unlike above: the download has ended by
        // now, and its result is reported even if the dialog has been answered meanwhile.
        if (!self) co_return;
        if (saved.isFailure())
            showError(self, saved.failure().message);
        else
            showSuccess(self, l10n::tr(u"Файл сохранён: ", u"Fayl saqlandi: ") + saved.data());
    }

    void create() {
        if (busy_) return;
        const std::optional<qint64> shopId = selectedShopId(container_.read(selectedShopProvider));
        if (!shopId) return;
        // Comes after the checks that return early; a busy state set before them would never be
        // taken back.
        setBusy(true);
        // Captures nothing, as the lambda object is gone before the coroutine ends; the guarded
        // pointer, the container and the shop travel as parameters.
        auto run = [](QPointer<ExportsContent> self, ProviderContainer* container, qint64 shopId) -> QCoro::Task<void> {
            QCoro::Task<DebtorsWriteOutcome<std::optional<qint64>>> creating =
                createClientExport(*container, shopId, self.data());
            const DebtorsWriteOutcome<std::optional<qint64>> created = co_await std::move(creating);
            if (!debtorDialogOpen(self)) co_return;
            if (created.failure) {
                showError(self, created.failure->message);
            } else if (!created.value) {
                // The request succeeded but named no export, so there is nothing to poll for.
                showError(self, exportWentWrongText());
            } else {
                // The dialog stays busy through the polling, the choice of a path and the
                // download.
                co_await waitAndDownload(self, container, *created.value);
            }
            if (!debtorDialogOpen(self)) co_return;
            // Reached after success and failure alike, so the list is loaded again and the busy
            // state ends whatever happened above.
            container->invalidate(shopExportsProvider);
            self->setBusy(false);
        };
        spawn(run(QPointer<ExportsContent>(this), &container_, *shopId), this);
    }

    // Goes through the same polling as a new export, because the address of the file comes from
    // the status answer. A finished export gets it with the first question. The list is not
    // reloaded afterwards.
    void download(qint64 exportId) {
        if (busy_) return;
        setBusy(true);
        auto run = [](QPointer<ExportsContent> self, ProviderContainer* container, qint64 id) -> QCoro::Task<void> {
            co_await waitAndDownload(self, container, id);
            if (debtorDialogOpen(self)) self->setBusy(false);
        };
        spawn(run(QPointer<ExportsContent>(this), &container_, exportId), this);
    }

    ProviderContainer& container_;
    Subscriptions subscriptions_;
    bool busy_ = false;
    QLabel* title_ = nullptr;
    Spinner* busyMark_ = nullptr;
    QLabel* heading_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QLabel* message_ = nullptr;
    ExportsListModel* model_ = nullptr;
    QListView* list_ = nullptr;
    AppButton* close_ = nullptr;
    AppButton* create_ = nullptr;
};

}  // namespace

QCoro::Task<void> showDebtorsFilterDialog(QWidget* context, ProviderContainer& container) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return;
    DialogOptions o;
    o.width = 520 + 48;
    o.maxWidth = 520 + 48;
    QPointer<OverlayDialog> dialog = host->open(new FilterContent(container), o);
    // Waits only for the closing. The answer is dropped, since the dialog writes to the providers
    // itself.
    if (dialog) co_await dialog->result();
}

// Reads the filter saved for the current folder and puts it into the query and the view. It shows
// no message: without a shop, a saved filter or a successful answer, the list stays as it is.
QCoro::Task<void> applySavedDebtorFilter(QWidget* context, ProviderContainer& container) {
    QPointer<QWidget> view(context);
    const std::optional<qint64> shopId = selectedShopId(container.read(selectedShopProvider));
    if (!shopId) co_return;
    // Remembered before the request and compared after it. None stands for being in no folder and
    // is compared in the same way.
    const std::optional<qint64> folderId = container.read(debtorsQueryProvider).folderId;
    QCoro::Task<ApiResult<std::optional<DebtorFolderFilter>>> reading =
        fetchDebtorFolderFilter(container, folderId, *shopId);
    const ApiResult<std::optional<DebtorFolderFilter>> saved = co_await std::move(reading);
    // The view may have been destroyed or hidden during the request; a filter must not change a
    // list nobody is looking at.
    if (!view || !view->isVisible() || saved.isFailure() || !saved.data()) co_return;
    // An answer for a folder the user has left since would bring that folder's filter here.
    if (container.read(debtorsQueryProvider).folderId != folderId) co_return;
    const DebtorFolderFilter& f = *saved.data();
    // Stays so for an empty or unknown sort text, which clears the current sorting.
    DebtorSort sort = DebtorSort::none;
    if (f.sortValue == filterNewDebtorsLabel())
        sort = DebtorSort::newDebtors;
    else if (f.sortValue == filterOldDebtorsLabel())
        sort = DebtorSort::oldDebtors;
    const std::optional<qint64> from = f.fromAmount;
    const std::optional<qint64> to = f.toAmount;
    // The sort and both limits are replaced even when the saved ones are unset, so the former
    // folder's limits do not linger. The due and overpaid flags are not touched.
    container.notifier(debtorsQueryProvider).update([sort, from, to](DebtorsQuery q) {
        q.sort = sort;
        q.fromAmount = from;
        q.toAmount = to;
        return q;
    });
    // Here it is the other way round: only values that were saved replace the current ones. With
    // just a sort key stored, direction, list mode and dates stay as they are.
    DebtorsView next = container.read(debtorsViewProvider);
    if (f.sortKey) next.sortKey = *f.sortKey;
    if (f.sortAsc) next.asc = *f.sortAsc;
    if (f.contactsMode) next.directoryMode = *f.contactsMode;
    container.notifier(debtorsViewProvider).setView(next);
}

QCoro::Task<void> showExportsDialog(QWidget* context, ProviderContainer& container) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return;
    DialogOptions o;
    o.width = 520 + 48;
    o.maxWidth = 520 + 48;
    QPointer<OverlayDialog> dialog = host->open(new ExportsContent(container), o);
    // Returns when the dialog closes. Jobs started in it check for that themselves, so nothing has
    // to be stopped here.
    if (dialog) co_await dialog->result();
}
