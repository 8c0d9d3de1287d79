// A throw-away sandbox for end-to-end tests of the real programs: a package
// folder to run them in, and a Wine-like prefix with drive C: and its
// HKEY_LOCAL_MACHINE in system.reg. Everything is removed at the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // The folder the programs run in.
  const std::filesystem::path& package() const { return package_; }
  const std::filesystem::path& prefix() const { return prefix_; }
  // What the programs see as C:\.
  const std::filesystem::path& drive_c() const { return drive_c_; }

  // Writes |contents| to |path|, making its folders.
  static void Write(const std::filesystem::path& path,
                    const std::string& contents);
  // The contents of |path|, or nothing when it is not a readable file.
  static std::optional<std::string> Read(const std::filesystem::path& path);
  static void MakeReadOnly(const std::filesystem::path& path);
  static bool IsReadOnly(const std::filesystem::path& path);
  // Every file and folder below |folder|, relative, folders ending in "/".
  static std::vector<std::string> Listing(const std::filesystem::path& folder);

  // HKEY_LOCAL_MACHINE values, written to system.reg in Wine's format.
  struct RegistryValue {
    std::string key;   // e.g. "Software\\Maker\\Game"
    std::string name;  // empty for the default value
    std::string data;  // a text, or the number of a dword
    bool dword = false;
  };
  void SetRegistry(const std::vector<RegistryValue>& values);
  // The text of a REG_SZ value as system.reg holds it, or nothing when the
  // key or value is missing or of another type. Keys and names match
  // without regard to case.
  std::optional<std::string> RegistryText(const std::string& key,
                                          const std::string& name) const;

  struct Result {
    int exit_code = -1;
    std::string output;  // standard output
    std::string errors;  // standard error
  };
  // Runs |program| in the package folder with |arguments| (each one word
  // of the Linux command line), WINEPREFIX set to the prefix, and |input|
  // as its standard input.
  Result Run(const std::filesystem::path& program,
             const std::vector<std::string>& arguments,
             const std::string& input) const;

 private:
  std::filesystem::path root_;
  std::filesystem::path package_;
  std::filesystem::path prefix_;
  std::filesystem::path drive_c_;
};

}  // namespace testkit
