/*
 * Shows a card of switches for each group of navigation entries and keeps it in step with two
 * providers, the hidden paths and the user's capabilities. A tap is passed to the notifier of the
 * hidden set, and the change comes back through a listener to render(). That works out which paths
 * to list, calls rebuild() when they differ or the language changed, and then sets the switches
 * from the hidden set. rebuild() replaces headings_, rows_ and paths_ together, and rows_[i] must
 * stay the row of paths_[i].
 */
#include "features/settings/presentation/sidebar_section.h"

#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/settings/presentation/section_scaffold.h"
#include "features/shell/nav_prefs.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/switch_row.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace settings {

namespace {

// Hideable, and allowed by the rights when the entry has a test.
bool listedInSection(const NavItem& item, const Capabilities& caps) {
    // An entry without a test is open to everyone, and that has to be settled before the call.
    // render() and rebuild() both filter through here, which keeps the list of paths and the rows
    // built from it the same.
    return item.inSidebar && (!item.visibleFor || item.visibleFor(caps));
}

// A 1 px divider between rows.
QFrame* sidebarDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setProperty("role", u"divider"_s);
    line->setFixedHeight(1);
    return line;
}

QString alwaysShownText() { return l10n::tr(u"Всегда видно", u"Doim ko'rinadi"); }

}  // namespace

SidebarSection::SidebarSection(ProviderContainer& container, QWidget* parent)
    : SidebarSection(container, NavItems::groups(), parent) {}

SidebarSection::SidebarSection(ProviderContainer& container, QList<NavGroup> groups, QWidget* parent)
    : QWidget(parent), container_(container), groups_(std::move(groups)) {
    setObjectName(u"section_sidebar"_s);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    intro_ = wrappedTextLabel(u"muted"_s, body);
    intro_->setObjectName(u"sidebarIntro"_s);
    intro_->setFont(theme::uiFont(13));
    column->addWidget(intro_);
    // The groups get a holder of their own so that rebuild() can empty this column without
    // touching the intro or the stretch below it.
    auto* groupsHolder = new QWidget(body);
    groupsColumn_ = new QVBoxLayout(groupsHolder);
    groupsColumn_->setContentsMargins(0, 0, 0, 0);
    groupsColumn_->setSpacing(8);
    column->addWidget(groupsHolder);
    column->addStretch(1);

    showAll_ = new AppButton(AppButton::Variant::Text);
    showAll_->setObjectName(u"sidebarShowAll"_s);
    connect(showAll_, &QAbstractButton::clicked, this,
            [this] { spawn(container_.notifier(hiddenNavItemsProvider).showAll(), this); });
    scaffold_ = new SectionScaffold(QString(), body, {showAll_}, true, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold_);

    // Both listeners lead to render(), which uses showAll_ and groupsColumn_, so they are attached
    // once those exist. The retranslate() that follows fills in the texts and does the first
    // build.
    subscriptions_ += container_.listen(hiddenNavItemsProvider, [this] { render(); });
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { render(); });
    retranslate();
}

// Listening ends before the members and child widgets go, since a late provider change would make
// render() touch them.
SidebarSection::~SidebarSection() { subscriptions_.clear(); }

// Null when the path has no row. The pointer is good until the next rebuild(), which replaces the
// rows.
SwitchRow* SidebarSection::row(const QString& path) const {
    const qsizetype i = paths_.indexOf(path);
    return i < 0 ? nullptr : rows_.value(i);
}

QStringList SidebarSection::headings() const {
    QStringList out;
    for (QLabel* h : headings_) out << h->text();
    return out;
}

QStringList SidebarSection::paths() const { return paths_; }

void SidebarSection::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    // The icon is drawn once in the theme's primary colour; a new theme draws it again.
    if (event->type() == QEvent::PaletteChange)
        showAll_->setIcon(glyphIcon(icons::visibility, AppColors::primaryColor(), 18));
    QWidget::changeEvent(event);
}

// A new language leaves the paths as they were, so render() alone would keep the old labels;
// marking the rows stale forces the rebuild.
void SidebarSection::retranslate() {
    scaffold_->setTitle(l10n::tr(u"Боковая панель", u"Yon panel"));
    showAll_->setText(l10n::tr(u"Показать все", u"Hammasini ko'rsatish"));
    showAll_->setIcon(glyphIcon(icons::visibility, AppColors::primaryColor(), 18));
    intro_->setText(l10n::tr(u"Отключите ненужные разделы левой панели. Их можно снова включить здесь в любой момент.",
                             u"Chap paneldagi sizga kerak bo'lmagan bo'limlarni o'chiring. Ularni istalgan vaqt shu "
                             u"yerdan qayta yoqishingiz mumkin."));
    // The labels and headings are the table's, in the language now chosen.
    stale_ = true;
    render();
}

void SidebarSection::render() {
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    const QSet<QString> hidden = container_.read(hiddenNavItemsProvider);
    // Goes by the whole stored set, so the button also shows when the one hidden path belongs to
    // an entry the rights keep off the list.
    showAll_->setVisible(!hidden.isEmpty());
    QStringList paths;
    for (const NavGroup& g : groups_)
        for (const NavItem& item : g.items)
            if (listedInSection(item, caps)) paths << item.path;
    // Rows are rebuilt only when the entries change: a switch's own tap lands here too.
    if (stale_ || paths != paths_) {
        stale_ = false;
        rebuild(paths);
    }
    for (qsizetype i = 0; i < rows_.size(); ++i)
        rows_[i]->setValue(isAlwaysShownPath(paths_[i]) || !hidden.contains(paths_[i]));
}

void SidebarSection::rebuild(const QStringList& paths) {
    // Taking an item out of the layout leaves its widget a child of the holder. It is hidden at
    // once so that old rows do not linger, and deleted later because a rebuild may be running
    // inside a signal from one of them. Spacing items have no widget, so just the item is freed.
    while (QLayoutItem* item = groupsColumn_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    headings_.clear();
    rows_.clear();
    paths_ = paths;
    QWidget* holder = groupsColumn_->parentWidget();
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    // Rows are placed by the index of their path, not appended, which keeps them parallel to
    // paths_. This relies on a path being listed once.
    QList<SwitchRow*> rows(paths.size(), nullptr);
    for (const NavGroup& g : groups_) {
        QList<const NavItem*> items;
        for (const NavItem& item : g.items)
            if (listedInSection(item, caps)) items << &item;
        // A group with nothing to list leaves no heading or card and takes no number, so the
        // numbers in the object names count the groups shown, not those in the table.
        if (items.isEmpty()) continue;
        if (!headings_.isEmpty()) groupsColumn_->addSpacing(8);
        QLabel* heading = plainLabel(u"muted"_s, holder);
        heading->setObjectName(u"sidebarGroup_"_s + QString::number(headings_.size()));
        QFont f = theme::uiFont(11, QFont::DemiBold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        heading->setFont(f);
        heading->setContentsMargins(4, 0, 4, 0);
        const QString title = g.title().isEmpty() ? l10n::tr(u"Основное", u"Asosiy") : g.title();
        heading->setText(title.toUpper());
        headings_ << heading;
        groupsColumn_->addWidget(heading);

        auto* card = new CardFrame(holder);
        // The heading is already in the list by now, hence the minus one: the first group gives
        // "sidebarGroup_0" and "sidebarCard_0".
        card->setObjectName(u"sidebarCard_"_s + QString::number(headings_.size() - 1));
        card->setPadding(8);
        card->body()->setSpacing(0);
        for (const NavItem* item : items) {
            // Dividers go before each row but the first, so three rows get two.
            if (item != items.first()) card->body()->addWidget(sidebarDivider(card));
            const bool always = isAlwaysShownPath(item->path);
            SwitchRow::ChangeFn onChanged;
            // An always shown entry keeps an empty callback, so its row has no way to change the
            // hidden set.
            if (!always) {
                // The callback lives as long as the row, so it takes its own copy of the path and
                // not the loop's pointer.
                const QString path = item->path;
                onChanged = [this, path](bool visible) {
                    spawn(container_.notifier(hiddenNavItemsProvider).setVisible(path, visible), this);
                };
            }
            auto* row = new SwitchRow(item->label(), always ? alwaysShownText() : QString(), true, std::move(onChanged),
                                      item->icon, nullptr, card);
            row->setObjectName(u"sidebarRow_"_s + item->path);
            card->body()->addWidget(row);
            rows[paths.indexOf(item->path)] = row;
        }
        groupsColumn_->addWidget(card);
    }
    rows_ = rows;
}

}  // namespace settings
