#pragma once
// Where a ledger card stands between the two books (the agreement chip and the lines under it),
// who cancelled or rejected it, and the debt after it.
#include "shared/widgets/restyle_later.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

class Clock;
class ChatPalette;
class ChatShopNames;
struct ChatMessage;

// The chip's look for the card's worst member; nothing when there is nothing to say.
struct AgreementChipLook {
    QString text;
    QColor fill;
    QColor textColor;
    QString explanation;
};
std::optional<AgreementChipLook> agreementChipLook(const ChatMessage& card, bool counterpartyIsClient,
                                                   const ChatPalette& palette);

// The lines under the chip: each member's books ("У вас: … · У них: …"), then the dispute
// reasons of members without books, between « and » (italic).
struct AgreementNote {
    QString text;
    bool italic = false;
};
QList<AgreementNote> agreementNotes(const ChatMessage& card);

class AgreementChip : public QWidget {
    Q_OBJECT
public:
    AgreementChip(Clock& clock, const ChatMessage& message, bool counterpartyIsClient, QWidget* parent = nullptr);
    ~AgreementChip() override;

    // The service offers this viewer the confirmation: some member has a primary "mutate" action.
    static bool canAnswer(const ChatMessage& card);

    // The chip's text, empty when none shows.
    QString chipText() const;
    QStringList noteTexts() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    RestyleLater restyle_{this, [this] { rebuild(); }};
    void build();
    struct Impl;
    Impl* d;
};

// Distinct "Вы отменили", "<name> отклонил(а)"… phrases of the members joined by " · ";
// nothing when none. names may be null.
std::optional<QString> answeredByLine(const QList<ChatMessage>& members, const ChatShopNames* names);

// "Долгов нет", or "Их долг" / "Мой долг", ": " and the minus sign with the magnitude and
// currency of the member's balance after.
QString debtAfterLabel(const ChatMessage& member, bool counterpartyIsClient);
// The members' debts after, gathered under their heads (in order of first appearance), after
// the prefix of the card's viewer kind.
QString afterRecordLine(const ChatMessage& card, bool counterpartyIsClient);
