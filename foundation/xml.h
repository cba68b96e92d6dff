#pragma once
// Access to small XML documents (settings, bookmarks, equalizer values): a handle to one
// node, the few tree operations the program needs, and typed attribute accessors that fix
// how values are written as attribute text and read back.
//
// Every operation accepts an empty handle and then returns an empty handle, 0, false or
// nothing, touching no variable; a missing or broken file so yields the caller's defaults.
// No operation throws for bad input.
//
// Threads: a document and all handles to it are used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pugi {
class xml_document;
struct xml_node_struct;
}  // namespace pugi

namespace os {

// A handle to a document or to one of its elements. Copies share the node; the document
// lives as long as any handle to it.
class XmlNode {
 public:
  XmlNode() = default;
  bool empty() const { return node_ == nullptr; }
  explicit operator bool() const { return !empty(); }

 private:
  friend struct XmlNodeAccess;
  std::shared_ptr<pugi::xml_document> document_;
  pugi::xml_node_struct* node_ = nullptr;
};

// The deepest nesting of elements a document may have (the root element is at depth 1).
inline constexpr std::size_t max_xml_depth = 64;

// A new, empty document.
XmlNode create_document();
// Parses the file (path macros expanded) in UTF-8 or UTF-16 of either byte order, with or
// without a byte-order mark or declaration. Empty when the file is missing, empty, not
// well-formed, or nested deeper than max_xml_depth.
XmlNode load_document(std::u16string_view path);
// Writes the whole document of `node` to the file (path macros expanded) in UTF-8 without
// an XML declaration. The file is replaced only once the new content is complete and on
// storage (platform::fs::FileReplacement: a temporary file of its own beside the file,
// renamed over it; a symbolic link at the name leads to the file replaced; permissions are
// kept). On any failure the old file is left as it was and false is returned.
bool save_document(const XmlNode& node, std::u16string_view path);

// The first element child whose name equals `name` exactly (case-sensitive).
XmlNode child(const XmlNode& node, std::u16string_view name);
// The child with that zero-based index among all children the parser kept (elements,
// non-blank text, comments).
XmlNode child_at(const XmlNode& node, std::int32_t index);
std::int32_t child_count(const XmlNode& node);
// Appends a new element as the last child. Empty when the name is not an XML name, when
// the node is a document that has its root element already, or when the new element would
// lie deeper than max_xml_depth.
XmlNode append_element(const XmlNode& node, std::u16string_view name);

// Creates or replaces the attribute; does nothing unless the node is an element and the
// name is an XML name.
void set_attribute(const XmlNode& node, std::u16string_view name, std::u16string_view value);
// The attribute's text; nullopt when the node has no such attribute.
std::optional<std::u16string> get_attribute(const XmlNode& node, std::u16string_view name);

// Typed attributes. Written as: text unchanged; "true"/"false"; "%d"; "%f".
// Read: text unchanged; exactly one of true, false, True, False, TRUE, FALSE; optional
// leading white space, optional sign, at least one digit, the rest ignored (a value
// outside 32 bits fails); the same for reals with an optional fraction and exponent
// (no "nan" or "inf"). A read that fails returns false and leaves `value` unchanged.
void set_text_attr(const XmlNode& node, std::u16string_view name, std::u16string_view value);
void set_bool_attr(const XmlNode& node, std::u16string_view name, bool value);
void set_int_attr(const XmlNode& node, std::u16string_view name, std::int32_t value);
void set_real_attr(const XmlNode& node, std::u16string_view name, double value);
bool get_text_attr(const XmlNode& node, std::u16string_view name, std::u16string& value);
bool get_bool_attr(const XmlNode& node, std::u16string_view name, bool& value);
bool get_int_attr(const XmlNode& node, std::u16string_view name, std::int32_t& value);
bool get_real_attr(const XmlNode& node, std::u16string_view name, double& value);

// The value encodings above, on their own.
std::optional<bool> parse_bool(std::u16string_view text);
std::optional<std::int32_t> parse_int(std::u16string_view text);
std::optional<double> parse_real(std::u16string_view text);
std::u16string format_real(double value);

namespace xml_test_seam {
// Called by save_document after the temporary file is complete and before it is renamed
// over the target; null outside tests. Lets a test end the process at that point.
extern void (*before_rename)();
}  // namespace xml_test_seam

}  // namespace os
