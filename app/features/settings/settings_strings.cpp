#include "features/settings/settings_strings.h"

#include "shared/l10n/l10n.h"

#include <QtCore/QHash>

using namespace Qt::StringLiterals;

namespace settings {

namespace {

struct Pair {
    QString uz;
    QString ru;
};

const QHash<QString, Pair>& table() {
    static const QHash<QString, Pair> texts{
        {u"section_account"_s, {u"Hisob"_s, u"Аккаунт"_s}},
        {u"section_preferences"_s, {u"Sozlamalar"_s, u"Настройки"_s}},
        {u"section_support"_s, {u"Yordam va ilova"_s, u"Поддержка и о приложении"_s}},
        {u"wallet"_s, {u"Hamyon"_s, u"Кошелек"_s}},
        {u"notification_settings"_s, {u"Bildirishnoma sozlamalari"_s, u"Настройки уведомлений"_s}},
        {u"printer_settings_title"_s, {u"Printer sozlamalari"_s, u"Настройки принтера"_s}},
        {u"enter_verification_code"_s, {u"Tasdiqlash kodini kiriting"_s, u"Введите код подтверждения"_s}},
        {u"leave_business"_s, {u"Biznesdan chiqish"_s, u"Выйти из бизнеса"_s}},
        {u"leave_business_confirm"_s,
         {u"{name} biznesidan chiqasizmi? Undagi ma'lumotlarni boshqa ko'ra olmaysiz."_s,
          u"Выйти из бизнеса «{name}»? Вы больше не увидите его данные."_s}},
        {u"business_left"_s, {u"Siz {name} biznesidan chiqdingiz"_s, u"Вы вышли из бизнеса «{name}»"_s}},
        {u"telegram_link_failed"_s,
         {u"Botga ulanishda xatolik. Qayta urinib ko'ring."_s,
          u"Не удалось подключиться к боту. Попробуйте ещё раз."_s}},
        {u"invited_by"_s, {u"Sizni taklif qilgan"_s, u"Вас пригласил"_s}},
        {u"something_went_wrong"_s, {u"Nimadir xato ketdi"_s, u"Что-то пошло не так"_s}},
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

QString ss(const QString& key, const TextParams& params) {
    const auto it = table().constFind(key);
    if (it == table().constEnd()) return key;
    QString text = l10n::isRussian() ? it->ru : it->uz;
    for (const auto& [name, value] : params) text.replace(u'{' + name + u'}', value.value_or(QString()));
    return text;
}

}  // namespace settings
