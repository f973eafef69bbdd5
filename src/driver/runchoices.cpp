/*
 * Takes in the choices for one batch run and applies them in two stages, because some checks need
 * the loaded configuration and area file. The Take functions check each value by itself and record
 * it; RefuseRunChoicesWithoutLists then checks the choices against each other and the lists asked
 * for. After the load, ApplyRunChoices compares them with what was loaded and overwrites the
 * settings in memory. A refusal at any stage is a thrown ProgramEnd.
 */
#include "driver/runchoices.h"

#include <bitset>
#include <optional>
#include <string>

#include "config/config.h"
#include "driver/weboptions.h"
#include "lists/listrequest.h"
#include "platform/dos/cp437.h"
#include "platform/dos/drives.h"
#include "platform/dos/errors.h"
#include "run/run.h"

FileOrder ListFileOrder;
ShortString OrphanReport;

namespace {

struct Choices {
  // Optional because 0 is a valid number of days and must differ from "not given".
  std::optional<uint16_t> days;
  bool areasGiven = false;
  std::bitset<kMaxAreas> areas;
  // Kept for ApplyRunChoices, since LastArea is not checked while the command line is read.
  int highestArea = -1;
  bool any = false;  // one of them was given
};
Choices Chosen;

[[noreturn]] void Refuse(const std::string& why) {
  throw ProgramEnd{kCommandLineRefused, "pelorin: " + why};
}

[[noreturn]] void RefuseValue(const LongOption& option, std::string_view value,
                              const std::string& why) {
  Refuse(std::string(option.name) + "=" + platform::Cp437ForMessage(value) + ": " + why);
}

// The decimal number at the front of text, taken off it; nullopt when text
// does not begin with a digit. Numbers past most count as most + 1.
std::optional<long> TakeNumber(std::string_view& text, long most) {
  std::size_t n = 0;
  long value = 0;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') {
    // Capping at each digit prevents overflow however long the number is, yet leaves it
    // recognisably too large: with most 65535, 70000 becomes 65536 and further digits keep it
    // there.
    value = std::min(value * 10 + (text[n] - '0'), most + 1);
    ++n;
  }
  if (n == 0) return std::nullopt;
  text.remove_prefix(n);
  return value;
}

}  // namespace

void TakeDays(const LongOption& option, std::string_view value) {
  std::string_view text = value;
  std::optional<long> days = TakeNumber(text, 65535);
  // Text left after the number, as in "7x", is refused like a missing number.
  if (!days || !text.empty()) RefuseValue(option, value, "needs a number of days, 0 to 65535");
  if (*days > 65535) RefuseValue(option, value, "more than 65535 days");
  Chosen.days = static_cast<uint16_t>(*days);
  Chosen.any = true;
}

// "1,4-9,12": indices and ranges of them, as the Areas screen numbers the
// areas (from 0), joined by commas.
void TakeAreas(const LongOption& option, std::string_view value) {
  constexpr long kMost = kMaxAreas - 1;
  const std::string form = "needs area numbers as the Areas screen shows them, such as 1,4-9,12";
  // Collected locally, so a refused list changes nothing and a repeated --areas replaces the
  // earlier one instead of adding to it.
  std::bitset<kMaxAreas> areas;
  int highest = -1;
  std::string_view text = value;
  for (;;) {
    std::optional<long> first = TakeNumber(text, kMost);
    // This also catches an empty value and a comma at the end, as in "1,".
    if (!first) RefuseValue(option, value, form);
    std::optional<long> last = first;
    if (text.starts_with('-')) {
      text.remove_prefix(1);
      last = TakeNumber(text, kMost);
      if (!last) RefuseValue(option, value, form);
      if (*last < *first) RefuseValue(option, value, "a range runs from the lower number up");
    }
    // The first number is not above the last, so this one check keeps both inside the bitset.
    if (*last > kMost)
      RefuseValue(option, value, "areas are numbered 0 to " + std::to_string(kMost));
    for (long i = *first; i <= *last; ++i) areas.set(static_cast<std::size_t>(i));
    // The list need not be in order: "12,1-3" keeps 12.
    highest = std::max(highest, static_cast<int>(*last));
    if (text.empty()) break;
    if (text[0] != ',') RefuseValue(option, value, form);
    text.remove_prefix(1);
  }
  Chosen.areasGiven = true;
  Chosen.areas = areas;
  Chosen.highestArea = highest;
  Chosen.any = true;
}

void TakeSort(const LongOption& option, std::string_view value) {
  const std::pair<std::string_view, SortKey> keys[] = {
      {"name", SortKey::kName}, {"date", SortKey::kDate}, {"size", SortKey::kSize}};
  for (auto [word, key] : keys)
    if (dos::SameIgnoringCase(value, word)) {
      // Only the key is set, so a --reverse given earlier stands.
      ListFileOrder.key = key;
      Chosen.any = true;
      return;
    }
  RefuseValue(option, value, "sorts by name, date or size");
}

void TakeReverse(const LongOption&, std::string_view) {
  ListFileOrder.reverse = true;
  Chosen.any = true;
}

void TakeOrphans(const LongOption& option, std::string_view value) {
  TakeFileName(OrphanReport, option.name, value);
  Chosen.any = true;
}

void ResetRunChoices() {
  Chosen = Choices();
  ListFileOrder = FileOrder();
  OrphanReport.clear();
}

void RefuseRunChoicesWithoutLists() {
  // Checked only now because --sort may follow --reverse on the command line.
  if (ListFileOrder.reverse && !ListFileOrder.Sorted())
    Refuse("--reverse turns the order of --sort: add --sort=name, date or size");
  if (Chosen.any && !MakeMaster && !MakeRecent)
    Refuse("--days, --areas, --sort, --reverse and --orphans shape a batch run only: add -M or -N");
}

void ApplyRunChoices() {
  if (!Chosen.any) return;
  if (NewConfig)
    Refuse("no batch run: configuration file " + platform::Cp437ForMessage(ConfigFileName) + " " +
           ConfigLoadProblem() +
           "; --days, --areas, --sort, --reverse and --orphans shape a batch run only");
  // The highest number speaks for the whole list: with LastArea 20, 5-25 is refused for 25. An
  // empty area file has LastArea below 0, so any list is refused.
  if (Chosen.areasGiven && Chosen.highestArea > LastArea)
    Refuse("--areas names area " + std::to_string(Chosen.highestArea) +
           (LastArea < 0 ? std::string(", but the area file holds none")
                         : ", but the last area is " + std::to_string(LastArea)));
  if (Chosen.days) Config.DaysRecent.set(*Chosen.days);
  // Every slot is written, so the saved selection is replaced, not added to.
  if (Chosen.areasGiven)
    for (int i = 0; i < kMaxAreas; ++i) AreaTable[i].Selected = Chosen.areas[i] ? 1 : 0;
}
