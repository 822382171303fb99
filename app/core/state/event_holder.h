#pragma once
// An event-driven state holder: one current state, events added to it, one coroutine handler per
// event type, and every new state published to whoever watches.
//
//   struct Load {};  struct Rename { QString name; };
//   using Event = std::variant<Load, Rename>;
//   class Names : public EventHolder<NamesState, Event> {
//   public:
//       Names() : EventHolder(NamesState{}) { on<Load>([this](Load e, Emitter out) { return onLoad(e, out); }); }
//   private:
//       QCoro::Task<void> onLoad(Load, Emitter out);   // after an await it touches only out
//   };
//   connect(&names, &EventHolderBase::stateChanged, page, [&] { show(names.state()); });
//
// What it promises:
// - A state equal to the current one is not published (nobody hears of it).
// - Handlers run concurrently: one that awaits does not hold back the next event, of its own
//   type either.
// - An added event starts at the next turn of the event loop, so one added by a handler starts
//   only after that handler reached its next await or its end.
// - After close() (and destruction) no event is taken and whatever a running handler still
//   publishes is dropped. A handler may outlive its holder: after an await it uses only its
//   Emitter, which stays valid and turns silent once the holder is closed.
#include "core/state/spawn.h"

#include <qcoro/qcorotask.h>

#include <QtCore/QDebug>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

class EventHolderBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // A new state was published; read it with state().
    void stateChanged();
};

namespace state_detail {
template <class E, class V>
struct VariantIndex;
template <class E, class... Ts>
struct VariantIndex<E, std::variant<Ts...>> {
    static constexpr std::size_t value = [] {
        constexpr bool matches[] = {std::is_same_v<E, Ts>...};
        for (std::size_t i = 0; i < sizeof...(Ts); ++i)
            if (matches[i]) return i;
        return sizeof...(Ts);
    }();
    static_assert(value < sizeof...(Ts), "the event is not of this holder's family");
};
}  // namespace state_detail

template <class State, class Event>
class EventHolder : public EventHolderBase {
    struct Core;

public:
    using StateType = State;

    // A handler's hold on its holder: the current state, publication and new events. Safe to
    // keep past the holder's end (it is then closed and does nothing).
    class Emitter {
    public:
        explicit Emitter(std::shared_ptr<Core> core) : core_(std::move(core)) {}
        const State& state() const { return core_->state; }
        // Publishes next unless the holder is closed or next equals the current state.
        void operator()(State next) const { core_->publish(std::move(next)); }
        void add(Event event) const { core_->add(std::move(event)); }
        bool isClosed() const { return core_->closed; }

    private:
        std::shared_ptr<Core> core_;
    };

    explicit EventHolder(State initial, QObject* parent = nullptr)
        : EventHolderBase(parent), core_(std::make_shared<Core>(std::move(initial), this)) {}
    ~EventHolder() override { close(); }
    EventHolder(const EventHolder&) = delete;
    EventHolder& operator=(const EventHolder&) = delete;

    const State& state() const { return core_->state; }
    void add(Event event) { core_->add(std::move(event)); }
    void close() { core_->closed = true; }
    bool isClosed() const { return core_->closed; }

protected:
    // handler: (E, Emitter) -> QCoro::Task<void>; one per event type.
    template <class E, class F>
    void on(F handler) {
        constexpr std::size_t index = state_detail::VariantIndex<E, Event>::value;
        core_->handlers[index] = [handler = std::move(handler)](Event event, Emitter out) mutable {
            return handler(std::get<E>(std::move(event)), std::move(out));
        };
    }

private:
    using Handler = std::function<QCoro::Task<void>(Event, Emitter)>;

    struct Core : std::enable_shared_from_this<Core> {
        Core(State initial, EventHolderBase* holder) : state(std::move(initial)), owner(holder) {}

        void publish(State next) {
            if (closed || !owner || next == state) return;
            state = std::move(next);
            emit owner->stateChanged();
        }
        void add(Event event) {
            if (closed || !owner) return;
            // Queued on the holder: dropped with it, and never run inside the adder's own turn.
            QMetaObject::invokeMethod(
                owner.data(),
                [self = this->shared_from_this(), event = std::move(event)]() mutable {
                    self->start(std::move(event));
                },
                Qt::QueuedConnection);
        }
        void start(Event event) {
            if (closed || !owner) return;
            Handler& handler = handlers[event.index()];
            if (!handler) {
                qDebug().noquote() << "Event without a handler in" << owner->metaObject()->className();
                return;
            }
            spawn(handler(std::move(event), Emitter(this->shared_from_this())), owner.data());
        }

        State state;
        QPointer<EventHolderBase> owner;
        bool closed = false;
        std::array<Handler, std::variant_size_v<Event>> handlers;
    };

    std::shared_ptr<Core> core_;
};
