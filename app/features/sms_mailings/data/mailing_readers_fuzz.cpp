// Feeds service JSON of any shape to the mailings' readers: pages, quota, recipients, folders,
// the gateway, SMS mailings and their SMS, statistics, templates and placeholders, and every
// text to the SMS estimate. Beyond "no crash, no undefined behaviour" it checks what they
// promise: a list key of the wrong kind is the only way a reading fails, the voice calls left
// are never negative, and the estimate's figures agree with each other.
#include "core/network/parse_error.h"
#include "features/mailings_common/data/mailing_common.h"
#include "features/sms_mailings/data/sms_models.h"
#include "features/sms_mailings/data/sms_segments.h"
#include "shared/models/json_parse.h"

#include "shared/models/json_io.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace mailings;

namespace {

void expect(bool ok) {
    if (!ok) std::abort();
}

template <class F>
void tolerated(F read) {
    try {
        read();
    } catch (const ParseError&) {
        // a list key of another kind: the answer fails as a whole
    }
}

void estimate(const QString& text) {
    const SmsSegmentEstimate e = estimateSmsSegments(text);
    expect(e.length >= 0 && e.segments >= 0);
    expect((e.segments == 0) == (e.length == 0));
    expect(e.perSegment == 160 || e.perSegment == 153 || e.perSegment == 70 || e.perSegment == 67);
    expect(qint64(e.segments) * e.perSegment >= e.length);
    expect(neededSmsCount(text, 3) == 3 * qint64(std::max(1, e.segments)));
}

void readObject(const Json& o) {
    const MailingQuota q = MailingQuota::fromJson(o);
    (void)q.remainingSms();
    expect(q.remainingVoiceCalls().value_or(0) >= 0);
    const MailingClient c = MailingClient::fromJson(o);
    expect(!c.isDebtor() || c.isDebtorWithFallback());
    expect(!c.isCreditor() || c.isCreditorWithFallback());
    (void)MailingFolder::fromJson(o);
    (void)ShopGatewayInfo::fromJson(o).isMobsms();
    const SmsMailing m = SmsMailing::fromJson(o);
    (void)m.titleFor(u"ru");
    (void)m.isCancellable();
    (void)SmsMailingJob::fromJson(o).templateTitleFor(u"en");
    const SmsTemplate t = SmsTemplate::fromJson(o);
    (void)t.displayTitle(u"ru");
    (void)t.isSendable();
    if (const auto content = t.contentFor(u"uz")) estimate(*content);
    (void)SmsTemplateVariable::fromJson(o).describe(u"ru-RU");
    tolerated([&] { (void)SmsMailingDetail::fromJson(o); });
    tolerated([&] { (void)smsTemplateFromAnswer(o); });
}

void readAll(const Json& v, int depth) {
    (void)asInt(v);
    (void)asDate(v);
    (void)lenientNumber(v);
    (void)lenientFlag(v);
    expect(asMap(v).is_object());
    (void)smsMailingIdOf(v);
    (void)SmsMailingStatistics::fromAnswer(v);
    (void)mailingFoldersFromJson(v);
    (void)smsTemplateVariablesFromJson(v);
    (void)mailingFlagAnswer(v, "service_available");
    tolerated([&] { (void)mailingClientsFromJson(v); });
    tolerated([&] { (void)smsTemplatesFromJson(v); });
    tolerated([&] { (void)MailingPage<SmsMailing>::parse(v, "sms_mailings", &SmsMailing::fromJson); });
    tolerated([&] { (void)MailingPage<SmsMailingJob>::parse(v, "sms_jobs", &SmsMailingJob::fromJson); });
    if (v.is_object()) readObject(v);
    if (v.is_string()) estimate(QString::fromStdString(v.get<std::string>()));
    if (depth > 8) return;
    if (v.is_object() || v.is_array())
        for (const Json& e : v) readAll(e, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<Json> parsed = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed) return 0;
    readAll(*parsed, 0);
    return 0;
}
