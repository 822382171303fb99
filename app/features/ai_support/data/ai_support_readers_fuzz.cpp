// Feeds service JSON of any shape to the assistant's readers: the history and its messages,
// the unread count, an answer, an upload, a transcript, and the buttons and charges an answer
// carries. Beyond "no crash" it checks what they promise: a malformed message fails the whole
// history and nothing else escapes, an answer keeps at most three buttons each of a known kind
// with a label, a client button names a client, a button's amounts are positive and its texts
// not blank, a debt's shop is at least 1, an uploaded file and a transcript never come back
// nameless or empty, and an answer written out reads back the same.
#include "features/ai_support/data/ai_support_repository.h"
#include "shared/models/fuzz_test_support.h"

using namespace fuzzkit;
using namespace ai_support;

namespace {

void checkAction(const AiChatAction& a) {
    expect(!a.label.isEmpty() && a.label == a.label.trimmed());
    expect(a.paramsJson().is_object());
    if (a.isReviewImport()) {
        expect(!a.draftId.isEmpty());
    } else {
        expect(a.type == u"navigate" && !a.action.isEmpty());
        if (a.action == u"add_debt" || a.action == u"open_client") expect(a.clientId().value_or(0) >= 1);
    }
    for (const char* key : {"price", "sale_price", "amount", "quantity", "shop_id"})
        if (const std::optional<double> n = a.amountParam(key)) expect(finiteNumber(*n) && *n > 0);
    if (const std::optional<double> price = a.productPrice()) expect(*price > 0);
    if (const std::optional<qint64> shop = a.shopId()) expect(*shop >= 1);
    for (const char* key : {"name", "phone", "description"})
        if (const std::optional<QString> t = a.textParam(key)) expect(!t->isEmpty() && *t == t->trimmed());
}

void checkLists(const QList<AiChatAction>& actions, const QList<AiCharge>& charges) {
    expect(actions.size() <= 3);
    for (const AiChatAction& a : actions) checkAction(a);
    for (const AiCharge& c : charges) expect(finiteNumber(c.amount) && !c.currency.isEmpty());
}

void checkAnswer(const AiSupportAnswer& a) {
    checkLists(a.actions, a.charges);
    const AiSupportAnswer again = AiSupportAnswer::fromJson(a.toJson());
    expect(again.answer == a.answer && again.question == a.question && again.imageUsed == a.imageUsed);
}

void readAll(const Json& v) {
    if (const std::optional<double> n = aiActionAmount(v)) expect(finiteNumber(*n) && *n > 0);
    if (const std::optional<QString> t = aiActionText(v)) expect(!t->isEmpty() && *t == t->trimmed());
    expect(finiteNumber(aiReadNumber(v)));
    (void)aiReadInt(v);
    if (const std::optional<AiChatAction> a = AiChatAction::tryParse(v)) checkAction(*a);
    checkLists(AiChatAction::listFrom(v), AiCharge::listFrom(v));
    (void)AiImportSuggestion::tryParse(v);
    tolerated([&] {
        const ChatMessage m = ChatMessage::fromJson(v);
        expect(m.id.has_value());
        checkLists(m.actions, m.charges);
    });
    tolerated([&] {
        const AiSupportHistory h = AiSupportHistory::fromJson(v);
        for (const ChatMessagePtr& m : h.messages) expect(m && m->id);
        if (h.awaitingReplyTo) expect(h.hasAwaitingReplyTo);
    });
    tolerated([&] { (void)AiSupportUnread::fromJson(v); });
    tolerated([&] { checkAnswer(AiSupportAnswer::fromJson(v)); });
    tolerated([&] {
        const AiSupportResponse r = AiSupportResponse::fromJson(v);
        if (r.data) checkAnswer(*r.data);
        const AiSupportResponse again = AiSupportResponse::fromJson(r.toJson());
        expect(again.success == r.success && again.message == r.message &&
               again.data.has_value() == r.data.has_value());
    });
    if (const std::optional<AiSupportUploadedFile> f = AiSupportUploadedFile::tryParse(v, QStringLiteral("rasm.png")))
        expect(!f->name.isEmpty());
    tolerated([&] {
        const AiTranscript t = AiSupportRepository::transcriptOf(v);
        expect(!t.text.isEmpty() && t.text == t.text.trimmed());
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return run(data, size, readAll); }
