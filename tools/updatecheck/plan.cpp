#include "tools/updatecheck/plan.h"

#include "strings/messages/language.h"
#include "tools/strings/text_encoding.h"
#include "tools/updatecheck/code_page_text.h"

namespace updatecheck {

void Plan::Say(const std::string& line) {
  text_ += line + "\n";
  if (out_ == nullptr) return;
  const std::string shown =
      utf8_ ? ToUtf8(strings_tool::CodePageOf(strings::currentLanguage), line)
            : line;
  std::fputs((shown + "\n").c_str(), out_);
  std::fflush(out_);
}

}  // namespace updatecheck
