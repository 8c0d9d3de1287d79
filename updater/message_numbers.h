// The numbers of the messages that the script commands show.
#pragma once

namespace updater {

constexpr int kTitleMessage = 1;        // caption of questions and refusals
constexpr int kGoOnQuestion = 3;        // asked by begin
constexpr int kErrorCaption = 4;        // caption of error boxes
constexpr int kPathNotFoundFormat = 5;  // holds one %s for the path
constexpr int kCannotWriteMessage = 6;  // text and caption
constexpr int kNotFoundMessage = 7;     // the game or a value is missing
constexpr int kCompletedMessage = 8;    // after a complete run
constexpr int kWrongLanguageMessage = 9;
constexpr int kWrongVersionMessage = 10;
constexpr int kProgramFailedFormat = 11;  // %s the program, %d its code

// Messages 12 to 21 have a built-in English text (BuiltInText) for message
// files that lack them.
constexpr int kNotChangedFormat = 12;   // %s the files and values, one a line
constexpr int kRestartMessage = 13;     // the update finishes at the restart
// Why a patch failed; each tells what to do.
constexpr int kPatchDamagedMessage = 14;
constexpr int kPatchOtherVersionMessage = 15;  // a file of neither version
constexpr int kPatchInUseMessage = 16;
constexpr int kPatchReadOnlyMessage = 17;
constexpr int kPatchDiskFullMessage = 18;
constexpr int kPatchStoppedMessage = 19;  // ended at a question or by the user
// Whether the game was changed, after the reason of a failed patch.
constexpr int kGameUnchangedMessage = 20;
constexpr int kEarlierChangesKeptMessage = 21;

}  // namespace updater
