/*
 * Wraps pugixml behind XmlNode handles, each holding a shared pointer to its document plus the raw
 * node, so a node stays usable while any handle to its document lives. load_document reads the
 * file under a 16 MiB cap and parses it. It refuses a document that has no root element or that
 * nests deeper than max_xml_depth. append_element applies the same depth limit and name rules
 * while building, so save_document indents within a bounded width and writes through a
 * FileReplacement. Attribute access converts between the program's UTF-16 and pugixml's UTF-8. The
 * typed forms parse and format numbers without the C locale.
 */
#include "foundation/xml.h"

#include <pugixml.hpp>

#include <charconv>
#include <string>

#include "foundation/file.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/whole_file.h"
#include "platform/safe_write/file_replacement.h"

namespace os {

namespace fs = platform::fs;

namespace xml_test_seam {
// When set, it runs after the new text is written and flushed and before commit, so a test can act
// at that moment.
void (*before_rename)() = nullptr;
}  // namespace xml_test_seam

// Builds handles and opens them up for this file. make gives an empty handle for a null node, so
// functions below can return its result without checking.
struct XmlNodeAccess {
  static pugi::xml_node node(const XmlNode& handle) { return pugi::xml_node(handle.node_); }
  static const std::shared_ptr<pugi::xml_document>& document(const XmlNode& handle) { return handle.document_; }
  static XmlNode make(std::shared_ptr<pugi::xml_document> document, pugi::xml_node node) {
    XmlNode handle;
    if (!node) return handle;
    handle.document_ = std::move(document);
    handle.node_ = node.internal_object();
    return handle;
  }
};

namespace {

using Access = XmlNodeAccess;

// Comments are kept so that a file edited by hand keeps them through a save; blank text
// between elements and the declaration are dropped (the file is always written as UTF-8,
// so an old declaration could name the wrong encoding).
constexpr unsigned parse_options = pugi::parse_default | pugi::parse_comments;
// Settings with many audiobook bookmarks stay far below this; a larger file is not ours.
constexpr liba::FileCap xml_file_cap{16 * 1024 * 1024, u"XML document"};

// Lone surrogates reach pugixml as U+FFFD.
std::string utf8(std::u16string_view text) { return liba::utf16_to_utf8(text); }

// The names the parser accepts back: a letter, '_', ':' or any non-ASCII character first,
// then also digits, '-' and '.'. Anything else would be written as text that no longer
// parses.
bool is_xml_name(std::u16string_view name) {
  if (name.empty()) return false;
  // Every unit from 0x80 up is accepted, so names in other scripts pass. For example "a-2" passes,
  // while "2a" fails on its first unit.
  auto start = [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c >= 0x80;
  };
  if (!start(name[0])) return false;
  for (char16_t c : name.substr(1))
    if (!start(c) && !(c >= u'0' && c <= u'9') && c != u'-' && c != u'.') return false;
  return true;
}

// Space, or the controls tab through carriage return (9..13).
bool is_blank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Collects the whole saved text in memory before any file is opened.
class StringWriter : public pugi::xml_writer {
 public:
  void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
  std::string text;
};

// Depth of an element: 1 for the root element, 0 for the document itself.
std::size_t depth_of(pugi::xml_node node) {
  std::size_t depth = 0;
  // Counts the node and each ancestor below the document node; a child of the root element has
  // depth 2.
  for (; node && node.type() != pugi::node_document; node = node.parent()) ++depth;
  return depth;
}

// Whether any element lies deeper than the limit; walks the tree without recursion.
bool nested_too_deep(const pugi::xml_document& document) {
  // depth is one less than depth_of for the node being visited: the root element is visited at 0.
  // The test below therefore matches the one in append_element.
  std::size_t depth = 0;
  pugi::xml_node node = document.first_child();
  while (node) {
    // Only elements count, so text or a comment just below the deepest allowed element is not
    // refused.
    if (node.type() == pugi::node_element && depth + 1 > max_xml_depth) return true;
    if (node.first_child()) {
      node = node.first_child();
      ++depth;
      continue;
    }
    // Climbs until an ancestor has a next sibling; reaching the document node means the walk is
    // done.
    while (node && !node.next_sibling()) {
      node = node.parent();
      if (!node || node.type() == pugi::node_document) return false;
      --depth;
    }
    node = node.next_sibling();
  }
  return false;
}

}  // namespace

XmlNode create_document() {
  auto document = std::make_shared<pugi::xml_document>();
  // The handle points at the document node, not an element; the first append_element on it creates
  // the root.
  pugi::xml_node root = *document;
  return Access::make(std::move(document), root);
}

XmlNode load_document(std::u16string_view path) {
  std::vector<std::uint8_t> bytes;
  // A missing, oversized, unreadable or empty file all give the same empty handle.
  if (liba::read_whole_file(path, xml_file_cap, bytes) != liba::WholeRead::ok || bytes.empty()) return {};
  auto document = std::make_shared<pugi::xml_document>();
  // encoding_auto takes the encoding from a byte-order mark or declaration; saving always writes
  // UTF-8.
  pugi::xml_parse_result result = document->load_buffer(bytes.data(), bytes.size(), parse_options, pugi::encoding_auto);
  // A file that parses but holds only comments has no root element and is refused too.
  if (!result || !document->document_element() || nested_too_deep(*document)) return {};
  pugi::xml_node root = *document;
  return Access::make(std::move(document), root);
}

bool save_document(const XmlNode& node, std::u16string_view path) {
  if (node.empty()) return false;
  // No document is nested deeper than max_xml_depth (loading and building refuse it), so
  // the indentation adds at most that many tabs to a line.
  StringWriter writer;
  // No declaration is written; each level of nesting adds one tab.
  Access::document(node)->save(writer, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);

  const std::string target = native_path(path);
  // A path with no native form fails before any file is created.
  if (target.empty()) return false;
  fs::FileReplacement replacement(target);
  // Any write or flush failure returns false before commit is called.
  if (!replacement.is_open() || !replacement.write(writer.text.data(), writer.text.size()) || !replacement.flush())
    return false;
  if (xml_test_seam::before_rename) xml_test_seam::before_rename();
  return replacement.commit();
}

XmlNode child(const XmlNode& node, std::u16string_view name) {
  if (node.empty()) return {};
  const std::string wanted = utf8(name);
  // Only element children are matched, by exact UTF-8 name; the first match wins.
  for (pugi::xml_node c : Access::node(node).children())
    if (c.type() == pugi::node_element && wanted == c.name()) return Access::make(Access::document(node), c);
  return {};
}

XmlNode child_at(const XmlNode& node, std::int32_t index) {
  if (node.empty() || index < 0) return {};
  // Unlike child, the index counts every child node, text and comments included, in the same way
  // as child_count.
  for (pugi::xml_node c : Access::node(node).children())
    if (index-- == 0) return Access::make(Access::document(node), c);
  return {};
}

std::int32_t child_count(const XmlNode& node) {
  if (node.empty()) return 0;
  std::int32_t count = 0;
  for ([[maybe_unused]] pugi::xml_node c : Access::node(node).children()) ++count;
  return count;
}

XmlNode append_element(const XmlNode& node, std::u16string_view name) {
  if (node.empty() || !is_xml_name(name)) return {};
  pugi::xml_node parent = Access::node(node);
  // A document holds one root element.
  if (parent.type() == pugi::node_document && parent.find_child([](pugi::xml_node c) {
        return c.type() == pugi::node_element;
      }))
    return {};
  // Text, comment and other node kinds take no children.
  if (parent.type() != pugi::node_document && parent.type() != pugi::node_element) return {};
  // A parent already at max_xml_depth would get a child one level deeper, so the call is refused;
  // built documents then stay within the limit load_document enforces.
  if (depth_of(parent) + 1 > max_xml_depth) return {};
  pugi::xml_node element = parent.append_child(pugi::node_element);
  if (!element) return {};
  element.set_name(utf8(name).c_str());
  return Access::make(Access::document(node), element);
}

void set_attribute(const XmlNode& node, std::u16string_view name, std::u16string_view value) {
  if (node.empty() || !is_xml_name(name)) return;
  pugi::xml_node element = Access::node(node);
  if (element.type() != pugi::node_element) return;
  const std::string key = utf8(name);
  // An existing attribute is overwritten in place, so a name never appears twice on one element.
  pugi::xml_attribute attribute = element.attribute(key.c_str());
  if (!attribute) attribute = element.append_attribute(key.c_str());
  attribute.set_value(utf8(value).c_str());
}

std::optional<std::u16string> get_attribute(const XmlNode& node, std::u16string_view name) {
  if (node.empty()) return std::nullopt;
  pugi::xml_node element = Access::node(node);
  if (element.type() != pugi::node_element) return std::nullopt;
  pugi::xml_attribute attribute = element.attribute(utf8(name).c_str());
  if (!attribute) return std::nullopt;
  return liba::utf8_to_utf16(attribute.value());
}

std::optional<bool> parse_bool(std::u16string_view text) {
  // Only these six spellings are accepted; "1", "yes" or " true" give nullopt.
  if (text == u"true" || text == u"True" || text == u"TRUE") return true;
  if (text == u"false" || text == u"False" || text == u"FALSE") return false;
  return std::nullopt;
}

std::optional<std::int32_t> parse_int(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  bool negative = false;
  // The sign must touch the digits, so "- 5" fails at the next check.
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  if (i == text.size() || !is_digit(text[i])) return std::nullopt;
  // Accumulated as a magnitude that stops growing once it leaves 32 bits.
  std::int64_t magnitude = 0;
  // Digits end the number at the first non-digit, so "12px" gives 12.
  for (; i < text.size() && is_digit(text[i]); ++i) {
    magnitude = magnitude * 10 + (text[i] - u'0');
    // The bound is 2^31 so that -2147483648 fits. It also stops long digit strings before they
    // overflow; a positive 2147483648 is refused after the sign is applied.
    if (magnitude > std::int64_t{1} << 31) return std::nullopt;
  }
  std::int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::optional<double> parse_real(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  // The number is copied in a fixed ASCII form and converted without the C locale, whose
  // decimal point may not be '.'.
  std::string number;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    // A plus sign is dropped because std::from_chars does not accept one.
    if (text[i] == u'-') number.push_back('-');
    ++i;
  }
  std::size_t digits = 0;
  std::string whole, fraction;
  for (; i < text.size() && is_digit(text[i]); ++i, ++digits) whole.push_back(static_cast<char>(text[i]));
  if (i < text.size() && text[i] == u'.') {
    for (++i; i < text.size() && is_digit(text[i]); ++i, ++digits) fraction.push_back(static_cast<char>(text[i]));
  }
  if (digits == 0) return std::nullopt;
  // Rebuilt as whole.fraction: ".5" becomes "0.5" and "7." becomes "7.0"; a lone "." has no digits
  // and was refused above.
  number += whole.empty() ? "0" : whole;
  number += '.';
  number += fraction.empty() ? "0" : fraction;
  // An exponent counts only when complete; otherwise it is trailing text.
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) exponent.push_back(static_cast<char>(text[j++]));
    // "1e" or "1e+" leaves the exponent out and gives 1.0.
    if (j < text.size() && is_digit(text[j])) {
      for (; j < text.size() && is_digit(text[j]); ++j) exponent.push_back(static_cast<char>(text[j]));
      number += exponent;
    }
  }
  double value = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // An exponent out of range, such as 1e999, makes from_chars report an error, and nullopt
  // follows.
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

std::u16string format_real(double value) {
  // "%f" without the C locale.
  char buffer[400];
  // Six fixed decimals, so 2.5 gives "2.500000". The largest double takes 309 integer digits plus
  // sign, point and decimals, which fits in 400 bytes.
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  if (error != std::errc()) return {};
  return liba::widen(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

void set_text_attr(const XmlNode& node, std::u16string_view name, std::u16string_view value) {
  set_attribute(node, name, value);
}

void set_bool_attr(const XmlNode& node, std::u16string_view name, bool value) {
  set_attribute(node, name, value ? u"true" : u"false");
}

void set_int_attr(const XmlNode& node, std::u16string_view name, std::int32_t value) {
  set_attribute(node, name, liba::to_u16(value));
}

void set_real_attr(const XmlNode& node, std::u16string_view name, double value) {
  set_attribute(node, name, format_real(value));
}

bool get_text_attr(const XmlNode& node, std::u16string_view name, std::u16string& value) {
  std::optional<std::u16string> text = get_attribute(node, name);
  // value is left as it was when the attribute is missing, so a caller can preset a default.
  if (!text) return false;
  value = std::move(*text);
  return true;
}

namespace {
// value changes only when the attribute exists and its text parses; otherwise the result is false
// and value keeps what it held.
template <class T, class Parse>
bool get_parsed(const XmlNode& node, std::u16string_view name, T& value, Parse parse) {
  std::optional<std::u16string> text = get_attribute(node, name);
  if (!text) return false;
  std::optional<T> parsed = parse(*text);
  if (!parsed) return false;
  value = *parsed;
  return true;
}
}  // namespace

bool get_bool_attr(const XmlNode& node, std::u16string_view name, bool& value) {
  return get_parsed(node, name, value, parse_bool);
}

bool get_int_attr(const XmlNode& node, std::u16string_view name, std::int32_t& value) {
  return get_parsed(node, name, value, parse_int);
}

bool get_real_attr(const XmlNode& node, std::u16string_view name, double& value) {
  return get_parsed(node, name, value, parse_real);
}

}  // namespace os
