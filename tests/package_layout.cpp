// Prints where a field of the package lies in a QUIBfile of this build, in
// bytes from the start of the file, for the tests that are scripts:
//   package_layout package   the package data (the package offset)
//   package_layout name      Name, in a package with a default install
//                            directory
// Exit code 2 for any other argument.
#include <stdio.h>
#include <string.h>

#include "format/quib_format.h"

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "package") == 0) {
    printf("%u\n", quib::kPackageOffset);
    return 0;
  }
  if (argc == 2 && strcmp(argv[1], "name") == 0) {
    printf("%u\n", quib::kPackageOffset + quib::HeaderOffset(true) + quib::kNameOffset);
    return 0;
  }
  fprintf(stderr, "usage: package_layout package|name\n");
  return 2;
}
