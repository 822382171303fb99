#pragma once
// The bar on top of an open conversation: back, the partner's avatar and name (a tap opens the
// chat's information), the people count with a muted mark or, in a two-way chat, the mode
// toggle, a role chip for a one-way chat, and a menu. It only draws and reports; the page acts.
// Beside it the sheets its menu and its name open: the people, the mute choice and the chat's
// information.
#include "features/shop_chat/data/shop_chat_models.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ChatModeToggle;
class Clock;
class ElidedLabel;
class IconWidget;
class ProviderContainer;
class QLabel;
class QMenu;
class QToolButton;

enum class ChatHeaderMenu { normalMode, people, mute };

struct ChatHeaderArgs {
    QString partnerName;
    qint64 avatarSeed = 0;
    QList<ChatPerson> people;
    bool isMuted = false;
    bool isActive = true;
    bool isClient = true;
    std::optional<QString> mode;  // only in a two-way chat
    std::function<void(const QString&)> onModeChanged;
    std::function<void(ChatHeaderMenu)> onMenu;
    std::function<void()> onBack;
    std::function<void()> onInfo;
};

// The menu's items in order, with their texts: mute only while the chat is active.
QList<std::pair<ChatHeaderMenu, QString>> chatHeaderMenuItems(bool isActive, bool isMuted);
// The people count shown beside the name: only when someone is of the partner's shop.
std::optional<int> chatHeaderPeopleCount(const QList<ChatPerson>& people);
// The avatar's Telegram badge: someone of the partner's shop has Telegram connected.
bool chatHeaderTelegram(const QList<ChatPerson>& people);

// The pill "Клиент" or "Поставщик" of a one-way chat.
class ChatRoleChip : public QWidget {
    Q_OBJECT
public:
    explicit ChatRoleChip(QWidget* parent = nullptr);
    void setClient(bool isClient);
    bool isClient() const { return client_; }
    QString word() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool client_ = true;
};

class ChatHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 56;

    // The clock serves the avatar's picture.
    explicit ChatHeader(Clock& clock, QWidget* parent = nullptr);

    void setArgs(ChatHeaderArgs args);
    const ChatHeaderArgs& args() const { return args_; }

    // The menu as the button opens it; its actions carry ChatHeaderMenu values as data.
    QMenu* buildMenu();
    void choose(ChatHeaderMenu item);

    QToolButton* backButton() const { return back_; }
    QWidget* infoArea() const { return info_; }
    QWidget* avatar() const { return avatar_; }
    ElidedLabel* nameLabel() const { return name_; }
    QWidget* peopleLine() const { return peopleLine_; }
    QLabel* peopleLabel() const { return peopleCount_; }
    IconWidget* mutedMark() const { return muted_; }
    ChatModeToggle* modeToggle() const { return toggle_; }
    ChatRoleChip* roleChip() const { return chip_; }
    QToolButton* menuButton() const { return menu_; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void render();
    void renderLines();
    void retranslate();
    void openMenu();

    struct AvatarKey {
        QString name;
        qint64 seed = 0;
        bool telegram = false;
        bool operator==(const AvatarKey&) const = default;
    };
    Clock& clock_;
    AvatarKey avatarKey_;
    ChatHeaderArgs args_;
    QToolButton* back_ = nullptr;
    QWidget* info_ = nullptr;
    QWidget* avatarSlot_ = nullptr;
    QWidget* avatar_ = nullptr;
    ElidedLabel* name_ = nullptr;
    QWidget* peopleLine_ = nullptr;
    QLabel* peopleCount_ = nullptr;
    IconWidget* muted_ = nullptr;
    ChatModeToggle* toggle_ = nullptr;
    ChatRoleChip* chip_ = nullptr;
    QToolButton* menu_ = nullptr;
};

// ---- The sheets the header leads to ----

// The people of both shops: avatar, name, shop and role.
class ChatPeopleSheet : public QWidget {
    Q_OBJECT
public:
    ChatPeopleSheet(Clock& clock, QList<ChatPerson> people, QWidget* parent = nullptr);
    // A person's role as shown: the owner, a seller, else the service's word.
    static QString roleText(const std::optional<QString>& role);
};

// How long to mute: 8 hours, 7 days or until unmuted; closes with "8h", "1w" or "forever".
class ChatMuteSheet : public QWidget {
    Q_OBJECT
public:
    explicit ChatMuteSheet(QWidget* parent = nullptr);
    static QList<std::pair<QString, QString>> choices();  // code and text
};

// The partner's avatar and name over the people of both shops.
class ChatInfoSheet : public QWidget {
    Q_OBJECT
public:
    ChatInfoSheet(Clock& clock, QString partnerName, qint64 avatarSeed, QList<ChatPerson> people,
                  QWidget* parent = nullptr);
};

QCoro::Task<void> showChatPeopleSheet(QWidget* context, QList<ChatPerson> people);
// The mute code chosen, or nothing when dismissed.
QCoro::Task<std::optional<QString>> showChatMuteSheet(QWidget* context);
QCoro::Task<void> showChatInfoSheet(QWidget* context, QString partnerName, qint64 avatarSeed, QList<ChatPerson> people);

// The menu's mute item for the open chat: a muted chat is unmuted at once; otherwise the mute
// choice is asked and sent. A failure shows the service's message while context is shown.
QCoro::Task<void> changeChatMute(QWidget* context, ProviderContainer& container, qint64 chatId, bool muted);
