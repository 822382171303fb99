#pragma once
// The rows of server-defined action buttons under a ledger card (and an opening-balance card).
// While any action of the card runs every button is disabled, and the running one spins.
#include "features/shop_chat/data/shop_chat_models.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class Spinner;

// A card's actions offered as buttons: over the members in order, each key once; "receipt" and
// "details" of a ledger member have places of their own and are left out.
QList<ChatAction> chatInlineActions(const ChatMessage& message);
// Whether any of them is a button ("mutate", "navigate" or "client").
bool chatShowsInlineButtons(const QList<ChatAction>& actions);
// The buttons' rows: by "row" ascending, the order kept within a row; other types dropped.
QList<QList<ChatAction>> chatInlineRows(const QList<ChatAction>& actions);

class InlineActionButton : public QAbstractButton {
    Q_OBJECT
public:
    InlineActionButton(ChatAction action, bool running, bool busy, std::function<void(const ChatAction&)> onAction,
                       QWidget* parent = nullptr);

    const ChatAction& action() const { return action_; }
    bool running() const { return running_; }
    Spinner* spinner() const { return spinner_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor fill() const;
    QColor textColour() const;

    ChatAction action_;
    bool running_;
    Spinner* spinner_ = nullptr;
};

class InlineActionButtons : public QWidget {
    Q_OBJECT
public:
    InlineActionButtons(const QList<ChatAction>& actions, const QSet<QString>& runningKeys,
                        std::function<void(const ChatAction&)> onAction, QWidget* parent = nullptr);

    const QList<InlineActionButton*>& buttons() const { return buttons_; }
    bool busy() const { return busy_; }
    int rowCount() const { return rows_; }

private:
    QList<InlineActionButton*> buttons_;
    bool busy_ = false;
    int rows_ = 0;
};
