/*
 * Turns the inverter's status answer into a TestStatus and that into texts for the page, the
 * report and the certificate. The step number selects the quantity, and with it the unit and scale
 * of the raw numbers. Nothing is kept between calls.
 */
#include "pages/AutoTestStatus.h"

#include "text/Format.h"

namespace pel {
namespace {

// Register k of the answer, high byte first, after the three bytes of address, function and byte
// count. For k = 4 these are bytes 11 and 12: 0x08 0xFC gives 2300.
uint16_t Word(const uint8_t* answer, int k) {
  return static_cast<uint16_t>(answer[3 + 2 * k] << 8 | answer[4 + 2 * k]);
}

}  // namespace

// State and step share the first register. The last word read ends at a[22] and no length is
// checked here, so the caller must hold a complete answer.
TestStatus DecodeTestStatus(const uint8_t* a) {
  TestStatus s;
  s.state = a[3];
  s.step = a[4];
  s.result = static_cast<uint8_t>(Word(a, 3) & 0xFF);
  s.limit = Word(a, 4);
  s.limitTime = Word(a, 5);
  s.test1 = Word(a, 6);
  s.test2 = Word(a, 7);
  s.trip = Word(a, 8);
  s.tripTime = Word(a, 9);
  return s;
}

StepKind KindOfStep(uint8_t step) {
  switch (step) {
    case 0:
      return StepKind::Waiting;
    case 1:
    case 2:
    case 5:
    case 6:
      return StepKind::Voltage;
    case 3:
    case 4:
    case 7:
    case 8:
      return StepKind::Frequency;
    default:
      return StepKind::Unknown;
  }
}

StepValueTexts FormatStepValues(const TestStatus& s) {
  StepValueTexts t;
  // Until the step has finished, trip stays empty.
  const bool finished = StepFinished(s.result);
  switch (KindOfStep(s.step)) {
    case StepKind::Waiting:
      break;
    case StepKind::Voltage:  // tenths of a volt
      t.limit = Format("%.1f V -- %d ms", s.limit * 0.1, s.limitTime);
      t.test = Format("%.1f V -- %.1f V", s.test1 * 0.1, s.test2 * 0.1);
      if (finished) t.trip = Format("%.1f V -- %d ms", s.trip * 0.1, s.tripTime);
      break;
    case StepKind::Frequency:  // hundredths of a hertz
      // A limit of 5150 with a time of 100 reads "51.50 Hz -- 100 ms".
      t.limit = Format("%.2f Hz -- %d ms", s.limit * 0.01, s.limitTime);
      t.test = Format("%.2f Hz -- %.2f Hz", s.test1 * 0.01, s.test2 * 0.01);
      if (finished) t.trip = Format("%.2f Hz -- %d ms", s.trip * 0.01, s.tripTime);
      break;
    case StepKind::Unknown:
      // A step this tool has no name for: its quantity and scale are unknown,
      // so the raw values are shown rather than a guess dressed up in units.
      t.limit = Format("%d -- %d ms", s.limit, s.limitTime);
      t.test = Format("%d -- %d", s.test1, s.test2);
      if (finished) t.trip = Format("%d -- %d ms", s.trip, s.tripTime);
      break;
  }
  return t;
}

std::string StepTitle(const Texts& texts, uint8_t step) {
  // A step past the end of the table gets its number as title.
  if (step < texts.sTestTitle.size()) return texts.sTestTitle[step];
  return Format("%d", step);
}

std::string StepCaption(const Texts& texts, const TestStatus& s) {
  std::string caption = StepTitle(texts, s.step);
  // Result codes up to kTestFail serve directly as indexes into sTestState; a higher code adds
  // nothing.
  if (s.result <= test_result::kTestFail) caption += texts.sTestState[s.result];
  return caption;
}

}  // namespace pel
