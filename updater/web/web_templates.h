// The game's web page templates: fresh copies from the package's res folder
// placed in the user data folder of the current language.
#pragma once

#include <string>
#include <vector>

namespace updater {

// Places, below |game_folder|"UserData\Web Templates\":
//  - the folder NeighborhoodGFX in the language folder (only that one
//    folder is created, every other target folder must exist);
//  - for the languages that have one, the navigation set in the language
//    folder;
//  - the scrapbook set in each existing neighbourhood folder 0_Vale_Lane to
//    9_Vale_Lane of the language folder;
//  - the Thai template in Localization_Templates, for every language.
// Each file comes from the package's folder res\USENGLISH, or from the
// folder of the current language's name (res\FRENCH, res\UKENGLISH, ...)
// where the package has the file there. Every placed file replaces what
// was there, even a read-only file, and is left read-only. Nothing is
// reported; always true.
bool LocalizeWebTemplates(std::string game_folder);

// The package's files that LocalizeWebTemplates copies, relative to the
// package folder, in every language's case: those of the US English tree,
// which every other language falls back to.
std::vector<std::string> WebTemplateSources();

}  // namespace updater
