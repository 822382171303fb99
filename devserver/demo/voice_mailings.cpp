/*
 * Plays a voice-calling service for shops, with templates, batches of calls, speech settings and
 * made-up audio. No call is placed and no timer runs: a mailing stores its times and its calls,
 * and each answer works out from the clock and a call's position whether that call is scheduled,
 * cancelled or finished. Handlers that need templates or mailings share one book, seeded at
 * install and kept with the world. Status, counts and the right to cancel all rest on
 * voiceCallState, so a change there shows in the lists, the statistics and the cancel routes
 * together.
 */
#include "devserver/demo/voice_mailings.h"

#include "core/time/clock.h"
#include "devserver/demo/kept_json.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/world.h"

#include <QtCore/QtEndian>

#include <QtCore/QDateTime>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

std::string voiceU8(const QString& s) { return s.toStdString(); }
// An empty text goes out as null, so a missing translation or error code is not mistaken for a
// blank one.
Json voiceOrNull(const QString& s) { return s.isEmpty() ? Json() : Json(s.toStdString()); }
// Zero means "not set" in the millisecond fields here and becomes null. demoTime takes seconds, so
// the part below a second is dropped.
Json voiceTime(qint64 ms) { return ms > 0 ? demoTime(ms / 1000) : Json(); }

// seedVoice fills this struct by position, so a new or moved field must be matched there as well
// as in the kept fields below.
struct DemoVoiceTemplate {
    qint64 id = 0;
    qint64 shopId = 0;  // 0: the service's
    QString name;
    QString type;
    QString titles[3];    // uz, ru, en
    QString contents[3];  // empty: none
    bool active = true;
    QString voiceId;
};
DEMO_KEPT_FIELDS(DemoVoiceTemplate, id, shopId, name, type, titles, contents, active, voiceId)

struct DemoVoiceCall {
    // The id also decides how the call ends, see voiceOutcomeOf.
    qint64 id = 0;
    qint64 clientId = 0;
    // Name, phone and text are copied when the mailing is made, so later edits of the client or
    // the template do not change a call already planned.
    QString name;
    QString phone;
    QString text;
    // 0 until this one call is cancelled; a cancelled mailing does not write it into its calls.
    qint64 cancelledMs = 0;
};
DEMO_KEPT_FIELDS(DemoVoiceCall, id, clientId, name, phone, text, cancelledMs)

struct DemoVoiceMailing {
    qint64 id = 0;
    qint64 shopId = 0;
    // A copy, so the mailing can still be shown after its template is renamed or deleted.
    QString templateName;
    QString templateType;
    qint64 createdMs = 0;
    qint64 scheduledMs = 0;  // 0: at once
    qint64 cancelledMs = 0;
    // The order matters: a call's place in the list sets its time, so removing or moving one would
    // shift the calls after it.
    QList<DemoVoiceCall> calls;

    // With no schedule, or one earlier than the creation, the mailing starts when it was created.
    qint64 startMs() const { return std::max(createdMs, scheduledMs); }
    // Calls go out one at a time at even steps: the first one delay after the start, the third (i
    // = 2) two steps later.
    qint64 callAt(qsizetype i) const { return startMs() + demoVoiceCallDelayMs + qint64(i) * demoVoiceCallStepMs; }
};
DEMO_KEPT_FIELDS(DemoVoiceMailing, id, shopId, templateName, templateType, createdMs, scheduledMs, cancelledMs, calls)

// The templates, mailings and speech settings, kept with the world; where a call stands is read
// off the clock.
struct DemoVoiceBook {
    // The maps are ordered by id, and the lists below rely on it: read backwards, the mailings
    // come newest first.
    std::map<qint64, DemoVoiceTemplate> templates;
    std::map<qint64, DemoVoiceMailing> mailings;
    // A shop without an entry has no settings of its own.
    std::map<qint64, Json> speech;  // by shop
    // The counters are kept with the book, so ids given after a restart go on from the earlier
    // ones. Templates made by request start at 1001, clear of the service's 1 and 2.
    qint64 nextTemplate = 1001;
    qint64 nextMailing = 1;
    qint64 nextCall = 1;
};
DEMO_KEPT_FIELDS(DemoVoiceBook, templates, mailings, speech, nextTemplate, nextMailing, nextCall)

// How a call made ends: most are answered, some are not, one is turned down by the network.
struct DemoVoiceOutcome {
    QString status;
    QString code;
    QString message;
};
// The end depends on the id alone, so a call reads the same in each request and needs no stored
// result. Ids 1 to 5 give no_answer, completed, busy, failed and completed, and then the pattern
// repeats.
DemoVoiceOutcome voiceOutcomeOf(qint64 callId) {
    switch (callId % 5) {
    case 1: return {u"no_answer"_s, {}, {}};
    case 3: return {u"busy"_s, {}, {}};
    case 4: return {u"failed"_s, u"486"_s, u"SIP 486: Busy Here (abonent tarmoqda emas)"_s};
    default: return {u"completed"_s, {}, {}};
    }
}

struct DemoVoiceCallState {
    QString status;
    qint64 calledMs = 0;
    qint64 answeredMs = 0;
    qint64 endedMs = 0;
    DemoVoiceOutcome outcome;
};

// Works out where the call at this position stands at the given moment, storing nothing. Times
// that do not apply stay 0 and turn into null in the answer.
DemoVoiceCallState voiceCallState(const DemoVoiceMailing& m, qsizetype at, qint64 now) {
    const DemoVoiceCall& c = m.calls[at];
    const qint64 callAt = m.callAt(at);
    // The call's own cancellation goes before the mailing's, which may have come later.
    const qint64 cancelled = c.cancelledMs > 0 ? c.cancelledMs : m.cancelledMs;
    // A cancellation counts only when it came before the call's time. Cancelling a mailing halfway
    // therefore leaves the calls already made with their results.
    if (cancelled > 0 && cancelled < callAt) return {u"cancelled"_s};
    // From callAt on the final outcome shows at once; there is no state in between.
    if (now < callAt) return {u"scheduled"_s};
    const DemoVoiceOutcome outcome = voiceOutcomeOf(c.id);
    // Answered after 1 s and ended after 9 s: that makes 8 s of talk, the same 8 the statistics
    // add for a completed call. Change both together.
    if (outcome.status == u"completed") return {outcome.status, callAt, callAt + 1000, callAt + 9000, outcome};
    // Without an answer the call ends after 1 s, and the answer time stays unset.
    return {outcome.status, callAt, 0, callAt + 1000, outcome};
}

// A short tone as 8 kHz 8-bit mono WAV: the pitch tells one file from another.
QByteArray voiceWav(int seed) {
    constexpr int rate = 8000;
    // 8000 * 6 / 10 = 4800 samples, or 0.6 s; at one byte each, with the 44-byte header, the file
    // is 4844 bytes.
    constexpr int samples = rate * 6 / 10;
    QByteArray data(44 + samples, '\0');
    char* p = data.data();
    // WAV numbers are little-endian whatever the machine's own order.
    const auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, p + at); };
    const auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, p + at); };
    memcpy(p, "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 36 + 4800 = 4836.
    put32(4, quint32(36 + samples));
    memcpy(p + 8, "WAVEfmt ", 8);
    // A format block of 16 bytes: plain PCM (1), one channel, the sample rate, the byte rate, the
    // bytes per frame and the bits per sample.
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, rate);
    // Bytes per second equal the sample rate only because a frame is one byte; 16 bits or stereo
    // would need new values here and in the next two fields.
    put32(28, rate);
    put16(32, 1);
    put16(34, 8);
    memcpy(p + 36, "data", 4);
    put32(40, samples);
    // There are seven pitches, 330 to 660 Hz: seed 3 gives 495. Seeds that differ by a multiple of
    // 7 sound alike.
    const double pitch = 330.0 + 55.0 * (seed % 7);
    // 8-bit WAV samples are unsigned with silence at 128; a swing of 90 stays within 38 to 218 and
    // cannot wrap around.
    for (int i = 0; i < samples; ++i) p[44 + i] = char(quint8(128 + 90 * std::sin(2 * M_PI * pitch * i / rate)));
    return data;
}

// The path must match the open audio route below, which makes the sound from the name alone.
QString voiceAudioUrl(const FakeServer& server, const QString& name) {
    return server.baseUrl() + u"demo-audio/voice/"_s + name + u".wav"_s;
}

Json voiceTemplateJson(const DemoVoiceTemplate& t) {
    static const char* const titleKeys[3] = {"title_uz", "title_ru", "title_en"};
    static const char* const contentKeys[3] = {"content_uz", "content_ru", "content_en"};
    Json o{{"id", t.id}, {"name", voiceU8(t.name)}, {"type", voiceU8(t.type)}};
    for (int i = 0; i < 3; ++i) o[titleKeys[i]] = voiceOrNull(t.titles[i]);
    for (int i = 0; i < 3; ++i) o[contentKeys[i]] = voiceOrNull(t.contents[i]);
    o["is_active"] = t.active;
    // A template of shop 0 is the service's own; the update and delete routes refuse it.
    o["is_system"] = t.shopId == 0;
    o["voice_id"] = voiceOrNull(t.voiceId);
    return o;
}

Json voiceCallJson(const FakeServer& server, const DemoVoiceMailing& m, qsizetype at, qint64 now) {
    const DemoVoiceCall& c = m.calls[at];
    const DemoVoiceCallState s = voiceCallState(m, at, now);
    // Only a completed call gets a recording address; the others answer null.
    const bool recorded = s.status == u"completed";
    return Json{
        {"id", c.id},
        {"voice_call_action_id", m.id},
        {"phone_number", voiceU8(c.phone)},
        {"text", voiceU8(c.text)},
        {"audio_url", recorded ? Json(voiceU8(voiceAudioUrl(server, u"call-"_s + QString::number(c.id)))) : Json()},
        {"status", voiceU8(s.status)},
        {"error_code", voiceOrNull(s.outcome.code)},
        {"error_message", voiceOrNull(s.outcome.message)},
        {"client", {{"id", c.clientId}, {"name", voiceU8(c.name)}, {"phone_number", voiceU8(c.phone)}}},
        {"scheduled_at", voiceTime(m.callAt(at))},
        {"called_at", voiceTime(s.calledMs)},
        {"answered_at", voiceTime(s.answeredMs)},
        {"ended_at", voiceTime(s.endedMs)}};
}

// Counts the calls by their state at the given moment. Cancelled calls go into none of the three
// counters, so the total can exceed their sum.
Json voiceMailingJson(const DemoVoiceMailing& m, qint64 now) {
    int completed = 0, failed = 0, waiting = 0;
    for (qsizetype i = 0; i < m.calls.size(); ++i) {
        const QString s = voiceCallState(m, i, now).status;
        if (s == u"completed")
            ++completed;
        else if (s == u"scheduled")
            ++waiting;
        else if (s != u"cancelled")
            ++failed;
    }
    QString status = u"completed"_s;
    // Cancelled needs at least one call that was never made. Of five calls with two made before
    // the cancellation, 2 < 5 gives cancelled; if all five had been made, the mailing stays
    // completed. Calls cancelled one by one do not set the mailing's cancelledMs, so such a
    // mailing ends as completed.
    if (m.cancelledMs > 0 && waiting == 0 && completed + failed < m.calls.size())
        status = u"cancelled"_s;
    else if (waiting > 0)
        status = now < m.callAt(0) ? u"pending"_s : u"processing"_s;
    // The first call's time follows from the mailing's times alone, so it exists even without
    // calls; the last call's time needs a call, hence the check for an empty list.
    return Json{
        {"id", m.id},
        {"template", {{"name", voiceU8(m.templateName)}}},
        {"template_type", voiceU8(m.templateType)},
        {"status", voiceU8(status)},
        {"total_calls", m.calls.size()},
        {"completed_calls", completed},
        {"failed_calls", failed},
        {"scheduled_at", voiceTime(m.scheduledMs)},
        {"started_at", now >= m.callAt(0) ? voiceTime(m.callAt(0)) : Json()},
        {"completed_at", waiting == 0 && !m.calls.isEmpty() ? voiceTime(m.callAt(m.calls.size() - 1) + 9000) : Json()},
        {"created_at", voiceTime(m.createdMs)}};
}

// Falls back to the Uzbek text when the language has none, puts in the client's name, or Aziz
// without a client, and drops the bold tags, which are not to be spoken. "Hello, {{client_name}}!"
// becomes "Hello, Aziz!".
QString voiceSpokenText(const DemoVoiceTemplate& t, int language, const DemoClient* client) {
    QString text = t.contents[language].isEmpty() ? t.contents[0] : t.contents[language];
    text.replace(u"{{client_name}}"_s, client ? client->name : u"Aziz"_s);
    return text.remove(u"<b>"_s).remove(u"</b>"_s);
}

// Gives the place in a template's titles and contents; an unknown or empty code counts as Uzbek.
int voiceLanguageIndex(const QString& code) { return code == u"ru" ? 1 : code == u"en" ? 2 : 0; }

Json voiceSpeechOptions() {
    return Json::parse(R"({
        "languages": {
            "uz-UZ": {"default_voice": "madina", "voices": [{"id": "madina", "roles": ["neutral", "friendly", "strict"]},
                                                            {"id": "jasur", "roles": ["neutral", "calm"]}]},
            "ru-RU": {"default_voice": "alena", "voices": [{"id": "alena", "roles": ["neutral", "good"]},
                                                           {"id": "filipp"}, {"id": "ermil", "roles": ["neutral"]}]},
            "en-US": {"default_voice": "john", "voices": [{"id": "john"}]},
            "kk-KZ": {"default_voice": "amira", "voices": [{"id": "amira"}, {"id": "madi"}]}},
        "speed": {"min": 0.1, "max": 3.0, "default": 1.0, "step": 0.1}})");
}

// Fills an empty book. It needs the ledger's clients already in the world, since the mailings are
// made from them.
void seedVoice(DemoVoiceBook& book, DemoWorld& w, qint64 now) {
    const auto add = [&](DemoVoiceTemplate t) { book.templates[t.id] = std::move(t); };
    add({1,
         0,
         u"Qarz eslatmasi"_s,
         u"debt_reminder"_s,
         {u"Qarz eslatmasi"_s, u"Напоминание о долге"_s, u"Debt reminder"_s},
         {u"Assalomu alaykum, {{client_name}}! Do'konimizdagi qarzingizni <b>yaqin kunlarda</b> to'lashingizni so'raymiz."_s,
          u"Здравствуйте, {{client_name}}! Просим <b>в ближайшие дни</b> погасить долг в нашем магазине."_s,
          u"Hello, {{client_name}}! Please settle your debt at our shop <b>in the coming days</b>."_s},
         true,
         u"madina"_s});
    // Not active, so it is listed and can be previewed, but a call batch refuses it. An English
    // preview falls back to the Uzbek text.
    add({2,
         0,
         u"Bayram tabrigi"_s,
         u"greeting"_s,
         {u"Bayram tabrigi"_s, u"Поздравление с праздником"_s, {}},
         {u"Hurmatli {{client_name}}, bayramingiz muborak bo'lsin!"_s,
          u"Уважаемый {{client_name}}, поздравляем с праздником!"_s,
          {}},
         false,
         {}});
    // Belongs to the owned shop, so unlike the two above it can be changed and deleted there.
    add({demoVoiceOwnTemplateId,
         demoOwnedShopId,
         u"To'lov kuni"_s,
         u"custom"_s,
         {u"To'lov kuni"_s, u"День оплаты"_s, {}},
         {u"{{client_name}}, bugun to'lov kuni. Iltimos, do'konga kiring."_s,
          u"{{client_name}}, сегодня день оплаты. Пожалуйста, зайдите в магазин."_s,
          {}},
         true,
         u"jasur"_s});
    // One mailing made yesterday, whose calls have all been made, and one planned for tomorrow.
    QList<const DemoClient*> clients;
    // At most five clients, in the ledger's order. The pointers lead into the ledger and are used
    // only until this function returns.
    for (const auto& [id, c] : w.ledger.data().clients)
        if (c.shopId == demoOwnedShopId && clients.size() < 5) clients << &c;
    const DemoVoiceTemplate& reminder = book.templates[1];
    // One day is 86 400 000 ms; the clock value passed in decides what yesterday and tomorrow are.
    for (const qint64 when : {now - 86'400'000, now + 86'400'000}) {
        DemoVoiceMailing m;
        m.id = book.nextMailing++;
        m.shopId = demoOwnedShopId;
        m.templateName = reminder.name;
        m.templateType = reminder.type;
        // The past mailing was created a day ago and started at once; the planned one was created
        // ten minutes ago (600 000 ms) and starts in a day.
        m.createdMs = when < now ? when : now - 600'000;
        m.scheduledMs = when < now ? 0 : when;
        // With five clients the past mailing takes call ids 1 to 5, which end as two completed and
        // three failed. The texts are in Uzbek, index 0.
        for (const DemoClient* c : clients)
            m.calls << DemoVoiceCall{book.nextCall++, c->id, c->name, c->phone, voiceSpokenText(reminder, 0, c)};
        book.mailings[m.id] = std::move(m);
    }
    book.speech[demoOwnedShopId] = Json{{"uz", {{"voice", "madina"}}}};
}

// Finds a template the shop may use: its own or the service's. Another shop's template gives null,
// just like a missing one. The pointer holds until that template is erased.
const DemoVoiceTemplate* voiceTemplateFor(const DemoVoiceBook& book, qint64 shopId, qint64 id) {
    const auto it = book.templates.find(id);
    if (it == book.templates.end() || (it->second.shopId != 0 && it->second.shopId != shopId)) return nullptr;
    return &it->second;
}

// The template fields of a create or update body; the name and the Uzbek text are needed.
std::optional<Reply> voiceReadTemplate(const Request& r, DemoVoiceTemplate& t) {
    // Returns the refusal to send, or nothing when the template was filled. Both checks come
    // before the first write, so a refused body leaves the template untouched.
    const Json body = r.json();
    const QString name = demoField(body, "name").trimmed();
    if (name.isEmpty()) return demoInvalid(r, "name", "Укажите название", "Nomini kiriting");
    if (demoField(body, "content_uz").trimmed().isEmpty())
        return demoInvalid(r, "content_uz", "Нужен текст на узбекском", "O'zbekcha matn kerak");
    static const char* const titleKeys[3] = {"title_uz", "title_ru", "title_en"};
    static const char* const contentKeys[3] = {"content_uz", "content_ru", "content_en"};
    t.name = name;
    // An update without a type keeps the old one; a new template without one becomes custom.
    if (body.contains("type")) t.type = demoField(body, "type");
    if (t.type.isEmpty()) t.type = u"custom"_s;
    for (int i = 0; i < 3; ++i) t.titles[i] = demoField(body, titleKeys[i]);
    for (int i = 0; i < 3; ++i) t.contents[i] = demoField(body, contentKeys[i]);
    // Active unless the body says otherwise, also on an update: leaving the field out turns an
    // inactive template on. Any value but true turns it off.
    t.active = !body.contains("is_active") || body["is_active"] == true;
    t.voiceId = demoField(body, "voice_id");
    return std::nullopt;
}

}  // namespace

void installDemoVoiceMailings(DemoKit& kit) {
    FakeServer* server = &kit.server();
    // Reads the server's clock at each use, so moving that clock forward moves the calls along.
    const auto now = [server] { return server->clock().nowMs(); };
    // The handlers hold shares of the book, which keeps it alive after this function returns.
    auto book = std::make_shared<DemoVoiceBook>();
    seedVoice(*book, kit.world(), now());
    demoKeepBook(kit.world(), u"voice_mailings"_s, book);
    const QString base = u"api/mobile/shops/{shopId}/voice-mailings"_s;

    // The recordings and the spoken previews: anyone's player may fetch them, without a token.
    kit.open("GET", u"demo-audio/voice/{name}"_s, [](DemoWorld&, const Request& r) {
        const QString name = r.path.section(u'/', -1);
        if (!name.endsWith(u".wav"_s)) return Reply::empty(404);
        // Nothing is looked up: any name ending in .wav gets a tone, and the same name gets the
        // same one.
        return Reply::text(200, voiceWav(int(qHash(name) % 97)), "audio/wav");
    });

    kit.inShop("GET", base + u"/templates"_s, [book](DemoWorld&, DemoShop& shop, const Request&, qint64) {
        Json list = Json::array();
        // The service's first, then the shop's: the program puts the shop's own first itself.
        for (const auto& [id, t] : book->templates)
            if (t.shopId == 0) list.push_back(voiceTemplateJson(t));
        // A template of another shop matches neither loop and is left out; inactive ones are
        // listed.
        for (const auto& [id, t] : book->templates)
            if (t.shopId == shop.id) list.push_back(voiceTemplateJson(t));
        return Reply::json(200, Json{{"templates", std::move(list)}});
    });
    kit.inShop("POST", base + u"/templates"_s, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        DemoVoiceTemplate t;
        // The id is taken before the body is checked, so a refused template leaves a gap in the
        // numbers.
        t.id = book->nextTemplate++;
        t.shopId = shop.id;
        if (std::optional<Reply> invalid = voiceReadTemplate(r, t)) return *invalid;
        book->templates[t.id] = t;
        return Reply::json(201, Json{{"template", voiceTemplateJson(t)}});
    });
    kit.inShop("PUT", base + u"/templates/{id}"_s, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        const std::optional<qint64> id = demoId(r.params.value(u"id"_s));
        // An id that cannot be read ends up as "not found", as does an unknown one.
        const auto it = id ? book->templates.find(*id) : book->templates.end();
        // The service's templates have shop 0 and so answer 404 here, although the shop can list
        // and use them.
        if (it == book->templates.end() || it->second.shopId != shop.id)
            return demoMessage(r, 404, "Шаблон не найден", "Shablon topilmadi");
        // The body is read into a copy that keeps the id and the shop; the stored template changes
        // only once the whole body has passed.
        DemoVoiceTemplate t = it->second;
        if (std::optional<Reply> invalid = voiceReadTemplate(r, t)) return *invalid;
        it->second = t;
        return Reply::json(200, Json{{"template", voiceTemplateJson(t)}});
    });
    kit.inShop("DELETE", base + u"/templates/{id}"_s, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        const std::optional<qint64> id = demoId(r.params.value(u"id"_s));
        const auto it = id ? book->templates.find(*id) : book->templates.end();
        if (it == book->templates.end() || it->second.shopId != shop.id)
            return demoMessage(r, 404, "Шаблон не найден", "Shablon topilmadi");
        // Mailings made from the template go on, since they hold their own copies of its name,
        // type and texts.
        book->templates.erase(it);
        return Reply::json(200, Json{{"success", true}});
    });
    kit.inShop(
        "POST", base + u"/templates/{id}/preview"_s, [book](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
            const std::optional<qint64> id = demoId(r.params.value(u"id"_s));
            const DemoVoiceTemplate* t = id ? voiceTemplateFor(*book, shop.id, *id) : nullptr;
            if (!t) return demoMessage(r, 404, "Шаблон не найден", "Shablon topilmadi");
            const int language = voiceLanguageIndex(demoField(r.json(), "lang"));
            // The preview greets the shop's first client in the ledger; a shop with no clients
            // gets the stock name.
            const DemoClient* sample = nullptr;
            for (const auto& [cid, c] : w.ledger.data().clients)
                if (c.shopId == shop.id) {
                    sample = &c;
                    break;
                }
            return Reply::json(200, Json{{"preview", {{"text", voiceU8(voiceSpokenText(*t, language, sample))}}}});
        });
    kit.inShop(
        "POST", base + u"/templates/generate-audio"_s, [server](DemoWorld&, DemoShop&, const Request& r, qint64) {
            const Json body = r.json();
            const QString text = demoField(body, "text");
            if (text.trimmed().isEmpty()) return demoInvalid(r, "text", "Нет текста", "Matn yo'q");
            // The length is counted before trimming, in UTF-16 units, so spaces at the ends count
            // too.
            if (text.size() > 500) return demoInvalid(r, "text", "Не больше 500 символов", "500 belgidan oshmasin");
            // The same text and voice give the same address. No file is stored: the audio route
            // makes the tone when it is asked for.
            const QString name = u"preview-"_s + QString::number(qHash(text + demoField(body, "voice_id")) % 100000);
            return Reply::json(200, Json{{"audio_url", voiceU8(voiceAudioUrl(*server, name))}});
        });

    kit.inShop("POST", base + u"/call-batch"_s, [book, now](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        const Json body = r.json();
        const std::optional<qint64> templateId = demoIdField(body, "template_id");
        const DemoVoiceTemplate* t = templateId ? voiceTemplateFor(*book, shop.id, *templateId) : nullptr;
        // An inactive template is answered like a missing one.
        if (!t || !t->active) return demoInvalid(r, "template_id", "Шаблон не найден", "Shablon topilmadi");
        const Json ids = body.is_object() && body.contains("client_ids") ? body["client_ids"] : Json();
        QList<const DemoClient*> clients;
        if (ids.is_array())
            for (const Json& id : ids)
                if (id.is_number_integer())
                    if (const DemoClient* c = w.ledger.client(shop.id, id.get<qint64>())) clients << c;
        // All or nothing: an id that is unknown, not a whole number or of another shop adds no
        // client, so the sizes differ and the batch is refused. Three ids with one unknown give 2
        // against 3. An id sent twice passes and makes two calls.
        if (clients.isEmpty() || clients.size() != qsizetype(ids.size()))
            return demoInvalid(r, "client_ids", "Выберите клиентов", "Mijozlarni tanlang");
        DemoVoiceMailing m;
        m.id = book->nextMailing++;
        m.shopId = shop.id;
        m.templateName = t->name;
        m.templateType = t->type;
        m.createdMs = now();
        if (body.contains("scheduled_at") && body["scheduled_at"].is_string()) {
            // A text that is not an ISO date leaves the schedule at 0, and the mailing starts at
            // once. A time without a zone is taken as the server's local time.
            const QDateTime at = QDateTime::fromString(QString::fromStdString(body["scheduled_at"].get<std::string>()),
                                                       Qt::ISODateWithMs);
            if (at.isValid()) m.scheduledMs = at.toMSecsSinceEpoch();
        }
        // The whole batch is spoken in the language of the request, not in one chosen for each
        // client.
        const int language = voiceLanguageIndex(demoLanguage(r));
        for (const DemoClient* c : clients)
            m.calls << DemoVoiceCall{book->nextCall++, c->id, c->name, c->phone, voiceSpokenText(*t, language, c)};
        // The id is copied out because the mailing is moved into the book next; the answer is then
        // built from the stored one.
        const qint64 id = m.id;
        book->mailings[id] = std::move(m);
        return Reply::json(201, Json{{"voice_call_action", voiceMailingJson(book->mailings[id], now())}});
    });
    kit.inShop("GET", base + u"/actions"_s, [book, now](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        QList<const DemoVoiceMailing*> list;
        for (auto it = book->mailings.rbegin(); it != book->mailings.rend(); ++it)
            if (it->second.shopId == shop.id) list << &it->second;
        const DemoPage page = demoPage(r, 20, 100);
        // One reading of the clock serves the whole page, so its mailings are judged at the same
        // moment.
        const qint64 t = now();
        return Reply::json(200,
                           Json{{"voice_call_actions",
                                 page.items(list.size(), [&](qsizetype at) { return voiceMailingJson(*list[at], t); })},
                                {"pagination", page.meta(list.size())}});
    });
    kit.inShop("GET", base + u"/actions/{id}"_s,
               [book, now, server](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   const std::optional<qint64> id = demoId(r.params.value(u"id"_s));
                   const auto it = id ? book->mailings.find(*id) : book->mailings.end();
                   if (it == book->mailings.end() || it->second.shopId != shop.id)
                       return demoMessage(r, 404, "Рассылка не найдена", "Jo'natma topilmadi");
                   // The same moment is used for the mailing and its calls, so the counters agree
                   // with the list beside them.
                   const qint64 t = now();
                   Json calls = Json::array();
                   for (qsizetype i = 0; i < it->second.calls.size(); ++i)
                       calls.push_back(voiceCallJson(*server, it->second, i, t));
                   return Reply::json(
                       200, Json{{"voice_call_action", voiceMailingJson(it->second, t)}, {"voice_calls", calls}});
               });
    kit.inShop(
        "POST", base + u"/actions/{id}/cancel"_s, [book, now](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
            const std::optional<qint64> id = demoId(r.params.value(u"id"_s));
            const auto it = id ? book->mailings.find(*id) : book->mailings.end();
            if (it == book->mailings.end() || it->second.shopId != shop.id)
                return demoMessage(r, 404, "Рассылка не найдена", "Jo'natma topilmadi");
            // Asks for the status the program itself sees, so a mailing can be cancelled exactly
            // while it shows as pending or processing. A second try finds it cancelled and gets
            // 422.
            const QString status =
                QString::fromStdString(voiceMailingJson(it->second, now())["status"].get<std::string>());
            if (status != u"pending" && status != u"processing")
                return demoMessage(r, 422, "Рассылку уже нельзя отменить", "Jo'natmani endi bekor qilib bo'lmaydi");
            // Only the mailing is marked. Calls still ahead read as cancelled from now on, and
            // those already made keep their outcome.
            it->second.cancelledMs = now();
            return Reply::json(200, Json{{"success", true}});
        });
    // Here the id is a call's, not a mailing's. Call ids come from one counter for the whole book,
    // so the search through the shop's mailings can stop at the first match.
    kit.inShop("POST", base + u"/{id}/cancel"_s, [book, now](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        const std::optional<qint64> id = demoId(r.params.value(u"id"_s));
        const qint64 t = now();
        for (auto& [mid, m] : book->mailings) {
            if (m.shopId != shop.id) continue;
            for (qsizetype i = 0; i < m.calls.size(); ++i) {
                if (!id || m.calls[i].id != *id) continue;
                if (voiceCallState(m, i, t).status != u"scheduled")
                    return demoMessage(r, 422, "Звонок уже нельзя отменить", "Qo'ng'iroqni endi bekor qilib bo'lmaydi");
                // The call was still scheduled at t, so t lies before its time and voiceCallState
                // will read it as cancelled.
                m.calls[i].cancelledMs = t;
                return Reply::json(200, Json{{"success", true}});
            }
        }
        return demoMessage(r, 404, "Звонок не найден", "Qo'ng'iroq topilmadi");
    });
    kit.inShop("GET", base + u"/"_s, [book, now, server](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        const QString status = r.queryValue(u"status"_s);
        const qint64 t = now();
        QList<Json> calls;
        // Newest mailing first, but within a mailing the calls keep their calling order.
        for (auto it = book->mailings.rbegin(); it != book->mailings.rend(); ++it) {
            if (it->second.shopId != shop.id) continue;
            for (qsizetype i = 0; i < it->second.calls.size(); ++i) {
                Json c = voiceCallJson(*server, it->second, i, t);
                // "delivered" asks for the calls that went through.
                const std::string s = c["status"].get<std::string>();
                // The filter runs before the paging, so the page totals count only the calls that
                // match.
                if (!status.isEmpty() && s != voiceU8(status) && !(status == u"delivered" && s == "completed"))
                    continue;
                calls << std::move(c);
            }
        }
        const DemoPage page = demoPage(r, 20, 100);
        return Reply::json(200, Json{{"voice_calls", page.items(calls.size(), [&](qsizetype at) { return calls[at]; })},
                                     {"pagination", page.meta(calls.size())}});
    });
    kit.inShop("GET", base + u"/statistics"_s, [book, now](DemoWorld&, DemoShop& shop, const Request&, qint64) {
        const qint64 t = now();
        // Cancelled calls count in the total only. Five calls with two completed give a total
        // duration of 16 seconds.
        int total = 0, scheduled = 0, completed = 0, failed = 0, seconds = 0;
        for (const auto& [id, m] : book->mailings) {
            if (m.shopId != shop.id) continue;
            for (qsizetype i = 0; i < m.calls.size(); ++i) {
                const DemoVoiceCallState s = voiceCallState(m, i, t);
                ++total;
                if (s.status == u"scheduled")
                    ++scheduled;
                else if (s.status == u"completed")
                    ++completed, seconds += 8;
                else if (s.status != u"cancelled")
                    ++failed;
            }
        }
        return Reply::json(200, Json{{"statistics",
                                      {{"total", total},
                                       {"scheduled", scheduled},
                                       {"completed", completed},
                                       {"failed", failed},
                                       {"total_duration", seconds}}}});
    });
    kit.inShop("GET", base + u"/speech-settings"_s, [book](DemoWorld&, DemoShop& shop, const Request&, qint64) {
        // Without settings the shop gets null, together with the options it can choose from.
        const auto it = book->speech.find(shop.id);
        return Reply::json(200, Json{{"speech_settings", it == book->speech.end() ? Json() : it->second},
                                     {"options", voiceSpeechOptions()}});
    });
    kit.inShop("PUT", base + u"/speech-settings"_s, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        // The role is compared without regard to case; other roles can read the settings but not
        // change them.
        if (shop.role.toUpper() != u"OWNER"_s)
            return demoMessage(r, 403, "Настройки меняет владелец", "Sozlamalarni do'kon egasi o'zgartiradi");
        const Json body = r.json();
        // A body without the field counts as null, and null clears the settings just as an empty
        // object does.
        const Json settings = body.is_object() && body.contains("speech_settings") ? body["speech_settings"] : Json();
        if (!settings.is_null() && !settings.is_object())
            return demoInvalid(r, "speech_settings", "Неверные настройки", "Sozlamalar noto'g'ri");
        // Clearing removes the entry rather than storing an empty one, so the next read answers
        // null.
        if (settings.is_null() || settings.empty())
            book->speech.erase(shop.id);
        else
            book->speech[shop.id] = settings;
        return Reply::json(200, Json{{"speech_settings", settings}});
    });
}

}  // namespace devserver
