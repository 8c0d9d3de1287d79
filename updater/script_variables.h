// The script's variables: one process-wide map from name to value, both
// byte strings, compared byte for byte (case matters; the empty name is a
// name). Entries are added or overwritten, never removed.
#pragma once

#include <map>
#include <string>

namespace updater {

class VariableMap {
 public:
  // The value of |name|, or null when it is absent; the map is unchanged.
  // The pointer stays valid until the map is cleared.
  const std::string* Find(const std::string& name) const;

  // The value of |name|, adding the name with the empty value when it is
  // absent (a "creating read").
  std::string& Get(const std::string& name);

  // Adds |name| with |value|, or overwrites its value.
  void Set(const std::string& name, std::string value);

  // Every entry, ordered by name.
  const std::map<std::string, std::string>& All() const { return values_; }

  // Removes every entry, as at program start; for tests that need a clean
  // start.
  void Clear();

 private:
  std::map<std::string, std::string> values_;
};

// GAME_PATH holds the game's install folder, SKU the installed edition.
extern VariableMap ScriptVariables;

}  // namespace updater
