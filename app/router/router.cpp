/*
 * Turns location strings into a stack of page entries. A navigation call runs its location through
 * resolve(), which finds the route and follows redirects, then entryFor() makes or reuses an
 * entry, and setStack() swaps in the new stack, completes the promises of entries that left and
 * emits the signals. An entry's key is its identity: a kept key means a kept page. A redirect
 * replaces the whole stack, not just the top. The provider at the end builds the router, connects
 * the storing of locations and only then starts it.
 */
#include "router/router.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage_provider.h"
#include "core/update/resume_location.h"

#include <QtCore/QDebug>
#include <QtCore/QUrl>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {
// Redirects that lead on to further redirects stop here; the table's own rules never loop.
constexpr int maxRedirects = 8;

// A parameter with one of these names must hold an integer in whatever route uses it, so adding a
// name here tightens all routes that have it.
constexpr std::array<QStringView, 9> integerParams = {u"id",     u"clientId", u"sellerId", u"userId",  u"debtId",
                                                      u"listId", u"quoteId",  u"shareId",  u"rentalId"};

bool isIntegerParam(QStringView name) {
    return std::find(integerParams.begin(), integerParams.end(), name) != integerParams.end();
}

// Decimal digits with an optional minus that fit in 64 bits: "12", "-3"; not "+1", " 1", "1e3".
bool isInteger(const QString& text) {
    if (text.isEmpty()) return false;
    const qsizetype start = text.startsWith(u'-') ? 1 : 0;
    if (start == text.size()) return false;
    for (qsizetype i = start; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9') return false;
    // The digits alone don't prove the range: 9223372036854775808 passes the loop but is one too
    // large for 64 bits.
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

// valid stays false when the path doesn't start with a slash. The root path "/" is valid with no
// segments.
struct ParsedLocation {
    QString path;
    QString query;
    QStringList segments;  // still percent-encoded
    bool valid = false;
};

// "/clients/5/?tab=1#x" gives path "/clients/5", query "tab=1" and segments "clients" and "5". The
// fragment is cut first, so a question mark inside it doesn't start a query.
ParsedLocation parse(QString location) {
    ParsedLocation p;
    if (const qsizetype hash = location.indexOf(u'#'); hash >= 0) location.truncate(hash);
    const qsizetype q = location.indexOf(u'?');
    p.path = q < 0 ? location : location.left(q);
    p.query = q < 0 ? QString() : location.mid(q + 1);
    if (!p.path.startsWith(u'/')) return p;
    while (p.path.size() > 1 && p.path.endsWith(u'/')) p.path.chop(1);
    if (p.path.size() > 1) p.segments = p.path.mid(1).split(u'/');
    p.valid = true;
    return p;
}

void rememberLocation(const Router& router, const std::function<bool(const RouteMatch&)>& remembers,
                      LocalStorage& storage) {
    const RouteMatch& m = router.current();
    // An empty pattern means an empty stack or a location without a route, neither worth returning
    // to.
    if (m.pattern.isEmpty()) return;
    // Without a filter function every matched location is stored.
    if (remembers && !remembers(m)) return;
    spawn(ResumeLocation::remember(storage, m.location));
}
}  // namespace

struct Router::Route {
    QString pattern;
    QStringList segments;
    PageBuilder build;
    RouteRedirect redirect;
    bool inShell = false;
};

Router::Router(ProviderContainer& container, Routing routing, QObject* parent)
    : QObject(parent), container_(container), home_(std::move(routing.home)), redirect_(std::move(routing.redirect)) {
    auto add = [this](RouteDef def, bool inShell) {
        Route r;
        r.pattern = def.pattern;
        // "/" must give an empty list, as it does in parse(); splitting the empty rest would give
        // one empty segment and the root would never match.
        r.segments = def.pattern == u"/" ? QStringList() : def.pattern.mid(1).split(u'/');
        r.build = std::move(def.build);
        r.redirect = std::move(def.redirect);
        r.inShell = inShell;
        routes_.push_back(std::move(r));
    };
    // Top-level routes are added first and so win over shell routes that fit the same location.
    for (RouteDef& def : routing.table.topLevel) add(std::move(def), false);
    for (RouteDef& def : routing.table.shell) add(std::move(def), true);
}

namespace {
Routing withTable(Routing routing, RouteTable table) {
    routing.table = std::move(table);
    return routing;
}
}  // namespace

Router::Router(ProviderContainer& container, RouteTable table, QObject* parent)
    : Router(container, withTable(container.read(routingProvider), std::move(table)), parent) {}

Router::~Router() = default;

void Router::start(const QString& initialLocation) {
    // go() sets started_ too, so a navigation made before start() is not overwritten by the
    // initial location.
    if (started_) return;
    started_ = true;
    go(initialLocation);
}

QString Router::location() const { return stack_.isEmpty() ? QString() : stack_.back().match.location; }

// The reference points into the stack, so it holds only until the next navigation; copy the match
// to keep it longer.
const RouteMatch& Router::current() const {
    static const RouteMatch none;
    return stack_.isEmpty() ? none : stack_.back().match;
}

int Router::depth() const { return static_cast<int>(stack_.size()); }

bool Router::canPop() const { return stack_.size() > 1; }

// The returned pointer refers to an element of routes_ and stays good only while that list is
// unchanged.
std::optional<std::pair<RouteMatch, const Router::Route*>> Router::find(const QString& location) const {
    const ParsedLocation p = parse(location);
    if (!p.valid) return std::nullopt;
    for (const Route& route : routes_) {
        if (route.segments.size() != p.segments.size()) continue;
        RouteMatch m;
        bool matches = true;
        for (qsizetype i = 0; i < route.segments.size() && matches; ++i) {
            const QString& want = route.segments[i];
            const QString& have = p.segments[i];
            if (want.startsWith(u':')) {
                // Decoded after the path was split, so "a%2Fb" stays one value, "a/b". An empty
                // segment, as in "/clients//rentals/new", doesn't fill a parameter.
                const QString value = QUrl::fromPercentEncoding(have.toUtf8());
                matches = !value.isEmpty();
                m.params.insert(want.mid(1), value);
            } else {
                matches = want == have;
            }
        }
        if (!matches) continue;
        // The first route of this shape decides: a bad integer does not fall through to another.
        for (auto it = m.params.cbegin(); it != m.params.cend(); ++it)
            if (isIntegerParam(it.key()) && !isInteger(it.value())) return std::nullopt;
        m.pattern = route.pattern;
        m.path = p.path;
        // Rebuilt from the parsed parts, so trailing slashes and the fragment are gone and equal
        // targets compare equal.
        m.location = p.query.isEmpty() ? p.path : p.path + u'?' + p.query;
        m.query = QUrlQuery(p.query);
        return std::make_pair(std::move(m), &route);
    }
    return std::nullopt;
}

std::optional<RouteMatch> Router::match(const QString& location) const {
    auto found = find(location);
    if (!found) return std::nullopt;
    return found->first;
}

std::optional<QString> Router::redirectFor(const RouteMatch& m) const {
    if (!redirect_) return std::nullopt;
    return redirect_(container_, m);
}

// Up to eight hops (0 to 7) may redirect; at hop 8 the route found is kept as it is. An unknown
// location is sent to the home path and counts as a redirect.
Router::Resolved Router::resolve(QString location, QVariant extra) const {
    Resolved r;
    for (int hop = 0;; ++hop) {
        auto found = find(location);
        if (!found) {
            // Home itself has no route. Returning here prevents an endless loop; the result has no
            // route and an empty pattern, so its entry gets no builder.
            if (parse(location).path == home_) {
                qWarning().noquote() << u"Router: the table has no home route"_s;
                r.match.path = r.match.location = location;
                return r;
            }
            location = home_;
            // The extra was meant for the page first asked for, so it doesn't travel on to another
            // one.
            extra = {};
            r.redirected = true;
            continue;
        }
        RouteMatch m = std::move(found->first);
        const Route* route = found->second;
        m.extra = extra;
        if (hop < maxRedirects) {
            // The router-wide redirect is asked first, and the route's own only when that one
            // names no target.
            std::optional<QString> target = redirectFor(m);
            if (!target && route->redirect) target = route->redirect(container_, m);
            // A target equal to the current path or location means stay: a rule sending
            // "/sales?new=1" to "/sales" leaves the query in place.
            if (target && *target != m.path && *target != m.location) {
                location = *target;
                extra = {};
                r.redirected = true;
                continue;
            }
        } else {
            qWarning().noquote() << u"Router: too many redirects, staying on "_s + m.path;
        }
        r.match = std::move(m);
        r.route = route;
        return r;
    }
}

namespace {
bool sameTarget(const Router::Entry& e, const RouteMatch& m) {
    return e.match.location == m.location && e.match.pattern == m.pattern && e.match.extra == m.extra;
}
}  // namespace

Router::Entry Router::entryFor(const Resolved& r, const Entry* reuse) {
    // The same location with the same extra keeps its page (and what was typed into it).
    if (reuse && sameTarget(*reuse, r.match)) return *reuse;
    Entry e;
    e.key = nextKey_++;
    e.match = r.match;
    if (r.route) {
        e.build = r.route->build;
        e.inShell = r.route->inShell;
    }
    return e;
}

// Takes a complete new stack and compares it with the old one by key. Equal keys in equal order
// mean nothing moved, so no signal goes out.
void Router::setStack(QList<Entry> next) {
    const quint64 oldTop = stack_.isEmpty() ? 0 : stack_.back().key;
    bool same = next.size() == stack_.size();
    for (qsizetype i = 0; same && i < next.size(); ++i) same = next[i].key == stack_[i].key;
    QList<Entry> previous = std::exchange(stack_, std::move(next));
    // Taken out before promises complete and signals go out, so a navigation made by a listener
    // can't pick up this result.
    const std::optional<std::pair<quint64, QVariant>> popped = std::exchange(popResult_, std::nullopt);
    if (same) return;
    // Whoever pushed an entry for a result hears how it left (the waiter resumes later).
    for (const Entry& gone : previous) {
        if (!gone.result) continue;
        const bool kept = std::any_of(stack_.cbegin(), stack_.cend(), [&](const Entry& e) { return e.key == gone.key; });
        // Only the entry that popWith named gets the value; others that left with it get an
        // invalid QVariant.
        if (!kept) gone.result->complete(popped && popped->first == gone.key ? popped->second : QVariant());
    }
    const quint64 newTop = stack_.isEmpty() ? 0 : stack_.back().key;
    // A listener may navigate again; then that navigation has told everyone already.
    const quint64 generation = ++generation_;
    emit stackChanged();
    if (generation != generation_) return;
    // Tied to the top key: going from a stack of A and B to B alone emits stackChanged but not
    // locationChanged.
    if (newTop != oldTop) emit locationChanged(location());
}

void Router::go(const QString& location, const QVariant& extra) {
    started_ = true;
    const Resolved r = resolve(location, extra);
    // Going back to a location on the stack (the home item from deep inside) keeps its page.
    const Entry* reuse = nullptr;
    for (auto it = stack_.crbegin(); it != stack_.crend() && !reuse; ++it)
        if (sameTarget(*it, r.match)) reuse = &*it;
    // reuse points into stack_, so entryFor copies the entry before setStack swaps the stack out.
    setStack({entryFor(r, reuse)});
}

void Router::push(const QString& location, const QVariant& extra) { pushEntry(location, extra, std::nullopt); }

ResultPromise Router::pushForResult(const QString& location, const QVariant& extra) {
    ResultPromise promise;
    // The entry holds a copy of the promise, which setStack completes once the entry has left the
    // stack.
    pushEntry(location, extra, promise);
    return promise;
}

void Router::pushEntry(const QString& location, const QVariant& extra, std::optional<ResultPromise> result) {
    const Resolved r = resolve(location, extra);
    if (r.redirected || stack_.isEmpty()) {
        Entry e = entryFor(r, stack_.isEmpty() ? nullptr : &stack_.back());
        // A redirect shows another page: the push ends at once, without a result.
        if (result) result->complete(QVariant());
        setStack({std::move(e)});
        return;
    }
    QList<Entry> next = stack_;
    // No reuse here: pushing the location already on top adds a second entry with its own key and
    // page.
    Entry e = entryFor(r, nullptr);
    e.result = std::move(result);
    next.append(std::move(e));
    setStack(std::move(next));
}

void Router::replace(const QString& location, const QVariant& extra) {
    const Resolved r = resolve(location, extra);
    if (r.redirected || stack_.isEmpty()) {
        setStack({entryFor(r, stack_.isEmpty() ? nullptr : &stack_.back())});
        return;
    }
    QList<Entry> next = stack_;
    // Replacing the top with the same location and extra returns the old entry, so nothing
    // changes; otherwise a waiter on the old top gets an invalid result.
    next.back() = entryFor(r, &stack_.back());
    setStack(std::move(next));
}

void Router::pop() {
    if (!canPop()) return;
    QList<Entry> next = stack_;
    next.removeLast();
    // Coming back is a navigation too: the page below may no longer be allowed.
    const Resolved r = resolve(next.back().match.location, next.back().match.extra);
    if (r.redirected) {
        setStack({entryFor(r, nullptr)});
        return;
    }
    // The remaining entries keep their keys, so the page below comes back as it was left.
    setStack(std::move(next));
}

void Router::popWith(const QVariant& result) {
    if (!canPop()) return;
    // Stored under the key of the entry about to leave, so its waiter gets the value even if pop()
    // ends in a redirect.
    popResult_ = std::make_pair(stack_.back().key, result);
    pop();
    popResult_.reset();
}

void Router::bumpRefresh() {
    ++refreshCount_;
    refresh();
}

// Asks the redirects again for the top entry only. If none applies the stack stays untouched,
// otherwise it shrinks to the redirect's target.
void Router::refresh() {
    if (stack_.isEmpty()) return;
    const Entry top = stack_.back();
    const Resolved r = resolve(top.match.location, top.match.extra);
    if (r.redirected) setStack({entryFor(r, &top)});
}

const Provider<Routing> routingProvider([](Ref) { return Routing{}; });

const ServiceProvider<Router> routerProvider([](Ref ref) {
    ProviderContainer& container = ref.container();
    LocalStorage& storage = ref.read(localStorageProvider);
    const Routing& routing = ref.read(routingProvider);
    const QString home = routing.home;
    auto router = std::make_unique<Router>(container, routing);
    Router* r = router.get();
    // The refresh counter's inputs; the listens end with the provider.
    if (routing.listenInputs) routing.listenInputs(ref, [r] { r->bumpRefresh(); });
    // Connected before start(), so the first location is stored as well. With the router as
    // context object, the connection ends when the router is destroyed.
    QObject::connect(r, &Router::locationChanged, r,
                     [r, remembers = routing.remembers, &storage] { rememberLocation(*r, remembers, storage); });
    // take() runs before start() navigates, so the old location is read before the new one can
    // overwrite it.
    r->start(ResumeLocation::take(storage).value_or(home));
    return router;
});
