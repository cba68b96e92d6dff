#pragma once
// Reading values out of messages whose sender may be hostile: each reader checks the
// type that is there before reading, skips a value of another type and says so, and
// never reads past a malformed message (sd-bus refuses, and so does the reader).
//
// Threads: any; a message belongs to one thread at a time.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct sd_bus_message;

namespace platform::bus_reader {

// A variant ('v') holding a string ("s").
bool variant_string(sd_bus_message* m, std::string& out);
// A variant holding a 32-bit integer ("i").
bool variant_int32(sd_bus_message* m, std::int32_t& out);
// A variant holding an array of strings ('s') or of object paths ('o'), per `element`.
bool variant_strings(sd_bus_message* m, char element, std::vector<std::string>& out);
// An array of strings or object paths, not in a variant.
bool strings(sd_bus_message* m, char element, std::vector<std::string>& out);
// Walks a dictionary of properties ("a{sv}"): `take` is called with each name while the
// message stands at its value, and returns whether it read the value; values it did not
// read are skipped. False when the message holds no such dictionary here.
bool properties(sd_bus_message* m, const std::function<bool(const std::string& name)>& take);

}  // namespace platform::bus_reader
