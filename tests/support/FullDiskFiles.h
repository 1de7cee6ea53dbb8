#pragma once
// A disk that fills up, made in the file layer, so that it runs on every
// system: files open on the real disk, and once `room` more bytes have gone
// through this layer a write puts what still fits into the file and fails with
// ENOSPC, as a write to a full disk does. Until Fill is called there is room.

#include <cerrno>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>

#include "text/FileLayer.h"

namespace pel::test {

class FullDiskFiles : public FileLayer {
 public:
  // From now on the disk takes `room` bytes more.
  void Fill(size_t room) { room_ = room; }

  std::unique_ptr<AppendedFile> OpenToAppend(const std::string& path, int& error) override {
    std::unique_ptr<AppendedFile> file = SystemFileLayer().OpenToAppend(path, error);
    if (!file) return nullptr;
    return std::make_unique<File>(std::move(file), room_);
  }

 private:
  class File final : public AppendedFile {
   public:
    File(std::unique_ptr<AppendedFile> file, size_t& room) : file_(std::move(file)), room_(room) {}
    bool Write(const char* bytes, size_t size, int& error) override {
      const size_t fits = std::min(size, room_);
      room_ -= fits;
      if (!file_->Write(bytes, fits, error)) return false;
      if (fits == size) return true;
      // What fitted reaches the file, as on a full disk.
      file_->Flush(error);
      error = ENOSPC;
      return false;
    }
    bool Flush(int& error) override { return file_->Flush(error); }
    bool Close(int& error) override { return file_->Close(error); }

   private:
    std::unique_ptr<AppendedFile> file_;
    size_t& room_;
  };

  size_t room_ = std::numeric_limits<size_t>::max();
};

}  // namespace pel::test
