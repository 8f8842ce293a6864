// GoogleTest's own customisation point, found before its empty default
// when the Windows tests are built with mingw-w64's win32 thread model,
// whose C++ library has no std::mutex or std::condition_variable: the one
// construct of GoogleTest that needs them, Notification, is provided here
// on an atomic flag instead. GoogleTest uses it only to start threads of its
// own tests; the engine's tests start none.
#ifndef VARDHASH_TESTS_WINDOWS_GTEST_CUSTOM_PORT_H
#define VARDHASH_TESTS_WINDOWS_GTEST_CUSTOM_PORT_H

#include <atomic>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
 public:
  Notification() = default;
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { notified_.store(true, std::memory_order_release); }

  void WaitForNotification() {
    while (!notified_.load(std::memory_order_acquire)) {
    }
  }

 private:
  std::atomic<bool> notified_{false};
};

}  // namespace internal
}  // namespace testing

#endif  // VARDHASH_TESTS_WINDOWS_GTEST_CUSTOM_PORT_H
