#pragma once
// ZIP archives built byte by byte (entries stored, not compressed), so that
// a test can also build the broken and lying ones a reader must survive.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vestrant::testing {

struct ZipEntry {
  std::string name;
  std::string data;
  // What the headers claim, when a test makes them lie.
  std::int64_t claimed_size = -1;
  bool wrong_crc = false;
};

inline std::string StoredZip(const std::vector<ZipEntry>& entries) {
  auto le = [](std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  std::string body, central;
  for (const ZipEntry& e : entries) {
    std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
    if (e.wrong_crc) crc ^= 0x5a5a5a5au;
    const std::uint64_t size = e.claimed_size >= 0 ? static_cast<std::uint64_t>(e.claimed_size) : e.data.size();
    const std::uint64_t offset = body.size();
    std::string common;
    le(common, 20, 2);  // version needed
    le(common, 0, 2);   // flags
    le(common, 0, 2);   // stored
    le(common, 0, 4);   // time, date
    le(common, crc, 4);
    le(common, size, 4);  // compressed
    le(common, size, 4);  // uncompressed
    le(common, e.name.size(), 2);
    le(common, 0, 2);  // extra
    le(body, 0x04034b50, 4);
    body += common + e.name + e.data;
    le(central, 0x02014b50, 4);
    le(central, 20, 2);  // made by
    central += common;
    le(central, 0, 2);  // comment
    le(central, 0, 2);  // disk
    le(central, 0, 2);  // internal attributes
    le(central, 0, 4);  // external attributes
    le(central, offset, 4);
    central += e.name;
  }
  std::string out = body + central;
  le(out, 0x06054b50, 4);
  le(out, 0, 4);
  le(out, entries.size(), 2);
  le(out, entries.size(), 2);
  le(out, central.size(), 4);
  le(out, body.size(), 4);
  le(out, 0, 2);
  return out;
}

}  // namespace vestrant::testing
