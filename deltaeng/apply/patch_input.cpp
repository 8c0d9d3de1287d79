#include "deltaeng/apply/patch_input.h"

#include <algorithm>
#include <vector>

#include "deltaeng/apply/install_files.h"
#include "deltaeng/apply/seam_files.h"
#include "deltaeng/format/patch_format.h"
#include "platform/error_text.h"

namespace deltaeng {
namespace {

// Standard input, through messages 23 and 24, in cached pieces.
class InputReader : public Reader {
 public:
  InputReader(Dialogue& dialogue, uint64_t size)
      : dialogue_(dialogue), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* out, size_t size) override {
    if (!RangeWithin(offset, size, size_)) return false;
    uint8_t* p = static_cast<uint8_t*>(out);
    while (size > 0) {
      if (offset < cache_start_ || offset >= cache_start_ + cache_.size()) {
        uint64_t n = size_ - offset;
        if (n > kPiece) n = kPiece;
        cache_.assign(static_cast<size_t>(n), 0);
        cache_start_ = offset;
        if (!dialogue_.InputRead(static_cast<int32_t>(offset),
                                 static_cast<uint32_t>(n), cache_.data())) {
          cache_.clear();
          return false;
        }
      }
      const size_t at = static_cast<size_t>(offset - cache_start_);
      size_t n = cache_.size() - at;
      if (n > size) n = size;
      std::copy(cache_.begin() + at, cache_.begin() + at + n, p);
      p += n;
      offset += n;
      size -= n;
    }
    return true;
  }

 private:
  static constexpr size_t kPiece = 256 * 1024;
  Dialogue& dialogue_;
  uint64_t size_;
  std::vector<uint8_t> cache_;
  uint64_t cache_start_ = 0;
};

// Standard input that cannot seek (a pipe): its bytes come in the order
// they arrive, so they are kept from the start as far as they were asked
// for. Its size is not known; reads past its end give zeros, which the
// table's hash and the files' hashes then refuse.
class StreamedInput : public Reader {
 public:
  explicit StreamedInput(Dialogue& dialogue) : dialogue_(dialogue) {}
  uint64_t Size() const override { return kMaxFileSize; }
  bool ReadAt(uint64_t offset, void* out, size_t size) override {
    if (!RangeWithin(offset, size, kMaxFileSize)) return false;
    while (kept_.size() < offset + size) {
      const size_t n = std::min<size_t>(kPiece, offset + size - kept_.size());
      const size_t at = kept_.size();
      kept_.resize(at + n, 0);
      if (!dialogue_.InputRead(static_cast<int32_t>(at), static_cast<uint32_t>(n),
                               kept_.data() + at))
        return false;
    }
    std::copy(kept_.begin() + offset, kept_.begin() + offset + size,
              static_cast<uint8_t*>(out));
    return true;
  }

 private:
  static constexpr size_t kPiece = 1024 * 1024;
  Dialogue& dialogue_;
  std::vector<uint8_t> kept_;
};

}  // namespace

EngineResult OpenPatch(const std::string& name, Dialogue& dialogue,
                       std::unique_ptr<Reader>* patch) {
  if (name == "-") {
    int32_t size = 0;
    if (!dialogue.InputSize(&size)) return kResultAborted;
    if (size < 0)
      patch->reset(new StreamedInput(dialogue));
    else
      patch->reset(new InputReader(dialogue, static_cast<uint64_t>(size)));
    return kResultDone;
  }
  std::string path = name;
  while (true) {
    uint32_t error = 0;
    std::unique_ptr<SeamFileReader> file = SeamFileReader::Open(path, &error);
    if (file) {
      *patch = std::move(file);
      return kResultDone;
    }
    if (!MissingError(error)) {
      dialogue.Show(kError, "Error: the patch file " + path +
                                " cannot be read" +
                                platform::ErrorSuffix(error) + ".\n");
      return kResultPatchUnreadable;
    }
    if (!dialogue.AskPatchFile(&path)) return kResultAborted;
    if (path.empty()) {
      dialogue.Show(kError, "Error: no patch file was given.\n");
      return kResultPatchUnreadable;
    }
  }
}

}  // namespace deltaeng
