// The provider graph: nodes (one per provider or family instance), dependency edges, listeners
// and waiters, all type-erased; the typed headers only wrap this.
//
// A node is fresh, stale (must build again) or "check" (something it depends on, directly or
// not, is stale: it builds again only if that dependency's new value differs). Stale nodes
// that someone listens to, awaits or that feed such a node are rebuilt at once (queued in the
// current batch); the others wait for their next read.
//
// Every change runs inside a batch; work raised while one runs (invalidations, notifications,
// build results, waiter resumptions) is queued and run, in order, when the outermost batch ends.
#include "core/state/container.h"

#include "core/state/notifier.h"
#include "core/state/spawn.h"
#include "core/time/clock.h"

#include "shared/models/json_io.h"

#include <QtCore/QDebug>
#include <QtCore/QObject>

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

using namespace Qt::StringLiterals;

namespace state_detail {

namespace {
// Bounds n.retries in applyResult: a first failed build can be followed by up to ten automatic
// ones, eleven attempts in all.
constexpr int kMaxRetries = 10;
constexpr qint64 kFirstRetryMs = 200;
constexpr qint64 kMaxRetryMs = 6400;

// Doubles from the first delay up to the cap: 0 retries done gives 200 ms, 1 gives 400, 5 gives
// 6400, and later ones stay at 6400. The loop stops at the cap, so a large count cannot overflow.
qint64 retryDelayMs(int retriesDone) {
    qint64 delay = kFirstRetryMs;
    for (int i = 0; i < retriesDone && delay < kMaxRetryMs; ++i) delay *= 2;
    return std::min(delay, kMaxRetryMs);
}

void logFault(const char* what, const std::exception_ptr& e) {
    qDebug().noquote() << QString::fromUtf8(what) + u": "_s + describeException(e);
}

// Wraps a thrown exception as a failure with the fault flag set. applyResult reads that flag and
// does not retry, unlike a failure the build returned itself. The exception text travels in raw.
ErasedResult faultResult(const std::exception_ptr& e) {
    const QString text = describeException(e);
    qDebug().noquote() << u"Provider build failed: "_s + text;
    ApiFailure failure = ApiFailure::unknownFailure();
    failure.raw = std::make_shared<const Json>(text.toStdString());
    return ErasedResult{nullptr, std::move(failure), true};
}

// The answer for whoever can get no real one: waiters of a disposed node, callers from a
// superseded build, or a state with neither value nor error.
ErasedResult disposedResult() { return ErasedResult{nullptr, ApiFailure::unknownFailure(), false}; }

// The cast is unchecked, so the box must be non-null and belong to a node for which isAsync()
// holds.
const AsyncState& asyncOf(const Box& b) { return *static_cast<const AsyncState*>(b.get()); }

// The error is tested first because a failed reload keeps the older value beside it; a waiter then
// gets the failure, not the old data.
ErasedResult resultOf(const AsyncState& s) {
    if (s.error) return ErasedResult{nullptr, s.error, false};
    if (s.value) return ErasedResult{s.value, std::nullopt, false};
    return disposedResult();
}
}  // namespace

// Listed on both sides, in from->deps and to->dependents. The node pointers are raw, so loops over
// a copied list test removed before they follow them; clearDeps and dispose set it when they
// unlink the edge.
struct Edge {
    Node* from = nullptr;  // the dependent
    Node* to = nullptr;    // what it watches
    std::shared_ptr<const Selector> selector;
    // The selector's result when the edge was made or at the last change that counted; changed()
    // compares against it to spare the dependent a rebuild.
    Box lastSelected;
    bool future = false;   // made by ref.future: depends on the settled result only
    qint64 consumed = -1;  // future: the settled version the build received; -1 while it waits
    bool removed = false;
};

// Holds the container and node weakly, so a subscription kept by a caller does not keep either
// alive. Clearing active also silences an entry that a running notification loop has already
// copied.
struct ListenerEntry {
    std::weak_ptr<ContainerImpl> impl;
    std::weak_ptr<Node> node;
    std::shared_ptr<const Selector> selector;
    Box last;  // what the listener saw last
    ListenFn fn;
    bool active = true;
};

// Can be resolved before anyone awaits it: ready is then true while handle is still empty, and
// waiterSuspend refuses to suspend.
struct Waiter {
    std::weak_ptr<Node> node;
    ErasedResult result;
    bool ready = false;
    std::coroutine_handle<> handle;
};

// One caller's share of its scope's keepAlive count; open makes a second close harmless to the
// count.
struct KeepAliveState {
    std::weak_ptr<BuildScope> scope;
    bool open = true;
};

// One run of a build. Each rebuild makes a new scope, and a late answer is recognised as outdated
// by comparing scopes. Once mounted turns false it stays so.
struct BuildScope {
    std::weak_ptr<ContainerImpl> impl;
    std::weak_ptr<Node> node;
    bool mounted = true;
    std::vector<std::function<void()>> onDispose;
    std::vector<std::shared_ptr<ListenerEntry>> listens;
    int keepAlive = 0;
    // An async build that answered before its first suspension hands its result over here.
    bool starting = false;
    std::optional<ErasedResult> early;
    // Copy of the node's setSeq when the build began; a difference at the end means the state was
    // set explicitly in between.
    std::uint64_t setSeqAtStart = 0;
};

// Owned by the container's map. Methods that run callbacks first take a shared pointer to the
// node, because a callback may lead to its removal from that map.
struct Node : std::enable_shared_from_this<Node> {
    enum class State { uninit, fresh, check, stale };

    ContainerImpl* impl = nullptr;
    std::shared_ptr<const ProviderDef> origin;  // identity (the provider's own definition)
    std::shared_ptr<const KeyBox> key;
    std::shared_ptr<const ProviderDef> def;  // what builds it (an override, or origin)
    // Creation order; shutdown disposes the highest first.
    std::uint64_t serial = 0;

    State state = State::uninit;
    bool building = false;
    bool disposed = false;
    // Set while a notification is queued, so several changes within one batch reach the listeners
    // as one call with the latest value.
    bool notifyPosted = false;

    Box value;
    std::exception_ptr fault;  // a sync build threw: reads rethrow it
    std::shared_ptr<void> service;
    // The last value that was not loading. settledVersion rises only when a new answer differs
    // from it: answers A, A, B give versions 1, 1, 2, however many loading states lie between.
    Box lastSettled;
    qint64 settledVersion = 0;

    std::vector<std::shared_ptr<Edge>> deps;
    std::vector<std::shared_ptr<Edge>> dependents;
    std::vector<std::shared_ptr<ListenerEntry>> listeners;
    std::vector<std::shared_ptr<Waiter>> waiters;
    std::shared_ptr<BuildScope> scope;
    std::shared_ptr<NotifierBase> notifier;

    Timer retryTimer;
    // Automatic retries since the last success, ordinary rebuild or explicit state change.
    int retries = 0;
    std::uint64_t setSeq = 0;  // explicit setState calls of an async notifier

    bool isAsync() const { return def->kind == Kind::future || def->kind == Kind::asyncNotifier; }
};

// Identity is the address of the definition plus the key. In the overrides map a null key stands
// for the whole family.
struct NodeKey {
    const ProviderDef* def = nullptr;
    std::shared_ptr<const KeyBox> key;
};
struct NodeKeyHash {
    std::size_t operator()(const NodeKey& k) const {
        std::size_t h = std::hash<const void*>{}(k.def);
        if (k.key) h ^= k.key->hash() + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
};
// A null key equals only another null key, so a family-wide override is never found by an instance
// lookup; effectiveDef has to ask for it separately.
struct NodeKeyEq {
    bool operator()(const NodeKey& a, const NodeKey& b) const {
        if (a.def != b.def) return false;
        if (!a.key || !b.key) return !a.key && !b.key;
        return a.key->equals(*b.key);
    }
};

struct ContainerImpl : std::enable_shared_from_this<ContainerImpl> {
    ContainerImpl(ProviderContainer& owner, Clock& clock)
        : owner(owner), clock(clock), ctx(std::make_unique<QObject>()) {}

    ProviderContainer& owner;
    Clock& clock;
    std::unique_ptr<QObject> ctx;  // context of queued calls: they die with the container
    std::unordered_map<NodeKey, std::shared_ptr<Node>, NodeKeyHash, NodeKeyEq> nodes;
    std::unordered_map<NodeKey, std::shared_ptr<const ProviderDef>, NodeKeyHash, NodeKeyEq> overrides;
    // Filled when a build completes, so a service that another one read during its build comes
    // before it.
    std::vector<std::weak_ptr<Node>> services;  // in the order they were built
    std::deque<std::function<void()>> queue;
    int depth = 0;       // open batches
    // While above zero, setStateBox queues its change instead of applying it.
    int buildDepth = 0;  // builds running (their synchronous part)
    bool destroying = false;
    std::uint64_t nextSerial = 1;
    std::vector<std::weak_ptr<Node>> disposeCandidates;
    bool disposePosted = false;
    // Coroutines whose waiters were resolved during shutdown, when the queue no longer takes work.
    std::vector<std::coroutine_handle<>> lateResumes;

    // Batches nest, and only the end of the outermost one drains the queue. That happens in a
    // destructor, where an escaping exception would end the program, which is why drain catches
    // what each work item throws.
    struct Batch {
        explicit Batch(ContainerImpl& c) : c(c) { ++c.depth; }
        ~Batch() {
            if (--c.depth == 0) c.drain();
        }
        ContainerImpl& c;
    };
    // Resets both marks even when the build throws; a building flag left set would make each later
    // read report a cycle.
    struct Building {
        Building(Node& n, ContainerImpl& c) : n(n), c(c) {
            n.building = true;
            ++c.buildDepth;
        }
        ~Building() {
            n.building = false;
            --c.buildDepth;
        }
        Node& n;
        ContainerImpl& c;
    };

    // ---- the queue ----

    void post(std::function<void()> work) {
        // With no batch open, the empty batch below runs the queue before post returns. Inside a
        // batch the work only joins the end of the queue. During shutdown it is dropped.
        if (destroying) return;
        queue.push_back(std::move(work));
        if (depth == 0) {
            Batch run(*this);
        }
    }

    void drain() {
        // A work item may destroy the container; this reference keeps the object alive until the
        // loop has seen destroying and left.
        auto self = shared_from_this();
        // Keeps the depth above zero, so batches opened by the work do not start a second drain.
        // What they post goes to the back and is run by this loop, in order.
        ++depth;
        while (!queue.empty() && !destroying) {
            // Taken off the queue before it runs, since the work may itself push to the queue.
            std::function<void()> work = std::move(queue.front());
            queue.pop_front();
            try {
                work();
            } catch (...) {
                logFault("Provider callback failed", std::current_exception());
            }
        }
        --depth;
    }

    // Waiters resume from the queue; during shutdown once every provider but the services is
    // gone, so what they find is the failure (and services still alive).
    void resumeLater(std::coroutine_handle<> h) {
        if (destroying)
            lateResumes.push_back(h);
        else
            post([h] { h.resume(); });
    }

    // ---- nodes ----

    std::shared_ptr<const ProviderDef> effectiveDef(const ProviderId& id) const {
        // The most specific match wins: an override of this instance, then one of the whole
        // family, then the provider's own definition. The choice is made once, when obtain creates
        // the node.
        if (id.key) {
            if (auto it = overrides.find(NodeKey{id.def.get(), id.key}); it != overrides.end()) return it->second;
        }
        if (auto it = overrides.find(NodeKey{id.def.get(), nullptr}); it != overrides.end()) return it->second;
        return id.def;
    }

    std::shared_ptr<Node> find(const ProviderId& id) const {
        auto it = nodes.find(NodeKey{id.def.get(), id.key});
        return it == nodes.end() ? nullptr : it->second;
    }

    // Creates the node without building it; freshen does that. During shutdown existing nodes can
    // still be found, but no new ones are made.
    std::shared_ptr<Node> obtain(const ProviderId& id) {
        if (!id.def) throw std::logic_error("an unbound provider");
        if (auto n = find(id)) return n;
        if (destroying) throw std::logic_error("the provider container is being destroyed");
        auto n = std::make_shared<Node>();
        n->impl = this;
        n->origin = id.def;
        n->key = id.key;
        n->def = effectiveDef(id);
        n->serial = nextSerial++;
        nodes.emplace(NodeKey{id.def.get(), id.key}, n);
        // Makes a node that is read once and never watched a candidate for disposal. The check
        // runs later from the event loop, so the caller has time to attach an edge or listener.
        scheduleDisposeCheck(*n);
        return n;
    }

    // Refused once an instance it would affect exists, because that node has already chosen its
    // definition. A family-wide override is blocked by any instance of the family. A second
    // override of the same target replaces the first.
    bool addOverride(Override o) {
        if (!o.target.def || !o.replacement) return false;
        const bool familyWide = !o.target.key;
        for (const auto& [key, node] : nodes) {
            if (key.def != o.target.def.get()) continue;
            if (familyWide || NodeKeyEq{}(key, NodeKey{o.target.def.get(), o.target.key})) return false;
        }
        overrides[NodeKey{o.target.def.get(), o.target.key}] = std::move(o.replacement);
        return true;
    }

    // Makes n current; a read of a node that is building is a dependency cycle.
    void freshen(Node& n) {
        if (n.building) throw std::logic_error("provider dependency cycle");
        ensureFresh(n);
        // Reached when ensureFresh declined to build, as it does during shutdown. A fault is left
        // for the caller to rethrow, and a missing service is reported by service().
        if (!n.value && !n.fault && n.def->kind != Kind::service)
            throw std::logic_error("the provider has no value (container destroyed?)");
    }

    // Brings the dependencies up to date first, so a node in check learns whether it must build.
    // Say C watches B and B watches A, and A is stale: reading C goes down to A, which builds. If
    // A's value comes out equal, setValue tells nobody, and B and C turn fresh without building.
    // If it differs, changed() marks B stale and B builds.
    void ensureFresh(Node& n) {
        if (n.disposed || destroying) return;
        switch (n.state) {
        case Node::State::fresh: return;
        case Node::State::uninit:
        case Node::State::stale: rebuild(n, false); return;
        case Node::State::check: {
            // A copy, because refreshing a dependency can run builds and callbacks that alter the
            // list.
            const auto deps = n.deps;
            for (const auto& e : deps) {
                if (e->removed) continue;
                auto dep = e->to->shared_from_this();
                ensureFresh(*dep);
                // A dependency changed and marked this node stale; the remaining ones need no
                // visit, as the rebuild reads what it needs itself.
                if (n.state != Node::State::check) break;
            }
            if (n.state == Node::State::stale)
                rebuild(n, false);
            else if (n.state == Node::State::check)
                n.state = Node::State::fresh;
            return;
        }
        }
    }

    void rebuild(Node& n, bool isRetry) {
        if (n.building) throw std::logic_error("provider dependency cycle");
        // Keeps the node alive through callbacks and the drain: the batch is declared after it, so
        // it ends before this reference goes.
        auto keep = n.shared_from_this();
        Batch batch(*this);
        if (n.def->kind == Kind::service) {
            buildService(n);
            return;
        }
        // The old build ends first, so its onDispose callbacks release what it held before the new
        // build acquires it again.
        unmount(n);
        n.retryTimer.cancel();
        if (!isRetry) n.retries = 0;
        // The new build records its own reads from nothing; edges kept from the last run would go
        // on triggering rebuilds for values it no longer uses.
        clearDeps(n);

        auto scope = std::make_shared<BuildScope>();
        scope->impl = weak_from_this();
        scope->node = keep;
        n.scope = scope;
        // Set before the build runs, so an invalidation that arrives during it turns the node
        // stale again. Set afterwards, it would wipe out that mark.
        n.state = Node::State::fresh;
        n.fault = nullptr;

        switch (n.def->kind) {
        case Kind::value:
        case Kind::notifier: buildSync(n, scope); break;
        case Kind::future:
        case Kind::asyncNotifier: buildAsync(n, scope, isRetry); break;
        case Kind::service: break;
        }
    }

    // The notifier is made once per node and kept across rebuilds, so references to it stay good
    // while the node lives. impl_ is a raw pointer, which dispose clears.
    void attachNotifier(Node& n) {
        if (n.notifier) return;
        n.notifier = n.def->makeNotifier(n.key.get());
        if (!n.notifier) throw std::logic_error("a notifier factory returned nothing");
        n.notifier->impl_ = this;
        n.notifier->node_ = n.shared_from_this();
    }

    void buildSync(Node& n, const std::shared_ptr<BuildScope>& scope) {
        if (n.def->kind == Kind::notifier) {
            attachNotifier(n);
            // Guards made during an earlier build stop being current() from here on, though they
            // remain alive().
            ++n.notifier->generation_;
            n.notifier->ref_ = Ref(scope);
        }
        Box v;
        {
            Building building(n, *this);
            try {
                v = n.def->kind == Kind::notifier ? n.notifier->buildValueErased(Ref(scope))
                                                  : n.def->buildValue(Ref(scope), n.key.get());
            } catch (...) {
                // The old value stays in place beside the fault; get() and listen() check the
                // fault first, so they do not hand the old value out.
                n.fault = std::current_exception();
            }
        }
        if (n.fault) {
            logFault("Provider build failed", n.fault);
            // What was derived from the old value must read the fault too.
            const auto dependents = n.dependents;
            for (const auto& e : dependents)
                if (!e->removed) markStale(*e->from);
            return;
        }
        setValue(n, std::move(v));
    }

    // Starts the coroutine and sorts out two cases. If it answers before suspending, finishBuild
    // leaves the result in early and the node goes straight to that answer with no loading state
    // between. Otherwise the node shows loading, and the answer comes later through the queue.
    void buildAsync(Node& n, const std::shared_ptr<BuildScope>& scope, bool isRetry) {
        if (n.def->kind == Kind::asyncNotifier) {
            attachNotifier(n);
            ++n.notifier->generation_;
            n.notifier->ref_ = Ref(scope);
        }
        scope->starting = true;
        scope->setSeqAtStart = n.setSeq;
        {
            Building building(n, *this);
            try {
                // The build's code (a notifier, a lambda's captures) and its key live as long
                // as the build, whatever happens to the node meanwhile.
                BuildKeep keep{
                    n.notifier ? std::shared_ptr<const void>(n.notifier) : std::shared_ptr<const void>(n.def), n.key};
                QCoro::Task<ErasedResult> task = n.def->kind == Kind::asyncNotifier
                                                     ? n.notifier->buildFutureErased(Ref(scope))
                                                     : n.def->buildFuture(Ref(scope), n.key.get());
                drive(scope, std::move(task), std::move(keep));
            } catch (...) {
                // Catches a throw made while the task is being created; exceptions from awaiting
                // the task are handled in drive.
                scope->early = faultResult(std::current_exception());
            }
        }
        scope->starting = false;
        if (scope->early) {
            ErasedResult r = std::move(*scope->early);
            scope->early.reset();
            applyResult(n, *scope, std::move(r));
        } else if (!isRetry) {
            // Loading, keeping what was loaded before. Automatic retries stay quiet.
            auto next = std::make_shared<AsyncState>();
            // Copies the earlier error as well as the value, so {list, error, loading false}
            // becomes {list, error, loading true} and AsyncValue::when shows the list again.
            if (n.value) *next = asyncOf(n.value);
            next->loading = true;
            setValue(n, std::move(next));
        }
    }

    struct BuildKeep {
        std::shared_ptr<const void> code;
        std::shared_ptr<const KeyBox> key;
    };

    // Takes its arguments by value so they live in the coroutine frame; references to buildAsync's
    // locals would dangle after the first suspension.
    static QCoro::Task<void> drive(std::shared_ptr<BuildScope> scope, QCoro::Task<ErasedResult> task, BuildKeep keep) {
        ErasedResult result;
        try {
            result = co_await task;
        } catch (...) {
            result = faultResult(std::current_exception());
        }
        finishBuild(scope, std::move(result));
        // Releases the build's code and key only after the answer was handed on.
        keep = {};
    }

    // While the build is starting, the result is handed back to buildAsync directly. Later it is
    // posted, so it takes its turn behind work already queued.
    static void finishBuild(const std::shared_ptr<BuildScope>& scope, ErasedResult r) {
        if (scope->starting) {
            scope->early = std::move(r);
            return;
        }
        auto impl = scope->impl.lock();
        // Tested again in applyResult, because other work may supersede the build before the
        // posted item runs.
        if (!impl || impl->destroying || !scope->mounted) return;
        ContainerImpl* c = impl.get();
        c->post([c, scope, r = std::move(r)]() mutable {
            if (auto n = scope->node.lock()) c->applyResult(*n, *scope, std::move(r));
        });
    }

    // Turns a finished build's result into the node's new state, provided the build is still the
    // current one. For example, a build that started at setSeq 3 is dropped if a setState has
    // raised it to 4.
    void applyResult(Node& n, BuildScope& scope, ErasedResult r) {
        if (!scope.mounted || n.scope.get() != &scope || n.disposed) return;  // superseded: dropped
        if (n.setSeq != scope.setSeqAtStart) return;                          // the notifier set its state meanwhile
        auto next = std::make_shared<AsyncState>();
        next->loading = false;
        bool retry = false;
        if (r.failure) {
            // A failure keeps the last loaded value beside the error.
            if (n.value) next->value = asyncOf(n.value).value;
            next->error = std::move(r.failure);
            // Only failures the build returned are retried; an exception would carry the fault
            // flag and ends the attempts.
            retry = !r.fault && n.retries < kMaxRetries;
        } else {
            next->value = std::move(r.data);
            n.retries = 0;
        }
        setValue(n, std::move(next));
        // Checked again because setValue can run dependents' onDispose callbacks, after which this
        // build may no longer be the current one.
        if (retry && !n.disposed && n.scope.get() == &scope && scope.mounted) scheduleRetry(n);
    }

    // The delay uses the count before it is raised: the first failure waits 200 ms with retries at
    // 0, and the timer then makes it 1, so the next waits 400. Ten retries wait 38.2 seconds in
    // all. The flag passed to rebuild keeps the count and suppresses the loading state.
    void scheduleRetry(Node& n) {
        std::weak_ptr<Node> w = n.shared_from_this();
        n.retryTimer = clock.after(retryDelayMs(n.retries), [this, w] {
            post([this, w] {
                auto node = w.lock();
                if (!node || node->disposed) return;
                ++node->retries;
                rebuild(*node, true);
            });
        });
    }

    // A service is built once and kept until disposal. If its build throws, the exception reaches
    // the reader, no fault is stored and the node stays uninit, so the next read tries again.
    void buildService(Node& n) {
        if (n.service) return;
        auto scope = std::make_shared<BuildScope>();
        scope->impl = weak_from_this();
        scope->node = n.shared_from_this();
        n.scope = scope;
        std::shared_ptr<void> object;
        {
            Building building(n, *this);
            object = n.def->buildService(Ref(scope), n.key.get());
        }
        if (!object) throw std::logic_error("a service build returned nothing");
        n.service = std::move(object);
        n.state = Node::State::fresh;
        services.push_back(n.shared_from_this());
    }

    // ---- values and propagation ----

    bool sameData(const Node& n, const void* a, const void* b) const {
        if (a == b) return true;
        if (!a || !b) return false;
        if (n.notifier) return n.notifier->sameStateBox(a, b);
        return n.def->equals && n.def->equals(a, b);
    }

    // An async state is compared by its loading flag and error, then by the loaded data inside it,
    // as the equality functions know T and not AsyncState. Both boxes must be non-null for an
    // async node.
    bool sameValue(const Node& n, const void* a, const void* b) const {
        if (!n.isAsync()) return sameData(n, a, b);
        const auto& x = *static_cast<const AsyncState*>(a);
        const auto& y = *static_cast<const AsyncState*>(b);
        return x.loading == y.loading && x.error == y.error && sameData(n, x.value.get(), y.value.get());
    }

    // The single path by which a node's value changes: compare, store, settle, then announce.
    void setValue(Node& n, Box v) {
        Box old = n.value;
        if (old && sameValue(n, old.get(), v.get())) return;  // equal: nobody hears of it
        n.value = v;
        if (n.notifier) n.notifier->state_ = v;
        // Must precede changed(), which decides about future edges by the version that settle
        // updates.
        if (n.isAsync()) settle(n);
        // A first value is not announced: get(), listen() and future() build the node before
        // attaching to it, so nobody holds an older one.
        if (old) changed(n);
    }

    // An async node has an answer: waiters get it, and builds that received an older answer
    // through ref.future build again.
    void settle(Node& n) {
        const AsyncState& s = asyncOf(n.value);
        if (s.loading) return;
        if (!n.lastSettled || !sameValue(n, n.lastSettled.get(), n.value.get())) {
            ++n.settledVersion;
            n.lastSettled = n.value;
        }
        // Stamps the edges still waiting with this version before changed() runs; otherwise the
        // build about to receive the answer would look outdated or stay unmarked for later
        // answers.
        for (const auto& e : n.dependents)
            if (e->future && e->consumed < 0) e->consumed = n.settledVersion;
        resolveWaiters(n, resultOf(s));
    }

    void resolveWaiters(Node& n, const ErasedResult& r) {
        if (n.waiters.empty()) return;
        // The list is emptied before anything resumes, since a resumed coroutine may ask this node
        // for another future.
        auto waiters = std::move(n.waiters);
        n.waiters.clear();
        for (const auto& w : waiters) {
            w->result = r;
            w->ready = true;
            // A waiter nobody has awaited yet has no handle; it keeps the result until it is
            // asked. Clearing the handle prevents a second resume.
            if (w->handle) resumeLater(std::exchange(w->handle, {}));
        }
        scheduleDisposeCheck(n);
    }

    // Marks dependents stale directly but only queues the listeners. Works on a copy of the edges,
    // because markStale runs onDispose callbacks that may alter the graph.
    void changed(Node& n) {
        const auto dependents = n.dependents;
        for (const auto& e : dependents) {
            if (e->removed) continue;
            if (e->future) {
                // A version of -1 means the build still waits for its first answer. A reload
                // leaves settledVersion alone, so builds that used ref.future are not restarted
                // until a different answer arrives.
                if (e->consumed >= 0 && e->consumed != n.settledVersion) markStale(*e->from);
                continue;
            }
            if (e->selector) {
                Box selected;
                try {
                    selected = e->selector->select(n.value.get());
                } catch (...) {
                    // The selected box stays null, which counts as a change: the dependent builds
                    // again and meets the error in its own read.
                    logFault("Provider select failed", std::current_exception());
                }
                if (selected && e->lastSelected && e->selector->equals &&
                    e->selector->equals(selected.get(), e->lastSelected.get()))
                    continue;
                e->lastSelected = selected;
            }
            markStale(*e->from);
        }
        if (!n.listeners.empty() && !n.notifyPosted) {
            n.notifyPosted = true;
            post([this, w = std::weak_ptr<Node>(n.shared_from_this())] { notifyListeners(w); });
        }
    }

    // Listeners see the current value, over a snapshot: a listener may close subscriptions or
    // open new ones (those hear only later changes).
    void notifyListeners(const std::weak_ptr<Node>& w) {
        auto n = w.lock();
        if (!n || n->disposed) return;
        // Cleared before the calls, so a change made by a listener queues another round.
        n->notifyPosted = false;
        const Box v = n->value;
        const auto listeners = n->listeners;
        for (const auto& l : listeners) {
            if (!l->active) continue;
            try {
                Box shown = l->selector ? l->selector->select(v.get()) : v;
                // Compared with what this listener saw last, not with the node's previous value: a
                // change from A to B and back to A within one batch makes no call.
                const bool same =
                    l->selector ? (l->last && l->selector->equals && l->selector->equals(l->last.get(), shown.get()))
                                : (l->last && sameValue(*n, l->last.get(), shown.get()));
                if (same) continue;
                // Recorded before the call, so a listener that throws is not called again for the
                // same value.
                l->last = shown;
                l->fn(shown.get());
            } catch (...) {
                logFault("Provider listener failed", std::current_exception());
            }
        }
    }

    // Ends the current build at once, so an answer still under way is dropped. A node that is
    // stale or was never built is left alone, as its next read builds it anyway.
    void markStale(Node& n) {
        if (n.disposed || destroying) return;
        if (n.state == Node::State::stale || n.state == Node::State::uninit) return;
        if (n.def->kind == Kind::service) return;
        auto keep = n.shared_from_this();
        n.state = Node::State::stale;
        n.retryTimer.cancel();
        unmount(n);
        // Dependents only get check here; they become stale when this node's new value turns out
        // to differ.
        propagateCheck(n);
        if (isActive(n)) {
            post([this, w = std::weak_ptr<Node>(keep)] {
                if (auto x = w.lock(); x && !x->disposed) ensureFresh(*x);
            });
        }
    }

    // Goes on only through fresh nodes: one already in check or stale was passed before, and so
    // were its dependents. This also ends the walk where paths meet.
    void propagateCheck(Node& n) {
        std::vector<Node*> stack{&n};
        while (!stack.empty()) {
            Node* x = stack.back();
            stack.pop_back();
            for (const auto& e : x->dependents) {
                if (e->removed || e->from->state != Node::State::fresh) continue;
                e->from->state = Node::State::check;
                stack.push_back(e->from);
            }
        }
    }

    // Someone needs n now: a listener, a waiter, or a dependent that is needed.
    bool isActive(const Node& n) const {
        std::vector<const Node*> stack{&n};
        std::unordered_set<const Node*> seen{&n};
        while (!stack.empty()) {
            const Node* x = stack.back();
            stack.pop_back();
            if (!x->listeners.empty() || !x->waiters.empty()) return true;
            for (const auto& e : x->dependents)
                if (seen.insert(e->from).second) stack.push_back(e->from);
        }
        return false;
    }

    // Ends the current build: not mounted any more, its listens closed, onDispose run.
    void unmount(Node& n) {
        std::shared_ptr<BuildScope> s = n.scope;
        if (!s || !s->mounted) return;
        // Cleared before the callbacks run, so a nested unmount does nothing and an onDispose
        // registered from a callback runs at once.
        s->mounted = false;
        const bool keptAlive = s->keepAlive > 0;
        // The hold belonged to this build; the next one must ask for its own. Links to the old
        // scope then no longer touch a count.
        s->keepAlive = 0;
        auto listens = std::move(s->listens);
        s->listens.clear();
        for (const auto& l : listens) closeListenerEntry(l);
        auto callbacks = std::move(s->onDispose);
        s->onDispose.clear();
        for (auto& fn : callbacks) {
            try {
                fn();
            } catch (...) {
                logFault("Provider onDispose failed", std::current_exception());
            }
        }
        if (keptAlive) scheduleDisposeCheck(n);
    }

    // The dependency's disposal check is deferred to the event loop, so one that the following
    // build watches again survives with its value.
    void clearDeps(Node& n) {
        auto deps = std::move(n.deps);
        n.deps.clear();
        for (const auto& e : deps) {
            e->removed = true;
            std::erase(e->to->dependents, e);
            scheduleDisposeCheck(*e->to);
        }
    }

    // True if b can be reached from a along deps, directly or through other nodes.
    static bool dependsOn(const Node& a, const Node& b) {
        std::vector<const Node*> stack{&a};
        std::unordered_set<const Node*> seen;
        while (!stack.empty()) {
            const Node* x = stack.back();
            stack.pop_back();
            for (const auto& e : x->deps) {
                if (e->to == &b) return true;
                if (seen.insert(e->to).second) stack.push_back(e->to);
            }
        }
        return false;
    }

    std::shared_ptr<Edge> addEdge(Node& from, Node& to, const std::shared_ptr<const Selector>& selector, Box selected,
                                  bool future) {
        // Keeps the graph free of cycles, which the recursion in ensureFresh relies on to end.
        if (&from == &to || dependsOn(to, from)) throw std::logic_error("provider dependency cycle");
        // Repeated plain watches share one edge. Selector and future edges are kept apart, because
        // each carries its own lastSelected or consumed.
        if (!selector && !future) {
            for (const auto& e : from.deps)
                if (e->to == &to && !e->selector && !e->future) return e;
        }
        auto e = std::make_shared<Edge>();
        e->from = &from;
        e->to = &to;
        e->selector = selector;
        e->lastSelected = std::move(selected);
        e->future = future;
        from.deps.push_back(e);
        to.dependents.push_back(e);
        return e;
    }

    // The node of a mounted build that may depend on others (services never rebuild).
    static std::shared_ptr<Node> watcherOf(const BuildScope* scope) {
        if (!scope || !scope->mounted) return nullptr;
        auto n = scope->node.lock();
        if (!n || n->disposed || n->def->kind == Kind::service) return nullptr;
        return n;
    }

    void closeListenerEntry(const std::shared_ptr<ListenerEntry>& l) {
        if (!l->active) return;
        l->active = false;
        auto n = l->node.lock();
        if (!n) return;
        std::erase(n->listeners, l);
        scheduleDisposeCheck(*n);
    }

    void invalidateNode(Node& n) {
        if (n.disposed || n.def->kind == Kind::service) return;
        if (n.state == Node::State::stale || n.state == Node::State::uninit) return;
        markStale(n);
    }

    // ---- disposal ----

    bool unused(const Node& n) const {
        return n.listeners.empty() && n.dependents.empty() && n.waiters.empty() && !n.building &&
               !(n.scope && n.scope->mounted && n.scope->keepAlive > 0);
    }

    // Deferring the check lets a node that is released and taken up again in the same event
    // survive. One pending call serves all candidates, and it holds the container weakly.
    void scheduleDisposeCheck(Node& n) {
        if (!n.def->autoDispose || n.disposed || destroying) return;
        disposeCandidates.push_back(n.shared_from_this());
        if (disposePosted) return;
        disposePosted = true;
        QMetaObject::invokeMethod(
            ctx.get(),
            [w = weak_from_this()] {
                if (auto c = w.lock()) c->runDisposeCheck();
            },
            Qt::QueuedConnection);
    }

    void runDisposeCheck() {
        Batch batch(*this);
        while (!disposeCandidates.empty()) {
            auto n = disposeCandidates.back().lock();
            disposeCandidates.pop_back();
            // Use is judged now, not when the node was listed, as it may have gained a listener or
            // dependent since.
            if (n && !n->disposed && unused(*n)) dispose(*n);
        }
        // Reset only after the loop: disposing a node frees its dependencies and lists them as
        // candidates, and this same pass takes them, so a whole chain goes at once.
        disposePosted = false;
    }

    void dispose(Node& n) {
        if (n.disposed) return;
        auto keep = n.shared_from_this();
        // Set first, so that callbacks below which invalidate, refresh or release this node have
        // no further effect on it.
        n.disposed = true;
        n.retryTimer.cancel();
        unmount(n);
        clearDeps(n);
        // Without an answer here, coroutines waiting on this node would stay suspended.
        resolveWaiters(n, disposedResult());
        for (const auto& l : n.listeners) l->active = false;
        n.listeners.clear();
        // Unlinks the edges from the dependents' side too, since their raw pointers to this node
        // would otherwise dangle.
        for (const auto& e : n.dependents) {
            e->removed = true;
            std::erase(e->from->deps, e);
        }
        n.dependents.clear();
        if (n.notifier) {
            // Guards and other holders may outlive the node; with impl_ null, setStateBox does
            // nothing and StateGuard::alive() is false.
            n.notifier->impl_ = nullptr;
            n.notifier->node_.reset();
            n.notifier.reset();
        }
        n.service.reset();
        // The map is keyed by the original definition, also when an override built the node. This
        // drops the map's reference; keep still holds the node.
        nodes.erase(NodeKey{n.origin.get(), n.key});
    }

    // Everything goes, newest first, the services last.
    void shutdown() {
        // From here on post drops its work, obtain makes no new nodes and resumeLater collects
        // handles instead of queueing them.
        destroying = true;
        queue.clear();
        disposeCandidates.clear();
        // Returns a sorted copy, because dispose erases from the map while the caller loops.
        auto collect = [this] {
            std::vector<std::shared_ptr<Node>> all;
            all.reserve(nodes.size());
            for (const auto& entry : nodes) all.push_back(entry.second);
            std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a->serial > b->serial; });
            return all;
        };
        for (const auto& n : collect())
            if (n->def->kind != Kind::service) dispose(*n);
        // Repeated because resumed coroutines may cause further waiters to be resolved.
        while (!lateResumes.empty()) {
            auto waiting = std::move(lateResumes);
            lateResumes.clear();
            for (auto h : waiting) h.resume();
        }
        // Reverse build order: if B's build read A, the list is A, B, and B goes first while A
        // still works.
        for (auto it = services.rbegin(); it != services.rend(); ++it)
            if (auto n = it->lock()) dispose(*n);
        // Takes what is left, such as a service node whose build failed and which was therefore
        // never listed in services.
        for (const auto& n : collect()) dispose(*n);
        nodes.clear();
        services.clear();
    }
};

using Impl = ContainerImpl;

// ---- the functions the typed headers call ----

Origin originOf(const std::shared_ptr<BuildScope>& scope) {
    if (!scope) throw std::logic_error("an unbound Ref");
    auto impl = scope->impl.lock();
    if (!impl) throw std::logic_error("the provider container is gone");
    return Origin{impl.get(), scope.get()};
}

// Refreshes before reading and records the dependency last, with the value just handed out as the
// edge's lastSelected. The returned box shares ownership, so it stays readable even if the batch's
// end rebuilds the node.
Box get(Origin o, const ProviderId& id, const std::shared_ptr<const Selector>& selector, Access access) {
    Impl& c = *o.impl;
    Impl::Batch batch(c);
    auto n = c.obtain(id);
    c.freshen(*n);
    if (n->fault) std::rethrow_exception(n->fault);
    Box out = selector ? selector->select(n->value.get()) : n->value;
    if (access == Access::watch) {
        if (auto from = Impl::watcherOf(o.scope)) c.addEdge(*from, *n, selector, out, false);
    }
    return out;
}

std::shared_ptr<void> service(Origin o, const ProviderId& id) {
    Impl& c = *o.impl;
    Impl::Batch batch(c);
    auto n = c.obtain(id);
    c.freshen(*n);
    if (!n->service) throw std::logic_error("the service is gone");
    return n->service;
}

// Builds the node first, so the notifier exists. A fault of that build is not rethrown here: the
// notifier stays reachable after a failed build. The reference is valid only while the node or
// another owner keeps it.
NotifierBase& notifier(Origin o, const ProviderId& id) {
    Impl& c = *o.impl;
    Impl::Batch batch(c);
    auto n = c.obtain(id);
    c.freshen(*n);
    if (!n->notifier) throw std::logic_error("not a notifier provider");
    return *n->notifier;
}

std::shared_ptr<ListenerEntry> listen(Origin o, const ProviderId& id, std::shared_ptr<const Selector> selector,
                                      ListenFn fn, bool fireImmediately) {
    Impl& c = *o.impl;
    auto l = std::make_shared<ListenerEntry>();
    l->impl = c.weak_from_this();
    if (o.scope && !o.scope->mounted) {
        l->active = false;  // a superseded build listens to nothing
        return l;
    }
    Impl::Batch batch(c);
    auto n = c.obtain(id);
    c.freshen(*n);
    if (n->fault) std::rethrow_exception(n->fault);
    l->node = n;
    l->selector = std::move(selector);
    l->fn = std::move(fn);
    // The current value counts as seen, so only a later, different one is reported. A selector
    // that throws does so before the entry is listed.
    l->last = l->selector ? l->selector->select(n->value.get()) : n->value;
    n->listeners.push_back(l);
    // Ties the subscription to the build: unmount closes it.
    if (o.scope) o.scope->listens.push_back(l);
    if (fireImmediately) {
        // Own reference, because the callback may cause l->last to be replaced while it still uses
        // the value. An exception here reaches the caller, unlike one in a later notification.
        const Box shown = l->last;
        l->fn(shown.get());
    }
    return l;
}

bool listenerActive(const std::shared_ptr<ListenerEntry>& entry) {
    return entry->active && !entry->impl.expired() && !entry->node.expired();
}

void closeListener(const std::shared_ptr<ListenerEntry>& entry) {
    if (auto impl = entry->impl.lock())
        impl->closeListenerEntry(entry);
    else
        entry->active = false;
}

// Posted, so inside a batch it takes effect after the work already queued, and outside one before
// this returns. It does not create a node that is absent.
void invalidate(Origin o, const ProviderId& id, bool wholeFamily) {
    Impl& c = *o.impl;
    if (o.scope && !o.scope->mounted) return;
    c.post([&c, id, wholeFamily] {
        if (!wholeFamily) {
            if (auto n = c.find(id)) c.invalidateNode(*n);
            return;
        }
        // Collected first, as invalidating runs callbacks that may add or remove nodes in the map.
        std::vector<std::shared_ptr<Node>> instances;
        for (const auto& [key, n] : c.nodes)
            if (key.def == id.def.get()) instances.push_back(n);
        for (const auto& n : instances) c.invalidateNode(*n);
    });
}

void invalidateSelf(const std::shared_ptr<BuildScope>& scope) {
    auto n = Impl::watcherOf(scope.get());
    if (!n) return;
    Impl* c = n->impl;
    c->post([c, w = std::weak_ptr<Node>(n)] {
        if (auto x = w.lock(); x && !x->disposed) c->invalidateNode(*x);
    });
}

bool exists(Origin o, const ProviderId& id) {
    auto n = o.impl->find(id);
    return n && !n->disposed;
}

// A reload counts as unanswered even when an older value is there, so the caller waits for the new
// answer. With data already settled, the waiter is ready at once and the edge records the version
// handed over.
std::shared_ptr<Waiter> future(Origin o, const ProviderId& id) {
    Impl& c = *o.impl;
    auto w = std::make_shared<Waiter>();
    if (o.scope && !o.scope->mounted) {
        w->ready = true;  // a superseded build: let it run to its (dropped) end
        w->result = disposedResult();
        return w;
    }
    Impl::Batch batch(c);
    auto n = c.obtain(id);
    if (!n->isAsync()) throw std::logic_error("future() of a provider that is not async");
    c.freshen(*n);
    w->node = n;
    std::shared_ptr<Edge> edge;
    if (auto from = Impl::watcherOf(o.scope)) edge = c.addEdge(*from, *n, nullptr, nullptr, true);
    const AsyncState& s = asyncOf(n->value);
    if (!s.loading) {
        w->ready = true;
        w->result = resultOf(s);
        if (edge) edge->consumed = n->settledVersion;
    } else {
        // Listed now, not when awaited: a build may ask for several before awaiting the first,
        // and a later one answering meanwhile must not be missed.
        n->waiters.push_back(w);
    }
    return w;
}

bool waiterReady(const Waiter& waiter) { return waiter.ready; }

// False means the coroutine goes on without suspending, because the result is already there.
bool waiterSuspend(const std::shared_ptr<Waiter>& waiter, std::coroutine_handle<> handle) {
    if (waiter->ready) return false;
    auto n = waiter->node.lock();
    if (!n || n->disposed) {
        waiter->ready = true;
        waiter->result = disposedResult();
        return false;
    }
    waiter->handle = handle;  // listed since it was asked for; resolving resumes it
    return true;
}

ErasedResult waiterResult(const Waiter& waiter) { return waiter.result; }

bool mounted(const BuildScope* scope) { return scope && scope->mounted && !scope->impl.expired(); }

// A callback is either stored for unmount or run immediately, so a resource acquired by a
// superseded build is still released.
void onDispose(const std::shared_ptr<BuildScope>& scope, std::function<void()> fn) {
    if (!fn) return;
    if (mounted(scope.get()))
        scope->onDispose.push_back(std::move(fn));
    else
        fn();  // the build is over already: clean up at once
}

std::shared_ptr<KeepAliveState> keepAlive(const std::shared_ptr<BuildScope>& scope) {
    auto link = std::make_shared<KeepAliveState>();
    if (!mounted(scope.get())) {
        link->open = false;
        return link;
    }
    link->scope = scope;
    ++scope->keepAlive;
    return link;
}

void closeKeepAlive(const std::shared_ptr<KeepAliveState>& link) {
    if (!link || !link->open) return;
    link->open = false;
    auto s = link->scope.lock();
    // unmount has already set the count to zero, so taking one off here would make it negative.
    if (!s || !s->mounted) return;
    if (--s->keepAlive > 0) return;
    auto impl = s->impl.lock();
    auto n = s->node.lock();
    if (impl && n) impl->scheduleDisposeCheck(*n);
}

// A link whose build has ended reports closed, even if nobody closed it.
bool keepAliveOpen(const std::shared_ptr<KeepAliveState>& link) {
    if (!link || !link->open) return false;
    auto s = link->scope.lock();
    return s && mounted(s.get());
}

ProviderContainer& containerOf(Origin o) { return o.impl->owner; }

// ---- notifiers ----

NotifierBase::~NotifierBase() = default;

const void* NotifierBase::stateBox() const {
    if (!state_) throw std::logic_error("a notifier's state was read before its first build");
    return state_.get();
}

// Applied at once outside builds, so the new state can be read on return while listeners hear of
// it when the outermost batch ends. Calls on a disposed node or during shutdown are ignored.
void NotifierBase::setStateBox(Box next) {
    auto n = node_.lock();
    if (!n || n->disposed || !impl_ || impl_->destroying) return;
    Impl* c = impl_;
    auto apply = [c, w = std::weak_ptr<Node>(n), next = std::move(next)] {
        auto node = w.lock();
        if (!node || node->disposed) return;
        if (node->isAsync()) {
            ++node->setSeq;  // a build still awaiting will not overwrite this
            // A retry still pending would start a build that replaces the state just set.
            node->retryTimer.cancel();
            node->retries = 0;
        }
        c->setValue(*node, next);
    };
    // Counts any running build, not just this node's. The change waits in the queue, so a state
    // set inside a notifier's own build is applied after the value that build returns.
    if (c->buildDepth > 0) {
        c->post(std::move(apply));
    } else {
        Impl::Batch batch(*c);
        apply();
    }
}

StateGuard NotifierBase::makeGuard() const { return StateGuard(shared_from_this(), generation_); }

Box NotifierBase::buildValueErased(Ref) { throw std::logic_error("not a sync notifier"); }

QCoro::Task<ErasedResult> NotifierBase::buildFutureErased(Ref) { throw std::logic_error("not an async notifier"); }

}  // namespace state_detail

bool StateGuard::alive() const {
    if (!n_ || !n_->impl_) return false;
    auto node = n_->node_.lock();
    return node && !node->disposed;
}

// Stricter than alive(): each rebuild raises the notifier's generation, so a guard taken before an
// await tells whether the same build still stands.
bool StateGuard::current() const { return alive() && n_->generation_ == generation_; }

// ---- ProviderContainer ----

ProviderContainer::ProviderContainer(Clock& clock, std::vector<Override> overrides)
    : d_(std::make_shared<state_detail::ContainerImpl>(*this, clock)) {
    for (auto& o : overrides) d_->addOverride(std::move(o));
}

// Shutdown is explicit because nodes, builds and callbacks must end while the owner still exists,
// whoever else holds the shared implementation at that moment.
ProviderContainer::~ProviderContainer() { d_->shutdown(); }

Clock& ProviderContainer::clock() const { return d_->clock; }

bool ProviderContainer::addOverride(Override o) { return d_->addOverride(std::move(o)); }

// Asks the container it is read through, so this one constant serves every container with its own
// clock.
const ServiceProvider<Clock> clockProvider =
    ServiceProvider<Clock>::borrowed([](Ref ref) -> Clock& { return ref.container().clock(); });
