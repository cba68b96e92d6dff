/*
 * A wave output that plays nothing by itself. Written headers wait in a queue until the test
 * drains them one at a time with complete_one. Every device call appends a text event, and all
 * state sits behind one mutex so the player thread and the test thread can interleave. Notices go
 * through notify, which either posts them to the queue given at open or keeps them in held_ for
 * post_held. The device handle comes from next_handle, and 0 means closed.
 */
#include "platform/wave_out/fake/wave_out_fake.h"

#include <algorithm>
#include <cstdio>

namespace platform {

void WaveOutFake::set_open_fails(bool fails) {
  std::lock_guard lock(mutex_);
  open_fails_ = fails;
}

void WaveOutFake::refuse_writes(int count) {
  std::lock_guard lock(mutex_);
  refuse_ = count;
}

void WaveOutFake::hold_notices(bool hold) {
  std::lock_guard lock(mutex_);
  hold_ = hold;
}

// The notices are posted under the fake's mutex and in the order they were kept, so none can slip
// in between them.
int WaveOutFake::post_held() {
  std::lock_guard lock(mutex_);
  for (const Message& m : held_) notices_->post(m);
  const int n = static_cast<int>(held_.size());
  held_.clear();
  return n;
}

void WaveOutFake::record(std::string event) { events_.push_back(std::move(event)); }

void WaveOutFake::notify(std::uint32_t id, WaveHeader* header) {
  // Callers already hold mutex_. The held message is built the same way post builds it, so posting
  // it later delivers an identical notice.
  if (hold_)
    held_.push_back(Message{0, id, device_, reinterpret_cast<std::intptr_t>(header)});
  else
    post(*notices_, id, device_, header);
}

WaveDevice WaveOutFake::open_device(const WaveFormat& format, ThreadQueue& notices, WaveOpenError& error) {
  std::lock_guard lock(mutex_);
  record("open " + std::to_string(format.channels) + " " + std::to_string(format.rate) + " " +
         std::to_string(format.bits));
  // The open is recorded even when it fails. Because only one device may be open at a time, a
  // second open fails with a device error.
  if (open_fails_ || device_ != 0) {
    error = WaveOpenError::device;
    return 0;
  }
  format_ = format;
  notices_ = &notices;
  device_ = next_handle();
  paused_ = false;
  // The open notice obeys hold_notices like any other notice.
  notify(wom::open);
  return device_;
}

bool WaveOutFake::write(WaveHeader& header) {
  std::lock_guard lock(mutex_);
  // A scripted refusal is used up even when the write would have been refused anyway. For example,
  // after refuse_writes(1), an unprepared write consumes it and the next prepared write succeeds.
  if (refuse_ > 0 || device_ == 0 || !header.prepared) {
    if (refuse_ > 0) --refuse_;
    record("refused " + std::to_string(header.length));
    return false;
  }
  record("write " + std::to_string(header.length));
  // The duplicate is still queued after the error event, so it will complete twice.
  if (std::find(queue_.begin(), queue_.end(), &header) != queue_.end()) record("error: a header written twice");
  queue_.push_back(&header);
  return true;
}

bool WaveOutFake::complete_one() {
  std::lock_guard lock(mutex_);
  // A paused device completes nothing, which lets a test queue buffers and check that none come
  // back.
  if (queue_.empty() || paused_) return false;
  WaveHeader* h = queue_.front();
  queue_.pop_front();
  played_.append(reinterpret_cast<const char*>(h->data), h->length);
  // A buffer that completes is always played through, so played equals length and its bytes are
  // appended to played_.
  h->played = h->length;
  notify(wom::done, h);
  return true;
}

void WaveOutFake::pause() {
  std::lock_guard lock(mutex_);
  record("pause");
  // Without a device the pause is recorded but changes nothing; restart, by contrast, clears the
  // flag in either case.
  if (device_ != 0) paused_ = true;
}

void WaveOutFake::restart() {
  std::lock_guard lock(mutex_);
  record("restart");
  paused_ = false;
}

// Callers hold mutex_. Each header is returned with played 0 and its done notice is posted before
// it leaves the queue, so notices follow queue order.
void WaveOutFake::return_all() {
  while (!queue_.empty()) {
    queue_.front()->played = 0;
    notify(wom::done, queue_.front());
    queue_.pop_front();
  }
}

void WaveOutFake::reset() {
  std::lock_guard lock(mutex_);
  record("reset");
  if (device_ != 0) return_all();
}

void WaveOutFake::close() {
  std::lock_guard lock(mutex_);
  if (device_ == 0) return;
  record("close");
  // Every done notice comes before the close notice. Clearing device_ afterwards makes a second
  // close record nothing.
  return_all();
  notify(wom::close);
  device_ = 0;
  paused_ = false;
}

void WaveOutFake::set_volume(std::uint32_t volume) {
  std::lock_guard lock(mutex_);
  char text[32];
  // The volume is printed as eight hex digits, for example 0x80008000, which is well inside the
  // 32-byte buffer.
  std::snprintf(text, sizeof text, "volume 0x%08X", volume);
  record(text);
  volume_ = volume;
}

std::vector<std::string> WaveOutFake::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

int WaveOutFake::count(const std::string& kind) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const std::string& e : events_)
    if (e.substr(0, e.find(' ')) == kind) ++n;
  return n;
}

std::string WaveOutFake::played() const {
  std::lock_guard lock(mutex_);
  return played_;
}

std::size_t WaveOutFake::queued() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

bool WaveOutFake::is_open() const {
  std::lock_guard lock(mutex_);
  return device_ != 0;
}

bool WaveOutFake::is_paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

WaveFormat WaveOutFake::format() const {
  std::lock_guard lock(mutex_);
  return format_;
}

std::uint32_t WaveOutFake::volume() const {
  std::lock_guard lock(mutex_);
  return volume_;
}

}  // namespace platform
