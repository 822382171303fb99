/*
 * Builds the form for one new product, checks its input, sends it and resolves to the created
 * product or to nothing. The entry coroutine opens the form on the overlay host and waits for the
 * value that submit() hands to closeDialog. The pickers write the chosen unit and currencies into
 * optional ids, which the amount formatters and submit() read later. A scan arrives at onScan,
 * which cleans the other fields before it fills in the code. While a request runs, busy_ locks the
 * buttons and keeps a second submit out.
 */
#include "features/sklad/presentation/create_product_dialog.h"

#include "core/currency/currency_providers.h"
#include "core/currency/widgets/currency_dropdown.h"
#include "core/desktop/barcode_scanner_listener.h"
#include "core/desktop/scan_keystroke_history.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/units/widgets/unit_picker.h"
#include "features/kirim/kirim_controller.h"
#include "features/kirim/kirim_routes.h"
#include "features/sklad/presentation/sklad_dialog_title.h"
#include "features/sklad/sklad_controller.h"
#include "features/sklad/sklad_texts.h"
#include "shared/format/amount_input.h"
#include "shared/format/number_text.h"
#include "shared/format/trade_decimal.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/money_input.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/text_field.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// 0 decimals for UZS, 2 for every other or unknown currency.
int createDecimalsFor(ProviderContainer& container, std::optional<qint64> currencyId) {
    const AsyncValue<QList<CurrencyInfo>> list = container.read(shopCurrenciesProvider);
    if (const QList<CurrencyInfo>* items = list.valueIf(); items && currencyId)
        for (const CurrencyInfo& c : *items)
            if (c.id == *currencyId && c.code && c.code->toUpper() == u"UZS") return 0;
    // Also the answer while the currency list has no value yet, so UZS can give 2 early on.
    // Callers ask again for each edit instead of keeping the number.
    return 2;
}

// Whole prices go through qint64, so 12000.0 is written as an integer; fractions go to doubleText.
// The 1e15 bound keeps the cast within range: infinity equals its own floor but fails the bound,
// and NaN already fails the equality.
QString startPriceText(double price) {
    if (price == std::floor(price) && std::fabs(price) < 1e15) return format::integerText(qint64(price));
    return format::doubleText(price);
}

// Lambdas made in the constructor hold the addresses of the currency id members, so those ids must
// stay members of this object and not become locals.
class CreateProductContent : public DialogContent {
public:
    CreateProductContent(ProviderContainer& container, const CreateProductStart& start) : container_(container) {
        setFixedWidth(480);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        title_ = new SkladDialogTitle(this);
        column->addWidget(title_);

        name_ = new TextField(this);
        name_->setObjectName(u"createName"_s);
        name_->edit()->setText(start.name.value_or(QString()));
        column->addWidget(name_);

        // The defaults are read once, while the form is built, and must be settled before the
        // dropdowns and the unit picker below, which take them as their starting choice.
        const AsyncValue<std::optional<ShopInfo>> info = container_.read(currentShopInfoProvider);
        const std::optional<ShopInfo>* shop = info.valueIf();
        // Two layers can be empty: the provider may have no value, and the value it has may be an
        // empty optional.
        if (shop && *shop) {
            unitId_ = (*shop)->defaultUnitId;
            saleCurrencyId_ = (*shop)->currencyId;
            costCurrencyId_ =
                (*shop)->defaultSupplierCurrencyId ? (*shop)->defaultSupplierCurrencyId : (*shop)->currencyId;
        }
        const std::optional<UserShop> selected = container_.read(selectedShopProvider);
        // The selected shop's currency only fills a gap. With shop currency 1 and supplier
        // currency 2, the sale starts at 1 and the cost at 2; without shop info and with a
        // selected shop in currency 1, the cost follows the sale and both start at 1.
        if (!saleCurrencyId_ && selected && selected->currency) saleCurrencyId_ = selected->currency->id;
        if (!costCurrencyId_) costCurrencyId_ = saleCurrencyId_;

        auto* priceRow = new QHBoxLayout();
        priceRow->setSpacing(12);
        price_ = new TextField(this);
        price_->setObjectName(u"createPrice"_s);
        saleCurrency_ = new CurrencyDropdown(
            container_, saleCurrencyId_, [this](const CurrencyInfo& c) { saleCurrencyId_ = c.id; }, std::nullopt,
            l10n::tr(u"Валюта", u"Valyuta"), true, 130, this);
        priceRow->addWidget(price_, 1);
        priceRow->addWidget(saleCurrency_, 0, Qt::AlignTop);
        column->addLayout(priceRow);

        auto* costRow = new QHBoxLayout();
        costRow->setSpacing(12);
        cost_ = new TextField(this);
        cost_->setObjectName(u"createCost"_s);
        costCurrency_ = new CurrencyDropdown(
            container_, costCurrencyId_, [this](const CurrencyInfo& c) { costCurrencyId_ = c.id; }, std::nullopt,
            l10n::tr(u"Валюта", u"Valyuta"), true, 130, this);
        costRow->addWidget(cost_, 1);
        costRow->addWidget(costCurrency_, 0, Qt::AlignTop);
        column->addLayout(costRow);

        auto* codeRow = new QHBoxLayout();
        codeRow->setSpacing(12);
        code_ = new TextField(this);
        code_->setObjectName(u"createCode"_s);
        code_->edit()->setText(start.code.value_or(QString()));
        unit_ = new UnitPicker(
            container_, unitId_, [this](const ShopUnit& u) { unitId_ = u.id; }, l10n::tr(u"Единица", u"Birlik"), this);
        codeRow->addWidget(code_, 1);
        codeRow->addWidget(unit_, 0, Qt::AlignTop);
        column->addLayout(codeRow);
        codeHelp_ = plainLabel(u"caption"_s, this, true);
        column->addWidget(codeHelp_);

        auto* buttons = new QHBoxLayout();
        buttons->addStretch(1);
        cancel_ = new AppButton(AppButton::Variant::Text, this);
        add_ = new AppButton(AppButton::Variant::Filled, this);
        add_->setObjectName(u"createAdd"_s);
        buttons->addWidget(cancel_);
        buttons->addWidget(add_);
        column->addLayout(buttons);

        // Each keystroke reads the currency in force, so a change of currency counts from the next key.
        for (auto [field, currency] : {std::pair{price_, &saleCurrencyId_}, std::pair{cost_, &costCurrencyId_}}) {
            QLineEdit* edit = field->edit();
            // The address of the id is captured, not its value, so the slot sees a currency picked
            // after this loop ran.
            std::optional<qint64>* id = currency;
            connect(edit, &QLineEdit::textEdited, this, [this, edit, id](const QString& text) {
                const MoneyInputFormatter formatter{createDecimalsFor(container_, *id)};
                const QString shown = formatter.formatEditUpdate(QString(), text);
                // setText emits textChanged but not textEdited, so this does not call the slot
                // again. It also moves the cursor to the end, which is why text already in shape
                // is left alone.
                if (shown != text) edit->setText(shown);
            });
        }
        // Text set by code does not emit textEdited, so the formatter above never sees the
        // starting price and it is formatted here.
        if (start.price) {
            const MoneyInputFormatter formatter{createDecimalsFor(container_, saleCurrencyId_)};
            price_->edit()->setText(formatter.format(startPriceText(*start.price)));
        }
        // Made before the scanner listener, because onScan relies on it to put the focused field
        // back.
        history_ = new ScanKeystrokeHistory(this);

        // textChanged also fires for setText, so the button follows when onScan cleans the name.
        connect(name_->edit(), &QLineEdit::textChanged, this, [this] { updateAdd(); });
        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(add_, &QPushButton::clicked, this, [this] { spawn(submit(), this); });

        ScannerOptions options;
        // A field of this form usually has the focus, so a scan must count during editing too.
        options.ignoreWhileEditing = false;
        scanner_ = new BarcodeScannerListener(
            this, [this](const QString& code) { onScan(code); }, options);
        // The labels have no text until this call. The button needs its own first update because a
        // starting name was set before the name's signal was connected.
        retranslate();
        updateAdd();
    }

    QLineEdit* nameEdit() const { return name_->edit(); }

protected:
    // Changes captions only and leaves the input alone, so it can run again while the form is half
    // filled.
    void retranslate() override {
        title_->setTexts(l10n::uzRu(u"Mahsulot yaratish", u"Создать товар"));
        name_->setLabel(l10n::uzRu(u"Mahsulot nomi", u"Название товара") + u" *"_s);
        price_->setLabel(l10n::uzRu(u"Sotuv narxi", u"Цена продажи"));
        cost_->setLabel(l10n::uzRu(u"Tan narx", u"Себестоимость"));
        code_->setLabel(l10n::uzRu(u"Kodi", u"Код"));
        codeHelp_->setText(l10n::uzRu(u"Bo'sh qolsa server kod yaratadi. USB skaner bilan ham kiritish mumkin",
                                      u"Если оставить пустым, сервер создаст код. Можно ввести USB-сканером"));
        cancel_->setText(l10n::uzRu(u"Bekor qilish", u"Отмена"));
        add_->setText(l10n::uzRu(u"Qo'shish", u"Добавить"));
    }

private:
    // Must be called after each change of busy_. A name of blanks only counts as empty and keeps
    // the add button off.
    void updateAdd() {
        add_->setEnabled(!busy_ && !name_->text().trimmed().isEmpty());
        cancel_->setEnabled(!busy_);
        add_->setBusy(busy_);
    }

    // The scanner's keys reached the focused field too: that field goes back to what it held
    // before the burst, and the code leaves the other fields, grouped or not.
    void onScan(const QString& code) {
        const QLineEdit* restored = history_->restoreFocused(code);
        const TextField* fields[] = {name_, price_, cost_};
        for (int i = 0; i < 3; ++i) {
            QLineEdit* edit = fields[i]->edit();
            // Already back to its text from before the burst; removing the code again could cut
            // digits the user had typed.
            if (edit == restored) continue;
            QString text = edit->text();
            // Amounts are shown grouped, so the code is searched for with the spaces taken out. A
            // price showing "124 780 000 099 991" after a scan of 4780000099991 becomes
            // 124780000099991, and removing the code leaves 12.
            if (i > 0) {
                QString digits = text;
                digits.remove(u' ');
                if (digits.contains(code)) text = digits.remove(code);
            } else {
                text.remove(code);
            }
            // Compared before trimming, so a field the code never reached keeps its text, trailing
            // blank included.
            if (text != edit->text()) edit->setText(text.trimmed());
        }
        // Replaces the whole field, which is why the code field is not among those cleaned above.
        code_->edit()->setText(code);
    }

    // Checks the input first and leaves the form open with an error under the field at the first
    // refusal. Only then does it lock the form, send the product and turn the outcome into a toast
    // and a result.
    QCoro::Task<> submit() {
        const std::optional<qint64> shopId = selectedShopId(container_.read(selectedShopProvider));
        const QString name = name_->text().trimmed();
        // The button's state covers an empty name and a running request, but not a missing shop.
        if (!shopId || name.isEmpty() || busy_) co_return;
        const QString invalid = l10n::uzRu(u"Narxni to'g'ri kiriting", u"Введите корректную цену");
        const QString priceText = price_->text().trimmed();
        const std::optional<double> price = parseSkladDecimal(priceText);
        // The price is optional, and 0 is allowed while a negative one is refused. The amount
        // check's own reason is shown when it has one, otherwise the general text.
        if (!priceText.isEmpty() && (!price || *price < 0)) {
            const QString range = format::typedAmountError(priceText, format::tradeAmount);
            price_->setError(range.isEmpty() ? invalid : range);
            co_return;
        }
        // Read as typed first: stripping every blank would make a pasted "12\n34" into 1234.
        if (const QString range = format::typedAmountError(cost_->text(), format::tradeAmount); !range.isEmpty()) {
            cost_->setError(range);
            co_return;
        }
        // Grouping spaces go, and a decimal comma reads as a point, as in goods receipt.
        const QString costText = decimalText(cost_->text());
        // An empty cost is allowed and is sent on as an empty text; a cost of 0 is refused here,
        // unlike a price of 0.
        if (!costText.isEmpty() && !format::requireTradeDecimal(costText).isOk()) {
            cost_->setError(invalid);
            co_return;
        }
        price_->setError({});
        cost_->setError({});
        // Nothing suspends between the busy_ check at the top and this line, so two submits cannot
        // both get through.
        busy_ = true;
        updateAdd();
        SkladNewProduct made;
        made.code = code_->text().trimmed();
        made.currencyId = saleCurrencyId_;
        made.name = name;
        made.price = price;
        made.unitId = unitId_;
        // The cost stays decimal text, so its digits do not pass through a double as the price's
        // do.
        made.cost = costText;
        made.costCurrencyId = costCurrencyId_;
        auto creating = createSkladProduct(container_, *shopId, std::move(made), this);
        const SkladCreateOutcome created = co_await std::move(creating);
        // Returns before any member or the dialog is touched again.
        if (created.status == SkladCreateResult::closed) co_return;
        // Nothing was created, so the form unlocks with its input kept for another try. This
        // outcome must carry a failure, since it is read without a check.
        if (created.status == SkladCreateResult::failed) {
            busy_ = false;
            updateAdd();
            showError(anchor(), localizedMessage(*created.failure));
            co_return;
        }
        QWidget* to = anchor();
        // One toast replaces another: a cost that was not saved must stay in sight.
        if (created.status == SkladCreateResult::costSkipped)
            showError(to, l10n::tr(u"Товар добавлен, но себестоимость не сохранена: сервер не подтвердил, какой "
                                   u"товар создан. Укажите себестоимость в карточке товара.",
                                   u"Mahsulot qo'shildi, lekin tan narx saqlanmadi: server qaysi mahsulot "
                                   u"yaratilganini tasdiqlamadi. Tan narxni mahsulot kartasida kiriting."));
        else if (created.status == SkladCreateResult::costFailed)
            showError(to, l10n::uzRu(u"Mahsulot qo'shildi. Tan narx", u"Товар добавлен. Себестоимость") + u": "_s +
                              (created.failure ? localizedMessage(*created.failure)
                                               : l10n::tr(u"Что-то пошло не так", u"Nimadir xato ketdi")));
        else
            showSuccess(to, l10n::uzRu(u"Mahsulot qo'shildi", u"Товар добавлен"));
        // Each outcome that gets this far means the product exists, so the dialog closes with it
        // even if its cost was not saved. busy_ stays true, which keeps the form locked until it
        // is gone.
        closeDialog(QVariant::fromValue(created.value));
    }

    ProviderContainer& container_;
    SkladDialogTitle* title_;
    TextField* name_;
    TextField* price_;
    TextField* cost_;
    TextField* code_;
    QLabel* codeHelp_;
    CurrencyDropdown* saleCurrency_;
    CurrencyDropdown* costCurrency_;
    UnitPicker* unit_;
    AppButton* cancel_;
    AppButton* add_;
    ScanKeystrokeHistory* history_ = nullptr;
    BarcodeScannerListener* scanner_;
    // An empty id means nothing is known or chosen, and it is passed to the create call as it is.
    std::optional<qint64> unitId_;
    std::optional<qint64> saleCurrencyId_;
    std::optional<qint64> costCurrencyId_;
    bool busy_ = false;
};

}  // namespace

// The container is held by reference for the dialog's whole life and must outlive it; start is
// taken by value, so it lives in the coroutine's own frame.
QCoro::Task<std::optional<SkladProduct>> showCreateProductDialog(ProviderContainer& container, QWidget* context,
                                                                 CreateProductStart start) {
    OverlayHost* host = OverlayHost::of(context);
    // Without an overlay host the caller gets the same answer as after a cancel.
    if (!host) co_return std::nullopt;
    auto* content = new CreateProductContent(container, start);
    OverlayDialog* dialog = host->open(content, {.width = 528, .maxWidth = 560, .initialFocus = content->nameEdit()});
    const QVariant result = co_await dialog->result();
    // Closing without a product leaves a result that does not convert, which becomes an empty
    // answer.
    if (!result.canConvert<SkladProduct>()) co_return std::nullopt;
    co_return result.value<SkladProduct>();
}
