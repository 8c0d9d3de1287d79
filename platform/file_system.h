// Files and folders: the kernel32 file calls that the programs use, one to
// one, with Win32's flags, attributes and error numbers (win32_values.h).
// Paths are ANSI byte strings, handed on as they are. A failed call returns
// false, kInvalidHandle or the call's failure value and sets GetLastError().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32_values.h"

namespace platform {

// One entry of a folder search (WIN32_FIND_DATAA, the fields we use).
struct FindData {
  uint32_t attributes = 0;
  uint64_t size = 0;
  std::string name;  // the long name, without its folder
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // CreateFileA with no security attributes and no template.
  virtual Handle CreateFile(const std::string& path, uint32_t access,
                            uint32_t share, uint32_t disposition,
                            uint32_t flags_and_attributes) = 0;
  // ReadFile; at end of file it succeeds with *read == 0.
  virtual bool ReadFile(Handle file, void* buffer, uint32_t size,
                        uint32_t* read) = 0;
  virtual bool WriteFile(Handle file, const void* buffer, uint32_t size,
                         uint32_t* written) = 0;
  // SetFilePointer: moves from the start, the current position or the end
  // (|method|). With |high| null the distance is |distance|, signed; else
  // it is the signed 64-bit value whose high 32 bits are *high and whose
  // low 32 bits are |distance|, and *high receives the high 32 bits of the
  // new position. Returns the new position's low 32 bits, or
  // kInvalidSetFilePointer on failure; since that is also a valid low part,
  // it is a success when GetLastError() is kErrorSuccess. A position before
  // the start fails with kErrorNegativeSeek and moves nothing; one past the
  // end is allowed.
  virtual uint32_t SetFilePointer(Handle file, int32_t distance,
                                  int32_t* high, uint32_t method) = 0;
  virtual bool SetEndOfFile(Handle file) = 0;
  // GetFileSize: the size's low 32 bits, and its high 32 bits in *high
  // when |high| is not null; kInvalidFileSize on failure, which, with
  // |high|, is a success when GetLastError() is kErrorSuccess.
  virtual uint32_t GetFileSize(Handle file, uint32_t* high) = 0;
  virtual bool FlushFileBuffers(Handle file) = 0;
  virtual bool CloseHandle(Handle file) = 0;

  // FindFirstFileA / FindNextFileA / FindClose. Patterns take * and ? in
  // the last component, matched without regard to case.
  virtual Handle FindFirstFile(const std::string& pattern, FindData* found) = 0;
  virtual bool FindNextFile(Handle search, FindData* found) = 0;
  virtual bool FindClose(Handle search) = 0;

  virtual bool CopyFile(const std::string& from, const std::string& to,
                        bool fail_if_exists) = 0;
  virtual bool MoveFile(const std::string& from, const std::string& to) = 0;
  // MoveFileExA is looked up at run time (LoadLibraryA "KERNEL32.DLL",
  // GetProcAddress, FreeLibrary): false when the system does not offer it.
  virtual bool LookUpMoveFileEx() = 0;
  // Calls the looked-up MoveFileExA; fails with kErrorInvalidFunction when
  // the lookup did not find it.
  virtual bool MoveFileEx(const std::string& from, const std::string& to,
                          uint32_t flags) = 0;
  virtual bool DeleteFile(const std::string& path) = 0;
  // DeleteFile on each file of |paths|, in any order. Not a Win32 call: it
  // lets a system whose deletes wait on the disk (Linux, where a file
  // system may discard a file's blocks as it frees them) run them side by
  // side; elsewhere it is DeleteFile on each in turn. (*errors)[i] is
  // kErrorSuccess or the error of paths[i]. True when every file was
  // deleted; else false with the error of the first failure.
  virtual bool DeleteFiles(const std::vector<std::string>& paths,
                           std::vector<uint32_t>* errors);
  // CreateHardLinkA with no security attributes: |path| becomes a second
  // name of the existing file |existing|. A file system without links
  // fails with kErrorInvalidFunction; another volume with kErrorNotSameDevice.
  virtual bool CreateHardLink(const std::string& path,
                              const std::string& existing) = 0;
  // Makes the entries of the folder |path| (names made, renamed or removed
  // in it) durable on disk. Not a Win32 call: where the system keeps its
  // folder entries durable by itself (Windows, whose moves take
  // kMoveFileWriteThrough) it only checks that the folder exists.
  virtual bool FlushFolder(const std::string& path) = 0;
  // Makes durable at once the data written to each file of |files| (as a
  // FlushFileBuffers on it would) and the entries of each folder of
  // |folders| (as FlushFolder would). Not a Win32 call: it lets a system
  // that can flush a whole volume in one step (Linux) do that instead of
  // one flush per file and folder. Every path must exist, the folders as
  // folders; false with the error of the first failure.
  virtual bool FlushFilesAndFolders(const std::vector<std::string>& files,
                                    const std::vector<std::string>& folders) = 0;
  // CreateDirectoryA with default security: only the last folder is made.
  virtual bool CreateDirectory(const std::string& path) = 0;
  virtual bool RemoveDirectory(const std::string& path) = 0;
  virtual uint32_t GetFileAttributes(const std::string& path) = 0;
  // The path at which the existing file or folder |path| really lies, every
  // symbolic link and junction on the way resolved (GetFinalPathNameByHandleA
  // on a handle opened with kFileFlagBackupSemantics, so that folders open
  // too). Two final paths are only meant to be compared with each other.
  virtual bool GetFinalPathName(const std::string& path,
                                std::string* final_path) = 0;
  virtual bool SetFileAttributes(const std::string& path,
                                 uint32_t attributes) = 0;
  // GetCurrentDirectoryA: the length written without the terminator, or,
  // when the buffer is too small, the size needed with the terminator.
  virtual uint32_t GetCurrentDirectory(uint32_t size, char* buffer) = 0;
  // GetDiskFreeSpaceExA on the existing folder |path|: the bytes free to
  // this process on its volume, the volume's size and its free bytes in
  // all. Each pointer may be null.
  virtual bool GetDiskFreeSpaceEx(const std::string& path, uint64_t* free_to_caller,
                                  uint64_t* total, uint64_t* total_free) = 0;
  // Opens the file |path|, made when missing, as a lock that one handle
  // at a time holds, in this process or any other: while one holds it,
  // the call fails at once with kErrorSharingViolation. CloseHandle, or
  // the end of the holder, lets it go; the holder's CloseHandle also
  // removes the file. Not one Win32 call: on Windows CreateFileA without
  // sharing and with FILE_FLAG_DELETE_ON_CLOSE; on Linux an advisory lock
  // (flock) on the file, which the holder removes before it lets go, so
  // that a waiter whose file was removed meanwhile opens the path again.
  virtual Handle CreateLockFile(const std::string& path) = 0;
};

// The process-wide file system: the backend's, or what a test installed.
FileSystem& Files();
// Installs |files| for the whole process (nullptr restores the backend's)
// and returns what was installed before.
FileSystem* SetFiles(FileSystem* files);

}  // namespace platform
