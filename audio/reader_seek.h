#pragma once
// The position a reader shows and a seek it has not yet made, for readers whose lock the
// player thread holds through a pull (a read of the file included).
//
// Threads: the owner publishes the position under its lock after every pull and seek;
// any thread reads it without waiting. A seek asked for while the lock is held elsewhere
// is posted instead of waited for (the latest one wins) and shown at once; the owner
// takes it under its lock at the start and, after publishing, at the end of every pull,
// so a seek posted during a pull is made when that pull returns. Sequentially
// consistent throughout: a post that comes after the end-of-pull take also shows after
// that pull's publish.
#include <atomic>
#include <cstdint>
#include <limits>
#include <utility>

namespace audio {

class ReaderSeek {
 public:
  std::int32_t shown() const { return shown_.load(); }
  void publish(std::int32_t position) { shown_.store(position); }

  // `shown` is where the reader will stand once the seek is made.
  void post(std::int32_t position, std::int32_t shown) {
    pending_.store(position);
    publish(shown);
  }
  // The posted seek, if any; it is taken only once.
  bool take(std::int32_t& position) {
    const std::int64_t posted = pending_.exchange(none);
    if (posted == none) return false;
    position = static_cast<std::int32_t>(posted);
    return true;
  }

 private:
  static constexpr std::int64_t none = std::numeric_limits<std::int64_t>::min();
  std::atomic<std::int32_t> shown_{0};
  std::atomic<std::int64_t> pending_{none};
};

// One pull, under the owner's lock, bracketed as above: a seek posted before it is made
// first; however the pull returns, the position (`position()`) is published and then a
// seek posted meanwhile is made (`seek_to(position)`).
template <class Position, class SeekTo>
class ReaderSeekPull {
 public:
  ReaderSeekPull(ReaderSeek& seek, Position position, SeekTo seek_to)
      : seek_(seek), position_(std::move(position)), seek_to_(std::move(seek_to)) {
    take_posted();
  }
  ~ReaderSeekPull() {
    seek_.publish(position_());
    take_posted();
  }
  ReaderSeekPull(const ReaderSeekPull&) = delete;
  ReaderSeekPull& operator=(const ReaderSeekPull&) = delete;

 private:
  void take_posted() {
    if (std::int32_t to; seek_.take(to)) seek_to_(to);
  }

  ReaderSeek& seek_;
  Position position_;
  SeekTo seek_to_;
};

}  // namespace audio
