#include "devserver/demo/ai_support.h"

#include "devserver/demo/ai_import.h"

#include "core/time/clock.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/sheet_reader.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"
#include "devserver/realtime_server.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QTimeZone>

#include <list>
#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

struct AiMessage {
    qint64 id = 0;
    std::string role;
    std::string content;
    Json actions = Json::array();
    Json charges = Json::array();
    std::string ratingToken;
    qint64 atMs = 0;
};

struct AiChat {
    QList<AiMessage> messages;
    qint64 unread = 0;
    std::optional<qint64> awaiting;
    QList<qint64> askedAtMs;
};

struct AiBook {
    QHash<qint64, AiChat> chats;
    qint64 nextId = 1;
    qint64 nextFile = 1;
    QHash<qint64, QString> fileNames;  // uploaded file id -> its name
    QHash<qint64, QByteArray> fileBytes;
    bool down = false;
    std::list<Timer> timers;  // queued answers; they go with the book
};

QString channelOf(qint64 userId) { return u"private-ai-support.user."_s + QString::number(userId); }

Json messageJson(const AiMessage& m) {
    Json j{{"id", m.id}, {"role", m.role}, {"content", m.content}};
    j["created_at"] = QDateTime::fromMSecsSinceEpoch(m.atMs, QTimeZone::utc()).toString(Qt::ISODate).toStdString();
    if (!m.ratingToken.empty()) j["rating_token"] = m.ratingToken;
    if (!m.actions.empty()) j["actions"] = m.actions;
    if (!m.charges.empty()) j["charges"] = m.charges;
    return j;
}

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

bool has(const QString& text, std::initializer_list<const char16_t*> words) {
    for (const char16_t* w : words)
        if (text.contains(QStringView(w), Qt::CaseInsensitive)) return true;
    return false;
}

// The scripted answer: text, actions and charges by keyword.
void answerFor(const QString& q, bool ru, AiMessage& m) {
    if (has(q, {u"qarz", u"долг"})) {
        m.content = ru ? "## **Долги**\nУ клиента **Алишер** долг *1 500 000* сум.\n---\n- Добавьте долг кнопкой ниже"
                       : "## **Qarzlar**\n**Alisher** mijozning qarzi *1 500 000* so'm.\n---\n- Quyidagi tugma bilan "
                         "qarz qo'shing";
        m.actions = Json::array({Json{{"type", "navigate"},
                                      {"action", "add_debt"},
                                      {"label", ru ? "Добавить долг" : "Qarz qo'shish"},
                                      {"params", {{"client_id", 1}, {"amount", 1500000}, {"name", "Alisher"}}}},
                                 Json{{"type", "navigate"},
                                      {"action", "open_client"},
                                      {"label", ru ? "Открыть клиента" : "Mijozni ochish"},
                                      {"params", {{"client_id", 1}}}}});
    } else if (has(q, {u"import", u"импорт", u"hujjat", u"документ"})) {
        m.content = ru ? "Я прочитал документ: **12** строк.\n* проверьте цены\n* подтвердите импорт"
                       : "Hujjatni o'qidim: **12** qator.\n* narxlarni tekshiring\n* importni tasdiqlang";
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
    m.actions = Json::array(
        {Json{{"type", "review_import"}, {"draft_id", 43}, {"label", ru ? "Открыть черновик" : "Qoralamani ochish"}}});
}

void notify(FakeServer& server, qint64 userId) {
    DemoShops* shops = DemoShops::of(server);
    if (RealtimeServer* realtime = shops ? shops->realtime() : nullptr)
        realtime->push(channelOf(userId), u"ai-support.messages.changed"_s, Json{{"user_id", userId}});
}

Reply ok(Json data) { return Reply::json(200, Json{{"success", true}, {"data", std::move(data)}}); }

}  // namespace

void installDemoAiSupport(DemoKit& kit) {
    auto book = std::make_shared<AiBook>();
    FakeServer* server = &kit.server();
    const auto now = [server] { return server->clock().nowMs(); };
    const auto down = [book] { return book->down; };

    kit.signedIn("POST", demoAiSupportSwitchRoute, [book](DemoWorld&, const Request& r, qint64) {
        const Json body = r.json();
        if (body.is_object() && body.contains("down") && body["down"].is_boolean())
            book->down = body["down"].get<bool>();
        return Reply::json(200, Json{{"down", book->down}});
    });

    kit.signedIn("GET", u"api/mobile/ai-support/messages"_s,
                 [book, now, down](DemoWorld&, const Request& r, qint64 user) {
                     if (down()) return Reply::empty(503);
                     AiChat& chat = chatOf(*book, user, now());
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

    kit.signedIn(
        "POST", u"api/mobile/ai-support"_s, [book, now, down, server](DemoWorld&, const Request& r, qint64 user) {
            if (down()) return Reply::empty(503);
            const Json body = r.json();
            const QString q = demoField(body, "message").trimmed();
            const bool ru = demoLanguage(r) == u"ru" || demoField(body, "language") == u"ru";
            if (q.isEmpty()) return demoInvalid(r, "message", "Введите вопрос", "Savolni kiriting");
            AiChat& chat = chatOf(*book, user, now());
            const qint64 t = now();
            chat.askedAtMs.removeIf([t](qint64 at) { return t - at >= 60'000; });
            AiMessage& question = add(*book, chat, "user", q.toStdString(), t);
            const qint64 questionId = question.id;
            if (chat.askedAtMs.size() >= demoAiQuestionsPerMinute)
                return Reply::json(429, Json{{"success", false},
                                             {"message", demoText(r, "Слишком много запросов", "Juda ko'p so'rov")},
                                             {"data", {{"user_message_id", questionId}}}});
            chat.askedAtMs.push_back(t);

            if (has(q, {u"operator", u"оператор"})) {
                add(*book, chat, "operator",
                    ru ? "Оператор подключится в течение дня." : "Operator kun davomida javob beradi.", t);
                AiMessage& a = add(*book, chat, "assistant",
                                   ru ? "Я передал вопрос оператору." : "Savolni operatorga yubordim.", t);
                return ok(Json{{"user_message_id", questionId},
                               {"assistant_message_id", a.id},
                               {"answer", a.content},
                               {"rating_token", a.ratingToken}});
            }
            if (has(q, {u"navbat", u"очеред", u"queue", u"hisobot", u"отчёт", u"отчет"})) {
                chat.awaiting = questionId;
                std::weak_ptr<AiBook> weak = book;
                book->timers.push_back(
                    server->clock().after(demoAiQueuedAnswerMs, [weak, user, questionId, ru, server] {
                        auto b = weak.lock();
                        if (!b) return;
                        AiChat& c = b->chats[user];
                        AiMessage& a = add(*b, c, "assistant",
                                           ru ? "## Отчёт готов\nПродажи за неделю: **12 400 000** сум."
                                              : "## Hisobot tayyor\nHaftalik savdo: **12 400 000** so'm.",
                                           server->clock().nowMs());
                        (void)a;
                        if (c.awaiting == questionId) c.awaiting.reset();
                        ++c.unread;
                        notify(*server, user);
                    }));
                return ok(Json{{"status", "queued"}, {"user_message_id", questionId}});
            }
            AiMessage& a = add(*book, chat, "assistant", {}, t);
            const qint64 fileId =
                body.contains("file_id") && body["file_id"].is_number_integer() ? body["file_id"].get<qint64>() : 0;
            const QString sheet = book->fileNames.value(fileId);
            const bool isSheet = sheet.endsWith(u".xlsx"_s, Qt::CaseInsensitive) ||
                                 sheet.endsWith(u".xls"_s, Qt::CaseInsensitive) ||
                                 sheet.endsWith(u".csv"_s, Qt::CaseInsensitive);
            DemoAiImports* imports = DemoAiImports::of(*server);
            if (body.contains("image_id") && body["image_id"].is_number_integer() && imports) {
                // A photo becomes a products draft, read once the user agrees to its price.
                imports->offerPhoto(r, user);
                aiSupportPhotoAnswer(ru, a);
            } else if (isSheet) {
                // A spreadsheet is read into the clients draft, whatever the question.
                const qsizetype rows = imports ? imports->offerSheet(r, user, sheet, book->fileBytes.value(fileId)) : 0;
                answerFor(u"import"_s, ru, a);
                if (rows > 0) {
                    const std::string n = std::to_string(rows);
                    a.content =
                        ru ? "Строк в таблице: **" + n + "**.\n* проверьте выделенные ячейки\n* подтвердите импорт"
                           : "Jadvaldagi qatorlar: **" + n +
                                 "**.\n* ajratilgan kataklarni tekshiring\n* importni tasdiqlang";
                } else if (imports) {
                    a.actions = Json::array();
                    a.charges = Json::array();
                    a.content = ru ? "Не удалось прочитать таблицу. Пришлите файл Excel или CSV с заголовками."
                                   : "Jadvalni o'qib bo'lmadi. Sarlavhali Excel yoki CSV fayl yuboring.";
                }
            } else {
                answerFor(q, ru, a);
            }
            return ok(Json{{"user_message_id", questionId},
                           {"assistant_message_id", a.id},
                           {"answer", a.content},
                           {"question", q.toStdString()},
                           {"rating_token", a.ratingToken},
                           {"actions", a.actions},
                           {"charges", a.charges}});
        });

    kit.signedIn("POST", u"api/mobile/ai-support/transcribe"_s, [down](DemoWorld&, const Request& r, qint64) {
        if (down()) return Reply::empty(503);
        return ok(
            Json{{"text", demoText(r, "Сколько мне должен Алишер?", "Alisher menga qancha qarz?")}, {"voice_id", 7}});
    });

    kit.signedIn("POST", u"api/mobile/ai-support/files"_s, [book, down](DemoWorld&, const Request& r, qint64) {
        if (down()) return Reply::empty(503);
        QString name;
        QByteArray bytes;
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
        if (!body.is_object() || !body.contains("rating_token"))
            return demoInvalid(r, "rating_token", "Нет токена", "Token yo'q");
        return Reply::json(200, Json{{"success", true}});
    });

    kit.signedIn("POST", u"api/mobile/ai-support/read"_s, [book, now, down](DemoWorld&, const Request&, qint64 user) {
        if (down()) return Reply::empty(503);
        chatOf(*book, user, now()).unread = 0;
        return ok(Json{{"unread_count", 0}});
    });

    kit.signedIn("GET", u"api/mobile/ai-support/unread"_s, [book, now, down](DemoWorld&, const Request&, qint64 user) {
        if (down()) return Reply::empty(503);
        const AiChat& chat = chatOf(*book, user, now());
        return ok(Json{{"unread_count", chat.unread}, {"channel", channelOf(user).toStdString()}});
    });
}

}  // namespace devserver
