// libFuzzer target: the reader under smidquib's --list, --verify and
// --extract. Each input is package data, magic first, read from memory by
// ReadPackageData with malloc'd blocks, in one of five code pages chosen
// by the input's length. Its result must be ParsePackage's own, and the
// fault it names must agree with that result; the fault's message, the
// listing as lines and as JSON, the check of every stream and the
// extraction path of every stored name are made for every input, and must
// keep their promises: lines without raw control characters, JSON that
// parses, paths that stay below the folder. Everything is released.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "format/package_parser.h"
#include "fuzz/memory_reader.h"
#include "maker/extract_paths.h"
#include "maker/name_rules.h"
#include "maker/package_check.h"
#include "maker/package_listing.h"
#include "maker/quibfile_reader.h"

namespace {

using namespace quib;

// PackageAllocFn on malloc and calloc that finds no memory above 1 MB, as
// the installer finds none for a block of gigabytes.
void* AllocateLimited(uint32_t size, int zeroed) {
  if (size == 0 || size > (1u << 20)) return nullptr;
  return AllocatePackageBlock(size, zeroed);
}

// Stops the run with `what` when `ok` is false.
void Require(bool ok, const char* what) {
  if (ok) return;
  fprintf(stderr, "broken: %s\n", what);
  abort();
}

// A text written by one of the printers, in memory.
struct Printed {
  char* text = nullptr;
  size_t size = 0;
  FILE* stream = nullptr;
  Printed() { stream = open_memstream(&text, &size); }
  ~Printed() { free(text); }
  // Ends the writing; the text is complete afterwards.
  void Close() { fclose(stream); }
};

// A minimal JSON reader over `p` to `end`: returns where the value that
// starts at `p` ends, or null when it is no JSON (RFC 8259, UTF-8).
const char* JsonValue(const char* p, const char* end, int depth);

const char* SkipBlanks(const char* p, const char* end) {
  while (p < end && (*p == ' ' || *p == '\n' || *p == '\t' || *p == '\r')) ++p;
  return p;
}

const char* JsonString(const char* p, const char* end) {
  if (p >= end || *p != '"') return nullptr;
  for (++p; p < end;) {
    const unsigned char c = (unsigned char)*p;
    if (c == '"') return p + 1;
    if (c < 0x20) return nullptr;
    if (c == '\\') {
      if (++p >= end) return nullptr;
      if (*p == 'u') {
        for (int i = 1; i <= 4; ++i) {
          if (p + i >= end || !strchr("0123456789abcdefABCDEF", p[i])) return nullptr;
        }
        p += 5;
      } else if (strchr("\"\\/bfnrt", *p) != nullptr && *p != 0) {
        ++p;
      } else {
        return nullptr;
      }
      continue;
    }
    // One UTF-8 character.
    int n = c < 0x80                 ? 1
            : c >= 0xC2 && c <= 0xDF ? 2
            : c >= 0xE0 && c <= 0xEF ? 3
            : c >= 0xF0 && c <= 0xF4 ? 4
                                     : 0;
    if (n == 0 || p + n > end) return nullptr;
    for (int i = 1; i < n; ++i) {
      if (((unsigned char)p[i] & 0xC0) != 0x80) return nullptr;
    }
    p += n;
  }
  return nullptr;
}

const char* JsonValue(const char* p, const char* end, int depth) {
  p = SkipBlanks(p, end);
  if (p >= end || depth > 8) return nullptr;
  if (*p == '"') return JsonString(p, end);
  if (*p == '{' || *p == '[') {
    const char close = *p == '{' ? '}' : ']';
    const bool object = *p == '{';
    p = SkipBlanks(p + 1, end);
    if (p < end && *p == close) return p + 1;
    for (;;) {
      if (object) {
        p = JsonString(SkipBlanks(p, end), end);
        if (p == nullptr) return nullptr;
        p = SkipBlanks(p, end);
        if (p >= end || *p != ':') return nullptr;
        ++p;
      }
      p = JsonValue(p, end, depth + 1);
      if (p == nullptr) return nullptr;
      p = SkipBlanks(p, end);
      if (p < end && *p == ',') {
        ++p;
        continue;
      }
      return p < end && *p == close ? p + 1 : nullptr;
    }
  }
  static const char* const kWords[] = {"true", "false", "null"};
  for (const char* word : kWords) {
    const size_t n = strlen(word);
    if ((size_t)(end - p) >= n && memcmp(p, word, n) == 0) return p + n;
  }
  const char* start = p;
  while (p < end && *p >= '0' && *p <= '9') ++p;
  return p > start ? p : nullptr;
}

// Checks an extraction path: names of something, between single slashes,
// none of them "..", empty, of periods and blanks only, with a character
// Windows forbids, or a device.
void CheckExtractPath(const char* path) {
  Require(path[0] != 0 && path[0] != '/', "an extraction path is empty or rooted");
  for (const char* p = path; *p != 0;) {
    const char* end = strchr(p, '/');
    const size_t n = end != nullptr ? (size_t)(end - p) : strlen(p);
    Require(n > 0, "an extraction path holds an empty name");
    bool only_dots_and_blanks = true;
    for (size_t i = 0; i < n; ++i) {
      Require(!IsForbiddenInName(p[i]) && p[i] != ':' && p[i] != '\\',
              "an extraction path holds a character Windows forbids");
      if (p[i] != '.' && p[i] != ' ') only_dots_and_blanks = false;
    }
    Require(!only_dots_and_blanks, "an extraction path holds a name of periods and blanks");
    Require(p[n - 1] != '.' && p[n - 1] != ' ', "an extraction path name ends in a period");
    Require(!IsDeviceName(p, n), "an extraction path names a device");
    if (end == nullptr) break;
    p = end + 1;
  }
}

// Checks what the printers make of `package`, whatever it holds.
void CheckPrinted(const PackageSettings* package, const PackageFault* fault, int rc,
                  unsigned code_page) {
  Printed message;
  PrintPackageFault(message.stream, "f.exe", package, fault, code_page);
  message.Close();
  if (rc != kLoadOk) {
    Require(message.size > 0 && message.text[message.size - 1] == '\n', "no line for a fault");
    return;
  }
  Printed lines, json;
  PrintPackageListing(lines.stream, "f.exe", package, code_page);
  PrintPackageJson(json.stream, package, code_page);
  lines.Close();
  json.Close();
  for (size_t i = 0; i < lines.size; ++i) {
    const unsigned char c = (unsigned char)lines.text[i];
    Require(c == '\n' || (c >= 0x20 && c != 0x7F), "a raw control character in the listing");
  }
  const char* end = JsonValue(json.text, json.text + json.size, 0);
  Require(end != nullptr && SkipBlanks(end, json.text + json.size) == json.text + json.size,
          "the JSON listing does not parse");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const unsigned kCodePages[] = {1252, 1251, 932, 936, 1255};
  const unsigned code_page = kCodePages[size % 5];

  MemoryReader plain_reader = {data, size, 0};
  const PackageSource plain_source = {ReadFromMemory, &plain_reader, AllocateLimited};
  static PackageSettings plain;
  memset(&plain, 0, sizeof(plain));
  const int plain_rc = ParsePackage(&plain_source, &plain);
  ReleasePackage(&plain);

  MemoryReader reader = {data, size, 0};
  const PackageSource source = {ReadFromMemory, &reader, AllocateLimited};
  static PackageSettings package;
  memset(&package, 0, sizeof(package));
  PackageFault fault;
  const int rc = ReadPackageData(&source, 0, size, &package, &fault);
  Require(rc == plain_rc, "the reader's result differs from ParsePackage's");
  Require((rc == kLoadOk) == (fault.kind == kFaultNone), "a fault for a whole package");
  Require((rc == kLoadNoPackage) == (fault.kind == kFaultNoPackage), "the magic misnamed");
  if (rc == kLoadBadCommands) {
    Require(fault.field == kFieldListLength || fault.field == kFieldCommands,
            "a fault of the command list named elsewhere");
  }
  if (rc == kLoadBadRecord) {
    Require(fault.field >= kFieldPresence && fault.field <= kFieldData,
            "a fault of the header or a record named elsewhere");
  }
  if (fault.kind == kFaultCut) Require(fault.at == size, "a cut named where the data do not end");
  if (fault.field >= kFieldNameLength && fault.field <= kFieldData) {
    Require(fault.file >= 0 && fault.file < package.file_count, "a fault of no record");
  }
  CheckPrinted(&package, &fault, rc, code_page);

  if (rc == kLoadOk) {
    PackageFault stream_fault;
    if (CheckPackageStreams(&package, &stream_fault) != 0) {
      Require(stream_fault.file >= 0 && stream_fault.file < package.file_count,
              "a stream fault of no record");
      CheckPrinted(&package, &stream_fault, kLoadBadRecord, code_page);
    }
    for (int32_t i = 0; i < package.file_count; ++i) {
      char path[kExtractPathSize];
      char part[kRefusedPartSize];
      if (ExtractPath(code_page, package.entries[i].name, path, sizeof(path), part, sizeof(part)) ==
          kExtractOk) {
        CheckExtractPath(path);
      }
    }
  }
  ReleasePackage(&package);
  return 0;
}
