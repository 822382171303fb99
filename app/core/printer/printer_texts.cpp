/*
 * Gives the printing code its words and error sentences in the current language. Each receipt or
 * error text hands a Russian and an Uzbek wording to l10n::tr, which picks one at the moment of
 * the call. A filled struct is therefore a snapshot: after a change of language the caller has to
 * ask for a new one. The two addresses at the end don't depend on the language and are fixed when
 * the program is compiled.
 */
#include "core/printer/printer_texts.h"

#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

#ifndef BEXLORA_RECEIPT_FOOTER_SITE
// A definition given by the build wins over this default. It has to be a quoted string literal,
// because QStringLiteral takes the text at compile time.
#define BEXLORA_RECEIPT_FOOTER_SITE "bexlora.uz"
#endif
#ifndef BEXLORA_SERVICE_WEB_BASE
#define BEXLORA_SERVICE_WEB_BASE "https://bexlora.uz"
#endif

ReceiptPrintTexts receiptPrintTexts() {
    ReceiptPrintTexts t;
    t.number = l10n::tr(u"№", u"No");
    t.date = l10n::tr(u"Дата", u"Sana");
    t.client = l10n::tr(u"Клиент", u"Mijoz");
    t.phone = l10n::tr(u"Телефон", u"Telefon");
    t.name = l10n::tr(u"Наименование", u"Nomi");
    t.price = l10n::tr(u"Цена", u"Narx");
    t.quantity = l10n::tr(u"Кол-во", u"Soni");
    t.sum = l10n::tr(u"Сумма", u"Summa");
    t.total = l10n::tr(u"Итого", u"Jami");
    // The keys are the payment type codes as data, so they stay the same in both languages and
    // only the labels change. Looking up a code missing here with value() gives an empty string,
    // not an error.
    t.paymentLabels = {{u"cash"_s, l10n::tr(u"Наличные", u"Naqd")},
                       {u"card"_s, l10n::tr(u"Карта", u"Karta")},
                       {u"terminal"_s, l10n::tr(u"Терминал", u"Terminal")},
                       {u"bank_account"_s, l10n::tr(u"Банковский счёт", u"Bank hisob")},
                       {u"transfer"_s, l10n::tr(u"Перевод", u"O'tkazma")},
                       {u"mixed"_s, l10n::tr(u"Смешанная", u"Aralash")}};
    t.paid = l10n::tr(u"Оплачено", u"To'langan");
    t.balanceBefore = l10n::tr(u"Прежний баланс", u"Avvalgi balans");
    t.balanceAfter = l10n::tr(u"Новый баланс", u"Yangi balans");
    t.seller = l10n::tr(u"Продавец", u"Sotuvchi");
    t.discount = l10n::tr(u"Скидка", u"Chegirma");
    return t;
}

TestReceiptTexts testReceiptTexts() {
    TestReceiptTexts t;
    t.title = l10n::tr(u"ТЕСТОВЫЙ ЧЕК", u"TEST CHEK");
    t.readyLine = l10n::tr(u"Если этот чек напечатался правильно, принтер готов.",
                           u"Agar bu chek to'g'ri chiqsa, printer tayyor.");
    t.name = l10n::tr(u"Наименование", u"Nomi");
    t.price = l10n::tr(u"Цена", u"Narx");
    t.total = l10n::tr(u"Итого", u"Jami");
    t.paperWidth = l10n::tr(u"Ширина бумаги", u"Qog'oz eni");
    return t;
}

// Codes are compared exactly and with case, so "Queued" would fall through to the generic text at
// the end. A new code needs its own branch here to get its own sentence.
QString printerErrorText(QStringView code) {
    if (code == u"not_configured")
        return l10n::tr(u"Принтер не выбран. Выберите его в Настройки → Принтер.",
                        u"Printer tanlanmagan. Sozlamalar → Printer bo'limida tanlang.");
    if (code == u"not_supported")
        return l10n::tr(u"Этот тип принтера не поддерживается", u"Bu printer turi qo'llanmaydi");
    if (code == u"open_failed")
        return l10n::tr(u"Не удалось открыть принтер. Проверьте подключение и питание.",
                        u"Printerni ochib bo'lmadi. Ulangan va yoqilganini tekshiring.");
    if (code == u"connect_failed")
        return l10n::tr(u"Не удалось подключиться к принтеру. Проверьте IP и сеть.",
                        u"Printerga ulanib bo'lmadi. IP manzil va tarmoqni tekshiring.");
    if (code == u"queued")
        return l10n::tr(
            u"Задание в очереди печати, но ещё не напечатано. Проверьте, что принтер включён и очередь не "
            u"остановлена.",
            u"Vazifa chop etish navbatida, lekin hali chop etilmadi. Printer yoqilgani va navbat "
            u"to'xtatilmaganini tekshiring.");
    if (code == u"write_failed")
        return l10n::tr(u"Данные не дошли до принтера полностью. Повторите.",
                        u"Ma'lumot printerga to'liq yetmadi. Qayta urinib ko'ring.");
    // The fallback keeps the result from being empty, whatever the code.
    return l10n::tr(u"Ошибка печати", u"Chop etishda xatolik yuz berdi");
}

namespace printsites {
QString receiptFooterSite() { return QStringLiteral(BEXLORA_RECEIPT_FOOTER_SITE); }
QString serviceWebBase() { return QStringLiteral(BEXLORA_SERVICE_WEB_BASE); }
}  // namespace printsites
