/*
 * Opens, creates, deletes and probes files by path, and keeps a position and length counter beside
 * each open file. Every path operation first passes one check for null and length, then goes
 * either to the framework's file object or straight to the platform layer. An open handle owns its
 * file object and updates its counters from what that object reports, so callers must go through
 * the handle for the two to agree.
 */
#include "framework/file_service.h"

#include <cctype>
#include <cstring>
#include <utility>

#include "framework/path_helpers.h"
#include "framework/rz_string2.h"
#include "platform/file_system.h"

namespace {

constexpr size_t kLongestPath = 259;

// The null test must come first, since strlen needs a string. 259 characters pass, 260 do not.
bool UsablePath(const char* path) {
  return path != nullptr && std::strlen(path) <= kLongestPath;
}

// The cast to unsigned char matters: tolower is undefined for negative values, which bytes above
// 127 have where char is signed. "Sub/A.BIN" becomes "sub\a.bin".
std::string NormalisedName(const char* path) {
  std::string name(path);
  for (char& c : name) {
    c = c == '/' ? '\\'
                 : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name;
}

FileService service;

}  // namespace

// Members are initialised in the order of their declaration, so the length is read before file_
// takes the pointer over. Declaring file_ ahead of length would leave a null pointer to read from.
FileHandle::FileHandle(std::string name, std::unique_ptr<cRZFile2> file,
                       bool writable)
    : name(std::move(name)),
      length(static_cast<int32_t>(file->GetLength())),
      writable(writable),
      file_(std::move(file)) {}

// The file object takes count by reference and overwrites it with the bytes delivered, so the
// counter moves by the real amount after a short read.
uint32_t FileHandle::Read(void* destination, uint32_t count) {
  file_->Read(destination, count);
  position += static_cast<int32_t>(count);
  return count;
}

uint32_t FileHandle::Write(const void* source, uint32_t count) {
  if (!writable) return 0;
  file_->Write(source, count);
  position += static_cast<int32_t>(count);
  if (position > length) length = position;
  return count;
}

// Flushing comes before the range check, so even a refused position writes out pending bytes. The
// end itself is a valid target.
bool FileHandle::SeekTo(int32_t new_position) {
  if (writable && !file_->Flush()) return false;
  if (new_position < 0 || new_position > length) return false;
  if (file_->Seek(new_position, cIGZFile::seekFromStart) !=
      static_cast<uint32_t>(new_position)) {
    return false;
  }
  position = new_position;
  return true;
}

bool FileHandle::SetLength(int32_t new_length) {
  const bool result = file_->SetLength(static_cast<uint32_t>(new_length));
  if (result) length = new_length;
  return result;
}

bool FileHandle::Flush() { return file_->Flush(); }

// The file is opened by the path as given; the normalised form is only stored in the handle.
FileHandle* FileService::OpenFile(const char* path, bool for_write) {
  if (!UsablePath(path)) return nullptr;
  std::string name = NormalisedName(path);
  auto file = std::make_unique<cRZFile2>(path);
  const uint32_t access =
      for_write ? cIGZFile::accessRead | cIGZFile::accessWrite
                : cIGZFile::accessRead;
  if (!file->Open(access, cIGZFile::openExisting, cIGZFile::shareRead)) {
    return nullptr;
  }
  return new FileHandle(std::move(name), std::move(file), for_write);
}

void FileService::CloseFile(FileHandle* handle) {
  // The handle's file closes as it is destroyed.
  delete handle;
}

bool FileService::CreateEmptyFile(const char* path) {
  if (!UsablePath(path)) return false;
  platform::FileSystem& files = platform::Files();
  const platform::Handle file =
      files.CreateFile(path, platform::kGenericWrite, platform::kFileShareRead,
                       platform::kCreateAlways, platform::kFileAttributeNormal);
  if (file == platform::kInvalidHandle) return false;
  files.CloseHandle(file);
  return true;
}

bool FileService::RemoveFile(const char* path) {
  return UsablePath(path) && platform::Files().DeleteFile(path);
}

bool FileService::FileExists(const char* path) {
  return UsablePath(path) && PathExists(cRZString2(path));
}

// An existing path is tested by opening it without truncation, so its contents stay. Only a path
// that did not exist before reaches the touch and delete below.
bool FileService::CanWriteFile(const char* path) {
  if (!UsablePath(path)) return false;
  const cRZString2 name(path);
  if (PathExists(name)) {
    cRZFile2 file(name);
    if (!file.Open(cIGZFile::accessWrite, cIGZFile::openExisting,
                   cIGZFile::shareRead)) {
      return false;
    }
    file.Close();
    return true;
  }
  if (!TouchFile(name)) return false;
  DeletePath(name);
  return true;
}

FileService& GetFileService() { return service; }
