/*
 * Chooses the Russian and Uzbek wording a form shows for a write whose answer was lost, by the
 * state its settling ended in, and the wording for the wait while the check runs.
 */
#include "core/network/settled_write.h"

#include "shared/l10n/l10n.h"

QString settledWriteMessage(WriteState state) {
    switch (state) {
    case WriteState::found:
        return l10n::tr(u"Ответ сервера не пришёл, но запись есть на сервере: она сохранена.",
                        u"Server javobi kelmadi, lekin yozuv serverda bor: u saqlangan.");
    case WriteState::notMade:
        return l10n::tr(u"Запись не дошла до сервера и не сохранена. Её можно отправить снова.",
                        u"Yozuv serverga yetib bormadi va saqlanmadi. Uni qayta yuborish mumkin.");
    case WriteState::unsettled:
        return l10n::tr(
            u"Не удалось проверить, сохранилась ли запись. Она отмечена как неподтверждённая: "
            u"проверьте её позже, повторная отправка может записать её дважды.",
            u"Yozuv saqlanganini tekshirib bo'lmadi. U tasdiqlanmagan deb belgilandi: keyinroq "
            u"tekshiring, qayta yuborish uni ikki marta yozishi mumkin.");
    // The service itself answered in these two states, so they fall through to the empty string.
    // With no default label, a compiler's switch warning can point out a state added later.
    case WriteState::done:
    case WriteState::refused: break;
    }
    return {};
}

QString settlingWriteMessage() {
    return l10n::tr(u"Ответ сервера не пришёл. Проверяем, сохранилась ли запись…",
                    u"Server javobi kelmadi. Yozuv saqlanganini tekshiryapmiz…");
}
