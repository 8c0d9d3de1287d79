#include "tools/updatecheck/script_check.h"

#include <vector>

#include "tools/updatecheck/rules.h"
#include "tools/updatecheck/script_walk.h"
#include "tools/updatecheck/token_rules.h"

namespace updatecheck {

void CheckScript(const std::string& script, const PackageContext& package,
                 Findings* findings) {
  std::vector<CommandUse> uses;
  if (!WalkScript(script, findings, &uses)) return;
  CheckTokens(uses, findings);
  CheckOwnMessageNumbers(uses, findings);
  if (package.messages != nullptr)
    CheckMessages(uses, *package.messages, findings);
  CheckPackageFiles(uses, package.folder, findings);
  CheckPatchconRuns(uses, package.folder, findings);
  CheckWriteTests(uses, package.folder, findings);
  CheckFlow(uses, findings);
}

}  // namespace updatecheck
