/*
 * Holds the release notes and turns a note's key into text in the current language. The list
 * stores only keys and dates; title, summary, bullets and links are worked out when asked for, so
 * a language switch shows up on the next call. Keys with a number from 6 on take their title and
 * summary from the notifications text table, and from 8 on their bullets too, while older notes
 * have their texts here. A new note therefore needs an entry in the list and its texts in the
 * table.
 */
#include "features/notifications/data/news_items.h"

#include "core/config/env.h"
#include "core/config/telegram_bot.h"
#include "features/notifications/notifications_texts.h"
#include "shared/l10n/l10n.h"

#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

namespace notifications {

namespace {

// Starts with a space because it is appended straight after a title.
const QString rocket = u" 🚀"_s;

// Entries from news_title_6 on keep their texts in the table.
int tableNumber(const QString& key) {
    // The trailing underscore matters: "news_title" and "news_title2" don't have it, so they give
    // 0 and use the texts in this file.
    if (!key.startsWith(u"news_title_")) return 0;
    // The prefix is 11 characters long, so "news_title_12" leaves "12" and gives 12.
    // "news_title_5" gives 5, which is below the limit and becomes 0, and a tail that is not a
    // number also becomes 0. Callers read 0 as "not in the table".
    const int n = key.mid(11).toInt();
    return n >= 6 ? n : 0;
}

// Takes Uzbek first, like the pairs in this file, and swaps the two for l10n::tr, which takes
// Russian first. Mixing up the orders compiles but shows the wrong language.
QString pick(QStringView uz, QStringView ru) { return l10n::tr(ru, uz); }

QString clientBotHandle() { return Env::clientBotHandle(); }
// Adds the "@" to a bare user name, so the result can be shown as a handle; botUrl takes it off
// again.
QString ownerBotHandle() { return u'@' + telegrambot::ownerBotUsername(); }
// Accepts a handle with or without the leading "@" and joins the bare name to the web host with a
// slash, so "@name" ends in "/name".
QString botUrl(const QString& handle) {
    QString name = handle;
    if (name.startsWith(u'@')) name.remove(0, 1);
    return telegrambot::webHost() + u'/' + name;
}

}  // namespace

// Picks the language at the time of the call, so a label that was already fetched must be fetched
// again after a switch.
QString NewsLink::label() const { return l10n::isRussian() ? ru : uz; }

QString NewsItem::title() const {
    // The table is asked first; 0 is false, so older keys fall through to the comparisons below.
    if (const int n = tableNumber(key)) return notifications_texts::newsTitle(n);
    if (key == u"news_title_5")
        return pick(u"Bexlora mijozlar uchun yangiliklar tayyorladi 🚀", u"Bexlora сделал новинки для клиентов 🚀");
    if (key == u"news_title_4")
        return pick(u"Bexlorada yangi imkoniyatlar qo'shildi", u"В Bexlora добавлены новые возможности") + rocket;
    if (key == u"news_title_3")
        return pick(u"Bexlorada endi multi-valyuta bor", u"Теперь в Bexlora есть мультивалютность") + rocket;
    if (key == u"news_title")
        return pick(u"Bexlora bilan biznesdagi qarz boshqaruvi osonlashdi!",
                    u"Управление долгом в бизнесе стало проще с Bexlora!") +
               rocket;
    if (key == u"news_title2")
        return pick(u"Bexlora yanada tezlashdi va eslatmalarni qo'shdi!",
                    u"Управление долгом в бизнесе стало проще с Bexlora!") +
               rocket;
    // An unknown key is returned as its own title, so the note still has something to show.
    // Summary, bullets and links come back empty in that case.
    return key;
}

QString NewsItem::summary() const {
    // The same split as in title(): numbers from 6 on are read from the table, the rest below.
    if (const int n = tableNumber(key)) return notifications_texts::newsContent(n);
    if (key == u"news_title_5")
        return pick(u"Sizga yangi funksiyalar va yaxshilanishlarni taqdim etishdan mamnunmiz",
                    u"Мы рады представить вам новые функции и улучшения");
    if (key == u"news_title_4")
        return pick(u"Dasturimiz yanada kuchliroq va qulay bo'lishi uchun bir qancha yangiliklar qo'shildi",
                    u"Отдельные номера для каждого бизнеса, бот для должников, значения .00 и отчёты между клиентами.");
    if (key == u"news_title_3")
        return pick(u"Siz endi USD va UZS valyutalarida ham oldi-berdi yozib borishingiz mumkin.",
                    u"Теперь вы можете регистрировать покупки и продажи как в USD, так и в UZS.");
    if (key == u"news_title")
        return pick(
            u"Foydalanuvchilarimizning fikrlarini o'rganib chiqib, qarz boshqaruvi uchun maxsus dastur ishlab chiqdik",
            u"Изучив мнения наших пользователей, мы разработали специальную программу для управления долгом.");
    if (key == u"news_title2") return pick(u"Endi siz dastur orqali:", u"Теперь вы можете через приложения:");
    return QString();
}

QStringList NewsItem::bullets() const {
    // The limit is 8 here, not 6: notes 6 and 7 have their title and summary in the table but
    // their bullets below. The table keeps bullets as one text, which newsLines cuts into lines.
    if (const int n = tableNumber(key); n >= 8) return newsLines(notifications_texts::newsBullets(n));
    // Read once, so the whole list is built in one language.
    const bool ru = l10n::isRussian();
    // Turns pairs of Uzbek and Russian into strings of the chosen language, in the order given. An
    // empty pair stays in the list as an empty string, which note 7 relies on.
    auto list = [ru](std::initializer_list<std::pair<QStringView, QStringView>> pairs) {
        QStringList out;
        for (const auto& [uz, r] : pairs) out << (ru ? r : uz).toString();
        return out;
    };
    // The pair of empty strings marks the place of the bullet that names the owner bot, whose
    // handle is known only at run time. The pattern ^$ matches only a wholly empty string, so the
    // other bullets are left alone. Any further empty pair would turn into the same sentence.
    if (key == u"news_title_7")
        return list({{u"Endi siz закупка(bozorlik) ro'yxatni yuritsangiz bo'ladi.",
                      u"Теперь вы можете управлять списком закупок (bozorlik)."},
                     {u"Ta'minotchilar bilan hisob-kitoblarni yozib yursangiz ham bo'ladi.",
                      u"Вы можете вести расчеты с поставщиками."},
                     {u"Bexloradan chiqmasdan kalkulyator ishlatsayiz bo'ladi",
                      u"Вы можете использовать калькулятор, не выходя из Bexlora."},
                     {u"SMS shablonlarini o'zgartirish imkoniyatini qo'shdik",
                      u"Мы добавили возможность изменять SMS шаблоны."},
                     {u"", u""},
                     {u"Haqdorlar va Qarzdorlarni alohida ko'rishingiz mumkin endi.",
                      u"Теперь вы можете видеть кредиторов и должников отдельно."},
                     {u"Akkauntingizdan foydalanayotgan qurilmalaringizni boshqarishingiz mumkin",
                      u"Вы можете управлять устройствами, использующими ваш аккаунт."},
                     {u"Google orqali ro'yxatdan o'tish va Google akkauntingizni biriktirishingiz mumkin",
                      u"Вы можете регистрироваться через Google и привязывать свой Google аккаунт."},
                     {u"Sotuvchi xodimlarni huquqlarini boshqarish imkoniyatini qo'shdik.",
                      u"Мы добавили возможность управления правами продавцов."}})
            .replaceInStrings(
                QRegularExpression(u"^$"_s),
                ru ? u"Ежедневные отчёты можно получать через Telegram-бот "_s + ownerBotHandle()
                   : u"Kunlik hisobotlarni "_s + ownerBotHandle() + u" Telegram boti orqali olishingiz mumkin"_s);
    if (key == u"news_title_6")
        return list(
            {{u"Turli mahsulotlaringizni endi bo'lib to'lash (рассрочка) orqali mijozlaringizga sotishingiz mumkin.",
              u"Теперь вы можете продавать различные товары своим клиентам в рассрочку."},
             {u"Asosiy hisobni shakllantirdik va u hisob orqali siz turli pullik xizmatlardan foydalanishingiz mumkin.",
              u"Мы создали основной счёт, через который вы сможете пользоваться различными платными услугами."},
             {u"Kirishda telefon uchun PIN kod va Face ID qo'yish imkoni qo'shildi.",
              u"Добавлена возможность использовать PIN-код и Face ID для входа."},
             {u"Boshqa kamchiliklar to'g'rilandi.", u"Исправлены другие недостатки"}});
    if (key == u"news_title_5")
        return list({{u"Mijozlar va Kontaktlar ajratildi", u"Разделение клиентов и контактов"},
                     {u"Mijozlarni XLSX fayldan import qilish", u"Импорт клиентов из XLSX файла"},
                     {u"Statistika bo'limiga qarzdorlarni ko'rish", u"Просмотр должников в разделе статистики"},
                     {u"Referal tizim/hisob ishlab chiqdik", u"Разработка реферальной системы"},
                     {u"Referal kod orqali biznesmen do'stlaringizni tavsiya qilishingiz mumkin",
                      u"Рекомендация друзей-бизнесменов через реферальный код"},
                     {u"Bildirishnomalar sahifasini qo'shdik va qarzni qaytarish uchun qo'shimcha SMS lar yuborish",
                      u"Добавлена страница уведомлений и дополнительные SMS для возврата долга"},
                     {u"Foydalanish va maxfiylik siyosatini joriy qildik",
                      u"Внедрена политика использования и конфиденциальности"},
                     {u"Boshqa kamchiliklar to'g'rilandi", u"Исправлены другие недостатки"}});
    // Built directly instead of through list() because one bullet contains the client bot's
    // handle. The + binds tighter than the ?:, so the handle and the ending belong to the Uzbek
    // text only; the Russian one is a fixed caption.
    if (key == u"news_title_4")
        return {pick(u"Har bir biznes uchun alohida raqamlar", u"Отдельные номера для каждого бизнеса"),
                ru ? u"Бот для должников"_s : u"Qarzdorlar uchun "_s + clientBotHandle() + u" Telegram boti"_s,
                pick(u".00 li qiymatlarni qo'shish", u"Добавление значений .00"),
                pick(u"Mijozlar o'rtasida hisobotlar yuklab olish", u"Загрузка отчетов между клиентами")};
    if (key == u"news_title_3")
        return list({{u"USD va UZS valyutalarida oldi-berdi yozish", u"Ведение операций в USD и UZS"},
                     {u"Valyuta kurslari bo'yicha avtomatik hisoblash", u"Автоматический расчет по курсам валют"}});
    if (key == u"news_title2") {
        QStringList raw = list({{u"- mijozlaringizga ularning qarzlari haqida, SMS eslatmalar yubora olasiz",
                                 u"- Вы можете отправлять SMS-напоминания своим клиентам об их долгах"},
                                {u"- Sizga ham eslatmalar dastur orqali keladi",
                                 u"- Напоминания также будут приходить вам через приложения"}});
        // Removes every dash that is followed by a space, not only the leading one.
        // "SMS-напоминания" keeps its hyphen because no space follows it; a dash between words in
        // a new bullet would be lost.
        return raw.replaceInStrings(u"- "_s, QString());
    }
    if (key == u"news_title")
        return list({{u"Qarz boshqaruvi yanada qulay", u"Более удобное управление долгом"},
                     {u"Mijozlar ma'lumotlarini tezkor saqlash", u"Быстрое сохранение информации о клиентах"},
                     {u"Oson va tushunarli interfeys", u"Простой и понятный интерфейс"}});
    return {};
}

QList<NewsLink> NewsItem::links() const {
    // The fields are the Uzbek label, the Russian label, the route and the url. The first three
    // links open a page inside the program and leave the url unset; the bot link does the
    // opposite. Its handle is the label in both languages.
    if (key == u"news_title_7")
        return {{u"Qurilmalar"_s, u"Устройства"_s, u"/settings/devices"_s, std::nullopt},
                {u"Bozorlik"_s, u"Закупки"_s, u"/shopping-list"_s, std::nullopt},
                {u"Ta'minotchilar"_s, u"Поставщики"_s, u"/suppliers"_s, std::nullopt},
                {ownerBotHandle(), ownerBotHandle(), std::nullopt, botUrl(ownerBotHandle())}};
    if (key == u"news_title_4")
        return {{clientBotHandle(), clientBotHandle(), std::nullopt, botUrl(clientBotHandle())}};
    return {};
}

// Static because the closing line is the same for all notes. It calls l10n::tr directly, so
// Russian comes first here, unlike in pick().
QString NewsItem::signature() {
    return l10n::tr(u"Благодарим вас, и продолжайте развивать свой бизнес с Bexlora.",
                    u"Barchangizga rahmat, va Bexlora bilan biznesingizni rivojlantirishda davom ettiring.");
}

// Built on the first call and kept until the program ends, so references and pointers into it stay
// valid. The order must be kept by hand: dates are day-first text, so "05.08.2026" would sort
// before "31.07.2026" although it is later, and the last two notes share one date.
const QList<NewsItem>& newsItems() {
    static const QList<NewsItem> items{{u"news_title_12"_s, u"05.08.2026"_s}, {u"news_title_11"_s, u"31.07.2026"_s},
                                       {u"news_title_10"_s, u"30.06.2026"_s}, {u"news_title_9"_s, u"31.05.2026"_s},
                                       {u"news_title_8"_s, u"30.04.2026"_s},  {u"news_title_7"_s, u"28.01.2026"_s},
                                       {u"news_title_6"_s, u"26.09.2025"_s},  {u"news_title_5"_s, u"12.06.2025"_s},
                                       {u"news_title_4"_s, u"01.05.2025"_s},  {u"news_title_3"_s, u"24.03.2025"_s},
                                       {u"news_title"_s, u"26.10.2024"_s},    {u"news_title2"_s, u"26.10.2024"_s}};
    return items;
}

// Compares whole keys, so "news_title" never finds "news_title_3". The pointer refers to the
// shared list and must not be deleted; it is null for an unknown key, so callers with a key from
// outside have to check it.
const NewsItem* newsItemFor(const QString& key) {
    for (const NewsItem& item : newsItems())
        if (item.key == key) return &item;
    return nullptr;
}

QStringList newsLines(const QString& text) {
    // Anchored to the start, so one dash and the spaces after it go, and dashes further on stay:
    // "--x" becomes "-x".
    static const QRegularExpression dash(u"^-\\s*"_s);
    QStringList out;
    for (const QString& part : text.split(u'\n')) {
        // Trimmed before the dash is removed, because the pattern would miss a dash that has
        // spaces in front of it.
        QString line = part.trimmed();
        line.remove(dash);
        // Checked after the removal, so a line with only "-" is dropped just like a blank one.
        if (!line.isEmpty()) out << line;
    }
    return out;
}

}  // namespace notifications
