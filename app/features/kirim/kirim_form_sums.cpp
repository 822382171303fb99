// The goods-receipt form's currencies, dollar conversion, totals, rate card and checks.
#include "features/kirim/kirim_controller.h"

#include "core/currency/currency_providers.h"
#include "core/state/container.h"
#include "features/kirim/kirim_texts.h"
#include "shared/format/amount_input.h"
#include "shared/format/exact_decimal.h"
#include "shared/format/number_text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Text that does not parse counts as zero, so a half-typed field still gives a total instead of
// stopping the sum. validate() is what refuses such text.
format::ExactDecimal ksDecimalOr0(QStringView typed) {
    return format::ExactDecimal::parse(decimalText(typed)).value_or(format::ExactDecimal());
}

}  // namespace

namespace kirim {

// ---- currencies, dollars and totals ----

QList<CurrencyInfo> KirimFormController::shopCurrencies() const {
    // When the provider holds no value the list is empty. Lookups by code then find nothing, so
    // fxAllowed() is false and no line is converted.
    const AsyncValue<QList<CurrencyInfo>> list = container_.read(shopCurrenciesProvider);
    if (const QList<CurrencyInfo>* loaded = list.valueIf()) return *loaded;
    return {};
}

// The caller must pass the code in upper case, since only the stored side is uppercased here. The
// first match wins, and a currency without a code compares as empty text.
std::optional<qint64> KirimFormController::currencyIdByCode(QStringView code) const {
    for (const CurrencyInfo& c : shopCurrencies())
        if (c.code.value_or(QString()).toUpper() == code) return c.id;
    return std::nullopt;
}

// The line's own id wins, then its code, then the product's currency, then the form's default. A
// code the shop does not have falls through to the next step rather than failing.
qint64 KirimFormController::currencyOf(const KirimLine& l) const {
    if (l.currencyId) return *l.currencyId;
    if (l.currencyCode)
        if (const std::optional<qint64> id = currencyIdByCode(l.currencyCode->toUpper())) return *id;
    if (l.product && l.product->currencyId) return *l.product->currencyId;
    return defaultCurrencyId();
}

// Without a sale currency that resolves, the sale price is taken to be in the same currency as the
// cost.
qint64 KirimFormController::saleCurrencyOf(const KirimLine& l) const {
    if (l.saleCurrencyId) return *l.saleCurrencyId;
    if (l.saleCurrencyCode)
        if (const std::optional<qint64> id = currencyIdByCode(l.saleCurrencyCode->toUpper())) return *id;
    return currencyOf(l);
}

// The shop's list is asked first. A line's own code is the fallback for an id the list does not
// give a code for, and empty text means neither knows it.
QString KirimFormController::codeOf(qint64 currencyId) const {
    for (const CurrencyInfo& c : shopCurrencies())
        if (c.id == currencyId && c.code) return *c.code;
    for (const LinePtr& l : lines_)
        if (l->currencyId == currencyId && l->currencyCode) return *l->currencyCode;
    return {};
}

// An unknown currency has an empty code and so counts as not dollars, which leaves its amounts
// unconverted.
bool KirimFormController::isUsd(const KirimLine& l) const { return codeOf(currencyOf(l)).toUpper() == u"USD"; }

bool KirimFormController::saleIsUsd(const KirimLine& l) const { return codeOf(saleCurrencyOf(l)).toUpper() == u"USD"; }

bool KirimFormController::anyUsd() const {
    return std::any_of(lines_.begin(), lines_.end(), [this](const LinePtr& l) { return hasUsd(*l); });
}

// UZS is compared by code, so an id with no known code gets two decimals like the other
// currencies.
int KirimFormController::decimalsOf(qint64 currencyId) const { return codeOf(currencyId).toUpper() == u"UZS" ? 0 : 2; }

bool KirimFormController::fxAllowed() const {
    return !isRevision() && !orderSettlement_ && !serviceReceipt_ && currencyIdByCode(u"UZS").has_value();
}

// A rate marked as default is treated as no rate at all. The negated comparison also turns away
// NaN, so callers that get a value can rely on it being positive.
std::optional<double> KirimFormController::fxRate() const {
    if (!fxAllowed() || !usdRate_ || usdRate_->isDefault || !(usdRate_->rate > 0)) return std::nullopt;
    return usdRate_->rate;
}

// A value here doubles as the sign that the line is to be converted; totals() and itemCurrencyOf()
// both branch on it and so agree on the currency.
std::optional<double> KirimFormController::fxFor(const KirimLine& l) const {
    return isUsd(l) ? fxRate() : std::nullopt;
}

std::optional<double> KirimFormController::saleFxFor(const KirimLine& l) const {
    return saleIsUsd(l) ? fxRate() : std::nullopt;
}

// Sums each line as quantity * price * (100 - discount) * 0.01 in decimals, one total per
// currency. Quantity 3 at 200 with a 10 percent discount gives 3 * 200 * 90 * 0.01 = 540.
QList<KirimTotal> KirimFormController::totals() const {
    const std::optional<qint64> uzs = currencyIdByCode(u"UZS");
    const format::ExactDecimal hundred = format::ExactDecimal::integer(100);
    const format::ExactDecimal percent = *format::ExactDecimal::parse(u"0.01");
    QList<std::pair<qint64, format::ExactDecimal>> sums;
    for (const LinePtr& l : lines_) {
        const std::optional<double> fx = fxFor(*l);
        // A converted dollar line is booked under UZS, so it adds to the same total as lines
        // priced in UZS. Without a usable rate it keeps its own dollar total.
        const qint64 currency = fx && uzs ? *uzs : currencyOf(*l);
        const format::ExactDecimal price = fx ? ksDecimalOr0(kirimUsdCostInSums(l->cost, *fx)) : ksDecimalOr0(l->cost);
        const format::ExactDecimal amount =
            ksDecimalOr0(l->quantity) * price * (hundred - ksDecimalOr0(l->discountPercent)) * percent;
        // A linear search over a list keeps the totals in the order their currencies first appear
        // among the lines.
        auto it = std::find_if(sums.begin(), sums.end(), [currency](const auto& e) { return e.first == currency; });
        if (it == sums.end())
            sums.append({currency, amount});
        else
            it->second = it->second + amount;
    }
    QList<KirimTotal> out;
    for (const auto& [currency, amount] : sums) out.append({currency, amount.text()});
    return out;
}

// ---- the rate card ----

void KirimFormController::setRateInput(QString text) {
    if (closed_ || postingUnsettled() || text == rateInput_) return;
    rateInput_ = std::move(text);
    emitChanged();
}

void KirimFormController::beginRateEdit() {
    if (closed_ || postingUnsettled()) return;
    editingRate_ = true;
    // The field starts from the rate in force. With no usable rate, whatever was typed before
    // stays in it.
    if (const std::optional<double> rate = fxRate()) rateInput_ = numText(*rate);
    emitChanged();
}

void KirimFormController::cancelRateEdit() {
    if (closed_) return;
    editingRate_ = false;
    rateError_.reset();
    emitChanged();
}

// A failed load keeps the rate already held, while a successful answer without a rate clears it.
QCoro::Task<void> KirimFormController::loadUsdRate() {
    // Holds the controller alive across the suspension, so members can still be read after the
    // co_await.
    const auto self = shared_from_this();
    auto loading = repository().usdRate(shopId_);
    const ApiResult<std::optional<ShopUsdRate>> rate = co_await std::move(loading);
    if (closed_ || rate.isFailure()) co_return;
    usdRate_ = rate.data();
    emitChanged();
}

QCoro::Task<KirimRateResult> KirimFormController::saveUsdRate() {
    const auto self = shared_from_this();
    if (closed_) co_return KirimRateResult::closed;
    // The rate priced what may be recorded already.
    if (savingRate_ || postingUnsettled()) co_return KirimRateResult::busy;
    // A rate that is no number as typed is refused, never read as what stripping it leaves.
    const double value = format::readTypedAmount(rateInput_, format::moneyAmount).value.value_or(0.0);
    // Both ends are accepted: 1000 passes and 999 is refused. Text that gave no value became 0.0
    // above and is refused here too.
    if (!(value >= 1000 && value <= 100000)) {
        rateError_ = kirim_texts::badRate();
        emitChanged();
        co_return KirimRateResult::refused;
    }
    const std::optional<qint64> usd = currencyIdByCode(u"USD");
    const std::optional<qint64> uzs = currencyIdByCode(u"UZS");
    if (!usd || !uzs) co_return KirimRateResult::unavailable;
    // Set before the suspension, so a second call made while the request runs returns busy.
    savingRate_ = true;
    rateError_.reset();
    emitChanged();
    auto saving = repository().setUsdRate(shopId_, *usd, *uzs, value);
    const ApiResult<Json> saved = co_await std::move(saving);
    // The form may have been closed during the wait, so this is checked before any state is
    // changed or announced.
    if (closed_) co_return KirimRateResult::closed;
    savingRate_ = false;
    // On failure the old rate stays in force and the editor stays open with the typed text.
    if (saved.isFailure()) {
        rateError_ = localizedMessage(saved.failure());
        emitChanged();
        co_return KirimRateResult::failed;
    }
    // Storing the rate as not default lets fxRate() accept it at once, so the next totals() uses
    // it without a reload.
    usdRate_ = ShopUsdRate{.rate = value, .effectiveFrom = clock_.now(), .isDefault = false};
    editingRate_ = false;
    emitChanged();
    co_return KirimRateResult::saved;
}

// ---- checking ----

std::optional<QString> KirimFormController::validate() const {
    // Checks run in line order and stop at the first problem, whose message is returned; nullopt
    // means the form passed.
    if (lines_.isEmpty()) return kirim_texts::needsLine();
    for (int i = 0; i < lines_.size(); ++i) {
        const KirimLine& l = *lines_[i];
        const int n = i + 1;
        if (l.name.trimmed().isEmpty() && !l.product)
            return kirim_texts::line(n, u": не указано название", u"-qator: nomi kiritilmagan");
        // A field that is no number as typed is refused, never sent as what stripping it leaves.
        if (const QString why = kirimFieldRefusal(l.quantity, kirimQuantityShape); !why.isEmpty())
            return kirim_texts::field(n, u"количество", u"miqdor", why);
        if (!(l.qty() > 0)) return kirim_texts::line(n, u": неверное количество", u"-qator: miqdor noto'g'ri");
        // Decimals follow the currency the cost is typed in, not the one it converts to: a dollar
        // cost gets two even when its total is in UZS.
        const format::AmountShape costShape = kirimPriceShape(decimalsOf(currencyOf(l)));
        if (const QString why = kirimFieldRefusal(l.cost, costShape); !why.isEmpty())
            return kirim_texts::field(n, u"себестоимость", u"tan narxi", why);
        if (!(l.price() > 0)) return kirim_texts::line(n, u": не указана себестоимость", u"-qator: tan narxi kiritilmagan");
        const format::AmountShape saleShape = kirimPriceShape(decimalsOf(saleCurrencyOf(l)));
        if (const QString why = kirimFieldRefusal(l.salePrice, saleShape); !why.isEmpty())
            return kirim_texts::field(n, u"цена продажи", u"sotuv narxi", why);
        // No value and a typed zero are kept apart: zero is refused outright, while no value may
        // still pass on the product's own price.
        const std::optional<double> sale = format::readTypedAmount(l.salePrice, saleShape).value;
        if (sale && !(*sale > 0))
            return kirim_texts::line(n, u": цена продажи должна быть больше нуля",
                              u"-qator: sotuv narxi noldan katta bo'lishi kerak");
        const bool productPriced = l.product && l.product->price.value_or(0) > 0;
        if (!sale && !productPriced)
            return kirim_texts::line(n, u": не указана цена продажи — товар без цены нельзя оприходовать",
                              u"-qator: sotuv narxi kiritilmagan — narxsiz mahsulotni kirim qilib bo'lmaydi");
    }
    // Either a typed name or a chosen supplier is enough, and opening stock needs neither.
    if (!openingStock_ && supplierName_.trimmed().isEmpty() && !supplier_) return kirim_texts::needsSupplier();
    // A paid amount that goes out must be a number as typed.
    if (!openingStock_ && paidAmounts()) {
        // Paid texts are kept by currency and may outlast the lines that used it. Only those whose
        // currency still has a total are checked, so a leftover entry cannot block the form.
        const QList<KirimTotal> now = totals();
        for (const auto& [id, typed] : paidTexts_) {
            const bool sent =
                std::any_of(now.begin(), now.end(), [id](const KirimTotal& t) { return t.currencyId == id; });
            if (!sent) continue;
            if (const QString why = kirimFieldRefusal(typed, format::moneyAmount); !why.isEmpty())
                return kirim_texts::payment(codeOf(id), why);
        }
    }
    return std::nullopt;
}

// Differs from currencyOf() for a line with no currency of its own and none on its product: this
// gives the shop's currency, not the form's default.
qint64 KirimFormController::itemCurrencyOf(const KirimLine& l) const {
    if (fxFor(l))
        if (const std::optional<qint64> uzs = currencyIdByCode(u"UZS")) return *uzs;
    // A line that names no currency goes in its product's, else the shop's: the default of
    // goods receipt is only what new lines start with.
    if (!l.currencyId && !l.currencyCode)
        return l.product && l.product->currencyId ? *l.product->currencyId : shopCurrencyId();
    return currencyOf(l);
}

}  // namespace kirim
