// The name-entry dialog in a real GTK window (xvfb-run), for the options and for a run's record.
#include "scenes/name_entry_dialog.h"

#include <gtest/gtest.h>

#include "platform/encoding.h"
#include "play/play_scene.h"
#include "records/system_ini.h"
#include "records/user_data.h"
#include "scene/scene_manager.h"
#include "support/test_support.h"
#include "support/dialog_driver.h"

namespace {

class NameEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!UseDisplay()) GTEST_SKIP() << "needs an X server (xvfb-run -a)";
    globals_.Keep(OptionData.rankingName);
    globals_.Keep(SceneManager.TitleItem);
    globals_.Keep(SystemIni.English);
  }
  SavedGlobals globals_;
};

std::string EntryText(HWND dlg) { return gtk_entry_get_text(GTK_ENTRY(ItemWidget(dlg, 1003))); }
std::string StaticText(HWND dlg, int id) { return gtk_label_get_text(GTK_LABEL(ItemWidget(dlg, id))); }

void TypeOver(HWND dlg, const char* utf8) {
  GtkEditable* entry = GTK_EDITABLE(ItemWidget(dlg, 1003));
  gtk_editable_delete_text(entry, 0, -1);
  gint pos = 0;
  gtk_editable_insert_text(entry, utf8, -1, &pos);
}

TEST_F(NameEntryTest, OptionsEditTheOptionNameWithAtMostThreeCharacters) {
  SceneManager.TitleItem = 5;
  OptionData.rankingName = "abc";
  SystemIni.English = 0;
  std::string label;
  DialogScript script([&](HWND dlg) {
    EXPECT_EQ(EntryText(dlg), "abc");
    label = StaticText(dlg, 1007);
    TypeOver(dlg, "\xE3\x81\x82xyz");  // あxyz: four characters are refused as a whole
    EXPECT_EQ(EntryText(dlg), "");
    TypeOver(dlg, "\xE3\x81\x82xy");
    PressKey(dlg, GDK_KEY_Escape);  // Escape does not close it
    EXPECT_NE(GetActiveWindow(), nullptr);
    PressKey(dlg, GDK_KEY_Return);
  });
  ASSERT_TRUE(RunNameEntryDialog(nullptr, POINT{0, 0}));
  EXPECT_TRUE(script.Ran());
  EXPECT_EQ(label, Cp932ToUtf8("登録名(3文字まで)"));
  EXPECT_EQ(OptionData.rankingName, Utf8ToCp932("\xE3\x81\x82xy"));
}

TEST_F(NameEntryTest, ARunEditsTheSceneNameAndEnglishTextsShowName) {
  SceneManager.TitleItem = 0;
  SystemIni.English = 1;
  OptionData.rankingName = "opt";
  PlayScene scene;
  scene.RankingName = "run";
  std::string label;
  DialogScript script([&](HWND dlg) {
    EXPECT_EQ(EntryText(dlg), "run");
    label = StaticText(dlg, 1007);
    TypeOver(dlg, "QQ");
    PressKey(dlg, GDK_KEY_Return);
  });
  ASSERT_TRUE(RunNameEntryDialog(nullptr, POINT{0, 0}));
  EXPECT_EQ(label, "     Name");
  EXPECT_EQ(scene.RankingName, "QQ");
  EXPECT_EQ(OptionData.rankingName, "opt");
}

}  // namespace
