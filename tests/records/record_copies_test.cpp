// Copies of every record class: a copy made by construction, by assignment or by a move saves
// the same bytes as its source. Every saved member of the source gets a value of its own first
// (through the class's field layout) and its lists get elements, so a member a copy leaves out
// shows as a byte difference.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "records/common_palette.h"
#include "records/definitions.h"
#include "records/flow_records.h"
#include "records/move_shot_settings.h"
#include "records/record_bytes.h"
#include "records/stage_data.h"
#include "records/user_data.h"
#include "records/world_map.h"
#include "support/test_support.h"

namespace {

using records_test::Bytes;

// Small values (lists and tables are sized and indexed by some members), different per member.
void FillSaved(DataRecord& record, int seed) {
  // One counter runs through the elements of a field and on into the next field, so neighbours
  // differ and a copy that swaps two of them shows. From seed 1, four-byte numbers get 2, 3, 4, 5,
  // 1, 2 and so on.
  int k = seed;
  for (FieldDescriptor& f : record.Fields()) {
    auto* bytes = static_cast<unsigned char*>(f.data);
    for (int32_t i = 0; i < f.count; ++i, ++k) {
      unsigned char* element = bytes + static_cast<size_t>(i) * static_cast<size_t>(f.size);
      if (f.size == 8) {
        // Doubles go from 0.25 to 1.75 in quarter steps, which binary holds exactly: k = 9 gives
        // 0.25 * 3 = 0.75.
        const double value = 0.25 * (1 + k % 7);
        std::memcpy(element, &value, sizeof value);
        continue;
      }
      // Clearing the element first leaves only its first byte set, the lowest one on a
      // little-endian machine. Integers thus become 1 to 5, single bytes 1 or 2, and zero, a
      // likely default, does not occur.
      std::memset(element, 0, static_cast<size_t>(f.size));
      element[0] = static_cast<unsigned char>(1 + k % (f.size == 1 ? 2 : 5));
    }
  }
  // k carries on from the numbers, so no two strings of one record are alike.
  for (StringDescriptor& s : record.StringFields()) *s.string = "text " + std::to_string(k++);
}

// Appends to whatever the list already holds. The seed step of 17 shifts the cycles of 2, 5 and 7
// used by FillSaved, so neighbouring elements differ. `more` runs after FillSaved, so its values
// win. A caller passing a lambda or function for it must name T, which can't be deduced from
// either.
template <class T>
void AddFilled(std::vector<T>& list, int count, int seed, const std::function<void(T&)>& more = nullptr) {
  for (int i = 0; i < count; ++i) {
    list.emplace_back();
    FillSaved(list.back(), seed + 17 * i);
    if (more) more(list.back());
  }
}

// Takes a non-const record because saving may change it. The bytes are copied out before the file
// is closed.
template <class T>
Bytes SavedBytesOf(T& record) {
  RecordFile* file = OpenRecordBufferForWrite();
  record.Save(*file);
  Bytes bytes(file->Contents().begin(), file->Contents().end());
  CloseRecordFile(file);
  return bytes;
}

// move and shot are reached through pointers, so they must be created before they can be filled.
// c.flows is left alone, which ends the nesting: the commands FillFlow adds get no flows of their
// own.
void FillCommand(CommandRecord& c) {
  c.params = {3, 1, 4, 1, 5};
  CreateMove(c.move);
  FillSaved(*c.move, 5);
  CreateShot(c.shot);
  FillSaved(*c.shot, 9);
}

// The two lists of conditions use different seeds, as do the commands, so their contents are not
// alike.
void FillFlow(FlowRecord& f) {
  AddFilled(f.startConditions.list, 2, 3);
  AddFilled(f.keyConditions, 1, 4);
  AddFilled<CommandRecord>(f.commands, 2, 6, FillCommand);
}

// AddFilled needs a plain vector to append to, and Write() hands out the one behind the flows.
void FillCharacter(CharacterDefinition& c) { AddFilled<FlowRecord>(c.flows.Write(), 2, 8, FillFlow); }

struct Case {
  // The check hides the record type in a std::function, so cases for different classes fit in one
  // array.
  const char* name;
  // Fills a record, then checks its copies; false when the filled record saved as a default one.
  std::function<void()> check;
};

// Only builds the case; no record is made until check runs. fillLists is for what FillSaved can't
// reach through the field and string descriptors.
template <class T>
Case Copies(const char* name, std::function<void(T&)> fillLists = nullptr) {
  return Case{name, [name, fillLists] {
                SCOPED_TRACE(name);
                T blank;
                // Without this baseline, a fill that had no effect would let the comparisons below
                // pass while proving nothing.
                const Bytes blankBytes = SavedBytesOf(blank);
                T source;
                FillSaved(source, 1);
                if (fillLists) fillLists(source);
                const Bytes expected = SavedBytesOf(source);  // saving may normalise the source first
                EXPECT_NE(expected, blankBytes) << "the filled record saves like a default one";
                T constructed(source);
                EXPECT_EQ(SavedBytesOf(constructed), expected) << "copy construction";
                T assigned;
                assigned = source;
                EXPECT_EQ(SavedBytesOf(assigned), expected) << "copy assignment";
                // The moves come last because they use up `constructed` and `assigned`, each
                // already compared by then.
                T moved(std::move(constructed));
                EXPECT_EQ(SavedBytesOf(moved), expected) << "move construction";
                T moveAssigned;
                moveAssigned = std::move(assigned);
                EXPECT_EQ(SavedBytesOf(moveAssigned), expected) << "move assignment";
                // Saving the source once more catches a copy or move that shares data with it and
                // changes that data.
                EXPECT_EQ(SavedBytesOf(source), expected) << "the source after being copied";
              }};
}

// WriteVersion is a global that decides the format records are saved in, so it is fixed for the
// test and put back afterwards.
class RecordCopiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedWrite_ = WriteVersion;
    WriteVersion = kCurrentDataVersion;
  }
  void TearDown() override { WriteVersion = savedWrite_; }
  DataVersion savedWrite_ = 0;
};

TEST_F(RecordCopiesTest, EveryRecordClassCopiesAllItSaves) {
  const Case cases[] = {
      Copies<ConditionRecord>("ConditionRecord"),
      Copies<KeyConditionRecord>("KeyConditionRecord"),
      Copies<cEdMove>("cEdMove"),
      Copies<cEdShot>("cEdShot"),
      Copies<CommandRecord>("CommandRecord", [](CommandRecord& c) {
        // One level deeper than FillCommand alone: the command gets a flow, whose commands in turn
        // have no flows.
        FillCommand(c);
        AddFilled<FlowRecord>(c.flows, 1, 12, FillFlow);
      }),
      Copies<FlowRecord>("FlowRecord", FillFlow),
      Copies<BlockDefinition>("BlockDefinition"),
      Copies<CharacterDefinition>("CharacterDefinition", FillCharacter),
      Copies<ItemDefinition>("ItemDefinition",
                             [](ItemDefinition& i) { AddFilled<CommandRecord>(i.commands, 2, 2, FillCommand); }),
      Copies<CommonPaletteRecord>("CommonPaletteRecord",
                                  [](CommonPaletteRecord& p) {
                                    AddFilled(p.blocks, 2, 1);
                                    AddFilled<CharacterDefinition>(p.characters, 2, 2, FillCharacter);
                                    AddFilled(p.items, 2, 3);
                                  }),
      Copies<StageSettingGroup>("StageSettingGroup"),
      Copies<BackgroundLayer>("BackgroundLayer"),
      Copies<StageTextEntry>("StageTextEntry"),
      Copies<StageData>("StageData",
                        [](StageData& s) {
                          // These replace the small numbers FillSaved gave the two members.
                          s.width = 4;
                          s.height = 3;
                          // Each list has its own seed, 1 to 8, so a copy that mixes up two lists
                          // of the same class shows.
                          AddFilled(s.paletteBlocks, 2, 1);
                          AddFilled<CharacterDefinition>(s.paletteCharacters, 1, 2, FillCharacter);
                          AddFilled(s.paletteItems, 1, 3);
                          AddFilled(s.placedBlocks, 3, 4);
                          AddFilled<CharacterDefinition>(s.placedCharacters, 2, 5, FillCharacter);
                          AddFilled(s.placedItems, 1, 6);
                          AddFilled(s.backgrounds, 2, 7);
                          AddFilled(s.texts, 2, 8);
                          // A default stage has five switches set to 1, so the zeros reveal a list
                          // that was not copied.
                          s.rankingSwitches = {1, 0, 1, 1, 0};
                          for (int i = 0; i < 5; ++i) FillSaved(s.groups[i], 20 + i);
                        }),
      Copies<SavedCharacter>("SavedCharacter", [](SavedCharacter& c) { FillCharacter(c.character); }),
      Copies<StageBest>("StageBest"),
      Copies<ChallengeResult>("ChallengeResult"),
      Copies<SaveSlotHeader>("SaveSlotHeader"),
      Copies<SaveData>("SaveData",
                       [](SaveData& d) {
                         // Only the values change here and in the two loops below; the lists keep
                         // the sizes the record gave them.
                         d.carryFlags.assign(d.carryFlags.size(), 1);
                         AddFilled<SavedCharacter>(d.carriedCharacters, 1, 3,
                                                   [](SavedCharacter& c) { FillCharacter(c.character); });
                         for (size_t i = 0; i < d.switches.size(); ++i) d.switches[i] = static_cast<int32_t>(i % 2);
                         for (size_t i = 0; i < d.variables.size(); ++i) d.variables[i] = static_cast<int32_t>(i);
                         AddFilled(d.stageBests, 2, 4);
                         AddFilled(d.challengeResults, 2, 5);
                       }),
      Copies<OptionRecord>("OptionRecord"),
      Copies<WorldMapChipKind>("WorldMapChipKind"),
      Copies<WorldMapEntry>("WorldMapEntry"),
      Copies<WorldMapNode>("WorldMapNode", [](WorldMapNode& n) { AddFilled(n.entries, 2, 3); }),
      Copies<WorldMapRecord>("WorldMapRecord",
                             [](WorldMapRecord& m) {
                               // The size is set before the cells are filled, since the loop
                               // covers the cells that exist at that point. Their values cycle
                               // through 0, 1 and 2.
                               m.SetSize(5, 4);
                               for (size_t i = 0; i < m.cells.size(); ++i) m.cells[i] = static_cast<int32_t>(i % 3);
                               AddFilled(m.chipKinds, 3, 2);
                               AddFilled<WorldMapNode>(m.nodes, 2, 3,
                                                       [](WorldMapNode& n) { AddFilled(n.entries, 1, 4); });
                               AddFilled(m.secondNodes, 1, 5);
                             }),
  };
  for (const Case& c : cases) c.check();
}

}  // namespace
