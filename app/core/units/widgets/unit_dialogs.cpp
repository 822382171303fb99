/*
 * Builds two in-window dialogs: a list of a shop's units with add, edit and delete, and a form
 * that creates or edits one unit. Each show function puts a content widget into the overlay host
 * and waits for the dialog to close. The widgets read units through shopUnitsProvider and write
 * through the repository; a successful change invalidates the provider, and its listeners then
 * redraw. Since a widget can be destroyed while a request or a nested dialog is pending, the
 * coroutines hold QPointers and test them after waiting.
 */
#include "core/units/widgets/unit_dialogs.h"

#include "shared/widgets/labels.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/units/shop_unit_providers.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

AppButton* unitRowButton(char16_t glyph, IconWidget::ColorFn color, QWidget* parent) {
    auto* b = new AppButton(AppButton::Variant::Text, parent);
    b->setFixedSize(36, 36);
    b->setProperty("role", u"squareIcon"_s);
    auto* layout = new QHBoxLayout(b);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new IconWidget(glyph, 20, std::move(color), b);
    // The icon lies on top of the button, so it must let mouse events through or it would swallow
    // the clicks.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon, 0, Qt::AlignCenter);
    return b;
}

// ---- add / edit ----

class UnitFormContent final : public QWidget {
public:
    // Whether a unit is given decides the mode: with one the form starts filled in and saves by
    // update, without one it starts empty and saves by create. Widgets are made without texts, so
    // retranslate() has to run after all of them exist.
    UnitFormContent(ProviderContainer& container, QList<ShopUnit> units, qint64 shopId, std::optional<ShopUnit> unit,
                    bool allowExisting)
        : container_(container),
          units_(std::move(units)),
          shopId_(shopId),
          unit_(std::move(unit)),
          allowExisting_(allowExisting) {
        setObjectName(u"unitFormDialog"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        title_ = plainLabel(u"dialogTitle"_s, this);
        column->addWidget(title_);
        column->addSpacing(10);
        nameLabel_ = plainLabel(u"inputLabel"_s, this);
        column->addWidget(nameLabel_);
        name_ = new QLineEdit(this);
        name_->setObjectName(u"unitName"_s);
        column->addWidget(name_);
        column->addSpacing(6);
        shortLabel_ = plainLabel(u"inputLabel"_s, this);
        column->addWidget(shortLabel_);
        short_ = new QLineEdit(this);
        short_->setObjectName(u"unitShortName"_s);
        column->addWidget(short_);
        error_ = plainLabel(u"error"_s, this);
        error_->setObjectName(u"unitError"_s);
        error_->setWordWrap(true);
        // Hidden, the label takes no room in the layout until showError() has a text for it.
        error_->hide();
        column->addWidget(error_);
        column->addSpacing(14);
        const DialogActionRow actions = dialogActionRow(this, u"saveButton"_s);
        cancel_ = actions.cancel;
        save_ = actions.primary;
        column->addLayout(actions.row);
        if (unit_) {
            name_->setText(unit_->name);
            short_->setText(unit_->shortName.value_or(QString()));
        }
        // Enter in either field takes the same path as the button, so the checks in save() cover
        // all three ways of saving.
        connect(name_, &QLineEdit::returnPressed, this, [this] { save(); });
        connect(short_, &QLineEdit::returnPressed, this, [this] { save(); });
        connect(save_, &QPushButton::clicked, this, [this] { save(); });
        retranslate();
    }

    QLineEdit* nameField() const { return name_; }
    AppButton* cancelButton() const { return cancel_; }
    // Set by showUnitFormDialog once the host has opened the dialog, because this content must
    // exist first. Closing goes through it, so it is tested for null before use.
    QPointer<OverlayDialog> dialog;

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) retranslate();
        QWidget::changeEvent(event);
    }

private:
    void retranslate() {
        title_->setText(unit_ ? l10n::tr(u"Изменить единицу", u"Birlikni tahrirlash")
                              : l10n::tr(u"Добавить единицу", u"Birlik qo'shish"));
        nameLabel_->setText(l10n::tr(u"Название", u"Nomi"));
        shortLabel_->setText(l10n::tr(u"Сокращение (необязательно)", u"Qisqa nomi (ixtiyoriy)"));
        cancel_->setText(l10n::tr(u"Отмена", u"Bekor qilish"));
        save_->setText(l10n::tr(u"Сохранить", u"Saqlash"));
    }

    // An empty text hides the label, which is how an earlier error is cleared.
    void showError(const QString& text) {
        error_->setText(text);
        error_->setVisible(!text.isEmpty());
    }

    // Checks the input locally, then starts the request. An empty name or a clash with a known
    // unit ends here without any network call.
    void save() {
        // The text fields stay enabled during a request, so Enter can still arrive here and would
        // otherwise send the unit twice.
        if (saving_) return;
        const QString name = name_->text().trimmed();
        if (name.isEmpty()) {
            showError(l10n::tr(u"Введите название единицы", u"Birlik nomini kiriting"));
            return;
        }
        const ShopUnit* duplicate = nullptr;
        // Short names count as well: typing "KG" clashes with a unit "kilogramm" whose short name
        // is "kg". When editing, the unit's own id is skipped, so it can keep its name or change
        // just the case. The list is the one given when the form opened, so units added elsewhere
        // since then are not noticed.
        for (const ShopUnit& u : units_)
            if ((!unit_ || u.id != unit_->id) && u.matchesName(name)) {
                duplicate = &u;
                break;
            }
        if (duplicate) {
            if (allowExisting_ && !unit_) {
                // The existing unit becomes the result as if it had been saved. It must be stored
                // before done(), because the finished handler reads chosen_ and not the id passed
                // along.
                chosen_ = *duplicate;
                if (dialog) dialog->done(QVariant::fromValue(chosen_->id));
                return;
            }
            showError(l10n::tr(u"Единица с таким названием уже есть", u"Bu nomdagi birlik allaqachon bor"));
            return;
        }
        // Locks the form before the request starts; send() unlocks it again on failure.
        saving_ = true;
        showError({});
        save_->setBusy(true);
        cancel_->setEnabled(false);
        spawn(send(name, short_->text()), this);
    }

    // Creates or updates the unit, then closes the dialog or shows the failure. The texts are
    // taken by value because the coroutine goes on after save() has returned.
    QCoro::Task<void> send(QString name, QString shortName) {
        QPointer<UnitFormContent> self(this);
        ShopUnitRepository& repository = container_.read(shopUnitRepositoryProvider);
        const std::optional<qint64> editing = unit_ ? std::optional<qint64>(unit_->id) : std::nullopt;
        const qint64 shopId = shopId_;
        // Members are read before the wait; the mode is settled here and cannot shift while the
        // request runs.
        QCoro::Task<ApiResult<ShopUnit>> pending =
            editing ? repository.update(shopId, *editing, name, shortName) : repository.create(shopId, name, shortName);
        ApiResult<ShopUnit> result = co_await std::move(pending);
        // The form may have been destroyed during the wait, so no member may be touched before
        // this test.
        if (!self) co_return;
        if (result.isSuccess()) {
            // Keeps the service's version of the unit, not the typed one. saving_ stays true on
            // this path, so a form that is closing cannot send again.
            chosen_ = result.data();
            if (dialog) dialog->done(QVariant::fromValue(result.data().id));
            co_return;
        }
        // After a failure the typed texts are still in place and the user can try again.
        saving_ = false;
        save_->setBusy(false);
        cancel_->setEnabled(true);
        showError(result.failure().message);
    }

public:
    // The form's result: empty until a save succeeds or an existing unit is accepted. It is public
    // so that showUnitFormDialog can copy it when the dialog finishes.
    std::optional<ShopUnit> chosen_;

private:
    ProviderContainer& container_;
    // The units known when the form opened, used just for the duplicate check.
    QList<ShopUnit> units_;
    qint64 shopId_;
    std::optional<ShopUnit> unit_;
    bool allowExisting_;
    bool saving_ = false;
    QLabel* title_;
    QLabel* nameLabel_;
    QLineEdit* name_;
    QLabel* shortLabel_;
    QLineEdit* short_;
    QLabel* error_;
    AppButton* cancel_;
    AppButton* save_;
};

// ---- management ----

class UnitsContent final : public QWidget {
public:
    // Lays out the header, a stack of three pages and the close button, then subscribes to the
    // shop's units. The stack's fixed size keeps the dialog from jumping when the page changes.
    UnitsContent(ProviderContainer& container, qint64 shopId) : container_(container), shopId_(shopId) {
        setObjectName(u"shopUnitsDialog"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* head = new QHBoxLayout();
        title_ = plainLabel(u"dialogTitle"_s, this);
        head->addWidget(title_, 1);
        add_ = new AppButton(AppButton::Variant::Filled, this);
        add_->setObjectName(u"addUnitButton"_s);
        add_->setProperty("role", u"leadingIconWide"_s);
        auto* addLayout = new QHBoxLayout(add_);
        addLayout->setContentsMargins(12, 0, 0, 0);
        auto* plus = new IconWidget(
            icons::add, 20, [] { return QColor(Qt::white); }, add_);
        plus->setAttribute(Qt::WA_TransparentForMouseEvents);
        addLayout->addWidget(plus, 0, Qt::AlignVCenter);
        addLayout->addStretch(1);
        head->addWidget(add_);
        column->addLayout(head);
        column->addSpacing(12);

        stack_ = new QStackedWidget(this);
        stack_->setFixedSize(480, 460);
        auto* loading = new QWidget(stack_);
        (new QVBoxLayout(loading))->addWidget(new Spinner(36, 4, {}, loading), 0, Qt::AlignCenter);
        auto* failed = new QWidget(stack_);
        retry_ = new AppButton(AppButton::Variant::Text, failed);
        retry_->setObjectName(u"retryButton"_s);
        (new QVBoxLayout(failed))->addWidget(retry_, 0, Qt::AlignCenter);
        scroll_ = new QScrollArea(stack_);
        scroll_->setWidgetResizable(true);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->viewport()->setAutoFillBackground(false);
        // The order of adding sets the page numbers refresh() relies on: 0 loading, 1 failed, 2
        // the list.
        stack_->addWidget(loading);
        stack_->addWidget(failed);
        stack_->addWidget(scroll_);
        column->addWidget(stack_);
        column->addSpacing(8);
        auto* actions = new QHBoxLayout();
        actions->addStretch(1);
        close_ = new AppButton(AppButton::Variant::Text, this);
        close_->setObjectName(u"closeButton"_s);
        actions->addWidget(close_);
        column->addLayout(actions);

        connect(retry_, &QPushButton::clicked, this, [this] { container_.invalidate(shopUnitsProvider(shopId_)); });
        // units_ is read at the click and not when the dialog is built, so the form checks
        // duplicates against the latest loaded list.
        connect(add_, &QPushButton::clicked, this,
                [this] { spawn(showUnitFormDialog(this, container_, units_, shopId_), this); });
        subscription_ = container_.listen(shopUnitsProvider(shopId_), [this] { refresh(); });
        retranslate();
        // Called once by hand because the units may already be loaded, in which case there might
        // be no change to report.
        refresh();
    }
    // The listener captures this, so it is closed before the widget goes.
    ~UnitsContent() override { subscription_.close(); }

    AppButton* closeButton() const { return close_; }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) {
            retranslate();
            // The rows carry translated captions and tooltips of their own, which retranslate()
            // does not reach, so they are built anew.
            refresh();
        }
        QWidget::changeEvent(event);
    }

private:
    void retranslate() {
        title_->setText(l10n::tr(u"Единицы измерения", u"Birliklar"));
        add_->setText(l10n::tr(u"Добавить", u"Qo'shish"));
        retry_->setText(l10n::tr(u"Не удалось загрузить. Повторить", u"Birliklarni yuklab bo'lmadi. Qayta urinish"));
        close_->setText(l10n::tr(u"Закрыть", u"Yopish"));
    }

    // Chooses the page from the provider's state and rebuilds all rows when there is a value.
    // During a reload the earlier list stays on screen, since the spinner is shown only when there
    // is nothing to display yet.
    void refresh() {
        const AsyncValue<QList<ShopUnit>> units = container_.read(shopUnitsProvider(shopId_));
        if (units.isLoading() && !units.hasValue()) {
            stack_->setCurrentIndex(0);
            return;
        }
        // A finished load with an error shows the retry page even if an older list is still held.
        // While a retry runs, this test no longer applies.
        if (units.hasError() && !units.isLoading()) {
            stack_->setCurrentIndex(1);
            return;
        }
        if (!units.hasValue()) return;
        units_ = units.value();
        auto* list = new QWidget();
        auto* column = new QVBoxLayout(list);
        column->setContentsMargins(0, 0, 8, 0);
        column->setSpacing(0);
        for (qsizetype i = 0; i < units_.size(); ++i) {
            if (i > 0) {
                auto* line = new QFrame(list);
                line->setProperty("role", u"divider"_s);
                column->addWidget(line);
            }
            column->addWidget(row(units_[i], list));
        }
        column->addStretch(1);
        // The scroll area takes ownership of the new list and deletes the previous one with its
        // rows, so nothing may keep pointers to old rows.
        scroll_->setWidget(list);
        // Has to follow setWidget(), which turns background filling on for the widget it receives.
        list->setAutoFillBackground(false);
        stack_->setCurrentIndex(2);
    }

    // Builds one row. System units get a caption and no buttons, so this dialog offers edit and
    // delete for the shop's own units alone.
    QWidget* row(const ShopUnit& unit, QWidget* parent) {
        auto* w = new QWidget(parent);
        w->setObjectName(u"unitRow_"_s + QString::number(unit.id));
        w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* line = new QHBoxLayout(w);
        line->setContentsMargins(4, 6, 0, 6);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto* title = plainLabel({}, w);
        title->setText(unit.fullLabel());
        texts->addWidget(title);
        if (unit.isSystem) {
            auto* subtitle = plainLabel(u"caption"_s, w);
            subtitle->setText(l10n::tr(u"Системная", u"Tizim birligi"));
            texts->addWidget(subtitle);
        }
        line->addLayout(texts, 1);
        if (!unit.isSystem) {
            auto* edit = unitRowButton(
                icons::edit, [] { return AppTheme::colors().secondaryText; }, w);
            edit->setObjectName(u"editUnit"_s);
            edit->setToolTip(l10n::tr(u"Изменить", u"Tahrirlash"));
            auto* remove = unitRowButton(
                icons::deleteOutline, [] { return AppColors::red(); }, w);
            remove->setObjectName(u"deleteUnit"_s);
            remove->setToolTip(l10n::tr(u"Удалить", u"O'chirish"));
            line->addWidget(edit);
            line->addWidget(remove);
            // The unit is captured by value: a refresh replaces units_, and a reference into it
            // would dangle.
            connect(edit, &QPushButton::clicked, this,
                    [this, unit] { spawn(showUnitFormDialog(this, container_, units_, shopId_, unit), this); });
            connect(remove, &QPushButton::clicked, this, [this, unit] { spawn(removeUnit(unit), this); });
        }
        return w;
    }

    // Asks first, then deletes through the repository. The unit is a copy because its row may be
    // rebuilt while the question is open.
    QCoro::Task<void> removeUnit(ShopUnit unit) {
        QPointer<UnitsContent> self(this);
        const bool yes = co_await confirm(this, unit.fullLabel(),
                                          l10n::tr(u"Удалить эту единицу?", u"Bu birlik o'chirilsinmi?"), {}, true);
        // Both the question and the request can outlast this widget, so self is tested after each
        // of them.
        if (!yes || !self) co_return;
        ShopUnitRepository& repository = container_.read(shopUnitRepositoryProvider);
        ApiResult<Unit> result = co_await repository.remove(shopId_, unit.id);
        if (!self) co_return;
        // The row is not removed by hand; invalidating the provider loads the list again and the
        // listener redraws it.
        if (result.isSuccess())
            container_.invalidate(shopUnitsProvider(shopId_));
        else
            ::showError(this, result.failure().message);
    }

    ProviderContainer& container_;
    qint64 shopId_;
    // The last list loaded, kept for the rows and for the form's duplicate check. A failed reload
    // leaves it unchanged.
    QList<ShopUnit> units_;
    Subscription subscription_;
    QLabel* title_;
    AppButton* add_;
    QStackedWidget* stack_;
    AppButton* retry_;
    QScrollArea* scroll_;
    AppButton* close_;
};

}  // namespace

// Opens the management dialog and waits until it closes. Without an overlay host around context it
// returns at once and shows nothing.
QCoro::Task<void> showShopUnitsDialog(QWidget* context, ProviderContainer& container, qint64 shopId) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return;
    auto* content = new UnitsContent(container, shopId);
    DialogOptions options;
    // The content's 480 pixels plus padding on both sides; a padding of 24 would give 528. Raising
    // the maximum to the same value keeps it from narrowing the dialog.
    options.width = 480 + 2 * options.padding;
    options.maxWidth = options.width;
    OverlayDialog* dialog = host->open(content, options);
    QPointer<OverlayDialog> guard(dialog);
    QObject::connect(content->closeButton(), &QPushButton::clicked, dialog, [guard] {
        if (guard) guard->done(QVariant());
    });
    co_await dialog->result();
}

// Opens the form, waits for it and returns its choice. Without an overlay host the answer is
// empty, just as after a cancel. The container is held by reference and used after the wait, so it
// must outlive the dialog.
QCoro::Task<std::optional<ShopUnit>> showUnitFormDialog(QWidget* context, ProviderContainer& container,
                                                        QList<ShopUnit> units, qint64 shopId,
                                                        std::optional<ShopUnit> unit, bool allowExisting) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::optional<ShopUnit>();
    auto* content = new UnitFormContent(container, std::move(units), shopId, std::move(unit), allowExisting);
    DialogOptions options;
    options.width = 420;
    options.initialFocus = content->nameField();
    OverlayDialog* dialog = host->open(content, options);
    content->dialog = dialog;
    QPointer<OverlayDialog> guard(dialog);
    QObject::connect(content->cancelButton(), &QPushButton::clicked, dialog, [guard] {
        if (guard) guard->done(QVariant());
    });
    // The chosen unit is taken when the dialog closes, before its content goes.
    auto chosen = std::make_shared<std::optional<ShopUnit>>();
    QPointer<UnitFormContent> form(content);
    // A cancel passes an invalid QVariant and leaves the choice empty, while a save passes an id
    // and so lets the form's unit be copied. The shared pointer lets this handler and the waiting
    // coroutine use the same slot.
    QObject::connect(dialog, &OverlayDialog::finished, dialog, [form, chosen](const QVariant& result) {
        if (form && result.isValid()) *chosen = form->chosen_;
    });
    co_await dialog->result();
    // Reloading here spares the callers from doing it after an add or an edit.
    if (*chosen) container.invalidate(shopUnitsProvider(shopId));
    co_return std::optional<ShopUnit>(*chosen);
}
