#pragma once
// The sidebar section: a switch per sidebar entry the user may hide (and may use), by the
// navigation's groups, and "show all" while something is hidden. The hidden set belongs to
// the shell; this only edits it. Parts are named for tests: "sidebarShowAll", "sidebarIntro",
// "sidebarGroup_<n>" (headings, in order shown), "sidebarRow_<path>" (SwitchRows).
#include "core/state/subscription.h"
#include "features/shell/nav_items.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

class AppButton;
class ProviderContainer;
class QLabel;
class QVBoxLayout;
class SwitchRow;

namespace settings {

class SectionScaffold;

class SidebarSection : public QWidget {
    Q_OBJECT
public:
    explicit SidebarSection(ProviderContainer& container, QWidget* parent = nullptr);
    // Over another table than the program's (tests).
    SidebarSection(ProviderContainer& container, QList<NavGroup> groups, QWidget* parent = nullptr);
    ~SidebarSection() override;

    SectionScaffold* scaffold() const { return scaffold_; }
    AppButton* showAllButton() const { return showAll_; }
    SwitchRow* row(const QString& path) const;
    // The group headings shown, in order.
    QStringList headings() const;
    // The paths with a row, in order.
    QStringList paths() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void render();
    void rebuild(const QStringList& paths);

    ProviderContainer& container_;
    QList<NavGroup> groups_;
    SectionScaffold* scaffold_ = nullptr;
    AppButton* showAll_ = nullptr;
    QLabel* intro_ = nullptr;
    QVBoxLayout* groupsColumn_ = nullptr;
    QList<QLabel*> headings_;
    QList<SwitchRow*> rows_;
    QStringList paths_;
    bool stale_ = true;  // the rows are to be built again (a new language)
    Subscriptions subscriptions_;
};

}  // namespace settings
