/*
 * Installs the four fakes through setters that hand back the previous service, and keeps those
 * pointers for the destructor; nested objects must therefore end in reverse order.
 */
#include "testing/fake_platform.h"

namespace fakes {

FakePlatform::FakePlatform()
    : previous_files_(platform::SetFiles(&files)),
      previous_registry_(platform::SetLocalMachine(&registry)),
      previous_dialog_(platform::SetDialogs(&dialog)),
      previous_programs_(platform::SetPrograms(&programs)) {}

FakePlatform::~FakePlatform() {
  platform::SetFiles(previous_files_);
  platform::SetLocalMachine(previous_registry_);
  platform::SetDialogs(previous_dialog_);
  platform::SetPrograms(previous_programs_);
}

}  // namespace fakes
