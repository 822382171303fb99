/*
 * Builds the shopping-list dialogs as content widgets that openSlDialog() puts into the window's
 * overlay layer. The three forms share one shape: the constructor lays out and connects the
 * widgets, retranslate() fills in the texts, and save() trims and checks the input before adding
 * an event to a bloc. The list and unit forms then stay open and follow the bloc until there is an
 * outcome, while the item form closes as soon as its event is added. A result travels as a
 * QVariant through closeDialog() to the show function, which is suspended on the dialog's result()
 * and unpacks it. Blocs are held by QPointer, so a form can tell when one is gone.
 */
#include "features/shopping_list/presentation/shopping_list_dialogs.h"

#include "core/state/spawn.h"
#include "features/shopping_list/bloc/shopping_list_bloc.h"
#include "features/shopping_list/bloc/shopping_list_detail_bloc.h"
#include "features/shopping_list/bloc/unit_bloc.h"
#include "features/shopping_list/presentation/sl_widgets.h"
#include "features/shopping_list/shopping_list_strings.h"
#include "shared/format/number_text.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace shoppinglist {

QString formatQty(double quantity) { return format::plainNumberText(quantity); }

namespace {

// These are widths of the content alone; openSlDialog() adds the frame's padding on both sides.
constexpr int listWidth = 460;
constexpr int itemWidth = 480;
constexpr int unitWidth = 400;
constexpr int infoWidth = 420;
// Item data that marks the "new" entry among the unit ids in the combo box, so it must stay a
// value that no real unit has as its id.
constexpr int newUnitEntry = -1;

// The caption over a field: muted, with a red " *" when the field is required.
QLabel* fieldLabel(QWidget* parent, const QString& text, bool required = false) {
    QLabel* label = plainLabel(u"inputLabel"_s, parent);
    if (required) {
        // The star needs markup, so the whole label becomes rich text and the caption has to be
        // escaped: a "<" in a translation would otherwise be read as a tag.
        label->setTextFormat(Qt::RichText);
        label->setText(text.toHtmlEscaped() + u"<span style=\"color:"_s + AppColors::errorColor().name() +
                       u"\"> *</span>"_s);
    } else {
        label->setText(text);
    }
    return label;
}

// ---- the list form

class ListFormContent final : public DialogContent {
public:
    // Notes exist only when a list is given to edit; for a create notesLabel_ and notes_ stay
    // null, which retranslate() and save() rely on. wasCreating_ starts from the bloc's present
    // flag, so a create already running shows as busy here, and its end is ignored by onState()
    // because sent_ is still down.
    ListFormContent(ShoppingListBloc& lists, std::optional<ShoppingList> list)
        : lists_(&lists), list_(std::move(list)), wasCreating_(lists.state().isCreating) {
        setObjectName(u"shoppingListFormDialog"_s);
        QVBoxLayout* column = slDialogColumn(this);
        title_ = plainLabel(u"dialogTitle"_s, this);
        column->addWidget(title_);
        nameLabel_ = fieldLabel(this, {}, true);
        column->addWidget(nameLabel_);
        name_ = new QLineEdit(this);
        name_->setObjectName(u"listName"_s);
        column->addWidget(name_);
        if (list_) {
            name_->setText(list_->name);
            notesLabel_ = fieldLabel(this, {});
            column->addWidget(notesLabel_);
            notes_ = slNotesEdit(this);
            notes_->setObjectName(u"listNotes"_s);
            notes_->setPlainText(list_->notes.value_or(QString()));
            column->addWidget(notes_);
        }
        const DialogActionRow actions = dialogActionRow(this, u"saveButton"_s);
        cancel_ = actions.cancel;
        save_ = actions.primary;
        column->addSpacing(8);
        column->addLayout(actions.row);
        connect(name_, &QLineEdit::returnPressed, this, [this] { save(); });
        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(save_, &QPushButton::clicked, this, [this] { save(); });
        connect(&lists, &EventHolderBase::stateChanged, this, [this] { onState(); });
        save_->setBusy(wasCreating_);
        // Comes last because it writes to the widgets made above; until then the labels and
        // buttons have no text.
        retranslate();
    }
    QWidget* firstField() const { return name_; }

private:
    void retranslate() override {
        const SlText t;
        title_->setText(list_ ? t.editList() : t.createList());
        // fieldLabel() has already switched this label to rich text, so the new text must again be
        // escaped and given its star; a plain setText() would lose the mark.
        nameLabel_->setText(t.listName().toHtmlEscaped() + u"<span style=\"color:"_s + AppColors::errorColor().name() +
                            u"\"> *</span>"_s);
        name_->setPlaceholderText(t.listName());
        if (notes_) {
            notesLabel_->setText(t.notes());
            notes_->setPlaceholderText(t.notes());
        }
        cancel_->setText(t.cancel());
        save_->setText(t.save());
    }

    // Reached from Return in the name field and from the button. A name of blanks trims to empty
    // and is refused before the bloc is touched.
    void save() {
        const SlText t;
        const QString name = name_->text().trimmed();
        if (name.isEmpty()) {
            showError(this, t.enterListName());
            return;
        }
        // Until the holder has taken the event its busy flag is not up yet: ours covers the gap.
        if (!lists_ || lists_->state().isCreating || sent_) return;
        sent_ = true;
        // notes_ may be used only in the edit branch, where the constructor made it. The colour is
        // passed on unchanged, since the form has no field for it.
        if (list_)
            lists_->add(UpdateShoppingList{list_->id, name, list_->color, notes_->toPlainText().trimmed()});
        else
            lists_->add(CreateShoppingList{name, QString()});
    }

    // Looks for the moment the bloc's isCreating flag goes from true to false after this dialog
    // has sent its event; only then do the error and the created list belong to this save.
    void onState() {
        if (!lists_ || hasClosed()) return;
        const ShoppingListState& s = lists_->state();
        save_->setBusy(s.isCreating);
        // With sent_ up, a change from false to true only stores wasCreating_; the later change to
        // false finds wasCreating_ true and gives fell. Other state changes leave fell false and
        // return below.
        const bool fell = wasCreating_ && !s.isCreating;
        wasCreating_ = s.isCreating;
        if (!fell || !sent_) return;
        // Lowered before the outcome is looked at, so after an error the same dialog can send
        // again with what was typed.
        sent_ = false;
        if (s.errorMessage) {
            showError(this, *s.errorMessage);
            return;
        }
        // A finished create with neither an error nor a lastCreatedList matches no branch: the
        // dialog stays open and can be saved again.
        if (list_) {
            closeDialog(QVariant::fromValue(*list_));
        } else if (s.lastCreatedList) {
            showSuccess(anchor(), SlText().listCreated());
            closeDialog(QVariant::fromValue(*s.lastCreatedList));
        }
    }

    QPointer<ShoppingListBloc> lists_;
    std::optional<ShoppingList> list_;
    // The isCreating value seen at the last state change, kept to detect the end of a request.
    bool wasCreating_ = false;
    // Up from the moment save() adds its event until onState() sees the request end.
    bool sent_ = false;
    QLabel* title_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLabel* notesLabel_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* save_ = nullptr;
};

// ---- the unit form

class UnitFormContent final : public DialogContent {
public:
    // lastError_ starts with the error the bloc already holds, so one left from an earlier action
    // is not shown as if this form had caused it.
    explicit UnitFormContent(UnitBloc& units) : units_(&units), lastError_(units.state().error) {
        setObjectName(u"unitFormDialog"_s);
        QVBoxLayout* column = slDialogColumn(this);
        title_ = plainLabel(u"dialogTitle"_s, this);
        column->addWidget(title_);
        nameLabel_ = fieldLabel(this, {}, true);
        column->addWidget(nameLabel_);
        name_ = new QLineEdit(this);
        name_->setObjectName(u"unitName"_s);
        column->addWidget(name_);
        shortLabel_ = fieldLabel(this, {}, true);
        column->addWidget(shortLabel_);
        short_ = new QLineEdit(this);
        short_->setObjectName(u"unitShortName"_s);
        column->addWidget(short_);
        isDefault_ = new QCheckBox(this);
        isDefault_->setObjectName(u"unitDefault"_s);
        column->addWidget(isDefault_);
        const DialogActionRow actions = dialogActionRow(this, u"saveButton"_s);
        cancel_ = actions.cancel;
        save_ = actions.primary;
        column->addSpacing(8);
        column->addLayout(actions.row);
        // Return walks through the form: from the name it goes to the short name, and from there
        // it saves.
        connect(name_, &QLineEdit::returnPressed, this, [this] { short_->setFocus(); });
        connect(short_, &QLineEdit::returnPressed, this, [this] { save(); });
        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(save_, &QPushButton::clicked, this, [this] { save(); });
        connect(&units, &EventHolderBase::stateChanged, this, [this] { onState(); });
        save_->setBusy(units.state().isProcessing);
        retranslate();
    }
    QWidget* firstField() const { return name_; }

private:
    void retranslate() override {
        const SlText t;
        const QString star = u"<span style=\"color:"_s + AppColors::errorColor().name() + u"\"> *</span>"_s;
        title_->setText(t.newUnit());
        nameLabel_->setText(t.unitName().toHtmlEscaped() + star);
        name_->setPlaceholderText(t.unitName());
        shortLabel_->setText(t.unitShortName().toHtmlEscaped() + star);
        short_->setPlaceholderText(t.unitShortName());
        isDefault_->setText(t.unitDefault());
        cancel_->setText(t.cancel());
        save_->setText(t.save());
    }

    void save() {
        const SlText t;
        const QString name = name_->text().trimmed();
        const QString shortName = short_->text().trimmed();
        if (name.isEmpty()) {
            // The caption of the empty field serves as the message, the full name being checked
            // before the short one.
            showError(this, t.unitName());
            return;
        }
        if (shortName.isEmpty()) {
            showError(this, t.unitShortName());
            return;
        }
        // isProcessing covers a running request and sent_ the time before the bloc raises that
        // flag, so pressing Return twice adds one CreateUnit.
        if (!units_ || units_->state().isProcessing || sent_) return;
        sent_ = true;
        QPointer<UnitFormContent> self(this);
        // The bloc hands the created unit to this callback, which closes the dialog with it. The
        // answer may arrive after the dialog is cancelled or destroyed, so the lambda holds a
        // QPointer and not a bare this.
        units_->add(CreateUnit{name, shortName, isDefault_->isChecked(), [self](const Unit& unit) {
                                   if (self && !self->hasClosed()) self->closeDialog(QVariant::fromValue(unit));
                               }});
    }

    // Handles only the busy flag and errors; closing on success is left to the callback passed in
    // save().
    void onState() {
        if (!units_ || hasClosed()) return;
        const UnitState& s = units_->state();
        save_->setBusy(s.isProcessing);
        if (!s.isProcessing) sent_ = false;
        // An error is told when it differs from the one seen last, so further state changes
        // carrying the same text stay silent. Once the error has been cleared, the same text
        // counts as new.
        if (s.error && s.error != lastError_) showError(this, *s.error);
        lastError_ = s.error;
    }

    QPointer<UnitBloc> units_;
    std::optional<QString> lastError_;
    bool sent_ = false;
    QLabel* title_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLabel* shortLabel_ = nullptr;
    QLineEdit* short_ = nullptr;
    QCheckBox* isDefault_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* save_ = nullptr;
};

// ---- the item form

class ItemFormContent final : public DialogContent {
public:
    ItemFormContent(ShoppingListDetailBloc& details, UnitBloc& units, qint64 listId,
                    std::optional<ShoppingListItem> item)
        : details_(&details), units_(&units), listId_(listId), item_(std::move(item)) {
        setObjectName(u"shoppingItemDialog"_s);
        QVBoxLayout* column = slDialogColumn(this);
        title_ = plainLabel(u"dialogTitle"_s, this);
        column->addWidget(title_);
        nameLabel_ = fieldLabel(this, {}, true);
        column->addWidget(nameLabel_);
        name_ = new QLineEdit(this);
        name_->setObjectName(u"itemName"_s);
        column->addWidget(name_);

        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* qtyColumn = new QVBoxLayout;
        qtyLabel_ = fieldLabel(this, {}, true);
        qtyColumn->addWidget(qtyLabel_);
        qty_ = new QLineEdit(this);
        qty_->setObjectName(u"itemQuantity"_s);
        qty_->setPlaceholderText(u"0"_s);
        // Allows digits, one comma or point and at most two decimals, and cuts the text where it
        // stops fitting: "3.456" becomes "3.45". The expression also matches nothing at all, so
        // the field can be emptied; save() refuses that.
        keepLeadingMatch(qty_, QRegularExpression(uR"(^\d*[.,]?\d{0,2})"_s));
        qtyColumn->addWidget(qty_);
        row->addLayout(qtyColumn, 2);
        auto* unitColumn = new QVBoxLayout;
        unitLabel_ = fieldLabel(this, {}, true);
        unitColumn->addWidget(unitLabel_);
        unit_ = new QComboBox(this);
        unit_->setObjectName(u"itemUnit"_s);
        unitColumn->addWidget(unit_);
        row->addLayout(unitColumn, 3);
        column->addLayout(row);

        notesLabel_ = fieldLabel(this, {});
        column->addWidget(notesLabel_);
        notes_ = slNotesEdit(this);
        notes_->setObjectName(u"itemNotes"_s);
        column->addWidget(notes_);

        const DialogActionRow actions = dialogActionRow(this, u"saveButton"_s);
        cancel_ = actions.cancel;
        save_ = actions.primary;
        column->addSpacing(8);
        column->addLayout(actions.row);

        if (item_) {
            name_->setText(item_->name);
            qty_->setText(formatQty(item_->quantity));
            notes_->setPlainText(item_->notes.value_or(QString()));
            // Taken over even when the bloc does not list this unit; rebuildUnits() then shows no
            // selection, but save() still sends the id.
            unitId_ = item_->unitId;
        } else {
            qty_->setText(u"1"_s);
            const QList<Unit>& all = units.state().units;
            // A new item starts with the first unit flagged as default, else with the first unit
            // there is. With an empty list unitId_ stays unset, and units that arrive later do not
            // fill it: the user has to choose.
            for (const Unit& u : all)
                if (u.isDefault) {
                    unitId_ = u.id;
                    break;
                }
            if (!unitId_ && !all.isEmpty()) unitId_ = all.front().id;
        }

        connect(name_, &QLineEdit::returnPressed, this, [this] { save(); });
        connect(qty_, &QLineEdit::returnPressed, this, [this] { save(); });
        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(save_, &QPushButton::clicked, this, [this] { save(); });
        // activated fires for the user's choice only, not for setCurrentIndex(), so refilling the
        // box in rebuildUnits() does not come back here.
        connect(unit_, &QComboBox::activated, this, [this](int index) { onUnitChosen(index); });
        connect(&units, &EventHolderBase::stateChanged, this, [this] { rebuildUnits(); });
        // In the notes a plain Return starts a new line, so saving from there needs Ctrl.
        // Key_Return is the main key and Key_Enter the one on the keypad.
        for (const QKeySequence& keys :
             {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
            auto* shortcut = new QShortcut(keys, this);
            // Limits the shortcut to focus inside this form, so it does not fire while another
            // dialog on top has the focus.
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, this, [this] { save(); });
        }
        retranslate();
    }
    QWidget* firstField() const { return name_; }

private:
    void retranslate() override {
        const SlText t;
        const QString star = u"<span style=\"color:"_s + AppColors::errorColor().name() + u"\"> *</span>"_s;
        title_->setText(item_ ? t.editItem() : t.addItem());
        nameLabel_->setText(t.itemName().toHtmlEscaped() + star);
        name_->setPlaceholderText(t.itemName());
        qtyLabel_->setText(t.quantity().toHtmlEscaped() + star);
        unitLabel_->setText(t.unit().toHtmlEscaped() + star);
        notesLabel_->setText(t.notes());
        notes_->setPlaceholderText(t.notes());
        cancel_->setText(t.cancel());
        save_->setText(t.save());
        // No list has -1 units, so this forces a refill even though units and selection are the
        // same: the "new" entry and the placeholder are translated texts.
        shownUnits_ = -1;
        rebuildUnits();
    }

    // Tells whether the chosen id is among the bloc's units, which separates what will be sent
    // (unitId_) from what can be shown.
    bool unitKnown() const {
        if (!unitId_ || !units_) return false;
        for (const Unit& u : units_->state().units)
            if (u.id == *unitId_) return true;
        return false;
    }

    // From scratch when the number of units or the shown selection changes, so a unit made with
    // "new" shows as chosen at once.
    void rebuildUnits() {
        if (!units_) return;
        const QList<Unit>& all = units_->state().units;
        // An unknown unit counts as no selection. If the bloc lists it later, shown changes from
        // none to the id and the box is refilled with it selected.
        const std::optional<qint64> shown = unitKnown() ? unitId_ : std::nullopt;
        if (shownUnits_ == all.size() && shownSelection_ == shown) return;
        shownUnits_ = int(all.size());
        shownSelection_ = shown;
        const SlText t;
        QSignalBlocker block(unit_);
        unit_->clear();
        for (const Unit& u : all) {
            // A missing or empty short name falls back to the full name, so no entry is blank for
            // want of a short name.
            const QString label = u.shortName && !u.shortName->isEmpty() ? *u.shortName : u.name;
            unit_->addItem(label, u.id);
        }
        unit_->addItem(glyphIcon(icons::plusCircle, AppColors::primaryColor(), 18), t.newUnit(), newUnitEntry);
        unit_->setPlaceholderText(t.unit());
        // Set after filling, because adding entries to an emptied combo box can move the current
        // index by itself. Index -1 brings up the placeholder. With units 1 and 2 and unit 2
        // chosen, the index is 1 and "new" sits at 2.
        unit_->setCurrentIndex(shown ? unit_->findData(*shown) : -1);
    }

    // Takes the id from the entry's data, not from its position. The "new" entry never reaches
    // unitId_, so cancelling the unit dialog keeps the earlier choice.
    void onUnitChosen(int index) {
        const qint64 id = unit_->itemData(index).toLongLong();
        if (id != newUnitEntry) {
            unitId_ = id;
            rebuildUnits();
            return;
        }
        // The choice of "new" is not a selection: show what was chosen before.
        shownUnits_ = -1;
        // The box now displays "new" while the count and the selection are unchanged, so only the
        // reset to -1 gets this call past its early return.
        rebuildUnits();
        spawn(askNewUnit(), this);
    }

    // Waits for the unit dialog while the item form stays open beneath it. The form may be
    // destroyed in the meantime, so after the co_await members are reached through self, never
    // through this.
    QCoro::Task<void> askNewUnit() {
        QPointer<ItemFormContent> self(this);
        QPointer<UnitBloc> units = units_;
        if (!units) co_return;
        QCoro::Task<std::optional<Unit>> asking = showUnitDialog(this, *units);
        const std::optional<Unit> made = co_await std::move(asking);
        if (!self || self->hasClosed() || !made) co_return;
        // Set before the refill so that the refill selects the new unit. If the bloc does not list
        // it yet, the next stateChanged refills the box and selects it then.
        self->unitId_ = made->id;
        self->rebuildUnits();
    }

    // Checks name, quantity and unit in that order and reports just the first failure. done_ goes
    // up only after an event was added, so a refused save can be repeated.
    void save() {
        if (done_ || hasClosed()) return;
        const SlText t;
        const QString name = name_->text().trimmed();
        if (name.isEmpty()) {
            showError(this, t.enterItemName());
            return;
        }
        // The parser gets a point as the separator, so "1,5" is read as 1.5; an empty text or a
        // lone comma gives no number.
        const std::optional<double> quantity = format::parseNumberLiteral(qty_->text().trimmed().replace(u',', u'.'));
        // Written as a negated comparison so that NaN would be refused along with zero.
        if (!quantity || !(*quantity > 0)) {
            showError(this, t.enterQuantity());
            return;
        }
        if (!unitId_) {
            showError(this, t.chooseUnit());
            return;
        }
        if (!details_) return;
        const QString notes = notes_->toPlainText().trimmed();
        if (item_)
            details_->add(UpdateItem{listId_, item_->id, name, *quantity, unitId_, notes});
        else
            details_->add(AddItem{listId_, name, *quantity, unitId_, notes});
        // Nothing waits for the bloc's answer here. The flag keeps a second Return or shortcut
        // from adding the item twice while the dialog goes away.
        done_ = true;
        closeDialog();
    }

    QPointer<ShoppingListDetailBloc> details_;
    QPointer<UnitBloc> units_;
    qint64 listId_;
    std::optional<ShoppingListItem> item_;
    std::optional<qint64> unitId_;
    int shownUnits_ = -1;
    std::optional<qint64> shownSelection_;
    bool done_ = false;
    QLabel* title_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLabel* qtyLabel_ = nullptr;
    QLineEdit* qty_ = nullptr;
    QLabel* unitLabel_ = nullptr;
    QComboBox* unit_ = nullptr;
    QLabel* notesLabel_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* save_ = nullptr;
};

// ---- the explanation

class InfoContent final : public DialogContent {
public:
    InfoContent() {
        setObjectName(u"shoppingListInfoDialog"_s);
        auto* column = slDialogColumn(this);
        // Replaces the default spacing of 8 set by slDialogColumn().
        column->setSpacing(12);
        column->addWidget(new IconWidget(
                              icons::info, 40, [] { return AppColors::positive(); }, this),
                          0, Qt::AlignHCenter);
        title_ = wrappedTextLabel(u"heading"_s, this);
        title_->setAlignment(Qt::AlignCenter);
        column->addWidget(title_);
        daily_ = wrappedTextLabel(u"body"_s, this);
        column->addWidget(daily_);
        closing_ = wrappedTextLabel(u"body"_s, this);
        column->addWidget(closing_);
        ok_ = new AppButton(AppButton::Variant::Filled, this);
        ok_->setObjectName(u"okButton"_s);
        column->addWidget(ok_);
        connect(ok_, &QPushButton::clicked, this, [this] { closeDialog(); });
        retranslate();
    }

private:
    void retranslate() override {
        const SlText t;
        title_->setText(t.infoTitle());
        daily_->setText(u"• "_s + t.infoDaily());
        closing_->setText(u"• "_s + t.infoClose());
        ok_->setText(t.ok());
    }
    QLabel* title_ = nullptr;
    QLabel* daily_ = nullptr;
    QLabel* closing_ = nullptr;
    AppButton* ok_ = nullptr;
};

}  // namespace

OverlayDialog* openSlDialog(QWidget* context, QWidget* content, int width, QWidget* focus, bool dismissible) {
    OverlayHost* host = OverlayHost::of(context);
    // Ownership of content passes to this function in either case, so after a null result the
    // caller must not touch content or its focus widget.
    if (!host) {
        delete content;
        return nullptr;
    }
    DialogOptions o;
    o.dismissible = dismissible;
    // The option means the outer width, so the padding is added twice, left and right: a content
    // of 460 gets 460 plus two paddings. The same value as maxWidth keeps the two from
    // disagreeing.
    o.width = width + 2 * o.padding;
    o.maxWidth = o.width;
    o.initialFocus = focus;
    return host->open(content, o);
}

QVBoxLayout* slDialogColumn(QWidget* content, int spacing) {
    // Constructing the layout with content installs it there, so call this once per widget.
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// context and lists are used only before the first co_await; after that only the dialog's result
// matters, so the references need not be valid once the coroutine resumes.
QCoro::Task<std::optional<ShoppingList>> showShoppingListFormDialog(QWidget* context, ShoppingListBloc& lists,
                                                                    std::optional<ShoppingList> list) {
    auto* content = new ListFormContent(lists, std::move(list));
    OverlayDialog* dialog = openSlDialog(context, content, listWidth, content->firstField());
    if (!dialog) co_return std::nullopt;
    const QVariant result = co_await dialog->result();
    // A cancel closes without a value, which does not convert to a ShoppingList and so becomes
    // nullopt.
    if (!result.canConvert<ShoppingList>()) co_return std::nullopt;
    co_return result.value<ShoppingList>();
}

void showShoppingItemDialog(QWidget* context, ShoppingListDetailBloc& details, UnitBloc& units, qint64 listId,
                            std::optional<ShoppingListItem> item) {
    auto* content = new ItemFormContent(details, units, listId, std::move(item));
    // Neither the dialog nor a result is needed: the form sends its own event, and without an
    // overlay layer content is already deleted.
    openSlDialog(context, content, itemWidth, content->firstField());
}

QCoro::Task<std::optional<Unit>> showUnitDialog(QWidget* context, UnitBloc& units) {
    auto* content = new UnitFormContent(units);
    OverlayDialog* dialog = openSlDialog(context, content, unitWidth, content->firstField());
    if (!dialog) co_return std::nullopt;
    // Resumes with the unit passed by the CreateUnit callback, or with an empty value after a
    // cancel.
    const QVariant result = co_await dialog->result();
    if (!result.canConvert<Unit>()) co_return std::nullopt;
    co_return result.value<Unit>();
}

void showShoppingListInfoDialog(QWidget* context) {
    auto* content = new InfoContent;
    openSlDialog(context, content, infoWidth, nullptr);
}

}  // namespace shoppinglist
