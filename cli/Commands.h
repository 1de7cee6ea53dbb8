#pragma once
// The commands of pellator-cli: one file each, listed in Commands.cpp.

#include <span>
#include <string_view>

#include "CliOptions.h"

namespace pel::cli {

struct Command {
  std::string_view name;
  std::string_view usage;  // arguments after the name
  std::string_view summary;
  int (*run)(CliOptions& options);
};

std::span<const Command> Commands();

int RunInfo(CliOptions& options);
int RunReadCmd(CliOptions& options);
int RunGridCmd(CliOptions& options);
int RunParam(CliOptions& options);
int RunAutoTest(CliOptions& options);
int RunProductSet(CliOptions& options);
int RunFlash(CliOptions& options);
int RunRecord(CliOptions& options);
int RunSnapshot(CliOptions& options);
int RunDiff(CliOptions& options);
int RunPorts(CliOptions& options);
int RunSite(CliOptions& options);
int RunScan(CliOptions& options);

}  // namespace pel::cli
