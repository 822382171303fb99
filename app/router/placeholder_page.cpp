/*
 * Shows a titled "coming soon" note, either as a page or as a dialog. The page stores its location
 * and derives the title from it through the navigation items, so title and note can be looked up
 * again whenever the language changes. The dialog is given its title by the caller, reads its
 * texts once on opening and is awaited until it closes.
 */
#include "router/placeholder_page.h"

#include "features/shell/nav_items.h"
#include "router/route.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/overlay_host.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {
constexpr char16_t buildGlyph = 0xe869;

// A title for a path and the paths under it, in both languages; l10n::tr picks one when the title
// is asked for.
struct PlaceholderOwnTitle {
    QStringView path;
    QStringView ru;
    QStringView uz;
};

// Pages that no navigation item leads to.
constexpr PlaceholderOwnTitle placeholderOwnTitles[] = {
    {u"/kirim", u"Приход", u"Kirim"},
    {u"/transactions-feed", u"Приход и расход", u"Kirim-chiqim"},
};

// Routes that open another item's page on one of its tabs.
constexpr std::pair<QStringView, QStringView> placeholderAliases[] = {{u"/social-tasks", u"/rewards"},
                                                                      {u"/ugc", u"/rewards"}};
}  // namespace

QString comingSoonText() { return l10n::tr(u"Эта страница скоро появится", u"Bu sahifa tez orada qo'shiladi"); }

// Aliases are swapped first, then navigation items are tried, then the own titles.
// "/social-tasks/5" becomes "/rewards" and so gets the title that belongs there.
QString placeholderTitle(QStringView location) {
    // isSelectedAt: the same path or one under it ("/clients/5" under "/clients"), query ignored.
    for (const auto& [alias, page] : placeholderAliases)
        if (isSelectedAt(alias, location)) location = page;
    // The longest matching path wins, whatever the order of the items: with items at "/shop" and
    // "/shop/tracking", the location "/shop/tracking/7" takes the label of the second. Items whose
    // path doesn't start with a slash are passed over.
    const NavItem* best = nullptr;
    for (const NavItem& item : NavItems::all())
        if (item.path.startsWith(u'/') && isSelectedAt(item.path, location) &&
            (!best || item.path.size() > best->path.size()))
            best = &item;
    if (best) return best->label();
    for (const PlaceholderOwnTitle& t : placeholderOwnTitles)
        if (isSelectedAt(t.path, location)) return l10n::tr(t.ru, t.uz);
    return l10n::tr(u"Страница не найдена", u"Sahifa topilmadi");
}

PlaceholderPage::PlaceholderPage(QString pageName, QString location, QWidget* parent)
    : QWidget(parent), pageName_(std::move(pageName)), location_(std::move(location)) {
    // Uses the member, because the parameter was moved from in the initializer list.
    setObjectName(u"placeholder:"_s + pageName_);
    // A plain QWidget subclass doesn't paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    state_ = new EmptyState(buildGlyph, {}, {}, this);
    state_->setObjectName(u"placeholderState"_s);
    column->addWidget(state_);
    // Needs state_, so it comes last; it fills in the title and message left empty above.
    retranslate();
}

void PlaceholderPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void PlaceholderPage::retranslate() {
    state_->setTitle(placeholderTitle(location_));
    state_->setMessage(comingSoonText());
}

QWidget* makePlaceholderPage(const QString& pageName, const RouteMatch& match) {
    return new PlaceholderPage(pageName, match.location);
}

namespace {

// Gives null when the context has no overlay host. That check comes before any widget is created,
// so nothing is left without an owner.
OverlayDialog* openPlaceholderDialog(QWidget* context, const QString& title) {
    auto* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* content = new QWidget;
    content->setObjectName(u"placeholderDialog"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* state = new EmptyState(buildGlyph, title, comingSoonText(), content);
    column->addWidget(state);
    auto* close = new AppButton(AppButton::Variant::Outlined, content);
    close->setObjectName(u"placeholderClose"_s);
    close->setText(l10n::tr(u"Закрыть", u"Yopish"));
    column->addWidget(close, 0, Qt::AlignRight);
    DialogOptions options;
    options.width = 400;
    options.initialFocus = close;
    OverlayDialog* dialog = host->open(content, options);
    // The guard turns null once the dialog is deleted, so the handler never calls through a
    // dangling pointer.
    QPointer<OverlayDialog> guard(dialog);
    QObject::connect(close, &QPushButton::clicked, dialog, [guard] {
        if (guard) guard->dismiss();
    });
    return dialog;
}

}  // namespace

QCoro::Task<void> showPlaceholderDialog(QWidget* context, QString title) {
    OverlayDialog* dialog = openPlaceholderDialog(context, title);
    if (!dialog) co_return;
    co_await dialog->result();
}
