#include "updater/web/web_templates.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/win32_values.h"
#include "strings/messages/language.h"
#include "testing/fake_platform.h"

namespace updater {
namespace {

using platform::kFileAttributeReadonly;

// Paths relative both to the source folder and to the language folder. NavigationPlaced compares
// its count with a literal 6, so a change in length must be made there too.
const char* const kNavigation[] = {
    "navigation.html",
    "publish.html",
    "NeighborhoodGFX\\iagree.gif",
    "NeighborhoodGFX\\idisagree.gif",
    "NeighborhoodGFX\\vert_line.gif",
    "NeighborhoodGFX\\connection_header.gif",
};
// ScrapbookPlaced expects exactly 5 of these.
const char* const kScrapbook[] = {
    "scrapbookX.html",     "scrapnav_next_a.gif", "scrapnav_next_b.gif",
    "scrapnav_prev_a.gif", "scrapnav_prev_b.gif",
};
// Ends in a backslash, so a folder name can be appended directly.
constexpr char kTemplates[] = "C:\\Game\\UserData\\Web Templates\\";
constexpr char kThai[] =
    "C:\\Game\\UserData\\Web Templates\\Localization_Templates\\ThaiHTML.txt";

class WebTemplatesTest : public ::testing::Test {
 protected:
  // Each navigation and scrapbook source holds its own relative name as contents, so a file copied
  // to the wrong target name is detected.
  WebTemplatesTest() {
    const std::string res = "C:\\Package\\res\\USENGLISH\\";
    for (const char* file : kNavigation) fake.files.AddFile(res + file, file);
    for (const char* file : kScrapbook)
      fake.files.AddFile(res + "0_Vale_Lane\\" + file, file);
    fake.files.AddFile("C:\\Package\\res\\localization_templates\\ThaiHTML.txt",
                       "thai");
    // Needed because the placement does not create this folder; without it the Thai template would
    // not be placed.
    fake.files.AddFolder(std::string(kTemplates) + "Localization_Templates");
  }
  // Tests that set no language rely on 1, which selects the folder English.
  ~WebTemplatesTest() override { strings::currentLanguage = 1; }

  // Makes the language folder |folder| with the neighbourhoods |numbers|.
  void AddLanguageFolder(const std::string& folder,
                         std::initializer_list<int> numbers) {
    fake.files.AddFolder(kTemplates + folder);
    for (int number : numbers) {
      fake.files.AddFolder(kTemplates + folder + "\\" + std::to_string(number) +
                           "_Vale_Lane");
    }
  }

  // Whether every file of the navigation set is placed, read-only, below
  // |folder|; false when none is; a failure when some are.
  bool NavigationPlaced(const std::string& folder) {
    int placed = 0;
    for (const char* file : kNavigation) {
      const std::string target = kTemplates + folder + "\\" + file;
      // A missing file is only counted here; the check after the loop decides whether that is a
      // failure.
      if (!fake.files.Exists(target)) continue;
      ++placed;
      EXPECT_EQ(fake.files.Contents(target), file);
      // Equality, not a bit test: any further attribute on the placed file fails.
      EXPECT_EQ(fake.files.Attributes(target), kFileAttributeReadonly);
    }
    // A partial set, say 4 of 6, records a failure and also returns false.
    EXPECT_TRUE(placed == 0 || placed == 6) << folder;
    return placed == 6;
  }

  // Like NavigationPlaced, for the scrapbook set; |neighbourhood| includes the language folder, as
  // in "English\\0_Vale_Lane".
  bool ScrapbookPlaced(const std::string& neighbourhood) {
    int placed = 0;
    for (const char* file : kScrapbook) {
      const std::string target = kTemplates + neighbourhood + "\\" + file;
      if (!fake.files.Exists(target)) continue;
      ++placed;
      EXPECT_EQ(fake.files.Contents(target), file);
      EXPECT_EQ(fake.files.Attributes(target), kFileAttributeReadonly);
    }
    EXPECT_TRUE(placed == 0 || placed == 5) << neighbourhood;
    return placed == 5;
  }

  fakes::FakePlatform fake;
};

TEST_F(WebTemplatesTest, UsEnglishGetsEverySet) {
  // 0 and 9 are the ends of the accepted range, 3 lies inside it and 10 is just past it.
  AddLanguageFolder("English", {0, 3, 9, 10});
  EXPECT_TRUE(LocalizeWebTemplates("C:\\Game"));
  EXPECT_TRUE(fake.files.IsFolder(std::string(kTemplates) +
                                  "English\\NeighborhoodGFX"));
  EXPECT_TRUE(NavigationPlaced("English"));
  EXPECT_TRUE(ScrapbookPlaced("English\\0_Vale_Lane"));
  EXPECT_TRUE(ScrapbookPlaced("English\\3_Vale_Lane"));
  EXPECT_TRUE(ScrapbookPlaced("English\\9_Vale_Lane"));
  EXPECT_FALSE(ScrapbookPlaced("English\\10_Vale_Lane"));
  // Neighbourhood 1 was not set up, and the placement must not create it.
  EXPECT_FALSE(
      fake.files.Exists(std::string(kTemplates) + "English\\1_Vale_Lane"));
  EXPECT_EQ(fake.files.Contents(kThai), "thai");
  EXPECT_EQ(fake.files.Attributes(kThai), kFileAttributeReadonly);
}

TEST_F(WebTemplatesTest, LanguagesWithoutNavigationGetTheRest) {
  const struct {
    strings::LanguageCode language;
    const char* folder;
  } cases[] = {{16, "Polish"},
               {8, "English"},
               {12, "English"},
               {18, "Traditional Chinese"}};
  for (const auto& c : cases) {
    // A fresh file system for each case, since two of the languages share the folder English and
    // files left by one would blur the result of the other.
    fakes::FakePlatform platform;
    platform.files.AddFile(
        "C:\\Package\\res\\USENGLISH\\0_Vale_Lane\\scrapbookX.html", "s");
    // The navigation source is present, so its absence from the target below comes from the
    // language and not from a missing source.
    platform.files.AddFile("C:\\Package\\res\\USENGLISH\\navigation.html", "n");
    platform.files.AddFile(
        "C:\\Package\\res\\localization_templates\\ThaiHTML.txt", "thai");
    platform.files.AddFolder(std::string(kTemplates) + c.folder +
                             "\\2_Vale_Lane");
    platform.files.AddFolder(std::string(kTemplates) +
                             "Localization_Templates");
    strings::currentLanguage = c.language;
    // The trailing backslash is deliberate: other tests pass the folder without it and expect the
    // same targets.
    EXPECT_TRUE(LocalizeWebTemplates("C:\\Game\\"));
    const std::string folder = std::string(kTemplates) + c.folder;
    EXPECT_TRUE(platform.files.IsFolder(folder + "\\NeighborhoodGFX"))
        << c.folder;
    EXPECT_FALSE(platform.files.Exists(folder + "\\navigation.html"))
        << c.folder;
    EXPECT_EQ(
        platform.files.Contents(folder + "\\2_Vale_Lane\\scrapbookX.html"),
        "s");
    EXPECT_EQ(platform.files.Contents(kThai), "thai");
  }
}

TEST_F(WebTemplatesTest, UkEnglishHasItsOwnFolder) {
  AddLanguageFolder("English UK", {});
  strings::currentLanguage = 2;
  EXPECT_TRUE(LocalizeWebTemplates("C:\\Game\\"));
  EXPECT_TRUE(NavigationPlaced("English UK"));
}

TEST_F(WebTemplatesTest,
       ReadOnlyTargetsAreReplacedAndPlacedFilesAreOnlyReadOnly) {
  AddLanguageFolder("English", {0});
  const std::string old = std::string(kTemplates) + "English\\navigation.html";
  fake.files.AddFile(old, "old", kFileAttributeReadonly);
  // Same contents as the fixture's source but with other attributes, which must not carry over:
  // NavigationPlaced accepts read-only alone.
  fake.files.AddFile(
      "C:\\Package\\res\\USENGLISH\\publish.html", "publish.html",
      platform::kFileAttributeHidden | platform::kFileAttributeArchive);
  EXPECT_TRUE(LocalizeWebTemplates("C:\\Game"));
  EXPECT_TRUE(NavigationPlaced("English"));
  EXPECT_TRUE(ScrapbookPlaced("English\\0_Vale_Lane"));
}

// A package may ship the templates of a language in the folder of its
// name; each file it lacks there comes from the US English tree.
TEST_F(WebTemplatesTest, ALanguageTakesThePackagesOwnTemplatesWhereItHasThem) {
  const std::string french = "C:\\Package\\res\\FRENCH\\";
  fake.files.AddFile(french + "navigation.html", "navigation fr");
  fake.files.AddFile(french + "0_Vale_Lane\\scrapbookX.html", "scrapbook fr");
  fake.files.AddFolder(french + "publish.html");  // no file: not taken
  fake.files.AddFile("C:\\Package\\res\\GERMAN\\navigation.html", "de");
  AddLanguageFolder("French", {2});
  strings::currentLanguage = 3;
  EXPECT_TRUE(LocalizeWebTemplates("C:\\Game"));
  const std::string placed = std::string(kTemplates) + "French\\";
  EXPECT_EQ(fake.files.Contents(placed + "navigation.html"), "navigation fr");
  EXPECT_EQ(fake.files.Attributes(placed + "navigation.html"),
            kFileAttributeReadonly);
  EXPECT_EQ(fake.files.Contents(placed + "publish.html"), "publish.html");
  EXPECT_EQ(fake.files.Contents(placed + "NeighborhoodGFX\\iagree.gif"),
            "NeighborhoodGFX\\iagree.gif");
  EXPECT_EQ(fake.files.Contents(placed + "2_Vale_Lane\\scrapbookX.html"),
            "scrapbook fr");
  EXPECT_EQ(fake.files.Contents(placed + "2_Vale_Lane\\scrapnav_next_a.gif"),
            "scrapnav_next_a.gif");
  EXPECT_EQ(fake.files.Contents(kThai), "thai");
}

TEST_F(WebTemplatesTest, AMissingLanguageFolderStillGetsTheThaiTemplate) {
  strings::currentLanguage = 3;
  EXPECT_TRUE(LocalizeWebTemplates("C:\\Game"));
  EXPECT_FALSE(fake.files.Exists(std::string(kTemplates) + "French"));
  EXPECT_EQ(fake.files.Contents(kThai), "thai");
}

TEST_F(WebTemplatesTest, MissingSourcesAndFoldersAreNoFailure) {
  fakes::FakePlatform empty;  // no res folder, no Localization_Templates
  empty.files.AddFolder(std::string(kTemplates) + "English\\0_Vale_Lane");
  EXPECT_TRUE(LocalizeWebTemplates("C:\\Game"));
  // The full listing proves that NeighborhoodGFX is the only thing added, with no
  // Localization_Templates folder and no empty files in place of missing sources.
  EXPECT_EQ(empty.files.Listing(),
            (std::vector<std::string>{
                "C:\\", "C:\\Game\\", "C:\\Game\\UserData\\",
                "C:\\Game\\UserData\\Web Templates\\",
                "C:\\Game\\UserData\\Web Templates\\English\\",
                "C:\\Game\\UserData\\Web Templates\\English\\0_Vale_Lane\\",
                "C:\\Game\\UserData\\Web Templates\\English\\NeighborhoodGFX\\",
                "C:\\Package\\"}));
}

// The package checker looks for exactly the files that a placement copies.
TEST_F(WebTemplatesTest, SourcesAreWhatThePlacementCopies) {
  AddLanguageFolder("English", {0});
  LocalizeWebTemplates("C:\\Game");
  std::set<std::string> copied;
  for (const std::string& change : fake.files.Changes()) {
    if (change.rfind("CopyFile ", 0) != 0) continue;
    // The source path starts after the 9 characters of "CopyFile " and runs to the next space, so
    // this works only while source paths contain no spaces. Spaces in the target, as in "Web
    // Templates", do no harm.
    copied.insert(change.substr(9, change.find(' ', 9) - 9));
  }
  const std::vector<std::string> listed = WebTemplateSources();
  EXPECT_EQ(copied, std::set<std::string>(listed.begin(), listed.end()));
  // 6 navigation files, 5 scrapbook files and the Thai template. The size is taken from the vector
  // because the set comparison above would hide a duplicate entry.
  EXPECT_EQ(listed.size(), 12u);
}

}  // namespace
}  // namespace updater
