#pragma once
// One short line that says what a frame on the line is: a Modbus request or
// answer (slave, function, register and count or value, exception code), or
// a frame of the firmware loaders or the product-set service dialogue (its
// command letter or byte). The decoder sees one frame as it passed the port,
// with no knowledge of the dialogue around it, so it judges by shape; what it
// cannot place it calls by its length. A received piece that is too short or
// too long for the Modbus answer it starts is "length wrong"; a whole one
// whose check bytes do not match is "CRC bad".

#include <cstddef>
#include <cstdint>
#include <string>

#include "link/FrameObserver.h"

namespace pel {

std::string DecodeFrame(FrameDirection direction, const uint8_t* bytes, size_t length);

}  // namespace pel
