#pragma once
// What the two shops owe each other, under a conversation's header. ChatNetBar serves a chat
// with directions: one currency at a time (a pill switches to the next), the net figure, each
// direction's figure in a two-way chat, the unconfirmed amount and a line where my own book says
// otherwise. ChatBalanceStrip serves a chat without directions: every currency at once. Amounts
// of different currencies are never added or converted; a magnitude below 0.005 is zero.
#include "features/shop_chat/data/shop_chat_models.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class ChatInfoTip;
class Clock;
class QAbstractButton;
class QHBoxLayout;
class QVBoxLayout;
struct ShopChatThreadState;

namespace chatnet {

inline constexpr double zeroBelow = 0.005;
inline bool isZero(double value) { return value > -zeroBelow && value < zeroBelow; }

struct Currency {
    qint64 id = 0;
    QString code;
    bool operator==(const Currency&) const = default;
};

// The sum over the entries of that currency; 0 without one.
double figureOf(const QList<ChatOwed>& owed, qint64 currencyId);
QList<ChatDirection> activeDirections(const QList<ChatDirection>& directions);
// Net balances, net pending, then each active direction's balances, then their pending ones;
// the first entry of each currency id, in the order first met.
QList<Currency> currencies(const QList<ChatDirection>& active, const QList<ChatOwed>& netBalances,
                           const QList<ChatOwed>& netPending);
// The one with that id, else the first; id 0 and no code without any.
Currency selectedCurrency(const QList<Currency>& all, std::optional<qint64> selectedId);
// The one after the selected (the first after the last); none below two currencies.
std::optional<Currency> nextCurrency(const QList<Currency>& all, const Currency& selected);

// "+" or the minus sign U+2212 before the magnitude, none for zero.
QString signedMoney(double value);

// One direction of the own-book line: its book figure of the currency.
struct BookFigure {
    bool client = true;
    double figure = 0;
    bool operator==(const BookFigure&) const = default;
};
// The active directions with a book whose figure is 0.005 or more off their agreed figure.
QList<BookFigure> bookFigures(const QList<ChatDirection>& active, qint64 currencyId);

// The summary's per-currency figures as the net bar takes them.
QList<ChatOwed> owedOf(const QList<ChatBalance>& balances);

}  // namespace chatnet

// Which of the two the conversation shows under its header.
enum class ChatBalanceView { none, netBar, strip };
// The net bar once the thread has a direction and is not loading; else the strip when there are
// balances or pending balances, or when loading ended without failure.
ChatBalanceView chatBalanceViewFor(const ShopChatThreadState& thread);

struct ChatNetBarArgs {
    QList<ChatDirection> directions;
    QList<ChatOwed> netBalances;
    QList<ChatOwed> netPending;
    QString mode = QStringLiteral("client");
    QString partnerName;
    std::function<void()> onTap;
};

// A line of painted text in a colour read when painted; it shrinks its font to fit, never grows.
class ChatNetText : public QWidget {
public:
    using ColorFn = std::function<QColor()>;
    ChatNetText(int pixelSize, int weight, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    void setColor(ColorFn color);
    QColor color() const;
    void setShrinks(bool shrinks) { shrinks_ = shrinks; }
    void setWeight(int weight);
    int weight() const { return weight_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont lineFont() const;
    QString text_;
    int pixelSize_;
    int weight_;
    bool shrinks_ = false;
    ColorFn color_;
};

class ChatNetBar : public QWidget {
    Q_OBJECT
public:
    // The clock runs the tips' panels.
    explicit ChatNetBar(Clock& clock, QWidget* parent = nullptr);

    void setArgs(ChatNetBarArgs args);
    const ChatNetBarArgs& args() const { return args_; }

    // Makes the next currency the shown one; nothing below two currencies.
    void switchCurrency();
    chatnet::Currency shownCurrency() const;
    bool isTwoWay() const;

    // What shows now; the parts that are not shown are null.
    ChatNetText* title() const { return title_; }
    ChatInfoTip* titleTip() const { return titleTip_; }
    ChatNetText* mainLine() const { return main_; }
    ChatInfoTip* pendingChip() const { return pendingChip_; }
    ChatNetText* pendingText() const { return pendingText_; }
    ChatInfoTip* bookLine() const { return bookLine_; }
    QString bookText() const;
    QWidget* rightColumn() const { return right_; }
    ChatNetText* clientLine() const { return clientText_; }
    ChatNetText* supplierLine() const { return supplierText_; }
    QAbstractButton* swapButton() const { return swap_; }

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void render();
    void fitRightColumn();

    Clock& clock_;
    ChatNetBarArgs args_;
    std::optional<qint64> selectedId_;
    QHBoxLayout* frame_ = nullptr;
    QWidget* content_ = nullptr;
    ChatNetText* title_ = nullptr;
    ChatInfoTip* titleTip_ = nullptr;
    ChatInfoTip* pendingChip_ = nullptr;
    ChatNetText* pendingText_ = nullptr;
    ChatNetText* main_ = nullptr;
    ChatInfoTip* bookLine_ = nullptr;
    QList<ChatNetText*> bookTexts_;
    QWidget* right_ = nullptr;
    ChatNetText* clientText_ = nullptr;
    ChatNetText* supplierText_ = nullptr;
    QAbstractButton* swap_ = nullptr;
};

struct ChatBalanceStripArgs {
    QList<ChatBalance> balances;
    QList<ChatBalance> pending;
    QList<ChatBalance> bookBalances;
    bool isClient = true;
    std::function<void()> onTap;
};

class ChatBalanceStrip : public QWidget {
    Q_OBJECT
public:
    explicit ChatBalanceStrip(QWidget* parent = nullptr);

    // The book entries 0.005 or more off the shared figure of their currency (the last shared
    // entry of that id; 0 without one).
    static QList<ChatBalance> bookDiffers(const QList<ChatBalance>& shared, const QList<ChatBalance>& book);
    // Whether the partner owes the balance: a client's below zero, a supplier's above.
    static bool partnerOwes(const ChatBalance& balance, bool isClient);

    void setArgs(ChatBalanceStripArgs args);
    const ChatBalanceStripArgs& args() const { return args_; }

    // The lines shown, each as "label: amount  amount" (the no-debt line without label).
    QStringList lineTexts() const;
    // The amount labels of the line with that label ("Их долг", …); empty when not shown.
    QList<ChatNetText*> amountsOf(const QString& label) const;

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Line {
        ChatNetText* label = nullptr;
        QList<ChatNetText*> amounts;
    };
    void render();
    void addLine(const QString& label, const QList<std::pair<QString, ChatNetText::ColorFn>>& amounts, bool strong);

    ChatBalanceStripArgs args_;
    QVBoxLayout* lines_ = nullptr;
    QWidget* linesBox_ = nullptr;
    QList<Line> shown_;
};
