// iffstrings: builds the message file of an update package from a strings
// source, dumps a message file back into one, and lists resource files.
// See --help.
#include <cstdio>
#include <string>
#include <vector>

#include "strings/iff/iff_file.h"
#include "strings/iff/iff_format.h"
#include "strings/messages/str_conversion.h"
#include "tools/strings/language_names.h"
#include "tools/strings/message_checks.h"
#include "tools/strings/message_file_output.h"
#include "tools/strings/message_source.h"
#include "tools/strings/resource_listing.h"
#include "tools/strings/str_table_data.h"
#include "tools/strings/tool_files.h"

namespace {

using strings_tool::MessageSet;
using strings_tool::SourceEncoding;

// Exit codes.
constexpr int kDone = 0;
// kUsageTail tells the user these numbers, so both must change together.
constexpr int kBadInput = 1;
constexpr int kBadCommandLine = 2;
constexpr int kFileError = 3;

const char kUsageHead[] =
    "Usage: iffstrings build SOURCE OUTPUT [--form FORM] [--language NAME]\n"
    "                        [--raw] [--allow-missing]\n"
    "       iffstrings dump FILE [OUTPUT] [--language NAME] [--raw]\n"
    "       iffstrings list FILE\n"
    "Builds and reads the message file of an update package (\"Strings.iff\").\n"
    "\n"
    "  build   Writes the resource file OUTPUT with the message table (STR#,\n"
    "          id 0) of the strings source SOURCE. OUTPUT is replaced only\n"
    "          once the new file is whole.\n"
    "            --form languages  every language (the default)\n"
    "            --form comments   the texts and comments of one language\n"
    "            --form list       the texts of one language\n"
    "            --language NAME   that language (default ENGLISH)\n"
    "            --raw             the source holds the bytes of the code pages\n"
    "                              as they are, not UTF-8\n"
    "            --allow-missing   build even when texts are missing: without\n"
    "                              ENGLISH, or a language without a text that\n"
    "                              others have (the updater shows it empty)\n"
    "          A text whose % sequences differ from the ENGLISH text's is\n"
    "          warned about.\n"
    "  dump    Writes the message table of the resource file FILE as a UTF-8\n"
    "          strings source, to OUTPUT or to standard output. Building that\n"
    "          source gives the same messages.\n"
    "            --language NAME   the language of a table of one language, when\n"
    "                              its name does not record it (default ENGLISH)\n"
    "            --raw             write the bytes of the code pages as they are\n"
    "  list    Lists the resources of the resource file FILE, or says why it\n"
    "          is not one.\n"
    "\n"
    "The strings source, line by line:\n"
    "  # a note                 not stored\n"
    "  [1]                      starts message 1; then [2], [3] and so on\n"
    "  comment = \"...\"          stored with the texts that follow it in the\n"
    "                           message\n"
    "  ENGLISH = \"Game Update\"  the text of the message in a language\n"
    "            \"...\"          continues the text of the line before\n"
    "A source is UTF-8 (a byte-order mark is skipped); each text is converted to\n"
    "the ANSI code page of its language, in which the updater shows it: 1252 for\n"
    "the Western languages, 1250 POLISH, 932 JAPANESE, 936 SIMPLIFIEDCHINESE,\n"
    "950 TRADITIONALCHINESE, 874 THAI, 949 KOREAN. A character that the code page\n"
    "does not have is an error at its FILE:LINE:COLUMN. Escapes: \\\" \\\\ \\n \\r\n"
    "\\t, and \\xHH for the byte HH of the code page. A language without a text\n"
    "that others have is named, at the line of the message's number, and refused\n"
    "unless --allow-missing. Language names, in any case:\n";

const char kUsageTail[] =
    "\n"
    "Exit codes: 0 done; 1 the input is wrong (a bad source line, a file that\n"
    "is not a resource file or has no message table); 2 wrong command line;\n"
    "3 a file could not be read or written.\n";

void PrintUsage() {
  std::fputs(kUsageHead, stdout);
  std::string names = " ";
  for (strings::LanguageCode code = 1; code <= strings::kLanguageCount; ++code) {
    std::string name = " " + strings_tool::SourceLanguageName(code);
    // Each name brings its own leading space and each row starts with one, which gives an indent
    // of two. A name that would take the row past 76 characters opens a new one: 70 and 8 make 78,
    // so the row is printed first.
    if (names.size() + name.size() > 76) {
      std::printf("%s\n", names.c_str());
      names = " ";
    }
    names += name;
  }
  // The loop prints a row only when the next name does not fit, so the last one is still waiting
  // here.
  std::printf("%s\n%s", names.c_str(), kUsageTail);
}

int CommandLineError(const std::string& problem) {
  std::fprintf(stderr,
               "iffstrings: %s\nRun \"iffstrings --help\" for the usage.\n",
               problem.c_str());
  return kBadCommandLine;
}

// Hands the code back, so that a caller can report and return in one statement.
int Report(int code, const std::string& problem) {
  std::fprintf(stderr, "iffstrings: %s\n", problem.c_str());
  return code;
}

// Parsing, checks and encoding all come before the output is touched, so a bad source leaves an
// existing OUTPUT as it was. |language| matters only for the forms of one language.
int Build(const std::string& source_path, const std::string& output,
          strings_tool::StrForm form, strings::LanguageCode language,
          SourceEncoding encoding, bool allow_missing) {
  std::string source;
  std::string error;
  if (!strings_tool::ReadWholeFile(source_path, &source, &error)) {
    return Report(kFileError, error);
  }
  MessageSet messages;
  if (!strings_tool::ParseMessageSource(source_path, source, encoding,
                                        &messages, &error)) {
    // The parser's text is printed as it comes, without the program's name in front or a line
    // break added.
    std::fputs(error.c_str(), stderr);
    return kBadInput;
  }
  const bool one_language = form != strings_tool::StrForm::kLanguages;
  const std::string language_name = strings_tool::SourceLanguageName(language);
  // Checked before the missing texts, so that a language absent from the source gets one plain
  // message instead of a list.
  if (one_language && messages.languages[language].empty()) {
    return Report(kBadInput, source_path + " has no " + language_name + " texts");
  }
  // Language 0 asks about every language. For a form of one language only that one is checked, so
  // gaps in the others do not stop the build.
  const std::vector<std::string> missing = strings_tool::MissingTexts(
      source_path, messages, one_language ? language : 0);
  for (const std::string& line : missing) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  // The missing texts have been listed either way; --allow-missing merely turns them from errors
  // into warnings.
  if (!missing.empty() && !allow_missing) {
    return Report(kBadInput,
                  "texts are missing; --allow-missing builds the file anyway");
  }
  // Only warnings. They cover the whole source, even when the form stores one language.
  for (const std::string& line :
       strings_tool::PercentMismatches(source_path, messages)) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  std::string data;
  if (!strings_tool::EncodeStrTable(messages, form, language, &data, &error)) {
    return Report(kBadInput, source_path + ": " + error);
  }
  // For one language the table's name records which it is, since the table itself does not. Dump
  // reads it back from there.
  if (!strings_tool::WriteMessageFile(
          output, data, strings_tool::MessageTableName(one_language ? language : 0),
          &error)) {
    return Report(kFileError, error);
  }
  std::string languages;
  // Codes start at 1, as 0 stands for no language in particular.
  for (strings::LanguageCode code = 1; code <= strings::kLanguageCount; ++code) {
    // The source may hold more languages than a form of one language stores; the summary names
    // only what was written.
    if (messages.languages[code].empty() || (one_language && code != language)) {
      continue;
    }
    languages += (languages.empty() ? "" : ", ") +
                 strings_tool::SourceLanguageName(code);
  }
  std::printf("Wrote %s: %d messages in %s.\n", output.c_str(),
              messages.MessageCount(), languages.c_str());
  return kDone;
}

// Opens |path| for reading: kDone, or the exit code after saying why not.
int OpenOrReport(const std::string& path, strings::IffFile* file) {
  std::string problem;
  switch (strings_tool::OpenForReading(path, file, &problem)) {
    case strings_tool::OpenOutcome::kOpen:
      return kDone;
    case strings_tool::OpenOutcome::kNotResourceFile:
      return Report(kBadInput, problem);
    case strings_tool::OpenOutcome::kCannotRead:
      // Leaves the switch for the report below, which also gives the function a return after the
      // last case.
      break;
  }
  return Report(kFileError, problem);
}

// |language| 0: the one language of a table of one language is the one
// that its name records, else ENGLISH.
int Dump(const std::string& path, const std::string& output,
         strings::LanguageCode language, SourceEncoding encoding) {
  strings::IffFile file;
  if (const int failed = OpenOrReport(path, &file); failed != kDone)
    return failed;
  strings::MemBlock* block =
      file.GetResource(strings::kTypeStringTable, 0, strings::StrConversion);
  // Both failures count as bad input, but a file without the table gets a different message from
  // one whose table does not load; for the latter the library's code is shown.
  if (block == nullptr) {
    if (file.LastResult() == strings::kIffNoSuchResource) {
      return Report(kBadInput, path + " has no message table (STR# resource 0)");
    }
    return Report(kBadInput, "the message table of " + path +
                                 " does not load (code " +
                                 std::to_string(file.LastResult()) + ")");
  }
  // A copy, because the block is freed below while data is still examined for its form.
  const std::string data(strings::BlockData(block), strings::BlockSize(block));
  MessageSet messages = strings_tool::DecodeStrTable(data);
  strings::ResourceName name;
  // The name has to be read while the block is still held. 0 when there is no name or it records
  // no language.
  const strings::LanguageCode named =
      file.GetResourceName(block, &name) == strings::kIffOk
          ? strings_tool::LanguageOfTableName(name.Text())
          : 0;
  file.ReleaseAndFree(block);
  file.CloseResourceFile();
  // A table of one language does not record which; the updater shows it
  // to every language.
  const bool one_language = strings_tool::HoldsOneLanguage(data);
  // Nonzero here only if the user gave --language, because main passes 0 otherwise.
  if (!one_language && language != 0) {
    return Report(kBadInput, path + " holds the texts of every language; "
                                    "--language is for a table of one language");
  }
  // The option outranks the name. This must come after the check above: a table of every language
  // whose name happened to record one would otherwise be refused as if the user had asked for it.
  if (language == 0) language = named;
  // The texts of a one-language table stand in the default language's place after decoding. For a
  // Polish table the swap puts them under POLISH, so that they are written under that name. With 0
  // or the default language they are already where they belong.
  if (one_language && language > strings::kDefaultLanguage) {
    std::swap(messages.languages[strings::kDefaultLanguage],
              messages.languages[language]);
  }
  if (messages.MessageCount() == 0) {
    return Report(kBadInput, "the message table of " + path + " holds no texts");
  }
  // The command goes into the head of the dump, so that it can be built back into the same kind of
  // table. A Polish table with comments gives "iffstrings build SOURCE OUTPUT --form comments
  // --language POLISH". A table of every language needs no form, as that is the default.
  const std::string build_command =
      std::string("iffstrings build SOURCE OUTPUT") +
      (one_language ? " --form " +
                          std::string(strings_tool::HoldsComments(data)
                                          ? "comments"
                                          : "list") +
                          " --language " +
                          strings_tool::SourceLanguageName(
                              language != 0 ? language : strings::kDefaultLanguage)
                    : "") +
      (encoding == SourceEncoding::kRaw ? " --raw" : "");
  const std::string source = strings_tool::WriteMessageSource(
      messages,
      {"The messages of " + path + ", as dumped by iffstrings.",
       "Build a message file from it with: " + build_command},
      encoding);
  if (output.empty()) {
    std::fwrite(source.data(), 1, source.size(), stdout);
    // The output is buffered, so a full disk or a closed pipe may show only at the flush; without
    // this check the tool would report success.
    return std::fflush(stdout) == 0 ? kDone
                                    : Report(kFileError, "cannot write the output");
  }
  std::string error;
  // ReplaceFile calls the function with the path of a temporary file, and the dump is written
  // there rather than straight to OUTPUT.
  if (!strings_tool::ReplaceFile(
          output,
          [&source](const std::string& temporary, std::string* write_error) {
            return strings_tool::WriteNewFile(temporary, source, write_error);
          },
          &error)) {
    return Report(kFileError, error);
  }
  return kDone;
}

int List(const std::string& path) {
  strings::IffFile file;
  if (const int failed = OpenOrReport(path, &file); failed != kDone)
    return failed;
  const std::string listing = strings_tool::ListResources(&file);
  std::fputs(listing.c_str(), stdout);
  return kDone;
}

}  // namespace

int main(int argc, char** argv) {
  // Collects the command and its operands. The command is looked at only after the loop, so
  // options may stand before, between or after them.
  std::vector<std::string> arguments;
  std::string form_name = "languages";
  std::string language_name = "ENGLISH";
  bool form_given = false;
  bool language_given = false;
  bool raw = false;
  bool allow_missing = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      PrintUsage();
      return kDone;
    }
    if (argument == "--form" || argument == "--language") {
      // The value is the next argument, whatever it looks like. The joined form --form=list is not
      // known here and ends as an unknown option.
      if (++i == argc) return CommandLineError(argument + " needs a value");
      (argument == "--form" ? form_name : language_name) = argv[i];
      (argument == "--form" ? form_given : language_given) = true;
    } else if (argument == "--raw") {
      raw = true;
    } else if (argument == "--allow-missing") {
      allow_missing = true;
    } else if (argument.size() > 1 && argument[0] == '-') {
      // A lone "-" is not an option; it is kept as an operand.
      return CommandLineError("unknown option " + argument);
    } else {
      arguments.push_back(argument);
    }
  }
  if (arguments.empty()) return CommandLineError("no command");
  const std::string command = arguments[0];
  // The command itself does not count: "build a b" has 2 operands.
  const size_t operands = arguments.size() - 1;
  // Tests whether the option was given, not its value, since form_name holds a default even when
  // the user said nothing.
  if (command != "build" && (form_given || allow_missing)) {
    return CommandLineError("--form and --allow-missing belong to build");
  }
  if (command == "list" && (language_given || raw)) {
    return CommandLineError("--language and --raw belong to build and dump");
  }
  const SourceEncoding encoding = raw ? SourceEncoding::kRaw : SourceEncoding::kUtf8;
  const strings::LanguageCode language =
      strings_tool::LanguageFromSourceName(language_name);
  // The preset ENGLISH passes through the same lookup, so this stops only a name that the user
  // gave.
  if (language == 0) {
    return CommandLineError("unknown language \"" + language_name + "\"");
  }
  if (command == "build") {
    if (operands != 2) return CommandLineError("build needs SOURCE and OUTPUT");
    strings_tool::StrForm form;
    if (form_name == "languages") {
      form = strings_tool::StrForm::kLanguages;
    } else if (form_name == "comments") {
      form = strings_tool::StrForm::kWithComments;
    } else if (form_name == "list") {
      form = strings_tool::StrForm::kList;
    } else {
      return CommandLineError("unknown form \"" + form_name +
                              "\": languages, comments or list");
    }
    // Every language is stored in this form, so a chosen one would have no effect; it is refused
    // rather than ignored.
    if (language_given && form == strings_tool::StrForm::kLanguages) {
      return CommandLineError("--language needs --form comments or list");
    }
    return Build(arguments[1], arguments[2], form, language, encoding,
                 allow_missing);
  }
  if (command == "dump") {
    if (operands < 1 || operands > 2) {
      return CommandLineError("dump needs FILE and at most an OUTPUT");
    }
    // 0 tells Dump that no language was asked for, which lets the table's name decide. Passing the
    // preset ENGLISH would override that name and be refused for a table of every language.
    return Dump(arguments[1], operands == 2 ? arguments[2] : "",
                language_given ? language : 0, encoding);
  }
  if (command == "list") {
    if (operands != 1) return CommandLineError("list needs one FILE");
    return List(arguments[1]);
  }
  return CommandLineError("unknown command \"" + command + "\"");
}
