/*
 * Keeps each followed call keyed by its object path, with its modem group, its texts and two
 * flags. The reading flag holds back state changes until the properties arrive. The active flag
 * makes each connect be reported once and each disconnect only after a connect. Removal takes a
 * call out of the map before reporting it.
 */
#include "platform/call_source/call_table.h"

namespace platform {

namespace {
std::string cut(const std::string& text) {
  // A 1500-byte number keeps its first 1024 bytes; a shorter one is copied whole.
  return text.size() <= CallTable::max_text_bytes ? text : text.substr(0, CallTable::max_text_bytes);
}
}  // namespace

bool CallTable::add(const std::string& path, const std::string& group, bool reading) {
  // A second add of the same path leaves the first entry and its flags untouched; with 32 calls
  // followed, the next distinct path is refused.
  if (has(path) || calls_.size() >= max_calls) return false;
  Call& call = calls_[path];
  call.group = group;
  call.reading = reading;
  return true;
}

void CallTable::read(const std::string& path) {
  if (auto it = calls_.find(path); it != calls_.end()) it->second.reading = false;
}

void CallTable::set_name(const std::string& path, const std::string& name) {
  if (auto it = calls_.find(path); it != calls_.end()) it->second.info.name = cut(name);
}

void CallTable::set_number(const std::string& path, const std::string& number) {
  if (auto it = calls_.find(path); it != calls_.end()) it->second.info.number = cut(number);
}

void CallTable::set_direction(const std::string& path, CallDirection direction) {
  if (auto it = calls_.find(path); it != calls_.end()) {
    it->second.info.direction = direction;
    it->second.direction_known = true;
  }
}

std::optional<CallDirection> CallTable::direction(const std::string& path) const {
  auto it = calls_.find(path);
  if (it == calls_.end() || !it->second.direction_known) return std::nullopt;
  return it->second.info.direction;
}

void CallTable::set_phase(const std::string& path, Phase phase) {
  auto it = calls_.find(path);
  if (it == calls_.end()) return;
  Call& call = it->second;
  // While reading, a state change is dropped: the properties reply that clears reading carries the
  // current state.
  if (call.reading) return;
  // A second active for a call already active reports nothing.
  if (phase == Phase::active && !call.active) {
    call.active = true;
    if (sink_) sink_->on_call_connected(call.info);
  } else if (phase == Phase::ended) {
    ended(call);
  }
}

void CallTable::ended(Call& call) {
  if (!call.active) return;
  call.active = false;
  if (sink_) sink_->on_call_disconnected(call.info);
}

void CallTable::remove(const std::string& path) {
  auto it = calls_.find(path);
  if (it == calls_.end()) return;
  // Moved out and erased first, so the call is gone from the table before the sink is told.
  Call call = std::move(it->second);
  calls_.erase(it);
  ended(call);
}

void CallTable::remove_group(const std::string& group) {
  for (auto it = calls_.begin(); it != calls_.end();) {
    if (it->second.group != group) {
      ++it;
      continue;
    }
    Call call = std::move(it->second);
    it = calls_.erase(it);
    ended(call);
  }
}

void CallTable::remove_all() {
  // The map is taken whole before any report, so the table is already empty while the sink is
  // told.
  std::map<std::string, Call> calls = std::move(calls_);
  calls_.clear();
  for (auto& [path, call] : calls) ended(call);
}

}  // namespace platform
