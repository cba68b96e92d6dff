/*
 * Keeps every living Refreshable on one function-local static list: construction appends and
 * destruction erases, so the list runs oldest first.
 */
#include "skinner/skin/refreshable.h"

#include <algorithm>

namespace skinner {
namespace {

std::vector<Refreshable*>& list() {
  static std::vector<Refreshable*> objects;
  return objects;
}

}  // namespace

Refreshable::Refreshable() { list().push_back(this); }

Refreshable::~Refreshable() { std::erase(list(), this); }

const std::vector<Refreshable*>& Refreshable::living() { return list(); }

// The pointer is only compared, never dereferenced.
bool Refreshable::is_living(const Refreshable* object) {
  return std::find(list().begin(), list().end(), object) != list().end();
}

}  // namespace skinner
