/*
 * Supplies the onboarding quiz with its texts and emojis. A getter first asks the given content
 * for the question or option in the current language; when that is missing or blank, texts fall
 * back to a built-in Russian and Uzbek table, while optionEmoji returns what its caller passed.
 * Option texts get there in two steps: slug and value give a table key, and the key gives the
 * text. The spellings in the maps, the table and the getters must therefore agree, because a
 * mismatch shows up as an empty string and not as an error. The maps are built on first use and
 * only read afterwards.
 */
#include "features/onboarding/onboarding_texts.h"

#include "shared/l10n/l10n.h"

#include <QtCore/QHash>

using namespace Qt::StringLiterals;

namespace onboarding_texts {

namespace {

// One built-in text in both languages. The pointers own nothing, so only string literals, which
// live as long as the program, belong here.
struct Pair {
    const char16_t* ru;
    const char16_t* uz;
};

// Built-in texts by key. An option has two entries, its label under the plain key and its helper
// under the same key with "Desc" added, such as quizAcqAd and quizAcqAdDesc; optionHelper builds
// the second name itself, so the suffix is part of the contract.
const QHash<QString, Pair>& table() {
    // Initialised once, on the first call, which C++ guarantees even when threads arrive together.
    // If a key were listed twice, the later entry would replace the earlier one without notice.
    static const QHash<QString, Pair> t = {
        {u"skip"_s, {u"Пропустить", u"O'tkazib yuborish"}},
        {u"quizContinue"_s, {u"Продолжить", u"Davom etish"}},
        {u"quizQ1Title"_s, {u"Зачем вы используете Bexlora?", u"Bexlorani nima uchun ishlatasiz?"}},
        {u"quizQ1Subtitle"_s, {u"Можно изменить позже в настройках", u"Keyin sozlamalardan o'zgartirish mumkin"}},
        {u"quizQ1TitleExisting"_s, {u"Как вы в основном используете Bexlora?", u"Bexlorani asosan qanday ishlatasiz?"}},
        {u"quizQ1SubtitleExisting"_s, {u"Подстроимся под ваш опыт", u"Tajribangizga asoslanib moslaymiz"}},
        {u"quizAccountTypeBiznes"_s, {u"Бизнес", u"Biznes"}},
        {u"quizAccountTypeBiznesDesc"_s, {u"Учёт долгов клиентов в магазине", u"Do'konda mijozlar qarzini yuritaman"}},
        {u"quizAccountTypeMijoz"_s, {u"Для себя", u"O'zim uchun"}},
        {u"quizAccountTypeMijozDesc"_s, {u"Учёт долгов с близкими", u"Yaqinlarim bilan qarz hisobini olib boraman"}},
        {u"quizQ2BiznesTitle"_s,
         {u"Сколько человек работает в вашем бизнесе?", u"Biznesingizda nechta kishi ishlaydi?"}},
        {u"quizTeamSizeSolo"_s, {u"Только я", u"Faqat o'zim"}},
        {u"quizTeamSizeSoloDesc"_s, {u"Работаю один(одна)", u"Yakka ishlayman"}},
        {u"quizTeamSizeSmallTeam"_s, {u"Маленькая команда", u"Kichik jamoa"}},
        {u"quizTeamSizeSmallTeamDesc"_s, {u"2–5 продавцов", u"2–5 sotuvchi"}},
        {u"quizTeamSizeMedium"_s, {u"Средний бизнес", u"O'rta biznes"}},
        {u"quizTeamSizeMediumDesc"_s, {u"5+ продавцов, 1 магазин", u"5+ sotuvchi, 1 do'kon"}},
        {u"quizTeamSizeMultiShop"_s, {u"Несколько филиалов", u"Bir nechta filial"}},
        {u"quizTeamSizeMultiShopDesc"_s, {u"Работаем сетью", u"Tarmoq bo'yicha ishlaymiz"}},
        {u"quizQ2MijozTitle"_s, {u"Какие долги ведёте?", u"Qaysi turdagi qarzlarni yuritasiz?"}},
        {u"quizUsageScalePersonal"_s, {u"С близкими", u"Yaqinlarim bilan"}},
        {u"quizUsageScalePersonalDesc"_s, {u"Несколько человек, простой учёт", u"Bir nechta odam, oddiy hisob"}},
        {u"quizUsageScaleFrequent"_s, {u"Часто даю в долг", u"Ko'p qarz beraman"}},
        {u"quizUsageScaleFrequentDesc"_s, {u"Проценты, сроки, серьёзный учёт", u"Foiz, muddat, jiddiy hisob"}},
        {u"quizQ3BiznesAwarenessTitle"_s,
         {u"Знаете ли вы вот это о вашем бизнесе?", u"Biznesingiz haqida bularni bilasizmi?"}},
        {u"quizQ3BiznesAwarenessSubtitle"_s,
         {u"Ответьте на каждый вопрос — мы подскажем самые нужные функции",
          u"Har bir savolga javob bering — sizga eng kerakli funksiyalarni topamiz"}},
        {u"quizAwarenessKnow"_s, {u"Знаю", u"Bilaman"}},
        {u"quizAwarenessGap"_s, {u"Не знаю", u"Bilmayman"}},
        {u"quizAwarenessCustomerDebts"_s, {u"Долги клиентов", u"Mijozlardagi qarz"}},
        {u"quizAwarenessCustomerDebtsDesc"_s,
         {u"Кто сколько должен и когда вернёт?", u"Kim qancha qarzdor, qachon to'laydi?"}},
        {u"quizAwarenessReceivablesTotal"_s, {u"Деньги в обороте", u"Ko'chadagi pul"}},
        {u"quizAwarenessReceivablesTotalDesc"_s,
         {u"Сколько всего денег у клиентов?", u"Jami qancha pul mijozlarda yotibdi?"}},
        {u"quizAwarenessSupplierDebts"_s, {u"Долг поставщикам", u"Ta'minotchi qarzi"}},
        {u"quizAwarenessSupplierDebtsDesc"_s, {u"Кому я сколько должен?", u"Men kimga qancha qarzdorman?"}},
        {u"quizAwarenessNetProfit"_s, {u"Чистая прибыль", u"Sof foyda"}},
        {u"quizAwarenessNetProfitDesc"_s, {u"Сколько прибыли остаётся в месяц?", u"Oyiga qancha sof foyda qoladi?"}},
        {u"quizQ3Title"_s, {u"С чем нужна самая большая помощь?", u"Sizga eng zarur yordam qaysi?"}},
        {u"quizPainMemory"_s, {u"Сложно запомнить", u"Eslab qolish qiyin"}},
        {u"quizPainMemoryDesc"_s, {u"Когда, кому, сколько?", u"Qachon, kimga, qancha?"}},
        {u"quizPainAwkward"_s, {u"Неловко напоминать", u"So'rash noqulay"}},
        {u"quizPainAwkwardDesc"_s, {u"Автоматическое вежливое SMS", u"Avtomatik xushmuomala SMS"}},
        {u"quizPainPaperChaos"_s, {u"Беспорядок на бумаге", u"Qog'ozda chalkashlik"}},
        {u"quizPainPaperChaosDesc"_s, {u"Всё в телефоне", u"Hammasi telefonda"}},
        {u"quizPainSearchHistory"_s, {u"Не могу найти старые записи", u"Eski yozuvlarni topolmayman"}},
        {u"quizPainSearchHistoryDesc"_s, {u"История и поиск", u"Tarix va qidiruv"}},
        {u"quizQ4Title"_s, {u"Откуда узнали о нас?", u"Bizni qayerdan topdingiz?"}},
        {u"quizAcqWordOfMouth"_s, {u"По рекомендации", u"Tavsiya orqali"}},
        {u"quizAcqWordOfMouthDesc"_s, {u"Совет друга или коллеги", u"Do'st yoki hamkasb maslahatiga"}},
        {u"quizAcqSocial"_s, {u"Социальная сеть", u"Ijtimoiy tarmoq"}},
        {u"quizAcqSocialDesc"_s, {u"Telegram, Instagram", u"Telegram, Instagram"}},
        {u"quizAcqSearch"_s, {u"Поиск в интернете", u"Internetdan qidirib"}},
        {u"quizAcqSearchDesc"_s, {u"Google или App Store", u"Google yoki App Store"}},
        {u"quizAcqAd"_s, {u"Реклама", u"Reklama"}},
        {u"quizAcqAdDesc"_s, {u"Онлайн или баннер", u"Online yoki banner"}},
        {u"quizAcqOther"_s, {u"Другое", u"Boshqa"}},
        {u"quizAcqOtherDesc"_s, {u"Расскажу сам(а)", u"O'zim aytaman"}},
        {u"quizAcqOtherPlaceholder"_s,
         {u"Например: увидел рекламу на базаре, коллега рассказал…",
          u"Masalan: bozordagi reklamadan ko'rdim, hamkasbim aytdi…"}},
        {u"quizAcqOtherHint"_s,
         {u"Этот ответ поможет нам найти правильный путь", u"Bu javob bizga to'g'ri yo'lni topishga yordam beradi"}},
        {u"quizActionExistingTitle"_s, {u"Всё готово!", u"Hammasi tayyor!"}},
        {u"quizActionExistingBody"_s,
         {u"Ваши ответы сохранены. Теперь Bexlora будет ещё удобнее.",
          u"Javoblaringiz saqlandi. Endi Bexlora sizga yanada qulay bo'ladi."}},
        {u"quizActionExistingCta"_s, {u"Продолжить", u"Davom etish"}},
        {u"quizActionB2bSmsRemindersTitle"_s, {u"Добавим первого клиента?", u"Birinchi mijozni qo'shamizmi?"}},
        {u"quizActionB2bSmsRemindersBody"_s,
         {u"Запишите долг и отправьте SMS одной кнопкой. Bexlora не забывает — и продавцы тоже.",
          u"Qarzni yozing va bir tugma bilan SMS yuboring. Bexlora unutmaydi — sotuvchilaringiz ham."}},
        {u"quizActionB2bSmsRemindersCta"_s, {u"Добавить клиента", u"Mijoz qo'shish"}},
        {u"quizActionB2bPaperTitle"_s, {u"Перенесём записи в компьютер", u"Yozuvlarni kompyuterga ko'chiramiz"}},
        {u"quizActionB2bPaperBody"_s,
         {u"Импортируйте из Excel или добавьте первого клиента вручную. Забудьте о тетради.",
          u"Excel'dan import qiling yoki birinchi mijozni qo'lda yozing. Daftarchani unuting."}},
        {u"quizActionB2bPaperCta"_s, {u"Добавить клиента", u"Mijoz qo'shish"}},
        {u"quizActionB2bCashFlowTitle"_s, {u"Запишем доход за сегодня", u"Bugungi daromadni yozaylik"}},
        {u"quizActionB2bCashFlowBody"_s,
         {u"Касса хранит каждый приход-расход. В конце года — отчёт одной кнопкой.",
          u"Kassa har bir kirim-chiqimni saqlaydi. Yil oxirida hisobot bitta tugma."}},
        {u"quizActionB2bCashFlowCta"_s, {u"Открыть кассу", u"Kassa'ni ochish"}},
        {u"quizActionB2cLenderTitle"_s, {u"Запишем первый долг", u"Birinchi qarzni yozaylik"}},
        {u"quizActionB2cLenderBody"_s,
         {u"Кому, сколько дали, когда вернут? Bexlora напомнит.",
          u"Kimga, qancha berdingiz, qachon qaytishi kerak? Bexlora eslatib turadi."}},
        {u"quizActionB2cLenderCta"_s, {u"Добавить долг", u"Qarz qo'shish"}},
        {u"quizActionDefaultTitle"_s, {u"Сделаем первый шаг", u"Birinchi qadamni qo'yaylik"}},
        {u"quizActionDefaultBody"_s,
         {u"Добавьте первого клиента. Остальное Bexlora сделает сам.",
          u"Birinchi mijozni qo'shing. Qolganini Bexlora o'zi qiladi."}},
        {u"quizActionDefaultCta"_s, {u"Начать", u"Boshlash"}},
    };
    // Handing out a reference to the one static map lets builtIn compare iterators obtained from
    // separate calls.
    return t;
}

// Present: not none and not blank after trimming.
bool present(const std::optional<QString>& v) { return v && !v->trimmed().isEmpty(); }

// Null when the content lacks the question or the question lacks the value; the callers treat both
// cases alike. The pointer is not owned, and they use it before they return.
const OnboardingOption* option(const OnboardingQuizContent& content, QStringView slug, QStringView value) {
    const OnboardingQuestion* q = content.bySlug(slug);
    return q ? q->optionByValue(value) : nullptr;
}

}  // namespace

// Joins slug and value with a colon and looks up the table key: "q2_team_size" and "solo" make
// "q2_team_size:solo", which gives "quizTeamSizeSolo". The match is exact, including case. An
// unknown pair gives an empty string, which the callers test before they go on to the table.
QString quizOptionKey(QStringView slug, QStringView value) {
    // The slug is part of the key, so two questions can use the same value without clashing. A new
    // option needs an entry here, a label and a "Desc" text in table(), and an entry in
    // builtInQuizEmoji if it is to have a built-in emoji.
    static const QHash<QString, QString> keys = {
        {u"q1_account_type:biznes"_s, u"quizAccountTypeBiznes"_s},
        {u"q1_account_type:mijoz"_s, u"quizAccountTypeMijoz"_s},
        {u"q2_team_size:solo"_s, u"quizTeamSizeSolo"_s},
        {u"q2_team_size:small_team"_s, u"quizTeamSizeSmallTeam"_s},
        {u"q2_team_size:medium"_s, u"quizTeamSizeMedium"_s},
        {u"q2_team_size:multi_shop"_s, u"quizTeamSizeMultiShop"_s},
        {u"q2_usage_scale:personal_circle"_s, u"quizUsageScalePersonal"_s},
        {u"q2_usage_scale:frequent_lender"_s, u"quizUsageScaleFrequent"_s},
        {u"q3_biznes_awareness:customer_debts"_s, u"quizAwarenessCustomerDebts"_s},
        {u"q3_biznes_awareness:receivables_total"_s, u"quizAwarenessReceivablesTotal"_s},
        {u"q3_biznes_awareness:supplier_debts"_s, u"quizAwarenessSupplierDebts"_s},
        {u"q3_biznes_awareness:net_profit"_s, u"quizAwarenessNetProfit"_s},
        {u"q3_mijoz_pain:memory"_s, u"quizPainMemory"_s},
        {u"q3_mijoz_pain:awkward_to_ask"_s, u"quizPainAwkward"_s},
        {u"q3_mijoz_pain:paper_chaos"_s, u"quizPainPaperChaos"_s},
        {u"q3_mijoz_pain:search_history"_s, u"quizPainSearchHistory"_s},
        {u"q4_acq_source:word_of_mouth"_s, u"quizAcqWordOfMouth"_s},
        {u"q4_acq_source:social"_s, u"quizAcqSocial"_s},
        {u"q4_acq_source:search"_s, u"quizAcqSearch"_s},
        {u"q4_acq_source:ad"_s, u"quizAcqAd"_s},
        {u"q4_acq_source:other"_s, u"quizAcqOther"_s},
    };
    return keys.value(slug.toString() + u':' + value.toString());
}

// Uses the same "slug:value" keys as quizOptionKey but gives the emoji directly, without a second
// lookup: "q4_acq_source" and "ad" give 📢. It does not look at any quiz content, and an unknown
// pair gives an empty string.
QString builtInQuizEmoji(QStringView slug, QStringView value) {
    static const QHash<QString, QString> emojis = {
        {u"q1_account_type:biznes"_s, u"🏪"_s},
        {u"q1_account_type:mijoz"_s, u"👤"_s},
        {u"q2_team_size:solo"_s, u"🧍"_s},
        {u"q2_team_size:small_team"_s, u"👥"_s},
        {u"q2_team_size:medium"_s, u"🏬"_s},
        {u"q2_team_size:multi_shop"_s, u"🌐"_s},
        {u"q2_usage_scale:personal_circle"_s, u"👫"_s},
        {u"q2_usage_scale:frequent_lender"_s, u"💼"_s},
        {u"q3_biznes_awareness:customer_debts"_s, u"📩"_s},
        {u"q3_biznes_awareness:receivables_total"_s, u"💸"_s},
        {u"q3_biznes_awareness:supplier_debts"_s, u"📦"_s},
        {u"q3_biznes_awareness:net_profit"_s, u"💰"_s},
        {u"q3_mijoz_pain:memory"_s, u"🧠"_s},
        {u"q3_mijoz_pain:awkward_to_ask"_s, u"💬"_s},
        {u"q3_mijoz_pain:paper_chaos"_s, u"📓"_s},
        {u"q3_mijoz_pain:search_history"_s, u"🔍"_s},
        {u"q4_acq_source:word_of_mouth"_s, u"🤝"_s},
        {u"q4_acq_source:social"_s, u"📱"_s},
        {u"q4_acq_source:search"_s, u"🔎"_s},
        {u"q4_acq_source:ad"_s, u"📢"_s},
        {u"q4_acq_source:other"_s, u"✏️"_s},
    };
    return emojis.value(slug.toString() + u':' + value.toString());
}

// Looks up both variants of a text and lets l10n::tr choose between them. An unknown key gives an
// empty string, so a misspelt key leaves a blank spot on the page and nothing else.
QString builtIn(QStringView key) {
    // One search serves both the test for a missing key and the access to the entry.
    auto it = table().constFind(key.toString());
    if (it == table().constEnd()) return {};
    // The Russian text goes first and the Uzbek one second. Both are char16_t pointers, so the
    // compiler would not notice a swap.
    return l10n::tr(it->ru, it->uz);
}

// Title of any question, with the table key of the fallback chosen by the caller. A title of only
// spaces counts as missing, yet a usable one is returned untrimmed: " Hi " stays " Hi ".
QString title(const OnboardingQuizContent& content, QStringView slug, QStringView fallbackKey) {
    const OnboardingQuestion* q = content.bySlug(slug);
    // A missing question becomes an empty optional, so it takes the same fallback path as a
    // question without a title.
    const std::optional<QString> text = q ? q->titleFor(l10n::language()) : std::nullopt;
    // present() checks for a value before it looks at the text, so the dereference is reached only
    // when there is one.
    return present(text) ? *text : builtIn(fallbackKey);
}

// The existing flag takes part twice: it is passed to titleFor, and it picks the fallback key.
// With true and no such question in the content, the text comes from quizQ1TitleExisting; with
// false, from quizQ1Title.
QString q1Title(const OnboardingQuizContent& content, bool existing) {
    const OnboardingQuestion* q = content.bySlug(quiz::accountTypeSlug);
    const std::optional<QString> text = q ? q->titleFor(l10n::language(), existing) : std::nullopt;
    return present(text) ? *text : builtIn(existing ? u"quizQ1TitleExisting" : u"quizQ1Title");
}

// Same path as q1Title, with the subtitle and its own pair of fallback keys. The two should get
// the same value of existing, or the heading would address an existing user and the line below it
// a new one.
QString q1Subtitle(const OnboardingQuizContent& content, bool existing) {
    const OnboardingQuestion* q = content.bySlug(quiz::accountTypeSlug);
    const std::optional<QString> text = q ? q->subtitleFor(l10n::language(), existing) : std::nullopt;
    return present(text) ? *text : builtIn(existing ? u"quizQ1SubtitleExisting" : u"quizQ1Subtitle");
}

// Serves the awareness question only: both the slug and the fallback key are fixed, so it does not
// suit another question despite its general name.
QString subtitle(const OnboardingQuizContent& content) {
    const OnboardingQuestion* q = content.bySlug(quiz::awarenessSlug);
    const std::optional<QString> text = q ? q->subtitleFor(l10n::language()) : std::nullopt;
    return present(text) ? *text : builtIn(u"quizQ3BiznesAwarenessSubtitle");
}

// Tries the content first, then the built-in table, and gives an empty string when neither knows
// the option. An option that the content has but the maps lack therefore needs its own label in
// the content, or it appears without text.
QString optionLabel(const OnboardingQuizContent& content, QStringView slug, QStringView value) {
    const OnboardingOption* o = option(content, slug, value);
    const std::optional<QString> text = o ? o->labelFor(l10n::language()) : std::nullopt;
    // A blank label in the content does not win over the built-in one.
    if (present(text)) return *text;
    const QString key = quizOptionKey(slug, value);
    // An unknown pair ends here, without a search for an empty key.
    return key.isEmpty() ? QString() : builtIn(key);
}

// Takes the path of optionLabel, with "Desc" added to the key. For "q4_acq_source" and "ad"
// without a helper in the content, the key quizAcqAd becomes quizAcqAdDesc, which holds "Онлайн
// или баннер" and "Online yoki banner".
QString optionHelper(const OnboardingQuizContent& content, QStringView slug, QStringView value) {
    const OnboardingOption* o = option(content, slug, value);
    const std::optional<QString> text = o ? o->helperFor(l10n::language()) : std::nullopt;
    if (present(text)) return *text;
    const QString key = quizOptionKey(slug, value);
    // The test for an empty key comes before the suffix is added; afterwards the key would be a
    // bare "Desc" and no longer look empty.
    return key.isEmpty() ? QString() : builtIn(key + u"Desc"_s);
}

// Unlike the texts, this has no built-in step of its own: when the content has no emoji or a blank
// one, the caller's fallback is returned as it is, even if empty. A caller who wants the built-in
// emoji passes the result of builtInQuizEmoji. The language plays no part.
QString optionEmoji(const OnboardingQuizContent& content, QStringView slug, QStringView value,
                    const QString& fallback) {
    const OnboardingOption* o = option(content, slug, value);
    const std::optional<QString> e = o ? o->emoji() : std::nullopt;
    return present(e) ? *e : fallback;
}

}  // namespace onboarding_texts
