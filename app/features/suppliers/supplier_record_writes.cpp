/*
 * Saves a supplier's income or expense record without leaving the user guessing when the answer is
 * lost. A save builds two things from the form: the posting that goes to the service, and a
 * SupplierRecordSent that can recognise the record later. settleSupplierRecord sends the posting,
 * searches the history if the answer is lost, and keeps a still unsettled write on disk as JSON.
 * checkUnsettledSupplierRecord later reads that JSON back and repeats the search without sending.
 * The image and voice uploads stand apart from this path.
 */
#include "features/suppliers/supplier_record_writes.h"

#include "core/network/parse_date.h"
#include "core/session/session.h"
#include "core/state/container.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/unsettled_writes.h"
#include "core/time/clock.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_texts.h"
#include "shared/format/money_format.h"
#include "shared/models/json_parse.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <cmath>

using namespace Qt::StringLiterals;

// Recognises a sent record by content and time, since a lost answer leaves no id to look for.
// Shop, supplier and currency aren't compared: findSupplierRecord already asks for that history
// alone. The amount may differ by less than 0.005, so 33.333 sent matches 33.33 stored but not
// 33.34.
bool SupplierRecordSent::matches(const SupplierTransaction& record) const {
    if (record.isCancelled || record.saleSummary || record.isIncome() != income) return false;
    // The service keeps two decimals.
    if (!record.amount || std::abs(*record.amount - amount) >= 0.005) return false;
    // A missing description equals an empty one. Just the stored side is trimmed, so the sent text
    // must have no outer spaces to match.
    if (record.description.value_or(QString()).trimmed() != description) return false;
    const std::optional<QDateTime> at = record.createdAt ? parseDate(QStringView(*record.createdAt)) : std::nullopt;
    // A missing or unreadable time is no match. The slack allows for a service clock running
    // behind the device's; there is no upper limit, so a clock running ahead doesn't hide the
    // record.
    return at && at->toMSecsSinceEpoch() >= sentAtMs - clockSlackMs;
}

// The keys must stay in step with fromJson: this text is kept on disk, and a renamed key would
// make writes kept earlier unreadable.
QByteArray SupplierRecordSent::toJson() const {
    const Json j{{"shop_id", shopId},         {"supplier_id", supplierId}, {"income", income},
                 {"currency_id", currencyId}, {"amount", amount},          {"description", description.toStdString()},
                 {"sent_at_ms", sentAtMs}};
    return QByteArray::fromStdString(j.dump());
}

std::optional<SupplierRecordSent> SupplierRecordSent::fromJson(const QByteArray& json) {
    // The view borrows the byte array's memory, which outlives the parse, so nothing is copied
    // first.
    const std::optional<Json> j = parseJson(std::string_view(json.constData(), size_t(json.size())));
    if (!j || !j->is_object()) return std::nullopt;
    SupplierRecordSent sent{.shopId = jsonread::readInt(*j, "shop_id"),
                            .supplierId = jsonread::readInt(*j, "supplier_id"),
                            .income = jsonread::readBool(*j, "income"),
                            .currencyId = jsonread::readInt(*j, "currency_id"),
                            .amount = jsonread::readDouble(*j, "amount"),
                            .description = jsonread::readText(*j, "description"),
                            .sentAtMs = jsonread::readInt(*j, "sent_at_ms")};
    // Without these values the search has nothing definite to look for. Writing the test as
    // !(amount > 0) also turns away NaN, which amount <= 0 would let through. An empty description
    // is valid and passes.
    if (sent.shopId == 0 || sent.supplierId == 0 || sent.currencyId == 0 || !(sent.amount > 0)) return std::nullopt;
    return sent;
}

namespace {

// The history in the record's currency, cancelled records left out: the newest record that
// matches what was sent. Two equal records sent within the clock's slack of each other are
// told apart by nothing the service shows, so a lost second one reads as found.
QCoro::Task<ApiResult<std::optional<Unit>>> findSupplierRecord(ProviderContainer& container, SupplierRecordSent sent) {
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    auto reading = repository.history(sent.shopId, sent.supplierId, sent.currencyId, false);
    const ApiResult<SupplierHistory> history = co_await std::move(reading);
    // A history that couldn't be read is passed on as a failure and must not look like a missing
    // record, since that would say the write never arrived.
    if (history.isFailure()) co_return history.failure();
    for (const SupplierTransaction& record : history.data().transactions)
        if (sent.matches(record)) co_return std::optional<Unit>(Unit{});
    // A success holding no value: the history was read and nothing in it matches.
    co_return std::optional<Unit>();
}

QCoro::Task<ApiResult<Unit>> sendSupplierRecord(SuppliersRepository& repository, qint64 shopId,
                                                SupplierRecordPosting posting, bool income, bool quick) {
    // Quick is tested first, so a quick record takes its own request for both directions and
    // passes income as an argument. That request takes no image, voice or payment method. One
    // branch runs, so the posting is moved at most once.
    auto sending = quick ? repository.quickTransaction(shopId, posting.supplierId, posting.currencyId, posting.amount,
                                                       posting.description, income)
                   : income ? repository.addIncome(shopId, std::move(posting))
                            : repository.addExpense(shopId, std::move(posting));
    const ApiResult<Json> result = co_await std::move(sending);
    if (result.isFailure()) co_return result.failure();
    co_return Unit{};
}

// Builds a one-line label from the supplier, the direction and the amount, under which an
// unsettled write is kept. An empty supplier name is left out, so the label doesn't start with a
// separator.
QString supplierRecordTitle(const SupplierRecordSent& sent, const QString& supplierName, const QString& currencyCode) {
    QStringList parts;
    if (!supplierName.isEmpty()) parts << supplierName;
    parts << (sent.income ? suppliers_texts::income() : suppliers_texts::expense());
    parts << format::formatMoney(sent.amount, currencyCode);
    return parts.join(u" · "_s);
}

// Sends once and settles a lost answer by the history; what a save changes follows a found
// record too, and an unsettled one is on disk before the form lets go of it.
QCoro::Task<SupplierRecordResult> settleSupplierRecord(ProviderContainer& container, SupplierRecordSent sent,
                                                       SupplierRecordPosting posting, bool quick, QString title,
                                                       SupplierRecordSettling settling) {
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    // The lambda isn't a coroutine itself: it returns the task of sendSupplierRecord, whose
    // parameters hold their own copies. The task therefore doesn't depend on the closure staying
    // alive, just on the repository.
    std::function<QCoro::Task<ApiResult<Unit>>()> send = [&repository, sent, posting, quick] {
        return sendSupplierRecord(repository, sent.shopId, posting, sent.income, quick);
    };
    FindWritten<Unit> find = [&container, sent, settling] {
        // Called as the search begins, so the form can show that the answer is being looked up.
        // The callback may be empty, hence the check.
        if (settling) settling();
        return findSupplierRecord(container, sent);
    };
    auto writing = settleWrite<Unit>(std::move(send), std::move(find));
    const SettledWrite<Unit> written = co_await std::move(writing);
    if (written.recorded()) {
        // The full form's pages follow its currency; the quick one leaves them as they were.
        if (!quick) container.notifier(supplierSelectedCurrencyProvider(sent.supplierId)).set(sent.currencyId);
        // Runs for quick and full records alike, and also when the record was found in the history
        // after a lost answer.
        invalidateSupplierBook(container, sent.supplierId);
        co_return SupplierRecordResult{SupplierRecordOutcome::saved, std::nullopt, written.state};
    }
    // Neither the sending nor the search could tell whether the record exists. A plain refusal
    // skips this block, as there is nothing to look for later.
    if (written.state == WriteState::unsettled) {
        // The JSON is what checkUnsettledSupplierRecord needs to search again, and the time is
        // that of the sending, not of the failure.
        UnsettledWrite kept{.family = supplierRecordFamily,
                            .shopId = sent.shopId,
                            .title = std::move(title),
                            .sent = sent.toJson(),
                            .at = QDateTime::fromMSecsSinceEpoch(sent.sentAtMs)};
        auto keeping = keepUnsettledWrite(container, std::move(kept));
        // Awaited before returning, so that the caller gets its result after the keeping has
        // finished.
        co_await std::move(keeping);
    }
    // Covers a refused write and an unsettled one. The state tells them apart, which matters
    // because sending an unsettled record again could record it twice.
    co_return SupplierRecordResult{SupplierRecordOutcome::failed, written.failure, written.state};
}

}  // namespace

// Saves from the full form. The shop is checked first, so without one nothing is sent, searched or
// kept.
QCoro::Task<SupplierRecordResult> saveSupplierRecord(ProviderContainer& container, SupplierRecordInput input,
                                                     SupplierRecordSettling settling) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    if (shopId == 0) co_return SupplierRecordResult{SupplierRecordOutcome::noShop, std::nullopt};
    // The time is read before sending, so the service's creation time falls after it except for a
    // difference between the clocks, which matches allows for.
    const SupplierRecordSent sent{.shopId = shopId,
                                  .supplierId = input.supplierId,
                                  .income = input.income,
                                  .currencyId = input.currencyId,
                                  .amount = input.amount,
                                  .description = input.description,
                                  .sentAtMs = container.clock().nowMs()};
    // Currency, amount and description must equal those in sent, or the history search would miss
    // the record. The payment method goes with an expense; an income leaves it empty.
    SupplierRecordPosting posting{.supplierId = input.supplierId,
                                  .currencyId = input.currencyId,
                                  .amount = input.amount,
                                  .description = input.description,
                                  .imageId = input.imageId,
                                  .voiceId = input.voiceId,
                                  .paymentMethod = input.income ? QString() : input.paymentMethod};
    QString title = supplierRecordTitle(sent, input.supplierName, input.currencyCode);
    auto saving =
        settleSupplierRecord(container, sent, std::move(posting), false, std::move(title), std::move(settling));
    co_return co_await std::move(saving);
}

QCoro::Task<SupplierRecordResult> saveQuickSupplierTransaction(ProviderContainer& container,
                                                               QuickSupplierTransaction transaction,
                                                               SupplierRecordSettling settling) {
    // Without a picked currency the shop's own is used, and the resolved id goes into both the
    // request and the later search.
    const SupplierRecordSent sent{
        .shopId = container.read(supplierShopIdProvider),
        .supplierId = transaction.supplierId,
        .income = transaction.income,
        .currencyId = transaction.currencyId.value_or(container.read(supplierShopCurrencyIdProvider)),
        .amount = transaction.amount,
        .description = transaction.description,
        .sentAtMs = container.clock().nowMs()};
    // Filled from sent, so the request and the search can't drift apart. Image, voice and payment
    // method keep their defaults, as the quick request doesn't take them.
    SupplierRecordPosting posting{.supplierId = sent.supplierId,
                                  .currencyId = sent.currencyId,
                                  .amount = sent.amount,
                                  .description = sent.description};
    QString title = supplierRecordTitle(sent, transaction.supplierName, transaction.currencyCode);
    auto saving =
        settleSupplierRecord(container, sent, std::move(posting), true, std::move(title), std::move(settling));
    co_return co_await std::move(saving);
}

// Looks again for a kept write and never sends it. JSON that can't be read back stays unsettled,
// because nothing shows whether that record was written.
QCoro::Task<WriteState> checkUnsettledSupplierRecord(ProviderContainer& container, UnsettledWrite write) {
    const std::optional<SupplierRecordSent> sent = SupplierRecordSent::fromJson(write.sent);
    if (!sent) co_return WriteState::unsettled;
    FindWritten<Unit> find = [&container, sent = *sent] { return findSupplierRecord(container, sent); };
    // The first failure wasn't kept with the write, so an empty one is passed; just the state of
    // the result is used below.
    auto checking = settleLostWrite<Unit>(std::move(find), ApiFailure{});
    const SettledWrite<Unit> settled = co_await std::move(checking);
    // The book changes for the viewer only if the record turned up; in the other states there is
    // nothing new to load.
    if (settled.state == WriteState::found) invalidateSupplierBook(container, sent->supplierId);
    co_return settled.state;
}

QCoro::Task<ApiResult<qint64>> uploadSupplierRecordImage(ProviderContainer& container, qint64 supplierId, bool income,
                                                         QString filePath) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    // The service's word for the picture follows the direction: an income is a repayment, an
    // expense is a debt.
    QString model = income ? u"repayment"_s : u"debt"_s;
    auto uploading = repository.uploadTransactionImage(shopId, supplierId, std::move(filePath), std::move(model));
    ApiResult<qint64> result = co_await std::move(uploading);
    co_return result;
}

QCoro::Task<ApiResult<VoiceUpload>> uploadSupplierRecordVoice(ProviderContainer& container, qint64 supplierId,
                                                              QString filePath) {
    // A voice recording is uploaded under the supplier and the signed-in user, so unlike the image
    // it needs no shop id.
    const qint64 userId = container.read(sessionProvider).id;
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    auto uploading = repository.uploadVoice(supplierId, userId, std::move(filePath));
    ApiResult<VoiceUpload> result = co_await std::move(uploading);
    co_return result;
}
