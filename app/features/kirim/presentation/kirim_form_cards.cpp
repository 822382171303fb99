/*
 * Builds the cards of the goods-receipt form: the opening-stock switch, the supplier, the dollar
 * rate, the payment and the summary. What the user enters goes to the shared KirimFormController,
 * and refresh() reads the form's state back into the widgets; the constructors do not subscribe to
 * the form, so a change to it shows after the next refresh(). Fields report through textEdited,
 * which Qt emits for typing but not for setText(), so writing a field during a refresh does not
 * loop back into the form. The payment and summary cards get the totals passed in.
 */
#include "features/kirim/presentation/kirim_form_cards.h"

#include "core/state/spawn.h"
#include "features/kirim/presentation/supplier_dialogs.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/format/phone.h"
#include "shared/format/trade_decimal.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/balance_color.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/phone_field.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/supplier_widgets.h"
#include "shared/widgets/switch_toggle.h"
#include "shared/widgets/text_field.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kirim {

namespace {

// The blue of the information notes; the other tones are the theme's.

QWidget* kfCardsColumn(QVBoxLayout** column, int spacing = 10) {
    // The new widget has no parent yet; the caller gives it to its card and adds it to the card's
    // body.
    auto* body = new QWidget();
    *column = new QVBoxLayout(body);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(spacing);
    return body;
}

// Gives null when the note's child is not a label. It is meant for notes made with NoteBox::text;
// supplierNote_ holds a plain column of labels and would not fit.
QLabel* kfCardsNoteLabel(NoteBox* note) { return qobject_cast<QLabel*>(note->child()); }

// An amount field keeps what is typed; a text that is no amount says why under the field, and
// the form refuses it rather than stripping it down to another number.
void kfCardsAmountCheck(TextField* field, format::AmountShape shape) {
    // The field is also the connection's context object, so the check ends together with the
    // field.
    QObject::connect(field->edit(), &QLineEdit::textEdited, field,
                     [field, shape](const QString& text) { field->setError(kirimFieldRefusal(text, shape)); });
}

}  // namespace

// ---- the opening-stock switch ----

KirimOpeningStockSwitch::KirimOpeningStockSwitch(QWidget* parent) : QWidget(parent) {
    setObjectName(u"kirimOpeningStock"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    title_ = plainLabel(u"medium"_s, this, true);
    subtitle_ = plainLabel(u"caption"_s, this, true);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    toggle_ = new SwitchToggle(this);
    toggle_->setObjectName(u"kirimOpeningStockToggle"_s);
    row->addWidget(toggle_, 0, Qt::AlignVCenter);
    // clicked comes from the user and not from setChecked(), so setValue() during a refresh is not
    // reported as a new choice.
    connect(toggle_, &QAbstractButton::clicked, this, [this](bool on) { emit toggled(on); });
    setCursor(Qt::PointingHandCursor);
    retranslate();
}

void KirimOpeningStockSwitch::setValue(bool on) { toggle_->setChecked(on); }

bool KirimOpeningStockSwitch::value() const { return toggle_->isChecked(); }

void KirimOpeningStockSwitch::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // A click beside the toggle counts too, but it just asks for the opposite value: the toggle
    // moves when the owner answers with setValue(). A press that is dragged out and released
    // outside the row is dropped.
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()))
        emit toggled(!toggle_->isChecked());
}

void KirimOpeningStockSwitch::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void KirimOpeningStockSwitch::retranslate() {
    title_->setText(l10n::tr(u"Без поставщика (остаток товара)", u"Ta'minotchisiz (qoldiq tovar)"));
    subtitle_->setText(l10n::tr(u"Товар уже в магазине: пишется на склад и в себестоимость, без долга и оплаты",
                                u"Do'konda bor tovar: omborga va tan narxga yoziladi, qarz va to'lov bo'lmaydi"));
}

// ---- the supplier ----

KirimSupplierCard::KirimSupplierCard(ProviderContainer& container, std::shared_ptr<KirimFormController> form,
                                     QWidget* parent)
    : SectionCard(nullptr, {}, new AppButton(AppButton::Variant::Text), parent),
      container_(container),
      form_(std::move(form)) {
    setObjectName(u"kirimSupplierCard"_s);
    QVBoxLayout* column = nullptr;
    QWidget* content = kfCardsColumn(&column);
    content->setParent(this);
    body()->addWidget(content);

    pick_ = trailing();
    pick_->setObjectName(u"kirimPickSupplier"_s);
    connect(pick_, &QPushButton::clicked, this, [this] { spawn(pickFlow(), this); });

    openingStock_ = new KirimOpeningStockSwitch(content);
    connect(openingStock_, &KirimOpeningStockSwitch::toggled, this, [this](bool on) { form_->setOpeningStock(on); });
    column->addWidget(openingStock_);
    openingNote_ = NoteBox::text({}, AppColors::info(), icons::inventory, content);
    openingNote_->setObjectName(u"kirimOpeningStockNote"_s);
    column->addWidget(openingNote_);

    // Holds whatever belongs to a named supplier, so that refresh() can hide it in one step for
    // opening stock.
    fields_ = new QWidget(content);
    auto* fieldColumn = new QVBoxLayout(fields_);
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(10);
    name_ = new TextField(fields_);
    name_->edit()->setObjectName(u"kirimSupplierName"_s);
    fieldColumn->addWidget(name_);
    connect(name_->edit(), &QLineEdit::textEdited, this, [this](const QString& text) { form_->setSupplierName(text); });
    phone_ = new TextField(fields_);
    phone_->edit()->setObjectName(u"kirimSupplierPhone"_s);
    phone_->prefixEdit()->setPrefix(u"+998 "_s);
    phone_->setPlaceholder(u"90 123 45 67"_s);
    phone_->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    fieldColumn->addWidget(phone_);
    connect(phone_->edit(), &QLineEdit::textEdited, this, [this] {
        QLineEdit* edit = phone_->edit();
        // Normalising may rewrite the field, so the form gets the text read afterwards and not the
        // one the signal carried.
        PhoneField::normalise(edit, 9, true);
        form_->setSupplierPhone(edit->text());
    });

    auto* noteBody = new QWidget();
    auto* noteColumn = new QVBoxLayout(noteBody);
    noteColumn->setContentsMargins(0, 0, 0, 0);
    noteColumn->setSpacing(2);
    supplierName_ = plainLabel(u"strong"_s, noteBody, true);
    supplierName_->setObjectName(u"kirimSupplierNoteName"_s);
    noteColumn->addWidget(supplierName_);
    // The balances have a layout of their own, so showSupplier() can replace them without touching
    // the name above.
    balanceColumn_ = new QVBoxLayout();
    balanceColumn_->setSpacing(2);
    noteColumn->addLayout(balanceColumn_);
    supplierNote_ = new NoteBox(noteBody, AppColors::positive(), icons::verified, fields_);
    supplierNote_->setObjectName(u"kirimSupplierNote"_s);
    fieldColumn->addWidget(supplierNote_);

    newHint_ = plainLabel(u"caption"_s, fields_, true);
    newHint_->setObjectName(u"kirimNewSupplierHint"_s);
    fieldColumn->addWidget(newHint_);
    invite_ = new AppButton(AppButton::Variant::Text, fields_);
    invite_->setObjectName(u"kirimInviteSupplier"_s);
    connect(invite_, &QPushButton::clicked, this, [this] { spawn(inviteFlow(), this); });
    fieldColumn->addWidget(invite_, 0, Qt::AlignLeft);
    column->addWidget(fields_);

    // retranslate() also calls showSupplier(), which returns early here because no supplier has
    // been shown yet; refresh() then brings in the form's state.
    retranslate();
    restyle();
    refresh();
}

KirimSupplierCard::~KirimSupplierCard() = default;

void KirimSupplierCard::restyle() {
    // An icon is made with its colour in it, so a theme change needs new icons.
    pick_->setIcon(glyphIcon(icons::list, AppColors::primaryColor(), 18));
    invite_->setIcon(glyphIcon(icons::personAdd, AppColors::primaryColor(), 18));
}

void KirimSupplierCard::refresh() {
    const KirimFormController& f = *form_;
    const bool opening = f.openingStock();
    const bool editable = f.supplierEditable();
    pick_->setVisible(!opening);
    pick_->setEnabled(editable);
    // While opening stock is on the switch stays visible even if the form no longer offers it;
    // otherwise the user would have no switch for a mode that is in force.
    openingStock_->setVisible(opening || f.canOpeningStock());
    openingStock_->setValue(opening);
    // The mode is fixed for a revision, and for a posting whose outcome is still open.
    openingStock_->setEnabled(!f.isRevision() && !f.postingUnsettled());
    openingNote_->setVisible(opening);
    fields_->setVisible(!opening);
    // The supplier fields are hidden now and keep their old contents; the first refresh after the
    // mode is switched off brings them up to date.
    if (opening) return;

    // The fields keep what is typed; only a change made elsewhere (a pick) reaches them.
    if (name_->edit()->text() != f.supplierName()) name_->edit()->setText(f.supplierName());
    // setText() moves the cursor to the end and clears the undo history even for an equal text, so
    // writing without this comparison would disturb someone typing in the middle of a number.
    if (phone_->edit()->text() != f.supplierPhone()) phone_->edit()->setText(f.supplierPhone());
    name_->edit()->setEnabled(editable);
    phone_->edit()->setEnabled(editable);

    // The balance labels are rebuilt when the supplier differs from the one last shown. shownOnce_
    // lets the first refresh through even when both are empty.
    if (!shownOnce_ || shown_ != f.supplier()) {
        shownOnce_ = true;
        shown_ = f.supplier();
        showSupplier();
    }
    supplierNote_->setVisible(f.supplier().has_value());
    // A supplier not yet known gets the hint that one will be created, and the offer to invite
    // them.
    const bool isNew = f.isNewSupplier();
    newHint_->setVisible(isNew);
    invite_->setVisible(isNew);
}

void KirimSupplierCard::showSupplier() {
    // Starts from nothing on each call, so calling it again does not double the lines. The labels
    // are deleted at once, and Qt's layout lets go of a deleted widget by itself. Without a
    // supplier the name label keeps its old text, which does not show because refresh() hides the
    // note.
    qDeleteAll(balances_);
    balances_.clear();
    if (!shown_) return;
    supplierName_->setText(shown_->name);
    const QString prefix = l10n::tr(u"Баланс: ", u"Balans: ");
    const auto line = [this, &prefix](double amount, const QString& code) {
        QLabel* label = plainLabel({}, supplierNote_->child(), true);
        label->setObjectName(u"kirimSupplierBalance"_s);
        label->setText(prefix + format::formatMoney(amount, code));
        QPalette palette = label->palette();
        // The colour follows the amount and is stored in the label's own palette, so it stays as
        // it is until the label is built anew.
        palette.setColor(QPalette::WindowText, balanceColor(amount));
        label->setPalette(palette);
        balanceColumn_->addWidget(label);
        balances_ << label;
    };
    // Balances per currency take precedence. Without them the single balance is shown, with an
    // empty code when its currency is unknown.
    if (!shown_->balances.isEmpty()) {
        for (const SupplierBalance& b : shown_->balances) line(b.amount, b.code);
    } else {
        line(shown_->balance, shown_->currencyCode.value_or(QString()));
    }
}

QCoro::Task<> KirimSupplierCard::pickFlow() {
    // The card can be destroyed while the picker is open. The pointer then turns null, and form_
    // must not be touched after the wait.
    QPointer<KirimSupplierCard> self(this);
    const std::optional<MatchedSupplier> chosen = co_await showKirimSupplierPicker(container_, this);
    // Closing the picker without a choice leaves the supplier as it was.
    if (!self || !chosen) co_return;
    form_->pickSupplier(*chosen);
}

QCoro::Task<> KirimSupplierCard::inviteFlow() {
    // Name and phone are read before the wait and no member is used after it, so this flow needs
    // no guard like the one in pickFlow().
    const QString name = name_->text();
    const std::optional<QString> phone = form_->submitPhone();
    co_await showInviteSupplierDialog(container_, this, name, phone);
}

void KirimSupplierCard::changeEvent(QEvent* event) {
    SectionCard::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    } else if (isThemeChange(event)) {
        restyle();
        // restyle() renews just the icons; the balance colours sit in label palettes, so the
        // labels are asked for separately.
        balancesLater_.request();
    }
}

void KirimSupplierCard::retranslate() {
    setTitle(l10n::tr(u"Поставщик", u"Ta'minotchi"));
    pick_->setText(l10n::tr(u"Выбрать", u"Tanlash"));
    kfCardsNoteLabel(openingNote_)
        ->setText(l10n::tr(u"Приход остатка: баланс поставщика не меняется, оплата не запрашивается.",
                           u"Qoldiq tovar kirimi: ta'minotchi balansi o'zgarmaydi, to'lov so'ralmaydi."));
    name_->setLabel(l10n::tr(u"Название", u"Nomi"));
    phone_->setLabel(l10n::tr(u"Телефон", u"Telefon"));
    newHint_->setText(l10n::tr(u"Будет создан новый поставщик", u"Yangi ta'minotchi yaratiladi"));
    invite_->setText(l10n::tr(u"Пригласить в Bexlora", u"Bexlora'ga taklif qilish"));
    // The balance lines begin with a translated word and have to be built again.
    showSupplier();
}

// ---- the dollar rate ----

KirimRateCard::KirimRateCard(std::shared_ptr<KirimFormController> form, QWidget* parent)
    : SectionCard(nullptr, {}, new AppButton(AppButton::Variant::Text), parent), form_(std::move(form)) {
    setObjectName(u"kirimRateCard"_s);
    QVBoxLayout* column = nullptr;
    QWidget* content = kfCardsColumn(&column, 6);
    content->setParent(this);
    body()->addWidget(content);
    trailing()->setObjectName(u"kirimRateEdit"_s);
    connect(trailing(), &QPushButton::clicked, this, [this] { form_->beginRateEdit(); });

    // This block and editor_ take turns: refresh() shows exactly one of the two.
    shownRate_ = new QWidget(content);
    auto* shown = new QVBoxLayout(shownRate_);
    shown->setContentsMargins(0, 0, 0, 0);
    shown->setSpacing(4);
    rate_ = plainLabel(u"emphasis"_s, shownRate_);
    rate_->setObjectName(u"kirimRateShown"_s);
    since_ = plainLabel(u"caption"_s, shownRate_);
    note_ = plainLabel(u"caption"_s, shownRate_, true);
    shown->addWidget(rate_);
    shown->addWidget(since_);
    shown->addWidget(note_);
    column->addWidget(shownRate_);

    editor_ = new QWidget(content);
    auto* edit = new QVBoxLayout(editor_);
    edit->setContentsMargins(0, 0, 0, 0);
    edit->setSpacing(8);
    hint_ = plainLabel(u"caption"_s, editor_, true);
    hint_->setObjectName(u"kirimRateHint"_s);
    edit->addWidget(hint_);
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    field_ = new TextField(editor_);
    field_->edit()->setObjectName(u"kirimRateInput"_s);
    field_->setPlaceholder(u"12 700"_s);
    // Kept as typed: a rate that is no number is refused on saving with the rate's own line.
    row->addWidget(field_, 1);
    save_ = new AppButton(AppButton::Variant::Filled, editor_);
    save_->setObjectName(u"kirimRateSave"_s);
    save_->setBusyMark(buttonSpinner());
    row->addWidget(save_, 0, Qt::AlignBottom);
    edit->addLayout(row);
    cancel_ = new AppButton(AppButton::Variant::Text, editor_);
    cancel_->setObjectName(u"kirimRateCancel"_s);
    edit->addWidget(cancel_, 0, Qt::AlignLeft);
    column->addWidget(editor_);

    connect(field_->edit(), &QLineEdit::textEdited, this, [this](const QString& text) { form_->setRateInput(text); });
    // Enter in the field and the button share save(), so both pass its check for a running save.
    connect(field_->edit(), &QLineEdit::returnPressed, this, [this] { save(); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { form_->cancelRateEdit(); });
    retranslate();
    refresh();
}

KirimRateCard::~KirimRateCard() = default;

void KirimRateCard::save() {
    // The field stays usable while a rate is being saved, so Enter could otherwise start a second
    // save.
    if (form_->savingRate()) return;
    // What the field shows is what is saved, also when it was never edited by hand.
    form_->setRateInput(field_->edit()->text());
    spawn(form_->saveUsdRate(), this);
}

void KirimRateCard::refresh() {
    const KirimFormController& f = *form_;
    const std::optional<double> rate = f.fxRate();
    const bool editing = f.editingRate();
    // Without a rate the editor is open although nobody asked for it. The hint then explains why,
    // and the cancel button stays hidden unless an edit was begun.
    const bool showEditor = editing || !rate;
    trailing()->setVisible(rate && !editing);
    // The rate priced a posting whose answer was lost: it stays until that is answered.
    trailing()->setEnabled(!f.postingUnsettled());
    field_->edit()->setEnabled(!f.postingUnsettled());
    shownRate_->setVisible(!showEditor);
    editor_->setVisible(showEditor);
    if (rate) {
        rate_->setText(u"1 USD = "_s + format::formatMoney(*rate) + u" so\u2018m"_s);
        // A rate may come without a start date, or without a stored USD rate behind it; the line
        // is hidden then. The const reference keeps the conditional's temporary value alive until
        // the end of the block.
        const std::optional<QDateTime>& from = f.usdRate() ? f.usdRate()->effectiveFrom : std::nullopt;
        since_->setVisible(from.has_value());
        if (from) since_->setText(l10n::tr(u"с "_s + format::formatDate(*from), format::formatDate(*from) + u" dan"_s));
    }
    hint_->setVisible(!rate);
    // Typed text has already reached the form and compares equal, so the field is written just
    // when the form's own text differs.
    if (field_->edit()->text() != f.rateInput()) field_->edit()->setText(f.rateInput());
    field_->setError(f.rateError().value_or(QString()));
    save_->setBusy(f.savingRate());
    // Skipped during a save, so that a refresh in the middle of it does not enable the button
    // again.
    if (!f.savingRate()) save_->setEnabled(!f.postingUnsettled());
    cancel_->setVisible(editing);
    // Focus moves at the change into editing. Setting it on each refresh would pull the user back
    // from whichever field they had gone to. It comes after setVisible(), once the editor is
    // shown.
    if (editing && !wasEditing_) field_->edit()->setFocus(Qt::OtherFocusReason);
    wasEditing_ = editing;
}

void KirimRateCard::changeEvent(QEvent* event) {
    SectionCard::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The start date is worded in refresh(), so new labels alone would leave it in the old
        // language.
        refresh();
    }
}

void KirimRateCard::retranslate() {
    setTitle(l10n::tr(u"Курс доллара", u"Dollar kursi"));
    trailing()->setText(l10n::tr(u"Изменить", u"O'zgartirish"));
    note_->setText(l10n::tr(u"Цены в USD будут переведены в сумы по этому курсу.",
                            u"USD narxlar shu kurs bo'yicha so'mga o'girilib kirim qilinadi."));
    hint_->setText(l10n::tr(u"Укажите курс — цены в USD будут переведены в сумы. Без курса приход останется в USD.",
                            u"Kursni kiriting — USD narxlar so'mga o'girilib kirim qilinadi. Kurs kiritilmasa, "
                            u"kirim USD da qoladi."));
    field_->setLabel(l10n::tr(u"1 USD = ? сум", u"1 USD = ? so\u2018m"));
    save_->setText(l10n::tr(u"Сохранить", u"Saqlash"));
    cancel_->setText(l10n::tr(u"Отмена", u"Bekor qilish"));
}

// ---- the payment ----

const QStringList& KirimPaymentCard::methods() {
    // The order matters beyond the layout: chips_[i] stands for methods()[i] when the chips are
    // checked and when they are labelled. The value "nasiya" is the credit choice that refresh()
    // tests for.
    static const QStringList all{u"nasiya"_s, u"naqd"_s, u"karta"_s, u"terminal"_s, u"bank_hisob"_s};
    return all;
}

KirimPaymentCard::KirimPaymentCard(std::shared_ptr<KirimFormController> form, QWidget* parent)
    : SectionCard(nullptr, {}, nullptr, parent), form_(std::move(form)) {
    setObjectName(u"kirimPaymentCard"_s);
    QVBoxLayout* column = nullptr;
    QWidget* content = kfCardsColumn(&column);
    content->setParent(this);
    body()->addWidget(content);

    settlement_ = NoteBox::text({}, AppColors::info(), icons::info, content);
    settlement_->setObjectName(u"kirimSettlementNote"_s);
    column->addWidget(settlement_);

    // Five chips need two rows in the column's width.
    chipRow_ = new QWidget(content);
    auto* rows = new QVBoxLayout(chipRow_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    QHBoxLayout* row = nullptr;
    for (qsizetype i = 0; i < methods().size(); ++i) {
        // Starts a new row at indexes 0 and 3, so five methods give rows of three and two.
        if (i % 3 == 0) {
            row = new QHBoxLayout();
            row->setSpacing(6);
            rows->addLayout(row);
        }
        auto* chip = new AppButton(AppButton::Variant::Chip, chipRow_);
        chip->setObjectName(u"kirimPay_"_s + methods()[i]);
        chip->setCheckable(true);
        const QString method = methods()[i];
        connect(chip, &QPushButton::clicked, this, [this, method] {
            form_->setPaymentMethod(method);
            // A click on the chosen chip unchecks it; the form's choice stays.
            refresh(totals_);
        });
        row->addWidget(chip);
        chips_ << chip;
    }
    // row is the last one begun, so the stretch keeps its two chips at the left instead of
    // spreading them.
    row->addStretch(1);
    column->addWidget(chipRow_);
    credit_ = plainLabel(u"caption"_s, content, true);
    credit_->setObjectName(u"kirimCreditNote"_s);
    column->addWidget(credit_);
    paidColumn_ = new QVBoxLayout();
    paidColumn_->setSpacing(10);
    column->addLayout(paidColumn_);
    retranslate();
    refresh({});
}

KirimPaymentCard::~KirimPaymentCard() = default;

TextField* KirimPaymentCard::paidField(qint64 currencyId) const {
    // Null means that no field was made for this currency so far; fieldFor() relies on that to
    // decide whether to create one.
    for (const auto& [id, field] : paid_)
        if (id == currencyId) return field;
    return nullptr;
}

QList<TextField*> KirimPaymentCard::shownPaidFields() const { return shownPaid_; }

TextField* KirimPaymentCard::fieldFor(qint64 currencyId) {
    if (TextField* known = paidField(currencyId)) return known;
    auto* field = new TextField(this);
    field->edit()->setObjectName(u"kirimPaid_"_s + QString::number(currencyId));
    kfCardsAmountCheck(field, format::moneyAmount);
    // Takes over an amount the form already holds for this currency. setText() does not emit
    // textEdited, so this is not sent back as typing.
    field->edit()->setText(form_->paidField(currencyId));
    connect(field->edit(), &QLineEdit::textEdited, this,
            [this, currencyId](const QString& text) { form_->setPaidText(currencyId, text); });
    // Hidden explicitly, because Qt shows a child along with its parent otherwise, and this one
    // has no place in the layout until refresh() adds it.
    field->hide();
    // Fields are kept for the card's lifetime: when a currency drops out of the totals and
    // returns, its field comes back with the text typed earlier.
    paid_.append({currencyId, field});
    return field;
}

void KirimPaymentCard::refresh(const QList<KirimTotal>& totals) {
    // Kept for redraws that bring no new totals: a chip click and a language change pass this same
    // list back in, which leaves it unchanged.
    totals_ = totals;
    const KirimFormController& f = *form_;
    const std::optional<QString>& settlement = f.orderSettlement();
    // The title depends on the settlement as well as on the language, so it is set here and not in
    // retranslate().
    setTitle(settlement ? l10n::tr(u"Оплата", u"To'lov") : l10n::tr(u"Способ оплаты", u"To'lov usuli"));
    settlement_->setVisible(settlement.has_value());
    chipRow_->setVisible(!settlement);
    if (settlement) {
        kfCardsNoteLabel(settlement_)
            ->setText(*settlement == u"nasiya"
                          ? l10n::tr(u"Заказ оформлен в долг — расчёт ведётся по заказу, этот приход только "
                                     u"пополняет склад.",
                                     u"Buyurtma nasiyaga berilgan — hisob-kitob buyurtma bo'yicha yuritiladi, bu "
                                     u"kirim faqat omborni to'ldiradi.")
                          : l10n::tr(u"Заказ оплачен — этот приход только пополняет склад.",
                                     u"Buyurtma to'langan — bu kirim faqat omborni to'ldiradi."));
    }
    const bool credit = f.paymentMethod() == u"nasiya";
    // A posting whose answer was lost keeps its payment until it is answered.
    const bool locked = f.postingUnsettled();
    for (qsizetype i = 0; i < chips_.size(); ++i) {
        // The chips belong to no button group; this loop is what unchecks the old choice when a
        // new one is made.
        chips_[i]->setChecked(methods()[i] == f.paymentMethod());
        chips_[i]->setEnabled(!locked);
    }
    credit_->setVisible(!settlement && credit);

    QList<TextField*> shown;
    // Amounts are asked for when the receipt is not settled through its order, is not on credit,
    // and the capabilities have arrived and allow payment per currency. Until they arrive no field
    // is shown.
    const bool perCurrency = !settlement && !credit && f.capabilities() && f.capabilities()->paidPerCurrency();
    if (perCurrency) {
        // One field per total, in the order of the totals: a receipt in two currencies shows two
        // fields, each with its own sum in the help text.
        for (const KirimTotal& t : totals) {
            TextField* field = fieldFor(t.currencyId);
            const QString code = f.codeOf(t.currencyId);
            field->setLabel(l10n::tr(u"Оплачено ("_s + code + u')', u"To'langan summa ("_s + code + u')'));
            field->setHelp(l10n::tr(u"Пусто — оплачено полностью. Итого: ", u"Bo'sh — to'liq to'langan. Jami: ") +
                           format::formatMoney(t.value()));
            field->edit()->setEnabled(!locked);
            shown << field;
        }
    }
    // fieldFor() returns the same field for the same currency, so comparing pointers tells whether
    // the set or its order changed. Rebuilding without need would hide the field being typed in
    // and take its focus away.
    if (shown != shownPaid_) {
        for (TextField* field : std::as_const(shownPaid_)) {
            paidColumn_->removeWidget(field);
            field->hide();
        }
        // Fields that stay are added again too, because appending them one after another is what
        // gives the new order.
        for (TextField* field : std::as_const(shown)) {
            paidColumn_->addWidget(field);
            field->show();
        }
        shownPaid_ = shown;
    }
}

void KirimPaymentCard::changeEvent(QEvent* event) {
    SectionCard::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        refresh(totals_);
    }
}

void KirimPaymentCard::retranslate() {
    // Codes are stored in the form and labels are shown, so a language change relabels the chips
    // without touching the choice.
    for (qsizetype i = 0; i < chips_.size(); ++i) chips_[i]->setText(paymentMethodLabel(methods()[i]));
    credit_->setText(l10n::tr(u"Вся сумма будет записана как долг поставщику.",
                              u"Butun summa ta'minotchiga qarz sifatida yoziladi."));
}

// ---- the summary ----

KirimSummaryCard::KirimSummaryCard(std::shared_ptr<KirimFormController> form, QWidget* parent)
    : SectionCard(nullptr, {}, nullptr, parent), form_(std::move(form)) {
    setObjectName(u"kirimSummaryCard"_s);
    QVBoxLayout* column = nullptr;
    QWidget* content = kfCardsColumn(&column);
    content->setParent(this);
    body()->addWidget(content);

    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    jami_ = plainLabel(u"emphasis"_s, content);
    row->addWidget(jami_, 0, Qt::AlignTop);
    totalsColumn_ = new QVBoxLayout();
    totalsColumn_->setSpacing(2);
    row->addLayout(totalsColumn_, 1);
    column->addLayout(row);

    error_ = plainLabel(u"error"_s, content, true);
    error_->setObjectName(u"kirimFormError"_s);
    column->addWidget(error_);

    submit_ = new AppButton(AppButton::Variant::Filled, content);
    submit_->setObjectName(u"kirimSubmit"_s);
    submit_->setBusyMark(buttonSpinner());
    column->addWidget(submit_);
    draft_ = new AppButton(AppButton::Variant::Outlined, content);
    draft_->setObjectName(u"kirimSaveDraft"_s);
    draft_->setBusyMark(buttonSpinner(Spinner::ColorFn([] { return AppColors::primaryColor(); })));
    column->addWidget(draft_);
    // The card starts neither action itself; it passes the clicks on as signals and shows progress
    // through the form's state in refresh().
    connect(submit_, &QPushButton::clicked, this, &KirimSummaryCard::submitRequested);
    connect(draft_, &QPushButton::clicked, this, &KirimSummaryCard::draftRequested);
    retranslate();
    restyle();
    refresh({});
}

KirimSummaryCard::~KirimSummaryCard() = default;

void KirimSummaryCard::restyle() {
    submit_->setIcon(glyphIcon(icons::inbox, QColor(Qt::white), 18));
    draft_->setIcon(glyphIcon(icons::save, AppColors::primaryColor(), 18));
}

QStringList KirimSummaryCard::totalTexts() const {
    QStringList out;
    // Read from the labels, so it gives what is on screen after the last refresh, including the
    // zero line of an empty receipt.
    for (const QLabel* label : totals_) out << label->text();
    return out;
}

void KirimSummaryCard::refresh(const QList<KirimTotal>& totals) {
    const KirimFormController& f = *form_;
    QStringList texts;
    for (const KirimTotal& t : totals) {
        const QString code = f.codeOf(t.currencyId);
        QString text = format::formatTradeMoney(t.amount, code);
        // A currency without a code gets the bare amount, with no trailing space.
        if (!code.isEmpty()) text += u' ' + code;
        texts << text;
    }
    // An empty receipt still shows one line with zero, so there is at least one total label after
    // a refresh.
    if (texts.isEmpty()) texts << format::formatMoney(0.0);
    // Labels are reused: missing ones are added and surplus ones removed from the end. Going from
    // two currencies to one drops the second label and rewrites the first if its text differs.
    while (totals_.size() < texts.size()) {
        QLabel* label = plainLabel(u"displayAmount"_s, this);
        label->setObjectName(u"kirimTotal"_s);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totalsColumn_->addWidget(label);
        totals_ << label;
    }
    while (totals_.size() > texts.size()) totals_.takeLast()->deleteLater();
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (totals_[i]->text() != texts[i]) totals_[i]->setText(texts[i]);

    error_->setVisible(f.error().has_value());
    // Without an error the label is emptied as well as hidden, so no old message is left in it.
    error_->setText(f.error().value_or(QString()));
    submit_->setBusy(f.submitting());
    // The form's own answer counts while nothing is being sent; during a submit the button is left
    // as setBusy() made it. The draft button below follows the same rule with its own flags, so
    // one can be busy without the other.
    if (!f.submitting()) submit_->setEnabled(f.canSubmit());
    draft_->setBusy(f.savingDraft());
    if (!f.savingDraft()) draft_->setEnabled(f.canSaveDraft());
}

void KirimSummaryCard::changeEvent(QEvent* event) {
    SectionCard::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (isThemeChange(event))
        restyle();
}

void KirimSummaryCard::retranslate() {
    jami_->setText(l10n::tr(u"Итого", u"Jami"));
    submit_->setText(l10n::tr(u"Оприходовать", u"Kirim qilish"));
    draft_->setText(l10n::tr(u"Сохранить как черновик", u"Qoralama sifatida saqlash"));
}

}  // namespace kirim
