/*
 * Hands each fuzz input to the shared reader check, with the S-record reader and test decoder.
 */
#include "firmware/SRecordReader.h"
#include "fuzz/FirmwareReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return pel::fuzz::FeedReader<pel::SRecordReader>(data, size, pel::fuzz::Figures::SRecord,
                                                   pel::test::DecodeSRecordFile);
}
