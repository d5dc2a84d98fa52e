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
