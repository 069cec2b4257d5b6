/*
 * Turns requests between program instances into bytes and back. A request starts with a 32-bit
 * kind, followed by its fields without padding, low byte first. The parser reads the same offsets
 * the encoders write, so both sides must change together.
 */
#include "app/instanceProtocol.h"

#include <cstring>

namespace vg::app {
namespace {

// The width written is that of T, so callers cast to a fixed-size type. A 32-bit 0x01020304
// becomes 04 03 02 01 on any machine.
template <class T>
void put(std::vector<std::uint8_t>& out, T v) {
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
  }
}

// Reads sizeof(T) bytes unchecked; the caller must have made sure they are there.
template <class T>
T get(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v |= std::uint64_t(p[i]) << (8 * i);
  return static_cast<T>(v);
}

}  // namespace

std::vector<std::uint8_t> encodeQuery(std::int64_t wParam, std::int64_t lParam) {
  std::vector<std::uint8_t> out;
  put(out, std::uint32_t(InstanceRequestKind::Query));
  put(out, wParam);
  put(out, lParam);
  return out;
}

// The header is 4 + 8 + 4 = 16 bytes, and the data follows it.
std::vector<std::uint8_t> encodeHandOver(std::uint64_t dwData,
                                         const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out;
  put(out, std::uint32_t(InstanceRequestKind::HandOver));
  put(out, dwData);
  put(out, std::uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<std::uint8_t> encodeRestore() {
  std::vector<std::uint8_t> out;
  put(out, std::uint32_t(InstanceRequestKind::Restore));
  return out;
}

std::array<std::uint8_t, 4> encodeAnswer(std::int32_t answer) {
  const auto v = static_cast<std::uint32_t>(answer);
  return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

std::int32_t decodeAnswer(const std::uint8_t* bytes) {
  return static_cast<std::int32_t>(get<std::uint32_t>(bytes));
}

// Two bytes per UTF-16 unit, low first, then one zero byte: "ab" gives 61 00 62 00 00.
std::vector<std::uint8_t> handOverBytes(std::u16string_view path) {
  std::vector<std::uint8_t> out;
  out.reserve(path.size() * 2 + 1);
  for (char16_t c : path) {
    out.push_back(std::uint8_t(c & 0xFF));
    out.push_back(std::uint8_t(c >> 8));
  }
  out.push_back(0);
  return out;
}

ParseStatus parseInstanceRequest(const std::uint8_t* data, std::size_t size, InstanceRequest& out,
                                 std::size_t& consumed) {
  // Stays 0 unless the answer is Done, so a caller can tell that no bytes were used.
  consumed = 0;
  if (size < 4) return ParseStatus::Incomplete;
  const auto kind = get<std::uint32_t>(data);
  out = InstanceRequest{};
  switch (kind) {
    case std::uint32_t(InstanceRequestKind::Query):
      if (size < 20) return ParseStatus::Incomplete;
      out.kind = InstanceRequestKind::Query;
      out.wParam = get<std::int64_t>(data + 4);
      out.lParam = get<std::int64_t>(data + 12);
      consumed = 20;
      return ParseStatus::Done;
    case std::uint32_t(InstanceRequestKind::HandOver): {
      if (size < 16) return ParseStatus::Incomplete;
      const auto cb = get<std::uint32_t>(data + 12);
      // Tested before waiting for the data, so an oversized length is refused as soon as the
      // header is in.
      if (cb > kMaxHandOverBytes) return ParseStatus::Bad;
      // size is at least 16 here, so the subtraction cannot wrap. With size 20 and cb 10, 4 < 10
      // means more bytes are needed.
      if (size - 16 < cb) return ParseStatus::Incomplete;
      out.kind = InstanceRequestKind::HandOver;
      out.dwData = get<std::uint64_t>(data + 4);
      out.data.assign(data + 16, data + 16 + cb);
      consumed = 16 + std::size_t(cb);
      return ParseStatus::Done;
    }
    case std::uint32_t(InstanceRequestKind::Restore):
      out.kind = InstanceRequestKind::Restore;
      consumed = 4;
      return ParseStatus::Done;
    default:
      return ParseStatus::Bad;
  }
}

}  // namespace vg::app
