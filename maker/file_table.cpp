#include "maker/file_table.h"

#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "format/text_field.h"
#include "maker/explain.h"
#include "maker/install_limit.h"
#include "maker/name_rules.h"
#include "maker/platform.h"

namespace quib {

// Makes room for `needed` entries, doubling the capacity. Returns false
// when the array cannot grow.
static bool GrowTable(FileTable* table, int64_t needed) {
  if (needed <= table->capacity) return true;
  const int32_t capacity = table->capacity == 0 ? kInitialTableCapacity : table->capacity * 2;
  void* grown =
      capacity > 0 ? realloc(table->entries, (size_t)capacity * sizeof(FileEntry)) : nullptr;
  if (grown == nullptr) return false;
  table->entries = static_cast<FileEntry*>(grown);
  table->capacity = capacity;
  return true;
}

// Compression bound of zlib's one-shot compress for `size` bytes; computed
// in 64 bits so that no 32-bit size can overflow it.
static uint64_t CompressionBound(int32_t size) {
  return (uint64_t)size + (uint64_t)size / 100 + 12;
}

// The length of the open file `in`, or -1 when it cannot be told as a
// long. The system tells it without moving the stream, which would read
// the file's last block on the reader's thread; a stream that the system
// cannot tell of (one held in memory) is asked by seeking to its end.
static long FileLength(FILE* in) {
  uint64_t size = 0;
  if (OpenFileSize(in, &size) == 0) return size <= (uint64_t)LONG_MAX ? (long)size : -1L;
  return fseek(in, 0, SEEK_END) == 0 ? ftell(in) : -1L;
}

int OpenPendingFile(FileTable* table, const FilesAhead* ahead, const MakerDisk* disk,
                    const char* path, const char* out_path, PendingFile* file) {
  SetField(file->path, sizeof(file->path), path);
  SetField(file->out_path, sizeof(file->out_path), out_path);
  file->name_start = DirectoryLength(file->path, "\\");
  file->in = nullptr;
  file->input = nullptr;
  file->input_kept = 0;
  file->output = nullptr;
  if (strlen(out_path) + strlen(file->path + file->name_start) + 1 > kMaxNameLength) {
    return kStoredNameTooLong;
  }

  // One entry for each file ahead of this one, and one for this one; the
  // array grows before the file is opened.
  if (!GrowTable(table, (int64_t)table->count + ahead->count + 1)) return kTableCannotGrow;

  FILE* in = disk->open_read(disk->context, path, kCodePageName);
  if (in == nullptr) {
    file->error = errno;
    return kCannotOpen;
  }
  // A size that cannot be told is one beyond what a 32-bit C library can
  // tell. Refused before it is read: a file larger than the installer can
  // hold is of no use, however well it compresses. The files ahead count
  // with their bounds; only when those do not fit does the test wait for
  // their compressed sizes.
  const long end = FileLength(in);
  const int64_t largest = end > ahead->largest ? end : ahead->largest;
  if (end < 0 || !FitsInstallLimit(table, ahead->bounds, largest)) {
    fclose(in);
    return end >= 0 && ahead->count > 0 ? kWaitForFilesAhead : kBeyondInstallLimit;
  }
  // The uncompressed total is 32-bit signed in the table.
  if ((int64_t)table->total_uncompressed + ahead->bytes + end > INT32_MAX) {
    fclose(in);
    return kTooLarge;
  }
  file->size = (int32_t)end;
  file->bound = CompressionBound(file->size);
  file->in = in;
  return kFileRead;
}

// The input block's first size; it doubles as larger files come, up to
// kKeptInputSize.
static const size_t kFirstInputCapacity = 64 * 1024;

// Makes the input block of `memory` hold at least `size` bytes, at most
// kKeptInputSize. Returns false when there is no memory for it.
static bool ReserveInput(CompressMemory* memory, int32_t size) {
  if (memory->input != nullptr && (size_t)size <= memory->input_capacity) return true;
  size_t capacity = memory->input_capacity == 0 ? kFirstInputCapacity : memory->input_capacity;
  while (capacity < (size_t)size) capacity *= 2;
  if (capacity > (size_t)kKeptInputSize) capacity = (size_t)kKeptInputSize;
  // What the block held is of no use to the next file: no copy.
  free(memory->input);
  memory->input = static_cast<unsigned char*>(malloc(capacity));
  memory->input_capacity = memory->input != nullptr ? capacity : 0;
  return memory->input != nullptr;
}

int LoadPendingFile(PendingFile* file, CompressMemory* memory) {
  if (file->size <= kKeptInputSize) {
    file->input = ReserveInput(memory, file->size) ? memory->input : nullptr;
    file->input_kept = file->input != nullptr;
  } else {
    file->input = static_cast<unsigned char*>(malloc((size_t)file->size));
  }
  file->output =
      file->bound <= SIZE_MAX ? static_cast<unsigned char*>(malloc((size_t)file->bound)) : nullptr;
  if (file->input == nullptr || file->output == nullptr) {
    DiscardPendingFile(file);
    return kNoMemory;
  }

  const bool read_whole = fseek(file->in, 0, SEEK_SET) == 0 &&
                          fread(file->input, 1, (size_t)file->size, file->in) == (size_t)file->size;
  fclose(file->in);
  file->in = nullptr;
  if (!read_whole) {
    // A read error, or a file that shrank while it was read: what would go
    // into the package is not the file.
    DiscardPendingFile(file);
    return kShortRead;
  }
  return kFileRead;
}

int ReadPendingFile(FileTable* table, const FilesAhead* ahead, const MakerDisk* disk,
                    const char* path, const char* out_path, PendingFile* file,
                    CompressMemory* memory) {
  const int opened = OpenPendingFile(table, ahead, disk, path, out_path, file);
  return opened == kFileRead ? LoadPendingFile(file, memory) : opened;
}

void ReportReadFailure(const PendingFile* file, int result) {
  switch (result) {
    case kTableCannotGrow:
      // Nothing sensible can follow.
      printf("Call to malloc() failed! - exiting!\n");
      exit(1);
    case kStoredNameTooLong:
      ExplainName("Tried the file", file->path,
                  ": its stored name \"%s%s\" would be longer than %u characters\n", file->out_path,
                  file->path + file->name_start, kMaxNameLength - 1);
      break;
    case kCannotOpen:
      errno = file->error;
      PrintError("AddFile");
      ExplainName("Tried the file", file->path, ": %s\n", strerror(file->error));
      break;
    case kBeyondInstallLimit:
      PrintInstallLimitRefusal(file->path);
      break;
    case kTooLarge:
      printf("AddFile: \"%s\" is too large for a QUIBfile\n", file->path);
      break;
    case kNoMemory:
      printf("AddFile: could not allocate memory\n");
      break;
    case kShortRead:
      printf("AddFile: could not read \"%s\"\n", file->path);
      break;
    default:
      break;
  }
}

void InitCompressMemory(CompressMemory* memory) {
  memset(memory, 0, sizeof(*memory));
}

void ReleaseCompressMemory(CompressMemory* memory) {
  for (int i = 0; i < kCompressMemoryBlocks; ++i) free(memory->blocks[i]);
  free(memory->input);
  InitCompressMemory(memory);
}

// zlib's allocator on a CompressMemory: a kept block of the size asked for
// that zlib does not hold, else a new one, kept when there is room. zlib
// takes no block as cleared, as malloc does not clear it either.
static voidpf TakeBlock(voidpf opaque, uInt items, uInt size) {
  CompressMemory* memory = static_cast<CompressMemory*>(opaque);
  if (size != 0 && items > SIZE_MAX / size) return Z_NULL;
  const size_t bytes = (size_t)items * size;
  int empty = -1;
  for (int i = 0; i < kCompressMemoryBlocks; ++i) {
    if (memory->blocks[i] == nullptr) {
      if (empty < 0) empty = i;
    } else if (!memory->in_use[i] && memory->sizes[i] == bytes) {
      memory->in_use[i] = 1;
      return memory->blocks[i];
    }
  }
  void* block = malloc(bytes > 0 ? bytes : 1);
  if (block != nullptr && empty >= 0) {
    memory->blocks[empty] = block;
    memory->sizes[empty] = bytes;
    memory->in_use[empty] = 1;
  }
  return block;
}

// zlib's release of a block: a kept one waits for the next stream, any
// other is freed.
static void GiveBlock(voidpf opaque, voidpf block) {
  CompressMemory* memory = static_cast<CompressMemory*>(opaque);
  for (int i = 0; i < kCompressMemoryBlocks; ++i) {
    if (memory->blocks[i] == block) {
      memory->in_use[i] = 0;
      return;
    }
  }
  free(block);
}

int CompressWithMemory(CompressMemory* memory, Bytef* dest, uLongf* dest_length,
                       const Bytef* source, uLong source_length) {
  // As compress does it: the whole input and the whole room at once, to
  // the end of the stream. Lengths beyond zlib's counters are refused.
  if ((uLong)(uInt)source_length != source_length || (uLongf)(uInt)*dest_length != *dest_length) {
    return Z_BUF_ERROR;
  }
  z_stream stream;
  memset(&stream, 0, sizeof(stream));
  stream.zalloc = TakeBlock;
  stream.zfree = GiveBlock;
  stream.opaque = memory;
  int result = deflateInit(&stream, Z_DEFAULT_COMPRESSION);
  if (result != Z_OK) return result;
  stream.next_in = const_cast<Bytef*>(source);
  stream.avail_in = (uInt)source_length;
  stream.next_out = dest;
  stream.avail_out = (uInt)*dest_length;
  result = deflate(&stream, Z_FINISH);
  *dest_length = stream.total_out;
  deflateEnd(&stream);
  return result == Z_STREAM_END ? Z_OK : result == Z_OK ? Z_BUF_ERROR : result;
}

void CompressPendingFile(PendingFile* file, CompressFunction compress, CompressMemory* memory) {
  file->compressed_size = (uLongf)file->bound;
  file->compress_result =
      compress(memory, file->output, &file->compressed_size, file->input, (uLong)file->size);
  if (!file->input_kept) free(file->input);
  file->input = nullptr;
  file->input_kept = 0;
}

int EnterPendingFile(FileTable* table, PendingFile* file) {
  if (file->compress_result != Z_OK) {
    DiscardPendingFile(file);
    printf("AddFile: could not allocate memory\n");
    return 1;
  }
  if (CheckInstallLimit(table, file->path, (int64_t)file->compressed_size, file->size) != 0) {
    DiscardPendingFile(file);
    return 1;
  }
  FileEntry* entry = &table->entries[table->count];
  entry->data = file->output;
  file->output = nullptr;
  entry->compressed_size = (int32_t)file->compressed_size;
  entry->uncompressed_size = file->size;
  SetField(entry->out_path, sizeof(entry->out_path), file->out_path);
  SetField(entry->file_name, sizeof(entry->file_name), file->path + file->name_start);
  table->total_compressed += entry->compressed_size;
  table->total_uncompressed += file->size;
  if (file->size > table->largest_uncompressed) table->largest_uncompressed = file->size;
  table->count++;
  return 0;
}

void DiscardPendingFile(PendingFile* file) {
  if (file->in != nullptr) fclose(file->in);
  file->in = nullptr;
  if (!file->input_kept) free(file->input);
  free(file->output);
  file->input = nullptr;
  file->input_kept = 0;
  file->output = nullptr;
}

}  // namespace quib
