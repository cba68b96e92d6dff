#pragma once
// The living forms that re-read their skin properties when the skin or the language
// changes. Every Refreshable is on the list from its construction to its destruction;
// Properties::refresh_skin walks the list.
//
// Threads: main thread only.
#include <vector>

namespace skinner {

class Properties;

class Refreshable {
 public:
  Refreshable(const Refreshable&) = delete;
  Refreshable& operator=(const Refreshable&) = delete;

  // The properties the object reads its skin from; only objects of the Properties being
  // refreshed are asked to refresh.
  virtual const Properties* skin_properties() const = 0;
  // Re-reads the properties and redraws.
  virtual void refresh_skin() = 0;

  // The living objects, oldest first.
  static const std::vector<Refreshable*>& living();
  static bool is_living(const Refreshable* object);

 protected:
  Refreshable();
  virtual ~Refreshable();
};

}  // namespace skinner
