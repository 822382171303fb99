#pragma once
// The shop chat's texts, in the language of the interface (Russian for "ru", else Uzbek). The
// chat widgets choose their own inline texts by isRussian() as well, so one flag decides all.
#include <QtCore/QString>

class ShopChatStrings {
public:
    static bool isRussian();

    static QString shop_chat_after_sale(const QString& s);
    static QString shop_chat_after_purchase(const QString& s);
    static QString shop_chat_after_record(const QString& s);
    static QString shop_chat_date_label(const QString& s);
    static QString shop_chat_books_line(const QString& mine, const QString& theirs);
    static QString shop_chat_items_total(const QString& n);
    static QString shop_chat_items_more_long(const QString& n);
    static QString shop_chat_telegram_tooltip(const QString& name);
    static QString shop_chat_people_count(int n);
    static QString shop_chat_tip_plus(const QString& name);
    static QString shop_chat_tip_minus(const QString& name);
    static QString shop_chat_switch_currency(const QString& code);
    static QString shop_chat_direction_they_proposed(const QString& name, const QString& role);
    static QString shop_chat_direction_you_proposed(const QString& role);
    static QString shop_chat_direction_declined(const QString& role);
    static QString shop_chat_accept_basis_mine(const QString& figures);
    static QString shop_chat_accept_basis_theirs(const QString& figures);
    static QString shop_chat_accept_gap(const QString& amount);
    static QString shop_chat_accept_existing_record(const QString& name);
    static QString shop_chat_accept_shop_chat_open_hint(const QString& host);
    static QString shop_chat_invitation_from(const QString& host);
    static QString shop_chat_opening_adjusted_mine(const QString& amount);
    static QString shop_chat_opening_adjusted_theirs(const QString& amount);
    static QString shop_chat_opening_roles(const QString& supplier, const QString& client);

    // The conversation's own messages.
    static QString chatStarted();
    static QString messageChanged();
    static QString supplierRefusesEntries();

    // The chip of a client or supplier page, by entry state.
    static QString chipChat();
    static QString chipInvite();
    static QString chipInvited();
    static QString chipViewInvitation();
    static QString chipHistory();
    // The chip's label for a ShopChatEntry state; empty for "ineligible" or an unknown one.
    static QString chipLabel(const QString& state);

    // The service's Telegram bot named in the tooltip, with its at sign: a build setting
    // (BEXLORA_SHOP_BOT_HANDLE).
    static QString telegramBotHandle();
};
