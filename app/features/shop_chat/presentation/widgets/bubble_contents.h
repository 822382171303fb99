#pragma once
// The body of a ledger card as the viewing shop reads it: the kind line, one amount per member,
// the items, the comment, the record date, the agreement chip, who answered and the debt after.
#include "shared/models/json.h"
#include "shared/widgets/restyle_later.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

class Clock;
class ChatPalette;
struct ChatMessage;

// A partner's record mirrored to the viewer's side (what they sold me I received); mine keeps
// its kind. preview: the record's preview object (its "invoice_id" tells a sale from a debt).
QString viewerKindOf(QStringView kind, bool mine, const Json& preview);
QString viewerKind(const ChatMessage& message);

// A member is void when cancelled or deleted; a card is all void when every member is.
bool isVoidMember(const ChatMessage& member);
bool isAllVoid(const ChatMessage& card);

// The kind line's glyph and title: a partner's sale is a purchase, else the viewer kind's;
// an all-void card adds " · Отменено".
struct ChatCardTitle {
    char16_t icon = 0;
    QString text;
};
ChatCardTitle cardTitleOf(const ChatMessage& card);

// One member's amount line and, where the viewer may see it, the profit line under it.
struct ChatAmountLine {
    QString text;
    QColor color;
    bool struck = false;
    std::optional<QString> profit;
    QColor profitColor;
};
ChatAmountLine amountLineOf(const ChatMessage& card, const ChatMessage& member, bool viewProductStatistics,
                            const ChatPalette& palette);

class MoneyContent : public QWidget {
    Q_OBJECT
public:
    MoneyContent(Clock& clock, const ChatMessage& message, bool counterpartyIsClient, bool viewProductStatistics,
                 bool twoWay, QWidget* parent = nullptr);
    ~MoneyContent() override;

    // The texts shown, top to bottom (for tests and the accessibility tree).
    QStringList shownTexts() const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    RestyleLater restyle_{this, [this] { rebuild(); }};
    struct Impl;
    Impl* d;
};
