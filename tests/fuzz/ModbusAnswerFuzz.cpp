// One answer in RxBuf for WholeAnswer and CheckAnswer. Input byte 0, when
// odd, asks for the right CRC behind the answer; the rest is the start of
// RxBuf (0xFF after it, as the poll cycle fills it), and the bytes received.
// WholeAnswer must agree with the protocol's rule over the bytes received and
// never look past RxBuf: TxBuf is poisoned where
// the sanitizer runs. CheckAnswer must then accept it exactly when it also
// answers the read the answer's own bytes describe.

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
  size_t received = std::min<size_t>(size - 1, pel::FrameBuf::kRxSize);
  std::copy_n(data + 1, received, rx);
  if (withCrc) pel::fuzz::PutCrc(rx);

  const size_t covered = pel::fuzz::CoveredLength(rx);
  // A CRC put behind the answer arrived with it.
  if (withCrc && covered != 0) received = std::max(received, covered + 2);
  frame->RxLen = static_cast<uint8_t>(received);
  const uint16_t crc = pel::fuzz::BitwiseCrc(rx, covered);
  // Only bytes that arrived count, however well the 0xFF behind them fit.
  const bool expected = covered != 0 && covered + 2 <= received && rx[covered] == (crc & 0xFF) &&
                        rx[covered + 1] == (crc >> 8);

  ASAN_POISON_MEMORY_REGION(frame->TxBuf(), pel::FrameBuf::kTxSize);
  const bool whole = pel::WholeAnswer(*frame);
  ASAN_UNPOISON_MEMORY_REGION(frame->TxBuf(), pel::FrameBuf::kTxSize);
  if (whole != expected) std::abort();

  // The read of rx[2] / 2 registers from slave rx[0] with function rx[1].
  const uint8_t function = rx[1];
  pel::BuildRequest(*frame, rx[0], function, 0, static_cast<uint16_t>(rx[2] / 2));
  const bool read = function == 3 || function == 4;
  const bool fits = read ? rx[2] % 2 == 0 : function != 6 || std::equal(rx, rx + 6, frame->TxBuf());
  if (pel::CheckAnswer(*frame) != (expected && fits)) std::abort();
  return 0;
}
