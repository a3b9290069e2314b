/*
 * Builds a ZIP archive in memory, with each content stored as it is. One pass over the files
 * writes the local headers and contents to the output and collects the matching central directory
 * entries in a second string. The directory and the end record then follow the last content. Equal
 * input gives equal bytes, since the time stamp is fixed.
 */
#include "update_archive.h"

#include <zlib.h>

#include <cstdint>

namespace standin {
namespace {

uint32_t crc32Of(const std::string& data) {
  return static_cast<uint32_t>(
      crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

// Writes the low byte first, as ZIP requires, and drops bits above the sixteenth.
void put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// 2025-01-01 00:00 in MS-DOS form, so the archive's bytes do not depend on the clock.
constexpr uint32_t kDosTime = 0;
// Years since 1980 start at bit 9, the month at bit 5 and the day at bit 0: 45 * 512 + 32 + 1 =
// 23073.
constexpr uint32_t kDosDate = ((2025 - 1980) << 9) | (1 << 5) | 1;

}  // namespace

std::string makeZipArchive(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string out, directory;
  for (const auto& [name, content] : files) {
    // Must be taken before the entry is written, because the directory points at the start of the
    // local header. After a first entry with a 1-byte name and 5 bytes of content, the second
    // starts at 30 + 1 + 5 = 36.
    const uint32_t offset = static_cast<uint32_t>(out.size());
    const uint32_t crc = crc32Of(content);
    const uint32_t size = static_cast<uint32_t>(content.size());
    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, 0);  // flags
    put16(out, 0);  // stored
    put16(out, kDosTime);
    put16(out, kDosDate);
    put32(out, crc);
    // Stored and original size are the same without compression, hence the value appears twice.
    put32(out, size);
    put32(out, size);
    put16(out, static_cast<uint32_t>(name.size()));
    put16(out, 0);
    out += name;
    out += content;

    put32(directory, 0x02014b50);
    put16(directory, 20);
    put16(directory, 20);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, kDosTime);
    put16(directory, kDosDate);
    put32(directory, crc);
    put32(directory, size);
    put32(directory, size);
    put16(directory, static_cast<uint32_t>(name.size()));
    put16(directory, 0);  // extra
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, offset);
    directory += name;
  }
  // Taken before the directory is appended, so it marks where the directory begins.
  const uint32_t directoryOffset = static_cast<uint32_t>(out.size());
  out += directory;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<uint32_t>(files.size()));
  put16(out, static_cast<uint32_t>(files.size()));
  put32(out, static_cast<uint32_t>(directory.size()));
  put32(out, directoryOffset);
  put16(out, 0);
  return out;
}

std::string makeUpdateArchive(const std::string& version) {
  return makeZipArchive({
      {"zelvora_vantorq/VERSION", version + "\n"},
      {"zelvora_vantorq/README.txt",
       "Update package " + version +
           " from the stand-in competition service.\nIt only exercises the in-app download; "
           "there is nothing to install.\n"},
  });
}

}  // namespace standin
