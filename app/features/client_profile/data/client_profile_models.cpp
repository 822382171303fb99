/*
 * Turns the JSON answers of the client page's calls into value structs and answers a few questions
 * about them, such as a debt limit or which record an SMS template refers to. The profileread
 * helpers hold the shared reading rules for integers, flags, dates and lists; the fromJson
 * functions pick the object to read, often the one under "data", and fill their fields through
 * these helpers. Lists go through listAt, which calls the element type's own fromJson, and paged
 * answers add pageBlockOf. TransactionDetails and TelegramHistoryItem also keep a shared copy of
 * their JSON and compare by it.
 */
#include "features/client_profile/data/client_profile_models.h"

#include "core/currency/currency_models.h"
#include "core/network/parse_date.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
namespace profileread {

using jsonread::field;
using jsonread::readObject;
using jsonread::readOptDouble;
using jsonread::readOptText;

// The ledger's integer: an integer as it is, another number truncated toward zero, true 1 and
// false 0, a text that spells an integer ("12.5" gives nothing).
std::optional<qint64> intOrFlagOrIntegerText(const Json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    return jsonread::toIntLiteralText(v);
}

// The ledger's flag: a boolean as it is, a number unless 0, the text "1" or "true" in any
// letter case; anything else (null included) is false.
bool nonZeroOrTrueText(const Json& v) {
    // The condition tests whether toFlag gave an answer, not what the answer is, so a JSON false
    // returns here and does not go on to the text check.
    if (const std::optional<bool> flag = jsonread::toFlag(v)) return *flag;
    if (!v.is_string()) return false;
    const QString text = QString::fromStdString(v.get_ref<const std::string&>());
    // The whole text has to match: "1" and "TRUE" are true, while "yes", "01" and " 1" are false.
    return text == u"1" || text.compare(u"true", Qt::CaseInsensitive) == 0;
}

// A double cut to its whole part; nothing outside 64 bits.
std::optional<qint64> wholePart(std::optional<double> value) {
    if (!value) return std::nullopt;
    // Wrapping the double in a Json value reuses the cut and the range check of numberToInt, so
    // 2500.9 becomes 2500.
    return jsonread::numberToInt(Json(*value));
}

// Gives none both when field finds no value and when the value spells no integer; callers cannot
// tell the two apart.
std::optional<qint64> intAt(const Json& o, const char* key) {
    const Json* v = field(o, key);
    return v ? intOrFlagOrIntegerText(*v) : std::nullopt;
}

// A value that field does not find counts as false, the same as one sent as false. Use optFlagAt
// where that difference matters.
bool flagAt(const Json& o, const char* key) {
    const Json* v = field(o, key);
    return v && nonZeroOrTrueText(*v);
}

// Keeps "not sent" apart from "sent as false", which HistoryItem::canCloseDebt depends on. A value
// that was sent but is no flag, such as "yes", becomes false, not none.
std::optional<bool> optFlagAt(const Json& o, const char* key) {
    const Json* v = field(o, key);
    return v ? std::optional<bool>(nonZeroOrTrueText(*v)) : std::nullopt;
}

std::optional<QDateTime> dateAt(const Json& o, const char* key) {
    const Json* v = field(o, key);
    return v ? parseDate(*v) : std::nullopt;
}

// The object elements of the list under key; none when it holds no list.
QList<const Json*> objectsAt(const Json& o, const char* key) {
    // The pointers refer to elements inside the parsed answer, so they must not be used after o is
    // gone.
    return jsonread::objectElements(jsonread::readList(o, key));
}

// T needs a static fromJson that takes one element. Elements that are not objects drop out, so the
// result can be shorter than the list that was sent: [{...}, 5, {...}] gives two items.
template <class T>
QList<T> listAt(const Json& o, const char* key) {
    QList<T> out;
    for (const Json* element : objectsAt(o, key)) out.push_back(T::fromJson(*element));
    return out;
}

// The page block under the first of "meta", "paginator", "pagination" that is not null; a
// block that is no object reads as page 1 of 1, one with a mistyped field fails the answer.
Paginator pageBlockOf(const Json& answer) {
    // The key is chosen before its type is checked: with "meta": 5 and a proper "paginator"
    // object, the result is the default page and "paginator" is not looked at.
    const Json* block = field(answer, {"meta", "paginator", "pagination"});
    return block && block->is_object() ? Paginator::fromJson(*block) : Paginator{};
}

// Accepts JSON strings only. A number or an empty string counts as missing, which lets
// messageFromJson go on to its next place.
std::optional<QString> nonEmptyText(const Json* v) {
    if (!v || !v->is_string()) return std::nullopt;
    QString text = QString::fromStdString(v->get_ref<const std::string&>());
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// Debt limits by currency, from a list of {"currency_id", "amount"}; an element without a
// readable id or amount is skipped, and a later one for the same currency wins.
std::optional<QMap<qint64, qint64>> debtLimitsOf(const Json& data) {
    const Json* list = field(data, "debt_limits");
    // None and an empty map mean different things to ClientInfo::limitFor: none sends it to the
    // two single-currency limits, while an empty map, from an empty list, means no limit in any
    // currency.
    if (!list || !list->is_array()) return std::nullopt;
    QMap<qint64, qint64> out;
    for (const Json* element : jsonread::objectElements(*list)) {
        const std::optional<qint64> currency = intAt(*element, "currency_id");
        // The amount passes through a double before it is cut, so 1500.75 is stored as 1500. Whole
        // numbers are exact in a double only up to 2^53.
        const std::optional<qint64> amount = wholePart(readOptDouble(*element, "amount"));
        // insert replaces an earlier value: amounts 100 and then 200 for currency 1 leave 200. An
        // entry with an unreadable amount is skipped before this, so it does not erase an earlier
        // limit.
        if (currency && amount) out.insert(*currency, *amount);
    }
    return out;
}

}  // namespace profileread
}  // namespace

BexloraUserShop BexloraUserShop::fromJson(const Json& element) {
    return {profileread::intAt(element, "id"), jsonread::readOptText(element, "name")};
}

ClientInfo ClientInfo::fromJson(const Json& answer) {
    using namespace profileread;
    const Json& data = readObject(answer, "data");
    ClientInfo c;
    // A missing or unreadable id becomes 0, so 0 does not prove that the service sent an id.
    c.id = intAt(data, "id").value_or(0);
    c.name = readOptText(data, "name");
    c.phone = readOptText(data, "phone");
    c.localeId = readOptText(data, "locale_id");
    c.address = readOptText(data, "address");
    c.about = readOptText(data, "about");
    c.latitude = readOptDouble(data, "latitude");
    c.longitude = readOptDouble(data, "longitude");
    c.sendingSms = flagAt(data, "sending_sms");
    c.sendingTelegramMessage = flagAt(data, "sending_telegram_message");
    c.telegramChatId = readOptText(data, "telegram_chat_id");
    c.imageUrl = readOptText(data, "image_url");
    c.thumbnailUrl = readOptText(data, "thumbnail_url");
    c.isClientBlocked = flagAt(data, "is_client_blocked");
    c.isDebtLimitOver = flagAt(data, "is_debt_limit_over");
    c.isBexloraUser = flagAt(data, "is_bexlora_user");
    c.bexloraUserShops = listAt<BexloraUserShop>(data, "bexlora_user_shops");
    // Assigned only for a real list, so an empty list gives a present but empty value while a
    // missing key leaves none. The plain bexlora_user_shops list above does not keep that
    // difference.
    if (const Json* allowed = field(data, "allowed_transaction_shops"); allowed && allowed->is_array())
        c.allowedTransactionShops = listAt<BexloraUserShop>(data, "allowed_transaction_shops");
    c.preferredTransactionShopId = intAt(data, "preferred_transaction_shop_id");
    c.limitAmountUzs = wholePart(readOptDouble(data, "limit_amount_uzs"));
    c.limitAmountUsd = wholePart(readOptDouble(data, "limit_amount_usd"));
    c.debtLimits = debtLimitsOf(data);
    c.preferredCurrencyId = intAt(data, "preferred_currency_id");
    c.showMultiBalance = flagAt(data, "show_multi_balance");
    if (const Json* ids = field(data, "enabled_currency_ids")) c.enabledCurrencyIds = currencyIdsFromJson(*ids);
    c.sendMultipleBalancesInSms = flagAt(data, "send_multiple_balances_in_sms");
    c.shareUrl = readOptText(data, "share_url");
    c.latestPurchaseDate = dateAt(data, "latest_purchase_date");
    // The nested reads need no checks of their own: when "shop" or "sms_settings" is absent, the
    // text fields read from it simply end up as none.
    const Json& shop = readObject(data, "shop");
    c.shopName = readOptText(shop, "name");
    c.shopSmsTime = readOptText(readObject(shop, "sms_settings"), "sms_time");
    return c;
}

std::optional<qint64> ClientInfo::limitFor(std::optional<qint64> currencyId) const {
    if (!currencyId) return std::nullopt;
    // Once a debt_limits list was read, the map alone decides. With limitAmountUzs at 500 and an
    // empty map, currency 1 has no limit; without a map it has 500. The two older fields cover
    // only ids 1 and 2, so any other currency has none there.
    if (!debtLimits) {
        if (*currencyId == 1) return limitAmountUzs;
        if (*currencyId == 2) return limitAmountUsd;
        return std::nullopt;
    }
    const auto it = debtLimits->constFind(*currencyId);
    // The explicit optional is needed because std::nullopt and a plain qint64 have no common type
    // for the conditional operator.
    return it == debtLimits->cend() ? std::nullopt : std::optional<qint64>(*it);
}

bool ClientInfo::isTelegramLinked() const {
    // Turning notices off makes the client count as not linked even though the chat id is still
    // stored. An empty chat id counts as no id.
    return telegramChatId && !telegramChatId->isEmpty() && sendingTelegramMessage;
}

ClientSummary ClientSummary::fromJson(const Json& answer) {
    const Json* data = jsonread::field(answer, "data");
    // A "data" that is a list or a text is ignored, and the fields are then looked up at the top
    // level of the answer.
    const Json& from = data && data->is_object() ? *data : answer;
    return {jsonread::readOptText(from, "total_debts"), jsonread::readOptText(from, "total_repayments"),
            jsonread::readOptText(from, "left_balance"), jsonread::readOptText(from, "installment_balance"),
            jsonread::readOptText(from, "currency_code")};
}

HistorySaleItem HistorySaleItem::fromJson(const Json& element) {
    return {jsonread::readOptText(element, "label"), jsonread::readOptDouble(element, "quantity"),
            jsonread::readDouble(element, "amount"), jsonread::readOptDouble(element, "unit_price"),
            jsonread::readDouble(element, "discount_percent")};
}

HistorySale HistorySale::fromJson(const Json& object) {
    HistorySale s;
    s.id = profileread::intAt(object, "id").value_or(0);
    s.name = jsonread::readOptText(object, "name");
    s.totalAmount = jsonread::readDouble(object, "total_amount");
    s.paidAmount = jsonread::readDouble(object, "paid_amount");
    s.remainingAmount = jsonread::readDouble(object, "remaining_amount");
    s.items = profileread::listAt<HistorySaleItem>(object, "items");
    return s;
}

HistoryItem HistoryItem::fromJson(const Json& element) {
    using namespace profileread;
    HistoryItem h;
    h.amount = readOptText(element, "amount");
    h.date = dateAt(element, "date");
    h.type = readOptText(element, "type");
    h.debtId = intAt(element, "debt_id");
    h.repaymentId = intAt(element, "repayment_id");
    h.currencyCode = readOptText(element, "currency_code");
    h.currencyId = intAt(element, "currency_id");
    h.sellerName = readOptText(element, "seller_name");
    h.isCancelled = flagAt(element, "is_cancelled");
    // Keeps three states: paid, unpaid and not sent. Reading it with flagAt would turn "not sent"
    // into unpaid and let canCloseDebt accept the entry.
    h.isPaid = optFlagAt(element, "is_paid");
    h.smsStatus = readOptText(element, "sms_status");
    h.clientConfirmationStatus = readOptText(element, "client_confirmation_status");
    h.saleDebtId = intAt(element, "sale_debt_id");
    // Any object is enough, even an empty one: it gives a sale with id 0, and its presence alone
    // makes canCloseDebt return false.
    if (const Json* sale = field(element, "sale"); sale && sale->is_object()) h.sale = HistorySale::fromJson(*sale);
    h.returnDocumentId = intAt(element, "return_document_id");
    h.paymentAmount = readOptText(element, "payment_amount");
    h.paymentCurrencyCode = readOptText(element, "payment_currency_code");
    h.exchangeRate = readOptText(element, "exchange_rate");
    return h;
}

// The match is exact and case-sensitive. A missing type compares unequal, so such an entry is no
// debt.
bool HistoryItem::isDebt() const { return type == u"debt"_s; }

// isPaid == false holds only for an optional that contains false. Writing !isPaid instead would be
// true for a missing value and false for a stored false. debtId and sale are tested for presence
// only, so a debt id of 0 still passes.
bool HistoryItem::canCloseDebt() const { return isDebt() && debtId && isPaid == false && !isCancelled && !sale; }

HistoryPage HistoryPage::fromJson(const Json& answer) {
    if (!answer.is_object()) return {};
    // A mistyped field in the page block fails the whole page, even when its items could be read.
    return {profileread::listAt<HistoryItem>(answer, "data"), profileread::pageBlockOf(answer)};
}

DebtImage DebtImage::fromJson(const Json& element) { return {jsonread::readText(element, "image_url")}; }

TransactionDetails TransactionDetails::fromJson(const Json& answer) {
    using namespace profileread;
    const Json& data = readObject(answer, "data");
    TransactionDetails t;
    t.amount = readOptText(data, "amount");
    t.deadline = dateAt(data, "deadline");
    t.date = readOptText(data, "date");
    t.description = readOptText(data, "description");
    const Json& client = readObject(data, "client_id");  // the client object, not a number
    t.clientName = readOptText(client, "name");
    t.clientPhone = readOptText(client, "phone");
    t.currencyCode = readOptText(readObject(data, "currency"), "code");
    t.createdByName = readOptText(readObject(data, "created_by"), "name");
    t.isCancelled = flagAt(data, "is_cancelled");
    t.smsStatus = readOptText(data, "sms_status");
    t.errorMessage = readOptText(data, "error_message");
    t.images = listAt<DebtImage>(data, "images");
    t.image = readOptText(data, "image");
    t.voiceUrl = readOptText(data, "voice_url");
    t.clientConfirmationStatus = readOptText(data, "client_confirmation_status");
    t.clientConfirmationError = readOptText(data, "client_confirmation_error");
    t.salesCalcListId = intAt(data, "sales_calc_list_id");
    // Copies the whole answer into one shared constant object. Copies of these details then share
    // that JSON, and operator== has what it compares.
    t.raw = std::make_shared<const Json>(answer);
    return t;
}

QList<QString> TransactionDetails::imageUrls() const {
    QList<QString> out;
    for (const DebtImage& i : images)
        if (!i.imageUrl.isEmpty()) out.push_back(i.imageUrl);
    // The single image is used only when the images list itself is empty, not when nothing was
    // collected from it. One entry with an empty address plus image "a.png" therefore gives an
    // empty result.
    if (images.isEmpty() && image && !image->isEmpty()) out.push_back(*image);
    return out;
}

bool TransactionDetails::operator==(const TransactionDetails& other) const {
    // Two details without an answer are equal whatever their fields hold, and one with an answer
    // never equals one without. Since only raw is compared, a field changed by hand after reading
    // does not make two details differ.
    if (!raw || !other.raw) return !raw && !other.raw;
    return *raw == *other.raw;
}

SmsPreCalc SmsPreCalc::fromJson(const Json& answer) {
    using namespace profileread;
    const Json& data = readObject(answer, "data");
    // Missing flags read as false, so an answer without "data" reports SMS as not disabled and no
    // money charged, with the amounts and the preview as none.
    return {flagAt(data, "sms_disabled"),     readOptText(data, "sms_limit"),    flagAt(data, "money_charged"),
            readOptText(data, "cash_amount"), readOptText(data, "preview_text"), intAt(data, "char_count")};
}

SmsAction SmsAction::fromJson(const Json& element) {
    using namespace profileread;
    return {intAt(element, "id"),
            dateAt(element, "created_at"),
            readOptText(element, "type"),
            readOptText(element, "title"),
            readOptText(element, "content"),
            readOptText(element, "status"),
            readOptText(element, "error_message"),
            readOptText(element, "preview_content")};
}

Paged<SmsAction> SmsAction::pagedFromJson(const Json& answer) {
    // The items and the page block are read independently, so a "data" that holds no list gives no
    // items but still keeps the page numbers.
    return {profileread::listAt<SmsAction>(answer, "data"), profileread::pageBlockOf(answer)};
}

// The values are matched to the fields by position. All six have the same type, so swapping two
// here, or reordering the struct in the header, still compiles and silently mixes up the times.
// The other brace returns in these readers depend on the declaration order in the same way.
SmsJob SmsJob::fromJson(const Json& element) {
    using profileread::dateAt;
    return {dateAt(element, "scheduled_at"), dateAt(element, "sent_at"),   dateAt(element, "delivered_at"),
            dateAt(element, "cancelled_at"), dateAt(element, "failed_at"), dateAt(element, "created_at")};
}

ClientSmsDebt ClientSmsDebt::fromJson(const Json& element) {
    return {profileread::intAt(element, "id"), jsonread::readOptText(element, "amount"),
            profileread::dateAt(element, "deadline"), jsonread::readOptText(element, "currency_code")};
}

QList<ClientSmsDebt> ClientSmsDebt::listFromJson(const Json& answer) {
    return profileread::listAt<ClientSmsDebt>(answer, "data");
}

namespace {
namespace profileread {
// "code" of the element's "currency" object, else its own "currency_code".
std::optional<QString> currencyCodeOf(const Json& element) {
    // With {"currency": {"code": "USD"}, "currency_code": "UZS"} the result is USD; with an empty
    // "currency" object it is UZS. The unqualified reader names work because this block reopens
    // the earlier profileread namespace and its using declarations.
    if (auto code = readOptText(readObject(element, "currency"), "code")) return code;
    return readOptText(element, "currency_code");
}
}  // namespace profileread
}  // namespace

ClientSmsInstallment ClientSmsInstallment::fromJson(const Json& element) {
    return {profileread::intAt(element, "id"), jsonread::readOptText(element, "amount"),
            profileread::currencyCodeOf(element), profileread::dateAt(element, "due_date"),
            jsonread::readOptText(element, "description")};
}

QList<ClientSmsInstallment> ClientSmsInstallment::listFromJson(const Json& answer) {
    return profileread::listAt<ClientSmsInstallment>(answer, "data");
}

ClientSmsRental ClientSmsRental::fromJson(const Json& element) {
    return {profileread::intAt(element, "id"),
            jsonread::readOptText(element, "description"),
            jsonread::readOptText(element, "rate_per_period"),
            profileread::currencyCodeOf(element),
            profileread::dateAt(element, "start_date"),
            profileread::dateAt(element, "end_date")};
}

QList<ClientSmsRental> ClientSmsRental::listFromJson(const Json& answer) {
    return profileread::listAt<ClientSmsRental>(answer, "data");
}

ShopSmsSettings ShopSmsSettings::fromJson(const Json& answer) {
    using namespace profileread;
    const Json& data = readObject(answer, "data");
    // Missing switches read as off, while missing day counts stay none and are not turned into 0.
    return {flagAt(data, "send_sms_before_deadline"),
            flagAt(data, "send_sms_on_deadline"),
            flagAt(data, "send_sms_after_deadline"),
            intAt(data, "days_to_deadline"),
            intAt(data, "days_passed"),
            readOptText(data, "sms_time")};
}

// A known type decides by itself, and the flag matters only for an unknown or missing type.
// "installment_after_deadline" gives installment even with the flag set; an unlisted type gives
// debt with the flag and none without it. A new template type therefore has to be added here to
// get a kind other than these two.
SmsContextKind smsContextKindFor(const std::optional<QString>& templateType, bool requiresDebtSelection) {
    // The static lists are built on the first call and reused. No type stands in both, so the
    // order of the checks below does not affect the result.
    static const QList<QString> debtTypes{u"debt_deadline_soon"_s, u"debt_deadline_expired"_s,
                                          u"pay_debt_now"_s,       u"debt_due_today"_s,
                                          u"debt_created"_s,       u"debt_created_with_description"_s};
    static const QList<QString> installmentTypes{u"installment_due_date_reminder"_s, u"installment_before_deadline"_s,
                                                 u"installment_after_deadline"_s, u"installment_agreement_created"_s};
    if (templateType) {
        if (debtTypes.contains(*templateType)) return SmsContextKind::debt;
        if (installmentTypes.contains(*templateType)) return SmsContextKind::installment;
        if (*templateType == u"rental_period_reminder") return SmsContextKind::rentalAgreement;
        if (*templateType == u"repayment_created") return SmsContextKind::repayment;
    }
    return requiresDebtSelection ? SmsContextKind::debt : SmsContextKind::none;
}

QString smsContextKindText(SmsContextKind kind) {
    // There is no default case, so the compiler can warn when a new kind lacks its text. The
    // return after the switch covers a value outside the enum.
    switch (kind) {
    case SmsContextKind::none: return u"SmsContextKind.none"_s;
    case SmsContextKind::debt: return u"SmsContextKind.debt"_s;
    case SmsContextKind::installment: return u"SmsContextKind.installment"_s;
    case SmsContextKind::rentalAgreement: return u"SmsContextKind.rentalAgreement"_s;
    case SmsContextKind::repayment: return u"SmsContextKind.repayment"_s;
    }
    return {};
}

SmsTemplate SmsTemplate::fromJson(const Json& element) {
    // A missing requires_debt_selection reads as false, so contextKind gives none for a template
    // whose type is unknown as well.
    return {jsonread::readOptText(element, "type"), jsonread::readOptText(element, "title"),
            profileread::flagAt(element, "requires_debt_selection"),
            profileread::flagAt(element, "requires_days_input")};
}

QList<SmsTemplate> SmsTemplate::listFromJson(const Json& answer) {
    return profileread::listAt<SmsTemplate>(answer, "data");
}

ClientReport ClientReport::fromJson(const Json& element) {
    using namespace profileread;
    // The codes and their translated texts are read side by side and are not checked against each
    // other; either can be none while the other is set.
    return {intAt(element, "id"),           readOptText(element, "client_name"),
            dateAt(element, "from_date"),   dateAt(element, "to_date"),
            readOptText(element, "type"),   readOptText(element, "translated_type"),
            readOptText(element, "format"), readOptText(element, "translated_format"),
            readOptText(element, "status"), readOptText(element, "download_url"),
            dateAt(element, "created_at")};
}

Paged<ClientReport> ClientReport::pagedFromJson(const Json& answer) {
    return {profileread::listAt<ClientReport>(answer, "data"), profileread::pageBlockOf(answer)};
}

ClientOrderItem ClientOrderItem::fromJson(const Json& element) {
    return {jsonread::readOptText(element, "name"), jsonread::readDouble(element, "quantity"),
            jsonread::readOptText(element, "unit_name")};
}

ClientOrder ClientOrder::fromJson(const Json& element) {
    using namespace profileread;
    ClientOrder o;
    o.id = intAt(element, "id");
    o.status = readOptText(element, "status");
    o.note = readOptText(element, "note");
    // total and the totals list are independent. Neither is computed from the other or from the
    // items, so an order can carry both, one or neither.
    o.total = readOptDouble(element, "total");
    o.currencyCode = readOptText(element, "currency_code");
    o.createdAt = dateAt(element, "created_at");
    o.items = listAt<ClientOrderItem>(element, "items");
    // ClientOrderTotal has no fromJson of its own, so listAt cannot be used and the pairs are
    // built here.
    for (const Json* total : objectsAt(element, "totals"))
        o.totals.push_back({jsonread::readDouble(*total, "total"), readOptText(*total, "currency_code")});
    return o;
}

QList<ClientOrder> ClientOrder::listFromJson(const Json& answer) {
    return profileread::listAt<ClientOrder>(answer, "data");
}

ClientTransactionSettings ClientTransactionSettings::fromJson(const Json& answer) {
    using namespace profileread;
    const Json& data = readObject(answer, "data");
    ClientTransactionSettings s;
    const Json* linked = field(data, "is_linked_client");
    // Stricter than flagAt, which would also accept 1 or "true"; here both leave the client not
    // linked.
    s.isLinkedClient = linked && linked->is_boolean() && linked->get<bool>();
    s.acceptClientTransactions = optFlagAt(data, "accept_client_transactions");
    s.clientIncomeEnabled = optFlagAt(data, "client_income_enabled");
    s.clientExpenseEnabled = optFlagAt(data, "client_expense_enabled");
    // The object's presence is what marks a pending request. Both sides are set together here,
    // which is why hasPendingRequest can test just one of them. With anything but an object, both
    // stay none.
    if (const Json* pending = field(data, "pending_entry_request"); pending && pending->is_object()) {
        // Only an explicit false turns a pending side off.
        auto enabled = [pending](const char* key) {
            const Json* v = field(*pending, key);
            // A missing key, 0 or the text "false" all leave the side on. For
            // {"client_income_enabled": false} the result is income false and expense true.
            return !(v && v->is_boolean() && !v->get<bool>());
        };
        s.pendingIncomeEnabled = enabled("client_income_enabled");
        s.pendingExpenseEnabled = enabled("client_expense_enabled");
    }
    s.lastEntryRequestStatus = readOptText(data, "last_entry_request_status");
    return s;
}

// Stores its own copy of the object, so the item does not depend on the parsed answer staying
// alive. Copies of an item share that constant object. The accessors dereference object_ without a
// check, so an item that was moved from must not be read.
TelegramHistoryItem::TelegramHistoryItem(const Json& object) : object_(std::make_shared<const Json>(object)) {}

// Nothing is cached: this and the accessors below read the JSON again at each call, so keep the
// result when it is needed repeatedly.
QString TelegramHistoryItem::templateType() const { return jsonread::readText(*object_, "template_type"); }
std::optional<QString> TelegramHistoryItem::templateTitle() const {
    return jsonread::readOptText(*object_, "template_title");
}
QString TelegramHistoryItem::status() const { return jsonread::readText(*object_, "status"); }
// The keys are given in order of preference, as in failureReason below.
QString TelegramHistoryItem::content() const { return jsonread::readText(*object_, {"content", "message"}); }
std::optional<QDateTime> TelegramHistoryItem::createdAt() const { return profileread::dateAt(*object_, "created_at"); }
std::optional<QDateTime> TelegramHistoryItem::sentAt() const { return profileread::dateAt(*object_, "sent_at"); }
std::optional<QDateTime> TelegramHistoryItem::scheduledAt() const {
    return profileread::dateAt(*object_, "scheduled_at");
}
std::optional<QString> TelegramHistoryItem::failureReason() const {
    return jsonread::readOptText(*object_, {"failed_reason", "error_message"});
}
std::optional<QString> TelegramHistoryItem::messageId() const {
    return jsonread::readOptText(*object_, "telegram_message_id");
}

QList<TelegramHistoryItem> TelegramHistoryItem::listFromJson(const Json& answer) {
    return profileread::listAt<TelegramHistoryItem>(answer, "data");
}

// Compares the JSON values, not the pointers, so items from separate answers can be equal. Keys
// that no accessor reads count too: a difference in one of them makes two items unequal.
bool TelegramHistoryItem::operator==(const TelegramHistoryItem& other) const { return *object_ == *other.object_; }

ClientCheck ClientCheck::fromJson(const Json& answer) {
    const Json& data = jsonread::readObject(answer, "data");
    std::optional<qint64> id;
    // Only a JSON number is taken as an id. The text "15" gives none here, whereas intAt would
    // read it as 15.
    if (const Json* v = jsonread::field(data, "id"); v && v->is_number()) id = jsonread::numberToInt(*v);
    return {id, jsonread::readOptText(data, "name")};
}

std::optional<bool> toggleValueFromJson(const Json& answer, const char* key) {
    const Json& client = jsonread::readObject(answer, "client");
    // find is used directly so that only an absent key gives none. A key sent as null is still
    // found and reads as false.
    const auto it = client.find(key);
    if (it == client.end()) return std::nullopt;
    return profileread::nonZeroOrTrueText(*it);
}

std::optional<QString> downloadUrlFromJson(const Json& answer) {
    if (auto url = jsonread::readOptText(answer, "download_url")) return url;
    return jsonread::readOptText(jsonread::readObject(answer, "data"), "download_url");
}

std::optional<QString> messageFromJson(const Json& answer) {
    // An empty top-level message does not hide the nested one: {"message": "", "data": {"message":
    // "Saved"}} gives "Saved".
    if (auto message = profileread::nonEmptyText(jsonread::field(answer, "message"))) return message;
    return profileread::nonEmptyText(jsonread::field(jsonread::readObject(answer, "data"), "message"));
}

bool HistoryQuery::hasFilters() const {
    // The page number is not a filter, so moving through pages does not change the result.
    // currencyId is tested for presence, which means an id of 0 counts as a filter.
    return cancelled || !fromDate.isEmpty() || !toDate.isEmpty() || currencyId || typeFilter != u"all";
}

bool HistoryQuery::showPeriodSummary() const {
    // Narrower than hasFilters: choosing only a currency or only the cancelled entries sets a
    // filter but shows no period summary, while a single date bound is enough for both.
    return typeFilter != u"all" || !fromDate.isEmpty() || !toDate.isEmpty();
}

size_t qHash(const HistoryQuery& q, size_t seed) {
    // Equal queries must hash equally, so only fields that operator== compares may go in.
    // has_value is hashed next to value_or(0) to tell "no currency" from currency 0. The defaulted
    // comparison picks up a new field by itself, but this list has to be extended by hand;
    // otherwise queries that differ only in that field always collide.
    return qHashMulti(seed, q.page, q.cancelled, q.fromDate, q.toDate, q.currencyId.has_value(),
                      q.currencyId.value_or(0), q.typeFilter);
}
