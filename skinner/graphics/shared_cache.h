#pragma once
// A process-wide cache of shared values (decoded bitmaps, fonts) by key. It holds its
// values weakly: a value lives while someone holds it, and a key whose value has expired
// is made afresh on its next lookup.
//
// The cache itself exists while any User does: it is made with the first and destroyed
// with the last. Objects that share values (Picture, Font) keep a User as a member, so
// their copies and moves need no code of their own.
//
// Threads: main thread only; there are no locks.
#include <map>
#include <memory>
#include <utility>

namespace skinner {

template <class Key, class Value>
class SharedCache {
  struct State {
    std::map<Key, std::weak_ptr<Value>> values;
    long users = 0;
  };

 public:
  class User {
   public:
    User() { join(); }
    User(const User&) { join(); }
    User& operator=(const User&) { return *this; }
    ~User() { leave(); }

    // The live value of the key, else the one `make()` returns, remembered for the key.
    template <class Make>
    std::shared_ptr<Value> find_or_make(Key key, Make&& make) const {
      auto it = state_->values.find(key);
      if (it != state_->values.end())
        if (std::shared_ptr<Value> value = it->second.lock()) return value;
      std::shared_ptr<Value> value = std::forward<Make>(make)();
      state_->values.insert_or_assign(std::move(key), value);
      return value;
    }

   private:
    static void join() {
      if (!state_) state_ = new State;
      ++state_->users;
    }
    static void leave() {
      if (--state_->users == 0) {
        delete state_;
        state_ = nullptr;
      }
    }
  };

 private:
  static inline State* state_ = nullptr;
};

}  // namespace skinner
