/*
 * Draws the card that shows or hides a product for clients, and the dialog behind it for stock,
 * wholesale and the wholesale minimum. The card keeps a copy of the product but reports its
 * changes through onUpdate_; the switch and glyph move when setProduct is called with the new
 * product. The switch sends its change at once, while the dialog collects edits, sends only the
 * differences and hands the served product back to openSettings. Both requests are coroutines, so
 * each checks after the wait that its widget still exists.
 */
#include "features/sklad/presentation/detail/product_visibility_card.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/sklad/presentation/detail/card_widgets.h"
#include "features/sklad/presentation/detail/product_edit_dialogs.h"
#include "features/sklad/presentation/sklad_dialog_title.h"
#include "features/sklad/sklad_controller.h"
#include "features/sklad/sklad_texts.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/text_field.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "theme/icons.h"

using namespace Qt::StringLiterals;

ProductVisibilityCard::ProductVisibilityCard(ProviderContainer& container, SkladProduct product, Update onUpdate,
                                             QWidget* parent)
    : QWidget(parent), container_(container), product_(std::move(product)), onUpdate_(std::move(onUpdate)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    card_ = new SkladLinkCard(icons::visibility, this);
    card_->setObjectName(u"visibilityCard"_s);
    layout->addWidget(card_);
    trailing_ = new QWidget(this);
    auto* trailingLayout = new QHBoxLayout(trailing_);
    trailingLayout->setContentsMargins(0, 0, 0, 0);
    switch_ = new QCheckBox(trailing_);
    switch_->setObjectName(u"visibilitySwitch"_s);
    spinner_ = new Spinner(24, 3, {}, trailing_);
    spinner_->hide();
    trailingLayout->addWidget(switch_);
    trailingLayout->addWidget(spinner_);
    card_->setTrailing(trailing_);
    card_->setAction([this] { spawn(openSettings(), this); });
    // clicked comes from the user's own action and not from setChecked, so a product set by code
    // starts no request.
    connect(switch_, &QCheckBox::clicked, this, [this](bool checked) { spawn(sendVisibility(checked), this); });
    // Fills glyph and switch from the starting product; card_ and switch_ have to exist by now, so
    // this stays after the building above.
    setProduct(product_);
    retranslate();
}

void ProductVisibilityCard::setProduct(const SkladProduct& product) {
    product_ = product;
    card_->setGlyph(product_.isVisibleToClients ? icons::visibility : icons::visibilityOff);
    // setChecked would emit toggled; with signals blocked, taking over a product stays silent for
    // whoever listens to the switch through toggle().
    const QSignalBlocker block(switch_);
    switch_->setChecked(product_.isVisibleToClients);
}

void ProductVisibilityCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void ProductVisibilityCard::retranslate() {
    // uzRu takes the Uzbek text first and the Russian second; swapped arguments would still
    // compile.
    card_->setTitle(l10n::uzRu(u"Mijozlarga ko'rsatish", u"Показывать клиентам"));
    card_->setSubtitle(
        l10n::uzRu(u"Bu mahsulot QR/havolangizni ochgan har kimga va sizni ta'minotchi qilib belgilagan "
                   u"mijozlarga ko'rinadi",
                   u"Этот товар увидят все, кто откроет ваш QR или ссылку, а также клиенты, отметившие "
                   u"вас поставщиком"));
    // The link label is made on the first call and found again in the first slot of extra() on
    // later ones, so a language change renames it instead of adding a second. Keep that slot for
    // this label.
    QLayoutItem* item = card_->extra()->count() ? card_->extra()->itemAt(0) : nullptr;
    QLabel* more = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    if (!more) {
        more = plainLabel(u"primaryStrong"_s, card_);
        card_->extra()->addWidget(more);
    }
    more->setText(l10n::uzRu(u"Batafsil sozlamalar", u"Подробные настройки") + u" \u203a"_s);
}

// Moves the switch first and asks the service afterwards. For a visible product switched off,
// onUpdate_ gets false at once; then the service's own value on success, or the old product with
// true on failure.
QCoro::Task<> ProductVisibilityCard::sendVisibility(bool visible) {
    // One request at a time: a second call while one is out ends here, and the spinner stands in
    // for the switch meanwhile.
    if (busy_) co_return;
    busy_ = true;
    // A copy, because onUpdate_ below may lead back to setProduct, which overwrites product_; the
    // way back on failure needs the values from before the click.
    const SkladProduct before = product_;
    switch_->hide();
    spinner_->show();
    SkladProduct::Changes moved;
    moved.isVisibleToClients = visible;
    onUpdate_(before.copyWith(moved));
    QPointer<ProductVisibilityCard> self(this);
    auto sending = setProductVisibility(container_, before.id, visible);
    const SkladWriteOutcome<SkladProduct> result = co_await std::move(sending);
    // The card can be destroyed during the wait; no member may be touched before this check.
    if (!self) co_return;
    busy_ = false;
    spinner_->hide();
    switch_->show();
    if (!result.failure) {
        SkladProduct::Changes served;
        // Takes the value the service answered with, not the one asked for, so the switch ends on
        // what was stored even if the two differ.
        served.isVisibleToClients = result.value.isVisibleToClients;
        onUpdate_(before.copyWith(served));
    } else {
        onUpdate_(before);
        showError(this, cardSomethingWrong());
    }
}

// Waits for the dialog and merges its four client fields into product_ as it is after the wait, so
// other fields that changed while the dialog was open are kept. A dialog closed without a save
// gives no product and changes nothing.
QCoro::Task<> ProductVisibilityCard::openSettings() {
    QPointer<ProductVisibilityCard> self(this);
    const std::optional<SkladProduct> saved = co_await showClientDisplayDialog(container_, this, product_);
    if (!self || !saved) co_return;
    SkladProduct::Changes take;
    take.isVisibleToClients = saved->isVisibleToClients;
    take.showQuantityToClients = saved->showQuantityToClients;
    take.showWholesaleToClients = saved->showWholesaleToClients;
    const std::optional<double> minimum = saved->clientWholesaleMinQuantity;
    // The minimum travels inside a callable, so that "no minimum" can be passed on as a value of
    // its own and not be taken for a field left alone.
    take.clientWholesaleMinQuantity = [minimum] { return minimum; };
    onUpdate_(product_.copyWith(take));
}

namespace {

// The dialog's body. It ends in one of two ways: closeDialog() without a value for cancel or
// nothing to save, or closeDialog with the served product after a save.
class ClientDisplayContent : public DialogContent {
public:
    ClientDisplayContent(ProviderContainer& container, SkladProduct product)
        : container_(container), product_(std::move(product)) {
        setObjectName(u"clientDisplayDialog"_s);
        setFixedWidth(480);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        title_ = new SkladDialogTitle(this);
        column->addWidget(title_);
        // Builds one checkbox with its explanation and stores both through the references, so the
        // members are set only once this has run for them.
        const auto switchRow = [this, column](QCheckBox*& box, QLabel*& text, const QString& name, bool on) {
            box = new QCheckBox(this);
            box->setObjectName(name);
            box->setChecked(on);
            text = plainLabel(u"caption"_s, this, true);
            column->addWidget(box);
            column->addWidget(text);
        };
        switchRow(quantity_, quantityText_, u"showQuantity"_s, product_.showQuantityToClients);
        switchRow(wholesale_, wholesaleText_, u"showWholesale"_s, product_.showWholesaleToClients);
        // The text as first shown is kept, and save() compares against it to tell whether the user
        // changed the minimum.
        minimumInitial_ = cardNumberField(product_.clientWholesaleMinQuantity);
        minimum_ = new TextField(this);
        minimum_->setObjectName(u"wholesaleMinimum"_s);
        minimum_->edit()->setText(minimumInitial_);
        // Limits the characters only: "1,,2" can still be typed, and whether the text is a number
        // is decided in save().
        minimum_->edit()->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.,]*"_s), minimum_));
        column->addWidget(minimum_);
        noWholesale_ = plainLabel(u"caption"_s, this, true);
        column->addWidget(noWholesale_);
        DialogActionRow actions = dialogActionRow(this, u"saveButton"_s);
        cancel_ = actions.cancel;
        save_ = actions.primary;
        column->addLayout(actions.row);
        // An error about the minimum no longer fits once wholesale is switched, so it is cleared
        // along with the change of visibility.
        connect(wholesale_, &QCheckBox::toggled, this, [this] {
            minimum_->setError({});
            updateMinimum();
        });
        connect(minimum_->edit(), &QLineEdit::textEdited, this, [this] { minimum_->setError({}); });
        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(save_, &QPushButton::clicked, this, [this] { spawn(save(), this); });
        retranslate();
        // The boxes got their state before toggled was connected, so the first visibility has to
        // be set by hand.
        updateMinimum();
    }

protected:
    void retranslate() override {
        title_->setTexts(l10n::uzRu(u"Mijozlar nimani ko'radi", u"Что видят клиенты"));
        quantity_->setText(l10n::uzRu(u"Qoldiq miqdori ko'rinsin", u"Показывать остаток"));
        quantityText_->setText(l10n::uzRu(u"Mijozlar katalogda mavjud miqdorni ko'radi",
                                          u"Клиенты увидят в каталоге, сколько товара в наличии"));
        wholesale_->setText(l10n::uzRu(u"Ulgurji narxi ko'rinsin", u"Показывать оптовую цену"));
        wholesaleText_->setText(
            l10n::uzRu(u"Minimal tiraj yoki undan ko'p buyurtma qilinsa, savatga ulgurji narxda qo'shiladi",
                       u"При заказе от минимальной партии товар попадает в корзину по оптовой цене"));
        minimum_->setLabel(l10n::uzRu(u"Minimal tiraj", u"Минимальная партия"));
        minimum_->setPlaceholder(l10n::uzRu(u"Masalan, 20", u"Например, 20"));
        noWholesale_->setText(l10n::uzRu(u"Ulgurji narx kiritilmagan. Uni narxni tahrirlashda qo'shing.",
                                         u"Оптовая цена не указана. Добавьте её при редактировании цены."));
        cancel_->setText(l10n::uzRu(u"Bekor qilish", u"Отмена"));
        save_->setText(l10n::uzRu(u"Saqlash", u"Сохранить"));
    }

private:
    // The minimum matters only with wholesale on. The note about a missing wholesale price is a
    // hint and does not stop the save.
    void updateMinimum() {
        minimum_->setVisible(wholesale_->isChecked());
        noWholesale_->setVisible(wholesale_->isChecked() && !product_.wholesalePrice);
    }
    void setSaving(bool saving) {
        saving_ = saving;
        // The casts give the braced list a single element type; without them the loop could not
        // deduce one from checkboxes and a button.
        for (QWidget* w :
             {static_cast<QWidget*>(quantity_), static_cast<QWidget*>(wholesale_), static_cast<QWidget*>(cancel_)})
            w->setEnabled(!saving);
        save_->setBusy(saving);
    }

    // Checks the minimum, gathers the differences, sends them and closes on success. On failure
    // the dialog stays open with the entered values, ready for another try.
    QCoro::Task<> save() {
        if (saving_) co_return;
        const QString minimumText = minimum_->text().trimmed();
        if (wholesale_->isChecked()) {
            const std::optional<double> minimum = parseSkladDecimal(minimumText);
            // Written as "not greater than zero" so that zero, negatives and NaN are all refused:
            // "0" or an empty field shows the error, "20" goes through.
            if (!minimum || !(*minimum > 0)) {
                minimum_->setError(l10n::uzRu(u"Minimal tirajni kiriting", u"Укажите минимальную партию"));
                co_return;
            }
        }
        // Only what differs from the loaded product is set. With stock just switched on and the
        // rest untouched, the change carries showQuantity = true and nothing else.
        ClientDisplayChange change;
        if (quantity_->isChecked() != product_.showQuantityToClients) change.showQuantity = quantity_->isChecked();
        if (wholesale_->isChecked() != product_.showWholesaleToClients) change.showWholesale = wholesale_->isChecked();
        // Two levels of empty: no wholesaleMinimum means untouched, one holding nullopt means
        // cleared. Emptying "20" and then switching wholesale off gives the second. The comparison
        // is by text, so "20" changed to "20.0" counts as an edit.
        if (minimumText != minimumInitial_)
            change.wholesaleMinimum.emplace(minimumText.isEmpty() ? std::nullopt : parseSkladDecimal(minimumText));
        // Nothing to send: closes without a value, which the caller sees just like a cancel.
        if (change.empty()) {
            closeDialog();
            co_return;
        }
        setSaving(true);
        QPointer<ClientDisplayContent> self(this);
        auto saving = saveClientDisplay(container_, product_.id, change);
        const SkladWriteOutcome<SkladProduct> saved = co_await std::move(saving);
        // After the wait the content may be gone, or may no longer have a dialog to close; in both
        // cases the answer is dropped.
        if (!self || !dialog()) co_return;
        if (!saved.failure) {
            showSuccess(anchor(), l10n::uzRu(u"Sozlamalar saqlandi", u"Настройки сохранены"));
            closeDialog(QVariant::fromValue(saved.value));
            co_return;
        }
        setSaving(false);
        showError(anchor(), cardFailureText(*saved.failure));
    }

    ProviderContainer& container_;
    SkladProduct product_;
    SkladDialogTitle* title_;
    QCheckBox* quantity_;
    QLabel* quantityText_;
    QCheckBox* wholesale_;
    QLabel* wholesaleText_;
    TextField* minimum_;
    QLabel* noWholesale_;
    AppButton* cancel_;
    AppButton* save_;
    QString minimumInitial_;
    bool saving_ = false;
};

}  // namespace

// The context has to sit under an OverlayHost; without one no dialog opens and the result is the
// same as for a cancel.
QCoro::Task<std::optional<SkladProduct>> showClientDisplayDialog(ProviderContainer& container, QWidget* context,
                                                                 SkladProduct product) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    OverlayDialog* dialog = host->open(new ClientDisplayContent(container, std::move(product)), {.width = 528});
    const QVariant result = co_await dialog->result();
    // A close without a value leaves a variant that cannot become a SkladProduct, which is how a
    // cancel is told from a save.
    if (!result.canConvert<SkladProduct>()) co_return std::nullopt;
    co_return result.value<SkladProduct>();
}
