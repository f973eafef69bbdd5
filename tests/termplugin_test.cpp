// The terminal plugin as an install finds it: the program in a bin
// directory of its own, the plugin where the install puts it relative to
// that, or not there at all. (Beside the program, in the build tree, every
// other terminal test finds it.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bbsfixture.h"
#include "tmux_fixture.h"

namespace {

using namespace tmuxtest;
namespace fs = std::filesystem;

struct PluginCase {
  const char* what;
  std::string plugin;  // "real", "empty" or "" for none
  const char* why;     // the end of the message; nullptr: the screens show
};

const PluginCase kPluginCases[] = {
    {"installed", "real", nullptr},
    {"missing", "", "cannot open shared object file: No such file or directory"},
    {"broken", "empty", "file too short"},
};

TEST(TerminalTest, PluginWhereTheInstallPutsIt) {
  if (!Have("tmux")) GTEST_SKIP() << "tmux is not installed";
  for (const PluginCase& c : kPluginCases) {
    SCOPED_TRACE(c.what);
    fixture::TempDir dir;
    fixture::BbsContent bbs;
    bbs.areas = {fixture::NumberedArea(0)};
    fixture::BuildBbs(dir.path(), bbs);
    fs::path bin = fs::path(dir.path()) / "prefix/bin";
    fs::path plugins = (bin / PELORIN_PLUGIN_FROM_BIN).lexically_normal();
    fs::create_directories(bin);
    fs::create_directories(plugins);
    // The program itself (in a cross build PELORIN_BINARY is the script that
    // hands it to the emulator), started as the emulator would.
    fs::copy_file(PELORIN_PROGRAM_FILE, bin / "pelorin");
    fs::path plugin = plugins / "pelorin-terminal.so";
    if (c.plugin == "real") fs::copy_file(PELORIN_PLUGIN, plugin);
    if (c.plugin == "empty") fixture::WriteFile(plugin.string(), "");
    const std::string emulator = PELORIN_EMULATOR;
    Pane pane(
        dir.path(),
        (emulator.empty() ? "" : emulator + " ") + "'" + (bin / "pelorin").string() + "' 2>err",
        "xterm-256color", "C.UTF-8");
    if (c.why) {
      ASSERT_TRUE(pane.WaitForEnd());
      EXPECT_EQ(pane.Status(), 1);
      EXPECT_EQ(pane.File("err"),
                "pelorin: the terminal screens need " + plugin.string() + ": " + c.why + "\n");
      continue;
    }
    ASSERT_TRUE(WaitUntil([&] {
      auto screen = pane.Screen();
      return screen.size() > 3 && screen[3].find("Areas selection") != std::string::npos;
    })) << pane.Tmux("capture-pane -p")
        << pane.File("err");
    pane.Send("C-c");
    ASSERT_TRUE(pane.WaitForEnd());
    EXPECT_EQ(pane.Status(), 130);
    EXPECT_EQ(pane.File("err"), "");
  }
}

}  // namespace
