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

}  // namespace updater
