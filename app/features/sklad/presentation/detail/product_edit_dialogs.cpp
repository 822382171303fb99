/*
 * Builds two modal forms for editing a product and hands the outcome back to a coroutine caller.
 * Each entry function finds the overlay host, opens a content widget and awaits the dialog's
 * result. The content widget holds a copy of the product as it was on opening, fills its fields
 * from that copy and later compares the typed text with it to decide what to send. A successful
 * save closes the dialog with the returned product in a QVariant, which the shared awaiting helper
 * unpacks; a failed one leaves the form open with the typed text intact. Every save suspends on
 * the service, so the widget is checked for being alive before its members are used again.
 */
#include "features/sklad/presentation/detail/product_edit_dialogs.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/sklad/presentation/detail/card_widgets.h"
#include "features/sklad/presentation/sklad_dialog_title.h"
#include "features/sklad/sklad_controller.h"
#include "features/sklad/sklad_texts.h"
#include "shared/format/amount_input.h"
#include "shared/format/display_text.h"
#include "shared/format/number_text.h"
#include "shared/format/trade_decimal.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/text_field.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

// A missing value gives an empty field, while a stored zero is still formatted as a number. A
// caller that wants zero shown as blank has to test for it first, as the sale price field does.
QString cardNumberField(std::optional<double> value) {
    if (!value) return {};
    return format::tradeInputDecimal(format::doubleText(*value));
}

namespace {

// Grouping spaces go, a line break or tab stays and makes the text no price.
QString editPriceNormalised(const QString& text) {
    QString out;
    // Drops plain and no-break spaces and turns a decimal comma into a point, so "12 500,5"
    // becomes "12500.5". The trim afterwards reaches only the ends, so just an inner tab or line
    // break survives.
    for (QChar c : text)
        if (c != u' ' && c != u'\u00a0') out += c == u',' ? QChar(u'.') : c;
    return out.trimmed();
}

// A long stored text is shown cut; left as shown, the stored one is kept.
QString keptOrTyped(const QString& typed, const QString& stored, qsizetype limit = format::displayTextLimit) {
    // The limit has to be the one the field was filled with. With another limit an untouched long
    // text would no longer match its shown form, and the cut version would be saved over the full
    // one.
    return typed == format::displayText(stored, limit) ? stored : typed;
}

// Form for the name, client title, code and description. product_ is never updated while the form
// is open, so it stays the baseline that save() compares the typed texts with. The container is
// held by reference and has to outlive the form.
class EditInfoContent : public DialogContent {
public:
    EditInfoContent(ProviderContainer& container, SkladProduct product, std::optional<QString> titleText,
                    std::optional<QString> bodyText)
        : container_(container),
          product_(std::move(product)),
          titleText_(std::move(titleText)),
          bodyText_(std::move(bodyText)) {
        setObjectName(u"editInfoDialog"_s);
        setFixedWidth(520);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        title_ = new SkladDialogTitle(this);
        column->addWidget(title_);
        name_ = new TextField(this);
        name_->setObjectName(u"editName"_s);
        name_->edit()->setText(format::displayText(product_.name.value_or(QString())));
        clientTitle_ = new TextField(this);
        clientTitle_->setObjectName(u"editTitle"_s);
        clientTitle_->edit()->setText(format::displayText(product_.title.value_or(QString())));
        clientTitle_->setPlaceholder(u"Coca-Cola 1.5L PET"_s);
        code_ = new TextField(this);
        code_->setObjectName(u"editCode"_s);
        code_->edit()->setText(format::displayText(product_.code.value_or(QString())));
        descriptionLabel_ = plainLabel(u"inputLabel"_s, this);
        description_ = new QPlainTextEdit(this);
        description_->setObjectName(u"editDescription"_s);
        description_->setPlainText(
            format::displayText(product_.description.value_or(QString()), format::displayNoteLimit));
        // Sizes the description from its own font, between three and six lines plus 24 pixels:
        // with a line spacing of 16 that is 72 to 120 pixels.
        const int line = description_->fontMetrics().lineSpacing();
        description_->setMinimumHeight(line * 3 + 24);
        description_->setMaximumHeight(line * 6 + 24);
        for (QWidget* w :
             {static_cast<QWidget*>(name_), static_cast<QWidget*>(clientTitle_), static_cast<QWidget*>(code_)})
            column->addWidget(w);
        column->addWidget(descriptionLabel_);
        column->addWidget(description_);
        DialogActionRow actions = dialogActionRow(this, u"saveButton"_s);
        cancel_ = actions.cancel;
        save_ = actions.primary;
        column->addLayout(actions.row);

        // textEdited fires for the user's typing only, not for setText, so copying the name into
        // this field below does not count as an edit of the title. Emptying the title by hand sets
        // the flag to false, and the title follows the name again.
        connect(clientTitle_->edit(), &QLineEdit::textEdited, this,
                [this](const QString& text) { titleEdited_ = !text.isEmpty(); });
        connect(name_->edit(), &QLineEdit::textEdited, this, [this](const QString& name) {
            // The first edit of the name settles the question if the title has not been touched
            // yet. An empty title gives false, so typing "Cola" into the name also writes "Cola"
            // into the title with each keystroke.
            if (!titleEdited_) {
                const QString title = clientTitle_->text();
                titleEdited_ = !title.isEmpty() && title != name;
            }
            if (!*titleEdited_) {
                clientTitle_->edit()->setText(name);
                clientTitle_->edit()->setCursorPosition(int(name.size()));
            }
        });
        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(save_, &QPushButton::clicked, this, [this] { spawn(save(), this); });
        // Runs last because it sets texts on widgets that must all exist by now. Called from the
        // constructor, it resolves to this class's own override.
        retranslate();
    }

    QWidget* initialFocus() const {
        return bodyText_ ? static_cast<QWidget*>(description_) : static_cast<QWidget*>(name_->edit());
    }

protected:
    void retranslate() override {
        title_->setTexts(titleText_.value_or(l10n::uzRu(u"Mahsulot ma'lumotlari", u"Информация о товаре")),
                         bodyText_.value_or(QString()));
        name_->setLabel(l10n::uzRu(u"Nomi", u"Название"));
        clientTitle_->setLabel(l10n::uzRu(u"Mijozga ko'rinadigan nom", u"Название, видимое клиенту"));
        code_->setLabel(l10n::uzRu(u"Kodi", u"Код"));
        descriptionLabel_->setText(l10n::uzRu(u"Tavsif", u"Описание"));
        description_->setPlaceholderText(l10n::uzRu(u"Mahsulot tafsilotlari", u"Описание товара"));
        cancel_->setText(l10n::uzRu(u"Bekor qilish", u"Отмена"));
        save_->setText(l10n::uzRu(u"Saqlash", u"Сохранить"));
    }

private:
    // The flag and the buttons change together: saving_ stops a second save() at its first line,
    // while the disabled cancel button keeps the user from leaving through it mid-write.
    void setSaving(bool saving) {
        saving_ = saving;
        save_->setBusy(saving);
        cancel_->setEnabled(!saving);
    }

    QCoro::Task<> save() {
        if (saving_) co_return;
        // Trimming comes after keptOrTyped, which needs the raw field text to recognise an
        // untouched value. A name of spaces only becomes empty here and is refused.
        const QString name = keptOrTyped(name_->text(), product_.name.value_or(QString())).trimmed();
        if (name.isEmpty()) {
            name_->setError(l10n::uzRu(u"Nomi", u"Название"));
            co_return;
        }
        name_->setError({});
        setSaving(true);
        ProductDetailsChange change;
        change.name = name;
        // Title and description are sent on every save, even when empty, so clearing either field
        // reaches the service as an empty text.
        change.title = keptOrTyped(clientTitle_->text(), product_.title.value_or(QString())).trimmed();
        change.description =
            keptOrTyped(description_->toPlainText(), product_.description.value_or(QString()), format::displayNoteLimit)
                .trimmed();
        const QString code = keptOrTyped(code_->text(), product_.code.value_or(QString())).trimmed();
        // The code is sent only when it is non-empty and differs from the stored one. With "A-1"
        // stored, typing " A-1 " sends nothing, and neither does emptying the field.
        if (!code.isEmpty() && code != product_.code.value_or(QString()).trimmed()) change.code = code;
        // The form can be destroyed while the write is pending. The guarded pointer turns null in
        // that case, and it must be tested after the await before any member is touched.
        QPointer<EditInfoContent> self(this);
        auto saving = saveProductDetails(container_, product_.id, change);
        const SkladWriteOutcome<SkladProduct> saved = co_await std::move(saving);
        if (!self || !dialog()) co_return;
        if (!saved.failure) {
            closeDialog(QVariant::fromValue(saved.value));
            co_return;
        }
        // Unlocks the form before reporting, so the user can correct the text or simply try again.
        setSaving(false);
        showError(anchor(), cardFailureText(*saved.failure));
    }

    ProviderContainer& container_;
    SkladProduct product_;
    std::optional<QString> titleText_;
    std::optional<QString> bodyText_;
    SkladDialogTitle* title_;
    TextField* name_;
    TextField* clientTitle_;
    TextField* code_;
    QLabel* descriptionLabel_;
    QPlainTextEdit* description_;
    AppButton* cancel_;
    AppButton* save_;
    // Three states: unset until the title or the name is first edited, true when the title stands
    // on its own, false when it copies the name.
    std::optional<bool> titleEdited_;
    bool saving_ = false;
};

// Form for the sale, wholesale, cost and credit prices. The cost field starts hidden and is filled
// by loadCost(), while save() writes the prices first and the cost in a second call.
class EditPriceContent : public DialogContent {
public:
    EditPriceContent(ProviderContainer& container, bool isOwner, SkladProduct product, bool creditEnabled,
                     bool wholesaleEnabled)
        : container_(container), product_(std::move(product)) {
        setObjectName(u"editPriceDialog"_s);
        setFixedWidth(440);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        title_ = new SkladDialogTitle(this);
        column->addWidget(title_);
        // Creates a price field and appends it to the column, so the order of the calls below is
        // the order on screen. Enter in any of these fields starts the same save() as the button.
        const auto field = [this, column](const QString& name, const QString& text) {
            auto* f = new TextField(this);
            f->setObjectName(name);
            f->edit()->setText(text);
            // Kept as typed: a text that is no price is refused on saving, never stripped.
            f->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            connect(f->edit(), &QLineEdit::returnPressed, this, [this] { spawn(save(), this); });
            column->addWidget(f);
            return f;
        };
        // A missing or non-positive price opens as a blank field, since save() would refuse such a
        // value anyway.
        sale_ =
            field(u"priceSale"_s, product_.price && *product_.price > 0 ? cardNumberField(product_.price) : QString());
        // Kept so that save() can tell whether the wholesale price was changed. When the field is
        // hidden its text stays equal to this value, and the wholesale price is left out of the
        // request.
        wholesaleInitial_ = cardNumberField(product_.wholesalePrice);
        wholesale_ = field(u"priceWholesale"_s, wholesaleInitial_);
        wholesale_->setVisible(wholesaleEnabled);
        cost_ = field(u"priceCost"_s, QString());
        cost_->hide();
        credit_ = field(u"priceCredit"_s, cardNumberField(product_.creditPrice));
        // A hidden credit field still holds the stored price. save() reads it as usual and sends
        // that value back, so hiding it does not clear the credit price.
        credit_->setVisible(creditEnabled);
        creditHint_ = plainLabel(u"caption"_s, this, true);
        creditHint_->setVisible(creditEnabled);
        column->addWidget(creditHint_);
        error_ = plainLabel(u"error"_s, this, true);
        error_->setObjectName(u"priceError"_s);
        error_->hide();
        column->addWidget(error_);
        DialogActionRow actions = dialogActionRow(this, u"saveButton"_s);
        cancel_ = actions.cancel;
        save_ = actions.primary;
        column->addLayout(actions.row);
        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(save_, &QPushButton::clicked, this, [this] { spawn(save(), this); });
        retranslate();
        // Started only for an owner, and only once the widgets and labels are in place, because
        // the task fills and shows the cost field when its reading arrives.
        if (isOwner) spawn(loadCost(), this);
    }

    QWidget* initialFocus() const { return sale_->edit(); }

protected:
    void retranslate() override {
        title_->setTexts(l10n::uzRu(u"Sotuv narxi", u"Цена продажи"), product_.displayName());
        const QString code = product_.currencyCode.value_or(QString());
        // Appends the product's currency when it has one, giving a label such as "Tannarxi, UZS";
        // without a code the label stays bare.
        const auto withCode = [&code](const QString& label) { return code.isEmpty() ? label : label + u", "_s + code; };
        sale_->setLabel(withCode(l10n::uzRu(u"Dona narxi", u"Цена за штуку")));
        wholesale_->setLabel(withCode(l10n::uzRu(u"Ulgurji narxi", u"Оптовая цена")));
        cost_->setLabel(withCode(l10n::uzRu(u"Tannarxi", u"Себестоимость")));
        credit_->setLabel(withCode(l10n::uzRu(u"Nasiya narxi (ixtiyoriy)", u"Цена в кредит (необязательно)")));
        creditHint_->setText(
            l10n::uzRu(u"Bo'sh qoldirilsa ustama qo'llanadi", u"Оставьте пустым для наценки магазина"));
        cancel_->setText(l10n::uzRu(u"Bekor qilish", u"Отмена"));
        save_->setText(l10n::uzRu(u"Saqlash", u"Сохранить"));
    }

private:
    // An empty text hides the line, so the same call both reports an error and clears the previous
    // one.
    void setError(const QString& text) {
        error_->setText(text);
        error_->setVisible(!text.isEmpty());
    }
    void setSaving(bool saving) {
        saving_ = saving;
        save_->setBusy(saving);
        cancel_->setEnabled(!saving);
    }

    // Needs a currency, a selected shop, a catalog with unitsCurrenciesV1 and a sale unit for the
    // product. If one is missing it returns quietly, the cost field stays hidden and the prices
    // can still be edited.
    QCoro::Task<> loadCost() {
        const std::optional<qint64> shopId = selectedShopId(container_.read(selectedShopProvider));
        if (!product_.currencyId || !shopId) co_return;
        QPointer<EditPriceContent> self(this);
        auto reading = fetchSkladCatalog(container_, *shopId, product_.id);
        ApiResult<ProductTradeCatalog> catalog = co_await std::move(reading);
        if (!self || catalog.isFailure() || !catalog.data().unitsCurrenciesV1) co_return;
        const std::optional<ProductUnitOption> unit = catalog.data().saleUnitFor(product_);
        if (!unit) co_return;
        // The catalog's cost comes first, then a positive last purchase price as a suggestion.
        // With neither, the field is shown empty.
        QString text;
        if (const std::optional<QString> cost = catalog.data().costFor(product_))
            text = format::tradeInputDecimal(*cost);
        else if (product_.lastPurchasePrice && *product_.lastPurchasePrice > 0)
            text = cardNumberField(product_.lastPurchasePrice);
        // These members are set only here, with no await in between, so save() sees either all of
        // them or none. Without the unit and currency it skips the cost write.
        saleUnit_ = unit;
        costCurrencyId_ = product_.currencyId;
        costInitial_ = text;
        cost_->edit()->setText(text);
        cost_->show();
    }

    QCoro::Task<> save() {
        if (saving_) co_return;
        const QString invalid = l10n::uzRu(u"Narxni to'g'ri kiriting", u"Введите корректную цену");
        // Checks the range of all four fields, hidden ones included, before any parsing. An empty
        // result means the text passed, and the first message found stops the save.
        for (const TextField* f : {sale_, credit_, wholesale_, cost_})
            if (const QString range = format::typedAmountError(f->text(), format::tradeAmount); !range.isEmpty())
                co_return setError(range);
        const std::optional<double> sale = parseSkladDecimal(editPriceNormalised(sale_->text()));
        // Written as a negated comparison so that NaN is refused together with zero and negative
        // numbers.
        if (!sale || !(*sale > 0)) co_return setError(invalid);
        const QString creditText = editPriceNormalised(credit_->text());
        const std::optional<double> credit = parseSkladDecimal(creditText);
        // Credit may be empty or zero but not negative, whereas the wholesale price below must be
        // above zero once something is typed.
        if (!creditText.isEmpty() && (!credit || *credit < 0)) co_return setError(invalid);
        const QString wholesaleText = editPriceNormalised(wholesale_->text());
        const std::optional<double> wholesale = parseSkladDecimal(wholesaleText);
        if (!wholesaleText.isEmpty() && (!wholesale || !(*wholesale > 0))) co_return setError(invalid);
        setSaving(true);
        setError({});
        ProductDetailsChange change;
        change.price = sale;
        // An empty field asks for the credit price to be removed through its own flag, so clearing
        // is distinct from leaving the value unset.
        if (creditText.isEmpty())
            change.clearCreditPrice = true;
        else
            change.creditPrice = credit;
        // Both sides are normalised, so retyping "12000" as "12 000" is no change and sends
        // nothing. A field emptied by the user differs from its initial text and clears the stored
        // price.
        if (wholesaleText != editPriceNormalised(wholesaleInitial_)) {
            if (wholesaleText.isEmpty())
                change.clearWholesalePrice = true;
            else
                change.wholesalePrice = wholesale;
        }
        QPointer<EditPriceContent> self(this);
        auto saving = saveProductDetails(container_, product_.id, change);
        const SkladWriteOutcome<SkladProduct> saved = co_await std::move(saving);
        if (!self || !dialog()) co_return;
        if (saved.failure) {
            setSaving(false);
            co_return setError(cardFailureText(*saved.failure));
        }
        const std::optional<qint64> shopId = selectedShopId(container_.read(selectedShopProvider));
        const QString costText = editPriceNormalised(cost_->text());
        // An empty cost means leave it alone, not clear it, and an untouched one is not written
        // again. A cost opened as "900" is sent only after becoming something else, such as "950".
        if (saleUnit_ && costCurrencyId_ && shopId && !costText.isEmpty() && costText != costInitial_) {
            const format::DecimalResult amount = format::requireTradeDecimal(costText, true);
            // The prices are already stored by this point. A bad cost or a failed cost write keeps
            // the dialog open, and the next save sends the prices again along with the cost.
            if (!amount.isOk()) {
                setSaving(false);
                co_return setError(invalid);
            }
            auto costing =
                saveProductCost(container_, *shopId, product_.id, amount.value(), *costCurrencyId_, saleUnit_->id);
            const SkladWriteOutcome<> cost = co_await std::move(costing);
            if (!self || !dialog()) co_return;
            if (cost.failure) {
                setSaving(false);
                co_return setError(cost.failure->message);
            }
        }
        // The result is the product from the price write, because the cost write returns only
        // success or failure.
        closeDialog(QVariant::fromValue(saved.value));
    }

    ProviderContainer& container_;
    SkladProduct product_;
    SkladDialogTitle* title_;
    TextField* sale_;
    TextField* wholesale_;
    TextField* cost_;
    TextField* credit_;
    QLabel* creditHint_;
    QLabel* error_;
    AppButton* cancel_;
    AppButton* save_;
    QString wholesaleInitial_;
    QString costInitial_;
    std::optional<ProductUnitOption> saleUnit_;
    std::optional<qint64> costCurrencyId_;
    bool saving_ = false;
};

QCoro::Task<std::optional<SkladProduct>> awaitProductDialog(OverlayDialog* dialog) {
    const QVariant result = co_await dialog->result();
    // Closing without a value, as the cancel buttons do, leaves a variant that holds no product
    // and becomes nullopt for the caller.
    if (!result.canConvert<SkladProduct>()) co_return std::nullopt;
    co_return result.value<SkladProduct>();
}

}  // namespace

QCoro::Task<std::optional<SkladProduct>> showEditProductInfoDialog(ProviderContainer& container, QWidget* context,
                                                                   SkladProduct product,
                                                                   std::optional<QString> titleText,
                                                                   std::optional<QString> bodyText) {
    OverlayHost* host = OverlayHost::of(context);
    // Without an overlay host around the context there is nowhere to open the dialog, and the
    // caller gets the same empty result as for a cancel.
    if (!host) co_return std::nullopt;
    auto* content = new EditInfoContent(container, std::move(product), std::move(titleText), std::move(bodyText));
    // The dialog is 48 pixels wider than the content's fixed 520; the price dialog keeps the same
    // margin with 488 over 440, so each pair of widths should change together.
    OverlayDialog* dialog =
        host->open(content, {.width = 568, .maxWidth = 600, .initialFocus = content->initialFocus()});
    co_return co_await awaitProductDialog(dialog);
}

QCoro::Task<std::optional<SkladProduct>> showEditProductPriceDialog(ProviderContainer& container, QWidget* context,
                                                                    bool isOwner, SkladProduct product,
                                                                    bool creditEnabled, bool wholesaleEnabled) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    auto* content = new EditPriceContent(container, isOwner, std::move(product), creditEnabled, wholesaleEnabled);
    OverlayDialog* dialog =
        host->open(content, {.width = 488, .maxWidth = 520, .initialFocus = content->initialFocus()});
    co_return co_await awaitProductDialog(dialog);
}
