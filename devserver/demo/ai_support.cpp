/*
 * Runs the demo assistant's chat over HTTP routes that share one book of chats and uploaded files.
 * A question within the rate limit takes one of three ways: a note from the operator, a queued
 * report that a clock timer delivers later, or an answer written straight into a fresh assistant
 * message. Photos and spreadsheets go to the import drafts; other questions are tried against the
 * shop's ledger first and the keyword texts last. The book is saved to the world as JSON and read
 * back in place, after which the timers of answers still awaited have to be armed again.
 */
#include "devserver/demo/ai_support.h"

#include "devserver/demo/ai_import.h"
#include "devserver/demo/ai_support_answers.h"

#include "core/time/clock.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/sheet_reader.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"
#include "devserver/realtime_server.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QTimeZone>

#include <algorithm>
#include <list>
#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

// One line of a chat. The field order matters: readAiBook fills this struct by position, and role
// and content, like actions and charges, share a type, so swapping two of them would still compile
// and mix up restored chats.
struct AiMessage {
    qint64 id = 0;
    std::string role;
    std::string content;
    Json actions = Json::array();
    Json charges = Json::array();
    // Set by add for the "assistant" role alone; it stays empty for user and operator messages,
    // and messageJson then leaves the key out.
    std::string ratingToken;
    qint64 atMs = 0;
};

struct AiChat {
    QList<AiMessage> messages;
    qint64 unread = 0;
    // Id of the user's question whose queued answer is still due, empty when none is. There is one
    // slot per chat, so a newer queued question replaces the older one.
    std::optional<qint64> awaiting;
    bool awaitingRu = false;  // the language the awaited answer is given in
    qint64 awaitedAtMs = 0;   // when it is due
    // Times of the accepted questions of the last minute, for the rate limit. Refused questions
    // are not entered here.
    QList<qint64> askedAtMs;
};

struct AiBook {
    QHash<qint64, AiChat> chats;
    // One counter serves all users' chats, so ids rise within a chat but may skip numbers. The
    // after_id filter and the rating tokens both build on ids never being reused.
    qint64 nextId = 1;
    // Starts at 1, which leaves 0 free to mean "no file" in answerAtOnce.
    qint64 nextFile = 1;
    QHash<qint64, QString> fileNames;  // uploaded file id -> its name
    // Holds the same keys as fileNames: aiBookJson walks the names alone, so bytes stored without
    // a name would not be saved.
    QHash<qint64, QByteArray> fileBytes;
    bool down = false;
    std::list<Timer> timers;  // queued answers; they go with the book
};

// The chat speaks of one shop: the questions name none, so it is the demo account's own.
constexpr qint64 aiShopId = demoOwnedShopId;

// Both the pushed events and the channel name told to the client come from here, so the two stay
// equal. User 7 gets "private-ai-support.user.7".
QString channelOf(qint64 userId) { return u"private-ai-support.user."_s + QString::number(userId); }

Json messageJson(const AiMessage& m) {
    Json j{{"id", m.id}, {"role", m.role}, {"content", m.content}};
    // Qt::ISODate keeps whole seconds, so messages added within the same second show the same
    // time; their order is given by id.
    j["created_at"] = QDateTime::fromMSecsSinceEpoch(m.atMs, QTimeZone::utc()).toString(Qt::ISODate).toStdString();
    if (!m.ratingToken.empty()) j["rating_token"] = m.ratingToken;
    if (!m.actions.empty()) j["actions"] = m.actions;
    if (!m.charges.empty()) j["charges"] = m.charges;
    return j;
}

// Gives the message its id and, for an assistant, a token made from that id: message 12 gets
// "rt-12". The returned reference points into chat.messages and may dangle after the next add to
// the same chat, so callers copy what they need or finish with it first.
AiMessage& add(AiBook& book, AiChat& chat, std::string role, std::string content, qint64 atMs) {
    AiMessage m;
    m.id = book.nextId++;
    m.role = std::move(role);
    m.content = std::move(content);
    m.atMs = atMs;
    if (m.role == "assistant") m.ratingToken = "rt-" + std::to_string(m.id);
    chat.messages.push_back(std::move(m));
    return chat.messages.last();
}

// Finds the user's chat or starts it with two greetings, which is why a new chat has 2 unread.
// Callers that serve a GET must save the book themselves when this creates a chat.
AiChat& chatOf(AiBook& book, qint64 userId, qint64 nowMs) {
    auto it = book.chats.find(userId);
    if (it != book.chats.end()) return *it;
    AiChat& chat = book.chats[userId];
    add(book, chat, "assistant",
        "Salom! Men **Bexlora** yordamchisiman.\n- qarzlar haqida so'rang\n- *import* uchun hujjat yuboring", nowMs);
    add(book, chat, "operator", "Assalomu alaykum! Savollaringiz bo'lsa, shu yerda yozing.", nowMs);
    chat.unread = 2;
    return chat;
}

// Matches parts of words, ignoring case, so a stem is enough: u"yukla" is found in "Yuklash". This
// also means that one question can match several lists, and the order of the checks decides.
bool has(const QString& text, std::initializer_list<const char16_t*> words) {
    for (const char16_t* w : words)
        if (text.contains(QStringView(w), Qt::CaseInsensitive)) return true;
    return false;
}

bool aiEndsWithAny(const QString& name, std::initializer_list<const char16_t*> suffixes) {
    for (const char16_t* s : suffixes)
        if (name.endsWith(QStringView(s), Qt::CaseInsensitive)) return true;
    return false;
}

// The scripted answer: text, actions and charges by keyword.
// An import question points at the clients draft waiting, of that many rows.
void answerFor(const QString& q, bool ru, qsizetype importRows, AiMessage& m) {
    // The first matching branch wins, so the order is part of the behaviour. "Mijozlar ro'yxati"
    // holds both u"ro'yxat" and u"mijoz" and gets the list import, because that branch stands
    // before the one for a single client.
    if (has(q, {u"import", u"импорт", u"hujjat", u"документ"})) {
        const std::string n = std::to_string(importRows);
        m.content = ru ? "Я прочитал документ: **" + n + "** строк.\n* проверьте данные\n* подтвердите импорт"
                       : "Hujjatni o'qidim: **" + n + "** qator.\n* ma'lumotlarni tekshiring\n* importni tasdiqlang";
        // Json::array is spelled out because braces round a single object do not reliably make a
        // one-element array in this JSON library; the client is to get a list even for one action.
        m.actions = Json::array({Json{
            {"type", "review_import"}, {"draft_id", 42}, {"label", ru ? "Проверить импорт" : "Importni ko'rish"}}});
        m.charges = Json::array(
            {Json{{"feature", "ai_invoice_scan"}, {"source", "quota"}, {"units", 2}, {"quota_left", 8}},
             Json{
                 {"feature", "ai_import"}, {"source", "wallet"}, {"units", 1}, {"amount", 1500}, {"currency", "UZS"}}});
    } else if (has(q, {u"mahsulot", u"товар"})) {
        m.content = ru ? "Новый товар: **Чай зелёный**, цена *25 000* сум."
                       : "Yangi mahsulot: **Ko'k choy**, narxi *25 000* so'm.";
        m.actions = Json::array({Json{{"type", "navigate"},
                                      {"action", "create_product"},
                                      {"label", ru ? "Добавить товар" : "Mahsulot qo'shish"},
                                      {"params", {{"name", ru ? "Чай зелёный" : "Ko'k choy"}, {"price", "25 000"}}}}});
    } else if (has(q, {u"ta'minotchi", u"поставщик"})) {
        m.content =
            ru ? "Поставщика можно добавить с именем и телефоном." : "Ta'minotchini ismi va telefoni bilan qo'shing.";
        // The phone goes out as a JSON number too large for 32 bits, while the price in the
        // product action is a string with a space in it.
        m.actions = Json::array({Json{{"type", "navigate"},
                                      {"action", "create_supplier"},
                                      {"label", ru ? "Добавить поставщика" : "Ta'minotchi qo'shish"},
                                      {"params", {{"name", "Baraka Savdo"}, {"phone", 998901112233}}}}});
    } else if (has(q, {u"ro'yxat", u"список"})) {
        m.content = ru ? "Клиентов можно загрузить из таблицы Excel." : "Mijozlarni Excel jadvalidan yuklash mumkin.";
        m.actions = Json::array({Json{{"type", "navigate"},
                                      {"action", "import_clients"},
                                      {"label", ru ? "Импорт клиентов" : "Mijozlarni import qilish"}}});
    } else if (has(q, {u"mijoz", u"клиент"})) {
        m.content =
            ru ? "Новый клиент добавляется в разделе **Клиенты**." : "Yangi mijoz **Mijozlar** bo'limida qo'shiladi.";
        m.actions = Json::array({Json{
            {"type", "navigate"}, {"action", "create_client"}, {"label", ru ? "Добавить клиента" : "Mijoz qo'shish"}}});
    } else if (has(q, {u"skan", u"скан"})) {
        m.content = ru ? "Чек прочитан." : "Chek o'qildi.";
        m.charges = Json::array({Json{{"feature", "ai_scan"}, {"source", "first_free"}}});
    } else {
        m.content = ru ? "Я помогу с долгами, клиентами и импортом. Спросите, например: *как добавить долг?*"
                       : "Qarzlar, mijozlar va import bo'yicha yordam beraman. Masalan: *qarz qanday qo'shiladi?*";
    }
}

void aiSupportPhotoAnswer(bool ru, AiMessage& m) {
    m.content = ru ? "На фото товары. Прочитаю их за **1 500** сум — откройте черновик."
                   : "Rasmda mahsulotlar bor. Ularni **1 500** so'mga o'qib beraman — qoralamani oching.";
    // Points at draft 43, while the clients import in answerFor uses 42. The price is only named
    // in the text; charges stay empty.
    m.actions = Json::array(
        {Json{{"type", "review_import"}, {"draft_id", 43}, {"label", ru ? "Открыть черновик" : "Qoralamani ochish"}}});
}

// The event carries the user id and not the message itself. Without shops or a realtime server
// nothing is pushed, and the answer is still there for the next GET.
void notify(FakeServer& server, qint64 userId) {
    DemoShops* shops = DemoShops::of(server);
    if (RealtimeServer* realtime = shops ? shops->realtime() : nullptr)
        realtime->push(channelOf(userId), u"ai-support.messages.changed"_s, Json{{"user_id", userId}});
}

Reply ok(Json data) { return Reply::json(200, Json{{"success", true}, {"data", std::move(data)}}); }

// What the chat's routes share: the book, the server's clock and realtime, and the world whose
// records the answers are worked out from.
struct AiSupportContext {
    // Left null in the copy a timer holds, so code reached from a timer must put a locked book in
    // before using the context.
    std::shared_ptr<AiBook> book;
    FakeServer* server = nullptr;
    // Weak, so that the copies of this context held by routes and timers do not keep the world
    // alive.
    std::weak_ptr<DemoWorld> world;
    qint64 now() const { return server->clock().nowMs(); }
};

const QString keptAiBook = u"ai_support"_s;

// The book's records as the world keeps them: the switch and the timers are not records.
Json aiBookJson(const AiBook& b) {
    // By user and by file id: the same book gives the same text.
    QList<qint64> users = b.chats.keys();
    std::sort(users.begin(), users.end());
    Json chats = Json::array();
    for (qint64 user : users) {
        const auto it = b.chats.constFind(user);
        Json messages = Json::array();
        for (const AiMessage& m : it->messages)
            messages.push_back(Json{{"id", m.id},
                                    {"role", m.role},
                                    {"content", m.content},
                                    {"actions", m.actions},
                                    {"charges", m.charges},
                                    {"rating_token", m.ratingToken},
                                    {"at", m.atMs}});
        // Saving these times keeps the rate limit in force across a restore.
        Json asked = Json::array();
        for (qint64 at : it->askedAtMs) asked.push_back(at);
        chats.push_back(Json{{"user", user},
                             {"unread", it->unread},
                             {"awaiting", it->awaiting ? Json(*it->awaiting) : Json(nullptr)},
                             {"awaiting_ru", it->awaitingRu},
                             {"awaited_at", it->awaitedAtMs},
                             {"asked_at", asked},
                             {"messages", messages}});
    }
    QList<qint64> fileIds = b.fileNames.keys();
    std::sort(fileIds.begin(), fileIds.end());
    Json files = Json::array();
    // File bytes are stored as base64 because JSON strings must be valid UTF-8, which the bytes of
    // a photo or a workbook are not.
    for (qint64 id : fileIds)
        files.push_back(Json{{"id", id},
                             {"name", b.fileNames.value(id).toStdString()},
                             {"bytes", b.fileBytes.value(id).toBase64().toStdString()}});
    return Json{{"chats", chats}, {"files", files}, {"next_id", b.nextId}, {"next_file", b.nextFile}};
}

// Builds a whole new book and swaps it in at the end. A missing key or a wrong type throws on the
// way, and b then keeps its old content. Assigning into b rather than replacing the shared pointer
// lets the routes go on using the same book. The caller arms the timers afterwards.
void readAiBook(AiBook& b, const Json& j) {
    AiBook next;
    for (const Json& c : j.at("chats")) {
        AiChat chat;
        for (const Json& m : c.at("messages"))
            chat.messages.push_back(AiMessage{m.at("id").get<qint64>(), m.at("role").get<std::string>(),
                                              m.at("content").get<std::string>(), m.at("actions"), m.at("charges"),
                                              m.at("rating_token").get<std::string>(), m.at("at").get<qint64>()});
        chat.unread = c.at("unread").get<qint64>();
        if (!c.at("awaiting").is_null()) chat.awaiting = c.at("awaiting").get<qint64>();
        chat.awaitingRu = c.at("awaiting_ru").get<bool>();
        chat.awaitedAtMs = c.at("awaited_at").get<qint64>();
        for (const Json& at : c.at("asked_at")) chat.askedAtMs.push_back(at.get<qint64>());
        next.chats.insert(c.at("user").get<qint64>(), std::move(chat));
    }
    for (const Json& f : j.at("files")) {
        const qint64 id = f.at("id").get<qint64>();
        next.fileNames.insert(id, QString::fromStdString(f.at("name").get<std::string>()));
        next.fileBytes.insert(id, QByteArray::fromBase64(QByteArray::fromStdString(f.at("bytes").get<std::string>())));
    }
    next.nextId = j.at("next_id").get<qint64>();
    next.nextFile = j.at("next_file").get<qint64>();
    // The switch is not in the record, so without this line a restore would turn it off.
    next.down = b.down;
    b = std::move(next);  // the old timers end with the old book
}

// Changes made outside a write (a first look at the chat, a queued answer) are kept at once:
// the world gathers its parts only after writes.
void keepAiBookNow(const AiSupportContext& ctx) {
    // Writes under the same key as the world's own part, so the newer text replaces the older.
    // Does nothing once the world is gone.
    if (auto w = ctx.world.lock()) w->kept.insert(keptAiBook, QByteArray::fromStdString(aiBookJson(*ctx.book).dump()));
}

// The awaited answer of the user's chat, given when it is due: the week's sales as the records
// hold them then.
void armAiAnswer(const AiSupportContext& ctx, qint64 user) {
    const AiChat& chat = ctx.book->chats[user];
    if (!chat.awaiting) return;
    const qint64 questionId = *chat.awaiting;
    // The timer belongs to the book, so a strong pointer in its callback would be a cycle that
    // keeps both alive.
    std::weak_ptr<AiBook> weak = ctx.book;
    AiSupportContext later{nullptr, ctx.server, ctx.world};
    // The delay is counted from the due time, not from now, so a restore does not start the wait
    // afresh. An answer due at 108'000 and armed at 103'000 waits 5'000 ms; armed at 200'000, it
    // is overdue and the delay is 0 instead of negative.
    ctx.book->timers.push_back(
        ctx.server->clock().after(std::max<qint64>(0, chat.awaitedAtMs - ctx.now()), [weak, later, user, questionId] {
            auto b = weak.lock();
            auto w = later.world.lock();
            if (!b || !w) return;
            AiChat& c = b->chats[user];
            // A later queued question has taken the slot, or the answer was already given. Of two
            // reports asked for 3 s apart, only the second is answered, by its own timer.
            if (c.awaiting != questionId) return;
            // The clock runs in milliseconds and the sales are asked for in seconds, hence the
            // division.
            add(*b, c, "assistant", aiWeeklySales(*w, aiShopId, later.now() / 1000, c.awaitingRu), later.now());
            c.awaiting.reset();
            ++c.unread;
            // Saved before the event goes out, so whoever reacts to it finds the answer already
            // kept. The context is built anew because the book in `later` is null.
            keepAiBookNow(AiSupportContext{b, later.server, later.world});
            notify(*later.server, user);
        }));
}

// The answer to a question that is answered at once.
void answerAtOnce(const AiSupportContext& ctx, DemoWorld& w, const Request& r, qint64 user, const QString& q, bool ru,
                  AiMessage& a) {
    // Fills the message `a`, which already sits in the chat; nothing here may add to that chat, or
    // the reference could dangle. Files are tried before words, and the ledger before the set
    // answers.
    AiBook* book = ctx.book.get();
    FakeServer* server = ctx.server;
    const Json body = r.json();
    const qint64 fileId =
        body.contains("file_id") && body["file_id"].is_number_integer() ? body["file_id"].get<qint64>() : 0;
    // An absent or unknown id gives an empty name, which ends with none of the suffixes, so the
    // question is then judged by its words.
    const QString file = book->fileNames.value(fileId);
    const bool isSheet = aiEndsWithAny(file, {u".xlsx", u".xls", u".csv"});
    // A photo comes as an image, or as a file when the user picked it among files.
    const bool isPhoto = (body.contains("image_id") && body["image_id"].is_number_integer()) ||
                         aiEndsWithAny(file, {u".jpg", u".jpeg", u".png", u".webp", u".heic", u".heif"});
    const bool aboutProducts = has(q, {u"mahsulot", u"товар", u"product"});
    const bool importing = has(q, {u"import", u"импорт", u"yukla", u"загруз"});
    DemoAiImports* imports = DemoAiImports::of(*server);
    if (isPhoto && imports) {
        // A photo becomes a products draft, read once the user agrees to its price.
        imports->offerPhoto(r, user);
        aiSupportPhotoAnswer(ru, a);
    } else if (isSheet) {
        // A spreadsheet is read into the clients draft, whatever the question.
        const qsizetype rows = imports ? imports->offerSheet(r, user, file, book->fileBytes.value(fileId)) : 0;
        // The fixed word u"import" forces the import branch, which sets the review action and the
        // charges along with the text. With rows read, only the text is replaced below; with none,
        // the action and charges are cleared too, so a table that could not be read costs nothing
        // and offers no draft.
        answerFor(u"import"_s, ru, rows, a);
        if (rows > 0) {
            const std::string n = std::to_string(rows);
            a.content =
                ru ? "Строк в таблице: **" + n + "**.\n* проверьте выделенные ячейки\n* подтвердите импорт"
                   : "Jadvaldagi qatorlar: **" + n + "**.\n* ajratilgan kataklarni tekshiring\n* importni tasdiqlang";
        } else if (imports) {
            a.actions = Json::array();
            a.charges = Json::array();
            a.content = ru ? "Не удалось прочитать таблицу. Пришлите файл Excel или CSV с заголовками."
                           : "Jadvalni o'qib bo'lmadi. Sarlavhali Excel yoki CSV fayl yuboring.";
        }
    } else if (aboutProducts && importing) {
        // Products are read from a photo of them; the clients draft is no answer to this.
        a.content = ru ? "Пришлите фото товаров или полки — я подготовлю черновик импорта."
                       : "Mahsulotlar yoki peshtaxta rasmini yuboring — import qoralamasini tayyorlayman.";
    } else if (std::optional<AiLedgerAnswer> fromLedger = aiLedgerAnswer(w, aiShopId, q, ru)) {
        a.content = std::move(fromLedger->content);
        a.actions = std::move(fromLedger->actions);
    } else {
        // A typed import question reads no file, so the number told is that of the rows now in the
        // user's clients draft, or 0 without an importer.
        const qsizetype rows = imports ? imports->rowCount(r, user, QString::fromLatin1(demoAiImportDraftId)) : 0;
        answerFor(q, ru, rows, a);
    }
}

Reply askAi(const AiSupportContext& ctx, DemoWorld& w, const Request& r, qint64 user) {
    if (ctx.book->down) return Reply::empty(503);
    AiBook& book = *ctx.book;
    const Json body = r.json();
    const QString q = demoField(body, "message").trimmed();
    // Either sign of Russian is enough; a different language in the body does not override a
    // Russian request. Everything else is answered in Uzbek.
    const bool ru = demoLanguage(r) == u"ru" || demoField(body, "language") == u"ru";
    // Checked before chatOf, so an empty question, or one of spaces only, leaves no chat and no
    // message behind.
    if (q.isEmpty()) return demoInvalid(r, "message", "Введите вопрос", "Savolni kiriting");
    const qint64 t = ctx.now();
    AiChat& chat = chatOf(book, user, t);
    // A sliding window: a question leaves it exactly 60 s after it was asked. With five asked at
    // 0, 1, 2, 3 and 4 s, a sixth at 30 s is refused, and one at 60 s passes because four remain.
    chat.askedAtMs.removeIf([t](qint64 at) { return t - at >= 60'000; });
    // Stored before the limit is checked, so a refused question still appears in the chat and the
    // 429 can name its id. The id is copied at once, since later adds may move the messages.
    const qint64 questionId = add(book, chat, "user", q.toStdString(), t).id;
    if (chat.askedAtMs.size() >= demoAiQuestionsPerMinute)
        return Reply::json(429, Json{{"success", false},
                                     {"message", demoText(r, "Слишком много запросов", "Juda ko'p so'rov")},
                                     {"data", {{"user_message_id", questionId}}}});
    chat.askedAtMs.push_back(t);

    // Tested before the report words, so a question with both goes to the operator and nothing is
    // queued.
    if (has(q, {u"operator", u"оператор"})) {
        add(book, chat, "operator", ru ? "Оператор подключится в течение дня." : "Operator kun davomida javob beradi.",
            t);
        AiMessage& a =
            add(book, chat, "assistant", ru ? "Я передал вопрос оператору." : "Savolni operatorga yubordim.", t);
        return ok(Json{{"user_message_id", questionId},
                       {"assistant_message_id", a.id},
                       {"answer", a.content},
                       {"rating_token", a.ratingToken}});
    }
    if (has(q, {u"navbat", u"очеред", u"queue", u"hisobot", u"отчёт", u"отчет"})) {
        // All three fields must be set before the timer is armed, as armAiAnswer reads the
        // question id and the due time from the chat. Asked at 100'000, the answer is due at
        // 108'000.
        chat.awaiting = questionId;
        chat.awaitingRu = ru;
        chat.awaitedAtMs = t + demoAiQueuedAnswerMs;
        armAiAnswer(ctx, user);
        return ok(Json{{"status", "queued"}, {"user_message_id", questionId}});
    }
    // Added empty to get its id and token, then filled in place. Answers returned with the request
    // do not raise the unread count; the queued one does.
    AiMessage& a = add(book, chat, "assistant", {}, t);
    answerAtOnce(ctx, w, r, user, q, ru, a);
    return ok(Json{{"user_message_id", questionId},
                   {"assistant_message_id", a.id},
                   {"answer", a.content},
                   {"question", q.toStdString()},
                   {"rating_token", a.ratingToken},
                   {"actions", a.actions},
                   {"charges", a.charges}});
}

}  // namespace

void installDemoAiSupport(DemoKit& kit) {
    auto book = std::make_shared<AiBook>();
    FakeServer* server = &kit.server();
    const AiSupportContext ctx{book, server, kit.shared()};
    const auto now = [server] { return server->clock().nowMs(); };
    const auto down = [book] { return book->down; };
    kit.world().keepPart(
        keptAiBook, [book] { return aiBookJson(*book); },
        [ctx](const Json& j) {
            readAiBook(*ctx.book, j);
            for (qint64 user : ctx.book->chats.keys()) armAiAnswer(ctx, user);
        });

    // Does not look at the switch itself, so the assistant can be turned on again. A body without
    // a boolean "down" changes nothing and just reports the state.
    kit.signedIn("POST", demoAiSupportSwitchRoute, [book](DemoWorld&, const Request& r, qint64) {
        const Json body = r.json();
        if (body.is_object() && body.contains("down") && body["down"].is_boolean())
            book->down = body["down"].get<bool>();
        return Reply::json(200, Json{{"down", book->down}});
    });

    kit.signedIn("GET", u"api/mobile/ai-support/messages"_s, [ctx](DemoWorld&, const Request& r, qint64 user) {
        if (ctx.book->down) return Reply::empty(503);
        // Asked before chatOf, which creates the chat and would make the answer false every time.
        const bool first = !ctx.book->chats.contains(user);
        AiChat& chat = chatOf(*ctx.book, user, ctx.now());
        if (first) keepAiBookNow(ctx);
        // Without after_id, or with one that is not a number, this is 0, and as ids start at 1 the
        // whole chat is sent. Reading the list does not clear the unread count.
        const qint64 after = r.queryValue(u"after_id"_s).toLongLong();
        Json list = Json::array();
        for (const AiMessage& m : chat.messages)
            if (m.id > after) list.push_back(messageJson(m));
        Json data{{"channel", channelOf(user).toStdString()},
                  {"capabilities", {{"files", user == demoUserId}, {"actions", user == demoUserId}}},
                  {"messages", std::move(list)}};
        data["awaiting_reply_to"] = chat.awaiting ? Json(*chat.awaiting) : Json(nullptr);
        return ok(std::move(data));
    });

    kit.signedIn("POST", u"api/mobile/ai-support"_s,
                 [ctx](DemoWorld& w, const Request& r, qint64 user) { return askAi(ctx, w, r, user); });

    kit.signedIn("POST", u"api/mobile/ai-support/transcribe"_s, [down](DemoWorld&, const Request& r, qint64) {
        if (down()) return Reply::empty(503);
        return ok(
            Json{{"text", demoText(r, "Сколько мне должен Алишер?", "Alisher menga qancha qarz?")}, {"voice_id", 7}});
    });

    kit.signedIn("POST", u"api/mobile/ai-support/files"_s, [book, down](DemoWorld&, const Request& r, qint64) {
        if (down()) return Reply::empty(503);
        QString name;
        QByteArray bytes;
        // If several parts are named "file", the last one is kept. With none, an id is still given
        // out, for an empty name and no bytes.
        for (const DemoFormPart& p : demoFormParts(r.header("Content-Type"), r.body))
            if (p.name == u"file"_s) {
                name = p.fileName;
                bytes = p.data;
            }
        const qint64 id = book->nextFile++;
        book->fileNames.insert(id, name);
        book->fileBytes.insert(id, bytes);
        return ok(Json{{"file_id", id}, {"name", name.toStdString()}});
    });

    kit.signedIn("POST", u"api/mobile/ai-support/ratings"_s, [down](DemoWorld&, const Request& r, qint64) {
        if (down()) return Reply::empty(503);
        const Json body = r.json();
        // Only the presence of the token is checked; the rating is not stored.
        if (!body.is_object() || !body.contains("rating_token"))
            return demoInvalid(r, "rating_token", "Нет токена", "Token yo'q");
        return Reply::json(200, Json{{"success", true}});
    });

    kit.signedIn("POST", u"api/mobile/ai-support/read"_s, [book, now, down](DemoWorld&, const Request&, qint64 user) {
        if (down()) return Reply::empty(503);
        // For a user without a chat this creates the greetings and counts them as read. It needs
        // no keepAiBookNow, because the world gathers its parts after a write such as this.
        chatOf(*book, user, now()).unread = 0;
        return ok(Json{{"unread_count", 0}});
    });

    kit.signedIn("GET", u"api/mobile/ai-support/unread"_s, [ctx](DemoWorld&, const Request&, qint64 user) {
        if (ctx.book->down) return Reply::empty(503);
        // Polling the count can be a user's first call. It then creates the chat, reports 2 for
        // the greetings and saves the book, since a GET is no write.
        const bool first = !ctx.book->chats.contains(user);
        const AiChat& chat = chatOf(*ctx.book, user, ctx.now());
        if (first) keepAiBookNow(ctx);
        return ok(Json{{"unread_count", chat.unread}, {"channel", channelOf(user).toStdString()}});
    });
}

}  // namespace devserver
