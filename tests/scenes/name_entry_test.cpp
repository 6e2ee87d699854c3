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
    // A skip here returns from SetUp, and the test body is then not run, so no dialog is opened
    // without a display.
    if (!UseDisplay()) GTEST_SKIP() << "needs an X server (xvfb-run -a)";
    globals_.Keep(OptionData.rankingName);
    globals_.Keep(SceneManager.TitleItem);
    globals_.Keep(SystemIni.English);
  }
  SavedGlobals globals_;
};

// GTK keeps ownership of the returned text. Copying it into a std::string keeps the value valid
// after the field changes or the dialog closes.
std::string EntryText(HWND dlg) { return gtk_entry_get_text(GTK_ENTRY(ItemWidget(dlg, 1003))); }
std::string StaticText(HWND dlg, int id) { return gtk_label_get_text(GTK_LABEL(ItemWidget(dlg, id))); }

// Replaces the text through the editable interface, so the field's own insert checks apply. The
// old text goes first, which means a refused insert leaves the field empty. The position is in
// characters and -1 stands for the end.
void TypeOver(HWND dlg, const char* utf8) {
  GtkEditable* entry = GTK_EDITABLE(ItemWidget(dlg, 1003));
  gtk_editable_delete_text(entry, 0, -1);
  gint pos = 0;
  gtk_editable_insert_text(entry, utf8, -1, &pos);
}

TEST_F(NameEntryTest, OptionsEditTheOptionNameWithAtMostThreeCharacters) {
  // Item 5, the options, makes the dialog edit the option name. With item 0 in the next test it
  // edits the play scene's name.
  SceneManager.TitleItem = 5;
  OptionData.rankingName = "abc";
  SystemIni.English = 0;
  std::string label;
  // The script is set up first because the dialog call below blocks until the dialog closes. The
  // closing Return is what lets that call come back.
  DialogScript script([&](HWND dlg) {
    EXPECT_EQ(EntryText(dlg), "abc");
    label = StaticText(dlg, 1007);
    TypeOver(dlg, "\xE3\x81\x82xyz");  // あxyz: four characters are refused as a whole
    EXPECT_EQ(EntryText(dlg), "");
    // Three characters but five bytes in UTF-8, so the limit has to count characters.
    TypeOver(dlg, "\xE3\x81\x82xy");
    PressKey(dlg, GDK_KEY_Escape);  // Escape does not close it
    EXPECT_NE(GetActiveWindow(), nullptr);
    PressKey(dlg, GDK_KEY_Return);
  });
  ASSERT_TRUE(RunNameEntryDialog(nullptr, POINT{0, 0}));
  // Without this, a script that never ran would skip the checks inside it unnoticed.
  EXPECT_TRUE(script.Ran());
  EXPECT_EQ(label, Cp932ToUtf8("登録名(3文字まで)"));
  // The field holds UTF-8 while the record keeps CP932, where the first character takes two bytes.
  EXPECT_EQ(OptionData.rankingName, Utf8ToCp932("\xE3\x81\x82xy"));
}

TEST_F(NameEntryTest, ARunEditsTheSceneNameAndEnglishTextsShowName) {
  SceneManager.TitleItem = 0;
  SystemIni.English = 1;
  OptionData.rankingName = "opt";
  // The scene is not passed to the dialog, so it must exist before the dialog opens and stay alive
  // until it closes.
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

// The label on one line and three full-width letters in full view, beside each other inside the
// dialog, for both languages' label.
TEST_F(NameEntryTest, TheLabelAndThreeFullWidthLettersFit) {
  for (int english : {0, 1}) {
    SCOPED_TRACE(english ? "English" : "Japanese");
    SceneManager.TitleItem = 5;
    OptionData.rankingName = "";
    SystemIni.English = english;
    // Measured while the dialog is open and compared after it has closed, when its widgets can no
    // longer be asked.
    int labelLines = 0, labelText = 0, entryText = 0, dialogWidth = 0;
    GtkAllocation label{}, entry{}, button{};
    GdkRectangle textArea{};
    DialogScript script([&](HWND dlg) {
      TypeOver(dlg, "\xEF\xBC\xB7\xEF\xBC\xB7\xEF\xBC\xB7");  // ＷＷＷ
      while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
      // The loop above has worked off the pending events, so the sizes read from here on include
      // the new text.
      GtkWidget* labelWidget = ItemWidget(dlg, 1007);
      PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(labelWidget));
      labelLines = pango_layout_get_line_count(layout);
      pango_layout_get_pixel_size(layout, &labelText, nullptr);
      gtk_widget_get_allocation(labelWidget, &label);
      GtkEntry* entryWidget = GTK_ENTRY(ItemWidget(dlg, 1003));
      EXPECT_EQ(std::string(gtk_entry_get_text(entryWidget)), "\xEF\xBC\xB7\xEF\xBC\xB7\xEF\xBC\xB7");
      pango_layout_get_pixel_size(gtk_entry_get_layout(entryWidget), &entryText, nullptr);
      gtk_entry_get_text_area(entryWidget, &textArea);
      gtk_widget_get_allocation(GTK_WIDGET(entryWidget), &entry);
      gtk_widget_get_allocation(ItemWidget(dlg, 1000), &button);
      dialogWidth = gtk_widget_get_allocated_width(static_cast<GtkWidget*>(DialogWidget(dlg)));
      MaybeScreenshot(dlg, english ? "name_entry_english" : "name_entry");
      PressKey(dlg, GDK_KEY_Return);
    });
    ASSERT_TRUE(RunNameEntryDialog(nullptr, POINT{0, 0}));
    ASSERT_TRUE(script.Ran());
    EXPECT_EQ(labelLines, 1);
    // The first width is what the text needs, the second what the widget was given. A larger need
    // would mean a cut label.
    EXPECT_LE(labelText, label.width);
    // The text area is the part of the field that shows letters, so it is compared instead of the
    // whole widget's width.
    EXPECT_GE(textArea.width, entryText) << "the letters scroll in the field";
    EXPECT_LE(label.x + label.width, entry.x) << "the label runs under the field";
    EXPECT_LE(entry.x + entry.width, dialogWidth);
    EXPECT_LE(button.x + button.width, dialogWidth);
  }
}

}  // namespace
