// Free space in a resource file: freeing a resource's place, the first-fit
// search for room, and compaction.
#include <algorithm>
#include <limits>
#include <unordered_map>

#include "framework/file_service.h"
#include "strings/iff/iff_file.h"

namespace strings {

namespace {

// Bytes that compaction moves at a time.
constexpr int32_t kCompactionPiece = 51200;

}  // namespace

int32_t IffFile::ReadRunHeader(int64_t offset, ResourceHeader* header,
                               bool* run_ends) {
  *run_ends = true;
  // The run ends where no header fits before the end of the file, as the
  // walk sees it; a read that fails before that point is an error, so that
  // no caller mistakes it for the end and writes over what follows.
  if (offset + kResourceHeaderSize > file_->length) return kIffOk;
  int32_t code = ReadResourceHeader(static_cast<int32_t>(offset), header);
  if (code != kIffOk) return code;
  *run_ends = header->size < kResourceHeaderSize ||
              header->size > kMaxResourceSize;
  return kIffOk;
}

int32_t IffFile::MakeFreeBlock(int32_t offset) {
  ResourceHeader header;
  int32_t code = ReadResourceHeader(offset, &header);
  if (code != kIffOk) return code;
  // Freed already (by a change that failed later): its size is counted.
  if ((header.flags & kFlagFree) != 0) return kIffOk;
  header.flags |= kFlagFree;
  header.type = kTypeFreeBlock;
  code = WriteResourceHeader(offset, header);
  if (code == kIffOk) index_->AddFreeBytes(header.size);
  return code;
}

int32_t IffFile::FreeStorage(ResourceEntry* entry) {
  if (entry->offset != -1) {
    int32_t code = MakeFreeBlock(entry->offset);
    if (code != kIffOk) return code;
    entry->offset = -1;
  }
  if (entry->data != nullptr) FreeBlock(entry->data);
  entry->data = nullptr;
  return kIffOk;
}

int32_t IffFile::FindRoom(int32_t data_size, int32_t* offset) {
  if (data_size < 0 || data_size > kMaxResourceSize - kResourceHeaderSize) {
    return kIffBadResource;
  }
  const int32_t need = data_size + kResourceHeaderSize;
  int32_t code = BeginChange();
  if (code != kIffOk) return code;
  int64_t at = first_fit_start_ > 0 ? first_fit_start_ : kFirstResourceOffset;
  for (;;) {
    ResourceHeader header;
    bool run_ends = false;
    code = ReadRunHeader(at, &header, &run_ends);
    if (code != kIffOk) return code;
    if (run_ends) break;
    first_fit_start_ = static_cast<int32_t>(at);
    if ((header.flags & kFlagFree) != 0) {
      bool merged = false;
      ResourceHeader next;
      bool next_ends = false;
      while (ReadRunHeader(at + header.size, &next, &next_ends) == kIffOk &&
             !next_ends && (next.flags & kFlagFree) != 0 &&
             static_cast<int64_t>(header.size) + next.size <=
                 kMaxResourceSize) {
        header.size += next.size;
        merged = true;
      }
      if (merged) code = WriteResourceHeader(first_fit_start_, header);
      if (code != kIffOk) return code;
      if (header.size == need ||
          header.size >= need + kResourceHeaderSize) {
        if (header.size != need) {
          ResourceHeader rest{kTypeFreeBlock, header.size - need, 0, kFlagFree,
                              ResourceName()};
          code = WriteResourceHeader(first_fit_start_ + need, rest);
          header.size = need;
          if (code == kIffOk) code = WriteResourceHeader(first_fit_start_, header);
          if (code != kIffOk) return code;
        }
        index_->AddFreeBytes(-need);
        *offset = first_fit_start_;
        return kIffOk;
      }
    }
    at += header.size;
  }
  // The end of the run: the resource goes there, as a free block of its size
  // until the caller has written it. Bytes after the run belong to no
  // resource; the file is cut (or lengthened) so that none follow it.
  if (at + need > std::numeric_limits<int32_t>::max()) return kIffShortWrite;
  first_fit_start_ = static_cast<int32_t>(at);
  if (at != file_->length &&
      !file_->SetLength(static_cast<int32_t>(at + need))) {
    return kIffCannotOpen;
  }
  ResourceHeader room{kTypeFreeBlock, need, 0, kFlagFree, ResourceName()};
  code = WriteResourceHeader(first_fit_start_, room);
  if (code != kIffOk) return code;
  *offset = first_fit_start_;
  return kIffOk;
}

int32_t IffFile::CopyBytes(int32_t from, int32_t to, int32_t count,
                           MemBlock* buffer) {
  for (int32_t done = 0; done < count;) {
    int32_t piece = std::min(count - done, BlockSize(buffer));
    int32_t code = ReadAt(from + done, BlockData(buffer), piece);
    if (code == kIffOk) code = WriteAt(to + done, BlockData(buffer), piece);
    if (code != kIffOk) return code;
    done += piece;
  }
  return kIffOk;
}

// Resources move down one at a time over the free space before them, which
// is kept as one free block ("the gap") whose header covers it whole. A
// resource is copied into the gap (data first, its header last) and the
// rest of the gap is then re-covered after it, so that at every write the
// file walks to each live resource once or, for a moment, twice. A resource
// larger than the gap would be copied over itself; it goes to the end of the
// file first, its old place joins the gap, and it moves down again when the
// walk reaches it there, by then into a gap larger than itself.
int32_t IffFile::Compact() {
  MemBlock* buffer = NewBlock(kCompactionPiece);
  if (buffer == nullptr) return LastBlockError();
  // Block boundaries move: the next search starts from the first resource.
  first_fit_start_ = -1;
  std::unordered_map<int32_t, ResourceEntry*> by_offset;
  for (TypeGroup& group : index_->groups) {
    for (ResourceEntry& entry : group.entries) {
      if (entry.offset >= 0) by_offset[entry.offset] = &entry;
    }
  }
  auto moved = [&by_offset](int32_t from, int32_t to) {
    auto found = by_offset.find(from);
    if (found == by_offset.end()) return;  // a resource that no entry lists
    ResourceEntry* entry = found->second;
    by_offset.erase(found);
    entry->offset = to;
    by_offset[to] = entry;
  };
  auto free_header = [](int32_t size) {
    return ResourceHeader{kTypeFreeBlock, size, 0, kFlagFree, ResourceName()};
  };

  int32_t code = kIffOk;
  int64_t at = kFirstResourceOffset;
  int32_t gap = 0;
  // Gaps left behind: a free block cannot grow beyond the largest resource
  // size, so a gap that would is left where it is and a new one begins.
  int32_t left_free = 0;
  int64_t run_end = -1;  // found when a resource first goes to the end
  for (;;) {
    ResourceHeader header;
    bool run_ends = false;
    code = ReadRunHeader(at, &header, &run_ends);
    if (code != kIffOk || run_ends) break;
    const int32_t offset = static_cast<int32_t>(at);
    const int32_t size = header.size;
    if (gap > kMaxResourceSize - size) {
      left_free += gap;
      gap = 0;
    }
    if ((header.flags & kFlagFree) != 0 || header.type == kTypeMap) {
      // Free blocks and old maps join the gap.
      if (gap > 0) {
        code = WriteResourceHeader(offset - gap, free_header(gap + size));
      } else if ((header.flags & kFlagFree) == 0) {
        code = WriteResourceHeader(offset, free_header(size));
      }
      gap += size;
    } else if (gap > 0) {
      const int32_t to = offset - gap;
      const int32_t data_size = size - kResourceHeaderSize;
      if (size == gap || size + kResourceHeaderSize <= gap) {
        code = CopyBytes(offset + kResourceHeaderSize, to + kResourceHeaderSize,
                         data_size, buffer);
        // The gap now starts after the copy and covers the old place.
        if (code == kIffOk && size != gap) {
          code = WriteResourceHeader(to + size, free_header(gap));
        }
        if (code == kIffOk) code = WriteResourceHeader(to, header);
        if (code == kIffOk && size == gap) {
          code = WriteResourceHeader(offset, free_header(size));
        }
        if (code == kIffOk) moved(offset, to);
      } else {
        if (run_end < 0) {
          ResourceHeader last;
          bool ends = false;
          run_end = at;
          while ((code = ReadRunHeader(run_end, &last, &ends)) == kIffOk &&
                 !ends) {
            run_end += last.size;
          }
          if (code == kIffOk && run_end + size > std::numeric_limits<int32_t>::max()) {
            code = kIffShortWrite;
          }
          if (code == kIffOk && run_end != file_->length &&
              !file_->SetLength(static_cast<int32_t>(run_end))) {
            code = kIffCannotOpen;
          }
        }
        const int32_t end = static_cast<int32_t>(run_end);
        if (code == kIffOk) code = WriteResourceHeader(end, free_header(size));
        if (code == kIffOk) {
          code = CopyBytes(offset + kResourceHeaderSize,
                           end + kResourceHeaderSize, data_size, buffer);
        }
        if (code == kIffOk) code = WriteResourceHeader(end, header);
        if (code == kIffOk) code = WriteResourceHeader(to, free_header(gap + size));
        if (code == kIffOk) {
          moved(offset, end);
          gap += size;
          run_end += size;
        }
      }
    }
    if (code != kIffOk) break;
    at += size;
  }
  FreeBlock(buffer);
  // After a failure the file still walks whole; it is not cut.
  if (code != kIffOk) return code;
  if (!file_->SetLength(static_cast<int32_t>(at - gap))) return kIffCannotOpen;
  index_->free_bytes = left_free;
  return kIffOk;
}

}  // namespace strings
