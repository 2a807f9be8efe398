// The errors of the platform and of the models built on it. A message says what was wrong and where, but
// never quotes a text value, since that could be a password.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#pragma GCC visibility push(default)
namespace Kiv {

/// Declares, for the current thread and scope, that errors of one id are part of the normal course.
class Expect {
 public:
  static constexpr unsigned nameInUse = 16;
  static constexpr unsigned failedAttachment = 48;

  explicit Expect(unsigned id);
  ~Expect();
  Expect(Expect const&) = delete;
  Expect& operator=(Expect const&) = delete;

  static bool isExpected(unsigned id);

 private:
  unsigned id_;
  Expect const* outer_;
};

class Exception : public std::runtime_error {
 public:
  explicit Exception(std::string const& message) : runtime_error(message) {}

  /// Whether it was raised inside an `Expect` scope for its kind.
  bool wasExpected() const { return expected_; }

 protected:
  Exception(std::string const& message, unsigned id) : runtime_error(message), expected_(Expect::isExpected(id)) {}

 private:
  bool expected_ = false;
};

/// An invalid value, a malformed text or a missing object.
struct RangeException : Exception {
  using Exception::Exception;
};

/// A generic value of another type than the one asked for.
struct TypeException : Exception {
  using Exception::Exception;
};

struct UnhashableException : Exception {
  using Exception::Exception;
};

/// A generic operation that the attribute does not offer.
struct OpNotSupportedException : Exception {
  using Exception::Exception;
};

/// A local change to a read-only replica. The change is stored, but not sent.
struct ReadOnlyException : Exception {
  using Exception::Exception;
};

/// Misuse of a stream, by this process or by its peer.
struct InternalException : Exception {
  using Exception::Exception;
};

/// A record that is truncated, malformed or too large for a frame.
struct AttrLogRecordException : Exception {
  explicit AttrLogRecordException(std::string const& message) : Exception(message, Expect::failedAttachment) {}
};

struct EntityIdUnavailableException : Exception {
  EntityIdUnavailableException() : Exception("no entity id is available", Expect::failedAttachment) {}
};

/// An announced child's key is held by a child that came under another entity id.
struct NameInUseException : Exception {
  NameInUseException() : Exception("the name is in use by another entity", Expect::nameInUse) {}
};

[[noreturn]] void throwRangeException(std::string const& message);
[[noreturn]] void throwInternalException(std::string const& message);

/// Raises the range error for a handle that must not be empty.
[[noreturn]] void throwNullValidPtr();

/// Lets a step of several parts run to its end although some of them throw.
class FirstError {
 public:
  template <class Action>
  void attempt(Action&& action) {
    try {
      action();
    } catch (...) {
      keep();
    }
  }

  /// Keeps only a `Caught`; any other exception passes at once.
  template <class Caught, class Action>
  void attemptOnly(Action&& action) {
    try {
      action();
    } catch (Caught const&) {
      keep();
    }
  }

  /// Call inside a handler: keeps its exception unless an earlier one is held.
  void keep() {
    if (!first_) first_ = std::current_exception();
  }

  void rethrow() {
    if (first_) std::rethrow_exception(std::exchange(first_, nullptr));
  }

 private:
  std::exception_ptr first_;
};

/// Runs an action on every way out of a scope.
template <class Action>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(Action action) : action_(std::move(action)) {}
  ~ScopeExit() { action_(); }
  ScopeExit(ScopeExit const&) = delete;
  ScopeExit& operator=(ScopeExit const&) = delete;

 private:
  Action action_;
};

}  // namespace Kiv
#pragma GCC visibility pop
