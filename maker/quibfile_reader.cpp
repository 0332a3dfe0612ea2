#include "maker/quibfile_reader.h"

#include <errno.h>
#include <inttypes.h>
#include <stdlib.h>
#include <string.h>

#include "format/text_field.h"
#include "maker/package_text.h"
#include "maker/platform.h"

namespace quib {

namespace {

// The fewest bytes a file record takes: its name length, an empty name,
// both sizes and an empty stream.
const uint64_t kSmallestRecord = 12;

// Why an allocation was refused.
enum { kNotRefused = 0, kRefusedPastEnd, kRefusedNoMemory };

// What ParsePackage has read so far. It reads the fields in the order of
// the layout, each with one call of its source but for two runs of fields
// that it reads with one call: Name, Text, the silent flag and the number
// of files, and a record's two sizes. The tracker reads those runs field by
// field, so the count of its reads tells the field that it read last; it
// keeps the few values that tell the count of reads in the header and in
// the records, and what a failed check looked at.
struct Tracker {
  const PackageSource* inner;
  uint64_t size;      // bytes of package data, UINT64_MAX when not known
  uint64_t position;  // bytes read so far
  uint32_t reads;     // fields read so far
  uint64_t last_start;
  uint32_t last_asked, last_got;
  uint32_t last_value;     // the last 32-bit field read whole
  unsigned char presence;  // the byte in front of DefaultDir
  uint64_t records;        // the number of files, once read; 0 for none
  int refused;             // why the last allocation was refused
};

// The reading under way, for TrackedAllocate, which gets no context.
Tracker* g_tracker = nullptr;

// Reads the one field of `n` bytes into `dst` for `t`. Returns the bytes
// read.
uint32_t ReadOneField(Tracker* t, unsigned char* dst, uint32_t n) {
  ++t->reads;
  t->last_start = t->position;
  t->last_asked = n;
  uint32_t got = t->inner->read(t->inner->context, dst, n);
  if (got > n) got = n;
  t->last_got = got;
  t->position += got;
  if (t->reads == 2 && got == 1) t->presence = *dst;
  if (n == 4 && got == 4) memcpy(&t->last_value, dst, 4);
  return got;
}

// Reads in a file record, one for each field.
const uint32_t kRecordReads = 5;

// The widths of the fields that ParsePackage reads with one call: Name,
// Text, the silent flag and the number of files; a record's two sizes.
const uint32_t kHeaderFields[] = {kTextFieldSize, kTextFieldSize, kU32Size, kU32Size};
const uint32_t kSizeFields[] = {kU32Size, kU32Size};

// PackageReadFn over a Tracker: the two runs of fields that ParsePackage
// reads with one call field by field, up to the first that comes short.
uint32_t TrackedRead(void* context, void* dst, uint32_t n) {
  Tracker* t = static_cast<Tracker*>(context);
  unsigned char* const bytes = static_cast<unsigned char*>(dst);
  // The field that this read begins with: Name is the third or, behind
  // DefaultDir, the fourth; a record's compressed size its third field.
  const uint32_t next = t->reads + 1;
  const uint32_t header_reads = t->presence != 0 ? 7 : 6;
  const uint32_t* widths = nullptr;
  uint32_t fields = 0;
  if (next == header_reads - 3 && n == kHeaderSize) {
    widths = kHeaderFields;
    fields = 4;
  } else if (next > header_reads && (next - header_reads - 1) / kRecordReads < t->records &&
             (next - header_reads - 1) % kRecordReads == 2 && n == 2 * kU32Size) {
    widths = kSizeFields;
    fields = 2;
  }
  if (widths == nullptr) return ReadOneField(t, bytes, n);
  uint32_t got = 0;
  for (uint32_t i = 0; i < fields; ++i) {
    const uint32_t field = ReadOneField(t, bytes + got, widths[i]);
    got += field;
    if (field < widths[i]) break;
  }
  if (widths == kHeaderFields && got == kHeaderSize) {
    const int32_t count = (int32_t)t->last_value;
    t->records = count > 0 ? (uint64_t)count : 0;
  }
  return got;
}

// PackageAllocFn for the reading of g_tracker. The one zero-filled block
// is the array of file entries, for which each record takes at least
// kSmallestRecord bytes; every other block is a stream's, read in full
// right after. Neither can be read when the rest of the data is shorter,
// and a block of one byte is that of an empty stream too.
void* TrackedAllocate(uint32_t size, int zeroed) {
  Tracker* t = g_tracker;
  const uint64_t left = t->size - t->position;
  const uint64_t needs = zeroed ? (uint64_t)(size / sizeof(PackageEntry)) * kSmallestRecord : size;
  if (t->size != UINT64_MAX && needs > left && size > 1) {
    t->refused = kRefusedPastEnd;
    return nullptr;
  }
  void* block = t->inner->allocate(size, zeroed);
  t->refused = block == nullptr ? kRefusedNoMemory : kNotRefused;
  return block;
}

// 1 when the field of `size` bytes holds its terminating zero byte.
int IsTerminated(const char* field, size_t size) {
  return BoundedLength(field, size) < size;
}

// Fills `f` for a failed check of the header, which ParsePackage makes
// once it has read the number of files: a text without its zero byte, or
// an array of file entries that it could not allocate.
void NameHeaderFault(const Tracker* t, const PackageSettings* p, uint64_t base, PackageFault* f) {
  const uint64_t name = base + kMagicSize + 1 + (t->presence != 0 ? kPathFieldSize : 0);
  f->kind = kFaultUnterminated;
  if (!IsTerminated(p->default_dir, kPathFieldSize)) {
    f->field = kFieldDefaultDir;
    f->at = base + kMagicSize + 1;
    f->limit = kPathFieldSize;
  } else if (!IsTerminated(p->name, kTextFieldSize)) {
    f->field = kFieldName;
    f->at = name;
    f->limit = kTextFieldSize;
  } else if (!IsTerminated(p->text, kTextFieldSize)) {
    f->field = kFieldText;
    f->at = name + kTextFieldSize;
    f->limit = kTextFieldSize;
  } else {
    f->field = kFieldFileCount;
    f->value = (uint32_t)p->file_count;
    if (t->refused == kRefusedPastEnd) {
      f->kind = kFaultPastEnd;
      f->limit = t->size - t->position;
    } else if (t->refused == kRefusedNoMemory) {
      f->kind = kFaultNoMemory;
    } else {
      // An array whose size does not fit in 32 bits.
      f->kind = kFaultTooLarge;
      f->limit = 0xFFFFFFFFu / sizeof(PackageEntry);
    }
  }
}

// Fills `f` for the failure `rc` of ParsePackage, from what `t` saw.
void NameFault(const Tracker* t, const PackageSettings* p, int rc, uint64_t base, PackageFault* f) {
  memset(f, 0, sizeof(*f));
  if (rc == kLoadNoPackage) {
    f->kind = kFaultNoPackage;
    f->field = kFieldMagic;
    f->at = base;
    f->value = t->size == UINT64_MAX ? UINT64_MAX : base + t->size;
    return;
  }
  static const int kHeader[] = {kFieldMagic, kFieldPresence, kFieldDefaultDir, kFieldName,
                                kFieldText,  kFieldSilent,   kFieldFileCount};
  const uint32_t header_reads = t->presence != 0 ? 7 : 6;
  const uint64_t records = p->file_count > 0 ? (uint64_t)p->file_count : 0;
  if (t->reads <= header_reads) {
    // Without DefaultDir its read is not made.
    const uint32_t i = t->reads - 1;
    f->field = kHeader[t->presence == 0 && i >= 2 ? i + 1 : i];
  } else {
    const uint64_t r = t->reads - header_reads - 1;
    if (r / kRecordReads < records) {
      f->file = (int32_t)(r / kRecordReads);
      f->field = kFieldNameLength + (int)(r % kRecordReads);
    } else {
      f->field = r == records * kRecordReads ? kFieldListLength : kFieldCommands;
    }
  }
  if (t->last_got < t->last_asked) {
    f->kind = kFaultCut;
    f->at = base + t->position;
    return;
  }
  // The last read was whole: a check of what it read stopped the parse.
  f->at = base + t->last_start;
  switch (f->field) {
    case kFieldFileCount:
      NameHeaderFault(t, p, base, f);
      return;
    case kFieldNameLength:
      f->kind = kFaultTooLarge;
      f->value = t->last_value;
      f->limit = kMaxNameLength;
      return;
    case kFieldUncompressedSize:
      // The stream's block, which the allocator refused.
      f->field = kFieldCompressedSize;
      f->at = base + t->last_start - 4;
      f->value = p->entries[f->file].compressed_size;
      if (t->refused == kRefusedPastEnd) {
        f->kind = kFaultPastEnd;
        f->limit = t->size - t->position;
      } else {
        f->kind = kFaultNoMemory;
      }
      return;
    case kFieldListLength:
      f->kind = kFaultTooLarge;
      f->value = t->last_value;
      f->limit = kMaxCommandListLength;
      return;
    default:
      // The stored name and the command list: a field of full width.
      f->kind = kFaultUnterminated;
      f->limit = f->field == kFieldStoredName ? kPathFieldSize : kCommandListSize;
      return;
  }
}

// PackageReadFn over an open FILE.
uint32_t ReadFromFile(void* file, void* dst, uint32_t n) {
  return (uint32_t)fread(dst, 1, n, static_cast<FILE*>(file));
}

}  // namespace

int ReadPackageData(const PackageSource* source, uint64_t base, uint64_t size,
                    PackageSettings* package, PackageFault* fault) {
  Tracker tracker;
  memset(&tracker, 0, sizeof(tracker));
  tracker.inner = source;
  tracker.size = size;
  g_tracker = &tracker;
  const PackageSource tracked = {TrackedRead, &tracker, TrackedAllocate};
  const int rc = ParsePackage(&tracked, package);
  g_tracker = nullptr;
  memset(fault, 0, sizeof(*fault));
  if (rc != kLoadOk) NameFault(&tracker, package, rc, base, fault);
  return rc;
}

void* AllocatePackageBlock(uint32_t size, int zeroed) {
  return zeroed ? calloc(1, size) : malloc(size);
}

void ReleasePackage(PackageSettings* package) {
  if (package->entries != nullptr) {
    for (int32_t i = 0; i < package->file_count; ++i) free(package->entries[i].compressed_data);
    free(package->entries);
  }
  package->entries = nullptr;
  package->file_count = 0;
}

int ReadQuibfile(const char* path, PackageSettings* package, PackageFault* fault) {
  memset(fault, 0, sizeof(*fault));
  FILE* file = OpenQuibfile(path);
  if (file == nullptr) return kQuibfileCannotOpen;
  uint64_t file_size = 0;
  uint64_t size = UINT64_MAX;
  if (OpenFileSize(file, &file_size) == 0) {
    size = file_size > kPackageOffset ? file_size - kPackageOffset : 0;
  }
  const PackageSource source = {ReadFromFile, file, AllocatePackageBlock};
  int rc = kLoadNoPackage;
  if (fseek(file, (long)kPackageOffset, SEEK_SET) == 0) {
    rc = ReadPackageData(&source, kPackageOffset, size, package, fault);
  } else {
    fault->kind = kFaultNoPackage;
    fault->field = kFieldMagic;
    fault->at = kPackageOffset;
  }
  // The file's own size, also where it ends before the package offset.
  if (rc == kLoadNoPackage) fault->value = size == UINT64_MAX ? UINT64_MAX : file_size;
  if (rc != kLoadOk && ferror(file)) {
    fault->kind = kFaultReadError;
    fault->value = (uint64_t)errno;
  }
  fclose(file);
  return rc == kLoadOk ? kQuibfileRead : kQuibfileFaulty;
}

void PrintFileRef(FILE* out, const PackageSettings* package, int32_t index, unsigned code_page) {
  const char* name = package->entries[index].name;
  fprintf(out, "file %" PRId32 " (\"", index + 1);
  PrintPackageText(out, code_page, name, BoundedLength(name, kPathFieldSize), kTextPlain);
  fputs("\")", out);
}

// Writes the name of `f`'s field: "Name", "the data of file 3 ("a.txt")".
static void PrintField(FILE* out, const PackageSettings* package, const PackageFault* f,
                       unsigned code_page) {
  static const char* const kNames[] = {
      "",
      "the magic",
      "the byte in front of DefaultDir",
      "DefaultDir",
      "Name",
      "Text",
      "the silent flag",
      "the number of files",
      "the name length of ",
      "the stored name of ",
      "the compressed size of ",
      "the uncompressed size of ",
      "the data of ",
      "the command list's length",
      "the command list",
  };
  fputs(kNames[f->field], out);
  if (f->field < kFieldNameLength || f->field > kFieldData) return;
  // A name is shown once it has been read whole.
  if (f->field > kFieldStoredName) {
    PrintFileRef(out, package, f->file, code_page);
  } else {
    fprintf(out, "file %" PRId32, f->file + 1);
  }
}

void PrintPackageFault(FILE* out, const char* path, const PackageSettings* package,
                       const PackageFault* f, unsigned code_page) {
  switch (f->kind) {
    case kFaultNoPackage:
      if (f->value < f->at + kMagicSize) {
        fprintf(out,
                "\"%s\" is not a QUIBfile: it has %" PRIu64
                " bytes, too few for package data at byte %" PRIu64
                ", where this maker's QUIBfiles hold them\n",
                path, f->value, f->at);
      } else {
        fprintf(out,
                "\"%s\" is not a QUIBfile of this maker: it does not hold the magic \"%s\" at "
                "byte %" PRIu64 ", where this maker's QUIBfiles begin their package data\n",
                path, kMagic, f->at);
      }
      return;
    case kFaultNoMemory:
      fprintf(out, "Could not allocate memory to read \"%s\"\n", path);
      return;
    case kFaultStreamNoMemory:
      fprintf(out, "Could not allocate memory to inflate ");
      PrintFileRef(out, package, f->file, code_page);
      fprintf(out, " of \"%s\"\n", path);
      return;
    case kFaultReadError:
      fprintf(out, "Could not read \"%s\": %s\n", path, strerror((int)f->value));
      return;
    default:
      break;
  }
  fprintf(out, "\"%s\" is damaged: ", path);
  switch (f->kind) {
    case kFaultCut:
      fprintf(out, "it ends at byte %" PRIu64 ", inside ", f->at);
      PrintField(out, package, f, code_page);
      break;
    case kFaultPastEnd:
      PrintField(out, package, f, code_page);
      fprintf(out, " is %" PRIu64 ", more than the %" PRIu64 " bytes behind it can hold", f->value,
              f->limit);
      break;
    case kFaultTooLarge:
      PrintField(out, package, f, code_page);
      fprintf(out, " is %" PRIu64 ", more than %" PRIu64, f->value, f->limit);
      break;
    case kFaultUnterminated:
      PrintField(out, package, f, code_page);
      fprintf(out, " fills its %" PRIu64 " bytes without a zero byte to end it", f->limit);
      break;
    case kFaultStreamDamaged:
      fprintf(out, "the data of ");
      PrintFileRef(out, package, f->file, code_page);
      fprintf(out, " do not inflate");
      break;
    case kFaultStreamLonger:
      fprintf(out, "the data of ");
      PrintFileRef(out, package, f->file, code_page);
      fprintf(out, " inflate to more than its %" PRIu64 " bytes", f->limit);
      break;
    case kFaultStreamShorter:
      fprintf(out, "the data of ");
      PrintFileRef(out, package, f->file, code_page);
      fprintf(out, " inflate to %" PRIu64 " bytes, not its %" PRIu64, f->value, f->limit);
      break;
    default:
      break;
  }
  fputc('\n', out);
}

}  // namespace quib
