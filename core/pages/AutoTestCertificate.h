#pragma once
// The self-test certificate: one A4 portrait page with the inverter, the
// start of the run, a table of the grid code's eight steps (threshold and its
// time, the two test values, trip value and time, verdict) and the overall
// verdict, in the window's language. Drawn through a surface, so the PDF, a
// printer and a test's recorder get the same page.

#include <string>

#include "pages/AutoTestRun.h"
#include "text/Texts.h"
#include "ui/Surface.h"

namespace pel {

// A run that has a certificate: the inverter was identified and the run
// ended with a verdict.
inline bool HasCertificate(const AutoTestRun& run) {
  return run.identified && !run.verdict.empty();
}

// The job's name: the report's name for this inverter.
std::string CertificateJobName(const Texts& texts, const AutoTestRun& run);

// Draws the page as one job. False when the surface could not start or
// finish the job.
bool DrawAutoTestCertificate(Surface& surface, const Texts& texts, const AutoTestRun& run);

}  // namespace pel
