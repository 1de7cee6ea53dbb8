/*
 * Runs the HEX reader against DecodeIntelHexFile on the same bytes; an accepted file must also
 * agree in FwBaseAddress.
 */
#include "firmware/IntelHexReader.h"
#include "fuzz/FirmwareReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return pel::fuzz::FeedReader<pel::IntelHexReader>(data, size, pel::fuzz::Figures::IntelHex,
                                                    pel::test::DecodeIntelHexFile);
}
