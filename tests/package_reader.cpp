#include "tests/package_reader.h"

#include "format/quib_format.h"
#include "tests/test_util.h"

namespace quib_test {

PackageLayout ReadPackageLayout(const std::string& package) {
  using quib::kPackageOffset;
  PackageLayout l;
  const size_t size = package.size();
  if (size < kPackageOffset + quib::kDefaultDirOffset ||
      package.compare(kPackageOffset + quib::kMagicOffset, quib::kMagicSize, quib::kMagic) != 0) {
    return l;
  }
  l.presence = kPackageOffset + quib::kPresenceOffset;
  const bool has_default_dir = package[l.presence] != 0;
  if (has_default_dir) l.default_dir = kPackageOffset + quib::kDefaultDirOffset;
  const size_t header = kPackageOffset + quib::HeaderOffset(has_default_dir);
  l.name = header + quib::kNameOffset;
  l.text = header + quib::kTextOffset;
  l.silent = header + quib::kSilentOffset;
  l.count = header + quib::kFileCountOffset;
  if (header + quib::kHeaderSize > size) return l;
  const uint32_t count = U32At(package, l.count);
  size_t at = header + quib::kHeaderSize;
  for (uint32_t i = 0; i < count; ++i) {
    PackageRecord r;
    r.offset = at;
    if (at + quib::kRecordNameOffset > size) return l;
    const uint32_t n = U32At(package, at + quib::kRecordNameLengthOffset);
    r.sizes = at + quib::RecordSizesOffset(n);
    if (r.sizes + quib::kStreamOffset > size) return l;
    r.name = package.substr(at + quib::kRecordNameOffset, n).c_str();
    r.compressed_size = U32At(package, r.sizes);
    r.uncompressed_size = U32At(package, r.sizes + quib::kUncompressedSizeOffset);
    r.data = r.sizes + quib::kStreamOffset;
    r.end = r.data + r.compressed_size;
    if (r.end > size) return l;
    l.records.push_back(r);
    at = r.end;
  }
  if (at + quib::kU32Size > size) return l;
  l.list_length = at;
  l.list = at + quib::kU32Size;
  const uint32_t length = U32At(package, at);
  if (l.list + length > size) return l;
  l.commands = package.substr(l.list, length).c_str();
  l.complete = l.list + length == size;
  return l;
}

std::string InflatedRecord(const std::string& package, const PackageRecord& record) {
  return Inflate(reinterpret_cast<const unsigned char*>(package.data()) + record.data,
                 record.compressed_size, record.uncompressed_size);
}

}  // namespace quib_test
