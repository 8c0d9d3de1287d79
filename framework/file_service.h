// The process-wide file service through which the resource file code tests,
// creates, deletes and opens files by path, and the handle of an open file.
// Paths are NUL-terminated ANSI code page text of at most 259 characters,
// handed to the system unchanged; longer paths (and null) fail.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/rz_file2.h"

// An open file: made by FileService::OpenFile, destroyed by CloseFile.
class FileHandle {
 public:
  // Reads at the file's own position (not limited to |length|); returns
  // the bytes read and counts them into |position|.
  uint32_t Read(void* destination, uint32_t count);
  // Writes at the file's own position; returns the bytes written (0 on a
  // handle opened for reading) and raises |length| when |position| passes
  // it.
  uint32_t Write(const void* source, uint32_t count);
  // Moves to |position| from the start, after flushing a writable handle.
  // Fails for positions below 0 or beyond |length|; |position| then stays.
  bool SeekTo(int32_t position);
  // Sets the file's length; |length| follows on success. |position| stays,
  // although the file's own position is then at the new end.
  bool SetLength(int32_t new_length);
  // False when bytes could not be written.
  bool Flush();

  // The path as opened, with every "/" turned into "\" and every other byte
  // lowered with the standard library's tolower (current locale).
  std::string name;
  // The file's length as this handle knows it.
  int32_t length = 0;
  // The handle's position counter, 0 at open.
  int32_t position = 0;
  const bool writable;

 private:
  friend class FileService;
  FileHandle(std::string name, std::unique_ptr<cRZFile2> file, bool writable);

  const std::unique_ptr<cRZFile2> file_;
};

class FileService {
 public:
  // Opens an existing file for reading, or for reading and writing; others
  // may read it meanwhile. Null when it cannot be opened so.
  FileHandle* OpenFile(const char* path, bool for_write);
  // Closes the file and frees the handle. Null is ignored.
  void CloseFile(FileHandle* handle);
  // Creates the file, or cuts an existing one to length 0.
  bool CreateEmptyFile(const char* path);
  bool RemoveFile(const char* path);
  // True for an existing file or folder.
  bool FileExists(const char* path);
  // Whether the file opens for writing. A missing file is created to find
  // out, and deleted again.
  bool CanWriteFile(const char* path);
};

// The one file service of the process.
FileService& GetFileService();
