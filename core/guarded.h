#pragma once
// A value behind a mutex whose lock is marked broken when a holder ends abnormally: from then on
// every access is refused and the value stays as it was.

#include <exception>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace tt {

template <typename T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  // Runs `fn(value)` under the lock; none (and `fn` not called) when the lock is broken.
  template <typename Fn>
  auto with(Fn&& fn) -> std::optional<std::conditional_t<std::is_void_v<std::invoke_result_t<Fn, T&>>,
                                                           bool, std::invoke_result_t<Fn, T&>>> {
    std::lock_guard lock(mutex_);
    if (broken_) return std::nullopt;
    BreakOnUnwind guard{broken_};
    if constexpr (std::is_void_v<std::invoke_result_t<Fn, T&>>) {
      fn(value_);
      return true;
    } else {
      return fn(value_);
    }
  }

  bool broken() const {
    std::lock_guard lock(mutex_);
    return broken_;
  }

 private:
  struct BreakOnUnwind {
    bool& broken;
    int uncaught = std::uncaught_exceptions();
    ~BreakOnUnwind() {
      if (std::uncaught_exceptions() > uncaught) broken = true;
    }
  };

  mutable std::mutex mutex_;
  bool broken_ = false;
  T value_{};
};

}  // namespace tt
