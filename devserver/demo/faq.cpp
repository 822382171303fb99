/*
 * Serves a fixed set of questions and answers in Uzbek or Russian, as a list or one at a time, and
 * counts views. The three route handlers share one list through a shared pointer, so a view
 * counted by the POST shows in the next read. The counts are kept in that list and not in the
 * DemoWorld, so each install starts again from the seeded numbers.
 */
#include "devserver/demo/faq.h"

#include "devserver/demo/kit.h"

#include <QtCore/QList>

#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

// The texts point at string literals, which live as long as the program, so copying an entry is
// cheap and leaves no dangling pointer.
struct DemoFaq {
    qint64 id;
    const char* uzQ;
    const char* uzA;
    const char* ruQ;
    const char* ruA;
    // The seed rows leave this out and installDemoFaq fills it from the id, always below 150: id 3
    // gives 111, id 5 gives 185 % 150 = 35.
    qint64 views = 0;
};

// Ids must stay unique and above 0: the single route returns the first match, the counter raises
// every match, and 0 is what an unreadable id turns into.
QList<DemoFaq> seededFaqs() {
    return {
        {1, "Mijozni qanday qo'shaman?",
         "Mijozlar bo'limida **Qo'shish** tugmasini bosing va ism hamda telefonni kiriting.", "Как добавить клиента?",
         "В разделе клиентов нажмите **Добавить** и введите имя и телефон."},
        {2, "Qarzni qanday yozaman?", "Mijoz sahifasida \"Qarz qo'shish\"ni tanlang, summani kiriting va saqlang.",
         "Как записать долг?", "На странице клиента выберите «Добавить долг», введите сумму и сохраните."},
        {3, "Chekni qanday chop etaman?", "Sozlamalarda printerni tanlang, so'ng sotuvdan keyin chekni chop eting.",
         "Как распечатать чек?", "Выберите принтер в настройках, затем печатайте чек после продажи."},
        {4, "Internet bo'lmasa ishlaydimi?", "Yo'q, ma'lumotlar serverda saqlanadi va internet talab qilinadi.",
         "Работает ли без интернета?", "Нет, данные хранятся на сервере, нужен интернет."},
        {5, "Sotuvchini qanday qo'shaman?", "Do'kon sozlamalarida sotuvchini telefon raqami bilan taklif qiling.",
         "Как добавить продавца?", "В настройках магазина пригласите продавца по номеру телефона."},
        {6, "SMS xabarnoma qancha turadi?", "Narx tarif va xabar uzunligiga bog'liq; balans hamyonda ko'rinadi.",
         "Сколько стоит SMS-рассылка?", "Цена зависит от тарифа и длины сообщения; баланс виден в кошельке."},
        {7, "Omborga mahsulotni qanday kiritaman?",
         "Ombor bo'limida yangi mahsulot yarating yoki kirim hujjatini to'ldiring.", "Как добавить товар на склад?",
         "В разделе склада создайте новый товар или заполните приход."},
        {8, "Hamjamiyat nima?", "Hamjamiyat — tadbirkorlarning umumiy chat xonasi va bizneslar katalogi.",
         "Что такое сообщество?", "Сообщество — общий чат предпринимателей и каталог бизнесов."},
    };
}

// The id doubles as the order, so renumbering an entry also moves it. Any language other than
// Russian is answered and labelled as "uz".
Json faqJson(const DemoFaq& f, bool ru) {
    return Json{{"id", f.id},
                {"question", ru ? f.ruQ : f.uzQ},
                {"answer", ru ? f.ruA : f.uzA},
                {"language", ru ? "ru" : "uz"},
                {"order", f.id},
                {"mobile_view_count", f.views},
                {"created_at", "2026-01-01T09:00:00Z"}};
}

}  // namespace

void installDemoFaq(DemoKit& kit) {
    auto faqs = std::make_shared<QList<DemoFaq>>(seededFaqs());
    // Some entries were read before.
    for (DemoFaq& f : *faqs) f.views = (f.id * 37) % 150;
    kit.signedIn("GET", u"api/mobile/faqs"_s, [faqs](DemoWorld&, const Request& r, qint64) {
        // Only the exact value "ru" selects Russian here; a missing or different value gives
        // Uzbek. The single route asks demoLanguage instead.
        const bool ru = r.queryValue(u"language"_s) == u"ru";
        // Starts as an array so that an empty list would be sent as [] and not as null.
        Json list = Json::array();
        for (const DemoFaq& f : *faqs) list.push_back(faqJson(f, ru));
        return Reply::json(200, Json{{"success", true}, {"data", list}});
    });
    kit.signedIn("GET", u"api/mobile/faqs/{id}"_s, [faqs](DemoWorld&, const Request& r, qint64) {
        // Text that is not a number becomes 0, which matches no entry and so ends in the 404
        // below.
        const qint64 id = r.params.value(u"id"_s).toLongLong();
        for (const DemoFaq& f : *faqs)
            if (f.id == id)
                return Reply::json(200, Json{{"success", true}, {"data", faqJson(f, demoLanguage(r) == u"ru")}});
        return demoMessage(r, 404, "Вопрос не найден", "Savol topilmadi");
    });
    kit.signedIn("POST", u"api/mobile/faqs/{id}/increase-mobile-view-count"_s,
                 [faqs](DemoWorld&, const Request& r, qint64) {
                     const qint64 id = r.params.value(u"id"_s).toLongLong();
                     for (DemoFaq& f : *faqs)
                         if (f.id == id) ++f.views;
                     // The reply does not depend on a match: an unknown id changes no count and
                     // still gets success.
                     return Reply::json(200, Json{{"success", true}});
                 });
}

}  // namespace devserver
