// One answer in RxBuf for CheckAnswer. Input byte 0, when odd, asks for the
// right CRC behind the answer; the rest is the start of RxBuf (0xFF after it,
// as the poll cycle fills it). CheckAnswer must agree with the protocol's rule
// and never look past RxBuf: TxBuf is poisoned where the sanitizer runs.

#include "fuzz/ModbusAnswerFuzz.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "link/ModbusCodec.h"

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool withCrc = data[0] & 1;
  auto frame = std::make_unique<pel::FrameBuf>();
  uint8_t* rx = frame->RxBuf();
  std::fill(rx, rx + pel::FrameBuf::kRxSize, 0xFF);
  std::copy_n(data + 1, std::min<size_t>(size - 1, pel::FrameBuf::kRxSize), rx);
  if (withCrc) pel::fuzz::PutCrc(rx);

  const size_t covered = pel::fuzz::CoveredLength(rx);
  const uint16_t crc = pel::fuzz::BitwiseCrc(rx, covered);
  const bool expected =
      covered != 0 && rx[covered] == (crc & 0xFF) && rx[covered + 1] == (crc >> 8);

  ASAN_POISON_MEMORY_REGION(frame->TxBuf(), pel::FrameBuf::kTxSize);
  const bool accepted = pel::CheckAnswer(*frame);
  ASAN_UNPOISON_MEMORY_REGION(frame->TxBuf(), pel::FrameBuf::kTxSize);
  if (accepted != expected) std::abort();
  return 0;
}
