// The drives of a Wine prefix, by its conventions, so that a real prefix
// can be used as it is: the prefix folder is $WINEPREFIX, else
// $HOME/.wine; drive X: is the folder $WINEPREFIX/dosdevices/x: (a link, as
// Wine makes it); Z: is "/" when the prefix has no link for it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

std::string WinePrefix();

// One drive of the prefix: its upper-case letter and its Linux folder.
struct Drive {
  char letter = 0;
  std::string folder;
};

// The drives of the prefix, by letter: the dosdevices links whose target
// exists, and Z: as "/" when there is no link for it.
//
// Every path that the seam maps asks for them, so the links are read once
// and kept while the dosdevices folder keeps its stamp (folder_entries.h):
// a link made, removed or pointed elsewhere renews it. A link whose target
// did not exist is looked at again each time. The list stays as it is for
// whoever holds it.
std::shared_ptr<const std::vector<Drive>> Drives();

}  // namespace platform
