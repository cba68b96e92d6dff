#include "skinner/graphics/png_unfilter.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace skinner {

namespace {

template <unsigned Stride>
void unfilter_sub(std::uint8_t* row, std::size_t length) {
  for (std::size_t i = Stride; i < length; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - Stride]);
}

void unfilter_up(std::uint8_t* row, const std::uint8_t* above, std::size_t length) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= length; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_add_epi8(x, b));
  }
#endif
  for (; i < length; ++i) row[i] = static_cast<std::uint8_t>(row[i] + above[i]);
}

template <unsigned Stride>
void unfilter_average(std::uint8_t* row, const std::uint8_t* above, std::size_t length) {
  const std::size_t head = length < Stride ? length : Stride;
  for (std::size_t i = 0; i < head; ++i) row[i] = static_cast<std::uint8_t>(row[i] + (above[i] >> 1));
  for (std::size_t i = Stride; i < length; ++i)
    row[i] = static_cast<std::uint8_t>(row[i] + ((row[i - Stride] + above[i]) >> 1));
}

inline std::uint8_t paeth(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

template <unsigned Stride>
void unfilter_paeth(std::uint8_t* row, const std::uint8_t* above, std::size_t length) {
  const std::size_t head = length < Stride ? length : Stride;
  for (std::size_t i = 0; i < head; ++i) row[i] = static_cast<std::uint8_t>(row[i] + above[i]);
  for (std::size_t i = Stride; i < length; ++i)
    row[i] = static_cast<std::uint8_t>(row[i] + paeth(row[i - Stride], above[i], above[i - Stride]));
}

#if defined(__SSE2__)
// Three- and four-byte pixels (8-bit RGB and RGBA, the common case) go through SSE2 a
// pixel at a time: the filters chain each pixel to the one before it, but the bytes of
// one pixel are independent.

// Three-byte pixels are put together from bytes: a three-byte memcpy into a word makes
// the compiler go through the stack, and the store forwarding stall costs more than the
// whole filter.
template <unsigned Stride>
__m128i load_pixel(const std::uint8_t* p) {
  std::uint32_t v;
  if constexpr (Stride == 4) {
    std::memcpy(&v, p, 4);
  } else {
    v = std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
  }
  return _mm_cvtsi32_si128(static_cast<int>(v));
}

template <unsigned Stride>
void store_pixel(std::uint8_t* p, __m128i v) {
  const auto x = static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
  if constexpr (Stride == 4) {
    std::memcpy(p, &x, 4);
  } else {
    p[0] = static_cast<std::uint8_t>(x);
    p[1] = static_cast<std::uint8_t>(x >> 8);
    p[2] = static_cast<std::uint8_t>(x >> 16);
  }
}

template <unsigned Stride>
void unfilter_average_sse2(std::uint8_t* row, const std::uint8_t* above, std::size_t length) {
  const __m128i one = _mm_set1_epi8(1);
  __m128i a = _mm_setzero_si128();
  for (std::size_t i = 0; i + Stride <= length; i += Stride) {
    const __m128i b = load_pixel<Stride>(above + i);
    // pavgb rounds up; take the carried-out low bit back to get (a + b) >> 1.
    const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
    a = _mm_add_epi8(load_pixel<Stride>(row + i), mean);
    store_pixel<Stride>(row + i, a);
  }
}

inline __m128i abs_epi16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

template <unsigned Stride>
void unfilter_paeth_sse2(std::uint8_t* row, const std::uint8_t* above, std::size_t length) {
  // Samples widened to 16 bits: a left, b above, c above-left.
  const __m128i zero = _mm_setzero_si128();
  const __m128i low_byte = _mm_set1_epi16(0xFF);
  __m128i a = zero;
  __m128i c = zero;
  for (std::size_t i = 0; i + Stride <= length; i += Stride) {
    const __m128i b = _mm_unpacklo_epi8(load_pixel<Stride>(above + i), zero);
    const __m128i x = _mm_unpacklo_epi8(load_pixel<Stride>(row + i), zero);
    const __m128i b_c = _mm_sub_epi16(b, c);
    const __m128i a_c = _mm_sub_epi16(a, c);
    const __m128i pa = abs_epi16(b_c);
    const __m128i pb = abs_epi16(a_c);
    const __m128i pc = abs_epi16(_mm_add_epi16(b_c, a_c));
    // a unless b is strictly nearer, then c if strictly nearer than that: the same ties
    // as "a if pa <= pb and pa <= pc, else b if pb <= pc, else c", in fewer steps.
    const __m128i b_nearer = _mm_cmpgt_epi16(pa, pb);
    const __m128i a_or_b = _mm_xor_si128(a, _mm_and_si128(_mm_xor_si128(a, b), b_nearer));
    const __m128i c_nearer = _mm_cmpgt_epi16(_mm_min_epi16(pa, pb), pc);
    const __m128i predictor = _mm_xor_si128(a_or_b, _mm_and_si128(_mm_xor_si128(a_or_b, c), c_nearer));
    a = _mm_and_si128(_mm_add_epi16(x, predictor), low_byte);
    store_pixel<Stride>(row + i, _mm_packus_epi16(a, a));
    c = b;
  }
}

void unfilter_sub4_sse2(std::uint8_t* row, std::size_t length) {
  // Sixteen bytes at a time as a running sum of four pixels, plus the last pixel before.
  __m128i last = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= length; i += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 8));
    x = _mm_add_epi8(x, last);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), x);
    last = _mm_shuffle_epi32(x, 0xFF);
  }
  for (i = i < 4 ? 4 : i; i < length; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - 4]);
}

template <>
void unfilter_average<3>(std::uint8_t* row, const std::uint8_t* above, std::size_t length) {
  unfilter_average_sse2<3>(row, above, length);
}
template <>
void unfilter_average<4>(std::uint8_t* row, const std::uint8_t* above, std::size_t length) {
  unfilter_average_sse2<4>(row, above, length);
}
template <>
void unfilter_paeth<3>(std::uint8_t* row, const std::uint8_t* above, std::size_t length) {
  unfilter_paeth_sse2<3>(row, above, length);
}
template <>
void unfilter_paeth<4>(std::uint8_t* row, const std::uint8_t* above, std::size_t length) {
  unfilter_paeth_sse2<4>(row, above, length);
}
template <>
void unfilter_sub<4>(std::uint8_t* row, std::size_t length) {
  unfilter_sub4_sse2(row, length);
}
#endif

template <unsigned Stride>
bool unfilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* above, std::size_t length) {
  switch (filter) {
    case 0: return true;
    case 1: unfilter_sub<Stride>(row, length); return true;
    case 2: unfilter_up(row, above, length); return true;
    case 3: unfilter_average<Stride>(row, above, length); return true;
    case 4: unfilter_paeth<Stride>(row, above, length); return true;
    default: return false;
  }
}

}  // namespace

bool unfilter_row(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* above, std::size_t length,
                  unsigned stride) {
  switch (stride) {
    case 1: return unfilter<1>(filter, row, above, length);
    case 2: return unfilter<2>(filter, row, above, length);
    case 3: return unfilter<3>(filter, row, above, length);
    case 4: return unfilter<4>(filter, row, above, length);
    case 6: return unfilter<6>(filter, row, above, length);
    case 8: return unfilter<8>(filter, row, above, length);
    default: return false;
  }
}

}  // namespace skinner
