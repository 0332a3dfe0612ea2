// Writes the benchmark corpus into a directory, the same bytes on every run:
// English-like text, incompressible bytes, executable-like files, a thousand
// small files, one large mixed file, 600 files of 128 KiB, the files of
// two more packages (a 64 MiB mixed file with 600 small files, and 3,000
// files in 30 directories), and 3,000 files of 1 to 64 KiB in ten folders.
//
//   bench_corpus DIR [SCALE]
//
// SCALE (default 1) multiplies every size except those of the small files,
// the 3,000 files and the two sets for several cores; the large file is at
// least 100 MB at scale 1.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "tests/test_util.h"

namespace {

// xorshift32: fast, and the same sequence everywhere.
using Random = quib_test::Xorshift32;

const char* const kWords[] = {
    "the",     "install", "package", "directory", "plug-in", "skin",   "window", "file",
    "and",     "of",      "to",      "a",         "in",      "is",     "that",   "for",
    "Harbek",  "visual",  "sound",   "setting",   "user",    "copy",   "place",  "with",
    "program", "system",  "menu",    "value",     "colour",  "option", "run",    "data",
    "it",      "on",      "as",      "by",        "this",    "be",     "from",   "or"};

// Text of words and punctuation, with line breaks every so often.
std::string Text(Random* r, size_t n) {
  std::string out;
  out.reserve(n + 16);
  size_t line = 0;
  while (out.size() < n) {
    const char* w = kWords[r->Next() % (sizeof(kWords) / sizeof(kWords[0]))];
    out += w;
    line += strlen(w) + 1;
    const uint32_t p = r->Next() % 16;
    if (p == 0) out += '.';
    if (p == 1) out += ',';
    if (line > 64) {
      out += "\r\n";
      line = 0;
    } else {
      out += ' ';
    }
  }
  out.resize(n);
  return out;
}

std::string Noise(Random* r, size_t n) {
  std::string out(n, '\0');
  for (size_t i = 0; i < n; ++i) out[i] = (char)(r->Next() >> 24);
  return out;
}

// Machine-code-like bytes: a small set of opcodes with random operands,
// runs of zero padding, tables of addresses and a block of strings.
std::string Executable(Random* r, size_t n) {
  static const unsigned char kOps[] = {0x55, 0x89, 0x8B, 0xE8, 0xFF, 0x83, 0xC3, 0x50,
                                       0x68, 0x85, 0x74, 0x75, 0x0F, 0xC7, 0x31, 0x5D};
  std::string out;
  out.reserve(n + 64);
  while (out.size() < n) {
    const uint32_t kind = r->Next() % 32;
    if (kind == 0) {
      out.append(16 + r->Next() % 200, '\0');
    } else if (kind == 1) {
      const uint32_t base = 0x401000 + (r->Next() % 0x1000) * 16;
      for (int i = 0; i < 16; ++i) {
        const uint32_t a = base + (r->Next() % 64) * 4;
        out.append(reinterpret_cast<const char*>(&a), 4);
      }
    } else if (kind == 2) {
      out += Text(r, 40 + r->Next() % 80);
      out += '\0';
    } else {
      out += (char)kOps[r->Next() % sizeof(kOps)];
      const uint32_t operand = r->Next();
      out.append(reinterpret_cast<const char*>(&operand), 1 + r->Next() % 4);
    }
  }
  out.resize(n);
  return out;
}

// At least `n` bytes of text, executable-like and incompressible stretches
// of about `stretch` bytes each, in random order.
std::string Mixed(Random* r, size_t n, size_t stretch) {
  std::string out;
  out.reserve(n + stretch);
  while (out.size() < n) {
    const uint32_t kind = r->Next() % 3;
    out += kind == 0   ? Text(r, stretch)
           : kind == 1 ? Executable(r, stretch)
                       : Noise(r, stretch / 4);
  }
  return out;
}

void Write(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) {
    perror(path.c_str());
    exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: bench_corpus DIR [SCALE]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const double scale = argc == 3 ? atof(argv[2]) : 1.0;
  const size_t mb = (size_t)(1048576 * scale);
  for (const char* sub :
       {"", "/text", "/noise", "/exe", "/small", "/many", "/pack", "/big600", "/files3000"})
    mkdir((dir + sub).c_str(), 0755);
  Random r{12345};
  for (int i = 0; i < 4; ++i)
    Write(dir + "/text/text" + std::to_string(i) + ".txt", Text(&r, 5 * mb));
  for (int i = 0; i < 4; ++i)
    Write(dir + "/noise/noise" + std::to_string(i) + ".bin", Noise(&r, 5 * mb));
  for (int i = 0; i < 8; ++i)
    Write(dir + "/exe/prog" + std::to_string(i) + ".exe", Executable(&r, 2 * mb));
  for (int i = 0; i < 1000; ++i) {
    Write(dir + "/small/s" + std::to_string(1000 + i) + ".txt", Text(&r, 200 + r.Next() % 8000));
  }
  // The parallel set: 600 files of 128 KiB, text and executable-like by
  // turns, whatever the scale.
  for (int i = 0; i < 600; ++i) {
    Write(dir + "/many/m" + std::to_string(1000 + i) + ".dat",
          i % 2 == 0 ? Text(&r, 128 * 1024) : Executable(&r, 128 * 1024));
  }
  Write(dir + "/large.bin", Mixed(&r, 100 * mb, mb));
  // A 64 MiB file of the same kind with 600 small files beside it.
  std::string big64 = Mixed(&r, 64 * mb, mb);
  big64.resize(64 * mb);
  Write(dir + "/big600/big64.bin", big64);
  for (int i = 0; i < 600; ++i) {
    Write(dir + "/big600/s" + std::to_string(1000 + i) + ".txt", Text(&r, 200 + r.Next() % 8000));
  }
  // 3,000 files of 1 to 32 KiB, text and executable-like by turns, 100 in
  // each of 30 directories, whatever the scale.
  for (int d = 0; d < 30; ++d) {
    const std::string sub = dir + "/files3000/d" + std::to_string(10 + d);
    mkdir(sub.c_str(), 0755);
    for (int i = 0; i < 100; ++i) {
      const size_t n = 1024 + r.Next() % (31 * 1024);
      Write(sub + "/f" + std::to_string(1000 + i) + (i % 2 == 0 ? ".txt" : ".dll"),
            i % 2 == 0 ? Text(&r, n) : Executable(&r, n));
    }
  }
  // After everything else, so that the other files stay as they were. The
  // set of small files, the shape of a skin pack or a plug-in with its
  // assets: 3,000 files in ten folders, 1 KiB plus up to 63 KiB by the
  // square of an even draw (most are small, 22 KiB on average, 68 MB in
  // all), text, executable-like and incompressible bytes by turns.
  for (int folder = 0; folder < 10; ++folder) {
    const std::string sub = dir + "/pack/f" + std::to_string(folder);
    mkdir(sub.c_str(), 0755);
    for (int i = 0; i < 300; ++i) {
      const double u = (r.Next() % 65536) / 65536.0;
      const size_t n = 1024 + (size_t)(63 * 1024 * u * u);
      const int kind = (folder * 300 + i) % 3;
      Write(sub + "/p" + std::to_string(1000 + i) + ".dat", kind == 0   ? Text(&r, n)
                                                            : kind == 1 ? Executable(&r, n)
                                                                        : Noise(&r, n));
    }
  }
  return 0;
}
