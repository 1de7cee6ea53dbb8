/*
 * Runs the binary reader against DecodeBinaryFile on the same bytes; image and size must agree,
 * the base address isn't compared.
 */
#include "firmware/BinaryImageReader.h"
#include "fuzz/FirmwareReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return pel::fuzz::FeedReader<pel::BinaryImageReader>(data, size, pel::fuzz::Figures::Binary,
                                                       pel::test::DecodeBinaryFile);
}
