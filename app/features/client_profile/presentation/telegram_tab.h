#pragma once
// The Telegram side of the notifications tab: the messages the service's bot sent to the
// client, one message's details, and the button that writes to a linked client or invites an
// unlinked one to the bot. Message texts carry <b> markup of their own: it is drawn by us from
// spans, never handed to a label as rich text.
#include "core/state/provider.h"
#include "core/state/subscription.h"
#include "features/client_profile/client_profile_controller.h"
#include "features/client_profile/client_profile_feature.h"
#include "features/client_profile/presentation/column_list.h"
#include "shared/format/bold_spans.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class ProviderContainer;
class QLabel;
class QToolButton;
class QVBoxLayout;

// A piece of a message text: plain or bold.
using TelegramSpan = format::BoldSpan;
// Splits at each shortest <b>…</b> (across lines too); every other tag stays as written.
inline QList<TelegramSpan> telegramSpans(const QString& text) { return format::boldSpans(text); }
// The text without any tag, as the list shows it.
QString telegramPlainText(const QString& text);
QString telegramTitle(const TelegramHistoryItem& item);
// Compared exactly: "SENT" is not "sent".
StatusLabel telegramStatusInfo(const QString& status);

// Writes to a linked client or invites an unlinked one, then reloads what may have changed.
QCoro::Task<void> openClientTelegram(QWidget* context, ProviderContainer& container, qint64 clientId);

class TelegramActions : public QWidget {
    Q_OBJECT
public:
    TelegramActions(ProviderContainer& container, qint64 clientId, QWidget* parent = nullptr);
    ~TelegramActions() override;
    QToolButton* refreshButton() const { return refresh_; }
    AppButton* mainButton() const { return main_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    ProviderContainer& container_;
    qint64 clientId_;
    QToolButton* refresh_ = nullptr;
    AppButton* main_ = nullptr;
    Subscriptions subscriptions_;
};

class TelegramHistoryView : public QWidget {
    Q_OBJECT
public:
    TelegramHistoryView(ProviderContainer& container, qint64 clientId, QWidget* parent = nullptr);
    ~TelegramHistoryView() override;
    ColumnListCard* card() const { return card_; }
    const QList<TelegramHistoryItem>& items() const { return items_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    ProviderContainer& container_;
    qint64 clientId_;
    ColumnListCard* card_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QList<TelegramHistoryItem> items_;
    Subscriptions subscriptions_;
};

// A message built from its spans through the document's cursor, bold pieces bold: its text is
// inserted as text, so no markup of the message is ever interpreted. Read-only, selectable,
// as high as its text.
class TelegramMessageText : public QTextEdit {
    Q_OBJECT
public:
    explicit TelegramMessageText(const QString& text, QWidget* parent = nullptr);
    // The text as shown, and the bold pieces in order.
    QString shownText() const;
    QStringList boldPieces() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();
};

class TelegramDetailsDialog : public DialogContent {
    Q_OBJECT
public:
    TelegramDetailsDialog(TelegramHistoryItem item, QWidget* parent = nullptr);
    QStringList texts() const { return texts_; }
    TelegramMessageText* message() const { return message_; }

private:
    TelegramHistoryItem item_;
    QStringList texts_;
    TelegramMessageText* message_ = nullptr;
};

TelegramDetailsDialog* openTelegramDetails(QWidget* context, const TelegramHistoryItem& item);
