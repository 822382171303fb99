#pragma once
// What the sweeps over the program's pages and dialogs share: the real main window signed in to
// the demo service with its seeded shop, and the checks run on whatever it shows. Each problem
// is one line naming where it was seen (route or dialog, window, language, theme), the widget
// and its text.
#include "app/app_features.h"
#include "app/app_routes.h"
#include "app/bexlora_app.h"
#include "app/main_window.h"
#include "core/desktop/main_window_state.h"
#include "core/settings/app_settings.h"
#include "core/shop/shop_test_support.h"
#include "devserver/demo/world.h"
#include "features/ai_support/ai_support_overlay.h"
#include "features/onboarding/onboarding_gate.h"
#include "features/settings/settings_routes.h"
#include "features/sms_mailings/sms_mailings_controller.h"
#include "features/telegram_mailings/telegram_mailings_feature.h"
#include "router/placeholder_page.h"
#include "router/router.h"
#include "router/router_view.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/painted_text.h"
#include "testkit/text_fit.h"
#include "theme/app_theme.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include <memory>

namespace sweep {

using namespace Qt::StringLiterals;

// The two windows every page and dialog is checked at: the smallest the program allows and a
// common laptop's.
inline const QSize smallest = MainWindow::minimumLogicalSize;
inline const QSize laptop{1280, 800};

// Where a look was taken, as the first words of each problem line.
struct Where {
    QString what;  // a route's location, or "dialog <name> on <location>"
    QSize window;
    QString language;
    bool dark = false;
    QString line(const QString& problem) const {
        return u"%1 | %2x%3 %4 %5 | %6"_s.arg(what)
            .arg(window.width())
            .arg(window.height())
            .arg(language, dark ? u"dark"_s : u"light"_s, problem);
    }
};

// Words a status is shown in: a row's or a chip's state. Cut, they would read as another one.
inline const QStringList& statusWords() {
    static const QStringList words{
        // Russian
        u"Активный"_s, u"Активен"_s, u"Неактивен"_s, u"В ожидании"_s, u"В процессе"_s, u"Выполнен"_s, u"Выполнено"_s,
        u"Доставлено"_s, u"Не доставлено"_s, u"Завершен"_s, u"Завершено"_s, u"На проверке"_s, u"Новый"_s, u"Новое"_s,
        u"Новая"_s, u"Одобрено"_s, u"Ожидает"_s, u"Ожидается"_s, u"Ожидает подтверждения"_s, u"Оплачен"_s,
        u"Оплачено"_s, u"Частично оплачен"_s, u"Не оплачен"_s, u"Отклонено"_s, u"Отклонён"_s, u"Отменен"_s,
        u"Отменён"_s, u"Отменено"_s, u"Принят"_s, u"Принято"_s, u"Просрочен"_s, u"Просрочено"_s, u"Черновик"_s,
        u"Отправлено"_s, u"Отправлен"_s, u"Погашен"_s, u"Закрыт"_s, u"Открыт"_s,
        // Uzbek
        u"Faol"_s, u"Faol emas"_s, u"Kutilmoqda"_s, u"Tasdiqlash kutilmoqda"_s, u"Jarayonda"_s, u"Bajarildi"_s,
        u"Bajarilgan"_s, u"Yetkazildi"_s, u"Yetkazilmadi"_s, u"Tugallangan"_s, u"Tugadi"_s, u"Tugatildi"_s,
        u"Ko'rib chiqilmoqda"_s, u"Yangi"_s, u"Tasdiqlangan"_s, u"To'langan"_s, u"Qisman to'langan"_s, u"To'lanmagan"_s,
        u"Rad etildi"_s, u"Rad etilgan"_s, u"Bekor qilingan"_s, u"Bekor qilindi"_s, u"Qabul qilindi"_s,
        u"Qabul qilingan"_s, u"Muddati o'tgan"_s, u"Qoralama"_s, u"Yuborildi"_s, u"Yuborilgan"_s, u"Yopilgan"_s,
        u"Ochiq"_s};
    return words;
}

// Whether a text reads as a figure: an amount, a count, a date or a time (digits carry it, or a
// digit beside a currency or a month). Not a phone number, nor a code (a barcode, an article
// number: a long run of digits, never grouped as amounts are).
inline bool readsAsFigure(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    if (t.startsWith(u"+998"_s) || t.startsWith(u"998"_s)) return false;
    // A code (a barcode, an article number) is a long run of digits, never grouped as amounts are.
    static const QRegularExpression code(uR"(\d{8,})"_s);
    if (code.match(t).hasMatch()) return false;
    int digits = 0;
    int letters = 0;
    for (const QChar c : t) {
        if (c.isDigit()) ++digits;
        if (c.isLetter()) ++letters;
    }
    if (digits > 0 && digits >= letters) return true;
    if (digits > 0) {
        static const QRegularExpression unitOrMonth(
            uR"((UZS|USD|EUR|RUB|so'm|сум|\$|€|₽|\b(yan|fev|mar|apr|may|iyun|iyul|avg|sen|okt|noy|dek|янв|фев|мар|апр|мая|май|июн|июл|авг|сен|окт|ноя|дек)))"_s,
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        if (unitOrMonth.match(t).hasMatch()) return true;
    }
    return false;
}

// Whether a text cut with an ellipsis is one that must show whole: a figure, a status word cut,
// or a line whose last piece (after a " · " or a " | ") is a figure cut, as a time after a name.
// A name, a note, a code or a phone number (which gives way to a balance on purpose) may be cut.
inline bool mustShowWhole(const QString& painted) {
    QString t = painted;
    t.remove(QChar(0x2026));
    t = t.trimmed();
    if (readsAsFigure(t)) return true;
    static const QRegularExpression pieces(u"\\s+[·|]\\s+"_s);
    if (const QStringList parts = t.split(pieces); parts.size() > 1 && readsAsFigure(parts.last())) return true;
    if (t.size() < 2) return false;
    for (const QString& w : statusWords())
        if (w.startsWith(t, Qt::CaseInsensitive) && t.size() < w.size()) return true;
    return false;
}

// What a user presses or types into.
inline bool isControl(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

// A control's reach: a visible button or input lying (partly) outside the window cannot be
// used. What a scrolled view holds is reached by scrolling, so such a control counts by the
// view around it.
inline QStringList controlsOutside(QWidget* window, QWidget* scope) {
    QStringList out;
    const QRect inside = window->rect().adjusted(-1, -1, 1, 1);
    for (QWidget* w : scope->findChildren<QWidget*>()) {
        if (!isControl(w) || !w->isVisibleTo(window) || !w->isVisible() || w->window() != window) continue;
        const QWidget* reach = w;
        for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()); area && area->viewport() == p)
                reach = area;
        const QRect r(reach->mapTo(window, QPoint(0, 0)), reach->size());
        if (!inside.contains(r)) {
            QString text;
            if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
            if (auto* e = qobject_cast<QLineEdit*>(w)) text = e->placeholderText();
            out << u"%1%2 \"%3\" lies at %4,%5 %6x%7, outside the window"_s
                       .arg(QString::fromLatin1(w->metaObject()->className()),
                            w->objectName().isEmpty() ? QString() : u'#' + w->objectName(), text.left(40))
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width())
                       .arg(r.height());
        }
    }
    return out;
}

// What floats over the pages (the assistant's button and its badge) leaves every control of
// the page usable: none hides more than a sliver (8 px) of a shown, enabled control, nor of one
// six times as wide or high as itself (a bar) its centre or a quarter of what its parents leave
// of it.
inline QStringList controlsCovered(QWidget* window, QWidget* scope) {
    QStringList out;
    auto* overlay = window->findChild<AiSupportOverlay*>();
    if (!overlay || !overlay->isVisible()) return out;
    QList<QWidget*> floating;
    for (QWidget* f : {static_cast<QWidget*>(overlay->button()), static_cast<QWidget*>(overlay->badge())})
        if (f->isVisible()) floating << f;
    for (QWidget* w : scope->findChildren<QWidget*>()) {
        if (!isControl(w) || !w->isVisible() || !w->isEnabled() || w->window() != window || overlay->isAncestorOf(w))
            continue;
        QRect shown(w->mapTo(window, QPoint(0, 0)), w->size());
        for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            shown &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
        if (shown.isEmpty()) continue;
        for (const QWidget* f : floating) {
            const QRect over(f->mapTo(window, QPoint(0, 0)), f->size());
            const QRect hidden = over & shown;
            if (hidden.width() <= 8 || hidden.height() <= 8) continue;
            const bool large = shown.width() >= 6 * over.width() || shown.height() >= 6 * over.height();
            if (!large || over.contains(shown.center()) ||
                qint64(hidden.width()) * hidden.height() * 4 >= qint64(shown.width()) * shown.height()) {
                QString text;
                if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
                out << u"%1%2 \"%3\" at %4,%5 lies under %6"_s
                           .arg(QString::fromLatin1(w->metaObject()->className()),
                                w->objectName().isEmpty() ? QString() : u'#' + w->objectName(), text.left(40))
                           .arg(shown.x())
                           .arg(shown.y())
                           .arg(f->objectName());
            }
        }
    }
    return out;
}

// Whether a whole text is a state a row or a chip shows.
inline bool isStatusWord(const QString& text) { return statusWords().contains(text.trimmed(), Qt::CaseInsensitive); }

// What floats over the pages leaves every amount, date and status of the page readable: none of
// them drawn (by the page's widgets, a list's rows included) where the round button or its badge
// lies over it, beyond a sliver of its ink box. Only what a widget's parents leave shown counts:
// a row scrolled out of its view is not under the button.
inline QStringList figuresCovered(QWidget* window, QWidget* scope) {
    QStringList out;
    auto* overlay = window->findChild<AiSupportOverlay*>();
    if (!overlay || !overlay->isVisible()) return out;
    QList<std::pair<QRegion, QString>> floating;
    if (QWidget* b = overlay->button(); b->isVisible())
        floating.append({QRegion(QRect(b->mapTo(window, QPoint(0, 0)), b->size()), QRegion::Ellipse), b->objectName()});
    if (QWidget* b = overlay->badge(); b->isVisible())
        floating.append({QRegion(QRect(b->mapTo(window, QPoint(0, 0)), b->size())), b->objectName()});
    QRect under;
    for (const auto& [region, name] : floating) under |= region.boundingRect();
    if (under.isEmpty()) return out;
    QList<QWidget*> widgets = scope->findChildren<QWidget*>();
    widgets.prepend(scope);
    for (QWidget* w : widgets) {
        if (!w->isVisible() || w->window() != window || overlay->isAncestorOf(w)) continue;
        QRect shown(w->mapTo(window, QPoint(0, 0)), w->size());
        for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            shown &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
        if (!shown.intersects(under)) continue;
        const QPoint origin = w->mapTo(window, QPoint(0, 0));
        for (const testkit::PaintedText& t : testkit::ownPaintedTexts(w)) {
            if (!readsAsFigure(t.text) && !isStatusWord(t.text)) continue;
            const QRect box = t.box.toAlignedRect().translated(origin) & shown;
            for (const auto& [region, name] : floating) {
                const QRect hidden = (region & box).boundingRect();
                if (hidden.width() > 2 && hidden.height() > 2)
                    out << u"\"%1\" at %2,%3 lies under %4"_s.arg(t.text.trimmed()).arg(box.x()).arg(box.y()).arg(name);
            }
        }
    }
    return out;
}

// The list or table a page is mostly made of: the largest shown item view taking at least a
// third of the page. None on a form or a dashboard.
inline QAbstractItemView* mainList(QWidget* page) {
    QAbstractItemView* best = nullptr;
    int bestArea = 0;
    for (QAbstractItemView* v : page->findChildren<QAbstractItemView*>()) {
        if (!v->isVisible() || v->window() != page->window() || qobject_cast<QComboBox*>(v->parentWidget())) continue;
        const int area = v->width() * v->height();
        if (area > bestArea) {
            best = v;
            bestArea = area;
        }
    }
    return best && bestArea * 3 >= page->width() * page->height() ? best : nullptr;
}

// A page that did not come: an error in its place, or the stand-in of a page not built. What
// it would have shown is not checked, so the sweep says so.
inline QStringList notShown(QWidget* page) {
    QStringList out;
    if (auto* placeholder = qobject_cast<PlaceholderPage*>(page))
        out << u"a stand-in page: %1"_s.arg(placeholder->pageName());
    for (ErrorView* e : page->findChildren<ErrorView*>())
        if (e->isVisible()) out << u"an error: %1"_s.arg(e->message());
    return out;
}

// Every check on what scope shows in window. rows: whether a list page must show eight whole
// rows (at the smallest window).
inline QStringList problemsOf(QWidget* window, QWidget* scope, bool rows) {
    QStringList out = notShown(scope);
    out << testkit::textFitProblems(scope);
    out << testkit::squeezedButtons(scope);
    for (const QString& text : testkit::elidedTexts(scope))
        if (mustShowWhole(text)) out << u"\"%1\" is cut"_s.arg(text);
    out << controlsOutside(window, scope);
    if (rows)
        if (QAbstractItemView* list = mainList(scope)) {
            const int count = list->model() ? list->model()->rowCount(list->rootIndex()) : 0;
            const int shown = testkit::wholeRowsShown(list);
            if (shown < std::min(8, count))
                out << u"%1%2 shows %3 whole rows of %4"_s
                           .arg(QString::fromLatin1(list->metaObject()->className()),
                                list->objectName().isEmpty() ? QString() : u'#' + list->objectName())
                           .arg(shown)
                           .arg(count);
        }
    out.removeDuplicates();
    return out;
}

// The routes the demo gives nothing to open with, and why: no seeded record of theirs.
inline const QHash<QString, QString>& unreachedRoutes() {
    static const QHash<QString, QString> why{};
    return why;
}

// Where each route of the table is opened: its pattern with the demo's own ids. A route
// missing here fails the sweep, so that a new page is swept from the day it is added.
inline QStringList locationsOf(const QString& pattern) {
    static const QHash<QString, QStringList> map{
        {u"/sales/client/:id"_s, {u"/sales/client/1"_s}},
        {u"/sales/receipt/:debtId"_s, {u"/sales/receipt/1"_s}},
        {u"/sklad/products/:id"_s, {u"/sklad/products/1"_s}},
        {u"/sklad/products/:id/inventory"_s, {u"/sklad/products/1/inventory"_s}},
        {u"/suppliers/:id"_s, {u"/suppliers/1"_s}},
        {u"/suppliers/:id/settings"_s, {u"/suppliers/1/settings"_s}},
        {u"/suppliers/:id/catalog"_s, {u"/suppliers/4/catalog"_s}},
        {u"/kirim/drafts/:draftId"_s, {u"/kirim/drafts/1"_s}},
        {u"/shop/tracking/:userId"_s, {u"/shop/tracking/11"_s}},
        {u"/shop/sellers/:sellerId"_s, {u"/shop/sellers/11"_s}},
        {u"/employees/:id"_s, {u"/employees/101"_s}},
        {u"/ai-support/imports/:draftId"_s, {u"/ai-support/imports/42"_s}},
        {u"/clients/:clientId"_s, {u"/clients/1"_s}},
        {u"/clients/:clientId/rentals/:rentalId"_s, {u"/clients/1/rentals/1"_s}},
        {u"/clients/:clientId/rentals/new"_s, {u"/clients/1/rentals/new"_s}},
        {u"/community/members/:userId"_s, {u"/community/members/2"_s}},
        {u"/instalments/:id"_s, {u"/instalments/1"_s, u"/instalments/2"_s}},
        {u"/kassa/category/:kind/:id"_s, {u"/kassa/category/income/1"_s, u"/kassa/category/expence/5"_s}},
        {u"/kassa/statistics/:kind"_s, {u"/kassa/statistics/income"_s, u"/kassa/statistics/expence"_s}},
        {u"/returns/doc/:id"_s, {u"/returns/doc/1"_s}},
        {u"/returns/linked/:id"_s, {u"/returns/linked/1"_s}},
        {u"/returns/new/:kind"_s,
         {u"/returns/new/customer_return"_s, u"/returns/new/supplier_return"_s, u"/returns/new/write_off"_s}},
        {u"/voice-mailings/:id"_s, {u"/voice-mailings/1"_s}},
        // The mailing the window sends first (the demo seeds none).
        {u"/sms-mailings/:id"_s, {u"/sms-mailings/1"_s}},
        {u"/social-tasks/:id"_s, {u"/social-tasks/1"_s}},
        // A client's chat, a supplier's, and one that is both.
        {u"/chats/:chatId"_s, {u"/chats/1"_s, u"/chats/2"_s, u"/chats/3"_s}},
        // The owned shop's weekly list with the served shop's quote, the served shop's list
        // shared to it, and the weekly list's public link.
        {u"/shopping-list/lists/:listId/quotes"_s, {u"/shopping-list/lists/201/quotes"_s}},
        {u"/shopping-list/lists/:listId/quotes/:quoteId"_s, {u"/shopping-list/lists/201/quotes/401"_s}},
        {u"/shopping-list/pending-shares/:shareId/quote"_s, {u"/shopping-list/pending-shares/303/quote"_s}},
        {u"/shopping-list/shared/:uuid"_s, {u"/shopping-list/shared/c2d7e4f1-0002"_s}},
    };
    if (pattern == u"/settings/:section"_s) {
        QStringList all;
        for (int i = 0; i < settings::settingsSectionCount; ++i)
            all << settings::SettingsPaths::of(settings::SettingsSection(i));
        return all;
    }
    if (map.contains(pattern)) return map.value(pattern);
    if (unreachedRoutes().contains(pattern)) return {};
    if (!pattern.contains(u':')) return {pattern};
    return {};
}

// The patterns of the pages inside the shell.
inline QStringList patterns(const RouteTable& table) {
    QStringList out;
    for (const RouteDef& r : table.shell) out << r.pattern;
    return out;
}

// Every location swept, in the table's order.
inline QStringList allLocations() {
    QStringList out;
    for (const QString& p : patterns(appRouteTable())) out << locationsOf(p);
    return out;
}

// The locations of the routes that show a page of their own (not those that only act and lead
// elsewhere, as the assistant's opens its panel over the home), in the table's order.
inline QStringList pageLocations() {
    QStringList out;
    for (const RouteDef& r : appRouteTable().shell)
        if (r.build) out << locationsOf(r.pattern);
    return out;
}

// What the sweep finds that the program keeps for now, each with why. A problem line whose
// place starts with `where` and whose text holds `what` is reported as known, not as a failure;
// every other line fails the sweep.
struct Known {
    QString where;
    QString what;
    QString why;
};

inline const QList<Known>& knownProblems() {
    static const QString underTheButton =
        u"the assistant's round button at a short window lies over the end of the list's last shown row; the page "
        u"keeps it until the button gets a place clear of the rows"_s;
    static const QList<Known> known{
        {u"/community "_s, u"#communityThread shows"_s,
         u"a chat thread, not a list of records: its messages are as tall as they are"_s},
        {u"/home |"_s, u"lies under ai_support_button"_s, underTheButton},
        {u"/clients |"_s, u"lies under ai_support_button"_s, underTheButton},
        {u"/sklad |"_s, u"lies under ai_support_button"_s, underTheButton},
        {u"/kassa/category/income/1 |"_s, u"lies under ai_support_button"_s, underTheButton},
        {u"/sales-history (of all time) |"_s, u"lies under ai_support_button"_s, underTheButton},
        {u"/operation-reports |"_s, u"lies under ai_support_button"_s, underTheButton},
        {u"/kirim/drafts/1"_s, u"lineBind"_s,
         u"a line's link chip is cut after two lines on purpose; its tooltip holds the whole"_s},
        {u"/sms-mailings/1 "_s, u"QLabel#smsJobClient:"_s,
         u"a client's name in the mailing's table is one line cut with an ellipsis, the whole name in its "
         u"tooltip, by design"_s},
        {u"/telegram-mailings "_s, u"#statTileLabel"_s,
         u"a count tile's label is one line cut with an ellipsis as narrow as the row leaves it, by design"_s},
        {u"/shop/tracking "_s, u"a stand-in page: SellerTrackingPage"_s,
         u"the route's page is a stand-in the program shows until the seller tracking is built"_s},
        {u"dialog QWidget#setPinDialog"_s, u"#pinKey:"_s,
         u"the keypad stands beside the digit keys, which type the PIN while the focus stays on it"_s},
        {u"dialog QWidget#setPinDialog"_s, u"QToolButton#closeButton"_s,
         u"Esc closes the dialog as the button does; a Tab stop there would take the digits' focus"_s},
    };
    return known;
}

// Whether a problem line is one of the known ones.
inline const Known* knownFor(const QString& line) {
    for (const Known& k : knownProblems())
        if (line.startsWith(k.where) && line.contains(k.what)) return &k;
    return nullptr;
}

// Prints every line, the known ones as such; the lines that are not known.
inline QStringList report(const QStringList& lines) {
    QStringList fresh;
    for (const QString& line : lines) {
        if (const Known* k = knownFor(line)) {
            qInfo().noquote() << u"known: "_s + line + u" ("_s + k->why + u')';
        } else {
            qWarning().noquote() << line;
            fresh << line;
        }
    }
    return fresh;
}

// The program's bindings over the demo rig: what start-up binds, as app_main does.
inline std::vector<Override> programOverrides() {
    std::vector<Override> all = featureOverrides(appFeatures());
    all.push_back(appRoutingOverride());
    all.push_back(telegramDialogsOverride());
    return all;
}

// The program's main window over the demo service, in one language and theme, signed in as the
// demo's owner in the shop it owns (or signed out).
struct DemoWindow {
    DemoWindow(QString language, bool dark, bool signedIn = true)
        : rig(shoptest::RigOptions{.demo = true, .realtime = false, .start = false}),
          language_(std::move(language)),
          dark_(dark) {
        rig.extraOverrides = programOverrides();
        rig.start();
        // The demo seeds its records around the system's day: the program looks at them from
        // the same day, as the demo's user does.
        rig.tc->clock().setNowMs(Clock::system().nowMs());
        if (signedIn) rig.signIn(devserver::demoUserId);
        AppSettingsController& settings = rig.container().notifier(appSettingsProvider);
        rig.run(settings.setLocale(language_));
        rig.run(settings.setThemeMode(dark ? ThemeMode::dark : ThemeMode::light));
        // A device that chose its language and saw the first quiz, and a user past the
        // onboarding quiz: the pages open as themselves (the sweep opens those pages directly).
        rig.run(markLanguageSelected(rig.container()));
        rig.run(markPreAuthQuizSeen(rig.container()));
        rig.container().notifier(onboardingQuizDoneProvider).set(true);
        if (signedIn) {
            rig.selectShop(devserver::demoOwnedShopId);
            // An SMS mailing to one client, as the owner sends it: the demo seeds none, and its
            // page and dialogs are swept as the first one.
            mailings::BatchMailingPayload mailing;
            mailing.templateId = 1;
            mailing.clientIds = {1};
            mailing.setCurrencyId(1);
            const std::optional<SettledWrite<qint64>> sent =
                rig.run(mailings::sendSmsMailing(rig.container(), mailing, devserver::demoOwnedShopId));
            if (!sent || !sent->recorded() || sent->value != 1) qWarning() << "the sweep's SMS mailing was not sent";
        }
        window = std::make_unique<MainWindow>(rig.tc->clock());
        rig.container().read(mainWindowStateProvider).bind(window.get(), window->centralArea());
        window->setRoot(new BexloraApp(rig.container()));
        window->resize(laptop);
        window->show();
        settle();
    }
    ~DemoWindow() {
        window.reset();
        rig.tc->settle();
    }

    Router& router() { return rig.container().read(routerProvider); }
    BexloraApp* root() const { return qobject_cast<BexloraApp*>(window->root()); }
    QWidget* page() const { return root() ? root()->page() : nullptr; }
    OverlayHost* overlay() const { return window->overlayHost(); }

    // The answers the page asked for arrive and the timers due now fire.
    void settle() { rig.tc->settleAnswers(); }
    void resize(QSize size) {
        if (window->size() == size) return;
        window->resize(size);
        rig.tc->settle();
    }
    Where at(const QString& what) const { return {what, window->size(), language_, dark_}; }

    shoptest::Rig rig;
    std::unique_ptr<MainWindow> window;

private:
    QString language_;
    bool dark_;
};

}  // namespace sweep
