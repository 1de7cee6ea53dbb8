#pragma once
// The record's page as an A4 PDF at a fixed resolution, whatever printer the
// desktop has: the same page on every machine, its fonts embedded.

#include <memory>
#include <string>

#include "ui/Surface.h"

namespace pel {

constexpr int kPdfDpi = 600;

// A page surface that writes `path` when its job ends; the file replaces an
// older one only once it is whole. Null, with the reason, when the file
// cannot be created.
std::unique_ptr<Surface> MakePdfPage(const std::string& path, std::string& reason);

}  // namespace pel
