#pragma once
// The row of one saved account, its avatar and the small badge beside the primary's name.
#include "features/linked_accounts/data/saved_account.h"

#include <QtGui/QImage>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <functional>

class ProviderContainer;
class QLabel;

class AccountAvatar : public QWidget {
    Q_OBJECT
public:
    AccountAvatar(SavedAccount account, int size = 40, QWidget* parent = nullptr);

    QString initials() const { return initials_; }
    // The picture laid over the initials (only an address beginning "http" is fetched).
    void setImage(QImage image);
    bool hasImage() const { return !image_.isNull(); }
    bool wantsImage() const;
    const SavedAccount& account() const { return account_; }

    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SavedAccount account_;
    int size_;
    QString initials_;
    QImage image_;
};

// A small text in the primary colour on the same colour at 12 %.
class AccountBadge : public QLabel {
    Q_OBJECT
public:
    explicit AccountBadge(const QString& text, QWidget* parent = nullptr);
};

class AccountTile : public QWidget {
    Q_OBJECT
public:
    AccountTile(SavedAccount account, bool active, std::function<void()> onTap = {}, QWidget* trailing = nullptr,
                QWidget* parent = nullptr);

    const SavedAccount& account() const { return account_; }
    bool isActive() const { return active_; }
    AccountAvatar* avatar() const { return avatar_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* badge() const { return badge_; }
    // The check mark of the active account (null when the row has another trailing view).
    QWidget* checkMark() const { return check_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    SavedAccount account_;
    bool active_;
    std::function<void()> onTap_;
    AccountAvatar* avatar_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* badge_ = nullptr;
    QWidget* check_ = nullptr;
};

// Fetches the avatar's picture through the linked-accounts repository when it wants one; the
// picture lands only while the avatar is still there.
void loadAvatarImage(ProviderContainer& container, AccountAvatar* avatar);
