// What the programs rely on from the file calls, checked against whichever
// backend is built. Tests named Win32Only_* check what Linux cannot provide
// and run only against the Win32 backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/conformance/sandbox.h"
#include "platform/last_error.h"

namespace platform {
namespace {

// Test names of a table of cases: each case's own name.
auto NameOf = [](const auto& info) { return std::string(info.param.name); };

class FileSystemConformance : public ::testing::Test {
 protected:
  // A new file |name| in the sandbox, open for reading and writing.
  Handle CreateReadWrite(const std::string& name) {
    return files_.CreateFile(box_.Path(name), kGenericRead | kGenericWrite,
                             0, kCreateAlways, kFileAttributeNormal);
  }

  // A reference, not an owner: the backend outlives the fixtures.
  FileSystem& files_ = BackendFiles();
  Sandbox box_;
};

// Collects the names that a pattern finds. The optional error receives what ended the search: the
// failure of the first call, or that of the last FindNextFile, which is kErrorNoMoreFiles after a
// complete listing. The set drops order and duplicates, so a test that cares about order must walk
// the search itself.
std::set<std::string> FindAll(const std::string& pattern,
                              uint32_t* error = nullptr) {
  FileSystem& files = BackendFiles();
  std::set<std::string> names;
  FindData found;
  // Cleared first, so that an error left by an earlier call cannot pass for the result of this
  // search.
  SetLastError(0);
  Handle search = files.FindFirstFile(pattern, &found);
  // A search that did not start has no handle to close, so this path leaves before FindClose.
  if (search == kInvalidHandle) {
    if (error != nullptr) *error = GetLastError();
    return names;
  }
  // FindFirstFile has already filled in the first match. It has to be stored before FindNextFile
  // overwrites the same structure.
  do {
    names.insert(found.name);
  } while (files.FindNextFile(search, &found));
  // Read before FindClose, which may change the last error.
  if (error != nullptr) *error = GetLastError();
  EXPECT_TRUE(files.FindClose(search));
  return names;
}

// --- Copy ---

struct CopyFailure {
  // Becomes part of the test's name through NameOf, so it must be unique within its suite and made
  // of letters and digits.
  const char* name;
  // Both paths are relative to the sandbox; the test passes them through box_.Path().
  const char* from;
  const char* to;
  uint32_t error;
};

// GoogleTest finds this overload by the argument's type and uses it to print the parameter.
// Without it a struct like this would be printed as raw bytes.
void PrintTo(const CopyFailure& c, std::ostream* out) { *out << c.name; }

// WithParamInterface adds GetParam() to the existing fixture, so the cases keep files_ and box_.
class CopyFailures : public FileSystemConformance,
                     public ::testing::WithParamInterface<CopyFailure> {};

// The same file and folder are made for each case; a row of the table merely picks which names the
// copy runs into.
TEST_P(CopyFailures, FailWithTheWin32Error) {
  box_.WriteText("present.txt", "present");
  box_.MakeFolder("folder");
  SetLastError(0);
  // The last argument permits overwriting, so a refusal comes from the paths themselves and not
  // from a target that exists.
  EXPECT_FALSE(files_.CopyFile(box_.Path(GetParam().from),
                               box_.Path(GetParam().to), false));
  EXPECT_EQ(GetLastError(), GetParam().error);
}

// The table separates 2 from 3: 2 means that the last name is missing from an existing folder, 3
// that a folder on the way to it is missing. A folder in the place of a file is 5 on either side
// of the copy.
INSTANTIATE_TEST_SUITE_P(
    Copy, CopyFailures,
    ::testing::Values(
        CopyFailure{"MissingSourceIs2", "missing.txt", "copy.txt", 2},
        CopyFailure{"SourceInMissingFolderIs3", "nowhere\\a.txt", "copy.txt",
                    3},
        CopyFailure{"MissingTargetFolderIs3", "present.txt",
                    "nowhere\\copy.txt", 3},
        CopyFailure{"FolderAsSourceIs5", "folder", "copy.txt", 5},
        CopyFailure{"FolderAsTargetIs5", "present.txt", "folder", 5}),
    NameOf);

// The paths are compared with each other and not with a fixed text, since their absolute form
// depends on where the sandbox lies. What counts is that the folder's final path is a true prefix
// of its file's.
TEST_F(FileSystemConformance, FinalPathsOfAFolderAndItsFileAgreeAndMissingOnesFail) {
  box_.MakeFolder("Sub");
  box_.WriteText("Sub\\a.txt", "a");
  std::string folder, file, unused;
  ASSERT_TRUE(files_.GetFinalPathName(box_.Path("Sub"), &folder)) << GetLastError();
  ASSERT_TRUE(files_.GetFinalPathName(box_.Path("Sub\\a.txt"), &file)) << GetLastError();
  EXPECT_EQ(file, folder + "\\a.txt");
  EXPECT_FALSE(files_.GetFinalPathName(box_.Path("Sub\\missing.txt"), &unused));
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
  EXPECT_FALSE(files_.GetFinalPathName(box_.Path("Missing\\a.txt"), &unused));
  EXPECT_EQ(GetLastError(), kErrorPathNotFound);
}

// The old target has 28 bytes and the source 12, so a copy that overwrote without shortening the
// file would leave 16 old bytes behind and fail the comparison.
TEST_F(FileSystemConformance, CopyReplacesAnExistingFile) {
  box_.WriteText("a.txt", "new contents");
  box_.WriteText("b.txt", "old contents that are longer");
  ASSERT_TRUE(files_.CopyFile(box_.Path("a.txt"), box_.Path("b.txt"), false))
      << GetLastError();
  EXPECT_EQ(box_.ReadText("b.txt"), "new contents");
  EXPECT_EQ(box_.ReadText("a.txt"), "new contents");
}

// With the last argument true an existing target is refused with 80, whereas MoveFile reports 183
// for a taken name. Code that tests for "already there" has to know which call it made.
TEST_F(FileSystemConformance, CopyWithFailIfExistsKeepsTheTargetAndIs80) {
  box_.WriteText("a.txt", "new");
  box_.WriteText("b.txt", "old");
  EXPECT_FALSE(files_.CopyFile(box_.Path("a.txt"), box_.Path("b.txt"), true));
  EXPECT_EQ(GetLastError(), kErrorFileExists);
  EXPECT_EQ(box_.ReadText("b.txt"), "old");
  // The same flag must not get in the way when the target name is free.
  EXPECT_TRUE(files_.CopyFile(box_.Path("a.txt"), box_.Path("c.txt"), true));
  EXPECT_EQ(box_.ReadText("c.txt"), "new");
}

// Permission to overwrite, given by the false argument, does not override the read-only attribute
// of the target. The contents are read back to show that the refusal came before any truncation.
TEST_F(FileSystemConformance, CopyOntoAReadOnlyFileIs5AndKeepsIt) {
  box_.WriteText("a.txt", "new");
  box_.WriteText("b.txt", "old");
  ASSERT_TRUE(files_.SetFileAttributes(box_.Path("b.txt"),
                                       kFileAttributeReadonly));
  EXPECT_FALSE(files_.CopyFile(box_.Path("a.txt"), box_.Path("b.txt"), false));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  EXPECT_EQ(box_.ReadText("b.txt"), "old");
}

// A copy of a read-only file is read-only itself, so whoever wants to overwrite or delete the copy
// later must clear the attribute first.
TEST_F(FileSystemConformance, CopyCarriesTheReadOnlyAttribute) {
  box_.WriteText("a.txt", "text");
  ASSERT_TRUE(files_.SetFileAttributes(box_.Path("a.txt"),
                                       kFileAttributeReadonly));
  ASSERT_TRUE(files_.CopyFile(box_.Path("a.txt"), box_.Path("b.txt"), false));
  EXPECT_NE(files_.GetFileAttributes(box_.Path("b.txt")) &
                kFileAttributeReadonly,
            0u);
  EXPECT_EQ(box_.ReadText("b.txt"), "text");
}

// With no bytes to transfer the target must still come into being. Here it is made with the
// fail-if-exists flag set, on a free name.
TEST_F(FileSystemConformance, CopyOfAnEmptyFileMakesAnEmptyFile) {
  box_.WriteText("empty.txt", "");
  ASSERT_TRUE(
      files_.CopyFile(box_.Path("empty.txt"), box_.Path("copy.txt"), true));
  EXPECT_EQ(box_.ReadText("copy.txt"), "");
}

// --- Delete, folders ---

TEST_F(FileSystemConformance, DeleteOfAReadOnlyFileIs5AndKeepsIt) {
  box_.WriteText("a.txt", "text");
  ASSERT_TRUE(files_.SetFileAttributes(box_.Path("a.txt"),
                                       kFileAttributeReadonly));
  EXPECT_FALSE(files_.DeleteFile(box_.Path("a.txt")));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  EXPECT_EQ(box_.ReadText("a.txt"), "text");
  // Setting the normal attribute clears read-only, and the same delete call then succeeds. This is
  // the order that a caller has to follow for protected files.
  ASSERT_TRUE(files_.SetFileAttributes(box_.Path("a.txt"),
                                       kFileAttributeNormal));
  EXPECT_TRUE(files_.DeleteFile(box_.Path("a.txt"))) << GetLastError();
  // Invalid attributes are how these tests establish that a name no longer exists.
  EXPECT_EQ(files_.GetFileAttributes(box_.Path("a.txt")),
            kInvalidFileAttributes);
}

// Many files at once, some of which cannot go: each of the others goes,
// and each failure is told with its own error, as DeleteFile tells it.
TEST_F(FileSystemConformance, DeleteFilesDeletesEveryFileItCanAndTellsEachFailure) {
  box_.MakeFolder("folder");
  box_.MakeFolder("sub");
  std::vector<std::string> paths;
  for (int i = 0; i < 24; ++i) {
    const std::string name = (i % 2 ? "sub\\" : "") + std::to_string(i) + ".txt";
    box_.WriteText(name, "text");
    paths.push_back(box_.Path(name));
  }
  box_.WriteText("kept.txt", "kept");
  ASSERT_TRUE(files_.SetFileAttributes(box_.Path("kept.txt"), kFileAttributeReadonly));
  const std::vector<std::pair<std::string, uint32_t>> failures = {
      {"missing.txt", kErrorFileNotFound}, {"kept.txt", kErrorAccessDenied},
      {"folder", kErrorAccessDenied}, {"nowhere\\a.txt", kErrorPathNotFound}};
  for (size_t i = 0; i < failures.size(); ++i)
    paths.insert(paths.begin() + 5 * static_cast<long>(i) + 3, box_.Path(failures[i].first));

  std::vector<uint32_t> errors;
  EXPECT_FALSE(files_.DeleteFiles(paths, &errors));
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);  // the first failure
  ASSERT_EQ(errors.size(), paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    uint32_t expected = kErrorSuccess;
    for (const auto& [name, error] : failures) {
      if (paths[i] == box_.Path(name)) expected = error;
    }
    EXPECT_EQ(errors[i], expected) << paths[i];
    if (expected == kErrorSuccess) {
      EXPECT_EQ(files_.GetFileAttributes(paths[i]), kInvalidFileAttributes) << paths[i];
    }
  }
  EXPECT_EQ(box_.ReadText("kept.txt"), "kept");
  EXPECT_EQ(FindAll(box_.Path("sub\\*")), (std::set<std::string>{".", ".."}));
  ASSERT_TRUE(files_.SetFileAttributes(box_.Path("kept.txt"), kFileAttributeNormal));

  EXPECT_TRUE(files_.DeleteFiles({box_.Path("kept.txt")}, &errors));
  EXPECT_EQ(errors, std::vector<uint32_t>{kErrorSuccess});
  EXPECT_TRUE(files_.DeleteFiles({}, &errors));
  EXPECT_TRUE(errors.empty());
}

// One failing call on a single path. The delete, create-folder and remove-folder suites share this
// type, and each prepares its own files.
struct PathFailure {
  const char* name;
  const char* path;
  uint32_t error;
};

void PrintTo(const PathFailure& c, std::ostream* out) { *out << c.name; }

class DeleteFailures : public FileSystemConformance,
                       public ::testing::WithParamInterface<PathFailure> {};

// Only the folder is created, so the two missing cases differ just in whether the parent exists.
TEST_P(DeleteFailures, FailWithTheWin32Error) {
  box_.MakeFolder("folder");
  EXPECT_FALSE(files_.DeleteFile(box_.Path(GetParam().path)));
  EXPECT_EQ(GetLastError(), GetParam().error);
}

// A folder is refused with 5, the same code as a read-only file, so the code alone does not tell a
// caller which of the two it met.
INSTANTIATE_TEST_SUITE_P(
    Delete, DeleteFailures,
    ::testing::Values(PathFailure{"MissingFileIs2", "missing.txt", 2},
                      PathFailure{"MissingFolderIs3", "nowhere\\a.txt", 3},
                      PathFailure{"FolderIs5", "folder", 5}),
    NameOf);

class CreateDirectoryFailures
    : public FileSystemConformance,
      public ::testing::WithParamInterface<PathFailure> {};

// Prepares one folder and one file, because a name counts as taken whichever of them holds it.
TEST_P(CreateDirectoryFailures, FailWithTheWin32Error) {
  box_.MakeFolder("folder");
  box_.WriteText("file.txt", "");
  EXPECT_FALSE(files_.CreateDirectory(box_.Path(GetParam().path)));
  EXPECT_EQ(GetLastError(), GetParam().error);
}

// A taken name gives 183 for a folder, for a file and for another letter case of the folder. A
// missing parent gives 3, as the call does not create the folders in between.
INSTANTIATE_TEST_SUITE_P(
    CreateDirectory, CreateDirectoryFailures,
    ::testing::Values(PathFailure{"ExistingFolderIs183", "folder", 183},
                      PathFailure{"ExistingFolderOtherCaseIs183", "FOLDER",
                                  183},
                      PathFailure{"ExistingFileIs183", "file.txt", 183},
                      PathFailure{"MissingParentIs3", "nowhere\\new", 3}),
    NameOf);

// Two calls are needed for two levels, parent first. The second path ends in a backslash, which
// must be accepted and must not count as a further, empty name.
TEST_F(FileSystemConformance, CreateDirectoryMakesOnlyTheLastFolder) {
  ASSERT_TRUE(files_.CreateDirectory(box_.Path("one"))) << GetLastError();
  ASSERT_TRUE(files_.CreateDirectory(box_.Path("one\\two\\")))
      << GetLastError();
  // Masked with the folder bit, because other attribute bits may be set as well.
  EXPECT_EQ(files_.GetFileAttributes(box_.Path("one\\two")) &
                kFileAttributeDirectory,
            kFileAttributeDirectory);
}

class RemoveDirectoryFailures
    : public FileSystemConformance,
      public ::testing::WithParamInterface<PathFailure> {};

// The folder holds a file, which serves two cases: it makes the folder non-empty, and it is itself
// the path that is not a folder.
TEST_P(RemoveDirectoryFailures, FailWithTheWin32Error) {
  box_.MakeFolder("full");
  box_.WriteText("full\\a.txt", "");
  EXPECT_FALSE(files_.RemoveDirectory(box_.Path(GetParam().path)));
  EXPECT_EQ(GetLastError(), GetParam().error);
}

// A path that exists but names a file gives 267, so it can be told from a missing one, which gives
// 2 or 3 depending on whether the parent exists.
INSTANTIATE_TEST_SUITE_P(
    RemoveDirectory, RemoveDirectoryFailures,
    ::testing::Values(PathFailure{"MissingIs2", "missing", 2},
                      PathFailure{"MissingParentIs3", "nowhere\\x", 3},
                      PathFailure{"NotEmptyIs145", "full", 145},
                      PathFailure{"FileIs267", "full\\a.txt", 267}),
    NameOf);

// Runs through the whole life of a folder: refused while it holds a file, removed once that file
// is gone, then missing. The last error is 2 and not 3, since the parent still exists.
TEST_F(FileSystemConformance, RemoveDirectoryNeedsAnEmptyFolder) {
  box_.MakeFolder("folder");
  box_.WriteText("folder\\a.txt", "");
  EXPECT_FALSE(files_.RemoveDirectory(box_.Path("folder")));
  EXPECT_EQ(GetLastError(), kErrorDirNotEmpty);
  ASSERT_TRUE(files_.DeleteFile(box_.Path("folder\\a.txt")));
  EXPECT_TRUE(files_.RemoveDirectory(box_.Path("folder"))) << GetLastError();
  EXPECT_FALSE(files_.RemoveDirectory(box_.Path("folder")));
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

// --- Move ---

TEST_F(FileSystemConformance, MoveFileMovesAWholeFolder) {
  // The file sits two levels down, so the move has to carry nested contents and not just the top
  // folder's entry.
  box_.MakeFolder("old");
  box_.MakeFolder("old\\inner");
  box_.WriteText("old\\inner\\a.txt", "moved");
  ASSERT_TRUE(files_.MoveFile(box_.Path("old"), box_.Path("new")))
      << GetLastError();
  EXPECT_EQ(box_.ReadText("new\\inner\\a.txt"), "moved");
  // The old name must be gone; otherwise a copy would pass for a move.
  EXPECT_EQ(files_.GetFileAttributes(box_.Path("old")),
            kInvalidFileAttributes);
}

// Plain MoveFile never replaces. Both files are read afterwards, because a failed move must leave
// the source as intact as the target.
TEST_F(FileSystemConformance, MoveFileOntoAnExistingFileIs183) {
  box_.WriteText("a.txt", "a");
  box_.WriteText("b.txt", "b");
  EXPECT_FALSE(files_.MoveFile(box_.Path("a.txt"), box_.Path("b.txt")));
  EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
  EXPECT_EQ(box_.ReadText("a.txt"), "a");
  EXPECT_EQ(box_.ReadText("b.txt"), "b");
}

// The folder exists and only the source name is missing, hence 2.
TEST_F(FileSystemConformance, MoveFileOfAMissingFileIs2) {
  EXPECT_FALSE(files_.MoveFile(box_.Path("a.txt"), box_.Path("b.txt")));
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

// kMoveFileCopyAllowed does not imply replacement: the taken name still fails with 183, and the
// same flag works once the target name is free.
TEST_F(FileSystemConformance, MoveFileExWithCopyAllowedOntoAnExistingFileIs183) {
  // The tests that use MoveFileEx look it up first and stop here when that fails, so the later
  // calls are not made without it.
  ASSERT_TRUE(files_.LookUpMoveFileEx());
  box_.WriteText("a.txt", "a");
  box_.WriteText("b.txt", "b");
  EXPECT_FALSE(files_.MoveFileEx(box_.Path("a.txt"), box_.Path("b.txt"),
                                 kMoveFileCopyAllowed));
  EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
  EXPECT_EQ(box_.ReadText("b.txt"), "b");
  ASSERT_TRUE(files_.MoveFileEx(box_.Path("a.txt"), box_.Path("c.txt"),
                                kMoveFileCopyAllowed))
      << GetLastError();
  EXPECT_EQ(box_.ReadText("c.txt"), "a");
}

// The counterpart of the refusal with 183: kMoveFileReplaceExisting is the flag that lets the
// source take over a name in use, after which its old name is gone.
TEST_F(FileSystemConformance, MoveFileExReplaceExistingReplaces) {
  ASSERT_TRUE(files_.LookUpMoveFileEx());
  box_.WriteText("a.txt", "a");
  box_.WriteText("b.txt", "b");
  ASSERT_TRUE(files_.MoveFileEx(box_.Path("a.txt"), box_.Path("b.txt"),
                                kMoveFileReplaceExisting))
      << GetLastError();
  EXPECT_EQ(box_.ReadText("b.txt"), "a");
  EXPECT_EQ(files_.GetFileAttributes(box_.Path("a.txt")),
            kInvalidFileAttributes);
}

// The replacement step of the patch engine: a second name for the old file,
// then the new file moved over the first name with write-through. The
// second name keeps the old contents; the first always names a file.
TEST_F(FileSystemConformance, AHardLinkKeepsTheOldFileWhenTheNameIsReplaced) {
  ASSERT_TRUE(files_.LookUpMoveFileEx());
  box_.WriteText("game.exe", "old");
  box_.WriteText("game.exe.new", "new");
  // The new name comes first and the existing file second, the reverse of the order that CopyFile
  // and MoveFile take.
  ASSERT_TRUE(files_.CreateHardLink(box_.Path("game.exe.old"),
                                    box_.Path("game.exe")))
      << GetLastError();
  // Both names are one file: a write through one shows through the other.
  const Handle file = files_.CreateFile(box_.Path("game.exe.old"), kGenericWrite,
                                        0, kOpenExisting, kFileAttributeNormal);
  ASSERT_NE(file, kInvalidHandle);
  uint32_t written = 0;
  ASSERT_TRUE(files_.WriteFile(file, "OLD", 3, &written));
  EXPECT_TRUE(files_.FlushFileBuffers(file)) << GetLastError();
  // Closed before the file is read by its first name: the handle was opened with share mode 0,
  // which on Windows keeps others from opening the file.
  ASSERT_TRUE(files_.CloseHandle(file));
  EXPECT_EQ(box_.ReadText("game.exe"), "OLD");

  // The move redirects one name only. The old file lives on under the second name, with the bytes
  // written above, which is what makes a way back possible.
  ASSERT_TRUE(files_.MoveFileEx(box_.Path("game.exe.new"), box_.Path("game.exe"),
                                kMoveFileReplaceExisting | kMoveFileWriteThrough))
      << GetLastError();
  EXPECT_EQ(box_.ReadText("game.exe"), "new");
  EXPECT_EQ(box_.ReadText("game.exe.old"), "OLD");
  // The listing shows that the ".new" name was used up by the move and that no further name was
  // left behind.
  EXPECT_EQ(FindAll(box_.Path("game.exe*")),
            (std::set<std::string>{"game.exe", "game.exe.old"}));
}

struct LinkFailure {
  const char* name;
  // The name to be created; the field after it names the file that it should refer to.
  const char* path;
  const char* existing;
  uint32_t error;
};

void PrintTo(const LinkFailure& c, std::ostream* out) { *out << c.name; }

class LinkFailures : public FileSystemConformance,
                     public ::testing::WithParamInterface<LinkFailure> {};

// The contents of b.txt are checked in each case, but they matter most for the taken name: a
// failed link must not replace the file that is already there.
TEST_P(LinkFailures, FailWithTheWin32Error) {
  const LinkFailure& c = GetParam();
  box_.WriteText("a.txt", "a");
  box_.WriteText("b.txt", "b");
  SetLastError(0);
  EXPECT_FALSE(files_.CreateHardLink(box_.Path(c.path), box_.Path(c.existing)));
  EXPECT_EQ(GetLastError(), c.error);
  EXPECT_EQ(box_.ReadText("b.txt"), "b");
}

// A taken name gives 183 here, as with MoveFile. A missing file to link to is 2, and a missing
// folder for the new name is 3.
INSTANTIATE_TEST_SUITE_P(
    CreateHardLink, LinkFailures,
    ::testing::Values(
        LinkFailure{"NameTaken", "b.txt", "a.txt", kErrorAlreadyExists},
        LinkFailure{"MissingFile", "c.txt", "missing.txt", kErrorFileNotFound},
        LinkFailure{"MissingFolder", "no\\c.txt", "a.txt", kErrorPathNotFound}),
    NameOf);

// The sandbox root is flushed as well as an inner folder. A file is refused with kErrorDirectory,
// the error of a path that exists but is not a folder.
TEST_F(FileSystemConformance, FlushFolderTakesAFolderOnly) {
  box_.WriteText("a.txt", "a");
  box_.MakeFolder("sub");
  EXPECT_TRUE(files_.FlushFolder(box_.Path("sub"))) << GetLastError();
  EXPECT_TRUE(files_.FlushFolder(box_.Root())) << GetLastError();
  SetLastError(0);
  EXPECT_FALSE(files_.FlushFolder(box_.Path("a.txt")));
  EXPECT_EQ(GetLastError(), kErrorDirectory);
  EXPECT_FALSE(files_.FlushFolder(box_.Path("missing")));
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

// The success case mixes files and folders from two levels. Empty lists succeed too, so a caller
// with nothing to flush needs no special case.
TEST_F(FileSystemConformance, FlushFilesAndFoldersTakesExistingFilesAndFolders) {
  box_.WriteText("a.txt", "a");
  box_.MakeFolder("sub");
  box_.WriteText("sub\\b.txt", "b");
  EXPECT_TRUE(files_.FlushFilesAndFolders({box_.Path("a.txt"), box_.Path("sub\\b.txt")},
                                          {box_.Root(), box_.Path("sub")}))
      << GetLastError();
  EXPECT_TRUE(files_.FlushFilesAndFolders({}, {})) << GetLastError();
  struct Case {
    std::vector<std::string> files, folders;
    uint32_t error;
  };
  // Each case holds a single bad path, so the error can come from nowhere else. Swapping the kinds
  // gives different codes: a file among the folders is kErrorDirectory, a folder among the files
  // is kErrorAccessDenied.
  for (const Case& c : {Case{{box_.Path("missing.txt")}, {}, kErrorFileNotFound},
                        Case{{}, {box_.Path("missing")}, kErrorFileNotFound},
                        Case{{}, {box_.Path("a.txt")}, kErrorDirectory},
                        Case{{box_.Path("sub")}, {}, kErrorAccessDenied}}) {
    SetLastError(0);
    EXPECT_FALSE(files_.FlushFilesAndFolders(c.files, c.folders));
    EXPECT_EQ(GetLastError(), c.error) << c.error;
  }
}

TEST_F(FileSystemConformance, DiskFreeSpaceOfAFolderFitsInItsVolume) {
  box_.MakeFolder("sub");
  uint64_t free_to_caller = 0, total = 0, total_free = 0;
  ASSERT_TRUE(files_.GetDiskFreeSpaceEx(box_.Path("sub"), &free_to_caller, &total, &total_free))
      << GetLastError();
  EXPECT_GT(total, 0u);
  EXPECT_LE(free_to_caller, total_free);
  EXPECT_LE(total_free, total);
  EXPECT_TRUE(files_.GetDiskFreeSpaceEx(box_.Root(), &free_to_caller, nullptr, nullptr));
  EXPECT_FALSE(files_.GetDiskFreeSpaceEx(box_.Path("missing\\sub"), &free_to_caller,
                                         nullptr, nullptr));
}

// One holder at a time, in this process as in any other; the holder's
// close lets it go and removes the file.
TEST_F(FileSystemConformance, ALockFileHasOneHolderAndGoesWithIt) {
  const std::string path = box_.Path("run.lock");
  const Handle lock = files_.CreateLockFile(path);
  ASSERT_NE(lock, kInvalidHandle) << GetLastError();
  EXPECT_NE(files_.GetFileAttributes(path), kInvalidFileAttributes);
  SetLastError(0);
  EXPECT_EQ(files_.CreateLockFile(path), kInvalidHandle);
  EXPECT_EQ(GetLastError(), kErrorSharingViolation);
  EXPECT_TRUE(files_.CloseHandle(lock));
  EXPECT_EQ(files_.GetFileAttributes(path), kInvalidFileAttributes);
  const Handle again = files_.CreateLockFile(path);
  EXPECT_NE(again, kInvalidHandle) << GetLastError();
  EXPECT_TRUE(files_.CloseHandle(again));
  EXPECT_EQ(files_.CreateLockFile(box_.Path("missing\\run.lock")), kInvalidHandle);
  EXPECT_EQ(GetLastError(), kErrorPathNotFound);
}

// A move to the same name in another letter case succeeds (Windows then
// shows the new spelling, Wine keeps the old one) and loses nothing.
TEST_F(FileSystemConformance, MoveFileToTheSameNameInAnotherCaseSucceeds) {
  box_.WriteText("name.txt", "x");
  ASSERT_TRUE(files_.MoveFile(box_.Path("name.txt"), box_.Path("NAME.TXT")))
      << GetLastError();
  // The three entries are ".", ".." and the file. Counting them, instead of comparing names, holds
  // for either spelling and still shows that no second file appeared.
  EXPECT_EQ(FindAll(box_.Path("*")).size(), 3u);
  EXPECT_EQ(box_.ReadText("Name.Txt"), "x");
}

// Read-only protects a file against writing and deleting, but not against a change of name. The
// attribute must arrive with the file.
TEST_F(FileSystemConformance, MoveFileMovesAReadOnlyFile) {
  box_.WriteText("a.txt", "a");
  ASSERT_TRUE(files_.SetFileAttributes(box_.Path("a.txt"),
                                       kFileAttributeReadonly));
  ASSERT_TRUE(files_.MoveFile(box_.Path("a.txt"), box_.Path("b.txt")))
      << GetLastError();
  EXPECT_NE(files_.GetFileAttributes(box_.Path("b.txt")) &
                kFileAttributeReadonly,
            0u);
}

// --- Find ---

class FindPatterns : public FileSystemConformance {
 protected:
  // Each file contains its own name, so its size equals the length of the name; a later test
  // relies on that. The names cover mixed case, two extensions and none at all.
  void SetUp() override {
    for (const char* name : {"Alpha.txt", "beta.TXT", "gamma.dat", "noext"}) {
      box_.WriteText(name, name);
    }
    box_.MakeFolder("Sub");
  }
};

struct PatternCase {
  const char* name;
  const char* pattern;
  // An empty set means that the search should not even start, and it also selects the error that
  // the test expects.
  std::set<std::string> matches;
};

void PrintTo(const PatternCase& c, std::ostream* out) { *out << c.name; }

class FindPatternCases : public FindPatterns,
                         public ::testing::WithParamInterface<PatternCase> {};

// Checks the names together with the error that ended the search: kErrorNoMoreFiles after matches,
// kErrorFileNotFound when the first call found nothing.
TEST_P(FindPatternCases, FindTheMatchingNames) {
  uint32_t error = 0;
  EXPECT_EQ(FindAll(box_.Path(GetParam().pattern), &error),
            GetParam().matches);
  EXPECT_EQ(error, GetParam().matches.empty() ? kErrorFileNotFound
                                              : kErrorNoMoreFiles);
}

INSTANTIATE_TEST_SUITE_P(
    Find, FindPatternCases,
    ::testing::Values(
        PatternCase{"Star", "*",
                    {".", "..", "Alpha.txt", "beta.TXT", "gamma.dat", "noext",
                     "Sub"}},
        PatternCase{"StarDotStarMatchesNamesWithoutADot", "*.*",
                    {".", "..", "Alpha.txt", "beta.TXT", "gamma.dat", "noext",
                     "Sub"}},
        PatternCase{"ExtensionIgnoresCase", "*.txt", {"Alpha.txt", "beta.TXT"}},
        PatternCase{"ExactNameIgnoresCase", "ALPHA.TXT", {"Alpha.txt"}},
        PatternCase{"QuestionMarkIsOneCharacter", "?eta.txt", {"beta.TXT"}},
        PatternCase{"QuestionMarksInTheMiddle", "g??ma.*", {"gamma.dat"}},
        PatternCase{"Prefix", "no*", {"noext"}},
        PatternCase{"FolderByName", "sub", {"Sub"}},
        PatternCase{"PrefixStarDotStarMatchesNamesWithoutADot", "n*.*",
                    {"noext"}},
        PatternCase{"NoMatchIs2", "*.exe", {}},
        PatternCase{"EmptyPatternIs2", "", {}}),
    NameOf);

// Walks the search by hand because FindAll sorts the names and drops the attributes. Code that
// skips the dot entries can count on them being marked as folders.
TEST_F(FindPatterns, DotAndDotDotComeFirstAndCarryTheFolderAttribute) {
  FindData found;
  Handle search = files_.FindFirstFile(box_.Path("*"), &found);
  ASSERT_NE(search, kInvalidHandle) << GetLastError();
  EXPECT_EQ(found.name, ".");
  EXPECT_NE(found.attributes & kFileAttributeDirectory, 0u);
  ASSERT_TRUE(files_.FindNextFile(search, &found));
  EXPECT_EQ(found.name, "..");
  EXPECT_NE(found.attributes & kFileAttributeDirectory, 0u);
  std::vector<FindData> rest;
  while (files_.FindNextFile(search, &found)) rest.push_back(found);
  // Checked before the search is closed, so that the error is still that of the last FindNextFile.
  EXPECT_EQ(GetLastError(), kErrorNoMoreFiles);
  EXPECT_TRUE(files_.FindClose(search));
  // Five entries remain after the two dot entries: the four files and "Sub".
  ASSERT_EQ(rest.size(), 5u);
  for (const FindData& entry : rest) {
    if (entry.name == "Sub") {
      EXPECT_NE(entry.attributes & kFileAttributeDirectory, 0u);
    } else {
      EXPECT_EQ(entry.attributes & kFileAttributeDirectory, 0u) << entry.name;
      // Holds because the setup wrote each name as its file's contents; "Alpha.txt", for example,
      // has 9 characters and 9 bytes. The size of the folder is not checked.
      EXPECT_EQ(entry.size, entry.name.size()) << entry.name;
    }
  }
}

// A missing folder is 3, while an existing folder without a match is 2, so a caller can tell
// "nothing there" from "no such place".
TEST_F(FindPatterns, SearchInAMissingFolderIs3) {
  uint32_t error = 0;
  EXPECT_TRUE(FindAll(box_.Path("nowhere\\*"), &error).empty());
  EXPECT_EQ(error, kErrorPathNotFound);
}

// A file where a folder should be: the search calls the name invalid (as
// Wine does), the other calls do not find the path.
TEST_F(FindPatterns, PathsBelowAFile) {
  uint32_t error = 0;
  EXPECT_TRUE(FindAll(box_.Path("noext\\*"), &error).empty());
  EXPECT_EQ(error, kErrorInvalidName);
  EXPECT_EQ(files_.GetFileAttributes(box_.Path("noext\\a")),
            kInvalidFileAttributes);
  EXPECT_EQ(GetLastError(), kErrorPathNotFound);
  // kCreateAlways would create a missing file, so the failure here is due to the parent, which is
  // a file and cannot hold entries.
  EXPECT_EQ(files_.CreateFile(box_.Path("noext\\a"), kGenericWrite, 0,
                              kCreateAlways, kFileAttributeNormal),
            kInvalidHandle);
  EXPECT_EQ(GetLastError(), kErrorPathNotFound);
  EXPECT_FALSE(files_.CreateDirectory(box_.Path("noext\\a")));
  EXPECT_EQ(GetLastError(), kErrorPathNotFound);
}

// Both the folder part and the name part of the pattern are matched without regard to case. The
// result is the stored spelling, without the folder in front of it.
TEST_F(FindPatterns, SearchInAFolderWrittenInAnotherCase) {
  box_.WriteText("Sub\\Inner.txt", "");
  EXPECT_EQ(FindAll(box_.Path("SUB\\*.TXT")),
            (std::set<std::string>{"Inner.txt"}));
}

// --- Create, read, write ---

struct DispositionCase {
  const char* name;
  uint32_t disposition;
  bool exists;             // the file is there before the call
  bool opens;              // the call succeeds
  uint32_t error;          // GetLastError() after it
  const char* contents;    // the file afterwards; null when it is missing
};

void PrintTo(const DispositionCase& c, std::ostream* out) { *out << c.name; }

class Dispositions : public FileSystemConformance,
                     public ::testing::WithParamInterface<DispositionCase> {};

// Each case starts with the file either absent or holding "old", makes one call, and then checks
// the handle, the error and what is left on disk.
TEST_P(Dispositions, OpenCreateAndTruncateAsWin32Does) {
  const DispositionCase& c = GetParam();
  if (c.exists) box_.WriteText("file.txt", "old");
  // A value that none of the calls is expected to set. A case that expects 0 therefore shows that
  // the successful call itself cleared the error, and did not just leave it alone.
  SetLastError(12345);
  Handle file = files_.CreateFile(box_.Path("file.txt"),
                                  kGenericRead | kGenericWrite, 0,
                                  c.disposition, kFileAttributeNormal);
  // Saved at once, since the calls below can change it.
  uint32_t error = GetLastError();
  EXPECT_EQ(file != kInvalidHandle, c.opens);
  if (c.error != 12345) {
    EXPECT_EQ(error, c.error);
  }
  // The handle shares nothing, so it is closed before the contents are read back.
  if (file != kInvalidHandle) {
    EXPECT_TRUE(files_.CloseHandle(file));
  }
  // A null pointer stands for "no such file", which is different from the empty string of a file
  // that was created or truncated.
  if (c.contents == nullptr) {
    EXPECT_EQ(files_.GetFileAttributes(box_.Path("file.txt")),
              kInvalidFileAttributes);
  } else {
    EXPECT_EQ(box_.ReadText("file.txt"), c.contents);
  }
}

// 12345 as the error: Win32 leaves GetLastError() unspecified there.
INSTANTIATE_TEST_SUITE_P(
    CreateFile, Dispositions,
    ::testing::Values(
        DispositionCase{"CreateNewOnMissing", kCreateNew, false, true, 0, ""},
        DispositionCase{"CreateNewOnExistingIs80", kCreateNew, true, false, 80,
                        "old"},
        DispositionCase{"CreateAlwaysOnMissing", kCreateAlways, false, true, 0,
                        ""},
        DispositionCase{"CreateAlwaysOnExistingTruncatesWith183",
                        kCreateAlways, true, true, 183, ""},
        DispositionCase{"OpenExistingOnMissingIs2", kOpenExisting, false,
                        false, 2, nullptr},
        DispositionCase{"OpenExistingOnExistingKeeps", kOpenExisting, true,
                        true, 12345, "old"},
        DispositionCase{"OpenAlwaysOnMissingCreates", kOpenAlways, false, true,
                        0, ""},
        DispositionCase{"OpenAlwaysOnExistingKeepsWith183", kOpenAlways, true,
                        true, 183, "old"},
        DispositionCase{"TruncateExistingOnMissingIs2", kTruncateExisting,
                        false, false, 2, nullptr},
        DispositionCase{"TruncateExistingOnExistingTruncates",
                        kTruncateExisting, true, true, 12345, ""}),
    NameOf);

// kCreateAlways creates the file but no folder on the way to it, so callers must make the folders
// first.
TEST_F(FileSystemConformance, CreateFileInAMissingFolderIs3) {
  EXPECT_EQ(files_.CreateFile(box_.Path("nowhere\\a.txt"), kGenericWrite, 0,
                              kCreateAlways, kFileAttributeNormal),
            kInvalidHandle);
  EXPECT_EQ(GetLastError(), kErrorPathNotFound);
}

// The same path and access are tried twice, and just the flags differ. Without
// kFileFlagBackupSemantics a folder is refused with 5, which looks like a lack of rights.
TEST_F(FileSystemConformance, AFolderOpensOnlyWithBackupSemantics) {
  box_.MakeFolder("folder");
  EXPECT_EQ(files_.CreateFile(box_.Path("folder"), kGenericRead,
                              kFileShareRead, kOpenExisting,
                              kFileAttributeNormal),
            kInvalidHandle);
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  Handle folder = files_.CreateFile(box_.Path("folder"), kGenericRead,
                                    kFileShareRead, kOpenExisting,
                                    kFileFlagBackupSemantics);
  ASSERT_NE(folder, kInvalidHandle) << GetLastError();
  EXPECT_TRUE(files_.CloseHandle(folder));
}

// The attribute takes effect for later opens; the handle that created the file can still write to
// it. A file can thus be filled and protected in one go.
TEST_F(FileSystemConformance, CreateAlwaysWithTheReadOnlyAttribute) {
  Handle file = files_.CreateFile(box_.Path("a.txt"), kGenericWrite, 0,
                                  kCreateAlways, kFileAttributeReadonly);
  ASSERT_NE(file, kInvalidHandle) << GetLastError();
  uint32_t done = 0;
  EXPECT_TRUE(files_.WriteFile(file, "abc", 3, &done));
  EXPECT_TRUE(files_.CloseHandle(file));
  EXPECT_NE(files_.GetFileAttributes(box_.Path("a.txt")) &
                kFileAttributeReadonly,
            0u);
  EXPECT_EQ(box_.ReadText("a.txt"), "abc");
}

TEST_F(FileSystemConformance, AReadOnlyFileOpensForReadingOnly) {
  box_.WriteText("a.txt", "text");
  ASSERT_TRUE(files_.SetFileAttributes(box_.Path("a.txt"),
                                       kFileAttributeReadonly));
  // kCreateNew is left out because it fails on an existing file anyway, with 80 and regardless of
  // the attribute.
  for (uint32_t disposition : {kOpenExisting, kCreateAlways, kOpenAlways,
                               kTruncateExisting}) {
    EXPECT_EQ(files_.CreateFile(box_.Path("a.txt"), kGenericWrite, 0,
                                disposition, kFileAttributeNormal),
              kInvalidHandle)
        << disposition;
    EXPECT_EQ(GetLastError(), kErrorAccessDenied) << disposition;
  }
  // Two of the dispositions would empty the file. The full text shows that the refusal came before
  // that, and that opening for reading still works.
  EXPECT_EQ(box_.ReadText("a.txt"), "text");
}

TEST_F(FileSystemConformance, NamesMatchWithoutRegardToCase) {
  box_.WriteText("MixedCase.txt", "first");
  EXPECT_EQ(box_.ReadText("mixedcase.TXT"), "first");
  // Writing under another spelling reuses the existing file, which keeps its first spelling. The
  // listing below would show two names if a second file had been made.
  box_.WriteText("MIXEDCASE.TXT", "second");
  EXPECT_EQ(box_.ReadText("MixedCase.txt"), "second");
  EXPECT_EQ(FindAll(box_.Path("*.txt")),
            (std::set<std::string>{"MixedCase.txt"}));
}

// Names are ANSI text (Windows-1252): "Été.txt" is found again as written,
// and under its other letter case.
TEST_F(FileSystemConformance, AnsiNamesRoundTrip) {
  // In Windows-1252, \xe9 and \xc9 are the small and the capital form of one letter. The case
  // rules must therefore cover accented bytes and not just ASCII, in folder names as well as in
  // file names.
  box_.MakeFolder("Soci\xe9t\xe9");
  box_.WriteText("Soci\xe9t\xe9\\\xc9t\xe9.txt", "summer");
  EXPECT_EQ(FindAll(box_.Path("soci\xc9t\xc9\\*.txt")),
            (std::set<std::string>{"\xc9t\xe9.txt"}));
  EXPECT_EQ(box_.ReadText("SOCI\xc9T\xc9\\\xe9T\xc9.TXT"), "summer");
}

// Windows drops dots and blanks at the end of a path.
TEST_F(FileSystemConformance, TrailingDotsAndBlanksAreDropped) {
  // Written without any trailing characters and then read with dots, and with dots and blanks
  // mixed, so the whole run at the end has to go.
  box_.WriteText("a.txt", "a");
  EXPECT_EQ(box_.ReadText("a.txt."), "a");
  EXPECT_EQ(box_.ReadText("a.txt . ."), "a");
  // Here the longer spelling creates the file. The listing shows that the dots are dropped before
  // the name is stored, not merely when it is looked up.
  box_.WriteText("b.txt..", "b");
  EXPECT_EQ(FindAll(box_.Path("b*")), (std::set<std::string>{"b.txt"}));
}

// Only the part below the sandbox uses the forward slash, so the path mixes both separators.
TEST_F(FileSystemConformance, ForwardSlashesSeparateToo) {
  box_.MakeFolder("folder");
  box_.WriteText("folder\\a.txt", "slashed");
  std::string path = box_.Path("folder/a.txt");
  EXPECT_NE(files_.GetFileAttributes(path), kInvalidFileAttributes);
}

TEST_F(FileSystemConformance, PointerAndEndOfFile) {
  Handle file = CreateReadWrite("a.bin");
  ASSERT_NE(file, kInvalidHandle) << GetLastError();
  uint32_t done = 0;
  ASSERT_TRUE(files_.WriteFile(file, "0123456789", 10, &done));
  EXPECT_EQ(done, 10u);
  EXPECT_EQ(files_.GetFileSize(file, nullptr), 10u);
  EXPECT_EQ(files_.SetFilePointer(file, 4, nullptr, kFileBegin), 4u);
  EXPECT_TRUE(files_.SetEndOfFile(file));
  EXPECT_EQ(files_.GetFileSize(file, nullptr), 4u);
  EXPECT_EQ(files_.SetFilePointer(file, 0, nullptr, kFileEnd), 4u);
  EXPECT_EQ(files_.SetFilePointer(file, -2, nullptr, kFileCurrent), 2u);

  EXPECT_EQ(files_.SetFilePointer(file, -3, nullptr, kFileCurrent),
            kInvalidSetFilePointer);
  EXPECT_EQ(GetLastError(), kErrorNegativeSeek);
  EXPECT_EQ(files_.SetFilePointer(file, 0, nullptr, kFileCurrent), 2u);

  char buffer[16] = {};
  ASSERT_TRUE(files_.ReadFile(file, buffer, sizeof buffer, &done));
  EXPECT_EQ(std::string(buffer, done), "23");
  ASSERT_TRUE(files_.ReadFile(file, buffer, sizeof buffer, &done));
  EXPECT_EQ(done, 0u) << "end of file";

  // Past the end: the size stays until a write, and the gap reads as zeros.
  EXPECT_EQ(files_.SetFilePointer(file, 8, nullptr, kFileBegin), 8u);
  EXPECT_EQ(files_.GetFileSize(file, nullptr), 4u);
  ASSERT_TRUE(files_.WriteFile(file, "x", 1, &done));
  EXPECT_EQ(files_.GetFileSize(file, nullptr), 9u);
  EXPECT_EQ(files_.SetFilePointer(file, 0, nullptr, kFileBegin), 0u);
  ASSERT_TRUE(files_.ReadFile(file, buffer, sizeof buffer, &done));
  EXPECT_EQ(std::string(buffer, done), std::string("0123\0\0\0\0x", 9));
  EXPECT_EQ(files_.SetFilePointer(file, 0, nullptr, 7), kInvalidSetFilePointer);
  EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
  EXPECT_TRUE(files_.FlushFileBuffers(file));
  EXPECT_TRUE(files_.CloseHandle(file));
  EXPECT_FALSE(files_.ReadFile(file, buffer, sizeof buffer, &done));
  EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
}

// A file of more than 4 GiB, sparse (written only past 4 GiB): the high
// halves of the pointer and the size carry what lies above 32 bits.
TEST_F(FileSystemConformance, PositionsAndSizesPast4GiBUseTheHighHalves) {
  Handle file = CreateReadWrite("large.bin");
  ASSERT_NE(file, kInvalidHandle) << GetLastError();
  // 4 GiB + 8 from the start, then 5 bytes: the size is 4 GiB + 13.
  int32_t high = 1;
  EXPECT_EQ(files_.SetFilePointer(file, 8, &high, kFileBegin), 8u);
  EXPECT_EQ(high, 1);
  uint32_t done = 0;
  ASSERT_TRUE(files_.WriteFile(file, "large", 5, &done));
  uint32_t size_high = 0;
  EXPECT_EQ(files_.GetFileSize(file, &size_high), 13u);
  EXPECT_EQ(size_high, 1u);
  EXPECT_EQ(files_.GetFileSize(file, nullptr), 13u) << "the low part alone";

  // Back by 7 from the current position, a negative 64-bit distance.
  high = -1;
  EXPECT_EQ(files_.SetFilePointer(file, -7, &high, kFileCurrent), 6u);
  EXPECT_EQ(high, 1);
  char buffer[16] = {};
  ASSERT_TRUE(files_.ReadFile(file, buffer, sizeof buffer, &done));
  EXPECT_EQ(std::string(buffer, done), std::string("\0\0large", 7));

  // A new position whose low part is all ones is a success that the last
  // error tells apart from a failure.
  high = 0;
  SetLastError(kErrorInvalidParameter);
  EXPECT_EQ(files_.SetFilePointer(file, -1, &high, kFileBegin),
            kInvalidSetFilePointer);
  EXPECT_EQ(GetLastError(), kErrorSuccess);
  EXPECT_EQ(high, 0);
  ASSERT_TRUE(files_.ReadFile(file, buffer, 1, &done));
  EXPECT_EQ(std::string(buffer, done), std::string(1, '\0'));

  // Before the start, from the current position (4 GiB) and from the
  // start: error 131, and neither the pointer nor *high moves.
  struct Before {
    int32_t distance, high;
    uint32_t method;
  };
  for (const Before& before : {Before{-1, -2, kFileCurrent},
                               Before{0, -1, kFileBegin},
                               Before{0, INT32_MIN, kFileEnd}}) {
    high = before.high;
    EXPECT_EQ(files_.SetFilePointer(file, before.distance, &high,
                                    before.method),
              kInvalidSetFilePointer);
    EXPECT_EQ(GetLastError(), kErrorNegativeSeek);
    EXPECT_EQ(high, before.high);
    high = 0;
    EXPECT_EQ(files_.SetFilePointer(file, 0, &high, kFileCurrent), 0u);
    EXPECT_EQ(high, 1) << "still at 4 GiB";
  }

  // The end set at 4 GiB + 2 from the end, then below 4 GiB.
  high = -1;
  EXPECT_EQ(files_.SetFilePointer(file, -11, &high, kFileEnd), 2u);
  EXPECT_EQ(high, 1);
  EXPECT_TRUE(files_.SetEndOfFile(file));
  EXPECT_EQ(files_.GetFileSize(file, &size_high), 2u);
  EXPECT_EQ(size_high, 1u);
  EXPECT_EQ(files_.SetFilePointer(file, 3, nullptr, kFileBegin), 3u);
  EXPECT_TRUE(files_.SetEndOfFile(file));
  EXPECT_EQ(files_.GetFileSize(file, &size_high), 3u);
  EXPECT_EQ(size_high, 0u);
  EXPECT_TRUE(files_.CloseHandle(file));
}

TEST_F(FileSystemConformance, HandlesKeepTheirAccess) {
  box_.WriteText("a.txt", "text");
  Handle reader = files_.CreateFile(box_.Path("a.txt"), kGenericRead,
                                    kFileShareRead | kFileShareWrite,
                                    kOpenExisting, kFileAttributeNormal);
  ASSERT_NE(reader, kInvalidHandle);
  // Starts at a value other than 0, so that the check below shows that the failed write reset the
  // count.
  uint32_t done = 7;
  EXPECT_FALSE(files_.WriteFile(reader, "x", 1, &done));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  EXPECT_EQ(done, 0u);
  EXPECT_TRUE(files_.CloseHandle(reader));

  // The access asked for at opening limits both directions: a handle for writing does not imply
  // reading.
  Handle writer = files_.CreateFile(box_.Path("a.txt"), kGenericWrite,
                                    kFileShareRead, kOpenExisting,
                                    kFileAttributeNormal);
  ASSERT_NE(writer, kInvalidHandle);
  char buffer[4];
  EXPECT_FALSE(files_.ReadFile(writer, buffer, sizeof buffer, &done));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  EXPECT_TRUE(files_.CloseHandle(writer));
  // A second close reports an invalid handle, so a handle has to be given up after its first
  // close.
  EXPECT_FALSE(files_.CloseHandle(writer));
  EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
}

// --- Attributes ---

TEST_F(FileSystemConformance, AttributesOfFilesAndFolders) {
  box_.WriteText("a.txt", "");
  box_.MakeFolder("folder");
  // A new file is neither a folder nor read-only, and it carries the archive bit. The checks mask
  // single bits, so code that compares the whole value with kFileAttributeNormal would be wrong
  // for such a file.
  const uint32_t file = files_.GetFileAttributes(box_.Path("a.txt"));
  EXPECT_EQ(file & (kFileAttributeDirectory | kFileAttributeReadonly), 0u);
  EXPECT_EQ(file & kFileAttributeArchive, kFileAttributeArchive);
  EXPECT_EQ(files_.GetFileAttributes(box_.Path("folder")) &
                kFileAttributeDirectory,
            kFileAttributeDirectory);

  ASSERT_TRUE(files_.SetFileAttributes(box_.Path("a.txt"),
                                       kFileAttributeReadonly));
  EXPECT_NE(files_.GetFileAttributes(box_.Path("A.TXT")) &
                kFileAttributeReadonly,
            0u);
  // Setting the normal attribute is the way to clear read-only.
  ASSERT_TRUE(files_.SetFileAttributes(box_.Path("a.txt"),
                                       kFileAttributeNormal));
  EXPECT_EQ(files_.GetFileAttributes(box_.Path("a.txt")) &
                kFileAttributeReadonly,
            0u);

  EXPECT_EQ(files_.GetFileAttributes(box_.Path("missing")),
            kInvalidFileAttributes);
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
  // As with the other calls, a missing last name is 2 and a missing folder before it is 3, which
  // is why both are tried.
  EXPECT_EQ(files_.GetFileAttributes(box_.Path("nowhere\\missing")),
            kInvalidFileAttributes);
  EXPECT_EQ(GetLastError(), kErrorPathNotFound);
  EXPECT_FALSE(files_.SetFileAttributes(box_.Path("missing"),
                                        kFileAttributeNormal));
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

// --- The current folder ---

TEST_F(FileSystemConformance, CurrentFolderRoundTrip) {
  const std::string current = CurrentFolder();
  // Guards the two index accesses below. The shortest accepted form is a drive root such as
  // "C:\\", with three characters.
  ASSERT_GE(current.size(), 3u);
  EXPECT_EQ(current[1], ':');
  EXPECT_EQ(current[2], '\\');

  // Two bytes cannot hold a path of at least three characters. The call then returns the size that
  // it needs, with the terminator counted, hence the plus one.
  char small[2];
  EXPECT_EQ(files_.GetCurrentDirectory(sizeof small, small),
            current.size() + 1);

  // The sandbox was made from the current folder; relative paths reach it.
  box_.WriteText("a.txt", "here");
  // Cuts the current folder off the front of the sandbox's path. The loop below removes the
  // separator, because a leading backslash would make the path start at the drive's root.
  std::string relative = box_.Root().substr(current.size());
  while (!relative.empty() && relative[0] == '\\') relative.erase(0, 1);
  EXPECT_NE(files_.GetFileAttributes(relative + "\\a.txt"),
            kInvalidFileAttributes);
  EXPECT_NE(files_.GetFileAttributes(".\\" + relative + "\\.\\a.txt"),
            kInvalidFileAttributes);
  // Goes into the sandbox, back out and in again. This works when the sandbox lies directly in the
  // current folder: for a deeper one, "a\\b\\..\\a\\b" would lead to "a\\a\\b".
  EXPECT_NE(files_.GetFileAttributes(relative + "\\..\\" + relative +
                                     "\\a.txt"),
            kInvalidFileAttributes);
}

// --- A running program's file ---

TEST_F(FileSystemConformance, RunningProgramCannotBeOpenedForWritingIs32) {
  // Uses the test's own executable, which is sure to be running while the test does.
  const std::string program = CurrentFolder() + "\\" + CONFORMANCE_PROGRAM;
  // Makes sure that the program is found, since otherwise the open below would fail for another
  // reason and the test would say nothing about running programs.
  ASSERT_NE(files_.GetFileAttributes(program), kInvalidFileAttributes)
      << program << " (the test runs in its own build folder)";
  EXPECT_EQ(files_.CreateFile(program, kGenericWrite, kFileShareRead,
                              kOpenExisting, kFileAttributeNormal),
            kInvalidHandle);
  EXPECT_EQ(GetLastError(), kErrorSharingViolation);
}

#if defined(_WIN32)
// Linux has no share modes between processes: the stand-in accepts them and
// enforces none.
TEST_F(FileSystemConformance, Win32Only_ShareModeSecondWriterIs32) {
  box_.WriteText("a.txt", "text");
  Handle first = files_.CreateFile(box_.Path("a.txt"), kGenericWrite,
                                   kFileShareRead, kOpenExisting,
                                   kFileAttributeNormal);
  ASSERT_NE(first, kInvalidHandle);
  // The second open is willing to share reading and writing, but the first handle shares reading
  // only. The modes must agree in both directions, so the generous one does not help.
  EXPECT_EQ(files_.CreateFile(box_.Path("a.txt"), kGenericWrite,
                              kFileShareRead | kFileShareWrite, kOpenExisting,
                              kFileAttributeNormal),
            kInvalidHandle);
  EXPECT_EQ(GetLastError(), kErrorSharingViolation);
  EXPECT_TRUE(files_.CloseHandle(first));
}

TEST_F(FileSystemConformance, Win32Only_ShareModeDeleteOrCopyOntoOpenFileIs32) {
  box_.WriteText("a.txt", "text");
  box_.WriteText("b.txt", "other");
  // This handle only reads and lets others read. Deleting the file or copying over it needs more
  // than that, so both fail with 32 until the handle is closed.
  Handle open = files_.CreateFile(box_.Path("a.txt"), kGenericRead,
                                  kFileShareRead, kOpenExisting,
                                  kFileAttributeNormal);
  ASSERT_NE(open, kInvalidHandle);
  EXPECT_FALSE(files_.DeleteFile(box_.Path("a.txt")));
  EXPECT_EQ(GetLastError(), kErrorSharingViolation);
  EXPECT_FALSE(files_.CopyFile(box_.Path("b.txt"), box_.Path("a.txt"), false));
  EXPECT_EQ(GetLastError(), kErrorSharingViolation);
  EXPECT_TRUE(files_.CloseHandle(open));
  // Read after the close, to show that neither refused call had touched the contents.
  EXPECT_EQ(box_.ReadText("a.txt"), "text");
}
#endif

}  // namespace
}  // namespace platform
