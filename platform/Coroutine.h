#pragma once
// The coroutine library under one name: <coroutine> where the standard library has it, the
// older <experimental/coroutine> where it does not yet (libc++ 13, used by the browser build).
#if __has_include(<coroutine>)
#include <coroutine>
namespace cc::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace cc::coro
#else
#include <experimental/coroutine>
namespace cc::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace cc::coro
#endif

#include <cstddef>
#include <new>

namespace cc::coro {

// Storage for routine frames and their scheduler records. A freed block is kept on its thread,
// by size class (64-byte steps up to 4 KiB), and handed out again: a routine that starts in
// steady play reuses the frame of one that ended. Larger blocks, and sanitizer builds (which
// must see every use after free), go straight to the heap.
class FramePool {
  public:
    static void* allocate(std::size_t n) {
#ifndef CC_SANITIZE_BUILD
        const std::size_t k = sizeClass(n);
        if (k < kClasses && !t_closed) {
            Lists& l = lists();
            if (Block* b = l.head[k]) {
                l.head[k] = b->next;
                return b;
            }
            return ::operator new((k + 1) * kStep);
        }
#endif
        return ::operator new(n);
    }
    static void release(void* p, std::size_t n) noexcept {
#ifndef CC_SANITIZE_BUILD
        const std::size_t k = sizeClass(n);
        if (k < kClasses && !t_closed) {
            Lists& l = lists();
            auto* b = static_cast<Block*>(p);
            b->next = l.head[k];
            l.head[k] = b;
            return;
        }
#else
        (void)n;
#endif
        ::operator delete(p);
    }

    // An allocator over the pool (for std::allocate_shared).
    template <class T>
    struct Allocator {
        using value_type = T;
        Allocator() = default;
        template <class U>
        Allocator(const Allocator<U>&) noexcept {}  // NOLINT: rebinding
        T* allocate(std::size_t n) { return static_cast<T*>(FramePool::allocate(n * sizeof(T))); }
        void deallocate(T* p, std::size_t n) noexcept { FramePool::release(p, n * sizeof(T)); }
        template <class U>
        bool operator==(const Allocator<U>&) const noexcept {
            return true;
        }
    };

  private:
    static constexpr std::size_t kStep = 64, kClasses = 64;
    struct Block {
        Block* next;
    };
    struct Lists {
        Block* head[kClasses] = {};
        ~Lists() {
            t_closed = true;  // frames freed later on this thread go to the heap
            for (Block*& h : head)
                while (Block* b = h) {
                    h = b->next;
                    ::operator delete(b);
                }
        }
    };
    static std::size_t sizeClass(std::size_t n) {
        return n ? (n - 1) / kStep : 0;
    }
    static Lists& lists() {
        thread_local Lists l;
        return l;
    }
    static inline thread_local bool t_closed = false;
};

}  // namespace cc::coro
