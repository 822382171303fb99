#pragma once
// The program's main navigation: one static table of entries in seven groups, drawn by the
// sidebar for the selected shop and the user's rights. The router's shell pages and its first
// location ("/home") follow the same paths.
#include "core/permissions/capabilities.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>

class ProviderContainer;
class QWidget;

struct NavItem {
    // False only for "/clients": a shell page without a sidebar entry.
    bool inSidebar = true;
    // The entry is hidden while this returns true.
    std::function<bool(ProviderContainer&)> hiddenWhen;
    // Run on tap instead of navigating, with the sidebar as the context.
    std::function<void(ProviderContainer&, QWidget*)> action;
    // "/…" for a page, "#…" for an entry that only runs its action.
    QString path;
    char16_t icon = 0;
    QString ru;
    QString uz;
    // Shown only when this returns true for the current rights.
    std::function<bool(const Capabilities&)> visibleFor;

    QString label() const;
};

struct NavGroup {
    QString titleRu;  // both empty: the first group, which has no title
    QString titleUz;

    QList<NavItem> items;
    QString title() const;
};

class NavItems {
public:
    NavItems() = delete;
    // Built once on first use.
    static const QList<NavGroup>& groups();
    // Every group's items, in order.
    static const QList<NavItem>& all();
    // The entry with this path, or null.
    static const NavItem* find(QStringView path);
};

// Entries the user may never hide.
bool isAlwaysShownPath(QStringView path);

// What decides whether an entry is drawn, besides its own hiddenWhen.
struct NavVisibility {
    Capabilities capabilities;
    QSet<QString> hidden;
};

// In order: in the sidebar at all, allowed by the rights, not hidden by its own rule, not
// hidden by the user.
bool isShown(const NavItem& item, const NavVisibility& v, ProviderContainer& container);

// Whether the entry at path is selected at this location ("/sales-history" does not select
// "/sales"). Not for "/ai-support", which follows the assistant's panel.
bool isSelectedAt(QStringView path, QStringView location);

// Joins the count of every badge path ("/notifications", "/chats", "/ai-support",
// "/confirmations", "/orders"); 0 while a source has no value.
extern const Provider<QHash<QString, int>> navBadgesProvider;

// "99+" from 100 on, else the number; empty for 0 and less.
QString badgeText(int count);
