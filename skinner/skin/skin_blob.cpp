/*
 * Reads a skin blob in place: strings of 16-bit units ended by a zero unit, binary trees of nodes
 * ordered by name, and per-node tables sorted by key. find_in_tree and find_entry search with
 * compare_at and add their comparisons to the caller's counter. validate runs a Validator once
 * over the blob (header, name area, kind tree, form tree with its control trees, then every
 * distinct table) and returns the first failure's reason, or an empty string.
 */
#include "skinner/skin/skin_blob.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace skinner::blob {

int compare_names(std::u16string_view a, std::u16string_view b) {
  // char16_t is unsigned, so the standard comparison is by unsigned units, prefix first.
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::u16string SkinBlob::string_at(std::uint32_t offset) const {
  std::u16string s;
  // Stops at a zero unit or when fewer than 2 bytes remain, so an unterminated string is cut at
  // the end of the blob.
  for (std::uint32_t o = offset; o + 1 < size_; o += 2) {
    char16_t c = static_cast<char16_t>(u16(o));
    if (c == 0) break;
    s.push_back(c);
  }
  return s;
}

int SkinBlob::compare_at(std::u16string_view wanted, std::uint32_t offset) const {
  // There is no bound here; the stored string must end inside the blob, which validation proves
  // for names and keys. A proper prefix sorts first: "ab" against stored "abc" gives -1, "abc"
  // against "ab" gives 1.
  for (std::size_t i = 0;; ++i, offset += 2) {
    const char16_t unit = static_cast<char16_t>(u16(offset));
    if (i == wanted.size()) return unit == 0 ? 0 : -1;
    if (unit == 0) return 1;
    if (wanted[i] != unit) return wanted[i] < unit ? -1 : 1;
  }
}

bool SkinBlob::starts_with_at(std::uint32_t offset, std::u16string_view prefix) const {
  for (char16_t c : prefix) {
    // The terminator stops the walk: it never equals a unit of the prefix.
    if (c == 0 || u16(offset) != c) return false;
    offset += 2;
  }
  return true;
}

std::uint32_t SkinBlob::count(std::uint32_t node, Table t) const {
  const std::uint32_t b = begin(node, t);
  const std::uint32_t e = end(node, t);
  return e > b ? (e - b) / entry_size[static_cast<int>(t)] : 0;
}

std::uint32_t SkinBlob::find_in_tree(std::uint32_t root, std::u16string_view name, std::uint32_t& comparisons) const {
  std::uint32_t node = root;
  while (node != 0) {
    ++comparisons;
    const int c = compare_at(name, this->name(node));
    if (c == 0) return node;
    node = c < 0 ? left(node) : right(node);
  }
  return 0;
}

std::uint32_t SkinBlob::find_entry(std::uint32_t node, Table t, std::u16string_view key,
                                   std::uint32_t& comparisons) const {
  // Bisection over entry indices [lo, hi). Keys were validated as strictly rising, so at most one
  // entry matches. The midpoint form keeps the sum from wrapping.
  std::uint32_t lo = 0;
  std::uint32_t hi = count(node, t);
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    const std::uint32_t e = entry(node, t, mid);
    ++comparisons;
    const int c = compare_at(key, u16(e));
    if (c == 0) return e;
    if (c < 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------
// Validation. Every check works in 64-bit arithmetic so that no sum of offsets can wrap,
// and the total work is proportional to the blob's size: each node is visited once, each
// distinct table is read once, and names and keys are bounded in length.

namespace {

class Validator {
 public:
  explicit Validator(const SkinBlob& blob) : b_(blob), size_(blob.size()) {}

  // The order is required: string checks need the last zero unit, node checks need the visited
  // bitmap, and check_tables reads the tables the tree walks collect.
  std::string run() {
    if (!check_header()) return reason_;
    find_last_zero_unit();
    if (!check_name_area()) return reason_;
    // Nodes lie at multiples of 4 inside the blob, so node / 4 is at most size_ / 4. The bitmap is
    // shared by every tree, so a node reached twice, in one tree or two or through a cycle, fails.
    visited_.assign(size_ / 4 + 1, false);
    if (!check_tree(b_.kind_root(), false, "kind tree")) return reason_;
    if (!check_tree(b_.form_root(), true, "form tree")) return reason_;
    if (!check_tables()) return reason_;
    return {};
  }

 private:
  using u64 = std::uint64_t;

  bool fail(std::string reason) {
    reason_ = std::move(reason);
    return false;
  }
  static std::string num(u64 v) { return std::to_string(v); }

  // The subtraction runs only once offset <= size_ is known, so it cannot wrap.
  bool inside(u64 offset, u64 length) const { return offset <= size_ && length <= size_ - offset; }

  bool check_header_string(std::uint32_t offset, const char* what) {
    bool ended = false;
    // Every unit of the fixed-length field is read: one must be zero and all after it zero too.
    for (std::uint32_t i = 0; i < header_string_units; ++i) {
      const std::uint16_t unit = b_.u16(offset + 2 * i);
      if (ended && unit != 0) return fail(std::string(what) + " has a non-zero unit after its terminator");
      if (unit == 0) ended = true;
    }
    if (!ended) return fail(std::string(what) + " is not terminated");
    return true;
  }

  bool check_header() {
    if (size_ < header_size) return fail("the blob is " + num(size_) + " bytes, shorter than the 540-byte header");
    if (!check_header_string(app_id_offset, "the application id")) return false;
    if (!check_header_string(devices_offset, "the device kinds")) return false;
    for (std::uint32_t i = 0; i < 4; ++i)
      if (b_.u16(magic_offset + 2 * i) != magic[i]) return fail("the magic does not match");
    return true;
  }

  // Strings end inside the blob exactly when a zero unit lies at or after their start.
  void find_last_zero_unit() {
    // Scans down from the last whole unit. Example: a 7-byte blob gives o = 6, and the first unit
    // read is at bytes 4 and 5.
    for (u64 o = (size_ & ~u64{1}); o >= 2;) {
      o -= 2;
      if (b_.u16(static_cast<std::uint32_t>(o)) == 0) {
        last_zero_ = o;
        has_zero_ = true;
        return;
      }
    }
  }

  // An even offset at or below the even last_zero_ reaches a zero unit by stepping 2 bytes at a
  // time.
  bool string_ok(u64 offset) const { return offset % 2 == 0 && offset + 2 <= size_ && has_zero_ && offset <= last_zero_; }

  // `what` describes the string for a message; it is called only on failure.
  template <class Describe>
  bool check_string(u64 offset, Describe what) {
    if (offset % 2 != 0) return fail(what() + " at " + num(offset) + " is not at an even offset");
    if (!string_ok(offset)) return fail(what() + " at " + num(offset) + " does not end inside the blob");
    return true;
  }

  // A node name or a property key: a string of at most max_name_units units.
  template <class Describe>
  bool check_name(u64 offset, Describe what) {
    if (!check_string(offset, what)) return false;
    // At most max_name_units + 1 units are read, never past the terminator string_ok proved; the
    // terminator may sit at unit index max_name_units at the latest.
    for (u64 i = 0; i <= max_name_units; ++i)
      if (b_.u16(static_cast<std::uint32_t>(offset + 2 * i)) == 0) return true;
    return fail(what() + " at " + num(offset) + " is longer than " + num(max_name_units) + " units");
  }

  // Both strings were checked to end inside the blob.
  int compare_strings(std::uint32_t a, std::uint32_t b) const {
    // Unsigned unit order with the terminator below every other unit, the same order compare_at
    // uses, so the order checked here is the order searched.
    for (;; a += 2, b += 2) {
      const std::uint16_t ua = b_.u16(a);
      const std::uint16_t ub = b_.u16(b);
      if (ua != ub) return ua < ub ? -1 : 1;
      if (ua == 0) return 0;
    }
  }

  bool check_name_area() {
    const u64 strings = u64{b_.picture_count()} + b_.font_count();
    u64 offset = b_.name_area();
    for (u64 i = 0; i < strings; ++i) {
      auto what = [&] {
        return i < b_.picture_count() ? "picture name " + num(i) : "font description " + num(i - b_.picture_count());
      };
      if (!check_string(offset, what)) return false;
      while (b_.u16(static_cast<std::uint32_t>(offset)) != 0) offset += 2;
      offset += 2;
    }
    return true;
  }

  // A node to check with the open interval its name must fall in, inherited from all its
  // ancestors, not only its parent.
  struct Pending {
    std::uint32_t node;
    std::uint32_t lower;  // name offset of the bound, or none
    std::uint32_t upper;
    bool has_lower;
    bool has_upper;
  };

  bool check_tree(std::uint32_t root, bool forms, const std::string& tree) {
    if (root == 0) return true;
    std::vector<Pending> stack{{root, 0, 0, false, false}};
    while (!stack.empty()) {
      const Pending p = stack.back();
      stack.pop_back();
      auto what = [&] {
        return std::string(forms ? "form node" : "control node") + " at " + num(p.node) + " (" + tree + ")";
      };
      if (p.node % 4 != 0) return fail(what() + " is not at a multiple of 4");
      if (!inside(p.node, forms ? form_node_fixed_size : control_node_size)) return fail(what() + " lies outside the blob");
      // A form node's fixed part is followed by its auto-control entries, which must fit as well;
      // the product is taken in 64 bits.
      if (forms && !inside(p.node + u64{form_node_fixed_size}, u64{b_.auto_count(p.node)} * auto_entry_size))
        return fail(what() + ": its " + num(b_.auto_count(p.node)) + " auto-control entries lie outside the blob");
      if (visited_[p.node / 4]) return fail(what() + " is reached twice");
      visited_[p.node / 4] = true;

      const std::uint32_t name = b_.name(p.node);
      if (!check_name(name, [&] { return what() + ": name"; })) return false;
      // The bounds are strict, so a name equal to an ancestor's fails and names within one tree
      // are distinct.
      if ((p.has_lower && compare_strings(name, p.lower) <= 0) || (p.has_upper && compare_strings(name, p.upper) >= 0))
        return fail(what() + ": name \"" + narrow(name) + "\" is out of order");
      if (!collect_tables(p.node, what)) return false;

      if (forms) {
        for (std::uint32_t i = 0; i < b_.auto_count(p.node); ++i) {
          if (!check_string(b_.auto_name(p.node, i), [&] { return what() + ": auto-control name " + num(i); })) return false;
          if (!check_string(b_.auto_type(p.node, i), [&] { return what() + ": auto-control type " + num(i); })) return false;
        }
        // The nested call checks a control tree (forms false), so recursion is one level deep; the
        // shared bitmap still catches a control node that also sits in another tree.
        const std::uint32_t controls = b_.control_root(p.node);
        // Forms may share one control tree; it is checked once.
        if (controls != 0 && checked_control_roots_.insert(controls).second &&
            !check_tree(controls, false, "controls of form at " + num(p.node)))
          return false;
      }

      // The right child takes this name as its lower bound and keeps the upper; the left child is
      // the mirror. Example: under root "m", a left child "c" has a right child bounded between
      // "c" and "m".
      if (const std::uint32_t right = b_.right(p.node); right != 0)
        stack.push_back({right, name, p.upper, true, p.has_upper});
      if (const std::uint32_t left = b_.left(p.node); left != 0)
        stack.push_back({left, p.lower, name, p.has_lower, true});
    }
    return true;
  }

  // A table is checked once however many nodes name it; distinct tables of one kind must
  // not overlap, so the entries read in all add up to no more than the blob holds.
  template <class Describe>
  bool collect_tables(std::uint32_t node, Describe what) {
    for (int t = 0; t < table_count; ++t) {
      const std::uint32_t begin = b_.begin(node, static_cast<Table>(t));
      const std::uint32_t end = b_.end(node, static_cast<Table>(t));
      if (begin == end) continue;  // empty: never read
      auto table = [&] { return what() + ": " + table_name[t] + " table " + num(begin) + ".." + num(end); };
      if (end < begin) return fail(table() + " ends before it begins");
      if ((end - begin) % entry_size[t] != 0) return fail(table() + " is not a whole number of entries");
      if (begin % entry_alignment[t] != 0) return fail(table() + " is not aligned to " + num(entry_alignment[t]));
      if (end > size_) return fail(table() + " lies outside the blob");
      // The set drops repeats, so a table named by many nodes is read only once in check_tables.
      tables_.insert({t, begin, end});
    }
    return true;
  }

  bool check_tables() {
    const std::tuple<int, std::uint32_t, std::uint32_t>* previous = nullptr;
    // The set sorts by table kind, then begin, so tables of one kind arrive in ascending begin and
    // any overlap shows against the previous one; tables of different kinds are not compared.
    for (const auto& table : tables_) {
      const int t = std::get<0>(table);
      const std::uint32_t begin = std::get<1>(table);
      const std::uint32_t end = std::get<2>(table);
      auto what = [&] { return std::string(table_name[t]) + " table " + num(begin) + ".." + num(end); };
      if (previous && std::get<0>(*previous) == t && std::get<2>(*previous) > begin)
        return fail(what() + " overlaps the table at " + num(std::get<1>(*previous)));
      previous = &table;
      std::uint32_t previous_key = 0;
      for (std::uint32_t e = begin; e < end; e += entry_size[t]) {
        auto entry = [&] { return what() + ": entry at " + num(e); };
        const std::uint32_t key = b_.u16(e);
        if (!check_name(key, [&] { return entry() + ": key"; })) return false;
        if (e != begin && compare_strings(previous_key, key) >= 0)
          return fail(entry() + ": key \"" + narrow(key) + "\" is not above the key before it");
        previous_key = key;
        switch (static_cast<Table>(t)) {
          case Table::String:
            // String values need only end inside the blob; unlike keys, they have no length bound.
            if (!check_string(b_.u16(e + string_value), [&] { return entry() + ": value"; })) return false;
            break;
          case Table::Picture:
            if (b_.u8(e + picture_index) >= b_.picture_count())
              return fail(entry() + ": picture index " + num(b_.u8(e + picture_index)) +
                          " is not below the picture count " + num(b_.picture_count()));
            break;
          case Table::Font:
            if (b_.u32(e + font_index) >= b_.font_count())
              return fail(entry() + ": font index " + num(b_.u32(e + font_index)) + " is not below the font count " +
                          num(b_.font_count()));
            break;
          default:
            break;
        }
      }
    }
    return true;
  }

  // A checked name for a message, ASCII only.
  std::string narrow(std::uint32_t offset) const {
    std::string s;
    for (std::uint32_t o = offset; s.size() < 64; o += 2) {
      const std::uint16_t c = b_.u16(o);
      if (c == 0) break;
      // Non-printable units and quotes become '?', so the name can sit inside quotes in a message;
      // at most 64 characters are kept.
      s.push_back(c >= 0x20 && c < 0x7F && c != '"' ? static_cast<char>(c) : '?');
    }
    return s;
  }

  const SkinBlob& b_;
  const u64 size_;
  u64 last_zero_ = 0;
  bool has_zero_ = false;
  std::vector<bool> visited_;
  std::unordered_set<std::uint32_t> checked_control_roots_;
  std::set<std::tuple<int, std::uint32_t, std::uint32_t>> tables_;
  std::string reason_;
};

}  // namespace

std::string SkinBlob::validate() const {
  if (data_ == nullptr && size_ != 0) return "no data";
  return Validator(*this).run();
}

}  // namespace skinner::blob
