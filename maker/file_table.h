// The maker's list of packaged files: each file read whole and compressed
// with zlib in one call, then held in memory until the QUIBfile is written.
// Adding a file takes four steps, which the compress queue runs apart: the
// file is opened and judged by its size (OpenPendingFile), read
// (LoadPendingFile) and compressed (CompressPendingFile), both safe on any
// thread, and entered as the table's next entry (EnterPendingFile).
#ifndef QUIB_MAKER_FILE_TABLE_H_
#define QUIB_MAKER_FILE_TABLE_H_

#include <stdint.h>
#include <stdio.h>
#include <zlib.h>

#include "format/quib_format.h"
#include "maker/disk.h"

namespace quib {

// One added file. Owns `data` (a malloc block of at least `compressed_size`
// bytes) until WritePackage has written and freed it.
struct FileEntry {
  char out_path[kPathFieldSize];
  char file_name[kPathFieldSize];
  int32_t uncompressed_size;
  int32_t compressed_size;
  unsigned char* data;
};

// The files of one run, in the order they were added.
struct FileTable {
  FileEntry* entries;  // malloc'd array of `capacity` entries, or null
  int32_t count;
  int32_t capacity;
  int32_t total_compressed;
  int32_t total_uncompressed;
  int32_t largest_uncompressed;  // of all entries; 0 while there are none
};

// Capacity of the entries array when it is first allocated; it doubles after.
const int32_t kInitialTableCapacity = 32;

// Most blocks that a CompressMemory keeps: zlib's state for one stream
// takes five.
const int kCompressMemoryBlocks = 8;

// Files of up to this many bytes are read into the input block that a
// CompressMemory keeps; a larger file into a block of its own, released once
// the file is compressed, so that no thread holds a large block for good.
const int32_t kKeptInputSize = 1 << 20;

// The memory that one thread reads and compresses files in, kept from one
// file to the next, so that a file takes no fresh memory from the system
// and gives none back but for its zlib stream: zlib asks for the same blocks
// for every stream, and small files are read into one block. Belongs to one
// thread at a time.
struct CompressMemory {
  void* blocks[kCompressMemoryBlocks];  // zlib's, malloc'd, or null
  size_t sizes[kCompressMemoryBlocks];  // of each block
  int in_use[kCompressMemoryBlocks];    // whether zlib holds the block now
  unsigned char* input;                 // malloc'd block for small files, or null
  size_t input_capacity;                // its size, at most kKeptInputSize
};

// Makes `memory` empty.
void InitCompressMemory(CompressMemory* memory);

// Releases the blocks that `memory` keeps; none may be in use.
void ReleaseCompressMemory(CompressMemory* memory);

// zlib's one-shot compress at the default level, with the same result and
// the same bytes, its state in blocks of `memory`: compresses
// `source_length` bytes of `source` into `dest`, which holds
// `*dest_length` bytes, and sets `*dest_length` to the stream's length.
// Returns Z_OK, Z_MEM_ERROR or Z_BUF_ERROR.
int CompressWithMemory(CompressMemory* memory, Bytef* dest, uLongf* dest_length,
                       const Bytef* source, uLong source_length);

// The one-shot compression that every file goes through: CompressWithMemory,
// or a stand-in with its contract in tests.
typedef int (*CompressFunction)(CompressMemory* memory, Bytef* dest, uLongf* dest_length,
                                const Bytef* source, uLong source_length);

// A file opened or read whole and not yet entered. Owns `in` until it is
// read, `input` until it is compressed (unless it is a CompressMemory's
// block) and `output` until it is entered; DiscardPendingFile releases
// whichever it still owns.
struct PendingFile {
  char path[kPathFieldSize];      // as given to OpenPendingFile
  char out_path[kPathFieldSize];  // the output path in force
  size_t name_start;              // where in `path` the file name starts
  int32_t size;                   // the file's length
  FILE* in;                       // the open file, or null once read
  unsigned char* input;           // `size` bytes of the file, or null once compressed
  int input_kept;                 // `input` is the block of a CompressMemory
  unsigned char* output;          // `bound` bytes for the zlib stream
  uint64_t bound;                 // size + size / 100 + 12
  uLongf compressed_size;         // the stream's length, once compressed
  int compress_result;            // the compression's zlib result code
  int error;                      // errno of a failed open
};

// The files opened before a file and not yet entered, which will be entries
// before it.
struct FilesAhead {
  int32_t count;
  int64_t bytes;    // their sizes
  int64_t bounds;   // their compression bounds: at least their compressed sizes
  int32_t largest;  // the largest of their sizes, 0 when there are none
};

// Why OpenPendingFile, LoadPendingFile or ReadPendingFile refused a file.
enum ReadResult {
  kFileRead = 0,
  kStoredNameTooLong,  // nothing printed on standard output
  kTableCannotGrow,    // the program must end
  kCannotOpen,
  kBeyondInstallLimit,
  kTooLarge,
  kNoMemory,
  kShortRead,
  kWaitForFilesAhead,  // undecided until the files ahead are entered; nothing printed
};

// Opens the file at `path` on `disk` (at most kPathFieldSize - 1
// characters) as `file`, to be stored as `out_path` followed by the part of
// `path` after its last backslash, and takes its size. Room is made in
// `table` for the files `ahead` and this one, and the limits are checked as
// if they were entered; where that depends on their compressed sizes, it
// returns kWaitForFilesAhead, to be called again once they are. Prints
// nothing; returns kFileRead with the file open, or why the file was
// refused, having released what it took.
int OpenPendingFile(FileTable* table, const FilesAhead* ahead, const MakerDisk* disk,
                    const char* path, const char* out_path, PendingFile* file);

// Reads the file that OpenPendingFile opened whole into `file`'s input, the
// input block of `memory` for a file of up to kKeptInputSize bytes, makes
// room for its zlib stream, and closes it. Touches nothing but `file` and
// `memory`, so files may be read on other threads, each with a memory of its
// own, which must last until the file is compressed. Prints nothing;
// returns kFileRead, kNoMemory or kShortRead, having released on failure
// what it took.
int LoadPendingFile(PendingFile* file, CompressMemory* memory);

// OpenPendingFile and LoadPendingFile in one.
int ReadPendingFile(FileTable* table, const FilesAhead* ahead, const MakerDisk* disk,
                    const char* path, const char* out_path, PendingFile* file,
                    CompressMemory* memory);

// Prints AddFile's message for a refusal of the steps above, and on
// standard error the file tried and why: for a stored name too long only
// the latter; for a table that cannot grow, "Call to malloc() failed! -
// exiting!" and the end of the program with exit code 1.
void ReportReadFailure(const PendingFile* file, int result);

// Compresses `file` with `compress`, its state in `memory`, into its output
// and releases its input, or gives it back to the memory it came from.
// Touches nothing but `file` and `memory`, so files may be compressed on
// other threads, each with a memory of its own.
void CompressPendingFile(PendingFile* file, CompressFunction compress, CompressMemory* memory);

// Enters a compressed file as the table's next entry, which then owns its
// output. Returns 0; or 1 after printing why, with the output released.
int EnterPendingFile(FileTable* table, PendingFile* file);

// Releases what a file that will not be entered still holds.
void DiscardPendingFile(PendingFile* file);

}  // namespace quib

#endif  // QUIB_MAKER_FILE_TABLE_H_
