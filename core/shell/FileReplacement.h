#pragma once
// The two steps of replacing a file so that a crash or a power loss leaves
// either the old file or the new one whole: write the new bytes to a file
// beside it and make them durable, then rename that file over the old one in
// one step. Each system has its own calls for both; the reasons come back as
// errno values, so that every failure reads in the same words.

#include <string>

namespace pel {

// Creates (or truncates) `path`, writes all of `content` and flushes it to
// the disk. False with `error` set when any of it failed.
bool WriteFileDurably(const std::string& path, const std::string& content, int& error);

// Renames `from` over `to` in one step, replacing `to` when it exists (on
// Windows through the call that replaces and waits for the disk, never a
// delete and a rename). False with `error` set when it failed.
bool RenameOver(const std::string& from, const std::string& to, int& error);

// Makes a finished rename in `path`'s folder durable where the system can
// sync a folder; a no-op where it cannot (Windows: the rename above waits
// for the disk itself).
void SyncFolderOf(const std::string& path);

}  // namespace pel
