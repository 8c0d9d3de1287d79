/*
 * Keeps the variables in a std::map, whose entries do not move, so a pointer from Find or a
 * reference from Get survives later insertions.
 */
#include "updater/script_variables.h"

#include <utility>

namespace updater {

VariableMap ScriptVariables;

const std::string* VariableMap::Find(const std::string& name) const {
  auto found = values_.find(name);
  return found == values_.end() ? nullptr : &found->second;
}

std::string& VariableMap::Get(const std::string& name) { return values_[name]; }

void VariableMap::Set(const std::string& name, std::string value) {
  values_[name] = std::move(value);
}

void VariableMap::Clear() { values_.clear(); }

}  // namespace updater
