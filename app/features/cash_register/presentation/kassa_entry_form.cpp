// The entry form: a new income or expense, or an edit of one.
#include "core/network/api_result.h"
#include "core/network/settled_write.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/state/subscription.h"
#include "features/cash_register/cash_register_controller.h"
#include "features/cash_register/cash_register_texts.h"
#include "features/cash_register/presentation/kassa_dialogs.h"
#include "features/cash_register/presentation/widgets/kassa_payment_types.h"
#include "shared/format/amount_input.h"
#include "shared/format/money_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_lines.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <charconv>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The content is fixed at this width, and showKassaEntryForm adds the dialog's padding to it on
// both sides.
constexpr int kassaFormWidth = 460;
// The amount's column: two decimals, "," as the point.
constexpr format::AmountShape kassaAmountShape = format::moneyAmount;
// The icon font's arrows down-left (money in) and up-right (money out).
constexpr char16_t kassaFormInGlyph = 0xf1e5;
constexpr char16_t kassaFormOutGlyph = 0xf1e1;

// A whole amount without a point, any other the shortest text that reads back the same.
QString kassaPlainAmount(double value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    // std::to_chars writes no terminating null, so the length comes from the end pointer it
    // returned.
    return QString::fromLatin1(buffer, int(end - buffer));
}

// Draws the marker shown before a category's name in the list. The circle is inset by one pixel on
// each side, so the 12 pixel square holds a 10 pixel dot and its smoothed edge is not cut off.
QIcon kassaColorDot(const QColor& color) {
    QPixmap dot(12, 12);
    // A new QPixmap holds undefined pixels, so the corners around the circle have to be cleared
    // first.
    dot.fill(Qt::transparent);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(dot.rect().adjusted(1, 1, -1, -1));
    return QIcon(dot);
}

// The user's choices live in currencyId_, categoryId_ and paymentType_, and the widgets are
// refilled from them whenever a provider changes, so a reloaded list does not lose a choice.
// save() checks the input and locks the form, then runSave() sends an edit itself or hands a new
// entry to runAdd(), which also deals with a lost answer. The dialog's result is true once the
// write is known to be in, and false after a cancel or an unsettled write.
class KassaEntryFormContent final : public DialogContent {
public:
    // An edited entry's own kind wins over args.isIncome. Members are initialised in the order
    // they are declared, so income_ must stay declared before editing_: it reads args.editing,
    // which editing_ then moves from.
    KassaEntryFormContent(ProviderContainer& container, KassaEntryFormArgs args)
        : container_(container),
          income_(args.editing ? args.editing->isIncome : args.isIncome),
          editing_(std::move(args.editing)) {
        setObjectName(u"kassaEntryForm"_s);
        setFixedWidth(kassaFormWidth);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);

        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        const bool in = income_;
        head->addWidget(new IconWidget(
            in ? kassaFormInGlyph : kassaFormOutGlyph, 24, [in] { return kassaAmountColor(in); }, this));
        title_ = wrappedTextLabel(u"dialogTitle"_s, this);
        title_->setObjectName(u"kassaFormTitle"_s);
        head->addWidget(title_, 1);
        column->addLayout(head);

        auto* amountRow = new QHBoxLayout;
        amountRow->setSpacing(10);
        amount_ = new TextField(this);
        amount_->edit()->setObjectName(u"kassaAmount"_s);
        amount_->edit()->setFont(theme::uiFont(20, QFont::DemiBold));
        amount_->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // What is typed stays as typed: a text that is no amount says why under the field, and
        // is refused on saving rather than stripped down to another number.
        connect(amount_->edit(), &QLineEdit::textEdited, this, [this] { showAmountError(); });
        amountRow->addWidget(amount_, 1);
        auto* currencyColumn = new QVBoxLayout;
        currencyColumn->setSpacing(4);
        currencyLabel_ = plainLabel(u"inputLabel"_s, this);
        currencyColumn->addWidget(currencyLabel_);
        currencyBox_ = new QComboBox(this);
        currencyBox_->setObjectName(u"kassaCurrency"_s);
        currencyBox_->setFixedWidth(110);
        // QComboBox emits activated for a user's pick, not for changes made in code. The clear and
        // refill in showCurrencies() therefore cannot overwrite currencyId_.
        connect(currencyBox_, &QComboBox::activated, this, [this](int i) {
            if (i >= 0) currencyId_ = currencyBox_->itemData(i).toLongLong();
        });
        currencyColumn->addWidget(currencyBox_);
        currencyColumn->addStretch(1);
        amountRow->addLayout(currencyColumn);
        column->addLayout(amountRow);

        categoryLabel_ = plainLabel(u"inputLabel"_s, this);
        column->addWidget(categoryLabel_);
        auto* categoryRow = new QHBoxLayout;
        categoryRow->setSpacing(8);
        // The progress line and the box share this place in the row, and showCategories() shows
        // exactly one of them.
        categoryProgress_ = new ProgressLine(4, this);
        categoryProgress_->setObjectName(u"kassaCategoryProgress"_s);
        categoryRow->addWidget(categoryProgress_, 1);
        categoryBox_ = new QComboBox(this);
        categoryBox_->setObjectName(u"kassaCategory"_s);
        // The width follows a minimum of ten characters plus the icon instead of the longest name,
        // so a long category cannot push the row past the fixed form width.
        categoryBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        categoryBox_->setMinimumContentsLength(10);
        connect(categoryBox_, &QComboBox::activated, this, [this](int i) {
            if (i >= 0) categoryId_ = categoryBox_->itemData(i).toLongLong();
        });
        categoryRow->addWidget(categoryBox_, 1);
        // The right is read once, for this form's kind. Without it addCategory_ stays null, which
        // is why retranslate() and setBusy() test it.
        const KassaPermissions rights = container_.read(kassaPermsProvider);
        if (income_ ? rights.addIncomeCategory : rights.addExpenseCategory) {
            addCategory_ = iconButton(icons::add, u"kassaAddCategory"_s, this);
            connect(addCategory_, &QToolButton::clicked, this, [this] { addCategoryInline(); });
            categoryRow->addWidget(addCategory_);
        }
        column->addLayout(categoryRow);

        paymentLabel_ = plainLabel(u"title"_s, this);
        column->addWidget(paymentLabel_);
        auto* chips = new QWidget(this);
        auto* flow = new FlowLayout(chips, 8, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString& type : kassaPaymentTypes()) {
            auto* chip = new AppButton(AppButton::Variant::Chip, chips);
            chip->setObjectName(u"kassaPay_"_s + type);
            chip->setCheckable(true);
            chip->setIcon(glyphIcon(kassaPaymentTypeIcon(type), AppTheme::colors().secondaryText, 18));
            // A checkable button flips itself when clicked, so a click on the chosen chip would
            // leave none checked. Setting the type and then redrawing the chips through
            // showPaymentType() checks that one again and unchecks the others.
            connect(chip, &QPushButton::clicked, this, [this, type] {
                paymentType_ = type;
                showPaymentType();
            });
            flow->addWidget(chip);
            chips_.push_back({type, chip});
        }
        column->addWidget(chips);

        commentLabel_ = plainLabel(u"inputLabel"_s, this);
        column->addWidget(commentLabel_);
        comment_ = new QPlainTextEdit(this);
        comment_->setObjectName(u"kassaComment"_s);
        // Tab moves on to the next control instead of putting a tab character into the comment.
        comment_->setTabChangesFocus(true);
        fitTextLines(comment_, 2);
        column->addWidget(comment_);

        // What became of a new entry whose answer was lost.
        note_ = plainLabel(u"error"_s, this, true);
        note_->setObjectName(u"kassaFormNote"_s);
        note_->hide();
        column->addWidget(note_);

        auto* actions = new QHBoxLayout;
        actions->setSpacing(8);
        actions->addStretch(1);
        cancel_ = new AppButton(AppButton::Variant::Text, this);
        cancel_->setObjectName(u"cancelButton"_s);
        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(false); });
        actions->addWidget(cancel_);
        submit_ = new AppButton(income_ ? AppButton::Variant::Filled : AppButton::Variant::Danger, this);
        submit_->setObjectName(u"kassaSubmit"_s);
        if (income_) setTone(submit_, u"positiveFill"_s);
        submit_->setBusyMark(buttonSpinner());
        connect(submit_, &QPushButton::clicked, this, [this] { save(); });
        actions->addWidget(submit_);
        column->addLayout(actions);

        // The ids are stored before the boxes are filled, so it does not matter whether the lists
        // have arrived. A new entry starts in the currency of the page's filter, with no category
        // of its own, and shownCategory() then falls back to the first in the list.
        if (editing_) {
            amount_->edit()->setText(kassaPlainAmount(editing_->amount));
            amount_->edit()->selectAll();  // typed over, the stored amount is replaced
            comment_->setPlainText(editing_->description.value_or(QString()));
            paymentType_ = editing_->paymentType;
            currencyId_ = editing_->currencyId;
            categoryId_ = editing_->categoryId;
        } else {
            currencyId_ = container_.read(kassaFilterProvider).currencyId;
        }
        showPaymentType();

        subscriptions_ += container_.listen(currenciesProvider, [this] { showCurrencies(); });
        subscriptions_ += container_.listen(kassaCategoriesProvider(income_), [this] { showCategories(); });
        // Fills both boxes from what the providers hold now; the subscriptions above take care of
        // later changes.
        showCurrencies();
        showCategories();
        // The labels were created without text and get it here. This also runs the amount check
        // for an edited entry, because setText() does not emit textEdited.
        retranslate();
    }

    QWidget* firstField() const { return amount_->edit(); }

private:
    // Sets the texts that depend on the language, including the amount error and the note. The
    // note is rebuilt from noteState_, so a message already on screen changes language without
    // changing its meaning.
    void retranslate() override {
        title_->setText(editing_ ? cash_register_texts::editEntryTitle()
                                 : (income_ ? cash_register_texts::addIncome() : cash_register_texts::addExpense()));
        amount_->setLabel(cash_register_texts::amount());
        showAmountError();
        currencyLabel_->setText(cash_register_texts::currency());
        categoryLabel_->setText(cash_register_texts::category());
        categoryBox_->setPlaceholderText(cash_register_texts::categoryHint());
        if (addCategory_) addCategory_->setToolTip(cash_register_texts::newCategory());
        paymentLabel_->setText(cash_register_texts::paymentType());
        for (const auto& [type, chip] : chips_) chip->setText(kassaPaymentTypeLabel(type));
        commentLabel_->setText(cash_register_texts::comment());
        cancel_->setText(cash_register_texts::cancelAction());
        submit_->setText(cash_register_texts::confirmAction());
        showNote(noteState_);
    }

    // While a lost answer is checked, and once the check showed the entry is not there.
    enum class Note { none, settling, notMade };
    // Remembers the state for retranslate() and hides the label for none. The old text then stays
    // in the hidden label, which does no harm because both visible states set their own.
    void showNote(Note note) {
        noteState_ = note;
        note_->setVisible(note != Note::none);
        // The check of a lost answer is no fault yet: it reads in the plain secondary colour.
        setTone(note_, note == Note::settling ? u"secondary"_s : QString());
        if (note == Note::settling) note_->setText(settlingWriteMessage());
        if (note == Note::notMade) note_->setText(settledWriteMessage(WriteState::notMade));
    }

    // The tasks ask this after each wait, together with their QPointer: the pointer covers a form
    // that was destroyed, this covers one that was closed but still exists.
    bool isOpen() const { return !closed_ && dialog() && !dialog()->isFinished(); }

    void showAmountError() { amount_->setError(format::typedAmountError(amount_->text(), kassaAmountShape)); }

    // Makes the chips exclusive by hand: the one whose key equals paymentType_ is checked and the
    // rest are not. A stored type that has no chip leaves them all unchecked, yet it is still sent
    // as it was.
    void showPaymentType() {
        for (const auto& [type, chip] : chips_) chip->setChecked(type == paymentType_);
    }

    // With an error or no value yet the box is empty, but currencyId_ keeps its id, and that id is
    // what save() sends.
    void showCurrencies() {
        const AsyncValue<QList<Currency>> value = container_.read(currenciesProvider);
        const QList<Currency> list = value.hasError() || !value.valueIf() ? QList<Currency>() : *value.valueIf();
        currencyBox_->clear();
        for (const Currency& c : list) currencyBox_->addItem(c.code.value_or(QString::number(c.id)), c.id);
        // findData() gives -1 for an id that is not listed, which leaves the box without a
        // selection instead of on another currency. With ids 1 and 2 in the list, a currencyId_ of
        // 2 selects index 1.
        currencyBox_->setCurrentIndex(currencyBox_->findData(currencyId_));
    }

    // Gives an empty list while there is no value. An error is not looked at here, so a list that
    // is still held beside one stays usable.
    QList<KassaCategory> categories() const {
        const AsyncValue<QList<KassaCategory>> value = container_.read(kassaCategoriesProvider(income_));
        return value.valueIf() ? *value.valueIf() : QList<KassaCategory>();
    }

    // The edited entry's own category while it is the form's and the list lacks it: shown by
    // its stored name, never swapped for the first.
    std::optional<KassaCategory> keptCategory(const QList<KassaCategory>& list) const {
        // Nothing is kept for a new entry, once the user has picked another category, or for id 0,
        // which stands for no category. Take an entry in category 7 and a list of 3 and 5: 7 is
        // kept, but after the user picks 5 it no longer is.
        if (!editing_ || !categoryId_ || *categoryId_ != editing_->categoryId || *categoryId_ == 0) return std::nullopt;
        for (const KassaCategory& c : list)
            if (c.id == *categoryId_) return std::nullopt;
        return KassaCategory{*categoryId_, editing_->categoryName.value_or(u"—"_s), std::nullopt};
    }

    // The form's category when the list has it (or it is the edited entry's own), else the
    // first of the list, else none.
    std::optional<qint64> shownCategory(const QList<KassaCategory>& list) const {
        // Gives the same answer with or without the kept category in the list. save() passes 3 and
        // 5, so an entry's missing 7 is found by keptCategory(). showCategories() passes 7, 3 and
        // 5 after prepending, so keptCategory() finds nothing to add and the loop below returns 7.
        if (keptCategory(list)) return categoryId_;
        for (const KassaCategory& c : list)
            if (categoryId_ && c.id == *categoryId_) return c.id;
        // categoryId_ itself is left unset or unchanged here. save() therefore has to ask this
        // method again to send the category that the box shows.
        if (!list.isEmpty()) return list.first().id;
        return std::nullopt;
    }

    // Rebuilds the box from the provider and the form's choice. It may run at any time while the
    // form is open, since it reads categoryId_ and never writes it.
    void showCategories() {
        const AsyncValue<QList<KassaCategory>> value = container_.read(kassaCategoriesProvider(income_));
        QList<KassaCategory> list = categories();
        // The progress line appears only when there is nothing to choose from; a reload that still
        // has the old list leaves the box in place. This is worked out before the kept category is
        // added, so an edit also shows progress during its first load.
        const bool loading = value.isLoading() && list.isEmpty();
        categoryProgress_->setVisible(loading);
        categoryBox_->setVisible(!loading);
        if (const std::optional<KassaCategory> kept = keptCategory(list)) list.prepend(*kept);
        categoryBox_->clear();
        for (const KassaCategory& c : list) {
            if (c.color && !c.color->isEmpty())
                categoryBox_->addItem(kassaColorDot(parseHexColor(c.color)), c.name, c.id);
            else
                categoryBox_->addItem(c.name, c.id);
        }
        const std::optional<qint64> shown = shownCategory(list);
        // Index -1 selects nothing, and the box then shows its placeholder text.
        categoryBox_->setCurrentIndex(shown ? categoryBox_->findData(*shown) : -1);
    }

    void addCategoryInline() {
        if (busy_) return;
        spawn(runAddCategory(), this);
    }

    // Opens the category dialog over the form and takes over what it created. The form may be
    // closed or destroyed while that dialog is open, so afterwards it is reached only through
    // self.
    QCoro::Task<void> runAddCategory() {
        QPointer<KassaEntryFormContent> self(this);
        ProviderContainer& container = container_;
        const bool income = income_;
        auto asking = showKassaCategoryDialog(this, container, income);
        const std::optional<KassaCategory> created = co_await std::move(asking);
        // No value from the dialog means no category was created, and the form's choice stays as
        // it was.
        if (!self || !self->isOpen() || !created) co_return;
        // The write has reloaded the list already; the new one is chosen once it is in.
        self->categoryId_ = created->id;
        // If the list does not hold the new id yet, the box shows another category for the moment.
        // categoryId_ keeps the new id, so the refill that follows the list's arrival selects it.
        self->showCategories();
    }

    // The checks run in the order category, typed text, amount, shop, and the first that fails
    // ends the attempt. The form is locked only after the last one, so a refused attempt leaves it
    // ready for correction.
    void save() {
        // Refuses a second save while the first is under way, so one form has at most one write
        // running.
        if (busy_) return;
        // While the categories are still loading this is empty for a new entry, which is then
        // refused below. An edit gets its own category from keptCategory() and can be saved
        // without the list.
        const std::optional<qint64> category = shownCategory(categories());
        if (!category || *category == 0) {
            showError(this, cash_register_texts::selectCategory());
            return;
        }
        if (const QString why = format::typedAmountError(amount_->text(), kassaAmountShape); !why.isEmpty()) {
            amount_->setError(why);
            return;
        }
        // The text is well formed by now, but it may still give no value, or zero or less. Those
        // are answered with a message instead of an error under the field.
        const std::optional<double> amount = format::readTypedAmount(amount_->text(), kassaAmountShape).value;
        if (!amount || *amount <= 0) {
            showError(this, cash_register_texts::enterAmount());
            return;
        }
        // With a shop id of 0 nothing is sent and the form stays open and editable.
        if (container_.read(kassaShopIdProvider) == 0) return;
        // Sent as typed for every kind: a new income is never rounded to a whole amount.
        KassaEntry entry{.amount = *amount,
                         .currencyId = currencyId_,
                         .categoryId = *category,
                         .description = comment_->toPlainText().trimmed(),
                         .paymentType = paymentType_};
        // Locks the form before the task starts, so that a further click finds busy_ set. It also
        // clears an old note, which must happen before runAdd() can show a new one.
        setBusy(true);
        spawn(runSave(std::move(entry)), this);
    }

    // Sends an edit and shows its outcome, or passes a new entry on to runAdd().
    QCoro::Task<void> runSave(KassaEntry entry) {
        QPointer<KassaEntryFormContent> self(this);
        ProviderContainer& container = container_;
        const bool income = income_;
        if (!editing_) {
            // runAdd() unlocks or closes the form by itself. The form may be gone when it returns,
            // so nothing is touched after it.
            auto adding = runAdd(std::move(entry));
            co_await std::move(adding);
            co_return;
        }
        // A change sent twice is the same change: it is not settled, it may simply go again.
        auto updating = updateKassaEntry(container, std::move(entry), editing_->id, income);
        const ApiResult<std::optional<KassaDetail>> result = co_await std::move(updating);
        // The change has been sent whatever became of the form; if it was closed meanwhile, there
        // is nothing left to unlock or close.
        if (!self || !self->isOpen()) co_return;
        // Unlocks first, so that after a failure the input is still there and can be sent again.
        self->setBusy(false);
        if (result.isFailure()) {
            showError(self, localizedMessage(result.failure()));
            co_return;
        }
        self->closeDialog(true);
    }

    // Sends a new entry and ends in one of three ways: saved closes with true, unsettled closes
    // with false, and anything else unlocks the form with its input intact.
    QCoro::Task<void> runAdd(KassaEntry entry) {
        QPointer<KassaEntryFormContent> self(this);
        ProviderContainer& container = container_;
        const bool income = income_;
        // Names the write by kind, category and amount with currency, joined by " · ", so that a
        // row on the page's band can be recognised. It is built before entry is moved into the
        // request.
        QStringList title{income ? cash_register_texts::incomes() : cash_register_texts::expenses()};
        if (!categoryBox_->currentText().isEmpty()) title << categoryBox_->currentText();
        title << format::formatMoney(entry.amount, currencyBox_->currentText());
        // Called when the check of a lost answer begins. It holds the QPointer instead of this,
        // because the form may be gone by then.
        std::function<void()> settling = [self] {
            if (self && self->isOpen()) self->showNote(Note::settling);
        };
        auto adding = addKassaEntry(container, std::move(entry), income, title.join(u" · "_s), std::move(settling));
        const KassaAddResult result = co_await std::move(adding);
        if (!self || !self->isOpen()) co_return;
        // Fetched before closeDialog(), for the messages shown after the form has closed.
        QPointer<QWidget> anchor = self->anchor();
        // An entry that the check found in the register counts as saved too, and only its message
        // differs.
        if (result.saved()) {
            self->closeDialog(true);
            showSuccess(anchor, result.state == WriteState::found ? settledWriteMessage(WriteState::found)
                                                                  : (income ? cash_register_texts::incomeAdded()
                                                                            : cash_register_texts::expenseAdded()));
            co_return;
        }
        if (result.state == WriteState::unsettled) {
            // Sending it again might book it twice: it waits on the page's band, to be checked there.
            self->closeDialog(false);
            showError(anchor, settledWriteMessage(WriteState::unsettled));
            co_return;
        }
        // Unlocking leaves the note alone, so a notMade note stays until the next attempt clears
        // it through setBusy(true). notMade is tested before failure, so with both present only
        // the note appears.
        self->setBusy(false);
        if (result.state == WriteState::notMade)
            self->showNote(Note::notMade);
        else if (result.failure)
            showError(self, localizedMessage(*result.failure));
    }

    // Locks or unlocks the whole form around a write. The note is cleared only on locking, so that
    // the result of an attempt can remain beside the unlocked form.
    void setBusy(bool busy) {
        busy_ = busy;
        if (busy) showNote(Note::none);
        // What went into the request stays as sent until its answer (or the check) is in.
        for (QWidget* w : std::initializer_list<QWidget*>{amount_, currencyBox_, categoryBox_, addCategory_, comment_})
            if (w) w->setEnabled(!busy);
        for (const auto& [type, chip] : chips_) chip->setEnabled(!busy);
        cancel_->setEnabled(!busy);
        submit_->setBusy(busy);
    }

    // After this isOpen() is false, so waiting tasks leave the form alone, and changes in the
    // providers no longer refill its boxes.
    void dialogClosed() override {
        closed_ = true;
        subscriptions_.clear();
    }

    // Held by reference, so the container must outlive the form.
    ProviderContainer& container_;
    // Constant because the button's look, the right to add categories and the category list were
    // all picked by it at construction.
    const bool income_;
    // Empty for a new entry. Its id is the target of an update, and its category and stored name
    // feed keptCategory().
    const std::optional<KassaDetail> editing_;
    QString paymentType_ = u"cash"_s;
    qint64 currencyId_ = 1;
    // The category picked, created or taken from the edited entry. It can be unset, or missing
    // from the list, while the box shows the first one; shownCategory() settles which counts.
    std::optional<qint64> categoryId_;
    bool busy_ = false;
    bool closed_ = false;
    Subscriptions subscriptions_;

    QLabel* title_ = nullptr;
    TextField* amount_ = nullptr;
    QLabel* currencyLabel_ = nullptr;
    QComboBox* currencyBox_ = nullptr;
    QLabel* categoryLabel_ = nullptr;
    ProgressLine* categoryProgress_ = nullptr;
    QComboBox* categoryBox_ = nullptr;
    QToolButton* addCategory_ = nullptr;
    QLabel* paymentLabel_ = nullptr;
    // Pairs each payment type's key with its chip. The key is compared and sent, while the label
    // is only for show.
    std::vector<std::pair<QString, AppButton*>> chips_;
    QLabel* commentLabel_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
    QLabel* note_ = nullptr;
    Note noteState_ = Note::none;
    AppButton* cancel_ = nullptr;
    AppButton* submit_ = nullptr;
};

}  // namespace

// Opens the form and waits until its dialog is finished. The container is held by reference across
// that wait, so it has to live at least as long.
QCoro::Task<bool> showKassaEntryForm(QWidget* context, ProviderContainer& container, KassaEntryFormArgs args) {
    OverlayHost* host = OverlayHost::of(context);
    // Without an overlay host there is nowhere to open the form, and the caller gets the same
    // answer as after a cancel.
    if (!host) co_return false;
    auto* content = new KassaEntryFormContent(container, std::move(args));
    DialogOptions options;
    // With a padding of 20, for example, this gives 460 + 40 = 500. Setting maxWidth to the same
    // value keeps the dialog from growing beyond its content.
    options.width = kassaFormWidth + 2 * options.padding;
    options.maxWidth = options.width;
    options.initialFocus = content->firstField();
    OverlayDialog* dialog = host->open(content, options);
    // The value given to closeDialog() arrives here. An empty QVariant converts to false, so a
    // dialog that ends without a value counts as not saved.
    const QVariant result = co_await dialog->result();
    co_return result.toBool();
}
