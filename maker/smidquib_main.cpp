// smidquib: turns a QUIBscript into a QUIBfile.
#include "maker/driver.h"

int main(int argc, char** argv) {
  return quib::RunMaker(argc, argv);
}
