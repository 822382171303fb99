#pragma once
// A second direction between the two shops as the conversation shows it: the refusal as a pill,
// the proposal as a card that says who proposed which role and where it stands, with review and
// decline for a user allowed to answer (the owner, or a seller with "manage-chats").
#include "core/state/subscription.h"
#include "features/shop_chat/data/shop_chat_models.h"
#include "features/shop_chat/presentation/widgets/link_accept_sheet.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppButton;
class ChatShopNames;
class IconWidget;
class ProviderContainer;
class QFrame;
class QLabel;

// The role the proposal gives the partner: "Клиент" with a person, else "Поставщик" with a lorry.
struct DirectionRole {
    QString word;
    char16_t icon = 0;
};
DirectionRole directionRoleOf(const ChatMessage& message);
// The proposed link: the preview's "link_id" as a whole number.
std::optional<qint64> directionLinkIdOf(const ChatMessage& message);

// The centred pill of "direction_declined".
class DirectionDeclinedPill : public QWidget {
    Q_OBJECT
public:
    explicit DirectionDeclinedPill(const ChatMessage& message, QWidget* parent = nullptr);

    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    ChatMessage message_;
};

class DirectionCard : public QWidget {
    Q_OBJECT
public:
    // Reloads the chat's directions (the thread's reloadDirections); awaited after an answer.
    using OnChanged = std::function<QCoro::Task<void>()>;
    // Opens the link accept sheet; true when it accepted.
    using ReviewOpener = std::function<QCoro::Task<bool>(QWidget* context, LinkChatKey chatKey, qint64 linkId,
                                                         std::optional<ChatMessageDirection> direction)>;

    // The rights come from container (currentCapabilitiesProvider) and are followed while the
    // card lives; the decline goes through the chat's controller.
    DirectionCard(ProviderContainer& container, ChatMessage message, LinkChatKey chatKey, OnChanged onChanged,
                  QWidget* parent = nullptr);
    ~DirectionCard() override;

    // Replaces the sheet the review opens (tests).
    void setReviewOpener(ReviewOpener opener);

    const ChatMessage& message() const { return message_; }
    bool isBusy() const { return busy_; }
    // A partner's waiting proposal and the right to answer it.
    bool mayAnswer() const;

    // Null for a refusal.
    DirectionDeclinedPill* pill() const { return pill_; }
    QLabel* headlineLabel() const { return headline_; }
    QLabel* stateLabel() const { return state_; }
    QLabel* noteLabel() const { return note_; }
    AppButton* declineButton() const { return decline_; }
    AppButton* reviewButton() const { return review_; }

    // What the buttons run.
    void review();
    void decline();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<void> runReview(QPointer<DirectionCard> self);
    static QCoro::Task<void> runDecline(QPointer<DirectionCard> self);
    void buildProposal();
    void refresh();
    void restyle();
    void setBusy(bool busy);

    ProviderContainer& container_;
    ChatMessage message_;
    LinkChatKey chatKey_;
    OnChanged onChanged_;
    ReviewOpener opener_;
    bool busy_ = false;
    Subscriptions subscriptions_;
    QPointer<ChatShopNames> names_;
    QMetaObject::Connection namesWatch_;

    DirectionDeclinedPill* pill_ = nullptr;
    QFrame* box_ = nullptr;
    IconWidget* icon_ = nullptr;
    QLabel* headline_ = nullptr;
    QLabel* state_ = nullptr;
    QLabel* note_ = nullptr;
    QWidget* buttons_ = nullptr;
    AppButton* decline_ = nullptr;
    AppButton* review_ = nullptr;
};
