#pragma once
// The service's record of what the two books held per currency when the shops were joined (or a
// new direction added), and how that start was settled: the agreed figure or both figures and
// the gap, which book got an equalising record, who is supplier and client, the agreement, the
// author and the message's action buttons. Centred like a service notice; it keeps no state.
#include "features/shop_chat/data/shop_chat_models.h"
#include "shared/widgets/restyle_later.h"

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class ChatShopNames;
class InlineActionButtons;
class QFrame;
class QLabel;
class QVBoxLayout;

// One line of the card as it is drawn.
struct OpeningCardLine {
    enum class Role { title, roles, figure, note, gap, status, author };
    Role role;
    QString text;
    QColor color;
};

// The card's rows: the map entries of the preview's "currencies" when that is a list.
QList<OpeningBalanceRow> openingCardRows(const ChatMessage& message);
// A figure reads as openingFigureText of the invitation sheet: negated, signed, with its currency.
// The lines of one row, agreed or legacy.
QList<OpeningCardLine> openingRowLines(const OpeningBalanceRow& row);
// The agreement's line: empty when the agreement says nothing.
QString openingStatusText(const ChatMessage& message);

class OpeningBalanceCard : public QWidget {
    Q_OBJECT
public:
    OpeningBalanceCard(ChatMessage message, bool counterpartyIsClient, QSet<QString> runningKeys,
                       std::function<void(const ChatAction&)> onAction, QWidget* parent = nullptr);
    ~OpeningBalanceCard() override;

    // "Поставщик: … · Клиент: …", the partner named by the conversation's shop names around
    // context, else by its role word.
    static QString rolesLine(const QWidget* context, bool counterpartyIsClient);

    const ChatMessage& message() const { return message_; }
    // Everything drawn, top to bottom, in the language and theme in force.
    QList<OpeningCardLine> lines() const;
    QStringList lineTexts() const;
    // Null when the message has no buttons to offer.
    InlineActionButtons* actionButtons() const { return actions_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    RestyleLater restyle_{this, [this] { rebuild(); }};

    ChatMessage message_;
    bool counterpartyIsClient_;
    QSet<QString> runningKeys_;
    std::function<void(const ChatAction&)> onAction_;
    QPointer<ChatShopNames> names_;
    QMetaObject::Connection namesWatch_;

    QFrame* box_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QList<QLabel*> labels_;
    InlineActionButtons* actions_ = nullptr;
};
