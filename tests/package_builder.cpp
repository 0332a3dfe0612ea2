#include "tests/package_builder.h"

#include <zlib.h>

#include "format/quib_format.h"
#include "tests/test_util.h"

namespace quib_test {

namespace {

void AppendU32(std::string* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out->push_back((char)((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string Compress(const std::string& bytes) {
  uLongf size = compressBound((uLong)bytes.size());
  std::string out(size, '\0');
  if (compress(reinterpret_cast<Bytef*>(&out[0]), &size,
               reinterpret_cast<const Bytef*>(bytes.data()), (uLong)bytes.size()) != Z_OK) {
    abort();
  }
  out.resize(size);
  return out;
}

void SetU32(std::string* bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[offset + i] = (char)((value >> (8 * i)) & 0xFF);
}

std::string BuildPackage(const BuiltPackage& spec) {
  std::string out = "MZ";
  out.resize(quib::kPackageOffset, '\0');
  out += quib::kMagic;
  out.push_back(spec.default_dir.empty() ? '\0' : spec.default_dir[0]);
  if (!spec.default_dir.empty()) out += PaddedField(spec.default_dir, quib::kPathFieldSize);
  out += PaddedField(spec.name, quib::kTextFieldSize);
  out += PaddedField(spec.text, quib::kTextFieldSize);
  AppendU32(&out, spec.silent);
  AppendU32(&out, (uint32_t)spec.files.size());
  for (const BuiltFile& f : spec.files) {
    const std::string stream = Compress(f.bytes);
    AppendU32(&out, (uint32_t)f.stored_name.size() + 1);
    out += f.stored_name;
    out.push_back('\0');
    AppendU32(&out, (uint32_t)stream.size());
    AppendU32(&out, (uint32_t)f.bytes.size());
    out += stream;
  }
  AppendU32(&out, (uint32_t)spec.commands.size() + 1);
  out += spec.commands;
  out.push_back('\0');
  return out;
}

}  // namespace quib_test
