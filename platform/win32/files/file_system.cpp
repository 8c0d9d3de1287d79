// Files and folders through kernel32, one call each.
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform {
namespace {

HANDLE ToNative(Handle handle) { return reinterpret_cast<HANDLE>(handle); }
Handle FromNative(HANDLE handle) { return reinterpret_cast<Handle>(handle); }

void CopyFound(const WIN32_FIND_DATAA& data, FindData* found) {
  found->attributes = data.dwFileAttributes;
  found->size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) |
                data.nFileSizeLow;
  found->name = data.cFileName;
}

using MoveFileExFunction = BOOL(WINAPI*)(LPCSTR, LPCSTR, DWORD);
using FinalPathFunction = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);

// GetFinalPathNameByHandleA, looked up at run time: systems older than it
// have no symbolic links, and there a path is its own final path.
FinalPathFunction FinalPathCall() {
  HMODULE kernel = ::GetModuleHandleA("KERNEL32.DLL");
  if (kernel == nullptr) return nullptr;
  return reinterpret_cast<FinalPathFunction>(reinterpret_cast<void*>(
      ::GetProcAddress(kernel, "GetFinalPathNameByHandleA")));
}

class Win32FileSystem final : public FileSystem {
 public:
  Handle CreateFile(const std::string& path, uint32_t access, uint32_t share,
                    uint32_t disposition,
                    uint32_t flags_and_attributes) override {
    return FromNative(::CreateFileA(path.c_str(), access, share, nullptr,
                                    disposition, flags_and_attributes,
                                    nullptr));
  }

  bool ReadFile(Handle file, void* buffer, uint32_t size,
                uint32_t* read) override {
    DWORD done = 0;
    const BOOL ok = ::ReadFile(ToNative(file), buffer, size, &done, nullptr);
    if (read != nullptr) *read = done;
    return ok != FALSE;
  }

  bool WriteFile(Handle file, const void* buffer, uint32_t size,
                 uint32_t* written) override {
    DWORD done = 0;
    const BOOL ok = ::WriteFile(ToNative(file), buffer, size, &done, nullptr);
    if (written != nullptr) *written = done;
    return ok != FALSE;
  }

  uint32_t SetFilePointer(Handle file, int32_t distance, int32_t* high,
                          uint32_t method) override {
    if (high == nullptr) {
      return ::SetFilePointer(ToNative(file), distance, nullptr, method);
    }
    LONG native_high = *high;
    const DWORD low =
        ::SetFilePointer(ToNative(file), distance, &native_high, method);
    *high = native_high;
    return low;
  }

  bool SetEndOfFile(Handle file) override {
    return ::SetEndOfFile(ToNative(file)) != FALSE;
  }

  uint32_t GetFileSize(Handle file, uint32_t* high) override {
    if (high == nullptr) return ::GetFileSize(ToNative(file), nullptr);
    DWORD native_high = *high;
    const DWORD low = ::GetFileSize(ToNative(file), &native_high);
    *high = native_high;
    return low;
  }

  bool FlushFileBuffers(Handle file) override {
    return ::FlushFileBuffers(ToNative(file)) != FALSE;
  }

  bool CloseHandle(Handle file) override {
    return ::CloseHandle(ToNative(file)) != FALSE;
  }

  Handle FindFirstFile(const std::string& pattern, FindData* found) override {
    WIN32_FIND_DATAA data;
    HANDLE search = ::FindFirstFileA(pattern.c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) CopyFound(data, found);
    return FromNative(search);
  }

  bool FindNextFile(Handle search, FindData* found) override {
    WIN32_FIND_DATAA data;
    if (!::FindNextFileA(ToNative(search), &data)) return false;
    CopyFound(data, found);
    return true;
  }

  bool FindClose(Handle search) override {
    return ::FindClose(ToNative(search)) != FALSE;
  }

  bool CopyFile(const std::string& from, const std::string& to,
                bool fail_if_exists) override {
    return ::CopyFileA(from.c_str(), to.c_str(), fail_if_exists) != FALSE;
  }

  bool MoveFile(const std::string& from, const std::string& to) override {
    return ::MoveFileA(from.c_str(), to.c_str()) != FALSE;
  }

  bool LookUpMoveFileEx() override {
    HMODULE kernel = ::LoadLibraryA("KERNEL32.DLL");
    if (kernel == nullptr) return false;
    // kernel32 stays loaded for the life of the process, so the address
    // remains valid after the library handle is freed.
    auto function = reinterpret_cast<MoveFileExFunction>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "MoveFileExA")));
    ::FreeLibrary(kernel);
    move_file_ex_ = function;
    return function != nullptr;
  }

  bool MoveFileEx(const std::string& from, const std::string& to,
                  uint32_t flags) override {
    MoveFileExFunction function = move_file_ex_;
    if (function == nullptr) {
      ::SetLastError(ERROR_INVALID_FUNCTION);
      return false;
    }
    return function(from.c_str(), to.c_str(), flags) != FALSE;
  }

  bool DeleteFile(const std::string& path) override {
    return ::DeleteFileA(path.c_str()) != FALSE;
  }

  bool CreateHardLink(const std::string& path,
                      const std::string& existing) override {
    return ::CreateHardLinkA(path.c_str(), existing.c_str(), nullptr) != FALSE;
  }

  // NTFS logs its folder entries itself, in order; a move that must last
  // by itself takes MOVEFILE_WRITE_THROUGH, and FlushFilesAndFolders writes
  // the log out for many moves at once.
  bool FlushFolder(const std::string& path) override {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      ::SetLastError(ERROR_DIRECTORY);
      return false;
    }
    return true;
  }

  // Each file is flushed on a handle of its own. NTFS logs its folder
  // entries itself; a flush of a folder's handle writes that log out, and
  // where a file system cannot flush a folder, the folder's check stands.
  bool FlushFilesAndFolders(const std::vector<std::string>& files,
                            const std::vector<std::string>& folders) override {
    for (const std::string& path : files) {
      if (!FlushOne(path, FILE_ATTRIBUTE_NORMAL)) return false;
    }
    for (const std::string& path : folders) {
      if (!FlushFolder(path)) return false;
      if (FlushOne(path, FILE_FLAG_BACKUP_SEMANTICS)) continue;
      const DWORD error = ::GetLastError();
      if (error != ERROR_ACCESS_DENIED && error != ERROR_INVALID_FUNCTION &&
          error != ERROR_INVALID_PARAMETER)
        return false;
    }
    ::SetLastError(ERROR_SUCCESS);
    return true;
  }

  bool CreateDirectory(const std::string& path) override {
    return ::CreateDirectoryA(path.c_str(), nullptr) != FALSE;
  }

  bool RemoveDirectory(const std::string& path) override {
    return ::RemoveDirectoryA(path.c_str()) != FALSE;
  }

  uint32_t GetFileAttributes(const std::string& path) override {
    return ::GetFileAttributesA(path.c_str());
  }

  bool GetFinalPathName(const std::string& path,
                        std::string* final_path) override {
    HANDLE file = ::CreateFileA(
        path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const FinalPathFunction call = FinalPathCall();
    if (call == nullptr) {
      ::CloseHandle(file);
      *final_path = path;
      return true;
    }
    std::string buffer(MAX_PATH, '\0');
    DWORD length = call(file, &buffer[0], static_cast<DWORD>(buffer.size()), 0);
    if (length >= buffer.size()) {
      buffer.resize(length);
      length = call(file, &buffer[0], static_cast<DWORD>(buffer.size()), 0);
    }
    const DWORD error = ::GetLastError();
    ::CloseHandle(file);
    if (length == 0 || length >= buffer.size()) {
      ::SetLastError(length == 0 ? error : ERROR_FILENAME_EXCED_RANGE);
      return false;
    }
    buffer.resize(length);
    *final_path = buffer;
    return true;
  }

  bool SetFileAttributes(const std::string& path,
                         uint32_t attributes) override {
    return ::SetFileAttributesA(path.c_str(), attributes) != FALSE;
  }

  uint32_t GetCurrentDirectory(uint32_t size, char* buffer) override {
    return ::GetCurrentDirectoryA(size, buffer);
  }

  bool GetDiskFreeSpaceEx(const std::string& path, uint64_t* free_to_caller,
                          uint64_t* total, uint64_t* total_free) override {
    ULARGE_INTEGER caller, all, free;
    if (!::GetDiskFreeSpaceExA(path.c_str(), &caller, &all, &free)) return false;
    if (free_to_caller != nullptr) *free_to_caller = caller.QuadPart;
    if (total != nullptr) *total = all.QuadPart;
    if (total_free != nullptr) *total_free = free.QuadPart;
    return true;
  }

  // Without sharing, nobody else opens it while it is held; a second open
  // fails with ERROR_SHARING_VIOLATION.
  Handle CreateLockFile(const std::string& path) override {
    return FromNative(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE,
                                    nullptr));
  }

 private:
  static bool FlushOne(const std::string& path, DWORD flags) {
    const HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const BOOL flushed = ::FlushFileBuffers(h);
    const DWORD error = ::GetLastError();
    ::CloseHandle(h);
    if (!flushed) ::SetLastError(error);
    return flushed != FALSE;
  }

  std::atomic<MoveFileExFunction> move_file_ex_{nullptr};
};

}  // namespace

FileSystem& BackendFiles() {
  static Win32FileSystem files;
  return files;
}

}  // namespace platform
