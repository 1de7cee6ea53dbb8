// Loads one firmware file as the FW Update page and `pellator-cli flash` do
// (the reader chosen by the extension, the image's figures and its checksum)
// and prints what it found: a whole process, so that fw_bench can time it
// against srec_cat reading the same file as a process of its own.
// Usage: fw_load FILE   (exit 0 when the file was read, 1 when it was refused)

#include <cstdio>
#include <memory>

#include "firmware/FwFileFailure.h"
#include "firmware/FwImage.h"
#include "firmware/ReadFwFile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fw_load FILE\n");
    return 2;
  }
  auto fw = std::make_unique<pel::FwImage>();
  pel::FwFileFailure why;
  if (!pel::ReadFwFile(argv[1], *fw, why)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], pel::DescribeFwFileFailure(why).c_str());
    return 1;
  }
  std::printf("image %u bytes, %u blocks, checksum 0x%02X\n",
              static_cast<unsigned>(fw->FwImageSize), static_cast<unsigned>(fw->FwBlockCount),
              static_cast<unsigned>(fw->FwChecksum));
  return 0;
}
