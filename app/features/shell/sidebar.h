#pragma once
// The sidebar: the navigation table for the selected shop and the user's rights, with
// counters, the pin button, a marker of a non-production server and the user's footer.
// Compact, it is the 72-pixel rail: icons only, a dot for a count.
#include "core/state/subscription.h"

#include <qcoro/qcorotask.h>

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class ProviderContainer;
class QLabel;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;

inline constexpr int sidebarWidth = 302;
inline constexpr int railWidth = 72;

// One entry: icon, label and counter; the rail shows the icon with a dot.
class NavTile : public QAbstractButton {
    Q_OBJECT
public:
    NavTile(QString path, char16_t icon, QString label, bool compact, QWidget* parent = nullptr);
    ~NavTile() override;

    QString path() const { return path_; }
    QString label() const { return label_; }
    bool isCompact() const { return compact_; }
    void setCompact(bool compact);
    int badge() const { return badge_; }
    // What the counter reads ("99+" from 100); empty when none is drawn. The rail draws a dot.
    QString badgeText() const;
    bool isSelected() const { return selected_; }
    void setBadge(int badge);
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString path_;
    char16_t icon_;
    QString label_;
    bool compact_;
    int badge_ = 0;
    bool selected_ = false;
    bool hovered_ = false;
    double highlight_ = 0;  // 0..1, animated towards selected
    QVariantAnimation* anim_ = nullptr;
};

// The user's initial in a circle, "?" without a name.
class Avatar : public QWidget {
    Q_OBJECT
public:
    explicit Avatar(QWidget* parent = nullptr);
    void setName(const QString& name);
    QString initial() const;
    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
};

class UserFooter : public QWidget {
    Q_OBJECT
public:
    UserFooter(ProviderContainer& container, QWidget* parent = nullptr);
    ~UserFooter() override;

    QToolButton* menuButton() const { return menuButton_; }
    QMenu* menu() const { return menu_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* phoneLabel() const { return phone_; }
    // Runs a menu entry by its value: "uz", "ru", "theme", "accounts", "logout".
    void choose(const QString& value);

signals:
    // The menu opened or closed.
    void menuOpenChanged(bool open);

private:
    void fillMenu();

    ProviderContainer& container_;
    Avatar* avatar_;
    QLabel* name_;
    QLabel* phone_;
    QToolButton* menuButton_;
    QMenu* menu_;
    Subscriptions subscriptions_;
};

// A group's head: its title on the wide list, a thin line on the rail. Both take the same
// height, so an entry keeps its place when the rail widens under the pointer.
class NavGroupHead : public QWidget {
    Q_OBJECT
public:
    NavGroupHead(const QString& title, bool first, QWidget* parent = nullptr);
    void setCompact(bool compact);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* title_;
    QWidget* line_;
};

class SidebarLogo : public QWidget {
    Q_OBJECT
public:
    explicit SidebarLogo(bool markOnly, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool markOnly_;
};

class Sidebar : public QWidget {
    Q_OBJECT
public:
    Sidebar(ProviderContainer& container, std::function<void()> onTogglePin, QWidget* parent = nullptr);
    ~Sidebar() override;

    void setLocation(const QString& location);
    QString location() const { return location_; }
    // pinned chooses the pin button's look; compact draws the rail.
    void setMode(bool pinned, bool compact);
    bool isPinned() const { return pinned_; }
    bool isCompact() const { return compact_; }

    // What is drawn now, for tests.
    QList<NavTile*> tiles() const;
    NavTile* tile(const QString& path) const;
    QStringList groupTitles() const;
    // What the current mode shows: the rail has no pin button, server name or footer, and the
    // wide list no lone avatar.
    QToolButton* pinButton() const { return compact_ ? nullptr : pin_; }
    QLabel* serverLabel() const { return compact_ ? nullptr : server_.data(); }
    UserFooter* footer() const { return compact_ ? nullptr : footer_.data(); }
    Avatar* avatar() const { return compact_ ? avatar_.data() : nullptr; }

signals:
    // The user menu opened or closed: a hover-expanded rail stays open while it is.
    void menuOpenChanged(bool open);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void buildHeader();
    // Shows the rail or the wide list over the same widgets: the entries, their places and the
    // list's scroll stay, so the entry under the pointer is the one it was over.
    void applyCompact();
    void refreshTiles();
    void tap(const QString& path);

    ProviderContainer& container_;
    std::function<void()> onTogglePin_;
    QString location_;
    bool pinned_ = false;
    bool compact_ = false;
    bool rebuildQueued_ = false;
    QVBoxLayout* root_ = nullptr;
    QWidget* header_ = nullptr;
    QToolButton* pin_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QList<QPointer<NavGroupHead>> heads_;
    QPointer<QLabel> server_;
    QStackedWidget* bottom_ = nullptr;
    QPointer<UserFooter> footer_;
    QPointer<Avatar> avatar_;
    QList<QPointer<NavTile>> tiles_;
    QStringList groupTitles_;
    Subscriptions subscriptions_;
};
