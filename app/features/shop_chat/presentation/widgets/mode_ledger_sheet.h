#pragma once
// The ledger entries a conversation can start: a plain list (LedgerSheet) for a one-way chat, and
// for a two-way chat the same list under two tabs, client and supplier, that switch the
// conversation's mode too (ModeLedgerSheet). The sheets only choose; runChatLedger opens the form
// for the counterparty of the mode and refreshes the thread after it.
#include "features/shop_chat/data/shop_chat_models.h"
#include "features/shop_chat/shop_chat_routes.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ProviderContainer;
class QLabel;
class QVBoxLayout;
struct ShopChatThreadState;

// How a choice looks: its glyph, colour, title and hint (empty for none).
struct ChatLedgerLook {
    char16_t glyph = 0;
    std::function<QColor()> color;
    QString title;
    QString hint;
};
ChatLedgerLook chatLedgerLook(AttachChoice choice);

// A row of a chat sheet: a coloured glyph, a bold title and an optional small muted hint; at
// least 56 px high.
class ChatChoiceRow : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int minHeight = 56;
    ChatChoiceRow(char16_t glyph, std::function<QColor()> color, QString title, QString hint,
                  QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    const QString& hint() const { return hint_; }
    void setTexts(QString title, QString hint);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    char16_t glyph_;
    std::function<QColor()> color_;
    QString title_;
    QString hint_;
    bool hover_ = false;
};

// One row per choice; a tap closes the sheet with that choice (as an int).
class LedgerSheet : public QWidget {
    Q_OBJECT
public:
    explicit LedgerSheet(QList<AttachChoice> choices, QWidget* parent = nullptr);
    const QList<AttachChoice>& choices() const { return choices_; }
    QList<ChatChoiceRow*> rows() const { return rows_; }

signals:
    void chosen(AttachChoice choice);

protected:
    void changeEvent(QEvent* event) override;

private:
    QList<AttachChoice> choices_;
    QList<ChatChoiceRow*> rows_;
};

// A tab of the two-way sheet: a glyph in a circle over its label.
class ChatLedgerTab : public QAbstractButton {
    Q_OBJECT
public:
    ChatLedgerTab(QString mode, QWidget* parent = nullptr);
    const QString& mode() const { return mode_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QString mode_;
};

class ModeLedgerSheet : public QWidget {
    Q_OBJECT
public:
    using ChoicesFor = std::function<QList<AttachChoice>(const QString& mode)>;
    using ModeChanged = std::function<QCoro::Task<void>(QString mode)>;

    ModeLedgerSheet(QString mode, ChoicesFor choicesFor, ModeChanged onModeChanged, QWidget* parent = nullptr);

    const QString& mode() const { return mode_; }
    // A tab tapped: the other mode shows at once and the conversation is switched to it.
    void switchTo(const QString& mode);

    LedgerSheet* list() const { return list_; }
    QLabel* emptyNote() const { return empty_; }
    ChatLedgerTab* tab(const QString& mode) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    QString mode_;
    ChoicesFor choicesFor_;
    ModeChanged onModeChanged_;
    QVBoxLayout* body_ = nullptr;
    LedgerSheet* list_ = nullptr;
    QLabel* empty_ = nullptr;
    ChatLedgerTab* client_ = nullptr;
    ChatLedgerTab* supplier_ = nullptr;
};

// Both sheets 400 wide; nothing when dismissed.
QCoro::Task<std::optional<AttachChoice>> showLedgerSheet(QWidget* context, QList<AttachChoice> choices);
QCoro::Task<std::optional<AttachChoice>> showModeLedgerSheet(QWidget* context, QString mode,
                                                             ModeLedgerSheet::ChoicesFor choicesFor,
                                                             ModeLedgerSheet::ModeChanged onModeChanged);

// The record my shop keeps for the partner in that mode: the active direction of that role in a
// two-way chat, else the chat's own counterparty (fallback when the summary has none).
ChatCounterparty chatCounterpartyFor(const ShopChatSummary& summary, const QString& mode,
                                     const ChatCounterparty& fallback = {});
// The mode a two-way chat shows: the thread's, else the summary's, else the first active role.
QString chatModeOf(const ShopChatThreadState& thread);

// The composer's ledger button: the sheet that fits the chat, then the chosen form for the
// counterparty of the mode, then the chats' balances load again and the thread refreshes while
// context is still shown.
QCoro::Task<void> runChatLedger(QWidget* context, ProviderContainer& container, qint64 chatId,
                                ChatCounterparty fallback = {});
