/*
 * Walks the package data front to back with one running offset, because the place of each field
 * depends on the lengths before it. A failed bounds check returns what was read so far, with
 * complete still false. InflatedRecord then unpacks a record found by that walk from the same
 * bytes.
 */
#include "tests/package_reader.h"

#include "format/quib_format.h"
#include "tests/test_util.h"

namespace quib_test {

PackageLayout ReadPackageLayout(const std::string& package) {
  PackageLayout l;
  const size_t size = package.size();
  size_t at = quib::kPackageOffset;
  // The extra byte is the presence byte, which is read below without another check.
  if (size < at + quib::kMagicSize + 1 ||
      package.compare(at, quib::kMagicSize, quib::kMagic) != 0) {
    return l;
  }
  l.presence = at + quib::kMagicSize;
  at = l.presence + 1;
  if (package[l.presence] != 0) {
    l.default_dir = at;
    at += quib::kPathFieldSize;
  }
  l.name = at;
  l.text = l.name + quib::kTextFieldSize;
  l.silent = l.text + quib::kTextFieldSize;
  l.count = l.silent + 4;
  if (l.count + 4 > size) return l;
  const uint32_t count = U32At(package, l.count);
  at = l.count + 4;
  for (uint32_t i = 0; i < count; ++i) {
    PackageRecord r;
    r.offset = at;
    if (at + 4 > size) return l;
    const uint32_t n = U32At(package, at);
    r.sizes = at + 4 + n;
    if (r.sizes + 8 > size) return l;
    r.name = package.substr(at + 4, n).c_str();
    r.compressed_size = U32At(package, r.sizes);
    r.uncompressed_size = U32At(package, r.sizes + 4);
    r.data = r.sizes + 8;
    r.end = r.data + r.compressed_size;
    if (r.end > size) return l;
    // Reached only when the record's whole stream lies inside the bytes, so a cut record leaves no
    // entry.
    l.records.push_back(r);
    at = r.end;
  }
  if (at + 4 > size) return l;
  l.list_length = at;
  l.list = at + 4;
  const uint32_t length = U32At(package, at);
  if (l.list + length > size) return l;
  l.commands = package.substr(l.list, length).c_str();
  // Bytes left over behind the list keep this false too.
  l.complete = l.list + length == size;
  return l;
}

std::string InflatedRecord(const std::string& package, const PackageRecord& record) {
  return Inflate(reinterpret_cast<const unsigned char*>(package.data()) + record.data,
                 record.compressed_size, record.uncompressed_size);
}

}  // namespace quib_test
