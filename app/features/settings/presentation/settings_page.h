#pragma once
// The settings page: the menu of sections in four groups on the left (the owners' entries left
// out for a seller), the chosen section on the right, and the log-out entry below the groups.
// Choosing a section in the menu keeps the location as it is.
#include "core/state/subscription.h"
#include "features/settings/settings_routes.h"

#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class QLabel;
class QVBoxLayout;

namespace settings {

// One entry of the menu: icon, label, selected look; an own colour for the account actions.
class MenuTile : public QAbstractButton {
    Q_OBJECT
public:
    MenuTile(char16_t icon, QString label, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setTone(std::optional<QColor> color) { tone_ = color; }
    QString label() const { return text(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char16_t icon_;
    bool selected_ = false;
    std::optional<QColor> tone_;
};

class SettingsPage : public QWidget {
    Q_OBJECT
public:
    // key: the page's identity ("settings-" and the path's segment; "settings" for the root).
    SettingsPage(ProviderContainer& container, std::optional<SettingsSection> section,
                 QString key = QStringLiteral("settings"), QWidget* parent = nullptr);
    ~SettingsPage() override;

    QString pageKey() const { return key_; }
    // The section chosen (from the path or the menu); a seller is shown the profile instead of
    // an owner's section, while this stays.
    SettingsSection section() const { return section_; }
    SettingsSection shownSection() const;
    bool countsAsSeller() const;
    // A new section for the same page; absent keeps the one shown.
    void setSection(std::optional<SettingsSection> section);
    // As a tap on the section's menu entry does.
    void openSection(SettingsSection section);

    MenuTile* tile(SettingsSection section) const;
    MenuTile* logoutTile() const { return logout_; }
    MenuTile* leaveBusinessTile() const { return leave_; }
    MenuTile* deleteAccountTile() const { return delete_; }
    QWidget* sectionView() const { return view_; }
    // The headings shown, in order.
    QStringList groupTitles() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuildMenu();
    bool offersLeaving() const;
    void markSelected();
    void showSection();
    QCoro::Task<void> logOut();

    ProviderContainer& container_;
    QString key_;
    SettingsSection section_;
    std::optional<SettingsSection> viewOf_;
    std::optional<bool> menuSeller_;  // whom the menu was built for
    bool menuLeave_ = false;          // whether it offered leaving the business
    QLabel* heading_ = nullptr;
    QWidget* menu_ = nullptr;
    QVBoxLayout* menuColumn_ = nullptr;
    QVBoxLayout* viewHolder_ = nullptr;
    QWidget* view_ = nullptr;
    QList<MenuTile*> tiles_;  // by section, null when not offered
    QList<QLabel*> groups_;
    MenuTile* logout_ = nullptr;
    MenuTile* leave_ = nullptr;
    MenuTile* delete_ = nullptr;
    Subscriptions subscriptions_;
};

}  // namespace settings
