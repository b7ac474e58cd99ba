/*
 * Tests how InstallLocation finds a module's install prefix from its path and an InstallLayout,
 * and when it accepts a folder under that prefix. PrefixOf works on path text alone. The module
 * must sit directly in one of the layout's relative folders, or, for a bundle, in
 * Name.vst3/Contents/x86_64-linux under the bundle folder. An empty result means the module is not
 * in an installed place. FolderBeside starts from that prefix and then checks the disk for the
 * expected content.
 */
#include "platform/InstallLocation.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace pelm::platform;
namespace fs = std::filesystem;

namespace {

// Install folders relative to the prefix. The cases below use "bin" for programs, "lib/vst" for
// plain libraries and "lib/vst3" for bundles.
const InstallLayout kLayout {"bin", "lib/vst", "lib/vst3", "lib", "share"};

}  // namespace

TEST(InstallLocation, PrefixComesFromTheModulesPlaceInTheLayout)
{
    // The same layout with an absolute plain-library folder, which gives no prefix even for a
    // module inside it.
    const InstallLayout absoluteVst2 {"bin", "/usr/lib/vst", "lib/vst3", "lib", "share"};
    const struct {
        const char* name;
        const InstallLayout& layout;
        const char* module;
        const char* prefix;
    } cases[] = {
        {"program", kLayout, "/opt/halvo/bin/Halvo", "/opt/halvo"},
        {"VST 2.4 library", kLayout, "/home/u/.local/lib/vst/HalvoFX.so", "/home/u/.local"},
        {"bundle library", kLayout, "/usr/local/lib/vst3/Halvo.vst3/Contents/x86_64-linux/Halvo.so", "/usr/local"},
        {"prefix /", kLayout, "/bin/Halvo", "/"},
        {"build tree bundle", kLayout, "/w/build/Halvo.vst3/Contents/x86_64-linux/Halvo.so", ""},
        {"build tree library", kLayout, "/w/build/Halvo.so", ""},
        {"bundle copied to ~/.vst3", kLayout, "/home/u/.vst3/Halvo.vst3/Contents/x86_64-linux/Halvo.so", ""},
        {"library copied to ~/.vst", kLayout, "/home/u/.vst/Halvo.so", ""},
        {"bundle without a name", kLayout, "/p/lib/vst3/.vst3/Contents/x86_64-linux/Halvo.so", ""},
        {"bundle of another architecture", kLayout, "/p/lib/vst3/Halvo.vst3/Contents/i386-linux/Halvo.so", ""},
        {"one folder too deep", kLayout, "/p/lib/vst/extra/Halvo.so", ""},
        {"relative path", kLayout, "lib/vst/Halvo.so", ""},
        {"empty path", kLayout, "", ""},
        {"absolute layout folder", absoluteVst2, "/usr/lib/vst/Halvo.so", ""},
    };
    // Trace: "/opt/halvo/bin/Halvo" drops the file name and the "bin" folder, leaving
    // "/opt/halvo", while "/bin/Halvo" leaves the root "/" rather than empty text. A bundle folder
    // named only ".vst3", a foreign architecture folder or one extra folder level all give "".
    for (const auto& c : cases)
        EXPECT_EQ(c.layout.PrefixOf(c.module), c.prefix) << c.name;
}

// An installed folder is taken only where the install left what is looked for
// in it: a program in a build tree's bin folder falls through to the next
// choice.
TEST(InstallLocation, FolderBesideIsTakenOnlyWhereItHoldsTheContent)
{
    ScopedEnvironment env;
    const fs::path prefix = env.root / "prefix";
    fs::create_directories(prefix / "lib" / "Common Files" / "PELM" / "Tessary");
    fs::create_directories(prefix / "share");
    std::ofstream(prefix / "share" / "PELM") << "a file where the folder should be\n";
    const std::string program = (prefix / "bin" / "Halvo").string();
    // Neither module file exists, only the prefix folders, so FolderBeside gets its answer from
    // the module's path text and the content folders.
    const std::string bundle = (prefix / "lib/vst3/HalvoFX.vst3/Contents/x86_64-linux/HalvoFX.so").string();

    EXPECT_EQ(InstallLocation::FolderBeside(program, kLayout, "lib", "Common Files/PELM/Tessary"),
              (prefix / "lib").string());
    // The bundle sits three folders deeper but resolves to the same prefix, and so to the same
    // "lib" folder.
    EXPECT_EQ(InstallLocation::FolderBeside(bundle, kLayout, "lib", "Common Files/PELM/Tessary"),
              (prefix / "lib").string());
    // The entry under share is a regular file, so the content has to be a folder and not just any
    // entry.
    EXPECT_EQ(InstallLocation::FolderBeside(program, kLayout, "share", "PELM"), "");
    EXPECT_EQ(InstallLocation::FolderBeside(program, kLayout, "lib", "Missing"), "");
    // This program's prefix is env.root/build, which holds no lib folder, so nothing is returned.
    EXPECT_EQ(InstallLocation::FolderBeside((env.root / "build" / "bin" / "Halvo").string(), kLayout, "lib",
                                            "Common Files/PELM/Tessary"),
              "");
    // An absolute folder argument is refused even though the content exists under the prefix's lib
    // folder.
    EXPECT_EQ(InstallLocation::FolderBeside(program, kLayout, "/abs/lib", "Common Files/PELM/Tessary"), "");
}

TEST(InstallLocation, TheModuleOfAProgramIsTheProgramsRealFile)
{
    // The test executable is itself the program, so ModuleFile must name its own file with links
    // resolved, as the canonical /proc/self/exe does.
    EXPECT_EQ(InstallLocation::ModuleFile(), fs::canonical("/proc/self/exe").string());
}
