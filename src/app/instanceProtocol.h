// The byte protocol between a second start of the program and the running instance, over a
// local socket. Every request is answered with one 32-bit little-endian integer before the
// next is sent.
//
//   query:      u32 kind = 1, i64 wParam, i64 lParam      (the single-instance probe)
//   hand-over:  u32 kind = 2, u64 dwData, u32 cbData, cbData bytes
//   restore:    u32 kind = 3                               (restore and raise the window)
//
// A hand-over carries exactly the bytes of the window message that hands a file to another
// window: the path's UTF-16LE characters followed by the terminating zero, cbData being twice
// the path's length plus 1. Plain C++, so that the parser can be fuzzed on its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vg::app {

enum class InstanceRequestKind : std::uint32_t { Query = 1, HandOver = 2, Restore = 3 };

struct InstanceRequest {
  InstanceRequestKind kind = InstanceRequestKind::Query;
  std::int64_t wParam = 0, lParam = 0;
  std::uint64_t dwData = 0;
  std::vector<std::uint8_t> data;  // hand-over bytes
};

// Larger hand-overs are refused (a path is far shorter).
inline constexpr std::uint32_t kMaxHandOverBytes = 1u << 16;

std::vector<std::uint8_t> encodeQuery(std::int64_t wParam, std::int64_t lParam);
std::vector<std::uint8_t> encodeHandOver(std::uint64_t dwData,
                                         const std::vector<std::uint8_t>& data);
std::vector<std::uint8_t> encodeRestore();
std::array<std::uint8_t, 4> encodeAnswer(std::int32_t answer);
std::int32_t decodeAnswer(const std::uint8_t* bytes);

// The hand-over bytes of a path: UTF-16LE characters, then the first byte of the zero.
std::vector<std::uint8_t> handOverBytes(std::u16string_view path);

enum class ParseStatus { Incomplete, Done, Bad };
// Reads one request from the front of data. Done: consumed is its length. Incomplete: more
// bytes are needed. Bad: the stream is not this protocol (close the connection).
ParseStatus parseInstanceRequest(const std::uint8_t* data, std::size_t size, InstanceRequest& out,
                                 std::size_t& consumed);

}  // namespace vg::app
