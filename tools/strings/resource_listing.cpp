/*
 * Opens a resource file for reading and lists its contents as a text table, one row for each
 * resource and a closing line of totals. A failed open is sorted into a file that cannot be read
 * and one that is not a resource file, and only the latter is read a second time to find the
 * reason. The listing expects a file that is already open.
 */
#include "tools/strings/resource_listing.h"

#include <cstdio>

#include "framework/file_service.h"
#include "platform/last_error.h"
#include "strings/iff/iff_format.h"
#include "tools/strings/tool_files.h"

namespace strings_tool {

namespace {

// A backslash is passed on unchanged, so the result is meant for reading and cannot be turned back
// into the bytes with certainty.
std::string Printable(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    // Where char is signed, 0xE0 would otherwise be negative and print as FFFFFFE0.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    }
  }
  return out;
}

// Why the header of |path| is refused, read again byte by byte.
std::string WhyNotResourceFile(const std::string& path) {
  FileService& service = GetFileService();
  FileHandle* file = service.OpenFile(path.c_str(), false);
  if (file == nullptr) return "it cannot be read" + LastErrorText();
  std::string header(strings::kFileHeaderSize, '\0');
  const uint32_t read = file->Read(header.data(), strings::kFileHeaderSize);
  // Closed before the checks, so that no return below leaves the handle open.
  service.CloseFile(file);
  if (read < static_cast<uint32_t>(strings::kFileHeaderSize)) {
    return "it is " + std::to_string(read) +
           " bytes long, shorter than the 64-byte file header";
  }
  // The version bytes are skipped here and checked last, which gives a wrong version its own
  // message instead of a byte position.
  for (int i = 0; i < strings::kFileHeaderTextSize; ++i) {
    if (i == strings::kMajorVersionOffset || i == strings::kMinorVersionOffset) {
      continue;
    }
    if (header[i] != strings::kFileHeaderText[i]) {
      return "its header differs from a resource file's at byte " +
             std::to_string(i);
    }
  }
  const char major = header[strings::kMajorVersionOffset];
  const char minor = header[strings::kMinorVersionOffset];
  if (major != strings::kMajorVersion ||
      (minor != strings::kMinorVersionOld &&
       minor != strings::kMinorVersionMapped)) {
    return "its version " +
           Printable(header.substr(strings::kMajorVersionOffset, 3)) +
           " is neither 2.0 nor 2.5";
  }
  // Reached when the header text and version both pass, so the refusal had some other cause.
  return "its header cannot be read";
}

// The high byte comes first: 0x54455854 gives "TEXT".
std::string TypeText(uint32_t type) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    text.push_back(static_cast<char>(type >> shift & 0xFF));
  }
  return Printable(text);
}

}  // namespace

OpenOutcome OpenForReading(const std::string& path, strings::IffFile* file,
                           std::string* problem) {
  // A path of exactly the capacity is refused too, which is why the message names one byte less.
  if (path.size() >= strings::kFileNameCapacity) {
    *problem = "cannot open " + path + ": the path is longer than " +
               std::to_string(strings::kFileNameCapacity - 1) + " bytes";
    return OpenOutcome::kCannotRead;
  }
  const int32_t code =
      file->OpenResourceFile(strings::FileName(path.c_str()), false);
  if (code == strings::kIffOk) return OpenOutcome::kOpen;
  if (code == strings::kIffCannotOpen) {
    *problem = "cannot open " + path + LastErrorText();
    return OpenOutcome::kCannotRead;
  }
  *problem = path + " is not a resource file: " + WhyNotResourceFile(path);
  return OpenOutcome::kNotResourceFile;
}

std::string ListResources(strings::IffFile* file) {
  std::string out = "TYPE      ID  VARIANT  FLAGS     OFFSET      SIZE  NAME\n";
  const strings::ResourceIndex& index = *file->Index();
  int count = 0;
  for (const strings::TypeGroup& group : index.groups) {
    // Positions go beyond the 16 bits of GetResourceAt in a type of 65,536
    // resources or more.
    for (size_t p = 1; p <= group.entries.size(); ++p) {
      const strings::ResourceEntry& entry = group.entries[p - 1];
      strings::MemBlock* data = file->GetResourceAtPosition(
          group.type, static_cast<int32_t>(p), nullptr);
      // A resource that cannot be read shows its error code in the size column, and the listing
      // goes on and still counts it.
      const std::string size =
          data != nullptr
              ? std::to_string(strings::BlockSize(data) +
                               strings::kResourceHeaderSize)
              : "error " + std::to_string(file->LastResult());
      // Freed only after its size is taken, and before the next one is loaded.
      if (data != nullptr) file->ReleaseAndFree(data);
      char line[160];
      std::snprintf(line, sizeof line, "%-4s  %6d  %7u  0x%04X  %9d  %8s  ",
                    TypeText(group.type).c_str(), static_cast<int>(entry.id),
                    static_cast<unsigned>(entry.disk_flags >> strings::kVariantShift),
                    static_cast<unsigned>(entry.disk_flags), entry.offset,
                    size.c_str());
      // The name is added outside the fixed buffer, so a long one is not cut off.
      out += line + Printable(entry.name.Text()) + "\n";
      ++count;
    }
  }
  out += std::to_string(count) + (count == 1 ? " resource, " : " resources, ") +
         std::to_string(index.free_bytes) + " free bytes\n";
  return out;
}

}  // namespace strings_tool
