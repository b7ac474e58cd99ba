/*
 * Tests SpecialFolder. It takes each folder from an absolute environment override first, otherwise
 * from defaults under HOME or from the user-dirs file. Trailing slashes are dropped and relative
 * values are ignored.
 */
#include "platform/SpecialFolders.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace pelm::platform;

TEST(SpecialFolders, EnvironmentOverridesWinAndLoseTrailingSlash)
{
    ScopedEnvironment env;
    env.Set("XDG_CONFIG_HOME", env.root.string() + "/config/");
    env.Set("HALVO_COMMON_DATA_DIR", env.root.string() + "/common");
    // Two trailing slashes are removed as well as one.
    env.Set("HALVO_DOCUMENTS_DIR", env.root.string() + "/docs//");
    env.Set("HALVO_PROGRAM_FILES_DIR", env.root.string() + "/programs/");
    EXPECT_EQ(SpecialFolder(SpecialFolderKind::ProgramFiles), env.root.string() + "/programs");
    EXPECT_EQ(SpecialFolder(SpecialFolderKind::UserAppData), env.root.string() + "/config");
    EXPECT_EQ(SpecialFolder(SpecialFolderKind::CommonAppData), env.root.string() + "/common");
    EXPECT_EQ(SpecialFolder(SpecialFolderKind::Documents), env.root.string() + "/docs");
}

TEST(SpecialFolders, FallsBackToHomeAndIgnoresRelativeValues)
{
    ScopedEnvironment env;
    env.Set("HOME", env.root.string());
    // The relative XDG_CONFIG_HOME is ignored, so the user folder falls back to $HOME/.config.
    // With no documents variable and no user-dirs file, Documents falls back to $HOME/Documents.
    env.Set("XDG_CONFIG_HOME", "relative/config");
    env.Unset("HALVO_DOCUMENTS_DIR");
    env.Unset("XDG_DOCUMENTS_DIR");
    EXPECT_EQ(SpecialFolder(SpecialFolderKind::UserAppData), env.root.string() + "/.config");
    EXPECT_EQ(SpecialFolder(SpecialFolderKind::Documents), env.root.string() + "/Documents");
}

TEST(SpecialFolders, DocumentsComeFromUserDirsFile)
{
    ScopedEnvironment env;
    env.Set("HOME", env.root.string());
    env.Unset("XDG_CONFIG_HOME");
    env.Unset("HALVO_DOCUMENTS_DIR");
    env.Unset("XDG_DOCUMENTS_DIR");
    std::filesystem::create_directories(env.root / ".config");
    // The file is read from $HOME/.config because XDG_CONFIG_HOME is unset. The comment line and
    // the desktop entry are skipped, and $HOME in the documents entry is replaced by HOME's value.
    std::ofstream(env.root / ".config/user-dirs.dirs") << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\n"
                                                          "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    EXPECT_EQ(SpecialFolder(SpecialFolderKind::Documents), env.root.string() + "/Dokumente");
}

TEST(SpecialFolders, InstallFoldersHaveAbsoluteDefaults)
{
    ScopedEnvironment env;
    env.Unset("HALVO_COMMON_DATA_DIR");
    // The relative value is ignored, as for the user folders.
    env.Set("HALVO_PROGRAM_FILES_DIR", "relative/programs");
    std::string common = SpecialFolder(SpecialFolderKind::CommonAppData);
    ASSERT_FALSE(common.empty());
    EXPECT_EQ(common.front(), '/');
    // The default common folder is absolute but not "/opt" itself, and differs from the program
    // folder.
    EXPECT_NE(common, "/opt");
    std::string programs = SpecialFolder(SpecialFolderKind::ProgramFiles);
    ASSERT_FALSE(programs.empty());
    EXPECT_EQ(programs.front(), '/');
    EXPECT_NE(programs, common);
}
