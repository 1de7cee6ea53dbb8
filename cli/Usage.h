#pragma once
// What `pellator-cli --help` prints: the global options, the commands of
// Commands.cpp and the environment, each from its own table. The man page
// and the bash completion are made from this text, so a row added here or to
// the command table reaches all three.

#include <cstdio>
#include <span>
#include <string_view>

namespace pel::cli {

struct GlobalOption {
  std::string_view name;   // "--port"
  std::string_view value;  // "NAME", empty for a flag
  std::string_view text;
};

struct EnvironmentVariable {
  std::string_view name;
  std::string_view text;
};

std::span<const GlobalOption> GlobalOptions();
std::span<const EnvironmentVariable> EnvironmentVariables();

void PrintUsage(FILE* out);

}  // namespace pel::cli
