/*
 * Looks up a settings text by its key and fills in its placeholders. The table is built once and
 * holds both languages side by side; ss picks one of them at each call, so a change of language
 * shows at the next call with nothing to reload, while texts handed out earlier stay as they were.
 * A key that is not in the table skips the language choice and the filling, so a forgotten entry
 * appears on the page under its key instead of failing.
 */
#include "features/settings/settings_strings.h"

#include "shared/l10n/l10n.h"

#include <QtCore/QHash>

using namespace Qt::StringLiterals;

namespace settings {

namespace {

// Both languages sit in one entry, so a key cannot exist in one of them alone. There is no
// fallback from one to the other: an empty field would be shown as an empty text.
struct Pair {
    // The entries of the table are filled by position, Uzbek first and Russian second. Both fields
    // have the same type, so a swapped pair would still compile.
    QString uz;
    QString ru;
};

// Gives a reference to the one shared table. It is const and lives until the program ends, so ss
// can keep an iterator into it without a copy.
const QHash<QString, Pair>& table() {
    // Built at the first call, and C++ guarantees that this happens once even if threads race for
    // it. A key listed twice raises no error: the later entry replaces the earlier one.
    // Placeholders need the same names in both languages, since callers pass one set of parameters
    // whatever the language; referral_reward_pending_title, for example, has {name} and {tariff}
    // in each.
    static const QHash<QString, Pair> texts{
        {u"section_account"_s, {u"Hisob"_s, u"Аккаунт"_s}},
        {u"section_preferences"_s, {u"Sozlamalar"_s, u"Настройки"_s}},
        {u"section_support"_s, {u"Yordam va ilova"_s, u"Поддержка и о приложении"_s}},
        {u"wallet"_s, {u"Hamyon"_s, u"Кошелек"_s}},
        {u"notification_settings"_s, {u"Bildirishnoma sozlamalari"_s, u"Настройки уведомлений"_s}},
        {u"printer_settings_title"_s, {u"Printer sozlamalari"_s, u"Настройки принтера"_s}},
        {u"enter_verification_code"_s, {u"Tasdiqlash kodini kiriting"_s, u"Введите код подтверждения"_s}},
        {u"font_size"_s, {u"Shrift o'lchami"_s, u"Размер шрифта"_s}},
        {u"font_size_preview"_s, {u"Matn ko'rinishi"_s, u"Пример текста"_s}},
        {u"supported_printers_title"_s, {u"Qo'llab-quvvatlanadigan printerlar"_s, u"Поддерживаемые принтеры"_s}},
        {u"supported_printers_thermal"_s, {u"Bluetooth chek printer"_s, u"Bluetooth чек-принтер"_s}},
        {u"supported_printers_works"_s, {u"Ishlaydi"_s, u"Работает"_s}},
        {u"supported_printers_no"_s, {u"Ishlamaydi"_s, u"Не работает"_s}},
        {u"supported_printers_models"_s, {u"Tekshirilgan modellar"_s, u"Проверенные модели"_s}},
        {u"supported_printers_empty"_s,
         {u"Ro'yxatni yuklab bo'lmadi. Internetni tekshirib, qayta urining."_s,
          u"Не удалось загрузить список. Проверьте интернет и повторите."_s}},
        {u"supported_printers_verified_on"_s, {u"Tekshirilgan"_s, u"Проверено на"_s}},
        {u"supported_printers_untested"_s, {u"Tekshirilmagan"_s, u"Не проверено"_s}},
        {u"supported_printers_footer"_s,
         {u"Ro'yxatda yo'q printer ham ishlashi mumkin — ESC/POS Bluetooth printerlar odatda mos keladi."_s,
          u"Принтер не из списка тоже может работать — ESC/POS Bluetooth принтеры обычно подходят."_s}},
        {u"push_notifications"_s, {u"Push bildirishnomalar"_s, u"Push-уведомления"_s}},
        {u"push_notifications_description"_s,
         {u"Yangi qarz va to'lovlar haqida xabar oling"_s, u"Получайте уведомления о новых долгах и платежах"_s}},
        {u"daily_reminder_time_title"_s, {u"Eslatma vaqti"_s, u"Время напоминания"_s}},
        {u"daily_reminder_time_desc"_s,
         {u"Qarzlar haqida har kuni qachon eslatma yuborilishini tanlang"_s,
          u"Выберите, когда отправлять ежедневное напоминание о долгах"_s}},
        {u"morning_greeting_time_title"_s, {u"Tongi salomlashish vaqti"_s, u"Время утреннего приветствия"_s}},
        {u"morning_greeting_time_desc"_s,
         {u"Har kuni ertalab qachon salomlashish bildirishnomasi yuborilishi"_s,
          u"Когда отправлять утреннее приветствие каждое утро"_s}},
        {u"show_kassa_tab"_s, {u"Kassa tabi"_s, u"Вкладка Касса"_s}},
        {u"show_mahsulot_tab"_s, {u"Mahsulot tabi"_s, u"Вкладка Товары"_s}},
        {u"sms_settings_page_title"_s, {u"SMS sozlamalari"_s, u"Настройки SMS"_s}},
        {u"voice_settings_page_title"_s, {u"Ovozli qo'ng'iroq sozlamalari"_s, u"Настройки голосовых звонков"_s}},
        {u"leave_business"_s, {u"Biznesdan chiqish"_s, u"Выйти из бизнеса"_s}},
        {u"leave_business_confirm"_s,
         {u"{name} biznesidan chiqasizmi? Undagi ma'lumotlarni boshqa ko'ra olmaysiz."_s,
          u"Выйти из бизнеса «{name}»? Вы больше не увидите его данные."_s}},
        {u"business_left"_s, {u"Siz {name} biznesidan chiqdingiz"_s, u"Вы вышли из бизнеса «{name}»"_s}},
        {u"telegram_link_failed"_s,
         {u"Botga ulanishda xatolik. Qayta urinib ko'ring."_s,
          u"Не удалось подключиться к боту. Попробуйте ещё раз."_s}},
        {u"invited_by"_s, {u"Sizni taklif qilgan"_s, u"Вас пригласил"_s}},
        {u"phone_verify_gate_subtitle"_s,
         {u"Mijozlarga SMS yuborish va hisobingizni himoyalash uchun telefon raqamingizni tasdiqlang."_s,
          u"Подтвердите номер телефона, чтобы отправлять SMS клиентам и защитить свой аккаунт."_s}},
        {u"something_went_wrong"_s, {u"Nimadir xato ketdi"_s, u"Что-то пошло не так"_s}},
        {u"referral_rewards_title"_s, {u"Mukofotlar"_s, u"Награды"_s}},
        {u"referral_reward_choose"_s, {u"Mukofotni tanlash"_s, u"Выбрать награду"_s}},
        {u"referral_reward_confirm"_s, {u"Tasdiqlash"_s, u"Подтвердить"_s}},
        {u"referral_reward_deadline"_s,
         {u"{date} gacha tanlang, aks holda pul referal hisobingizga o'zi tushadi"_s,
          u"Выберите до {date}, иначе деньги сами поступят на реферальный счёт"_s}},
        {u"referral_reward_friend_fallback"_s, {u"Do'stingiz"_s, u"Ваш друг"_s}},
        {u"referral_reward_granted_balance"_s,
         {u"Referal hisobingizga {amount} UZS tushdi"_s, u"На реферальный счёт поступило {amount} UZS"_s}},
        {u"referral_reward_history_balance"_s,
         {u"{name}: referal hisobga +{amount} UZS"_s, u"{name}: +{amount} UZS на реферальный счёт"_s}},
        {u"referral_reward_option_balance"_s, {u"Referal hisobga pul"_s, u"Деньги на реферальный счёт"_s}},
        {u"referral_reward_option_balance_amount"_s, {u"+{amount} UZS"_s, u"+{amount} UZS"_s}},
        {u"referral_reward_pending_title"_s,
         {u"{name} «{tariff}» tarifini sotib oldi"_s, u"{name} купил(а) тариф «{tariff}»"_s}},
        {u"referral_reward_sheet_title"_s,
         {u"Do'stingiz tarif sotib oldi — mukofotingizni tanlang"_s, u"Ваш друг купил тариф — выберите награду"_s}},
        {u"referral_reward_this_month"_s,
         {u"Bu oy tarif sotib olgan do'stlaringiz: {count}"_s, u"Друзья, купившие тариф в этом месяце: {count}"_s}},
        {u"this_month"_s, {u"Bu oy"_s, u"Текущий месяц"_s}},
        {u"last_month"_s, {u"O'tgan oy"_s, u"Прошлый месяц"_s}},
        {u"this_year"_s, {u"Bu yil"_s, u"Текущий год"_s}},
        {u"all_time"_s, {u"Hammasi"_s, u"Всё время"_s}},
        {u"sms_tab_sent"_s, {u"Yuborilgan"_s, u"Отправленные"_s}},
        {u"sms_tab_purchased"_s, {u"Sotib olingan"_s, u"Купленные"_s}},
        {u"sms_used_summary"_s, {u"ishlatilgan SMS"_s, u"использовано SMS"_s}},
        {u"sms_purchased_summary"_s, {u"sotib olingan SMS"_s, u"куплено SMS"_s}},
        {u"sms_purchases_empty"_s, {u"Sotib olingan SMS yo'q"_s, u"Купленных SMS нет"_s}},
        {u"sms_purchase_single"_s, {u"SMS paket"_s, u"Пакет SMS"_s}},
        {u"sms_purchase_combo"_s, {u"Tarif bilan birga"_s, u"Вместе с тарифом"_s}},
        {u"sms_purchase_included"_s, {u"Tarif bilan bepul"_s, u"Бесплатно с тарифом"_s}},
        {u"wallet_balance"_s, {u"Hamyon balansi"_s, u"Баланс кошелька"_s}},
        {u"wallet_history_summary_title"_s, {u"Funksiyalar bo'yicha xarajat"_s, u"Расходы по функциям"_s}},
        {u"wallet_history_total_spent"_s, {u"Jami sarflandi"_s, u"Всего потрачено"_s}},
        {u"balance_top_up_warning"_s,
         {u"Hisobga tushirilgan pullar qaytarilmaydi. Keragidan ortiq summaga balansni to'ldirmang."_s,
          u"Внесенные на счет деньги не возвращаются. Не пополняйте баланс больше необходимой суммы."_s}},
        {u"main_balance"_s, {u"Asosiy Balans"_s, u"Основной баланс"_s}},
        {u"feature_sms_purchase"_s, {u"SMS uchun"_s, u"Покупка SMS"_s}},
        {u"feature_client_report_generation"_s, {u"Mijoz hisoboti"_s, u"Отчёт клиента"_s}},
        {u"feature_supplier_report_generation"_s, {u"Ta'minotchi hisoboti"_s, u"Отчёт поставщика"_s}},
        {u"feature_business_clients_report_export"_s, {u"Biznes hisoboti"_s, u"Бизнес-отчёт"_s}},
        {u"feature_daily_summary_report_export"_s, {u"Kunlik xulosa hisoboti"_s, u"Дневная сводка"_s}},
        {u"feature_installment_creation"_s, {u"Bo'lib to'lash"_s, u"Рассрочка"_s}},
        {u"feature_rental_creation"_s, {u"Ijara"_s, u"Аренда"_s}},
        {u"feature_voice_message"_s, {u"Ovozli xabar"_s, u"Голосовое сообщение"_s}},
        {u"feature_shopping_list_share"_s, {u"Bozorlik ro'yxat ulashish"_s, u"Список покупок"_s}},
        {u"transaction"_s, {u"Tranzaksiya"_s, u"Транзакция"_s}},
        {u"status_pending"_s, {u"Kutilmoqda"_s, u"Ожидает"_s}},
    };
    return texts;
}

}  // namespace

// Placeholders and parameters are matched by name alone. A placeholder without a parameter stays
// in the text with its braces, and a parameter without a placeholder changes nothing. Values go in
// exactly as given, so amounts and dates must be formatted by the caller: amount "5 000" turns
// "+{amount} UZS" into "+5 000 UZS".
QString ss(const QString& key, const TextParams& params) {
    // The lookup is exact, case included: "wallet" is found and "Wallet" is not. One search serves
    // both the test for absence and the reading of the texts.
    const auto it = table().constFind(key);
    if (it == table().constEnd()) return key;
    // Any language other than Russian gets the Uzbek text. The local copy matters because replace
    // edits in place, and the table's own text has to keep its placeholders for the next call.
    QString text = l10n::isRussian() ? it->ru : it->uz;
    // Each pair replaces all its occurrences in the result of the pairs before it, so the order
    // can matter. With "{name} «{tariff}»", name "{tariff}" followed by tariff "Pro" gives "Pro
    // «Pro»", while the opposite order gives "{tariff} «Pro»". An absent value removes the
    // placeholder, braces included.
    for (const auto& [name, value] : params) text.replace(u'{' + name + u'}', value.value_or(QString()));
    return text;
}

}  // namespace settings
