/*
 * Gives a test its own directory for as long as the object lives: the constructor creates it, the
 * destructor deletes the whole tree, and copying is deleted so that two objects never remove the
 * same path.
 */
#pragma once
// A fresh, empty program directory for one test, removed afterwards.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace pel::test {

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("pellator-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    // The error_code overload reports a failed removal instead of throwing, since an exception
    // leaving a destructor would end the test program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  void Write(const std::string& name, const std::string& content) const {
    // The temporary stream closes at the end of this statement, so a following Read sees the
    // content.
    std::ofstream(path_ / name, std::ios::binary) << content;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

 private:
  std::filesystem::path path_;
};

}  // namespace pel::test
