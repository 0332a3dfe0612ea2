#include "maker/disk.h"

#include <errno.h>
#include <stdio.h>

namespace quib {

bool TempFileName(const char* folder, unsigned number, char* temp, size_t cap) {
  return (size_t)snprintf(temp, cap, "%s~qb%04x.tmp", folder, number) < cap;
}

FILE* CreateFileBeside(const MakerDisk* disk, const char* path, char* temp, size_t cap) {
  char folder[kSystemPathSize];
  const int error = disk->folder_beside(disk->context, path, folder, sizeof(folder));
  if (error != 0) {
    errno = error;
    return nullptr;
  }
  // Names that an earlier run left behind, or another run holds, are
  // passed over.
  for (unsigned i = 0; i <= kLastTempNumber; ++i) {
    if (!TempFileName(folder, i, temp, cap)) {
      errno = ENAMETOOLONG;
      return nullptr;
    }
    FILE* f = disk->create_new(disk->context, temp);
    if (f != nullptr || errno != EEXIST) return f;
  }
  errno = EEXIST;
  return nullptr;
}

}  // namespace quib
