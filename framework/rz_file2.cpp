#include "framework/rz_file2.h"

#include <algorithm>
#include <cstring>

#include "framework/path_helpers.h"
#include "platform/file_system.h"

namespace {

// Room for a shortcut's target: 259 characters and a NUL.
constexpr int32_t kShortcutTargetCapacity = 260;

uint32_t SystemAccess(uint32_t access) {
  uint32_t mask = 0;
  if (access & cIGZFile::accessRead) mask |= platform::kGenericRead;
  if (access & cIGZFile::accessWrite) mask |= platform::kGenericWrite;
  return mask;
}

uint32_t SystemShare(uint32_t share) {
  uint32_t mask = 0;
  if (share & cIGZFile::shareRead) mask |= platform::kFileShareRead;
  if (share & cIGZFile::shareWrite) mask |= platform::kFileShareWrite;
  return mask;
}

// The creation disposition of a creation mode; 0 for none.
uint32_t SystemDisposition(uint32_t creation) {
  switch (creation) {
    case cIGZFile::createNew: return platform::kCreateNew;
    case cIGZFile::createAlways: return platform::kCreateAlways;
    case cIGZFile::openExisting: return platform::kOpenExisting;
    case cIGZFile::openAlways: return platform::kOpenAlways;
    case cIGZFile::truncateExisting: return platform::kTruncateExisting;
    default: return 0;
  }
}

// Buffer sizes are even and within bounds; 0xFFFFFFFF means none.
uint32_t BoundedBufferSize(uint32_t size) {
  if (size == 0xFFFFFFFF) return 0;
  // For example, 3 loses its low bit to become 2 and is raised to 4, 1 becomes 0 and so means no
  // buffer, and 5000000 is cut to 2048000.
  size &= ~1u;
  if (size != 0 && size < cRZFile2::kSmallestBuffer) {
    return cRZFile2::kSmallestBuffer;
  }
  return std::min(size, cRZFile2::kLargestBuffer);
}

}  // namespace

cRZFile2::cRZFile2(const char* path) : path_(path) {}

cRZFile2::cRZFile2(const cIGZString& path) : path_(path.CStr()) {}

cRZFile2::~cRZFile2() {
  if (open_) Close();
}

// Opening an open file succeeds and changes neither its modes nor its handle. State is stored once
// the new handle proves valid, so a failed open leaves the object closed.
bool cRZFile2::Open(uint32_t access, uint32_t creation, uint32_t share) {
  if (open_) return true;
  const uint32_t disposition = SystemDisposition(creation);
  if (disposition == 0) return false;
  CurrentCodePage();
  char target[kShortcutTargetCapacity];
  const int32_t resolved =
      ResolveShortcut(path_.CStr(), target, kShortcutTargetCapacity);
  // After a 0 or -1 from ResolveShortcut the path itself is opened.
  const char* name = resolved != 0 && resolved != -1 ? target : path_.CStr();
  const platform::Handle handle = platform::Files().CreateFile(
      name, SystemAccess(access), SystemShare(share), disposition, 0);
  if (handle == platform::kInvalidHandle) return false;
  open_ = true;
  handle_ = handle;
  access_ = access;
  creation_ = creation;
  share_ = share;
  read_window_start_ = 0;
  read_window_length_ = 0;
  write_window_start_ = 0;
  pending_ = 0;
  logical_position_ = physical_position_ = SystemPosition();
  return true;
}

bool cRZFile2::IsOpen() const { return open_; }

bool cRZFile2::Close() {
  if (!open_) return false;
  // Writing out needs the handle, so it comes before CloseHandle. A failure makes the result false
  // but does not keep the file open.
  const bool written = WriteOut() != WriteOutcome::kDropped;
  read_window_start_ = 0;
  read_window_length_ = 0;
  write_window_start_ = 0;
  platform::Files().CloseHandle(handle_);
  handle_ = platform::kInvalidHandle;
  access_ = creation_ = share_ = 0;
  physical_position_ = 0;
  open_ = false;
  return written;
}

uint32_t cRZFile2::GetPosition() const {
  return open_ ? logical_position_ : kInvalid;
}

uint32_t cRZFile2::GetLength() {
  if (!open_) return kInvalid;
  const uint32_t size = platform::Files().GetFileSize(handle_, nullptr);
  if (pending_ != 0 && size != kInvalid && logical_position_ > size) {
    return logical_position_;
  }
  return size;
}

bool cRZFile2::SetLength(uint32_t length) {
  if (!open_) return false;
  read_window_length_ = 0;
  bool result = WriteOut() != WriteOutcome::kDropped;
  platform::FileSystem& files = platform::Files();
  if (files.SetFilePointer(handle_, static_cast<int32_t>(length), nullptr,
                           platform::kFileBegin) ==
          platform::kInvalidSetFilePointer ||
      !files.SetEndOfFile(handle_)) {
    result = false;
  }
  logical_position_ = physical_position_ = SystemPosition();
  return result;
}

uint32_t cRZFile2::SeekToStart() { return Seek(0, seekFromStart); }

uint32_t cRZFile2::SeekToEnd() { return Seek(0, seekFromEnd); }

uint32_t cRZFile2::SeekBy(int32_t distance) {
  return Seek(distance, seekFromCurrent);
}

uint32_t cRZFile2::SeekTo(uint32_t position) {
  return Seek(static_cast<int32_t>(position), seekFromStart);
}

uint32_t cRZFile2::Seek(int32_t distance, uint32_t origin) {
  if (!open_) return kInvalid;
  uint32_t method;
  switch (origin) {
    case seekFromStart:
      method = platform::kFileBegin;
      break;
    case seekFromEnd:
      method = platform::kFileEnd;
      break;
    case seekFromCurrent:
      if (physical_position_ == logical_position_) {
        method = platform::kFileCurrent;
      } else {
        // The system's pointer is not where the caller is: count from the
        // start instead.
        method = platform::kFileBegin;
        distance = static_cast<int32_t>(logical_position_ +
                                        static_cast<uint32_t>(distance));
      }
      break;
    default:
      return GetPosition();
  }
  WriteOut();
  const uint32_t position =
      platform::Files().SetFilePointer(handle_, distance, nullptr, method);
  if (position == platform::kInvalidSetFilePointer) {
    logical_position_ = physical_position_ = SystemPosition();
    return kInvalid;
  }
  logical_position_ = physical_position_ = position;
  return position;
}

bool cRZFile2::ReadExactly(void* destination, uint32_t count) {
  uint32_t delivered = count;
  // Read succeeds with a smaller count at the end of the file, so the count is compared too.
  return Read(destination, delivered) && delivered == count;
}

bool cRZFile2::Read(void* destination, uint32_t& count) {
  // Small buffered reads mostly lie inside the read window; a window that
  // holds bytes means the file is open and buffered, with nothing pending.
  if (count != 0 && count <= AvailableInReadWindow()) {
    TakeFromReadWindow(static_cast<uint8_t*>(destination), count);
    return true;
  }
  // A count of 0 comes here as well, so that a closed file answers false.
  return ReadFromFile(destination, count);
}

bool cRZFile2::ReadFromFile(void* destination, uint32_t& count) {
  if (!open_) {
    count = 0;
    return false;
  }
  // The file must hold the pending bytes before it is read.
  if (pending_ != 0) WriteOut();
  platform::FileSystem& files = platform::Files();
  if (read_size_ == 0) {
    uint32_t read = 0;
    const bool result = files.ReadFile(handle_, destination, count, &read);
    physical_position_ = result ? physical_position_ + read : SystemPosition();
    logical_position_ = physical_position_;
    count = read;
    return result;
  }
  // What the window holds from the logical position on, then fresh
  // windows until the request is met or the file ends.
  uint8_t* bytes = static_cast<uint8_t*>(destination);
  uint32_t delivered = std::min(count, AvailableInReadWindow());
  if (delivered != 0) TakeFromReadWindow(bytes, delivered);
  bool result = true;
  // With a 4-byte buffer, a read of 10 at position 0 loads 0 to 3, 4 to 7 and 8 to 11. It ends
  // with the logical position at 10, the physical one at 12, and 2 bytes left for later reads.
  while (delivered != count) {
    // Emptied before the seek and the read, so that a failure of either cannot leave a window that
    // no longer matches the storage.
    read_window_length_ = 0;
    if (physical_position_ != logical_position_ &&
        SeekTo(logical_position_) != logical_position_) {
      result = false;
      break;
    }
    uint32_t read = 0;
    if (!files.ReadFile(handle_, read_storage_.data(), read_size_, &read)) {
      // The logical position stays behind the bytes delivered so far; the next read that needs the
      // file seeks back to it.
      physical_position_ = SystemPosition();
      result = false;
      break;
    }
    read_window_start_ = static_cast<int32_t>(physical_position_);
    read_window_length_ = read;
    physical_position_ += read;
    if (read == 0) break;  // end of file
    const uint32_t taken = std::min(count - delivered, read);
    TakeFromReadWindow(bytes + delivered, taken);
    delivered += taken;
  }
  count = delivered;
  return result;
}

bool cRZFile2::WriteExactly(const void* source, uint32_t count) {
  uint32_t written = count;
  return Write(source, written) && written == count;
}

bool cRZFile2::Write(const void* source, uint32_t& count) {
  // Small buffered writes mostly join pending bytes; pending bytes mean
  // the file is open and buffered, with no read window.
  if (pending_ != 0 && count != 0 && count <= write_size_ - pending_) {
    AppendPending(static_cast<const uint8_t*>(source), count);
    logical_position_ += count;
    return true;
  }
  return WriteToFile(source, count);
}

bool cRZFile2::WriteToFile(const void* source, uint32_t& count) {
  if (!open_) {
    count = 0;
    return false;
  }
  // The write may change bytes that the window holds.
  read_window_length_ = 0;
  // Writing applies at the logical position: bring the system's pointer
  // there unless pending bytes already lead up to it.
  if (pending_ == 0 && logical_position_ != physical_position_) {
    SeekTo(logical_position_);
  }
  if (write_size_ != 0) {
    // The count stays as asked, and so does the advance, whatever the
    // write-outs on the way gave.
    const bool result = WriteBehind(source, count);
    logical_position_ += count;
    return result;
  }
  uint32_t written = 0;
  const bool result =
      platform::Files().WriteFile(handle_, source, count, &written);
  physical_position_ =
      result ? physical_position_ + written : SystemPosition();
  logical_position_ = physical_position_;
  count = written;
  return result;
}

bool cRZFile2::WriteBehind(const void* source, uint32_t count) {
  if (count == 0) return true;
  if (pending_ == 0) write_window_start_ = physical_position_;
  const uint8_t* bytes = static_cast<const uint8_t*>(source);
  bool result = true;
  while (result && count != 0) {
    // Nothing is taken when the buffer is already full; that pass just writes it out and makes
    // room.
    const uint32_t taken = std::min(count, write_size_ - pending_);
    AppendPending(bytes, taken);
    bytes += taken;
    count -= taken;
    if (pending_ == write_size_) result = WriteOut() == WriteOutcome::kWritten;
  }
  return result;
}

cRZFile2::WriteOutcome cRZFile2::WriteOut() {
  if (pending_ == 0) return WriteOutcome::kNothingPending;
  uint32_t written = 0;
  const bool result = platform::Files().WriteFile(
      handle_, write_storage_.data(), pending_, &written);
  // Reset before the result is looked at, so bytes that could not be written are not tried again.
  pending_ = 0;
  if (!result) {
    physical_position_ = write_window_start_ = SystemPosition();
    return WriteOutcome::kDropped;
  }
  physical_position_ += written;
  write_window_start_ = physical_position_;
  return WriteOutcome::kWritten;
}

bool cRZFile2::Flush() {
  if (!open_) return false;
  switch (WriteOut()) {
    case WriteOutcome::kNothingPending:
      return true;
    case WriteOutcome::kDropped:
      return false;
    case WriteOutcome::kWritten:
      break;
  }
  return platform::Files().FlushFileBuffers(handle_);
}

bool cRZFile2::Remove() {
  if (open_) Close();
  return DeletePath(path_);
}

// The new path is taken whether or not the move worked. Closing first sends pending bytes to the
// file under its old path.
bool cRZFile2::MoveTo(const cIGZString& new_path) {
  if (open_) Close();
  const bool moved = MovePath(path_, new_path);
  path_.Assign(new_path);
  return moved;
}

bool cRZFile2::Exists() { return PathExists(path_); }

bool cRZFile2::CopyFromFile(cIGZFile& source, bool overwrite) {
  return CopyPath(source.GetPath(), path_, overwrite);
}

bool cRZFile2::CopyFromPath(const cIGZString& source_path, bool overwrite) {
  return CopyPath(source_path, path_, overwrite);
}

const cIGZString& cRZFile2::GetPath() const { return path_; }

void cRZFile2::GetPathInto(cIGZString& out) const {
  out.AssignChars(path_.Chars(), path_.Length());
}

const char* cRZFile2::GetPathChars() const { return path_.CStr(); }

// An open file keeps its handle; the new path counts from the next Open or whole-file operation
// on.
void cRZFile2::SetPathChars(const char* path) { path_.AssignCString(path); }

void cRZFile2::SetPath(const cIGZString& path) { path_.Assign(path); }

bool cRZFile2::GetOpenModes(uint32_t& access, uint32_t& creation,
                            uint32_t& share) const {
  if (!open_) return false;
  access = access_;
  creation = creation_;
  share = share_;
  return true;
}

void cRZFile2::GetBufferSizes(uint32_t& read_size, uint32_t& write_size) const {
  read_size = read_size_;
  write_size = write_size_;
}

bool cRZFile2::SetBufferSizes(uint32_t read_size, uint32_t write_size) {
  read_size = BoundedBufferSize(read_size);
  write_size = BoundedBufferSize(write_size);
  // Shrinking may cut off part of the window's storage, so the window is given up. Growing keeps
  // the bytes, and the window with them.
  if (read_size < read_size_) read_window_length_ = 0;
  read_size_ = read_size;
  read_storage_.resize(read_size);
  read_storage_.shrink_to_fit();
  // Pending bytes go out before their storage shrinks; resizing first could lose the tail.
  if (write_size < write_size_) WriteOut();
  write_size_ = write_size;
  write_storage_.resize(write_size);
  write_storage_.shrink_to_fit();
  return true;
}

uint32_t cRZFile2::SystemPosition() const {
  return platform::Files().SetFilePointer(handle_, 0, nullptr,
                                          platform::kFileCurrent);
}
