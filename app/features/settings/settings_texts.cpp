/*
 * Supplies the wording for the settings screens, from section titles to wallet, SMS and referral
 * messages. Apart from one amount that reads alike in both languages, a function hands l10n::uzRu
 * the Uzbek text first and the Russian second and returns its pick; a swapped pair would still
 * compile and show the wrong language. No state is kept here: the language lives in l10n, and the
 * functions can be called in any order. Variable parts are joined in with + as ready strings,
 * neither formatted nor checked.
 */
#include "features/settings/settings_texts.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace settings_texts {

QString sectionAccount() { return l10n::uzRu(u"Hisob", u"Аккаунт"); }
QString sectionPreferences() { return l10n::uzRu(u"Sozlamalar", u"Настройки"); }
QString sectionSupport() { return l10n::uzRu(u"Yordam va ilova", u"Поддержка и о приложении"); }
QString wallet() { return l10n::uzRu(u"Hamyon", u"Кошелек"); }
QString notificationSettings() { return l10n::uzRu(u"Bildirishnoma sozlamalari", u"Настройки уведомлений"); }
QString printerSettingsTitle() { return l10n::uzRu(u"Printer sozlamalari", u"Настройки принтера"); }
QString enterVerificationCode() { return l10n::uzRu(u"Tasdiqlash kodini kiriting", u"Введите код подтверждения"); }
QString fontSize() { return l10n::uzRu(u"Shrift o'lchami", u"Размер шрифта"); }
QString fontSizePreview() { return l10n::uzRu(u"Matn ko'rinishi", u"Пример текста"); }
QString supportedPrintersTitle() {
    return l10n::uzRu(u"Qo'llab-quvvatlanadigan printerlar", u"Поддерживаемые принтеры");
}
QString supportedPrintersThermal() { return l10n::uzRu(u"Bluetooth chek printer", u"Bluetooth чек-принтер"); }
QString supportedPrintersWorks() { return l10n::uzRu(u"Ishlaydi", u"Работает"); }
QString supportedPrintersNo() { return l10n::uzRu(u"Ishlamaydi", u"Не работает"); }
QString supportedPrintersModels() { return l10n::uzRu(u"Tekshirilgan modellar", u"Проверенные модели"); }
// Despite the name, the text says that loading the list failed and asks to check the internet. It
// suits a failed load, not a list that arrived with no printers in it.
QString supportedPrintersEmpty() {
    return l10n::uzRu(u"Ro'yxatni yuklab bo'lmadi. Internetni tekshirib, qayta urining.",
                      u"Не удалось загрузить список. Проверьте интернет и повторите.");
}
// The Russian ends in a preposition and needs something after it, while the Uzbek is complete by
// itself. A layout that shows this label alone would look cut off in Russian only.
QString supportedPrintersVerifiedOn() { return l10n::uzRu(u"Tekshirilgan", u"Проверено на"); }
QString supportedPrintersUntested() { return l10n::uzRu(u"Tekshirilmagan", u"Не проверено"); }
QString supportedPrintersFooter() {
    return l10n::uzRu(u"Ro'yxatda yo'q printer ham ishlashi mumkin — ESC/POS Bluetooth printerlar odatda mos keladi.",
                      u"Принтер не из списка тоже может работать — ESC/POS Bluetooth принтеры обычно подходят.");
}
QString pushNotifications() { return l10n::uzRu(u"Push bildirishnomalar", u"Push-уведомления"); }
QString pushNotificationsDescription() {
    return l10n::uzRu(u"Yangi qarz va to'lovlar haqida xabar oling",
                      u"Получайте уведомления о новых долгах и платежах");
}
QString dailyReminderTimeTitle() { return l10n::uzRu(u"Eslatma vaqti", u"Время напоминания"); }
QString dailyReminderTimeDesc() {
    return l10n::uzRu(u"Qarzlar haqida har kuni qachon eslatma yuborilishini tanlang",
                      u"Выберите, когда отправлять ежедневное напоминание о долгах");
}
QString morningGreetingTimeTitle() { return l10n::uzRu(u"Tongi salomlashish vaqti", u"Время утреннего приветствия"); }
QString morningGreetingTimeDesc() {
    return l10n::uzRu(u"Har kuni ertalab qachon salomlashish bildirishnomasi yuborilishi",
                      u"Когда отправлять утреннее приветствие каждое утро");
}
// This text and the next name the tab itself and say nothing of showing or hiding it, so that
// meaning has to come from the control beside them.
QString showKassaTab() { return l10n::uzRu(u"Kassa tabi", u"Вкладка Касса"); }
QString showMahsulotTab() { return l10n::uzRu(u"Mahsulot tabi", u"Вкладка Товары"); }
QString smsSettingsPageTitle() { return l10n::uzRu(u"SMS sozlamalari", u"Настройки SMS"); }
QString voiceSettingsPageTitle() {
    return l10n::uzRu(u"Ovozli qo'ng'iroq sozlamalari", u"Настройки голосовых звонков");
}
QString leaveBusiness() { return l10n::uzRu(u"Biznesdan chiqish", u"Выйти из бизнеса"); }
// The name opens the Uzbek sentence but sits inside quotation marks in the Russian one, so each
// language places it for itself. Joining with + also keeps odd names whole: "A{name}" comes out
// unchanged, since nothing searches the text for placeholders.
QString leaveBusinessConfirm(const QString& name) {
    return l10n::uzRu(name + u" biznesidan chiqasizmi? Undagi ma'lumotlarni boshqa ko'ra olmaysiz."_s,
                      u"Выйти из бизнеса «"_s + name + u"»? Вы больше не увидите его данные."_s);
}
// An empty name is not replaced by anything: the Russian then ends in «» and the Uzbek keeps two
// spaces in a row. A caller that wants better wording must pass a substitute name.
QString businessLeft(const QString& name) {
    return l10n::uzRu(u"Siz "_s + name + u" biznesidan chiqdingiz"_s, u"Вы вышли из бизнеса «"_s + name + u"»"_s);
}
// The test compares both languages letter by letter, the plain apostrophe in "ko'ring" included,
// so a new wording has to be changed there too.
QString telegramLinkFailed() {
    return l10n::uzRu(u"Botga ulanishda xatolik. Qayta urinib ko'ring.",
                      u"Не удалось подключиться к боту. Попробуйте ещё раз.");
}
QString invitedBy() { return l10n::uzRu(u"Sizni taklif qilgan", u"Вас пригласил"); }
QString phoneVerifyGateSubtitle() {
    return l10n::uzRu(u"Mijozlarga SMS yuborish va hisobingizni himoyalash uchun telefon raqamingizni tasdiqlang.",
                      u"Подтвердите номер телефона, чтобы отправлять SMS клиентам и защитить свой аккаунт.");
}
QString somethingWentWrong() { return l10n::uzRu(u"Nimadir xato ketdi", u"Что-то пошло не так"); }
QString referralRewardsTitle() { return l10n::uzRu(u"Mukofotlar", u"Награды"); }
QString referralRewardChoose() { return l10n::uzRu(u"Mukofotni tanlash", u"Выбрать награду"); }
QString referralRewardConfirm() { return l10n::uzRu(u"Tasdiqlash", u"Подтвердить"); }
// One date string serves both languages, before "gacha" in Uzbek and after "до" in Russian, so the
// caller must pass a form that reads well in the current language.
QString referralRewardDeadline(const QString& date) {
    return l10n::uzRu(date + u" gacha tanlang, aks holda pul referal hisobingizga o'zi tushadi"_s,
                      u"Выберите до "_s + date + u", иначе деньги сами поступят на реферальный счёт"_s);
}
// Capitalised because it can stand where a friend's name opens a sentence: passed to
// referralRewardPendingTitle with the tariff "Pro", it gives "Do'stingiz «Pro» tarifini sotib
// oldi".
QString referralRewardFriendFallback() { return l10n::uzRu(u"Do'stingiz", u"Ваш друг"); }
// The currency is part of the text, so the amount comes without one: "10 000" gives "10 000 UZS",
// while "10 000 UZS" would name it twice.
QString referralRewardGrantedBalance(const QString& amount) {
    return l10n::uzRu(u"Referal hisobingizga "_s + amount + u" UZS tushdi"_s,
                      u"На реферальный счёт поступило "_s + amount + u" UZS"_s);
}
// The plus sign is fixed in the text, so the amount must carry no sign of its own. For "Ali" and
// "5 000" the Russian reads "Ali: +5 000 UZS на реферальный счёт".
QString referralRewardHistoryBalance(const QString& name, const QString& amount) {
    return l10n::uzRu(name + u": referal hisobga +"_s + amount + u" UZS"_s,
                      name + u": +"_s + amount + u" UZS на реферальный счёт"_s);
}
QString referralRewardOptionBalance() { return l10n::uzRu(u"Referal hisobga pul", u"Деньги на реферальный счёт"); }
// Digits, sign and currency read the same in both languages, so there is no choice to make.
QString referralRewardOptionBalanceAmount(const QString& amount) { return u"+"_s + amount + u" UZS"_s; }
// "купил(а)" covers both genders, because the name alone does not tell which one the Russian verb
// needs.
QString referralRewardPendingTitle(const QString& name, const QString& tariff) {
    return l10n::uzRu(name + u" «"_s + tariff + u"» tarifini sotib oldi"_s,
                      name + u" купил(а) тариф «"_s + tariff + u"»"_s);
}
QString referralRewardSheetTitle() {
    return l10n::uzRu(u"Do'stingiz tarif sotib oldi — mukofotingizni tanlang",
                      u"Ваш друг купил тариф — выберите награду");
}
// The count stands after a colon, at the end, so neither language has to bend a noun to fit the
// number: 1 and 5 use the same wording.
QString referralRewardThisMonth(const QString& count) {
    return l10n::uzRu(u"Bu oy tarif sotib olgan do'stlaringiz: "_s + count,
                      u"Друзья, купившие тариф в этом месяце: "_s + count);
}
QString thisMonth() { return l10n::uzRu(u"Bu oy", u"Текущий месяц"); }
QString lastMonth() { return l10n::uzRu(u"O'tgan oy", u"Прошлый месяц"); }
QString thisYear() { return l10n::uzRu(u"Bu yil", u"Текущий год"); }
// The Uzbek word means just "all" and is understood as a period only beside the month and year
// choices; the Russian names the time outright.
QString allTime() { return l10n::uzRu(u"Hammasi", u"Всё время"); }
QString smsTabSent() { return l10n::uzRu(u"Yuborilgan", u"Отправленные"); }
QString smsTabPurchased() { return l10n::uzRu(u"Sotib olingan", u"Купленные"); }
// This and the next text start in lower case in both languages, so they read as the tail of a
// phrase rather than as a title.
QString smsUsedSummary() { return l10n::uzRu(u"ishlatilgan SMS", u"использовано SMS"); }
QString smsPurchasedSummary() { return l10n::uzRu(u"sotib olingan SMS", u"куплено SMS"); }
QString smsPurchasesEmpty() { return l10n::uzRu(u"Sotib olingan SMS yo'q", u"Купленных SMS нет"); }
QString smsPurchaseSingle() { return l10n::uzRu(u"SMS paket", u"Пакет SMS"); }
QString smsPurchaseCombo() { return l10n::uzRu(u"Tarif bilan birga", u"Вместе с тарифом"); }
QString smsPurchaseIncluded() { return l10n::uzRu(u"Tarif bilan bepul", u"Бесплатно с тарифом"); }
QString walletBalance() { return l10n::uzRu(u"Hamyon balansi", u"Баланс кошелька"); }
QString walletHistorySummaryTitle() { return l10n::uzRu(u"Funksiyalar bo'yicha xarajat", u"Расходы по функциям"); }
QString walletHistoryTotalSpent() { return l10n::uzRu(u"Jami sarflandi", u"Всего потрачено"); }
// Both languages state that money paid in is not returned, so a change to one has to be made to
// the other.
QString balanceTopUpWarning() {
    return l10n::uzRu(u"Hisobga tushirilgan pullar qaytarilmaydi. Keragidan ortiq summaga balansni to'ldirmang.",
                      u"Внесенные на счет деньги не возвращаются. Не пополняйте баланс больше необходимой суммы.");
}
QString mainBalance() { return l10n::uzRu(u"Asosiy Balans", u"Основной баланс"); }
// The feature labels are not word-for-word pairs: here the Uzbek says "for SMS" and the Russian
// "SMS purchase". Translate from the meaning, not from the other column.
QString featureSmsPurchase() { return l10n::uzRu(u"SMS uchun", u"Покупка SMS"); }
QString featureClientReportGeneration() { return l10n::uzRu(u"Mijoz hisoboti", u"Отчёт клиента"); }
QString featureSupplierReportGeneration() { return l10n::uzRu(u"Ta'minotchi hisoboti", u"Отчёт поставщика"); }
QString featureBusinessClientsReportExport() { return l10n::uzRu(u"Biznes hisoboti", u"Бизнес-отчёт"); }
QString featureDailySummaryReportExport() { return l10n::uzRu(u"Kunlik xulosa hisoboti", u"Дневная сводка"); }
QString featureInstallmentCreation() { return l10n::uzRu(u"Bo'lib to'lash", u"Рассрочка"); }
QString featureRentalCreation() { return l10n::uzRu(u"Ijara", u"Аренда"); }
QString featureVoiceMessage() { return l10n::uzRu(u"Ovozli xabar", u"Голосовое сообщение"); }
QString featureShoppingListShare() { return l10n::uzRu(u"Bozorlik ro'yxat ulashish", u"Список покупок"); }
QString transaction() { return l10n::uzRu(u"Tranzaksiya", u"Транзакция"); }
QString statusPending() { return l10n::uzRu(u"Kutilmoqda", u"Ожидает"); }

}  // namespace settings_texts
