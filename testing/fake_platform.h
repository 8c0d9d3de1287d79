// Installs an in-memory file system and registry, a recording dialog and a
// recording process starter for the lifetime of the object, and restores
// what was installed before when it ends.
#pragma once

#include "testing/memory_file_system.h"
#include "testing/memory_registry.h"
#include "testing/recording_dialog.h"
#include "testing/recording_programs.h"

namespace fakes {

class FakePlatform {
 public:
  FakePlatform();
  ~FakePlatform();
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  MemoryFileSystem files;
  MemoryRegistry registry;
  RecordingDialog dialog;
  RecordingPrograms programs;

 private:
  platform::FileSystem* previous_files_;
  platform::Registry* previous_registry_;
  platform::Dialog* previous_dialog_;
  platform::Processes* previous_programs_;
};

}  // namespace fakes
