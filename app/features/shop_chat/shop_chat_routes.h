#pragma once
// Where the shop chat's pages are, and how a chat opens the forms and pages of the ledger it
// shares: the sale, debt and repayment of a client, the income and expense of a supplier.
#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

enum class AttachChoice;
struct Capabilities;
class Navigator;
class ProviderContainer;
class QWidget;
struct RouteMatch;
struct ShopChatSummary;

namespace ShopChatRoutes {
inline constexpr QStringView list = u"/chats";
inline constexpr QStringView invitations = u"/chats/invitations";
inline constexpr QStringView chatPattern = u"/chats/:chatId";

// "/chats/5?type=client&cp=9": type and counterparty id only when given.
QString chat(qint64 chatId, std::optional<QString> type = std::nullopt,
             std::optional<qint64> counterpartyId = std::nullopt);
}  // namespace ShopChatRoutes

// What "/chats" and "/chats/:chatId" hand their page. A chat id that is not a whole number opens
// the list alone; "cp" that is not one is left out.
struct ShopChatRouteArgs {
    std::optional<qint64> chatId;
    std::optional<QString> type;           // "client" or "supplier", as given
    std::optional<qint64> counterpartyId;  // "cp"
    bool operator==(const ShopChatRouteArgs&) const = default;
};
ShopChatRouteArgs shopChatRouteArgs(const RouteMatch& match);

// The client or supplier record a chat (or one of its directions) stands for in my shop.
struct ChatCounterparty {
    QString type = QStringLiteral("client");  // or "supplier"
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> phone;

    bool isClient() const { return type != u"supplier"; }
    bool operator==(const ChatCounterparty&) const = default;
};

namespace ShopChatNavigator {

// The entries this user may start from a chat: for a client sale (owner or "use-sales-calc"),
// debt ("add-debt"), repayment ("add-repayment"); for a supplier income ("add-supplier-income")
// and expense ("add-supplier-expense"); in that order.
QList<AttachChoice> ledgerChoices(const Capabilities& capabilities, const ChatCounterparty& counterparty);

// Opens the form of the choice: the sales screen of the client, its debt or repayment dialog;
// for a supplier its income or expense dialog, unless its settings refuse such entries from this
// shop (an error toast; settings that cannot be read count as accepting). A choice that does not
// fit the counterparty does nothing. Completes when a dialog closes.
QCoro::Task<void> openForm(QWidget* context, ProviderContainer& container, AttachChoice choice,
                           ChatCounterparty counterparty);

// The counterparty's ordinary record page: the client's or the supplier's.
void openRecord(Navigator& navigator, const ChatCounterparty& counterparty);

// A chat from the list: "/chats/" + id with the counterparty's type ("client" when absent) and id.
void openChat(Navigator& navigator, const ShopChatSummary& chat);

}  // namespace ShopChatNavigator
