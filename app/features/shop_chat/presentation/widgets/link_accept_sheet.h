#pragma once
// The sheet that accepts a second direction the partner proposed inside an open chat: the role
// it gives the partner, how the two books compare per currency for that pairing, whose figures
// are right when they differ, and accept. Declining is the direction card's. It loads at once,
// applies every answer as it arrives, and closes with true after an accept.
#include "features/shop_chat/data/shop_chat_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class AcceptPreviewBlock;
class AppButton;
class ProviderContainer;
class QLabel;
class QVBoxLayout;
class Spinner;

// The chat the proposal belongs to, as the chat paths name it.
struct LinkChatKey {
    qint64 chatId = 0;
    qint64 shopId = 0;
};

class LinkAcceptSheet : public DialogContent {
    Q_OBJECT
public:
    LinkAcceptSheet(ProviderContainer& container, LinkChatKey chatKey, qint64 linkId,
                    std::optional<ChatMessageDirection> direction, QWidget* parent = nullptr);

    const std::optional<AcceptPreview>& preview() const { return preview_; }
    bool isLoading() const { return loading_; }
    bool isAccepting() const { return accepting_; }
    const std::optional<QString>& errorText() const { return errorText_; }
    std::optional<QString> chosenBasis() const;

    QLabel* roleLabel() const { return role_; }
    QLabel* errorLabel() const { return error_; }
    Spinner* spinner() const { return spinner_; }
    AcceptPreviewBlock* previewBlock() const { return block_; }
    AppButton* acceptButton() const { return accept_; }

    void reload();
    void acceptLink();

protected:
    void retranslate() override;

private:
    static QCoro::Task<void> runLoad(QPointer<LinkAcceptSheet> self);
    static QCoro::Task<void> runAccept(QPointer<LinkAcceptSheet> self);
    void render();

    ProviderContainer& container_;
    LinkChatKey key_;
    qint64 linkId_;
    std::optional<ChatMessageDirection> direction_;
    std::optional<AcceptPreview> preview_;
    bool loading_ = true;
    bool accepting_ = false;
    std::optional<QString> errorText_;

    QLabel* roleIcon_ = nullptr;
    QLabel* role_ = nullptr;
    Spinner* spinner_ = nullptr;
    QLabel* error_ = nullptr;
    AcceptPreviewBlock* block_ = nullptr;
    AppButton* accept_ = nullptr;
};

// Shows the sheet over context at the default chat-sheet width; true after an accept, false when
// dismissed or without an in-window layer. The caller checks its own lifetime after the await and
// reloads the chat's directions on true.
QCoro::Task<bool> showLinkAcceptSheet(QWidget* context, ProviderContainer& container, LinkChatKey chatKey,
                                      qint64 linkId, std::optional<ChatMessageDirection> direction);
