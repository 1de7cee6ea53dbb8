#pragma once
// The short service frames with which older inverters take their serial number
// and model code. They are written to the line as they stand: no address,
// function code or CRC. Answers are read without a check.

#include <cstddef>
#include <cstdint>
#include <string>

#include "link/FrameBuf.h"

namespace pel {

namespace service {
constexpr size_t kWriteSerialLength = 23;
constexpr size_t kReadLength = 8;
constexpr size_t kWriteModelLength = 13;
constexpr size_t kAckOffset = 6;         // "O" in an acknowledgement
constexpr size_t kSerialOffset = 6;      // bytes 6..15 of the serial read answer
constexpr size_t kModelWordOffset = 21;  // bytes 21, 22 of the model read answer: word 1
}  // namespace service

// Each builder leaves its frame in TxBuf and sets TxLen to its length.
void BuildWriteSerial(FrameBuf& frame, const std::string& serial10);
void BuildReadSerial(FrameBuf& frame);
void BuildWriteModelWord(FrameBuf& frame, int word, uint16_t value);  // word 0 or 1
void BuildReadModel(FrameBuf& frame);

bool ServiceAcknowledged(const FrameBuf& frame);
std::string ServiceSerialAnswer(const FrameBuf& frame);  // the ten bytes as they came
uint16_t ServiceModelWordAnswer(const FrameBuf& frame);

}  // namespace pel
