#include <gtest/gtest.h>

#include "lists/archiver.h"

namespace {

TEST(ListsArchiver, CommandForms) {
  struct Case {
    std::string cmd, arc, list;
    bool runs;
    std::string command;
  } cases[] = {
      {"PACK -a %1 %2", "Pelorin.Zip", "Pelorin.Lst", true, "PACK -a Pelorin.Zip Pelorin.Lst"},
      {"PACK %2 %1", "Pelorin.Zip", "Pelorin.Lst", true, "PACK Pelorin.Lst Pelorin.Zip"},
      {"PACK  -a %1 %2", "A.ZIP", "A.LST", true, "PACK  -a A.ZIP A.LST"},
      {"PACK -a %1 %2 %1", "A.ZIP", "A.LST", true, "PACK -a A.ZIP A.LST %1"},
      {"zip -q %1 %2", "New.Zip", "Pelorin.New", true, "zip -q New.Zip Pelorin.New"},
      // A %2 inside the archive name is the one that gets the list name.
      {"PACK %1 %2", "X%2.ZIP", "L", true, "PACK XL.ZIP %2"},
      {"PACK %1%2", "", "", true, "PACK "},
      {"%1 %2", "A.ZIP", "A.LST", false, ""},
      {"PACK", "A.ZIP", "A.LST", false, ""},
      {"PACK -a %1", "A.ZIP", "A.LST", false, ""},
      {"PACK -a %2", "A.ZIP", "A.LST", false, ""},
      {"", "A.ZIP", "A.LST", false, ""},
      {"P %1%2", std::string(250, 'a'), "LIST", true, "P " + std::string(250, 'a') + "LIS"},
      {"P %1%2", std::string(260, 'a'), "LIST", false, ""},
      {"P %2%1", std::string(260, 'a'), "L", true, "P L" + std::string(252, 'a')},
      {"P %1 %2", "A", std::string(300, 'b'), true, "P A " + std::string(251, 'b')},
  };
  for (const Case& c : cases) {
    ShortString command = "untouched";
    EXPECT_EQ(FormArchiveCommand(c.cmd, c.arc, c.list, command), c.runs) << c.cmd;
    EXPECT_EQ(command, c.runs ? c.command : "untouched") << c.cmd;
  }
}

}  // namespace
