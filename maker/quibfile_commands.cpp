#include "maker/quibfile_commands.h"

#include <errno.h>
#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include "maker/explain.h"
#include "maker/extract_paths.h"
#include "maker/package_check.h"
#include "maker/package_listing.h"
#include "maker/platform.h"
#include "maker/quibfile_reader.h"
#include "maker/text_encoding.h"

namespace quib {

namespace {

// The package of this run: one a process, as the maker's settings are.
PackageSettings g_package;

// Reads the QUIBfile `path` into g_package, all of it checked when
// `check_streams`. Returns 0; or 1 after reporting why not, on `report`
// for what is wrong with the file, on standard error for a file that
// cannot be opened.
int ReadPackage(const char* path, FILE* report, bool check_streams) {
  memset(&g_package, 0, sizeof(g_package));
  if (CheckPackageCodePage() != 0) return 1;
  PackageFault fault;
  const int rc = ReadQuibfile(path, &g_package, &fault);
  if (rc == kQuibfileCannotOpen) {
    const int error = errno;
    fflush(stdout);
    perror("Can't open QUIBfile");
    ExplainName("Tried the QUIBfile", path, ": %s\n", strerror(error));
    return 1;
  }
  if (rc == kQuibfileRead && (!check_streams || CheckPackageStreams(&g_package, &fault) == 0)) {
    return 0;
  }
  PrintPackageFault(report, path, &g_package, &fault, PackageCodePage());
  return 1;
}

// Writes `text`, UTF-8, with its control characters as \xNN.
void PrintEscapedUtf8(FILE* out, const char* text) {
  for (const unsigned char* p = (const unsigned char*)text; *p != 0; ++p) {
    if (*p < 0x20 || *p == 0x7F) {
      fprintf(out, "\\x%02X", *p);
    } else {
      fputc(*p, out);
    }
  }
}

// Starts the line that reports that file `index` of g_package is not
// extracted; the reason follows.
void NotExtracted(int32_t index) {
  fputs("Not extracted: ", stdout);
  PrintFileRef(stdout, &g_package, index, PackageCodePage());
  fputs(": ", stdout);
}

// Reports a stored name that ExtractPath refused with `refusal`, and the
// part of it that `part` holds.
void ReportRefusal(int32_t index, int refusal, const char* part) {
  NotExtracted(index);
  switch (refusal) {
    case kExtractNotText:
      printf("its stored name is not text of code page %u\n", PackageCodePage());
      return;
    case kExtractNoName:
      printf("its stored name names no file\n");
      return;
    case kExtractTooLong:
      printf("its stored name gives too long a path\n");
      return;
    default:
      break;
  }
  fputs("its stored name holds \"", stdout);
  PrintEscapedUtf8(stdout, part);
  fputs(refusal == kExtractParent      ? "\", the folder above\n"
        : refusal == kExtractEmptyName ? "\", a name that Windows leaves empty\n"
        : refusal == kExtractDevice    ? "\", the name of a Windows device\n"
                                       : "\", which Windows does not allow in a name\n",
        stdout);
}

// What an extracted file's inflated bytes go to.
struct FileSink {
  FILE* file;
  int error;  // the errno value of the first write that failed
};

// InflateSinkFn that writes to a FileSink.
int WriteToFile(void* context, const unsigned char* data, uint32_t n) {
  FileSink* sink = static_cast<FileSink*>(context);
  if (fwrite(data, 1, n, sink->file) == n) return 0;
  sink->error = WriteFailureReason(sink->file, errno);
  return 1;
}

// Writes file `index` of g_package below `root` at `relative`. Returns 0;
// or 1 after reporting why not.
int ExtractFile(const ExtractRoot* root, int32_t index, const char* relative, int replace) {
  const PackageEntry* entry = &g_package.entries[index];
  FILE* file = CreateExtractFile(root, relative, replace);
  if (file == nullptr) {
    const int error = errno;
    NotExtracted(index);
    if (error == EEXIST) {
      printf("\"%s\" is there already (--force replaces it)\n", relative);
    } else {
      printf("could not create \"%s\": %s\n", relative, strerror(error));
    }
    return 1;
  }
  FileSink sink = {file, 0};
  errno = 0;
  uint64_t written = 0;
  const int rc = InflateEntry(entry, WriteToFile, &sink, &written);
  if (sink.error == 0 && fflush(file) != 0) sink.error = WriteFailureReason(file, errno);
  if (rc != kStreamWhole && sink.error == 0) sink.error = EIO;
  if (fclose(file) != 0 && sink.error == 0) sink.error = errno != 0 ? errno : EIO;
  if (sink.error != 0) {
    RemoveExtractFile(root, relative);
    NotExtracted(index);
    printf("could not write \"%s\": %s\n", relative, strerror(sink.error));
    return 1;
  }
  fputs("Extracted ", stdout);
  PrintFileRef(stdout, &g_package, index, PackageCodePage());
  printf(" to \"%s\" (%" PRIu64 " bytes)\n", relative, written);
  return 0;
}

}  // namespace

int ListQuibfile(const char* path, int json) {
  FILE* report = json ? stderr : stdout;
  int rc = ReadPackage(path, report, false);
  if (rc == 0) {
    if (json) {
      PrintPackageJson(stdout, &g_package, PackageCodePage());
    } else {
      PrintPackageListing(stdout, path, &g_package, PackageCodePage());
    }
    if (fflush(stdout) != 0 || ferror(stdout)) {
      Explain("Could not write the listing: %s\n", strerror(errno));
      rc = 1;
    }
  }
  ReleasePackage(&g_package);
  return rc;
}

int VerifyQuibfile(const char* path) {
  const int rc = ReadPackage(path, stdout, true);
  if (rc == 0) {
    uint64_t total = 0;
    for (int32_t i = 0; i < g_package.file_count; ++i) {
      total += g_package.entries[i].uncompressed_size;
    }
    printf("\"%s\" is a whole QUIBfile: %" PRId32 " files, %" PRIu64 " bytes in all\n", path,
           g_package.file_count > 0 ? g_package.file_count : 0, total);
  }
  ReleasePackage(&g_package);
  return rc;
}

int ExtractQuibfile(const char* path, const char* dir, int replace) {
  if (ReadPackage(path, stdout, true) != 0) {
    ReleasePackage(&g_package);
    return 1;
  }
  ExtractRoot root;
  const int error = OpenExtractRoot(dir, &root);
  if (error != 0) {
    fflush(stdout);
    errno = error;
    perror("Can't create folder");
    ExplainName("Tried the folder", dir, ": %s\n", strerror(error));
    ReleasePackage(&g_package);
    return 1;
  }
  const int32_t count = g_package.file_count > 0 ? g_package.file_count : 0;
  int32_t failed = 0;
  for (int32_t i = 0; i < count; ++i) {
    char relative[kExtractPathSize];
    char part[kRefusedPartSize];
    const int refusal = ExtractPath(PackageCodePage(), g_package.entries[i].name, relative,
                                    sizeof(relative), part, sizeof(part));
    if (refusal != kExtractOk) {
      ReportRefusal(i, refusal, part);
      ++failed;
    } else {
      failed += ExtractFile(&root, i, relative, replace);
    }
  }
  if (failed == 0) {
    printf("Extracted %" PRId32 " files into \"%s\"\n", count, dir);
  } else {
    printf("Extracted %" PRId32 " of %" PRId32 " files into \"%s\"\n", count - failed, count, dir);
  }
  ReleasePackage(&g_package);
  return failed == 0 ? 0 : 1;
}

}  // namespace quib
