#pragma once
// Intel HEX files (".hex"), read as one stream of characters that may arrive
// in pieces of any size. Addresses in these files count 16-bit words: each
// address is two image bytes, counted from the first data record's address.

#include <cstddef>
#include <cstdint>
#include <string>

#include "firmware/FilePieces.h"
#include "firmware/FwFileFailure.h"
#include "firmware/FwImage.h"
#include "firmware/RecordLexer.h"

namespace pel {

class IntelHexReader {
 public:
  // Clears the image to 0xFF, FwImageSize to 0 and FwBaseAddress to all ones.
  explicit IntelHexReader(FwImage& fw);

  PieceResult Feed(const uint8_t* data, size_t length);
  // The end of the input: true when the end-of-file record was read and some
  // data before it. FwImageSize is then the highest offset written + 1.
  bool Finish();
  const FwFileFailure& Failure() const { return lexer_.Failure(); }

  // The HEX rules the lexer reads a record by.
  struct Rules {
    static constexpr size_t kHeadChars = 1;  // ":"
    // Load address, type and checksum follow the count and its data bytes.
    static constexpr size_t kMaxBytesAfterCount = 255 + 4;
    static bool HeadChar(size_t, uint8_t c) { return c == ':'; }
    FwFileCause Count(const uint8_t* head, uint8_t count, size_t& after) const;
    RecordStep Record(const uint8_t* head, const uint8_t* bytes, size_t n, FwFileCause& why);

    FwImage& fw;
    uint32_t upperAddress = 0;
  };

 private:
  Rules rules_;
  RecordLexer<Rules> lexer_;
};

// Reads `path` into `fw`; true on success.
bool ParseIntelHex(const std::string& path, FwImage& fw);
// The same, with the reason of a refusal.
bool ParseIntelHex(const std::string& path, FwImage& fw, FwFileFailure& why);

}  // namespace pel
