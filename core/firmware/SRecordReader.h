#pragma once
// Motorola S-record files (".mot"), read as one stream of characters that may
// arrive in pieces of any size: the state of a record carries over.

#include <cstddef>
#include <cstdint>
#include <string>

#include "firmware/FilePieces.h"
#include "firmware/FwFileFailure.h"
#include "firmware/FwImage.h"
#include "firmware/RecordLexer.h"

namespace pel {

class SRecordReader {
 public:
  // Clears the image to 0x00 and starts at offset 0.
  explicit SRecordReader(FwImage& fw);

  PieceResult Feed(const uint8_t* data, size_t length);
  // The end of the input. True when the file is whole and carried data;
  // FwOffset is then the end of the last data record, the loaded length.
  // Whole means: S9 was read (it ends the read), or the last record is S7 or
  // S8, or it is an S5 or S6 count record that counts every data record
  // (srec_cat ends its files so when it knows no start address).
  bool Finish();
  const FwFileFailure& Failure() const { return lexer_.Failure(); }

  // A record's byte count is kept in 8 bits as characters, (count + 1) * 2.
  static constexpr uint8_t kMaxCount = 126;

  // The S-record rules the lexer reads a record by.
  struct Rules {
    static constexpr size_t kHeadChars = 2;  // "S" and the type digit
    static constexpr size_t kMaxBytesAfterCount = kMaxCount;
    static bool HeadChar(size_t i, uint8_t c) { return i == 0 ? c == 'S' : c >= '0' && c <= '9'; }
    FwFileCause Count(const uint8_t* head, uint8_t count, size_t& after) const;
    RecordStep Record(const uint8_t* head, const uint8_t* bytes, size_t n, FwFileCause& why);

    FwImage& fw;
    uint32_t lastDataEnd = 0;
    uint32_t dataRecords = 0;
    bool endRecordLast = false;  // the last record read ends the file, see Finish
  };

 private:
  Rules rules_;
  RecordLexer<Rules> lexer_;
};

// Reads `path` into `fw`; true on success (FwOffset holds the loaded length).
bool ParseSRecord(const std::string& path, FwImage& fw);
// The same, with the reason of a refusal.
bool ParseSRecord(const std::string& path, FwImage& fw, FwFileFailure& why);

}  // namespace pel
