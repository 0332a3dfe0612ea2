// The maker's list of packaged files: each file read whole and compressed
// with zlib in one call, then held in memory until the QUIBfile is written.
// Adding a file takes three steps, which the compress queue runs apart: the
// file is read (ReadPendingFile), compressed (CompressPendingFile, safe on
// any thread) and entered as the table's next entry (EnterPendingFile).
#ifndef QUIB_MAKER_FILE_TABLE_H_
#define QUIB_MAKER_FILE_TABLE_H_

#include <stdint.h>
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

// The one-shot compression that every file goes through: zlib's compress,
// or a stand-in with its contract in tests.
typedef int (*CompressFunction)(Bytef* dest, uLongf* dest_length, const Bytef* source,
                                uLong source_length);

// A file read whole and not yet entered. Owns `input` until it is
// compressed and `output` until it is entered or discarded.
struct PendingFile {
  char path[kPathFieldSize];      // as given to ReadPendingFile
  char out_path[kPathFieldSize];  // the output path in force
  size_t name_start;              // where in `path` the file name starts
  int32_t size;                   // the file's length
  unsigned char* input;           // `size` bytes of the file, or null once compressed
  unsigned char* output;          // `bound` bytes for the zlib stream
  uint64_t bound;                 // size + size / 100 + 12
  uLongf compressed_size;         // the stream's length, once compressed
  int compress_result;            // the compression's zlib result code
  int error;                      // errno of a failed open
};

// The files read before a file and not yet entered, which will be entries
// before it.
struct FilesAhead {
  int32_t count;
  int64_t bytes;    // their sizes
  int64_t bounds;   // their compression bounds: at least their compressed sizes
  int32_t largest;  // the largest of their sizes, 0 when there are none
};

// Why ReadPendingFile refused a file.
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

// Reads the file at `path` on `disk` (at most kPathFieldSize - 1
// characters) into `file`, to be
// stored as `out_path` followed by the part of `path` after its last
// backslash. Room is made in `table` for the files `ahead` and this one,
// and the limits are checked as if they were entered; where that depends on
// their compressed sizes, it returns kWaitForFilesAhead, to be called again
// once they are. Prints nothing; returns kFileRead, or why the file was
// refused, having released what it took.
int ReadPendingFile(FileTable* table, const FilesAhead* ahead, const MakerDisk* disk,
                    const char* path, const char* out_path, PendingFile* file);

// Prints AddFile's message for a refusal of ReadPendingFile, and on
// standard error the file tried and why: for a stored name too long only
// the latter; for a table that cannot grow, "Call to malloc() failed! -
// exiting!" and the end of the program with exit code 1.
void ReportReadFailure(const PendingFile* file, int result);

// Compresses `file` with `compress` into its output and releases its input.
// Touches nothing but `file`, so files may be compressed on other threads.
void CompressPendingFile(PendingFile* file, CompressFunction compress);

// Enters a compressed file as the table's next entry, which then owns its
// output. Returns 0; or 1 after printing why, with the output released.
int EnterPendingFile(FileTable* table, PendingFile* file);

// Releases what a file that will not be entered still holds.
void DiscardPendingFile(PendingFile* file);

// Reads, compresses and enters the file at `path` on `disk` at once, as the
// three steps above. Returns 0 when the entry was appended; 1 when the file
// was refused, after printing why, except for a stored name longer than
// kMaxNameLength - 1 characters, which is refused with nothing on standard
// output. When the array cannot grow it prints "Call to malloc() failed! -
// exiting!" and ends the program with exit code 1.
int AddFile(FileTable* table, const MakerDisk* disk, const char* path, const char* out_path);

}  // namespace quib

#endif  // QUIB_MAKER_FILE_TABLE_H_
