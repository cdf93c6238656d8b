// Zips made in memory, as workbooks are, for the tests of the workbook reader: parts given
// whole, and parts made as they are compressed.
#pragma once

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace varnook {

// A zip of the parts named, each with its bytes, as a workbook's.
inline std::string zipof(const std::vector<std::pair<std::string, std::string>>& parts,
                         zip_source_t* extra = nullptr, const char* extraname = nullptr) {
  zip_error_t e;
  zip_error_init(&e);
  zip_source_t* mem = zip_source_buffer_create(nullptr, 0, 0, &e);
  zip_source_keep(mem);
  zip_t* z = zip_open_from_source(mem, ZIP_TRUNCATE, &e);
  for (const auto& [name, bytes] : parts) {
    char* copy = static_cast<char*>(std::malloc(bytes.size() + 1));
    std::memcpy(copy, bytes.data(), bytes.size());
    zip_file_add(z, name.c_str(), zip_source_buffer(z, copy, bytes.size(), 1), 0);
  }
  if (extra) {
    const zip_int64_t at = zip_file_add(z, extraname, extra, 0);
    zip_set_file_compression(z, static_cast<zip_uint64_t>(at), ZIP_CM_DEFLATE, 1);
  }
  zip_close(z);
  std::string out;
  zip_source_open(mem);
  char buf[1 << 16];
  for (zip_int64_t n; (n = zip_source_read(mem, buf, sizeof buf)) > 0;)
    out.append(buf, static_cast<std::size_t>(n));
  zip_source_close(mem);
  zip_source_free(mem);
  return out;
}

// A part of n spaces, made a block at a time as it is compressed, for a zip of zipof: a zip of
// a few megabytes for a part of a gigabyte.
inline zip_source_t* spaces(std::uint64_t n) {
  struct state {
    std::uint64_t n, left;
  };
  auto* made = new state{n, 0};
  auto f = [](void* st, void* data, zip_uint64_t len, zip_source_cmd_t cmd) -> zip_int64_t {
    auto* s = static_cast<state*>(st);
    switch (cmd) {
      case ZIP_SOURCE_OPEN:
        s->left = s->n;
        return 0;
      case ZIP_SOURCE_READ: {
        const zip_uint64_t got = std::min<zip_uint64_t>(len, s->left);
        std::memset(data, ' ', got);
        s->left -= got;
        return static_cast<zip_int64_t>(got);
      }
      case ZIP_SOURCE_STAT: {
        auto* z = static_cast<zip_stat_t*>(data);
        zip_stat_init(z);
        return sizeof(*z);
      }
      case ZIP_SOURCE_FREE:
        delete s;
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
      default:
        return 0;
    }
  };
  zip_error_t e;
  zip_error_init(&e);
  return zip_source_function_create(f, made, &e);
}

}  // namespace varnook
