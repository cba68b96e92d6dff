#pragma once
// Loads and stores of 16-, 32- and 64-bit values in a fixed byte order, at any address.
// The formats the program reads and writes fix the order of their bytes whatever the
// machine's: little-endian for WAV, ZIP, BMP, GIF and the compiled skin, big-endian for
// PNG, JPEG and MP3 frame headers.
//
// Each works on bytes of any one-byte type (char, signed char, unsigned char, std::byte),
// so a std::string or a char buffer needs no cast. At run time a value is copied with
// memcpy, which compilers make one load or store (plus a byte swap where the orders
// differ), also inside loops where byte-by-byte stores would stay separate; in constant
// expressions it is put together byte by byte. The caller makes sure the bytes exist.
//
// Threads: any thread; pure functions.
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace platform {

template <class T>
concept OneByte = sizeof(T) == 1 && !std::same_as<std::remove_cv_t<T>, bool> &&
                  (std::is_integral_v<T> || std::same_as<std::remove_cv_t<T>, std::byte>);

namespace byte_order_detail {

template <std::unsigned_integral T>
constexpr T swapped(T v) {
  if constexpr (sizeof(T) == 2) {
    return static_cast<T>(v >> 8 | v << 8);
  } else if constexpr (sizeof(T) == 4) {
    return v >> 24 | (v >> 8 & 0xFF00u) | (v << 8 & 0xFF0000u) | v << 24;
  } else {
    return T{swapped(static_cast<std::uint32_t>(v))} << 32 | swapped(static_cast<std::uint32_t>(v >> 32));
  }
}

// The value of the sizeof(T) bytes at p, least significant first when Little.
template <std::unsigned_integral T, bool Little, OneByte B>
constexpr T load(const B* p) {
  if (std::is_constant_evaluated()) {
    T v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
      v = static_cast<T>(v << 8 | static_cast<std::uint8_t>(p[Little ? sizeof(T) - 1 - i : i]));
    return v;
  }
  T v;
  std::memcpy(&v, p, sizeof v);
  return (std::endian::native == std::endian::little) == Little ? v : swapped(v);
}

template <std::unsigned_integral T, bool Little, OneByte B>
constexpr void store(B* p, T v) {
  if (std::is_constant_evaluated()) {
    for (std::size_t i = 0; i < sizeof(T); ++i)
      p[Little ? i : sizeof(T) - 1 - i] = static_cast<B>(static_cast<std::uint8_t>(v >> (8 * i)));
    return;
  }
  if ((std::endian::native == std::endian::little) != Little) v = swapped(v);
  std::memcpy(p, &v, sizeof v);
}

template <std::unsigned_integral T, bool Little, class Bytes>
void append(Bytes& out, T v) {
  typename Bytes::value_type b[sizeof(T)];
  store<T, Little>(b, v);
  out.insert(out.end(), b, b + sizeof(T));
}

}  // namespace byte_order_detail

template <OneByte B>
constexpr std::uint16_t load_le16(const B* p) { return byte_order_detail::load<std::uint16_t, true>(p); }
template <OneByte B>
constexpr std::uint32_t load_le32(const B* p) { return byte_order_detail::load<std::uint32_t, true>(p); }
template <OneByte B>
constexpr std::uint64_t load_le64(const B* p) { return byte_order_detail::load<std::uint64_t, true>(p); }
template <OneByte B>
constexpr std::uint16_t load_be16(const B* p) { return byte_order_detail::load<std::uint16_t, false>(p); }
template <OneByte B>
constexpr std::uint32_t load_be32(const B* p) { return byte_order_detail::load<std::uint32_t, false>(p); }
template <OneByte B>
constexpr std::uint64_t load_be64(const B* p) { return byte_order_detail::load<std::uint64_t, false>(p); }

template <OneByte B>
constexpr void store_le16(B* p, std::uint16_t v) { byte_order_detail::store<std::uint16_t, true>(p, v); }
template <OneByte B>
constexpr void store_le32(B* p, std::uint32_t v) { byte_order_detail::store<std::uint32_t, true>(p, v); }
template <OneByte B>
constexpr void store_le64(B* p, std::uint64_t v) { byte_order_detail::store<std::uint64_t, true>(p, v); }
template <OneByte B>
constexpr void store_be16(B* p, std::uint16_t v) { byte_order_detail::store<std::uint16_t, false>(p, v); }
template <OneByte B>
constexpr void store_be32(B* p, std::uint32_t v) { byte_order_detail::store<std::uint32_t, false>(p, v); }
template <OneByte B>
constexpr void store_be64(B* p, std::uint64_t v) { byte_order_detail::store<std::uint64_t, false>(p, v); }

// Appends the value's bytes to a container of bytes (std::string, std::vector<std::uint8_t>).
template <class Bytes>
void append_le16(Bytes& out, std::uint16_t v) { byte_order_detail::append<std::uint16_t, true>(out, v); }
template <class Bytes>
void append_le32(Bytes& out, std::uint32_t v) { byte_order_detail::append<std::uint32_t, true>(out, v); }
template <class Bytes>
void append_be16(Bytes& out, std::uint16_t v) { byte_order_detail::append<std::uint16_t, false>(out, v); }
template <class Bytes>
void append_be32(Bytes& out, std::uint32_t v) { byte_order_detail::append<std::uint32_t, false>(out, v); }

}  // namespace platform
