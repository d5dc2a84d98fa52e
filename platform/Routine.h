#pragma once
// Resumable routines (C++20 coroutines) driven by the world's frame loop.
//
//   Routine Fade::Play() {
//       co_await Wait::Seconds(0.5f);        // scaled time
//       co_await Wait::RealSeconds(1);       // ignores the global time scale
//       co_await Wait::Frame();              // next frame
//       co_await Wait::Until([&] { return done; });
//       co_await StartCoroutine(Other());   // the end of another routine
//   }
#include "platform/Coroutine.h"
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace cc {

// What a suspended routine waits for.
struct WaitState {
    enum class Kind { None, Frame, Seconds, RealSeconds, Until, Routine };
    Kind kind = Kind::None;
    double until = 0;   // for Seconds / RealSeconds: the clock value to reach
    float seconds = 0;  // requested duration, turned into `until` when the wait starts
    std::function<bool()> predicate;
    std::shared_ptr<struct RoutineState> other;
};

struct RoutineState;

class Routine {
  public:
    struct promise_type {
        WaitState wait;
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        static void* operator new(std::size_t n) { return coro::FramePool::allocate(n); }
        static void operator delete(void* p, std::size_t n) noexcept {
            coro::FramePool::release(p, n);
        }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { destroy(); }

    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }
    bool valid() const { return static_cast<bool>(h_); }

  private:
    void destroy() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_{};
};

// Scheduler-side record of a running routine.
struct RoutineState {
    Routine::Handle handle{};
    class Component* owner = nullptr;
    std::uint64_t id = 0;
    bool finished = false;
    bool running = false;  // inside its own resume: a stop then only marks it finished
    ~RoutineState() {
        if (handle) handle.destroy();
    }
};

// Returned by StartCoroutine; awaiting it waits for that routine's end.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool running() const { return state_ && !state_->finished; }
    bool done() const { return !running(); }
    const std::shared_ptr<RoutineState>& state() const { return state_; }

    bool await_ready() const noexcept { return done(); }
    void await_suspend(Routine::Handle h) const noexcept {
        WaitState w;
        w.kind = WaitState::Kind::Routine;
        w.other = state_;
        h.promise().wait = std::move(w);
    }
    void await_resume() const noexcept {}

  private:
    std::shared_ptr<RoutineState> state_;
};

namespace Wait {

struct Awaiter {
    WaitState state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(state); }
    void await_resume() const noexcept {}
};

inline Awaiter make(WaitState::Kind k, float seconds = 0, std::function<bool()> pred = {}) {
    WaitState w;
    w.kind = k;
    w.seconds = seconds;
    w.predicate = std::move(pred);
    return {std::move(w)};
}
inline Awaiter Frame() {
    return make(WaitState::Kind::Frame);
}
inline Awaiter Seconds(float s) {
    return make(WaitState::Kind::Seconds, s);
}
inline Awaiter RealSeconds(float s) {
    return make(WaitState::Kind::RealSeconds, s);
}
inline Awaiter Until(std::function<bool()> pred) {
    return make(WaitState::Kind::Until, 0, std::move(pred));
}
inline Awaiter While(std::function<bool()> pred) {
    return Until([p = std::move(pred)] { return !p(); });
}

}  // namespace Wait
}  // namespace cc
